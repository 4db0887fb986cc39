#include "units/BluePrint.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "support/TempDir.h"

TEST(BluePrint, PlacementTurnsAboutTheCentre)
{
    BluePrint print("P");
    print.read(std::string_view("\x03\x02\x01"), nullptr);  // no module: centre from the bounds
    const glm::vec3 c = print.getCenter();
    const glm::vec3 cell(3, 4, 5);
    EXPECT_EQ(print.placement(cell, 0.0f), glm::translate(glm::mat4(1.0f), cell));
    for (float angle : {0.3f, 1.5707963f, 3.0f}) {
        const glm::vec4 centre = print.placement(cell, angle) * glm::vec4(c - cell, 1.0f);
        EXPECT_NEAR(centre.x, c.x, 1e-4f);
        EXPECT_NEAR(centre.y, c.y, 1e-4f);
        EXPECT_NEAR(centre.z, c.z, 1e-4f);
    }
    // A quarter turn takes +x to -z around the centre.
    const glm::vec4 p = print.placement(c, 1.5707963f) * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(p.x, c.x, 1e-4f);
    EXPECT_NEAR(p.z, c.z - 1.0f, 1e-4f);
}

TEST(BluePrint, HeatValues)
{
    EXPECT_EQ(BluePrint::heatValue(0, 10, 5), 0.5);
    EXPECT_EQ(BluePrint::heatValue(0, 1, 5), 0.05);
    EXPECT_NEAR(BluePrint::heatValue(1, 1, 5), std::log2(5.0) / 20.0, 1e-12);
    EXPECT_NEAR(BluePrint::heatValue(1, 1, 5), 0.116, 1e-3);
    EXPECT_LT(BluePrint::heatValue(2, 10, 5), 0.0);
}

TEST(BluePrint, PrintExistsNeedsANameAndAByte)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Blueprints/.print", "%");
    EXPECT_FALSE(printExists(""));
    EXPECT_FALSE(printExists("Missing"));
    dir.write("Blueprints/Tank.print", "%");
    EXPECT_TRUE(printExists("Tank"));
    dir.write("Blueprints/Dir.print/x", "");
    EXPECT_FALSE(printExists("Dir"));
}
