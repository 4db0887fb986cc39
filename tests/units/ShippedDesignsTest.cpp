// The designs shipped with the game for computer players: HR Base and the
// tree it leads to, read through the game's own design reader from the files
// the build writes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Player.h"

namespace {

// The designs a design's abilities of one type lead to, by name.
std::vector<std::string> products(const BluePrint& print, int type)
{
    std::vector<std::string> names;
    for (Ability* a : print.getAbles())
        if (a->getType() == type)
            names.push_back(static_cast<ABuild*>(a)->getPrint()->getName());
    return names;
}

struct Expect {
    const char* name;
    bool moves, flies, mines, fights, repairs;
    std::vector<std::string> builds;
    std::vector<std::string> upgrades;
};

} // namespace

TEST(ShippedDesigns, TheTreeOfHRBase)
{
    Player p(1, "a", false);
    p.setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
    const std::vector<Expect> tree = {
        {"HR Base", false, false, true, false, true,
         {"HR Base", "HR Miner", "HR Builder", "HR Scout", "HR Hawk", "HR Turret", "HR Mender"}, {}},
        {"HR Miner", true, false, true, false, false, {}, {}},
        {"HR Builder", true, false, false, false, true, {"HR Turret", "HR Base"}, {}},
        {"HR Scout", true, false, false, true, false, {}, {"HR Tank"}},
        {"HR Tank", true, false, false, true, true, {}, {}},
        {"HR Hawk", true, true, false, true, false, {}, {}},
        {"HR Turret", false, false, false, true, false, {}, {}},
        {"HR Mender", true, false, false, false, true, {}, {}},
    };
    for (const Expect& e : tree) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        BluePrint* print = p.getPrint(e.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << e.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << e.name;
        ASSERT_TRUE(print->isLoaded()) << e.name;
        ASSERT_GT(print->getNumBlocks(), 0) << e.name;
        EXPECT_FALSE(print->getDesc().empty()) << e.name;

        const UnitStats s = print->genStats();
        EXPECT_EQ(s.speed > 0, e.moves) << e.name;
        EXPECT_EQ(s.airPower != 0, e.flies) << e.name;
        EXPECT_EQ(s.cmine > 0 && s.hmine > 0, e.mines) << e.name;
        EXPECT_EQ(s.ldps > 0 && s.hdps > 0, e.fights) << e.name;
        EXPECT_EQ(s.repairRate > 0, e.repairs) << e.name;
        EXPECT_EQ(print->findAbility(int(AbleType::Attack), 1, false) != nullptr, e.fights) << e.name;
        EXPECT_EQ(print->findAbility(int(AbleType::Mine), 1, false) != nullptr, e.mines) << e.name;
        EXPECT_EQ(print->findAbility(int(AbleType::Repair), 1, false) != nullptr, e.repairs) << e.name;
        EXPECT_EQ(products(*print, int(AbleType::Build)), e.builds) << e.name;
        EXPECT_EQ(products(*print, int(AbleType::Upgrade)), e.upgrades) << e.name;
        if (e.moves) {
            // A step per tick between a crawl and a dash, whole cells a side.
            const float step = s.speed / float(print->getNumBlocks());
            EXPECT_GE(step, 0.05f) << e.name;
            EXPECT_LE(step, 0.15f) << e.name;
        }
        // Costs both resources (and, below, less than the base that builds it).
        EXPECT_GT(print->getCarbCost(), 0) << e.name;
        EXPECT_GT(print->getHydroCost(), 0) << e.name;

        // The file is what the game itself writes.
        const auto file = readFile(std::string(KORV_RUNDIR) + "/Blueprints/" + e.name + ".print");
        ASSERT_TRUE(file) << e.name;
        const auto bytes = print->toBytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *file) << e.name;
    }
    const BluePrint* base = p.getPrint("HR Base");
    for (const Expect& e : tree) {
        if (std::string(e.name) != "HR Base") {
            EXPECT_LT(p.getPrint(e.name)->getCarbCost() + p.getPrint(e.name)->getHydroCost(),
                      base->getCarbCost() + base->getHydroCost()) << e.name;
        }
    }

    // The tank is heavier and slower than the scout it is made from, and
    // hits harder; the turret outguns the scout.
    const UnitStats scout = p.getPrint("HR Scout")->genStats();
    const UnitStats tank = p.getPrint("HR Tank")->genStats();
    const UnitStats turret = p.getPrint("HR Turret")->genStats();
    EXPECT_GT(tank.ldps, scout.ldps);
    EXPECT_GT(p.getPrint("HR Tank")->getMaxHP(), p.getPrint("HR Scout")->getMaxHP());
    EXPECT_LT(tank.speed / float(p.getPrint("HR Tank")->getNumBlocks()),
              scout.speed / float(p.getPrint("HR Scout")->getNumBlocks()));
    EXPECT_GT(turret.ldps, scout.ldps);
}
