/*
 * Tests the layout generators and the helpers they build with (connect, placeResource,
 * placeCityStart, forceCityStart) by reading the resulting ProtoWorld back cell by cell. typeAt,
 * cellsOfType and featureCount turn a layout into sets of cells for each feature type, so an
 * expected layout can be compared as a whole set. The generators draw from the global random
 * source, so each test seeds it with seedRandom first. expectDraws checks how many numbers a
 * generator drew by replaying the same seed. Standard output is captured wherever a generator
 * prints progress.
 */
#include "world/LayoutGen.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "world/Feature.h"
#include "world/GridIndex.h"
#include "world/ProtoWorld.h"

namespace {

using Layout = std::unique_ptr<ProtoWorld>;
using Cell = std::tuple<int, int, int>;

// An empty cell (null feature) reads as 0, which the other helpers and the expectations below use
// to mean empty.
int typeAt(const ProtoWorld& w, int x, int y, int z)
{
    const Feature* f = w.get(x, y, z);
    return f ? f->getType() : 0;
}

// Scans every cell in the grid. Returning a std::set makes comparisons independent of scan order,
// so whole layouts can be compared with EXPECT_EQ.
std::set<Cell> cellsOfType(const ProtoWorld& w, int type)
{
    std::set<Cell> out;
    for (int x = 0; x < int(w.width); ++x)
        for (int y = 0; y < int(w.height); ++y)
            for (int z = 0; z < int(w.depth); ++z)
                if (typeAt(w, x, y, z) == type)
                    out.insert({x, y, z});
    return out;
}

// Counts only cells whose type is 1 to 6, so empty cells add nothing. In the walkway test this
// gives 6: two flatforms and four paths.
int featureCount(const ProtoWorld& w)
{
    int n = 0;
    for (int t = 1; t <= 6; ++t)
        n += int(cellsOfType(w, t).size());
    return n;
}

// Whether `make` made exactly n draws: the draws after it are those after
// skipping n from the same seed.
void expectDraws(uint32_t seed, int n, const std::function<void()>& make)
{
    // After `make`, four further draws are recorded. The seed is then replayed with n draws
    // skipped, and the next four are compared. Comparing four values rather than one keeps a wrong
    // count from passing on a single chance match.
    seedRandom(seed);
    make();
    std::vector<int> after;
    for (int i = 0; i < 4; ++i)
        after.push_back(randomInt());
    seedRandom(seed);
    for (int i = 0; i < n; ++i)
        randomInt();
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back(randomInt());
    EXPECT_EQ(after, expected) << n << " draws";
}

} // namespace

TEST(LayoutGen, WalkwayRunsAlongXThenZ)
{
    // An 8 x 3 x 8 world with one flatform where the first walkway starts.
    ProtoWorld w(8, 3, 8);
    w.set(2, 1, 2, new Flatform());
    // From (2,1,2) to (5,1,4) the walkway runs along x at z 2 through x 3 and 4, and the turning
    // cell (5,1,2) becomes a flatform. It then runs along z at x 5 through z 3 and 4. Paths along
    // x have face true, paths along z have face false.
    connect(&w, glm::vec3(2, 1, 2), glm::vec3(5, 1, 4));
    EXPECT_EQ(typeAt(w, 2, 1, 2), kFlatform);
    for (int x : {3, 4}) {
        ASSERT_EQ(typeAt(w, x, 1, 2), kPath);
        EXPECT_TRUE(static_cast<Path*>(w.get(x, 1, 2))->face);
    }
    EXPECT_EQ(typeAt(w, 5, 1, 2), kFlatform);
    for (int z : {3, 4}) {
        ASSERT_EQ(typeAt(w, 5, 1, z), kPath);
        EXPECT_FALSE(static_cast<Path*>(w.get(5, 1, z))->face);
    }
    EXPECT_EQ(featureCount(w), 6);

    // A second walkway meeting the first ends in a junction.
    connect(&w, glm::vec3(5, 1, 7), glm::vec3(5, 1, 0));
    // The second walkway runs down from z 7. It lays paths at z 6 and 5 and turns the existing
    // path at (5,1,4) into a flatform junction. It stops there, so (5,1,3) keeps the first
    // walkway's path and (5,1,1) stays empty.
    EXPECT_EQ(typeAt(w, 5, 1, 6), kPath);
    EXPECT_EQ(typeAt(w, 5, 1, 5), kPath);
    EXPECT_EQ(typeAt(w, 5, 1, 4), kFlatform);
    EXPECT_EQ(typeAt(w, 5, 1, 3), kPath);
    EXPECT_EQ(typeAt(w, 5, 1, 1), 0);

    const int before = featureCount(w);
    // A walkway from a point to itself adds no feature.
    connect(&w, glm::vec3(6, 0, 6), glm::vec3(6, 0, 6));
    EXPECT_EQ(featureCount(w), before);
}

TEST(LayoutGen, PlatformStarts)
{
    // Captured so that any stray output from genPlat1 shows up as a failure.
    testing::internal::CaptureStdout();
    seedRandom(3);
    Layout w(genPlat1(10, 6, 10, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no bare numbers on the console";
    ASSERT_EQ(w->startLoc.size(), 2u);
    EXPECT_EQ(w->startLoc[0], glm::vec3(79, 16, 143));
    EXPECT_EQ(w->startLoc[1], glm::vec3(79, 16, 15));
    // The cells beside each start carry meta 2, the value the island and park tests read as a
    // start cell.
    for (auto [x, z] : {std::pair{4, 8}, {5, 9}, {4, 0}, {5, 1}})
        EXPECT_EQ(w->getMeta(x, 1, z), 2);
    // The column at x 5, z 5 is a flatform on every one of the six levels.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(typeAt(*w, 5, y, 5), kFlatform) << "central column";

    testing::internal::CaptureStdout();
    // Four players on a height of 4. The output is captured only to keep it off the console.
    Layout cellar(genPlat2(7, 4, 7, 4));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(cellar->startLoc.size(), 4u);
    for (glm::vec3 s : cellar->startLoc)
        EXPECT_EQ(s.y, 32.0f);
    std::set<int> stairLevels;
    for (auto [x, y, z] : cellsOfType(*cellar, kFullStair))
        stairLevels.insert(y);
    // Full stairs appear only on levels 0 and 1.
    EXPECT_EQ(stairLevels, (std::set<int>{0, 1}));
}

TEST(LayoutGen, StairSearchGivesUpWhenNoPlaceIsFree)
{
    // On 3 x 2 x 3 the two start platforms take every cell above a stair.
    testing::internal::CaptureStdout();
    seedRandom(11);
    // With no free cell the generator still returns a layout. It reports the failed stair search
    // on stdout and places no stair.
    Layout w(genPlat1(3, 2, 3, 2));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(out.find("no room for a stair on level 0"), std::string::npos) << out;
    EXPECT_TRUE(cellsOfType(*w, kFullStair).empty());
}

TEST(LayoutGen, StairWorld)
{
    Layout w;
    // With seed 5, genNWorld(7,4,7,3) draws exactly 28 numbers.
    expectDraws(5, 28, [&] { w.reset(genNWorld(7, 4, 7, 3)); });
    // Terraces: x 0 to 2 are flatforms on levels 0 and 2, and x 4 to 6 on levels 1 and 3. The ramp
    // column x 3 lies between them.
    for (int y : {0, 2})
        for (int z = 0; z < 7; ++z) {
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(typeAt(*w, x, y, z), kFlatform) << x << y << z;
            for (int x = 4; x < 7; ++x)
                EXPECT_EQ(typeAt(*w, x, y + 1, z), kFlatform) << x << y + 1 << z;
        }
    std::set<Cell> ramps;
    for (int z = 0; z < 7; z += 2)
        for (int y : {0, 2})
            ramps.insert({3, y, z});
    for (int z = 1; z < 7; z += 2)
        ramps.insert({3, 1, z});   // odd-z ramps only for the first terrace
    EXPECT_EQ(cellsOfType(*w, kFullStair), ramps);
    // Starts lie on level 0 at x 8 and z 16·c+8 for columns 0, 3 and 6, which gives 8, 56 and 104.
    EXPECT_EQ(w->startLoc, (std::vector<glm::vec3>{{8, 0, 8}, {8, 0, 56}, {8, 0, 104}}));
    EXPECT_EQ(w->getMeta(0, 0, 3), 1);

    // With one player only the first of those starts is made. No seed is set, so the result does
    // not depend on the draws.
    Layout one(genNWorld(7, 4, 7, 1));
    EXPECT_EQ(one->startLoc, (std::vector<glm::vec3>{{8, 0, 8}}));
}

TEST(LayoutGen, IslandWorld)
{
    const uint32_t seed = 21;
    Layout w;
    // 55 draws = 12 single platforms × 3 + 5 large × 3 + 2 starts × 2, the counts the replay below
    // repeats.
    expectDraws(seed, 55, [&] { w.reset(genIsland(7, 4, 7, 2)); });
    // The same draws by hand: 12 single platforms, 5 large, 2 starts.
    seedRandom(seed);
    std::set<Cell> floors;
    for (int k = 0; k < 12; ++k) {
        const int tx = randomInt() % 7, tz = randomInt() % 7, ty = randomInt() % 4;
        floors.insert({tx, ty, tz});
    }
    std::set<Cell> corners;
    for (int k = 0; k < 5; ++k) {
        // Large platforms take x and z modulo 6, so the 2 x 2 block reaching +1 still fits inside
        // 7.
        const int tx = randomInt() % 6, tz = randomInt() % 6, ty = randomInt() % 4;
        for (auto [dx, dz] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
            floors.insert({tx + dx, ty, tz + dz});
        corners.insert({tx, ty, tz});
    }
    std::set<Cell> starts;
    // Starts always sit on level 1 and are centred in their 16-unit cell. For example, tx 2 gives
    // x 40.
    for (int p = 0; p < 2; ++p) {
        const int tx = randomInt() % 7, tz = randomInt() % 7;
        floors.insert({tx, 1, tz});
        starts.insert({tx, 1, tz});
        EXPECT_EQ(w->startLoc[size_t(p)], glm::vec3(16 * tx + 8, 16, 16 * tz + 8));
    }
    EXPECT_EQ(cellsOfType(*w, kFlatform), floors);
    // The corner cell of a large platform carries meta 3, unless a start landed on that same cell,
    // in which case it carries 2.
    for (auto [x, y, z] : corners)
        EXPECT_EQ(w->getMeta(x, y, z), starts.count({x, y, z}) ? 2 : 3);
}

TEST(LayoutGen, IslandAndParkStartsNeverShareAColumn)
{
    // Many seeds with a few players, and a grid with one column for each
    // player, where later starts are certain to be drawn onto taken ones.
    struct Case {
        const char* name;
        ProtoWorld* (*gen)(int, int, int, int);
        int sx, sy, sz, players, level;
        uint32_t seeds;
    };
    // The 3 x 2 x 3 island and 3 x 4 x 3 park cases have 9 players for 9 columns, so every column
    // must be used exactly once.
    for (const Case c : {Case{"islands", genIsland, 7, 4, 7, 4, 1, 300}, Case{"islands", genIsland, 3, 2, 3, 9, 1, 20},
                         Case{"park", genPark, 7, 4, 7, 4, 3, 300}, Case{"park", genPark, 3, 4, 3, 9, 3, 20}})
        for (uint32_t seed = 1; seed <= c.seeds; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.sx) + " x " + std::to_string(c.sz) + ", seed " +
                         std::to_string(seed));
            seedRandom(seed);
            Layout w(c.gen(c.sx, c.sy, c.sz, c.players));
            ASSERT_EQ(w->startLoc.size(), size_t(c.players));
            std::set<Cell> starts;
            for (const glm::vec3& at : w->startLoc) {
                // sectorIndex maps a world position back to its cell. All starts share one level,
                // so distinct cells also mean distinct columns.
                const glm::ivec3 cell = sectorIndex(at);
                starts.insert({cell.x, cell.y, cell.z});
                EXPECT_EQ(cell.y, c.level);
                EXPECT_EQ(typeAt(*w, cell.x, cell.y, cell.z), kFlatform);
                EXPECT_EQ(w->getMeta(cell.x, cell.y, cell.z), 2);
            }
            // A duplicate cell would make the set smaller than the player count.
            EXPECT_EQ(starts.size(), size_t(c.players));
        }
}

TEST(LayoutGen, ParkLayers)
{
    seedRandom(8);
    // Features occupy only levels 1 to 3. Starts sit at y 48, the 16-unit height of level 3.
    Layout w(genPark(7, 4, 7, 2));
    std::set<int> levels;
    for (int t = 1; t <= 6; ++t)
        for (auto [x, y, z] : cellsOfType(*w, t))
            levels.insert(y);
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3}));
    EXPECT_FALSE(cellsOfType(*w, kLevel).empty());
    for (glm::vec3 s : w->startLoc)
        EXPECT_EQ(s.y, 48.0f);

    // No reseed: this uses the random state left by the first call. With height 2, only the start
    // flatforms on level 1 are placed.
    Layout flat(genPark(7, 2, 7, 2));
    std::set<Cell> starts;
    for (glm::vec3 s : flat->startLoc)
        starts.insert({int(s.x) / 16, 1, int(s.z) / 16});
    EXPECT_EQ(cellsOfType(*flat, kFlatform), starts);
    EXPECT_EQ(featureCount(*flat), int(starts.size()));
}

TEST(LayoutGen, CityPlacement)
{
    // placeResource: a face neighbour counts, a diagonal one does not.
    ProtoWorld w(7, 4, 7);
    // Rejected: the diagonal neighbour (4,0,4), the occupied cell itself, and a cell two steps
    // away (5,0,3). None of them adds a feature.
    w.set(3, 0, 3, new Flatform());
    EXPECT_FALSE(placeResource(&w, 4, 0, 4, 1));
    EXPECT_FALSE(placeResource(&w, 3, 0, 3, 1));
    EXPECT_FALSE(placeResource(&w, 5, 0, 3, 1));
    EXPECT_EQ(featureCount(w), 1);
    // A face neighbour is accepted. It gets a flatform whose meta is the last argument.
    EXPECT_TRUE(placeResource(&w, 3, 0, 4, 2));
    EXPECT_EQ(typeAt(w, 3, 0, 4), kFlatform);
    EXPECT_EQ(w.getMeta(3, 0, 4), 2);

    // A tower top with streets all round: the corners in turn.
    ProtoWorld city(7, 4, 7);
    // A tower at (3,2,3) ringed by flatforms on level 2. Two identical calls place starts at the
    // corners (2,2,2) and then (4,2,2), each at y 32 with meta 3.
    city.set(3, 2, 3, new Building());
    for (int x = 2; x <= 4; ++x)
        for (int z = 2; z <= 4; ++z)
            if (x != 3 || z != 3)
                city.set(x, 2, z, new Flatform());
    ASSERT_TRUE(placeCityStart(&city, 4, 3, 3));
    ASSERT_TRUE(placeCityStart(&city, 4, 3, 3));
    EXPECT_EQ(city.startLoc, (std::vector<glm::vec3>{{16 * 2 + 8, 32, 16 * 2 + 8}, {16 * 4 + 8, 32, 16 * 2 + 8}}));
    EXPECT_EQ(city.getMeta(2, 2, 2), 3);
    EXPECT_EQ(city.getMeta(4, 2, 2), 3);

    // Beside a street along x, then beside one along z.
    ProtoWorld street(7, 4, 7);
    // With a flatform at (3,2,4), the call marks (4,2,3) with meta 1 and (2,2,3) with meta 2.
    street.set(3, 2, 4, new Flatform());
    ASSERT_TRUE(placeCityStart(&street, 4, 3, 3));
    EXPECT_EQ(street.getMeta(4, 2, 3), 1);
    EXPECT_EQ(street.getMeta(2, 2, 3), 2);
    ProtoWorld side(7, 4, 7);
    // With flatforms at (4,2,3) and (2,2,3), the marks go to (3,2,4) and (3,2,2) instead.
    side.set(4, 2, 3, new Flatform());
    side.set(2, 2, 3, new Flatform());
    ASSERT_TRUE(placeCityStart(&side, 4, 3, 3));
    EXPECT_EQ(side.getMeta(3, 2, 4), 1);
    EXPECT_EQ(side.getMeta(3, 2, 2), 2);

    // Forcing a start at 3, 3, where the tower stands, is refused; forcing one at 6, 6 succeeds.
    EXPECT_FALSE(forceCityStart(&city, 4, 3, 3));   // a tower
    EXPECT_TRUE(forceCityStart(&city, 4, 6, 6));
}

TEST(LayoutGen, NoPlayersNoStartsAndSmallWorldsRefused)
{
    using Gen = ProtoWorld* (*)(int, int, int, int);
    // The least height: two where the players start on the second level or
    // the one below the top.
    const std::tuple<const char*, Gen, int> gens[] = {{"genPlat1", genPlat1, 2}, {"genPlat2", genPlat2, 2},
                                                      {"genCity", genCity, 2},   {"genIsland", genIsland, 2},
                                                      {"genNWorld", genNWorld, 1}, {"genPark", genPark, 1}};
    // For each generator, zero players still yields a layout with features and no starts.
    for (auto [name, gen, least] : gens) {
        seedRandom(2);
        testing::internal::CaptureStdout();
        Layout w(gen(7, 4, 7, 0));
        testing::internal::GetCapturedStdout();
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->startLoc.empty()) << name;
        EXPECT_GT(featureCount(*w), 0) << name;
        // Width 2, depth 2, height 0 and a height one below the least are each refused with a null
        // layout. Each refusal prints exactly one stderr line naming the generator.
        for (auto [sx, sy, sz] : {Cell{2, 4, 7}, Cell{7, 4, 2}, Cell{7, 0, 7}, Cell{7, least - 1, 7}}) {
            testing::internal::CaptureStderr();
            Layout none(gen(sx, sy, sz, 2));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(none, nullptr) << name;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": " << err;
            EXPECT_NE(err.find(name), std::string::npos) << err;
        }
    }
}
