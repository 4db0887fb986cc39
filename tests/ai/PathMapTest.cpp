#include "ai/PathMap.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "support/WorldBuild.h"
#include "world/Feature.h"
#include "world/ProtoWorld.h"

namespace {

using Route = std::vector<glm::ivec3>;

void link(PathMap& m, glm::ivec3 a, glm::ivec3 b, bool air = false)
{
    (air ? m.get(a)->air : m.get(a)->ground).push_back(m.get(b));
}

// Every node holds weight -1 and from null between searches.
void expectClean(PathMap& m)
{
    for (int x = 0; x < m.getWidth(); ++x)
        for (int y = 0; y < m.getHeight(); ++y)
            for (int z = 0; z < m.getDepth(); ++z) {
                EXPECT_EQ(m.get(x, y, z)->weight, -1);
                EXPECT_EQ(m.get(x, y, z)->from, nullptr);
            }
}

// A running world built from a layout: every cell's feature built into its
// sector and every cell linked, as world generation does.
struct LaidWorld : RunningWorld {
    explicit LaidWorld(ProtoWorld& pro) : RunningWorld(pro.width, pro.height, pro.depth)
    {
        for (int x = 0; x < int(pro.width); ++x)
            for (int y = 0; y < int(pro.height); ++y)
                for (int z = 0; z < int(pro.depth); ++z) {
                    if (Feature* f = pro.get(x, y, z))
                        f->build(&pro, world.getSector(x, y, z));
                    connectCell(x, y, z, world.getPathMap(), &pro);
                }
    }
};

}

TEST(PathMap, NodesKnowTheirCells)
{
    PathMap m(3, 2, 4);
    EXPECT_EQ(m.get(2, 1, 3)->pos, glm::ivec3(2, 1, 3));
    EXPECT_EQ(m.get(-1, 0, 0), nullptr);
    EXPECT_EQ(m.get(3, 0, 0), nullptr);
    EXPECT_EQ(m.get(0, 2, 0), nullptr);
    EXPECT_EQ(m.get(0, 0, 4), nullptr);
}

TEST(PathMap, SearchEnds)
{
    PathMap m(4, 1, 1);
    link(m, {0, 0, 0}, {1, 0, 0});
    link(m, {1, 0, 0}, {2, 0, 0});
    link(m, {2, 0, 0}, {1, 0, 0});
    link(m, {0, 0, 0}, {3, 0, 0}, true);

    EXPECT_EQ(m.getGroundPath({1, 0, 0}, {1, 0, 0}), Route({{1, 0, 0}}));
    EXPECT_EQ(m.getGroundPath({0, 0, 0}, {2, 0, 0}), Route({{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
    EXPECT_TRUE(m.getGroundPath({2, 0, 0}, {0, 0, 0}).empty());   // links are one-way
    EXPECT_TRUE(m.getGroundPath({-1, 0, 0}, {0, 0, 0}).empty());  // start outside
    EXPECT_TRUE(m.getGroundPath({0, 0, 0}, {9, 0, 0}).empty());   // dest outside
    EXPECT_TRUE(m.getGroundPath({0, 0, 0}, {3, 0, 0}).empty());   // only an air link
    EXPECT_EQ(m.getAirPath({0, 0, 0}, {3, 0, 0}), Route({{3, 0, 0}, {0, 0, 0}}));
    expectClean(m);
}

TEST(PathMap, EqualKeysLeaveInInsertionOrder)
{
    // From (1,0,0) to (1,0,2): the neighbours (0,0,1) and (2,0,1) both get
    // key 1 + 1 + 1; the first inserted is expanded first, and its route wins.
    for (bool leftFirst : {true, false}) {
        PathMap m(3, 1, 3);
        const glm::ivec3 start(1, 0, 0), left(0, 0, 1), right(2, 0, 1), dest(1, 0, 2);
        link(m, start, leftFirst ? left : right);
        link(m, start, leftFirst ? right : left);
        link(m, left, dest);
        link(m, right, dest);
        const Route r = m.getGroundPath(start, dest);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[1], leftFirst ? left : right);
    }
}

TEST(PathMap, DiamondKeepsTheFirstRoute)
{
    // Two ways from (0,0,0) to (2,0,0): two links through (0,0,2), three
    // through (1,0,0) and (1,0,1). The long way's nodes have the lower keys,
    // so it reaches the destination first, and a reached node is never
    // updated: the route is the long one.
    PathMap m(5, 1, 3);
    link(m, {0, 0, 0}, {0, 0, 2});  // key 1 + 2 + 2 = 5
    link(m, {0, 0, 0}, {1, 0, 0});  // key 1 + 1 + 0 = 2
    link(m, {1, 0, 0}, {1, 0, 1});  // key 2 + 1 + 1 = 4
    link(m, {1, 0, 1}, {2, 0, 0});
    link(m, {0, 0, 2}, {2, 0, 0});
    const Route r = m.getGroundPath({0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(r, Route({{2, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}));
}

// A flood reaches along the kind of links asked for, one way only; each
// flood forgets the one before; nothing is reached before the first.
TEST(PathMap, FloodReachesAlongLinks)
{
    PathMap m(4, 1, 1);
    EXPECT_FALSE(m.reached({0, 0, 0}));
    link(m, {0, 0, 0}, {1, 0, 0});
    link(m, {1, 0, 0}, {2, 0, 0});
    link(m, {2, 0, 0}, {3, 0, 0}, true);
    m.flood({0, 0, 0}, false);
    EXPECT_TRUE(m.reached({0, 0, 0}));
    EXPECT_TRUE(m.reached({2, 0, 0}));
    EXPECT_FALSE(m.reached({3, 0, 0})) << "an air link";
    EXPECT_FALSE(m.reached({5, 0, 0})) << "outside the grid";
    m.flood({1, 0, 0}, false);
    EXPECT_FALSE(m.reached({0, 0, 0})) << "against the link";
    m.flood({2, 0, 0}, true);
    EXPECT_TRUE(m.reached({3, 0, 0}));
    EXPECT_FALSE(m.reached({1, 0, 0}));
    m.flood({-1, 0, 0}, false);
    EXPECT_FALSE(m.reached({2, 0, 0})) << "a start outside reaches nothing";
}

TEST(PathMap, CanPath)
{
    PathMap m(2, 1, 1);
    link(m, {0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(m.canPath({0, 0, 0}, {1, 0, 0}, false));
    EXPECT_FALSE(m.canPath({0, 0, 0}, {1, 0, 0}, true));
    EXPECT_FALSE(m.canPath({1, 0, 0}, {0, 0, 0}, false));
    EXPECT_FALSE(m.canPath({-1, 0, 0}, {0, 0, 0}, false));
}

TEST(PathMap, StraightLines)
{
    PathMap m(250, 1, 1);
    for (int x = 0; x < 200; ++x)
        link(m, {x, 0, 0}, {x + 1, 0, 0});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        glm::vec3 a, b;
        bool passes;
    } cases[] = {
        {{1, 8, 8}, {15, 2, 3}, true},            // one sector: no step
        {{8, 8, 8}, {8 + 16 * 150, 8, 8}, true},  // along links
        {{8, 8, 8}, {8 + 16 * 205, 8, 8}, true},  // over 200 steps: passes unchecked
        {{16 * 190 + 8, 8, 8}, {16 * 203 + 8, 8, 8}, false},  // no link 200 -> 201
        {{8, 8, 8}, {8, 8, 40}, false},           // no link along z
        {{nan, 8, 8}, {nan, 8, 8}, false},        // a point in no sector
        {{8, 8, 8}, {inf, 8, 8}, false},
        {{8, 8, 8}, {4e10f, 8, 8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.canPathStraight(c.a, c.b, false), c.passes) << c.b.x;
}

TEST(PathMap, RealPathWithoutWorld)
{
    // A row (0,0,0) -> (1,0,0) -> (2,0,0) and a turn (1,0,0) -> (1,0,1).
    // From near the z face of (0,0,0), the straight line to the turn's
    // centre crosses into (0,0,1), which has no link: the corner's centre
    // is kept. No world: every floor is 8.
    PathMap m(3, 1, 2);
    link(m, {0, 0, 0}, {1, 0, 0});
    link(m, {1, 0, 0}, {1, 0, 1});
    link(m, {1, 0, 0}, {2, 0, 0});

    bool can = false;
    std::vector<glm::vec3> pts = m.getRealPath({2, 1, 14}, {30, 1, 30}, false, 2.0f, &can);
    EXPECT_TRUE(can);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], glm::vec3(24, 10, 8));

    pts = m.getRealPath({4, 1, 4}, {40, 1, 8}, false, 2.0f, &can);  // straight along links
    EXPECT_TRUE(can);
    EXPECT_TRUE(pts.empty());

    pts = m.getRealPath({4, 1, 4}, {6, 1, 7}, false, 2.0f, &can);  // one cell
    EXPECT_TRUE(can);
    EXPECT_TRUE(pts.empty());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (glm::vec3 bad : {glm::vec3(nan, 1, 4), glm::vec3(1e12f, 1, 4), glm::vec3(-40, 1, 4)}) {
        can = true;
        EXPECT_TRUE(m.getRealPath(bad, {24, 1, 28}, false, 2.0f, &can).empty());
        EXPECT_FALSE(can);
        can = true;
        EXPECT_TRUE(m.getRealPath({4, 1, 4}, bad, false, 2.0f, &can).empty());
        EXPECT_FALSE(can);
    }
    expectClean(m);
}

// A search starts 0.01 further along each axis, but never outside the
// sector of the point it starts from; a point off every grid stays off it.
TEST(PathMap, StartInCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        glm::vec3 p, start;
    } cases[] = {
        {{8, 8, 8}, {8.01f, 8.01f, 8.01f}},
        {{31.995f, 8, 8}, {31.995f, 8.01f, 8.01f}},         // against its sector's far x face
        {{8, 15.999f, 47.995f}, {8.01f, 15.999f, 47.995f}},  // and the far y and z faces
        {{16, 0, 0}, {16.01f, 0.01f, 0.01f}},              // on a near face, inside
        {{-0.005f, 8, 8}, {0.005f, 8.01f, 8.01f}},          // -0.005 lies in sector 0 too
    };
    for (const Case& c : cases) {
        const glm::vec3 s = PathMap::startInCell(c.p);
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(s[a], c.start[a]) << c.p.x << "," << c.p.y << "," << c.p.z << " axis " << a;
    }
    EXPECT_TRUE(std::isnan(PathMap::startInCell({nan, 8, 8}).x));

    // From against a wall on its sector's far face (no link from the sector
    // behind), the route back is found.
    PathMap m(3, 1, 1);
    link(m, {1, 0, 0}, {0, 0, 0});
    bool can = false;
    m.getRealPath({31.995f, 1, 8}, {8, 1, 8}, false, 2.0f, &can);
    EXPECT_TRUE(can);
}

TEST(PathMap, FindNearBuildSector)
{
    PathMap m(3, 3, 1);
    const glm::ivec3 c(1, 1, 0);
    EXPECT_EQ(m.findNearBuildSector(c), c);  // no links at all

    link(m, c, {1, 2, 0}, true);
    seedRandom(1);
    EXPECT_EQ(m.findNearBuildSector(c), glm::ivec3(1, 2, 0));  // only air

    link(m, c, {1, 0, 0});
    link(m, c, {1, 2, 0});
    EXPECT_EQ(m.findNearBuildSector(c), c);  // ground neighbours all on other levels

    link(m, c, {0, 1, 0});
    link(m, c, {2, 1, 0});
    // The draws pick entries of the ground list by draw modulo 4; the first
    // on level 1 wins. Replay the draws to know which.
    seedRandom(7);
    std::vector<glm::ivec3> list = {{1, 0, 0}, {1, 2, 0}, {0, 1, 0}, {2, 1, 0}};
    glm::ivec3 expected = c;
    for (int i = 0; i < 4; ++i) {
        const glm::ivec3 pick = list[size_t(randomInt()) % 4];
        if (pick.y == 1) {
            expected = pick;
            break;
        }
    }
    seedRandom(7);
    EXPECT_EQ(m.findNearBuildSector(c), expected);
    EXPECT_NE(expected, c);
}

// Walks up a stair, from the floor before its foot to the floor beyond its
// top, and back down, whichever way the stair runs and whether a landing or
// nothing lies over it. Every way point lies where a walker of that height
// stands: on the ground, not inside it. The centres of the cell over the
// stair (on the way up) and of the stair (on the way down) hang over the
// middle of the ramp, where a walker passes under them.
TEST(PathMap, WayPointsUpAStairAreOnTheGround)
{
    const float height = 2.0f;
    const glm::ivec3 stair(2, 0, 2), up(0, 1, 0);
    int pointsSeen = 0;
    for (bool face : {true, false})
        for (bool rev : {true, false})
            for (bool landing : {true, false}) {
                // The foot lies toward -z (-x) with `rev`, +z (+x) without.
                const int sign = rev ? -1 : 1;
                const glm::ivec3 foot = face ? glm::ivec3(0, 0, sign) : glm::ivec3(sign, 0, 0);
                ProtoWorld pro(5, 3, 5);
                pro.set(stair.x, stair.y, stair.z, new FullStair(face, rev));
                for (glm::ivec3 c : {stair + foot, stair + 2 * foot, stair + up - foot, stair + up - 2 * foot})
                    pro.set(c.x, c.y, c.z, new Flatform());
                if (landing)
                    pro.set(stair.x, stair.y + 1, stair.z, new Landing(face));
                LaidWorld w(pro);
                PathMap& m = *w.world.getPathMap();
                // From each of nine places in the two cells before the foot
                // to the same place in the two beyond the top, and back.
                for (int far : {1, 2})
                    for (float a : {2.0f, 8.0f, 14.0f})
                        for (float b : {2.0f, 8.0f, 14.0f})
                            for (bool upward : {true, false}) {
                                const glm::vec3 within(a, 0, b);
                                const glm::vec3 low = PathMap::standPoint(glm::vec3(stair + far * foot) * 16.0f + within, height);
                                const glm::vec3 high = PathMap::standPoint(glm::vec3(stair + up - far * foot) * 16.0f + within, height);
                                bool can = false;
                                const std::vector<glm::vec3> points =
                                    upward ? m.getRealPath(low, high, false, height, &can) : m.getRealPath(high, low, false, height, &can);
                                EXPECT_TRUE(can);
                                for (glm::vec3 p : points) {
                                    ++pointsSeen;
                                    EXPECT_TRUE(!w.world.hasGroundBelow(p, 0.0f) && w.world.hasGroundBelow(p, World::restDepth(height)))
                                        << (upward ? "up" : "down") << " face " << face << " rev " << rev << " landing " << landing
                                        << " from " << far << " cells off, at " << a << "," << b << ": way point " << p.x << "," << p.y
                                        << "," << p.z;
                                }
                            }
            }
    EXPECT_GT(pointsSeen, 0);
}
