/*
 * Draws the curved and marker meshes through a GL context into one grid picture, saves it to a
 * file, and checks each cell's pixel coverage and the GL error state.
 */
#include "engine/CurvedMeshes.h"

#include <iostream>

#include <gtest/gtest.h>

#include "engine/BlockMeshes.h"
#include "engine/MarkerMeshes.h"
#include "support/GLFixture.h"
#include "support/MeshView.h"

namespace {

class CurvedMeshesGL : public GLTest {};

} // namespace

// The module meshes of the round modules in two rows as their modules ask
// for them, then the markers; saved for a person to look at.
TEST_F(CurvedMeshesGL, EveryRoundModuleAndMarkerDraws)
{
    // The same twelve calls as the kCurved table in the mesh tests, so both files exercise the
    // same meshes.
    std::unique_ptr<Model> round[12] = {
        genThruster(7, 2),
        genThruster(19, 5),
        genWheel({0.5f, 0.5f, 6}, 2.2f, 3, {13, 14}),
        genRing1({15, 18}, 3, 4),
        genRing1({16, 18}, 2.2f, 4),
        genRing2({0.1f, 0.5f, 6}, 3, 0.1f),
        genRing3({15, 17}, 3, 4, 0.15f),
        genRing4({0.6f, 0.5f, 6}, 2.2f, 0.17f),
        genCField({0.8f, 0.5f, 6}),
        genCField({0.5f, 0.5f, 12}),
        genIcos({1, 0}, {1, 1}, {0, 1}),
        genIonFocus({1, 1, 1}),
    };
    const auto wire = genWireCube({1, 1, 1}, {0, 1, 0});
    const auto height = genHeightModel({0, 1, 0});
    const auto arrow = genArrow(3, {1, 1, 1, 0.3f});
    const auto mirror = genMirror(16, {0.4f, 0.6f, 1, 0.1f});
    const auto beam = laserModel(1, 1);
    const auto box = genCube2({1, 0.5f, 1}, {1, 0.5f, 0});

    meshview::GridShot shot(6, 3, false);
    for (int i = 0; i < 12; ++i)
        shot.draw(*round[i], i % 6, i / 6, true);
    shot.draw(*wire, 0, 2, false);
    shot.draw(*height, 1, 2, false);
    shot.draw(*arrow, 2, 2, false, 16, {0, 0, 0.25f});
    shot.draw(*mirror, 3, 2, false, 26, {8, 0, 8});
    shot.draw(*beam, 4, 2, false, 3, {0, 0, 0});
    shot.draw(*box, 5, 2, false);

    const std::vector<uint8_t> pixels = shot.read();
    const std::string path = testgl::saveScreenshot("round_modules_and_markers", shot.width(),
                                                    shot.height(), pixels);
    std::cout << "saved " << path << "\n";
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 6; ++col)
            EXPECT_GT(shot.covered(pixels, col, r), r == 2 && col < 2 ? 100 : 1000)
                << "row " << r << " column " << col;
    // Checked last so an error from any mesh generation or draw call above is caught.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
