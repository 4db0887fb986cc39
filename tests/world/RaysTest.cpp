#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/WorldBuild.h"
#include "world/LuRay.h"
#include "world/Sector.h"
#include "world/World.h"
#include "world/WuRay.h"

namespace {

using RayWorld = RunningWorld;  // 7 x 4 x 7

std::vector<glm::ivec3> walk(WuRay& ray, int count)
{
    std::vector<glm::ivec3> out;
    for (int i = 0; i < count; ++i) {
        const Sector* s = ray.getNextSector();
        out.push_back(s ? s->getIndex() : glm::ivec3(-9));
    }
    return out;
}

}

TEST(WuRay, OffersTheNearerNeighboursOnce)
{
    RayWorld w;
    WuRay fromCentre(glm::vec3(8, 8, 8), glm::vec3(1, 0, 0));
    EXPECT_EQ(walk(fromCentre, 9), (std::vector<glm::ivec3>{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0},
                                                            {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}}));
    // Neighbours below the grid are skipped without a null while the point is inside.
    WuRay low(glm::vec3(8, 4, 4), glm::vec3(1, 0, 0));
    EXPECT_EQ(walk(low, 3), (std::vector<glm::ivec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    // Past the far face the answer is null, and stays null.
    const std::vector<glm::ivec3> rest = walk(low, 6);
    EXPECT_EQ(rest[3], glm::ivec3(6, 0, 0));
    EXPECT_EQ(rest[4], glm::ivec3(-9));
    EXPECT_EQ(rest[5], glm::ivec3(-9));
}

// A ray across a wide world yields far more sectors than it keeps to tell
// repeats by: still each one once, and every sector its path passes through.
TEST(WuRay, ALongRayYieldsEachSectorOnce)
{
    RayWorld w(40, 4, 40);
    const glm::vec3 start(8, 20, 8), dir(1, 0.05f, 0.7f);
    WuRay ray(start, dir);
    std::set<std::tuple<int, int, int>> seen;
    int yielded = 0;
    while (const Sector* s = ray.getNextSector()) {
        const glm::ivec3 i = s->getIndex();
        EXPECT_TRUE(seen.insert({i.x, i.y, i.z}).second) << i.x << " " << i.y << " " << i.z;
        ++yielded;
    }
    EXPECT_GT(yielded, 100);
    for (float t = 0; t < 600; t += 0.5f) {
        const glm::ivec3 i = glm::ivec3(glm::floor((start + dir * t) / 16.0f));
        if (i.x >= 40 || i.z >= 40)
            break;
        EXPECT_TRUE(seen.count({i.x, i.y, i.z})) << i.x << " " << i.y << " " << i.z;
    }
}

TEST(WuRay, MajorAxisTiesGoToXThenY)
{
    const std::pair<glm::vec3, int> cases[] = {
        {{1, 1, 0}, 0}, {{0, 1, 1}, 1}, {{1, 0, 1}, 0}, {{0.2f, -0.5f, 0.5f}, 1}, {{0, 0, -3}, 2}};
    for (auto [dir, axis] : cases)
        EXPECT_EQ(WuRay(glm::vec3(0), dir).getMajorAxis(), axis);
}

TEST(WuRay, AStartAboveTheGridAnswersNullUntilItComesDown)
{
    RayWorld w;
    WuRay ray(glm::vec3(8, 100, 8), glm::vec3(0, -1, 0));
    int nulls = 0;
    const Sector* s = nullptr;
    while (!(s = ray.getNextSector()) && nulls < 1000)
        ++nulls;
    // y 100 down to 80 in steps of 2 lies above sector row 4: four tries each.
    EXPECT_EQ(nulls, 44);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getIndex(), glm::ivec3(0, 3, 0));
}

TEST(LuRay, StepsOneSectorAtATimeXFirst)
{
    RayWorld w;
    struct Case {
        glm::vec3 start, dir;
        std::vector<glm::ivec3> steps;
    };
    const Case cases[] = {
        {{8, 8, 8}, {32, 0, 0}, {{1, 0, 0}, {2, 0, 0}}},
        {{8, 8, 8}, {0, 0, 32}, {{0, 0, 1}, {0, 0, 2}}},
        {{8, 8, 8}, {1, 0, 1}, {{1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}}},
        {{8, 8, 8}, {-1, 0, 0}, {{-1, 0, 0}, {-2, 0, 0}}},
    };
    for (const Case& c : cases) {
        LuRay ray(c.start, c.dir);
        for (const glm::ivec3& step : c.steps)
            EXPECT_EQ(ray.getNextSectorPos(), step);
    }
    LuRay along(glm::vec3(8, 8, 8), glm::vec3(1, 0, 0));
    EXPECT_EQ(along.getNextSector(), w.world.getSector(1, 0, 0));
    LuRay out(glm::vec3(8, 8, 8), glm::vec3(-1, 0, 0));
    EXPECT_EQ(out.getNextSector(), nullptr);
    // No direction: the walk stays where it is.
    LuRay still(glm::vec3(8, 8, 8), glm::vec3(0));
    EXPECT_EQ(still.getNextSectorPos(), glm::ivec3(0));
}
