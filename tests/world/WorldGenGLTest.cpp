/*
 * Renders every generated world type from directly above with a fixed seed per type and checks the
 * pictures. After generating, the test reseeds and calls the matching layout function, so the
 * ProtoWorld it gets tells where features were put. Each column's topmost feature (other than a
 * landing) must show as lit at its centre. Each picture must also have enough lit pixels and
 * differ clearly from every other type's picture. Standard output is captured and thrown away so
 * generation messages stay out of the log.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "support/GLFixture.h"
#include "units/BluePrint.h"
#include "world/Feature.h"
#include "world/LayoutGen.h"
#include "world/ProtoWorld.h"
#include "world/World.h"

namespace {

constexpr int kGenShot = 256;
// Used for both the camera projection and the one pixelAt projects with; if they differed, points
// would be looked up on the wrong pixels.
constexpr float kFov = 0.9f;

struct TypeCase {
    int type;
    const char* label;
    // Flat has no layout function, so the column check below is skipped for it by the `&& pro`
    // loop condition.
    ProtoWorld* (*layout)(int, int, int, int);   // null: no layout generator
};

const TypeCase kTypes[] = {
    {1, "Platform", genPlat1}, {2, "Flat", nullptr},
    {3, "Citadel", genCity},     {4, "Park", genPark},      {5, "Island", genIsland},
    {6, "Stair", genNWorld},     {7, "Cellar", genPlat2},
};

class WorldGenGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        loadGameData({"Textures", "Shaders", "Blueprints"});
    }
};

glm::vec3 pixelAt(const std::vector<uint8_t>& pixels, glm::mat4 view, glm::vec3 p)
{
    return testgl::pixelAt(pixels, kGenShot, glm::perspective(kFov, 1.0f, 1.0f, 5000.0f) * view, p);
}

} // namespace

TEST_F(WorldGenGLTest, EveryTypeSeenFromAbove)
{
    const glm::ivec3 size(7, 4, 7);
    const glm::vec3 centre(8.0f * size.x, 0.0f, 8.0f * size.z);
    // For the 7 x 4 x 7 world the centre is (56, 0, 56) and the eye sits at y = 16 * 4 + 140 =
    // 204; up is -Z because the view looks straight down.
    const glm::mat4 view = glm::lookAt(centre + glm::vec3(0, 16 * size.y + 140, 0), centre, glm::vec3(0, 0, -1));
    mainCam.setProj(glm::perspective(kFov, 1.0f, 1.0f, 5000.0f));
    std::vector<std::vector<uint8_t>> pictures;
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.label);
        World world(false);
        for (int i = 1; i <= 4; ++i) {
            world.addPlayer(Player(i, "p" + std::to_string(i), false));
            world.getPlayer(i)->setPrecursor(BluePrint::makePre1(world.getPlayer(i)));
        }
        world.setSize(size.x, size.y, size.z);
        world.readySectors();
        // Each type gets its own seed: 41 for Platform up to 47 for Cellar.
        const uint32_t seed = 40 + uint32_t(c.type);
        seedRandom(seed);
        testing::internal::CaptureStdout();
        world.generate(true, 0, c.type);
        // The same layout again, to know where its features are.
        seedRandom(seed);
        // Reseeding lets the layout call start from the same random state that generate started
        // from.
        std::unique_ptr<ProtoWorld> pro(c.layout ? c.layout(size.x, size.y, size.z, 4) : nullptr);
        testing::internal::GetCapturedStdout();

        std::vector<uint8_t> pixels = testgl::drawnFrame(kGenShot, [&] { world.renderTerrain(view); });
        testgl::saveScreenshot(std::string("worldgen-") + c.label, kGenShot, kGenShot, pixels);
        // At least one pixel in twenty must be non-black: 256 * 256 / 20 = 3276.
        EXPECT_GT(testgl::countNot(pixels, 0, 0, 0), kGenShot * kGenShot / 20);
        // Every column's topmost feature that covers its centre shows there.
        for (int x = 0; x < size.x && pro; ++x)
            for (int z = 0; z < size.z; ++z)
                for (int y = size.y - 1; y >= 0; --y) {
                    const Feature* f = pro->get(x, y, z);
                    if (!f)
                        continue;
                    if (f->getType() != kLanding)
                        EXPECT_TRUE(testgl::lit(pixelAt(pixels, view, glm::vec3(16 * x + 8, 16 * y + 1, 16 * z + 8))))
                            << "column " << x << ", " << z << " level " << y;
                    break;
                }
        if (c.type == 2)
            EXPECT_TRUE(testgl::lit(pixelAt(pixels, view, centre)));
        pictures.push_back(std::move(pixels));
    }
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            int differ = 0;
            // Steps four bytes per pixel and counts a pixel as different when its first or second
            // byte differs; the threshold is 256 * 256 / 50 = 1310 pixels.
            for (size_t i = 0; i < pictures[a].size(); i += 4)
                differ += pictures[a][i] != pictures[b][i] || pictures[a][i + 1] != pictures[b][i + 1];
            EXPECT_GT(differ, kGenShot * kGenShot / 50) << kTypes[a].label << " and " << kTypes[b].label;
        }
}
