#include <memory>

#include <gtest/gtest.h>

#include "support/WorldBuild.h"
#include "units/Module.h"
#include "units/Unit.h"

namespace {

float hpAt(const Unit& u, glm::vec3 cell)
{
    for (const Module* m : u.getBlocks())
        if (m->getPos() == cell)
            return m->getHP();
    return -1.0f;
}

}

TEST(UnitMotion, AreaDamageSparesCoveredModules)
{
    // A row of three along x; the unit's grid is the world shifted by its centre.
    auto print = boxPrint("Row", glm::ivec3(3, 1, 1), 1.5f, 0.5f);
    std::unique_ptr<Unit> u(unitAt(*print, 1, glm::vec3(10, 10, 10)));
    const glm::vec3 toWorld = glm::vec3(10, 10, 10) - print->getCenter() + glm::vec3(0.5f);
    const float full = hpAt(*u, glm::vec3(1, 0, 0));
    // A blast beyond the +x end: the middle module is shielded by the end one.
    u->doAOE(toWorld + glm::vec3(4.5f, 0.0f, 0.0f), 3.0f, Damage(0.5f));
    EXPECT_LT(hpAt(*u, glm::vec3(2, 0, 0)), full);
    EXPECT_EQ(hpAt(*u, glm::vec3(1, 0, 0)), full);
    // Radius 0 at a module's own cell hits that module only.
    u->doAOE(toWorld + glm::vec3(0.0f), 0.0f, Damage(0.5f));
    EXPECT_LT(hpAt(*u, glm::vec3(0, 0, 0)), full);
    EXPECT_EQ(hpAt(*u, glm::vec3(1, 0, 0)), full);
    // A hit that destroys a module removes it; the last one leaves the unit dead.
    for (int i = 0; i < 3; ++i)
        u->doAOE(toWorld + glm::vec3(float(i), 0.0f, 0.0f), 0.0f, Damage(1000.0f));
    EXPECT_TRUE(u->getBlocks().empty());
    EXPECT_FALSE(u->isAlive());
}

TEST(UnitMotion, FindModLooksAtTheFirstModuleOnly)
{
    auto print = boxPrint("Pair", glm::ivec3(2, 1, 1), 1.0f, 0.5f);
    std::unique_ptr<Unit> u(unitAt(*print, 0, glm::vec3(0)));
    Module* first = u->getBlocks().front();
    EXPECT_EQ(u->findMod(0), first);
    EXPECT_EQ(u->findMod(3), nullptr);
    first->setRes(0.0f, 2.0f);
    EXPECT_EQ(u->findMod(1), nullptr);
    EXPECT_EQ(u->findMod(2), first);
    Unit bare(1);
    EXPECT_EQ(bare.findMod(0), nullptr);
}
