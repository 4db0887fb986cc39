/*
 * Exercises `Module` and its subclasses without a display. Modules are made with `int2Mod` at cell
 * (1, 2, 3) through the `make` helper. Tables check each kind's costs, hit points, flags and the
 * stats that `apply` adds. The repair, damage and extract tests follow resources moving between a
 * module, a `Player`, a `Unit` and a `Sector`: a module's hit points track how full its carbon and
 * hydrogen are. The record tests write modules with `ByteWriter` and read them back with
 * `readModuleRecord`, including bad input. The mesh tests check vertex counts and that modules
 * which look alike share one cached mesh.
 */
#include "units/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Model.h"
#include "support/AbilityTypes.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/ModuleMeshes.h"
#include "units/Octree.h"
#include "units/Player.h"
#include "units/Structure.h"
#include "units/Unit.h"
#include "world/Sector.h"

namespace {

std::unique_ptr<Module> make(int kind, int size = 1)
{
    // `int2Mod` gives null for an unknown kind, so the size is set only on a module that exists.
    std::unique_ptr<Module> m(int2Mod(kind, 1, 2, 3));
    if (m)
        m->setSize(size);
    return m;
}

std::vector<uint8_t> record(const Module& m)
{
    ByteWriter out;
    m.write(out);
    return out.data();
}

}

TEST(ModuleTest, CostsAndHitPointsOfEveryKind)
{
    struct Row {
        int kind, size;
        float carb, hydro, hp;
    };
    // Archive and Upgrader price their names, not their size.
    const Row rows[] = {
        {1, 1, 5, 0, 5}, {1, 2, 10, 0, 10}, {1, 3, 20, 0, 20},
        {2, 1, 10, 5, 5}, {2, 2, 40, 20, 5}, {2, 3, 90, 45, 5},
        {3, 1, 20, 0, 5}, {3, 2, 20, 0, 5}, {3, 3, 20, 0, 5},
        {4, 1, 10, 10, 5}, {4, 2, 20, 20, 5}, {4, 3, 40, 40, 5},
        {5, 1, 100, 0, 5}, {5, 2, 200, 0, 10}, {5, 3, 400, 0, 20},
        {6, 1, 0, 100, 5}, {6, 2, 0, 200, 10}, {6, 3, 0, 400, 20},
        {7, 1, 10, 10, 5}, {7, 2, 20, 20, 5}, {7, 3, 40, 40, 5},
        {8, 1, 10, 10, 5}, {8, 2, 20, 20, 5}, {8, 3, 40, 40, 5},
        {9, 1, 26.66f, 53.33f, 5}, {9, 2, 53.32f, 106.66f, 5}, {9, 3, 106.64f, 213.32f, 5},
        {10, 1, 40, 40, 5}, {10, 2, 90, 90, 5}, {10, 3, 160, 160, 5},
        {11, 1, 40, 80, 5}, {11, 2, 80, 160, 5}, {11, 3, 160, 320, 5},
        {12, 1, 20, 80, 5}, {12, 2, 40, 160, 5}, {12, 3, 80, 320, 5},
        {13, 1, 50, 0, 5}, {13, 2, 200, 0, 5}, {13, 3, 450, 0, 5},
        {14, 1, 10, 0, 10}, {14, 2, 20, 0, 20}, {14, 3, 40, 0, 40},
        {15, 1, 53.33f, 106.66f, 5}, {15, 2, 106.66f, 213.32f, 5}, {15, 3, 213.32f, 426.64f, 5},
        {16, 1, 30, 60, 5}, {16, 2, 60, 120, 5}, {16, 3, 120, 240, 5},
        {17, 1, 30, 60, 5}, {17, 2, 60, 120, 5}, {17, 3, 120, 240, 5},
        {18, 1, 10, 100, 5}, {18, 2, 10, 200, 5}, {18, 3, 10, 400, 5},
        {19, 1, 10, 0, 5}, {19, 2, 10, 0, 5}, {19, 3, 10, 0, 5},
    };
    for (const Row& r : rows) {
        auto m = make(r.kind, r.size);
        ASSERT_TRUE(m) << r.kind;
        EXPECT_EQ(m->getType(), r.kind);
        EXPECT_FLOAT_EQ(m->maxCarb(), r.carb) << "kind " << r.kind << " size " << r.size;
        EXPECT_FLOAT_EQ(m->maxHydro(), r.hydro) << "kind " << r.kind << " size " << r.size;
        EXPECT_FLOAT_EQ(m->maxHP(), r.hp) << "kind " << r.kind << " size " << r.size;
    }
    // Kinds outside 1 to 19 are refused; a negative value such as -56 is refused too rather than
    // wrapped.
    EXPECT_EQ(int2Mod(0, 0, 0, 0), nullptr);
    EXPECT_EQ(int2Mod(20, 0, 0, 0), nullptr);
    EXPECT_EQ(int2Mod(-56, 0, 0, 0), nullptr);
}

TEST(ModuleTest, NewModuleIsEmptyAndOff)
{
    for (int kind = 1; kind <= kModuleKinds; ++kind) {
        auto m = make(kind);
        EXPECT_EQ(m->getHP(), 0.0f) << kind;
        EXPECT_EQ(m->getCarb(), 0.0f) << kind;
        EXPECT_EQ(m->getHydro(), 0.0f) << kind;
        EXPECT_FALSE(m->isOn()) << kind;
        EXPECT_EQ(m->getSize(), 1) << kind;
        EXPECT_EQ(m->getPos(), glm::vec3(1, 2, 3)) << kind;
        // A new module holds no resources and so has no hit points; `fillHP` is what brings it to
        // `maxHP`.
        m->fillHP();
        EXPECT_EQ(m->getHP(), m->maxHP()) << kind;
        EXPECT_EQ(m->getRenderData(nullptr, 1), glm::vec4(1, 0, 0, 0)) << kind;
        // A clone is empty and off again, of the same kind, cell and size.
        m->setOn(true);
        // Cloning gives a fresh module rather than a copy of the state: it is switched on and full
        // here, yet the clone is off with no hit points.
        std::unique_ptr<Module> c(m->clone());
        EXPECT_EQ(c->getType(), kind);
        EXPECT_EQ(c->getPos(), m->getPos());
        EXPECT_EQ(c->getHP(), 0.0f);
        EXPECT_FALSE(c->isOn());
    }
}

TEST(ModuleTest, FlagsApplyAndAbilitiesOfEveryKind)
{
    struct Row {
        int kind;
        bool occlude, colorize, orientable, alt, wep;
        int ability;   // type added by applyAble, -1 none
        UnitStats at2; // what apply adds at size 2
    };
    // Builds the stats a module of size 2 is expected to add. Any field not listed stays at its
    // default.
    auto stats = [](float speed, int air, float repair, float cmine, float hmine, float range, float l, float h) {
        UnitStats s;
        s.speed = speed;
        s.airPower = air;
        s.repairRate = repair;
        s.cmine = cmine;
        s.hmine = hmine;
        s.maxRange = range;
        s.ldps = l;
        s.hdps = h;
        return s;
    };
    const UnitStats none;
    const Row rows[] = {
        {1, true, true, true, false, false, -1, none},
        {2, false, false, false, false, false, -1, stats(0.5f, 0, 0, 0, 0, 0, 0, 0)},
        {3, true, false, false, false, false, -1, none},
        {4, false, false, false, true, false, 1, stats(0, 0, 0.1f, 0, 0, 0, 0, 0)},
        {5, true, false, true, false, false, -1, none},
        {6, false, false, true, false, false, -1, none},
        {7, false, false, false, true, false, 2, stats(0, 0, 0, 0.1f, 0, 0, 0, 0)},
        {8, false, false, false, true, false, 2, stats(0, 0, 0, 0, 0.1f, 0, 0, 0)},
        {9, false, false, false, false, true, 3, stats(0, 0, 0, 0, 0, 12, 3.5f, 3.5f)},
        {10, false, false, false, true, false, -1, stats(0.5f, 1, 0, 0, 0, 0, 0, 0)},
        {11, false, false, false, true, true, 3, stats(0, 0, 0, 0, 0, 13, 3.5f, 1.75f)},
        {12, false, false, false, true, true, 3, stats(0, 0, 0, 0, 0, 0, 3.5f, 7)},
        {13, false, false, false, false, true, 3, stats(0, 0, 0, 0, 0, 14, 0, 0)},
        {14, true, true, true, false, false, -1, none},
        {15, false, false, false, false, true, 3, stats(0, 0, 0, 0, 0, 13, 7, 7)},
        {16, false, false, false, false, true, 3, stats(0, 0, 0, 0, 0, 7, 3.5f, 1.75f)},
        {17, false, false, false, false, true, 3, stats(0, 0, 0, 0, 0, 36, 1.4f, 2.8f)},
        {18, true, false, false, false, true, 3, stats(0, 0, 0, 0, 0, 1, 19, 19)},
        {19, true, false, false, false, false, -1, none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        auto m = make(r.kind, 2);
        EXPECT_EQ(m->canOcclude(), r.occlude);
        EXPECT_EQ(m->canColorize(), r.colorize);
        EXPECT_EQ(m->isOrientable(), r.orientable);
        EXPECT_EQ(m->altRender(), r.alt);
        EXPECT_EQ(m->isWep(), r.wep);

        UnitStats s;
        // `apply` starts from default stats, so every field afterwards is exactly what this one
        // module adds.
        m->apply(&s);
        EXPECT_FLOAT_EQ(s.speed, r.at2.speed);
        EXPECT_EQ(s.airPower, r.at2.airPower);
        EXPECT_FLOAT_EQ(s.repairRate, r.at2.repairRate);
        EXPECT_FLOAT_EQ(s.cmine, r.at2.cmine);
        EXPECT_FLOAT_EQ(s.hmine, r.at2.hmine);
        EXPECT_FLOAT_EQ(s.maxRange, r.at2.maxRange);
        EXPECT_FLOAT_EQ(s.ldps, r.at2.ldps);
        EXPECT_FLOAT_EQ(s.hdps, r.at2.hdps);
        // unapply takes back everything but the range.
        m->unapply(&s);
        EXPECT_FLOAT_EQ(s.speed + s.repairRate + s.cmine + s.hmine + s.ldps + s.hdps, 0.0f);
        EXPECT_EQ(s.airPower, 0);
        EXPECT_FLOAT_EQ(s.maxRange, r.at2.maxRange);

        // Twice over one design: still one ability of the type.
        BluePrint print("p");
        Player player;
        // Applying twice to one design must not add the ability type a second time.
        m->applyAble(&print, &player);
        m->applyAble(&print, &player);
        EXPECT_EQ(abilityTypes(print), r.ability < 0 ? std::vector<int>{} : std::vector<int>{r.ability});
    }
}

TEST(ModuleTest, RangesKeepTheLargest)
{
    // The range of kind 17 is (size + 4)²: 25, 36 and 49 for sizes 1 to 3.
    const float mortar[3] = {25, 36, 49};
    for (int s = 1; s <= 3; ++s) {
        UnitStats st;
        make(17, s)->apply(&st);
        EXPECT_FLOAT_EQ(st.maxRange, mortar[s - 1]);
    }
    UnitStats st;
    make(17, 3)->apply(&st);
    // Kind 9 at size 1 has a shorter range than 49, so applying it after the larger one leaves the
    // maximum at 49.
    make(9, 1)->apply(&st);
    EXPECT_FLOAT_EQ(st.maxRange, 49);
}

TEST(ModuleTest, MinersAndBuilderShareAbilities)
{
    BluePrint print("p");
    // Kinds 7 and 8 both add type 2, which is kept once, and kind 4 adds type 1 after it. The
    // order follows the first time each type is added.
    make(7)->applyAble(&print, nullptr);
    make(8)->applyAble(&print, nullptr);
    make(4)->applyAble(&print, nullptr);
    EXPECT_EQ(abilityTypes(print), (std::vector<int>{2, 1}));
    EXPECT_EQ(print.findAbility(2, 2, false), nullptr);
    EXPECT_NE(print.findAbility(1, 1, false), nullptr);
}

TEST(ModuleRepairTest, FullModuleReturnsTheBudget)
{
    auto m = make(9, 3);
    m->fillHP();
    Player p;
    // A full module spends nothing and returns the whole budget. The default player's 50 carbon
    // and 50 hydrogen are untouched.
    EXPECT_EQ(m->repair(7, p, nullptr), 7.0f);
    EXPECT_EQ(p.getCarb(), 50.0f);
    EXPECT_EQ(p.getHydro(), 50.0f);
}

TEST(ModuleRepairTest, SharesFollowWhatIsMissing)
{
    // A Construct of size 1 holds 10 and 10: missing 10 and 2 splits 12 as 10 and 2.
    auto m = make(4);
    m->setRes(0, 8);
    Player p;
    Unit u(1);
    // A budget of 6 is shared in proportion to what is missing: 6 × 10/12 = 5 carbon and 6 × 2/12
    // = 1 hydrogen. That leaves 5 and 9, and the player 45 and 49. Hit points follow fullness: 14
    // of 20 gives 3.5 of 5, up from 8 of 20 which gave 2.
    EXPECT_EQ(m->repair(6, p, &u), 0.0f);
    EXPECT_FLOAT_EQ(m->getCarb(), 5);
    EXPECT_FLOAT_EQ(m->getHydro(), 9);
    EXPECT_FLOAT_EQ(m->getHP(), 3.5f);
    EXPECT_FLOAT_EQ(u.getStats().hp, 1.5f);   // 2 before, 3.5 after
    EXPECT_FLOAT_EQ(p.getCarb(), 45);
    EXPECT_FLOAT_EQ(p.getHydro(), 49);

    // Missing only carbon: the whole budget goes to carbon.
    auto c = make(4);
    c->setRes(4, 10);
    Player q;
    // Hydrogen is full, so the whole budget of 3 goes to carbon, 4 + 3 = 7, and the player's
    // hydrogen stays at 50.
    c->repair(3, q, nullptr);
    EXPECT_FLOAT_EQ(c->getCarb(), 7);
    EXPECT_FLOAT_EQ(c->getHydro(), 10);
    EXPECT_FLOAT_EQ(q.getHydro(), 50);
}

TEST(ModuleRepairTest, UnaffordableShareIsSkippedWhole)
{
    auto m = make(4);
    Player p;
    p.setResource(4, 50);   // the carbon share of 5 is more than 4: none of it
    // Missing 10 of each, a budget of 10 shares as 5 and 5. The hydrogen share is paid and the
    // carbon share is dropped entirely rather than paid in part.
    EXPECT_EQ(m->repair(10, p, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(m->getCarb(), 0);
    EXPECT_FLOAT_EQ(m->getHydro(), 5);
    EXPECT_FLOAT_EQ(p.getCarb(), 4);
    EXPECT_FLOAT_EQ(p.getHydro(), 45);
}

TEST(ModuleRepairTest, BudgetAboveWhatIsMissingPaysOnlyTheMissing)
{
    auto m = make(4);
    m->setRes(9, 7);
    Player p;
    Unit u(1);
    // Missing 1 carbon and 3 hydrogen, the budget of 40 shares as 40 × 1/4 = 10 and 40 × 3/4 = 30.
    // Only the missing 1 and 3 are charged, and the unit gains the 1 hit point between 4 and 5.
    EXPECT_EQ(m->repair(40, p, &u), 0.0f);   // shares 10 and 30, both above what is missing
    EXPECT_EQ(m->getHP(), m->maxHP());
    EXPECT_FLOAT_EQ(m->getCarb(), 10);
    EXPECT_FLOAT_EQ(m->getHydro(), 10);
    EXPECT_FLOAT_EQ(p.getCarb(), 49);
    EXPECT_FLOAT_EQ(p.getHydro(), 47);
    EXPECT_FLOAT_EQ(u.getStats().hp, 5 - 4);
}

TEST(ModuleDamageTest, ExactHitPointsDestroyAndSpillEverything)
{
    auto m = make(9, 3);
    m->fillHP();
    Sector s(0, 0, 0);
    Unit u(1);
    // Kind 9 at size 3 has 5 hit points, so a hit of exactly 5 destroys it and spills its whole
    // cost into the sector. The unit, starting from 0, loses those 5.
    EXPECT_TRUE(m->damage(5.0f, &s, &u));
    EXPECT_FLOAT_EQ(s.getCarb(), 106.64f);
    EXPECT_FLOAT_EQ(s.getHydro(), 213.32f);
    EXPECT_FLOAT_EQ(u.getStats().hp, -5);
    EXPECT_TRUE(u.isUnderAttack());
}

TEST(ModuleDamageTest, OverkillLowersTheUnitByTheModulesHitPointsOnly)
{
    auto m = make(1);
    m->fillHP();
    Sector s(0, 0, 0);
    Unit u(1);
    // The unit loses only the module's 5 hit points, not the full 50 of the hit, and the sector
    // gets the module's 5 carbon.
    EXPECT_TRUE(m->damage(50.0f, &s, &u));
    EXPECT_FLOAT_EQ(u.getStats().hp, -5);
    EXPECT_FLOAT_EQ(s.getCarb(), 5);
}

TEST(ModuleDamageTest, PartialHitSpillsItsWorthAndRebalances)
{
    auto m = make(4);
    m->setRes(10, 6);    // out of proportion, as after mining
    Sector s(0, 0, 0);
    // 16 of 20 resources gives 4 hit points, and a hit of 1 leaves 3. Three fifths of 20 is 12,
    // split evenly as 6 and 6, so the 4 removed all come from the carbon surplus into the sector.
    EXPECT_FALSE(m->damage(1.0f, &s, nullptr));
    EXPECT_FLOAT_EQ(m->getHP(), 3);
    EXPECT_FLOAT_EQ(m->getCarb(), 6);
    EXPECT_FLOAT_EQ(m->getHydro(), 6);
    EXPECT_FLOAT_EQ(s.getCarb(), 4);
    EXPECT_FLOAT_EQ(s.getHydro(), 0);
}

TEST(ModuleDamageTest, EachKindTakesItsPartOfAHit)
{
    // A light hit of 3 and a heavy one of 8.
    struct Row {
        int kind;
        float lost;
    };
    for (Row r : {Row{1, 3}, Row{14, 8}, Row{5, 3}, Row{6, 3}, Row{9, 8}}) {
        auto m = make(r.kind, 3);
        m->fillHP();
        Sector s(0, 0, 0);
        const float before = m->getHP();
        // The two-value `damage` takes a light and a heavy part. Kinds 1, 5 and 6 lose the light
        // 3, while kinds 14 and 9 lose the heavy 8.
        m->damage(3.0f, 8.0f, &s, nullptr);
        EXPECT_FLOAT_EQ(before - m->getHP(), r.lost) << r.kind;
    }
}

TEST(ModuleExtractTest, TakesAtMostWhatIsHeld)
{
    auto m = make(4);
    m->fillHP();
    Player p;
    Unit u(1);
    // Taking 4 carbon from 10 and 10 leaves 16 of 20, so 4 hit points. The module survives, and
    // false means it was not destroyed.
    EXPECT_FALSE(m->extractC(4, p, &u));
    EXPECT_FLOAT_EQ(m->getCarb(), 6);
    EXPECT_FLOAT_EQ(m->getHP(), 4);
    EXPECT_FLOAT_EQ(p.getCarb(), 54);
    // Only the remaining 6 carbon can be taken, so the player reaches 60. The module still holds
    // hydrogen and lives.
    EXPECT_FALSE(m->extractC(100, p, &u));
    EXPECT_FLOAT_EQ(p.getCarb(), 60);
    // Emptying the hydrogen as well leaves nothing, so the module is destroyed. The unit loses its
    // 5 hit points and is marked as under attack.
    EXPECT_TRUE(m->extractH(10, p, &u));
    EXPECT_FLOAT_EQ(p.getHydro(), 60);
    EXPECT_FLOAT_EQ(u.getStats().hp, -5);
    EXPECT_TRUE(u.isUnderAttack());
}

TEST(ModuleRecordTest, BytesWritten)
{
    // A plain kind writes only kind and size. Structures such as kind 1 and Armor, kind 14, add a
    // third detail byte.
    EXPECT_EQ(record(*make(15, 3)), (std::vector<uint8_t>{0x0F, 0x03}));
    EXPECT_EQ(record(*make(1)), (std::vector<uint8_t>{0x01, 0x01, 0x10}));
    Armor a(0, 0, 0, 2);
    a.setDetail(1, -4, 3);
    EXPECT_EQ(record(a), (std::vector<uint8_t>{0x0E, 0x02, 0x5D}));
    Archive empty(0, 0, 0);
    EXPECT_EQ(record(empty), (std::vector<uint8_t>{0x03, 0x01, 0x00}));
    // An empty archive still costs 20 carbon. Hydrogen comes from its names: 40 for the two names
    // in the next test.
    EXPECT_FLOAT_EQ(empty.maxCarb(), 20);
    EXPECT_FLOAT_EQ(empty.maxHydro(), 0);
}

TEST(ModuleRecordTest, ArchiveNamesRoundTripIntoBuildAbilities)
{
    Archive a(0, 0, 0);
    a.addName("a");
    a.addName("b");
    const std::vector<uint8_t> bytes = record(a);
    // After kind and size, the record holds a name count and then a length byte and the characters
    // of each name.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x03, 0x02, 0x02, 0x01, 'a', 0x01, 'b'}));
    EXPECT_FLOAT_EQ(a.maxHydro(), 40);

    ByteReader in(bytes);
    // The cell passed to the reader is the module's position. The reader must consume the whole
    // record, leaving the reader at its end.
    std::unique_ptr<Module> m(readModuleRecord(in, 4, 5, 6, "test"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(m->getSize(), 2);
    BluePrint print("p");
    Player player;
    m->applyAble(&print, &player);
    ASSERT_EQ(abilityTypes(print), (std::vector<int>{0, 0}));
    EXPECT_EQ(static_cast<ABuild*>(print.getAbility(0))->getPrint()->getName(), "a");
    EXPECT_EQ(static_cast<ABuild*>(print.getAbility(1))->getPrint()->getName(), "b");
    EXPECT_TRUE(static_cast<PrintList*>(m.get())->hasPrint(player.getPrint("b")));
    // Name lookup is exact: a trailing space gives a different design that the list does not hold.
    EXPECT_FALSE(static_cast<PrintList*>(m.get())->hasPrint(player.getPrint("b ")));
    // Without a player there is nothing to look designs up in.
    BluePrint other("q");
    m->applyAble(&other, nullptr);
    EXPECT_TRUE(other.getAbles().empty());

    // An upgrader's names give upgrade abilities; a clone keeps the names.
    Upgrader u(0, 0, 0);
    u.addName("x");
    std::unique_ptr<Module> uc(u.clone());
    uc->applyAble(&other, &player);
    // Type 8 comes from the upgrader's cloned name list, so the clone keeps its names even though
    // cloning otherwise resets a module.
    EXPECT_EQ(abilityTypes(other), (std::vector<int>{8}));
    EXPECT_EQ(uc->getSize(), 1);
}

TEST(ModuleRecordTest, LongNameListsAreCutToWhatTheRecordCarries)
{
    Archive a(0, 0, 0);
    for (int i = 0; i < 130; ++i)
        a.addName(std::string(200, 'n'));
    const std::vector<uint8_t> bytes = record(a);
    // 130 names of 200 characters are cut to 127 names of 127 characters. The size byte, the count
    // byte and the first length byte all read 127.
    EXPECT_EQ(bytes[1], 127);   // the size byte is cut with the list
    EXPECT_EQ(bytes[2], 127);
    EXPECT_EQ(bytes[3], 127);
    ByteReader in(bytes);
    std::unique_ptr<Module> m(readModuleRecord(in, 0, 0, 0, "test"));
    ASSERT_TRUE(m);
    EXPECT_EQ(static_cast<PrintList*>(m.get())->getStore().size(), 127u);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(record(*m), bytes);

    // A record read with more names than a record carries writes back the
    // same way every time.
    std::vector<uint8_t> many = {3, 0, 170};
    // A count of 170 followed by 170 zero length bytes makes a record of empty names, more than a
    // written record carries.
    many.resize(many.size() + 170, 0);   // 170 empty names
    ByteReader manyIn(many);
    std::unique_ptr<Module> read(readModuleRecord(manyIn, 0, 0, 0, "test"));
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<PrintList*>(read.get())->getStore().size(), 170u);
    const std::vector<uint8_t> once = record(*read);
    ByteReader onceIn(once);
    std::unique_ptr<Module> again(readModuleRecord(onceIn, 0, 0, 0, "test"));
    ASSERT_TRUE(again);
    // Writing may cut such a list, but the result must be a fixed point: reading and writing it
    // again gives the same bytes.
    EXPECT_EQ(record(*again), once);
}

TEST(ModuleRecordTest, EveryShapeSideAndRotationRoundTrips)
{
    // 4 kinds × 6 sides × 4 shapes × 4 rotations make 384 records, each built by hand and read
    // back.
    for (int kind : {1, 14, 5, 6})
        for (int side : {1, 2, 4, -1, -2, -4})
            for (int type = 0; type < 4; ++type)
                for (int rot = 0; rot < 4; ++rot) {
                    auto m = make(kind, 2);
                    auto* s = static_cast<Structure*>(m.get());
                    s->setDetail(type, side, rot);
                    // The depots keep their initial detail when set directly.
                    const bool depot = kind == 5 || kind == 6;
                    ByteWriter out;
                    out.u8(uint8_t(kind));
                    out.u8(2);
                    out.u8(Structure::detailByte(type, side, rot));
                    ByteReader in(out.data());
                    std::unique_ptr<Module> back(readModuleRecord(in, 0, 0, 0, "test"));
                    ASSERT_TRUE(back);
                    auto* b = static_cast<Structure*>(back.get());
                    EXPECT_EQ(b->getDetailType(), type);
                    EXPECT_EQ(b->getSide(), side);
                    EXPECT_EQ(b->getRot(), rot);
                    EXPECT_EQ(b->getSize(), 2);
                    if (!depot) {
                        EXPECT_EQ(record(*m), out.data()) << kind << ' ' << side << ' ' << type << ' ' << rot;
                    }
                    // Kind 5 always occludes and kind 6 never does; the other kinds occlude only
                    // with shape 0.
                    EXPECT_EQ(b->canOcclude(), kind == 5 || (kind != 6 && type == 0));
                }
}

TEST(ModuleRecordTest, SidesThatAreNoFaceWriteCodeZero)
{
    EXPECT_EQ(Structure::detailByte(0, 0, 0), 0x00);     // side 0 reads back as +1
    EXPECT_EQ(Structure::detailByte(2, 3, 1), 0x06);
    EXPECT_EQ(Structure::detailByte(1, -8, 0), 0x01);
    EXPECT_EQ(Structure::sideOfDetail(0x00), 1);
    EXPECT_EQ(Structure::sideOfDetail(0x60), -8);
    EXPECT_EQ(Structure::sideOfDetail(0x80), 0);          // a negative code
    EXPECT_EQ(Structure::sideOfDetail(0xF0), 0);
}

TEST(ModuleRecordTest, CloneCarriesShapeButNotColour)
{
    Structure s(1, 1, 1, 3);
    s.setDetail(2, -1, 1);
    Player p;
    p.color = glm::vec3(1, 0, 0);
    s.colorize(p);
    EXPECT_EQ(s.getColor(), glm::vec3(1, 0, 0));
    std::unique_ptr<Module> c(s.clone());
    auto* cs = static_cast<Structure*>(c.get());
    EXPECT_EQ(cs->getDetailType(), 2);
    EXPECT_EQ(cs->getSide(), -1);
    EXPECT_EQ(cs->getRot(), 1);
    // The clone has the default colour (0.3, 0.5, 0.7) instead of the red set on the original.
    EXPECT_EQ(cs->getColor(), glm::vec3(0.3f, 0.5f, 0.7f));

    Armor a(0, 0, 0, 1);
    p.color2 = glm::vec3(0, 1, 0);
    a.colorize(p);
    // Armor takes its colour from `color2`, not `color`.
    EXPECT_EQ(a.getColor(), glm::vec3(0, 1, 0));
    a.setDetail(3);
    EXPECT_EQ(a.getDetailType(), 3);
    // `setDetail` with only a shape leaves the side at 2.
    EXPECT_EQ(a.getSide(), 2);
    Structure copy(0, 0, 0, 1);
    // `setDetail` given another structure copies that structure's shape.
    copy.setDetail(&a);
    EXPECT_EQ(copy.getDetailType(), 3);
}

TEST(ModuleRecordTest, BadRecordsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool unknownKind;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"kind without size", {0x09}, false},
        {"structure without its detail byte", {0x01, 0x01}, false},
        {"unknown kind 0", {0x00, 0x01}, true},
        {"unknown kind 200", {0xC8, 0x01}, true},
        {"size 0 of a scaled kind", {0x02, 0x00}, false},
        {"size 200 of a scaled kind", {0x0D, 0xC8}, false},
        {"size 0 of a structure", {0x01, 0x00, 0x10}, false},
        {"name list cut short", {0x03, 0x01, 0x02, 0x01, 'a'}, false},
        {"name length past the end", {0x03, 0x01, 0x01, 0xF0, 'a', 'b'}, false},
        {"name count past the end", {0x13, 0x01, 0xFF}, false},
    };
    for (const Case& c : cases) {
        ByteReader in(c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Module* m = readModuleRecord(in, 0, 0, 0, "bad.print");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m, nullptr) << c.what;
        delete m;
        // Even on failure the reader must not move past the end of the input.
        EXPECT_LE(in.pos(), c.bytes.size()) << c.what;
        if (c.unknownKind) {
            // The kind is printed as a signed byte, so 0xC8 shows as -56 and 0x00 as 0.
            EXPECT_EQ(out, "Loaded bad mod: " + std::to_string(int(int8_t(c.bytes[0]))) + "\n") << c.what;
        } else {
            EXPECT_EQ(err.rfind("bad.print: ", 0), 0u) << c.what << ": " << err;
            // Every other refusal writes exactly one line to stderr, starting with the file name
            // passed in.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what;
        }
    }
    // Archive and Upgrader take any size byte: the count replaces it.
    const std::vector<uint8_t> ok = {0x03, 0x00, 0x00};
    ByteReader in(ok);
    std::unique_ptr<Module> m(readModuleRecord(in, 0, 0, 0, "x"));
    ASSERT_TRUE(m);
    // With no names the size becomes 0, which the scaled kinds above refuse.
    EXPECT_EQ(m->getSize(), 0);
}

TEST(ModuleTest, TheOctreeHoldsModulesWithoutOwningThem)
{
    auto a = make(1);
    auto b = make(14);
    Octree<Module*> grid(4);
    grid.add(a.get(), 1, 2, 3);
    // A second add to the same cell replaces the first pointer.
    grid.add(b.get(), 1, 2, 3);
    EXPECT_EQ(*grid.get(1, 2, 3), b.get());
    grid.clear();
    EXPECT_EQ(a->getType(), 1);   // still alive: the tree deleted nothing
}

TEST(ModuleMeshTest, EveryKindBuildsItsMesh)
{
    // Vertex counts of the generators each kind is built with.
    const int vertices[kModuleKinds + 1] = {0, 36, 108, 36, 144, 36, 60, 72, 72, 90, 72, 96, 96, 24, 36, 90, 162, 72, 36, 36};
    for (int kind = 1; kind <= kModuleKinds; ++kind) {
        auto m = make(kind);
        ASSERT_NE(m->getModel(), nullptr) << kind;
        EXPECT_EQ(m->getModel()->getPrimNum(), vertices[kind]) << kind;
    }
    // Shapes: half, tetra, corner, whole.
    Structure s(0, 0, 0, 1);
    const int shaped[4] = {36, 24, 12, 30};
    // Index 0 is checked last, so the structure ends up with the whole shape.
    for (int type : {1, 2, 3, 0}) {
        s.setDetail(type, -4, 1);
        EXPECT_EQ(s.getModel()->getPrimNum(), shaped[type]) << type;
    }
    // Only the constructor's plain cube shows the colour.
    Armor a(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(a.getModel()->colors()[2], 0.4f);
}

TEST(ModuleMeshTest, ModulesThatLookAlikeShareOneMesh)
{
    // An empty cache makes the mesh identities compared below start fresh.
    clearModuleMeshes();
    // Clones, sizes and cells share; kind, shape, side, rotation and the
    // plain cube's colour tell meshes apart.
    Structure a(0, 0, 0, 1), b(5, 6, 7, 3);
    EXPECT_EQ(a.getModel(), b.getModel());
    std::unique_ptr<Module> copy(a.clone());
    // The clone was taken before the change, yet `shapedCopy` taken after shares `a`'s new mesh.
    a.setDetail(1, 4, 2);
    std::unique_ptr<Module> shapedCopy(a.clone());
    EXPECT_EQ(shapedCopy->getModel(), a.getModel());
    EXPECT_NE(a.getModel(), b.getModel());
    b.setDetail(1, 4, 3);
    EXPECT_NE(a.getModel(), b.getModel());
    Armor heavy(0, 0, 0, 1);
    heavy.setDetail(1, 4, 2);
    EXPECT_NE(heavy.getModel(), a.getModel());
    // Whole cubes are one mesh whatever side they are turned to.
    Structure w1(0, 0, 0, 1), w2(0, 0, 0, 1);
    w1.setDetail(0, 1, 0);
    w2.setDetail(0, -4, 3);
    EXPECT_EQ(w1.getModel(), w2.getModel());
    // A depot keeps its mesh whatever shape it is given.
    CDepot d1(0, 0, 0, 1), d2(0, 0, 0, 2);
    d2.setDetail(2, 1, 1);
    EXPECT_EQ(d1.getModel(), d2.getModel());

    // Every module of a full grid of mixed blocks: one mesh per look.
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(3));
    std::unique_ptr<Unit> unit(target->buildUnit(1, true));
    // Clearing after the unit is built means the count reflects only the meshes requested in the
    // loop below: two distinct ones for every module of the mixed grid.
    clearModuleMeshes();
    for (Module* m : unit->getBlocks())
        EXPECT_NE(m->getModel(), nullptr);
    EXPECT_EQ(moduleMeshCount(), 2u);
}
