#include "engine/BlockMeshes.h"

#include <iostream>

#include <gtest/gtest.h>

#include "support/GLFixture.h"
#include "support/MeshView.h"

namespace {

class BlockMeshesGL : public GLTest {};

} // namespace

// One row per block shape (whole, half, tetrahedral, corner), one column per
// side (+y, -y, +x, -x, +z, -z), rotation 0; saved for a person to look at.
TEST_F(BlockMeshesGL, EveryShapeInEverySideDraws)
{
    const int8_t sides[] = {2, -2, 1, -1, 4, -4};
    meshview::GridShot shot(6, 4, true);
    for (int col = 0; col < 6; ++col) {
        const int8_t s = sides[col];
        std::unique_ptr<Model> row[4] = {genRCube({0, 0}, {1, 1}, 4), genHCube(s, 0, {10, 4}),
                                         genTCube(s, 0, 10), genCCube(s, 0, {10, 4})};
        for (int r = 0; r < 4; ++r)
            shot.draw(*row[r], col, r, true);
    }
    const std::vector<uint8_t> pixels = shot.read();
    const std::string path = testgl::saveScreenshot("block_shapes", shot.width(), shot.height(), pixels);
    std::cout << "saved " << path << "\n";
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 6; ++col)
            EXPECT_GT(shot.covered(pixels, col, r), 2000) << "row " << r << " column " << col;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
