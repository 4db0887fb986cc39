// Designs and units without a display: this binary never opens one, and the
// simulation headers bring no GL or SDL header with them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "units/Ability.h"
#include "units/Archive.h"
#include "units/Block.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Octree.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"
#include "units/Structure.h"
#include "units/Unit.h"
#include "units/UnitStats.h"
#include "units/Weapon.h"
#include "units/WorkModules.h"

#if defined(__gl_h_) || defined(__glew_h__) || defined(__GL_H__) || defined(SDL_h_)
#error "a simulation header includes a GL or SDL header"
#endif

#include "engine/FileSystem.h"
#include "engine/Model.h"
#include "units/ModuleMeshes.h"

namespace {

// The six built-in designs and "HR Base", each read, written and read again.
std::vector<std::unique_ptr<BluePrint>> designs()
{
    std::vector<std::unique_ptr<BluePrint>> out;
    // Choices 0 to 5 are the built-in designs and choice 6 is the file from the run directory,
    // seven designs in all.
    for (int choice = 0; choice <= 6; ++choice) {
        std::vector<uint8_t> bytes;
        if (choice < 6) {
            const auto stream = builtinPrint(choice);
            bytes.assign(stream.begin(), stream.end());
        } else {
            const std::string file =
                readFile(std::string(KORV_RUNDIR) + "/Blueprints/HR Base.print").value_or("");
            EXPECT_FALSE(file.empty());
            bytes.assign(file.begin(), file.end());
        }
        BluePrint first("First");
        first.read(bytes, nullptr);
        auto again = std::make_unique<BluePrint>("Design " + std::to_string(choice));
        // Reading the first design's own output again checks that one write and read cycle is
        // stable: the bytes of the second read must equal the first.
        again->read(first.toBytes(), nullptr);
        EXPECT_GT(again->getNumBlocks(), 0) << choice;
        EXPECT_EQ(again->toBytes(), first.toBytes()) << choice;
        out.push_back(std::move(again));
    }
    return out;
}

}

TEST(HeadlessUnits, AThousandUnitsBuildDamageRepairAndCloneWithoutMeshes)
{
    clearModuleMeshes();
    // Baseline count of live models, taken after the mesh cache is emptied, so any mesh built
    // during the test would show up as a difference.
    const long meshes = Model::liveModels();
    const auto prints = designs();
    Player owner(1, "owner", true);
    owner.addResource(1e9f, 1e9f);

    std::vector<std::unique_ptr<Unit>> units;
    for (int i = 0; i < 1000; ++i) {
        // Cycles through the seven designs, so each one is built 142 or 143 times.
        BluePrint& print = *prints[size_t(i) % prints.size()];
        units.emplace_back(print.buildUnit(1, true));
        Unit& unit = *units.back();
        ASSERT_EQ(int(unit.getBlocks().size()), print.getNumBlocks());
        EXPECT_NEAR(unit.getStats().hp, float(print.getMaxHP()), 1.0f);

        // Hit every module for half its hit points, then repair it full.
        const float full = unit.getStats().hp;
        for (Module* m : unit.getBlocks())
            EXPECT_FALSE(m->damage(m->maxHP() / 2, nullptr, &unit));
        EXPECT_LT(unit.getStats().hp, full);
        for (Module* m : unit.getBlocks()) {
            // The owner's 1e9 of each resource means the 1e6 budget is never refused, and every
            // module is repaired to full.
            m->repair(1e6f, owner, &unit);
            EXPECT_EQ(m->getHP(), m->maxHP());
        }
        // The tolerance is relative because unit totals sum many module values and can round
        // differently after damage and repair.
        EXPECT_NEAR(unit.getStats().hp, full, full * 1e-5f);

        // A copy of every module, and a construction seed.
        std::vector<std::unique_ptr<Module>> copies;
        for (Module* m : unit.getBlocks())
            copies.emplace_back(m->clone());
        EXPECT_EQ(copies.size(), unit.getBlocks().size());
        // A unit built with false is a construction seed. `addBlock` gives the next module to add,
        // and a design of one block has none left.
        std::unique_ptr<Unit> seed(print.buildUnit(1, false));
        std::unique_ptr<Module> next(print.addBlock(seed.get()));
        EXPECT_EQ(next != nullptr, print.getNumBlocks() > 1);
    }
    // No module was asked for its model, so no mesh may have been built along the way, and
    // dropping the units must free none.
    EXPECT_EQ(moduleMeshCount(), 0u);
    EXPECT_EQ(Model::liveModels(), meshes);
    units.clear();
    EXPECT_EQ(Model::liveModels(), meshes);
}
