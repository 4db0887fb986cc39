/*
 * Tests BluePrint's in-memory editing and the values derived from it: adding, replacing, removing
 * and nudging modules at grid cells, and keeping carbon, hydro, hit-point and armour totals. It
 * also covers the centre and extents, the placement transform, heat values, design lookup on disk,
 * test targets, building units and setting up abilities. Many checks compare an edited design with
 * one read back from its own toBytes, so the editing path and the reading path must agree on every
 * total.
 */
#include "units/BluePrint.h"

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "support/AbilityTypes.h"
#include "support/TempDir.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"

TEST(BluePrint, PlacementTurnsAboutTheCentre)
{
    // placement(cell, angle) is a plain translation to the cell at angle 0. At other angles it
    // turns about the design centre, so the centre's offset from the cell maps back onto the
    // centre for any angle.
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
    // With first argument 0, the value scales with the second argument: 10 gives 0.5 and 1 gives
    // 0.05. First argument 1 gives log2(5)/20, about 0.116, and first argument 2 gives a negative
    // value.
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
    // An empty name is not found even though Blueprints/.print exists, and a directory named like
    // a design does not count as one.
    dir.write("Blueprints/.print", "%");
    EXPECT_FALSE(printExists(""));
    EXPECT_FALSE(printExists("Missing"));
    dir.write("Blueprints/Tank.print", "%");
    EXPECT_TRUE(printExists("Tank"));
    dir.write("Blueprints/Dir.print/x", "");
    EXPECT_FALSE(printExists("Dir"));
}

namespace {

// Wraps int2Mod and then sets the level, which defaults to 1.
Module* make(int kind, int x, int y, int z, int size = 1)
{
    Module* m = int2Mod(kind, x, y, z);
    m->setSize(size);
    return m;
}

// Costs and hit points are compared truncated to int, as the getters return them; for example,
// 26.66 carbon is checked as 26.
void expectSums(const BluePrint& print, int blocks, float carb, float hydro, float hp)
{
    EXPECT_EQ(print.getNumBlocks(), blocks);
    EXPECT_EQ(print.getCarbCost(), int(carb));
    EXPECT_EQ(print.getHydroCost(), int(hydro));
    EXPECT_EQ(print.getMaxHP(), int(hp));
}

} // namespace

// A Structure at (3,4,5) puts the centre at the cell plus half. Armor level 2 at the same cell
// replaces it, and its 20 hit points count as heavy armour. Adds at x -1, y 16 or z 16 fall
// outside the 0..15 grid and change nothing. Removing the last module zeroes the sums without
// leaving a NaN centre.
TEST(BluePrint, AddReplacesAndRefuses)
{
    BluePrint print("E");
    print.add(make(1, 3, 4, 5));  // Structure: 5 carbon, 5 hit points
    EXPECT_EQ(print.getCenter(), glm::vec3(3.5f, 4.5f, 5.5f));
    expectSums(print, 1, 5, 0, 5);

    print.add(make(14, 3, 4, 5, 2));  // Armor 2 replaces it: 20 carbon, 20 hit points
    expectSums(print, 1, 20, 0, 20);
    float light, heavy;
    print.getArmor(light, heavy);
    EXPECT_EQ(light, 0);
    EXPECT_EQ(heavy, 20);
    EXPECT_EQ(print.getMod(glm::vec3(3, 4, 5))->getType(), 14);

    for (glm::vec3 off : {glm::vec3(-1, 0, 0), glm::vec3(0, 16, 0), glm::vec3(0, 0, 16)}) {
        print.add(make(1, int(off.x), int(off.y), int(off.z)));
        expectSums(print, 1, 20, 0, 20);
    }
    print.remove(glm::vec3(9, 9, 9));  // empty: nothing changes
    expectSums(print, 1, 20, 0, 20);
    print.remove(glm::vec3(3, 4, 5));
    expectSums(print, 0, 0, 0, 0);
    print.getArmor(light, heavy);
    EXPECT_EQ(heavy, 0);
    EXPECT_FALSE(std::isnan(print.getCenter().x));
}

namespace {

// One edit of a design: a module put at a cell (replacing what was there),
// a cell emptied, a nudge, or the design re-read from its own bytes.
struct Edit {
    enum Kind { Put, Remove, Nudge, Reread } kind;
    int mod = 0;
    glm::ivec3 cell{0};
    int size = 1;
};

// The costs, hit points, count and armour of two designs agree.
void expectSameTotals(const BluePrint& a, const BluePrint& b)
{
    EXPECT_EQ(a.getCarbCost(), b.getCarbCost());
    EXPECT_EQ(a.getHydroCost(), b.getHydroCost());
    EXPECT_EQ(a.getMaxHP(), b.getMaxHP());
    EXPECT_EQ(a.getNumBlocks(), b.getNumBlocks());
    float light[2], heavy[2];
    a.getArmor(light[0], heavy[0]);
    b.getArmor(light[1], heavy[1]);
    EXPECT_EQ(light[0], light[1]);
    EXPECT_EQ(heavy[0], heavy[1]);
}

Edit put(int kind, glm::ivec3 cell, int size) { return {Edit::Put, kind, cell, size}; }
Edit removeAt(glm::ivec3 cell) { return {Edit::Remove, 0, cell, 1}; }

void apply(BluePrint& print, const Edit& e)
{
    switch (e.kind) {
    case Edit::Put: print.add(make(e.mod, e.cell.x, e.cell.y, e.cell.z, e.size)); break;
    case Edit::Remove: print.remove(glm::vec3(e.cell)); break;
    case Edit::Nudge: print.nudge(glm::vec3(e.cell)); break;
    // Reread replaces the contents with a read of the design's own bytes, so the totals are
    // rebuilt from the records alone.
    case Edit::Reread: print.read(print.toBytes(), nullptr); break;
    }
}

} // namespace

// The totals are those of the modules held, whatever order the edits came in:
// each design reads the same as a fresh read of its own bytes.
TEST(BluePrint, TotalsAreThoseOfTheModulesHeldWhateverTheEditOrder)
{
    // Each expected figure is checked on the edited design, and expectSameTotals also checks it
    // against a fresh read of its bytes. In the first case 256005 is 100 level-10 Structures at
    // 2560 each plus the level-1 one at 5, so the replaced level-64 module leaves no trace.
    const int S = int(ModKind::Structure), A = int(ModKind::Armor), C = int(ModKind::CDepot);
    std::vector<Edit> bigThenSmall = {put(S, {0, 0, 0}, 64)};
    for (int i = 0; i < 100; ++i)
        bigThenSmall.push_back(put(S, {1 + i % 15, i / 15, 0}, 10));
    bigThenSmall.push_back(put(S, {0, 0, 0}, 1));

    std::vector<Edit> depots;
    for (int i = 0; i < 2000; ++i)
        depots.push_back(put(C, {i % 2, 0, 0}, i % 3 == 0 ? 40 : 1 + i % 7));
    depots.push_back(put(C, {0, 0, 0}, 1));
    depots.push_back(put(C, {1, 0, 0}, 2));

    const struct {
        const char* what;
        std::vector<Edit> edits;
        int carbon, hp;   // -1: only as the fresh read
    } cases[] = {
        {"a level-64 structure, 100 of level 10, the first replaced by level 1", bigThenSmall, 256005, 256005},
        {"two depots replaced 2,000 times", depots, 300, 15},
        {"level 64 and level 1 placed, the level-64 one removed",
         {put(S, {0, 0, 0}, 64), put(S, {1, 0, 0}, 1), removeAt({0, 0, 0})}, 5, 5},
        {"armour of level 64 replaced by a structure after a re-read",
         {put(A, {2, 2, 2}, 64), put(S, {3, 2, 2}, 3), {Edit::Reread}, put(S, {2, 2, 2}, 1)}, 25, 25},
        {"a large module nudged off the grid",
         {put(S, {15, 0, 0}, 60), put(A, {3, 0, 0}, 2), {Edit::Nudge, 0, {1, 0, 0}}}, 20, 20},
        {"a saturated design", {put(S, {0, 0, 0}, 64), put(A, {1, 0, 0}, 64), put(S, {2, 0, 0}, 1)}, INT_MAX,
         INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BluePrint edited("E");
        for (const Edit& e : c.edits)
            apply(edited, e);
        BluePrint fresh("F");
        fresh.read(edited.toBytes(), nullptr);
        expectSameTotals(edited, fresh);
        EXPECT_EQ(edited.getCarbCost(), c.carbon);
        EXPECT_EQ(edited.getMaxHP(), c.hp);
    }
}

// Modules added together hold what the same modules added one by one hold,
// on top of a design read: a later one at a cell replaces an earlier one,
// nulls and cells off the grid are dropped, and the totals and the centre
// come from what stays (a batch that places nothing keeps the read centre).
TEST(BluePrint, AddingTogetherHoldsWhatAddingOneByOneHolds)
{
    const int S = int(ModKind::Structure), A = int(ModKind::Armor), G = int(ModKind::GatWep),
              M = int(ModKind::Mortar);
    struct Put {
        int kind;   // 0: a null module
        glm::ivec3 cell;
        int size;
    };
    const struct {
        const char* what;
        std::vector<Put> puts;
    } cases[] = {
        {"a level-64 structure replaced within the batch by level 1",
         {{S, {0, 0, 0}, 64}, {A, {1, 0, 0}, 3}, {S, {0, 0, 0}, 1}}},
        {"a module of the read design replaced", {{G, {2, 2, 2}, 5}, {S, {9, 3, 0}, 1}}},
        {"nulls and cells off the grid among them",
         {{0, {1, 1, 1}, 1}, {S, {-1, 0, 0}, 1}, {G, {4, 5, 6}, 2}, {A, {0, 16, 0}, 9}, {M, {15, 15, 15}, 1}}},
        {"nothing that lands", {{0, {1, 1, 1}, 1}, {S, {16, 0, 0}, 1}}},
    };
    // The base holds level-64 Armor at (2,2,2) and a level-3 Structure at (5,2,2). Both designs in
    // each case start from these bytes, so the batch add and the single adds begin equal.
    BluePrint base("B");
    base.add(make(A, 2, 2, 2, 64));
    base.add(make(S, 5, 2, 2, 3));
    const std::vector<uint8_t> baseBytes = base.toBytes();
    // Builds a fresh set of modules on each call, because the two designs each take their own.
    // Kind 0 gives a null entry.
    const auto modules = [](const std::vector<Put>& puts) {
        std::vector<Module*> mods;
        for (const Put& p : puts)
            mods.push_back(p.kind ? make(p.kind, p.cell.x, p.cell.y, p.cell.z, p.size) : nullptr);
        return mods;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BluePrint one("O"), together("T");
        one.read(baseBytes, nullptr);
        together.read(baseBytes, nullptr);
        for (Module* m : modules(c.puts))
            one.add(m);
        // The vector overload of add is the one under test. Its bytes, totals and centre must
        // match those from adding one by one.
        together.add(modules(c.puts));
        EXPECT_EQ(together.toBytes(), one.toBytes());
        expectSameTotals(together, one);
        EXPECT_EQ(together.getCenter(), one.getCenter());
    }
}

TEST(BluePrint, NudgeLosesWhatLeavesTheGrid)
{
    // Structures at x 0 and x 15 are nudged by +1. The second would reach x 16 and is dropped,
    // while the first lands at x 1 with its own position updated; the sums and centre reflect only
    // that one.
    BluePrint print("N");
    print.add(make(1, 0, 2, 2));
    print.add(make(1, 15, 2, 2));
    print.nudge(glm::vec3(1, 0, 0));
    expectSums(print, 1, 5, 0, 5);
    ASSERT_NE(print.getMod(glm::vec3(1, 2, 2)), nullptr);
    EXPECT_EQ(print.getMod(glm::vec3(1, 2, 2))->getPos(), glm::vec3(1, 2, 2));
    EXPECT_EQ(print.getCenter(), glm::vec3(1.5f, 2.5f, 2.5f));
}

TEST(BluePrint, CentreFromAddAndFromStream)
{
    // After adds, the centre is the mean of the held cells plus half a cell: x cells 0, 1 and 4
    // average 5/3, giving about 2.17. After a read it is the middle of the bounds instead: x 0..5
    // gives 2.5.
    BluePrint added("A");
    for (int x : {0, 1, 4})
        added.add(make(1, x, 0, 0));
    EXPECT_NEAR(added.getCenter().x, 5.0f / 3.0f + 0.5f, 1e-5f);

    BluePrint read("R");
    read.read(added.toBytes(), nullptr);
    EXPECT_EQ(read.getCenter(), glm::vec3(2.5f, 0.5f, 0.5f));

    // With two cells, (0,0,0) and (4,2,0), both rules give (2.5, 1.5, 0.5). Radius, height and
    // flat radius are half the read extents: 5/2 in x and 3/2 in y.
    BluePrint two("T");
    two.add(make(1, 0, 0, 0));
    two.add(make(1, 4, 2, 0));
    EXPECT_EQ(two.getCenter(), glm::vec3(2.5f, 1.5f, 0.5f));
    BluePrint twoRead("T");
    twoRead.read(two.toBytes(), nullptr);
    EXPECT_EQ(twoRead.getCenter(), glm::vec3(2.5f, 1.5f, 0.5f));
    EXPECT_EQ(twoRead.getRadius(), 2.5f);
    EXPECT_EQ(twoRead.getHeight(), 1.5f);
    EXPECT_EQ(twoRead.getFlatRadius(), 2.5f);
    // Editing keeps the extents of the last read.
    twoRead.add(make(1, 15, 15, 15));
    EXPECT_EQ(twoRead.getRadius(), 2.5f);
}

TEST(BluePrint, QueriesAndAbilities)
{
    // Two BWep modules at levels 2 and 1, an Archive and a Structure. getAll with -1 matches any
    // level, and with 2 matches only the level-2 one.
    BluePrint print("Q");
    print.add(make(9, 2, 0, 0, 2));   // BWep 2
    print.add(make(9, 1, 0, 0, 1));   // BWep 1
    print.add(make(3, 5, 0, 0));      // Archive
    print.add(make(1, 0, 0, 0));
    EXPECT_EQ(print.getAll(9, -1).size(), 2u);
    EXPECT_EQ(print.getAll(9, 2), std::vector<glm::vec3>{glm::vec3(2, 0, 0)});
    EXPECT_EQ(print.getArchive()->getPos(), glm::vec3(5, 0, 0));
    // 26.66 + 53.32 + 20 + 5 carbon; truncated.
    EXPECT_EQ(print.getCarbCost(), 104);
    EXPECT_GT(print.genStats().ldps, 0.0f);

    BluePrint read("Q");
    read.read(print.toBytes(), nullptr);
    // Read back, the design offers type 3 alongside the base pair, and it finds it for argument 1
    // but not for 2.
    EXPECT_EQ(abilityTypes(read), (std::vector<int>{5, 9, 3}));
    EXPECT_NE(read.findAbility(3, 1, false), nullptr);
    EXPECT_EQ(read.findAbility(3, 2, false), nullptr);

    // getArchive on a design with no Archive returns null and prints a line naming the design to
    // stdout.
    testing::internal::CaptureStdout();
    BluePrint none("Plain");
    none.add(make(1, 0, 0, 0));
    EXPECT_EQ(none.getArchive(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no Archive found: Plain\n");
}

TEST(BluePrint, TestTargets)
{
    // makeTestTarget(3) fills all 4096 cells of the 16-cube, half with Armor and half with
    // Structure, at varying levels. The checks pin a few cells, a centre of 8 and a radius of 9.
    // Argument 9 still fills 4096 cells, but none of them with a Structure.
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(3));
    EXPECT_EQ(target->getAll(1, -1).size(), 2048u);
    EXPECT_EQ(target->getAll(14, -1).size(), 2048u);
    EXPECT_EQ(target->getMod(glm::vec3(0, 0, 0))->getType(), 14);
    EXPECT_EQ(target->getMod(glm::vec3(0, 0, 0))->getSize(), 1);
    EXPECT_EQ(target->getMod(glm::vec3(8, 8, 8))->getType(), 14);
    EXPECT_EQ(target->getMod(glm::vec3(8, 8, 8))->getSize(), 17);
    EXPECT_EQ(target->getMod(glm::vec3(1, 0, 0))->getType(), 1);
    EXPECT_EQ(target->getMod(glm::vec3(1, 0, 0))->getSize(), 1);
    EXPECT_EQ(target->getMod(glm::vec3(2, 2, 3))->getSize(), 5);
    EXPECT_EQ(target->getCenter(), glm::vec3(8.0f));
    EXPECT_EQ(target->getRadius(), 9.0f);
    EXPECT_EQ(target->getNumBlocks(), 4096);

    std::unique_ptr<BluePrint> none(BluePrint::makeTestTarget(9));
    EXPECT_EQ(none->getNumBlocks(), 4096);
    EXPECT_TRUE(none->getAll(1, -1).empty());
}

TEST(BluePrint, BuildUnitAndAddBlock)
{
    BluePrint empty("E");
    // The first argument is the faction. An empty design gives a unit that is not alive but still
    // refers to the design.
    std::unique_ptr<Unit> nothing(empty.buildUnit(2, true));
    EXPECT_FALSE(nothing->isAlive());
    EXPECT_EQ(nothing->getPrint(), &empty);

    BluePrint print("U");
    print.read(builtinPrint(0), nullptr);
    std::unique_ptr<Unit> full(print.buildUnit(3, true));
    EXPECT_TRUE(full->isAlive());
    EXPECT_EQ(full->getFaction(), 3);
    EXPECT_EQ(full->getBlocks().size(), size_t(print.getNumBlocks()));
    EXPECT_EQ(full->getCenter(), print.getCenter());
    EXPECT_EQ(full->getRadius(), print.getRadius());
    // The build offset is minus the design height in y and the radius plus 2 in z.
    EXPECT_EQ(full->getBuildOffset(), glm::vec3(0, -print.getHeight(), print.getRadius() + 2));
    EXPECT_FLOAT_EQ(full->getStats().hp, float(print.getMaxHP()));
    EXPECT_GT(full->getStats().speed, 0.0f);
    for (Module* m : full->getBlocks()) {
        EXPECT_TRUE(m->isOn());
        EXPECT_EQ(m->getHP(), m->maxHP());
    }
    // A unit built whole already has every block, so addBlock has nothing to add and returns null.
    EXPECT_EQ(print.addBlock(full.get()), nullptr);

    // Built with false, only the first module is placed, switched off and at 0 HP. addBlock then
    // returns the next module in traversal order as a new object owned by the caller.
    std::unique_ptr<Unit> seed(print.buildUnit(3, false));
    ASSERT_EQ(seed->getBlocks().size(), 1u);
    Module* first = seed->getBlocks()[0];
    EXPECT_FALSE(first->isOn());
    EXPECT_EQ(first->getHP(), 0.0f);
    EXPECT_EQ(seed->getStats().hp, 0.0f);
    // Construction follows traversal order: the next block is the second.
    std::unique_ptr<Module> next(print.addBlock(seed.get()));
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->getPos(), first->getPos());
    // A design made of just those two modules, built whole, has nothing left to add, showing that
    // next was a real block distinct from the first.
    BluePrint copy("C");
    copy.add(first->clone());
    copy.add(next->clone());
    std::unique_ptr<Unit> two(copy.buildUnit(1, true));
    EXPECT_EQ(copy.addBlock(two.get()), nullptr);
}

// Read with a player, the design offers the base pair, build and upgrade from the Archive and
// Upgrader, then types 1 and 3, set place and set rally. setupAbles with the player cuts this list
// to build and upgrade, with build pointing at the player's design "A". With null it clears the
// list.
TEST(BluePrint, SetupAblesKeepsOnlyBuildAndUpgrade)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    Player player(1, "a", false);
    BluePrint print("S");
    auto* archive = new Archive(0, 0, 0);
    archive->addName("A");
    print.add(archive);
    auto* upgrader = new Upgrader(1, 0, 0);
    upgrader->addName("B");
    print.add(upgrader);
    print.add(make(4, 2, 0, 0));  // Construct
    print.add(make(9, 3, 0, 0));  // BWep
    print.read(print.toBytes(), &player);
    EXPECT_EQ(abilityTypes(print), (std::vector<int>{5, 9, 0, 8, 1, 3, 6, 7}));
    print.setupAbles(&player);
    EXPECT_EQ(abilityTypes(print), (std::vector<int>{0, 8}));
    EXPECT_EQ(static_cast<ABuild*>(print.getAbility(0))->getPrint(), player.getPrint("A"));
    print.setupAbles(nullptr);
    EXPECT_TRUE(print.getAbles().empty());
}
