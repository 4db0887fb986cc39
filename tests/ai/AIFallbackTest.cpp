// What the computer player does when the plain way is closed: a wave that
// cannot reach the attack it answers, an attacker with no route to its
// target, a site nobody tends, a fixed builder whose next build point lies
// off the ground.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/Captain.h"
#include "support/ComputerPlayerWorld.h"
#include "units/Ability.h"
#include "units/Order.h"

namespace {

int frontTarget(const Unit& u)
{
    const Order* o = u.peekFrontOrder();
    return o && o->getType() == int(OrderType::Channel) ? static_cast<const ChannelOrder*>(o)->getTarget() : 0;
}

} // namespace

// A wave's unit with a route goes along it. With none (the attacker or
// the target across water): a wave answering an attack gathers where its
// first unit stands instead of answering for ever, and an attacker leaves
// the wave and defends home rather than holding the wave for ever.
TEST(AIFallback, AWaveUnitWithNoRouteNeitherAnswersNorAttacksForEver)
{
    for (bool answering : {true, false})
        for (bool linked : {true, false}) {
            ComputerPlayerWorld w;
            if (linked)
                linkBottomLayer(w.world);
            AI& ai = w.ready(1);
            auto gun = statPrint("gun", fighterStats());
            w.place(*gun, 2, {90, 2, 90});
            Unit* u = w.place(*gun, 1, {20, 2, 20});
            Captain wave(&ai);
            wave.setObjective(answering ? Captain::kGather : Captain::kAttackNearest);
            wave.addUnit(u->getUUID());
            if (answering)
                wave.orderDefence({91, 2, 91});
            testing::internal::CaptureStdout();
            wave.tick(1);
            testing::internal::GetCapturedStdout();
            const std::string what = std::string(answering ? "answering" : "attacking") + (linked ? " with" : " without");
            EXPECT_EQ(u->getOrderSize() > 0, linked) << what;
            EXPECT_EQ(wave.hasUnit(u->getUUID()), answering || linked) << what;
            EXPECT_EQ(ai.defender->hasUnit(u->getUUID()), !answering && !linked) << what;
            if (!answering)
                continue;
            EXPECT_EQ(wave.getObjective(), linked ? Captain::kAnswerAttack : Captain::kGather) << what;
            EXPECT_EQ(wave.getTargetPoint(), linked ? glm::vec3(90, 2, 90) : u->getPos()) << what;
        }
}

// A site that cannot build itself, with no idle helper: the nearest builder
// that drives leaves what it does for it, unless it is building, repairing
// or on its way to another site; then the next nearest goes.
TEST(AIFallback, AnUntendedSiteTakesTheNearestBusyMobileBuilder)
{
    enum Busy { kMoving, kBuilding, kRepairing, kOnItsWay, kFixed };
    struct Case {
        const char* what;
        Busy nearest;
        bool nearestGoes;
    };
    const Case cases[] = {
        {"driving somewhere", kMoving, true},
        {"building", kBuilding, false},
        {"repairing", kRepairing, false},
        {"on its way to another site", kOnItsWay, false},
        {"fixed", kFixed, false},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        auto shell = statPrint("shell", fighterStats());
        auto builder = statPrint("builder", repairerStats(), {new ARepair(), new ABuild(shell.get())});
        UnitStats fixedStats = repairerStats();
        fixedStats.speed = 0;
        auto fixed = statPrint("fixed", fixedStats, {new ARepair(), new ABuild(shell.get())});
        const int shellType = ComputerPlayerWorld::catalogue(ai, shell.get(), fighterStats());
        const int builderType = ComputerPlayerWorld::catalogue(ai, builder.get(), repairerStats());
        const int fixedType = ComputerPlayerWorld::catalogue(ai, fixed.get(), fixedStats);
        Unit* site = w.place(*shell, 1, {40, 2, 40});
        Unit* other = w.place(*shell, 1, {20, 2, 20});
        Unit* near = w.place(c.nearest == kFixed ? *fixed : *builder, 1, {48, 2, 40});
        Unit* far = w.place(*builder, 1, {90, 2, 40});
        ai.builders = {{near->getUUID(), c.nearest == kFixed ? fixedType : builderType}, {far->getUUID(), builderType}};
        far->addOrder(new MoveOrder({90, 2, 90}, 0.1f));
        Ability* repair = near->getPrint()->getAbility(0);
        switch (c.nearest) {
        case kMoving: near->addOrder(new MoveOrder({48, 2, 90}, 0.1f)); break;
        case kBuilding:
            near->addOrder(new WaitOrder(100));
            near->setChannel(near->getPrint()->getAbility(1));
            break;
        case kRepairing:
            near->addOrder(new WaitOrder(100));
            near->setChannel(repair);
            break;
        case kOnItsWay:
            near->addOrder(new MoveOrder({20, 2, 30}, 0.1f));
            near->addOrder(new ChannelOrder(repair, other->getUUID(), {}));
            break;
        case kFixed: near->addOrder(new WaitOrder(100)); break;
        }
        const int nearOrders = near->getOrderSize();
        ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}};
        ai.time = AI::kHelperPeriod;
        ai.manageConstruction();
        const Unit* goes = c.nearestGoes ? near : far;
        const Unit* stays = c.nearestGoes ? far : near;
        EXPECT_EQ(goes->getOrderSize(), 1) << c.what << ": what it did is dropped";
        EXPECT_EQ(frontTarget(*goes), site->getUUID()) << c.what;
        EXPECT_EQ(stays->getOrderSize(), c.nearestGoes ? 1 : nearOrders) << c.what;
        EXPECT_NE(frontTarget(*stays), site->getUUID()) << c.what;
    }
}

// A fixed builder whose site was destroyed at once turns its build point a
// quarter, and on past any quarter with no ground under it (the world's
// rim): its sites never fall out of the world.
TEST(AIFallback, AFixedBuilderTurnsItsBuildPointOntoGround)
{
    struct Case {
        glm::vec3 pos;
        glm::vec3 offset;
        glm::vec3 turned;
    };
    const Case cases[] = {
        {{40, 2, 40}, {3, -1.5f, 0}, {0, -1.5f, 3}},    // ground all round: a quarter
        {{2, 2, 40}, {0, -1.5f, 3}, {0, -1.5f, -3}},    // a quarter is off the world: a half
        {{2, 2, 2}, {0, -1.5f, 3}, {3, -1.5f, 0}},      // in the corner: three quarters
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        auto base = statPrint("base", UnitStats{});
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), UnitStats{});
        Unit* b = w.place(*base, 1, c.pos);
        b->setBuildOffset(c.offset);
        ai.builders = {{b->getUUID(), baseType}};
        ai.time = 5000;
        ai.underCons = {{987654, baseType, AI::kMiner, 4900, b->getBuildLoc()}};
        ai.manageConstruction();
        EXPECT_EQ(b->getBuildOffset(), c.turned) << c.pos.x << " " << c.pos.z;
    }
}
