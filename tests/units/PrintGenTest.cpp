/*
 * Checks the generator that fills a BluePrint from PrintOpts. Each run first seeds the shared
 * random generator, then calls generatePrint, which places modules and returns the cells it
 * walked, each with a role. The helpers read the 16×16×16 grid back so that results can be
 * compared with that list. The tests cover recipes, mirroring across the plane between z = 7 and z
 * = 8, walks that leave the grid, the exact order of random draws, the bottom-cell search, cell
 * keys and module construction.
 */
#include "units/PrintGen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Structure.h"

namespace {

// One module as read back from the grid: where it sits, its type and its size.
struct Cell {
    glm::ivec3 at;
    int kind;
    int size;
};

// Every module of the design, in x, y, z order.
std::vector<Cell> cellsOf(const BluePrint& print)
{
    // Only cells 0 to 15 on each axis are scanned, so modules off that range are never seen. z is
    // the inner loop, so (8,8,7) comes before (8,8,8).
    std::vector<Cell> cells;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                if (Module* m = print.getMod(glm::vec3(x, y, z)))
                    cells.push_back({{x, y, z}, m->getType(), m->getSize()});
    return cells;
}

int kindAt(const BluePrint& print, glm::ivec3 c)
{
    // An empty cell reads as kind 0, which never names a module because mkMod(0, ...) returns
    // null.
    Module* m = print.getMod(glm::vec3(c));
    return m ? m->getType() : 0;
}

// Both bounds are inclusive: 0 and 15 are on the grid, while -1 and 16 are not.
bool onGrid(glm::ivec3 c)
{
    return glm::all(glm::greaterThanEqual(c, glm::ivec3(0))) &&
           glm::all(glm::lessThanEqual(c, glm::ivec3(15)));
}

// Floor of the Euclidean distance from (8,8,8), found by raising r while (r+1)² still fits the
// squared distance. For example, (11,12,8) gives 9+16=25, so r=5.
int distanceToCentre(glm::ivec3 c)
{
    const glm::ivec3 d = c - glm::ivec3(8);
    int r = 0;
    while ((r + 1) * (r + 1) <= d.x * d.x + d.y * d.y + d.z * d.z)
        ++r;
    return r;
}

// Speed per thousand blocks, the unit the recipes' speed field is compared against.
float speedRatio(const BluePrint& print)
{
    return print.genStats().speed * 1000.0f / float(print.getNumBlocks());
}

// Owns the design and keeps the walked cells, so a check can compare the two.
struct Generated {
    std::unique_ptr<BluePrint> print = std::make_unique<BluePrint>("Gen");
    std::vector<PlacedCell> placed;
};

Generated generate(const PrintOpts& opts, uint32_t seed)
{
    // Seeding right before generating makes each seed give one fixed design; DrawsInOrder depends
    // on this.
    seedRandom(seed);
    Generated g;
    g.placed = generatePrint(opts, g.print.get());
    return g;
}

// Starts from default PrintOpts, so each case names only the fields it changes.
PrintOpts recipe(std::function<void(PrintOpts&)> set)
{
    PrintOpts o;
    set(o);
    return o;
}

// Every module but the archive has a twin of its kind and size across the
// plane between z = 7 and z = 8.
void expectMirrored(const BluePrint& print, const std::string& what)
{
    // The archive is collected first because it has no twin and may stand on one half of a pair.
    // Any cell at an archive, or whose twin is at one, is skipped.
    std::vector<glm::ivec3> archives;
    for (const Cell& c : cellsOf(print))
        if (c.kind == 3)
            archives.push_back(c.at);
    for (const Cell& c : cellsOf(print)) {
        // Mirroring maps z to 15 − z, so 7 pairs with 8 and 0 pairs with 15.
        const glm::ivec3 twin(c.at.x, c.at.y, 15 - c.at.z);
        bool nearArchive = false;
        for (glm::ivec3 a : archives)
            nearArchive |= a == c.at || a == twin;
        if (nearArchive)
            continue;
        Module* m = print.getMod(glm::vec3(twin));
        ASSERT_NE(m, nullptr) << what;
        EXPECT_EQ(m->getType(), c.kind) << what;
        EXPECT_EQ(m->getSize(), c.size) << what;
    }
}

} // namespace

TEST(PrintGen, WalkWeightsInSinglePrecision)
{
    // Each compactness is computed in double and then cast, so walkWeight sees the same float a
    // recipe would hold. A double result would be one off in the first two cases.
    const struct { int L; float compactness; int weight; } cases[] = {
        {10, static_cast<float>(2.5 - 0.2 * 4), 3},   // double would give 2
        {5, static_cast<float>(3.0 - 0.15 * 4), 8},   // double would give 7
        {8, 2.5f, 0},
        {7, 2.5f, 2},
        {0, 2.5f, 20},
        {30, 0.0f, 20},
        {12, 1.7f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walkWeight(c.L, c.compactness), c.weight) << c.L << " " << c.compactness;
}

TEST(PrintGen, Recipes)
{
    const struct {
        const char* name;
        PrintOpts opts;
        std::function<void(const Generated&)> check;
    } cases[] = {
        {"size 1", recipe([](PrintOpts& o) { o.size = 1; }),
         [](const Generated& g) {
             // Size 1 makes one body cell at the centre plus its twin, both plain blocks of kind
             // 1.
             const auto cells = cellsOf(*g.print);
             ASSERT_EQ(cells.size(), 2u);
             EXPECT_EQ(cells[0].at, glm::ivec3(8, 8, 7));
             EXPECT_EQ(cells[1].at, glm::ivec3(8, 8, 8));
             EXPECT_EQ(cells[0].kind, 1);
             EXPECT_EQ(cells[1].kind, 1);
         }},
        {"compactness 2.5", recipe([](PrintOpts& o) { o.size = 60; o.compactness = 2.5f; }),
         [](const Generated& g) {
             // Every placed cell lies within distance 7 of the centre, so none leaves the grid and
             // the block count is exactly two per body step.
             int body = 0;
             for (const PlacedCell& p : g.placed) {
                 EXPECT_LE(distanceToCentre(p.cell), 7);
                 body += p.role == kRoleBody;
             }
             // Each walked cell and its twin stay on the grid.
             EXPECT_EQ(g.print->getNumBlocks(), 2 * body);
         }},
        {"armour 2", recipe([](PrintOpts& o) { o.size = 12; o.armour = 2; o.compactness = 2.5f; }),
         [](const Generated& g) {
             // Armour 2 alternates along the walk: even steps are kind 14 and odd steps kind 1.
             for (size_t s = 0; s < g.placed.size(); ++s)
                 EXPECT_EQ(kindAt(*g.print, g.placed[s].cell), s % 2 == 0 ? 14 : 1) << s;
         }},
        {"armour 1", recipe([](PrintOpts& o) { o.size = 12; o.armour = 1; }),
         [](const Generated& g) {
             for (const Cell& c : cellsOf(*g.print))
                 EXPECT_EQ(c.kind, 14);
         }},
        {"wepType 7", recipe([](PrintOpts& o) { o.size = 8; o.weps = 4; o.wepType = 7; o.power = 2; }),
         [](const Generated& g) {
             // Later pairs may land on an earlier one's cell and replace it.
             std::vector<std::pair<glm::ivec3, int>> expected;
             // With wepType 7 the first weapon pair is kind 13 and the rest kind 12. A cell is
             // checked only if no later pair reuses it and it is on the grid.
             bool first = true;
             for (const PlacedCell& p : g.placed)
                 if (p.role == kRoleWeapon) {
                     expected.push_back({p.cell, first ? 13 : 12});
                     first = false;
                 }
             ASSERT_EQ(expected.size(), 4u);
             for (size_t i = 0; i < expected.size(); ++i) {
                 bool replaced = false;
                 for (size_t j = i + 1; j < expected.size(); ++j)
                     replaced |= expected[j].first == expected[i].first;
                 if (!replaced && onGrid(expected[i].first)) {
                     EXPECT_EQ(kindAt(*g.print, expected[i].first), expected[i].second) << i;
                 }
             }
         }},
        {"wepType 8", recipe([](PrintOpts& o) { o.size = 8; o.weps = 3; o.wepType = 8; }),
         [](const Generated& g) {
             // wepType 8 makes every non-body module kind 9.
             int weapons = 0;
             for (const Cell& c : cellsOf(*g.print))
                 if (c.kind != 1) {
                     EXPECT_EQ(c.kind, 9);
                     ++weapons;
                 }
             EXPECT_GT(weapons, 0);
         }},
        {"speed 0", recipe([](PrintOpts& o) { o.weps = 2; o.flying = true; }),
         [](const Generated& g) {
             // With the default speed no drive is placed, neither tracks (2) nor thrusters (10),
             // even when flying.
             for (const Cell& c : cellsOf(*g.print)) {
                 EXPECT_NE(c.kind, 2);
                 EXPECT_NE(c.kind, 10);
             }
         }},
        {"flying", recipe([](PrintOpts& o) { o.size = 6; o.weps = 2; o.flying = true; o.speed = 70; o.compactness = 2.5f; }),
         [](const Generated& g) {
             // A flying design gets thrusters, never tracks, until its speed ratio reaches the
             // recipe's 70.
             int thrusters = 0;
             for (const Cell& c : cellsOf(*g.print)) {
                 EXPECT_NE(c.kind, 2);
                 thrusters += c.kind == 10;
             }
             EXPECT_GT(thrusters, 0);
             EXPECT_GE(speedRatio(*g.print), 70.0f);
         }},
        {"tracks", recipe([](PrintOpts& o) { o.size = 6; o.speed = 60; o.compactness = 2.5f; }),
         [](const Generated& g) {
             // A ground design gets tracks, never thrusters.
             int tracks = 0;
             for (const Cell& c : cellsOf(*g.print)) {
                 EXPECT_NE(c.kind, 10);
                 tracks += c.kind == 2;
             }
             EXPECT_GT(tracks, 0);
             EXPECT_GE(speedRatio(*g.print), 60.0f);
         }},
        {"archive 1", recipe([](PrintOpts& o) { o.size = 6; o.repair = 2; o.archive = 1; o.power = 3; }),
         [](const Generated& g) {
             // Exactly one archive is placed, last in the walk, with size 0 and no archive at its
             // mirror cell.
             std::vector<glm::ivec3> archives;
             for (const Cell& c : cellsOf(*g.print))
                 if (c.kind == 3) {
                     archives.push_back(c.at);
                     EXPECT_EQ(c.size, 0);  // an archive's size is its name count
                 }
             ASSERT_EQ(archives.size(), 1u);
             EXPECT_NE(kindAt(*g.print, {archives[0].x, archives[0].y, 15 - archives[0].z}), 3);
             EXPECT_EQ(g.placed.back().role, kRoleArchive);
             EXPECT_EQ(g.placed.back().cell, archives[0]);
         }},
    };
    // Each case runs with three seeds, so a check cannot pass on one lucky layout.
    for (const auto& c : cases)
        for (uint32_t seed : {1u, 77u, 4242u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            c.check(generate(c.opts, seed));
        }
}

TEST(PrintGen, MirroredAndTheWalkStaysInItsHalf)
{
    // Defaults plus three mixes of every option, each with a different compactness.
    const PrintOpts recipes[] = {
        recipe([](PrintOpts&) {}),
        recipe([](PrintOpts& o) { o.size = 30; o.weps = 3; o.miners = 2; o.repair = 2; o.speed = 60; o.flying = true; o.compactness = 1.7f; }),
        recipe([](PrintOpts& o) { o.size = 40; o.armour = 2; o.weps = 2; o.archive = 1; o.speed = 50; o.compactness = 1.0f; }),
        recipe([](PrintOpts& o) { o.size = 14; o.miners = 3; o.archive = 1; o.power = 4; o.Apower = 3; o.speed = 35; o.flying = true; o.compactness = 2.0f; }),
    };
    // 800 runs. Stopping at the first failure keeps one bad seed from flooding the output.
    for (uint32_t seed = 1; seed <= 200; ++seed)
        for (size_t r = 0; r < std::size(recipes); ++r) {
            const Generated g = generate(recipes[r], seed);
            const std::string what = "recipe " + std::to_string(r) + " seed " + std::to_string(seed);
            for (const PlacedCell& p : g.placed)
                if (p.role == kRoleBody) {
                    // The walk stays at z ≥ 8 and the mirror fills the lower half.
                    ASSERT_GE(p.cell.z, 8) << what;
                }
            expectMirrored(*g.print, what);
            if (HasFailure())
                return;
        }
}

TEST(PrintGen, WalkOffTheGridIsDropped)
{
    // Size 400 at compactness 1.7 walks past the grid edge. Off-grid steps stay in the placed list
    // but make no module, so blocks equal twice the on-grid cells, all within distance 11.
    PrintOpts o;
    o.size = 400;
    o.compactness = 1.7f;
    int offGrid = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const Generated g = generate(o, seed);
        int onGridBody = 0;
        for (const PlacedCell& p : g.placed) {
            EXPECT_LE(distanceToCentre(p.cell), 11);
            onGridBody += onGrid(p.cell);
            offGrid += !onGrid(p.cell);
        }
        EXPECT_EQ(g.print->getNumBlocks(), 2 * onGridBody);
    }
    EXPECT_GT(offGrid, 0);
}

TEST(PrintGen, GroundDesignReachingTheBottomEnds)
{
    // At compactness 0 some seed must reach y ≤ 0 and stop before its speed ratio gets to 84.
    PrintOpts o;
    o.size = 400;
    o.compactness = 0;
    o.speed = 84;
    int bottomed = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const Generated g = generate(o, seed);
        bool reachesBottom = false;
        for (const PlacedCell& p : g.placed)
            reachesBottom |= p.role == kRoleBody && p.cell.y <= 0;
        if (reachesBottom && speedRatio(*g.print) < 84.0f)
            ++bottomed;
    }
    EXPECT_GT(bottomed, 0);
}

TEST(PrintGen, DrawsInOrder)
{
    // The draws a recipe makes: one per body step that can go on, one for a
    // random weapon kind (even with no weapons), one per findFreePos.
    const struct { PrintOpts opts; int draws; } cases[] = {
        {recipe([](PrintOpts& o) { o.size = 1; o.wepType = 1; }), 1},
        {recipe([](PrintOpts& o) { o.size = 1; }), 2},
        {recipe([](PrintOpts& o) { o.size = 1; o.weps = 2; }), 4},
        {recipe([](PrintOpts& o) { o.size = 1; o.wepType = 3; o.miners = 1; o.repair = 1; o.archive = 1; }), 5},
        {recipe([](PrintOpts& o) { o.size = 0; }), 1},
        {recipe([](PrintOpts& o) { o.size = 0; o.wepType = 2; o.weps = 1; }), 0},
        {recipe([](PrintOpts& o) { o.size = 0; o.wepType = 2; o.weps = 1; o.archive = 1; }), 1},
    };
    // The generator's draws are counted by taking the next number after it, reseeding, skipping
    // the expected count and comparing. For size 1 with 2 weapons the count is 1 body step, 1
    // weapon kind and 2 findFreePos calls, giving 4.
    for (size_t i = 0; i < std::size(cases); ++i) {
        seedRandom(99);
        BluePrint print("D");
        generatePrint(cases[i].opts, &print);
        const int next = randomInt();
        seedRandom(99);
        for (int d = 0; d < cases[i].draws; ++d)
            randomInt();
        EXPECT_EQ(next, randomInt()) << i;
    }
}

TEST(PrintGen, EmptyPlacedList)
{
    // With no body the first pair goes beside the centre; nothing is drawn.
    BluePrint print("E");
    PrintOpts o;
    o.size = 0;
    o.weps = 1;
    o.wepType = 4;
    generatePrint(o, &print);
    EXPECT_EQ(print.getNumBlocks(), 2);
    // wepType 4 gives kind 11. With an empty body, findFreePos toward −z returns (8,8,7) and
    // findBotPos returns (8,7,8), one below the centre.
    EXPECT_EQ(kindAt(print, {9, 8, 8}), 11);
    EXPECT_EQ(kindAt(print, {9, 8, 7}), 11);
    EXPECT_EQ(findFreePos({}, {}, {0, 0, -1}), glm::ivec3(8, 8, 7));
    EXPECT_EQ(findBotPos({}, {}), glm::ivec3(8, 7, 8));
}

TEST(PrintGen, FindBotPosFillsTheLayerBelowTheBody)
{
    // The expected cells sit under the body's lowest layer at y = 4, the weapon at (5,4,10)
    // included, first one below it and then two below. Each found cell is marked occupied so that
    // the next call moves on.
    const std::vector<PlacedCell> placed = {
        {{3, 5, 9}, kRoleBody},  {{4, 4, 9}, kRoleBody},   {{5, 4, 10}, kRoleWeapon},
        {{6, 2, 9}, kRoleDrive}, {{7, 4, 8}, kRoleBody},
    };
    CellSet occupied;
    for (const PlacedCell& p : placed)
        occupied.insert(cellKey(p.cell));
    const glm::ivec3 expected[] = {{4, 3, 9}, {5, 3, 10}, {7, 3, 8}, {4, 2, 9}, {5, 2, 10}};
    for (glm::ivec3 e : expected) {
        EXPECT_EQ(findBotPos(occupied, placed), e);
        occupied.insert(cellKey(e));
    }
    for (int depth = 1; depth <= 9; ++depth)
        for (const PlacedCell& p : placed)
            occupied.insert(cellKey(p.cell - glm::ivec3(0, depth, 0)));
    EXPECT_EQ(findBotPos(occupied, placed), glm::ivec3(7, -5, 8));
}

TEST(PrintGen, CellKeys)
{
    // Each coordinate's low byte fills one byte of the key, x lowest. So -1 becomes 0xFF, and
    // coordinates 256 apart give the same key.
    EXPECT_EQ(cellKey({1, 2, 3}), 0x030201u);
    EXPECT_EQ(cellKey({-1, 0, 0}), 0xFFu);
    EXPECT_EQ(cellKey({0, -1, 0}), 0xFF00u);
    EXPECT_EQ(cellKey({256, 257, 258}), 0x020100u);
}

TEST(PrintGen, MkMod)
{
    // Type 1 makes a Structure with detail, side and rotation all 0. Its record is type, size,
    // side code.
    std::unique_ptr<Module> block(mkMod(1, 3, {2, 4, 6}));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getSize(), 3);
    EXPECT_EQ(block->getPos(), glm::vec3(2, 4, 6));
    auto* s = dynamic_cast<Structure*>(block.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getDetailType(), 0);
    EXPECT_EQ(s->getSide(), 0);
    EXPECT_EQ(s->getRot(), 0);
    // Side 0 is written as code 0, which reads back as +1: a whole block all the same.
    ByteWriter out;
    block->write(out);
    EXPECT_EQ(out.data(), (std::vector<uint8_t>{1, 3, 0}));

    // An archive ignores the requested size and starts at 0; type 0 makes no module.
    std::unique_ptr<Module> archive(mkMod(3, 5, {0, 0, 0}));
    EXPECT_EQ(archive->getSize(), 0);
    std::unique_ptr<Module> gun(mkMod(15, 4, {1, 1, 1}));
    EXPECT_EQ(gun->getSize(), 4);
    EXPECT_EQ(mkMod(0, 1, {0, 0, 0}), nullptr);
}
