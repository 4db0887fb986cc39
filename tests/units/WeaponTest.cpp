#include "units/Weapon.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/UnitWorld.h"
#include "units/Order.h"
#include "units/WorkModules.h"
#include "world/Effect.h"
#include "world/Projectile.h"

namespace {

// A shooter of faction 1 with the given modules at (8, 1.5, 8) and a target
// of faction 2 (a row of three blocks) at (8, 1.5, 14); both in sector 0.
struct Duel {
    UnitWorld w{3, 2, 3};
    std::unique_ptr<BluePrint> shooterPrint;
    std::unique_ptr<BluePrint> targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0), int2Mod(1, 1, 0, 0), int2Mod(1, 2, 0, 0)});
    Unit* shooter = nullptr;
    Unit* target = nullptr;

    explicit Duel(std::vector<Module*> mods, glm::vec3 targetAt = {8.0f, 1.5f, 14.0f})
    {
        shooterPrint = makePrint("Shooter", std::move(mods));
        shooter = w.place(*shooterPrint, 1, glm::vec3(8.0f, 1.5f, 8.0f));
        target = w.place(*targetPrint, 2, targetAt);
    }

    template <class T>
    T* mod(int kind) const
    {
        for (Module* m : shooter->getBlocks())
            if (m->getType() == kind)
                return static_cast<T*>(m);
        return nullptr;
    }
    Sector& home() const { return *w.world.getSector(0, 0, 0); }
    float targetHP() const { return target->getStats().hp; }
};

Module* sized(int kind, int x, int size)
{
    Module* m = int2Mod(kind, x, 0, 0);
    m->setSize(size);
    return m;
}

}

// Readiness: strictly more than the interval since the last shot; the
// projectile weapons' shells: type, speed and damage by level.
TEST(Weapon, ReadyIntervalsAndShots)
{
    struct Case {
        int kind, size;
        uint32_t interval;
        int projType;   // -1: no projectile
        float speed, light, heavy;
    };
    const Case cases[] = {
        {9, 1, 40, 0, 0.2f, 1, 1},        {15, 1, 10, 0, 0.3f, 0.5f, 0.5f}, {15, 2, 10, 0, 0.3f, 1, 1},
        {16, 1, 40, 1, 0.2f, 1, 0.5f},    {17, 1, 100, 2, 0.5f, 1, 2},      {17, 2, 100, 2, 0.6f, 2, 4},
        {11, 1, 20, -1, 0, 0, 0},         {12, 1, 20, -1, 0, 0, 0},         {13, 1, 20, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " size " << c.size);
        Duel d({sized(c.kind, 0, c.size), int2Mod(1, 1, 0, 0)}, glm::vec3(8.0f, 1.5f, 20.0f));
        auto* gun = d.mod<Weapon>(c.kind);
        gun->setLastFire(100);
        const glm::vec3 aim = d.target->getPos();
        d.w.world.setTime(100 + c.interval);
        EXPECT_FALSE(gun->tryFire(d.shooter, aim, d.target));
        EXPECT_TRUE(d.home().getProjectiles().empty());
        d.w.world.setTime(101 + c.interval);
        EXPECT_TRUE(gun->tryFire(d.shooter, aim, d.target));
        EXPECT_EQ(gun->getLastFire(), 101 + c.interval);
        EXPECT_FALSE(gun->tryFire(d.shooter, aim, d.target));
        gun->setOn(false);
        d.w.world.setTime(1000);
        EXPECT_FALSE(gun->tryFire(d.shooter, aim, d.target));
        if (c.projType < 0)
            continue;
        ASSERT_EQ(d.home().getProjectiles().size(), 1u);
        const Projectile& p = d.home().getProjectiles().front();
        EXPECT_EQ(p.getType(), c.projType);
        EXPECT_EQ(p.getFaction(), 1);
        EXPECT_FLOAT_EQ(p.getSpeed(), c.speed);
        EXPECT_FLOAT_EQ(p.getDamage().light, c.light);
        EXPECT_FLOAT_EQ(p.getDamage().heavy, c.heavy);
        EXPECT_NEAR(glm::length(p.getVel()), c.speed, 1e-5f);
        // The flame thrower shows its jet.
        EXPECT_EQ(d.w.world.getEffects().size(), c.kind == 16 ? 1u : 0u);
    }
}

// Ray weapons: a clear shot, one blocked by terrain, the ion pair's charge.
TEST(Weapon, RayShots)
{
    {
        // Aimed beside the target: the ray meets nothing, the target's first module takes (1, 0.5).
        Duel d({int2Mod(11, 0, 0, 0)});
        d.w.world.setTime(1000);
        const float before = d.target->findMod(0)->getHP();
        EXPECT_TRUE(d.mod<Weapon>(11)->tryFire(d.shooter, glm::vec3(2.0f, 1.5f, 14.0f), d.target));
        EXPECT_FLOAT_EQ(d.target->findMod(0)->getHP(), before - 1.0f);
        EXPECT_TRUE(d.target->isUnderAttack());
    }
    for (int kind : {11, 13}) {
        SCOPED_TRACE(kind);
        // A wall at z 11 between shooter and target: an obstacle flash, no damage.
        Duel d({int2Mod(kind, 0, 0, 0), int2Mod(12, 1, 0, 0)});
        fillBlocks(d.home(), {0, 0, 11}, {16, 8, 12}, 1);
        d.w.world.setTime(1000);
        if (kind == 13)
            static_cast<IonFocus*>(d.mod<Weapon>(13))->addCharge(4.0f);
        const float before = d.targetHP();
        EXPECT_TRUE(d.mod<Weapon>(kind)->tryFire(d.shooter, d.target->getPos(), d.target));
        EXPECT_EQ(d.targetHP(), before);
        ASSERT_EQ(d.w.world.getEffects().size(), 1u);
        const auto* flash = dynamic_cast<const ObstEffect*>(d.w.world.getEffects().front());
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->getColor(), kind == 11 ? glm::vec3(1, 0, 0) : glm::vec3(1.0f));
        EXPECT_EQ(flash->getPos().z, 11.5f);
        if (kind == 13) {
            EXPECT_EQ(static_cast<IonFocus*>(d.mod<Weapon>(13))->getCharge(), 0.0f);
        }
    }
    {
        // Two level-1 chargers fill the focus to 2; its hit is (1, 2), of
        // which a structure block takes the light part. Then an empty focus
        // takes nothing but still marks the victim.
        Duel d({int2Mod(12, 0, 0, 0), int2Mod(12, 1, 0, 0), int2Mod(13, 2, 0, 0)});
        d.w.world.setTime(1000);
        auto* focus = d.mod<IonFocus>(13);
        for (Module* m : d.shooter->getBlocks())
            if (m->getType() == 12) {
                EXPECT_TRUE(static_cast<Weapon*>(m)->tryFire(d.shooter, glm::vec3(0.0f), nullptr));
            }
        EXPECT_EQ(focus->getCharge(), 2.0f);
        const float before = d.targetHP();
        EXPECT_TRUE(focus->tryFire(d.shooter, d.target->getPos(), d.target));
        EXPECT_FLOAT_EQ(d.targetHP(), before - 1.0f);
        EXPECT_EQ(focus->getCharge(), 0.0f);

        Duel e({int2Mod(13, 0, 0, 0)});
        e.w.world.setTime(1000);
        const float full = e.targetHP();
        EXPECT_TRUE(e.mod<Weapon>(13)->tryFire(e.shooter, e.target->getPos(), e.target));
        EXPECT_EQ(e.targetHP(), full);
        EXPECT_TRUE(e.target->isUnderAttack());
    }
}

// The firing loop: chargers fire whatever the distance but do not count as
// reach. The focus reaches 12 at level 1, the gun 11.
TEST(Weapon, FireAllGunsReach)
{
    Duel d({int2Mod(9, 0, 0, 0), int2Mod(12, 1, 0, 0), int2Mod(13, 2, 0, 0)}, glm::vec3(40.0f, 1.5f, 8.0f));
    const float radii = d.shooter->getRadius() + d.target->getRadius();
    d.shooter->setPos(glm::vec3(40.0f - 12.0f - radii - 0.1f, 1.5f, 8.0f));
    d.w.world.setTime(1000);
    EXPECT_FALSE(d.shooter->fireAllGuns(d.target, d.target->getPos()));
    EXPECT_EQ(d.mod<IonFocus>(13)->getCharge(), 1.0f);
    EXPECT_EQ(d.mod<Weapon>(9)->getLastFire(), 0u);
    EXPECT_EQ(d.mod<Weapon>(13)->getLastFire(), 0u);
    // In the focus's reach only: it fires the charge it was just given.
    d.shooter->setPos(glm::vec3(40.0f - 11.5f - radii, 1.5f, 8.0f));
    d.w.world.setTime(2000);
    EXPECT_TRUE(d.shooter->fireAllGuns(d.target, d.target->getPos()));
    EXPECT_EQ(d.mod<Weapon>(9)->getLastFire(), 0u);
    EXPECT_EQ(d.mod<Weapon>(13)->getLastFire(), 2000u);
    EXPECT_EQ(d.mod<IonFocus>(13)->getCharge(), 0.0f);
    d.shooter->setPos(glm::vec3(40.0f - 11.0f - radii + 0.1f, 1.5f, 8.0f));
    d.w.world.setTime(3000);
    EXPECT_TRUE(d.shooter->fireAllGuns(d.target, d.target->getPos()));
    EXPECT_EQ(d.mod<Weapon>(9)->getLastFire(), 3000u);
}

// A warhead queues its three blasts once (5d to s + 3, 3d to s + 5, 1.5d to
// s + 7 around its cell's corner) and answers true ever after. A block of
// 20 hit points at a distance takes the light parts of those that reach it.
TEST(Weapon, WarheadBlastsOnce)
{
    struct Case {
        float distance, loss;
    };
    for (const Case c : {Case{2.0f, 9.5f}, Case{5.5f, 4.5f}, Case{7.5f, 1.5f}, Case{8.5f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        Duel d({int2Mod(18, 0, 0, 0)}, glm::vec3(8.0f, 1.5f, 30.0f));
        auto* head = d.mod<Warhead>(18);
        const glm::vec3 corner = d.shooter->getPos(glm::vec3(0.0f));
        auto probePrint = makePrint("Probe", {sized(1, 0, 3)});
        Unit* probe = d.w.place(*probePrint, 2, corner + glm::vec3(c.distance, 0.0f, 0.0f));
        d.w.world.setTime(1000);
        EXPECT_TRUE(head->tryFire(d.shooter, d.target->getPos(), d.target));
        EXPECT_FALSE(head->isArmed());
        EXPECT_EQ(d.w.world.pendingEvents(), 3u);
        EXPECT_TRUE(head->tryFire(d.shooter, d.target->getPos(), d.target));
        EXPECT_EQ(d.w.world.pendingEvents(), 3u);
        const float before = probe->getStats().hp;
        d.w.world.digestEvents();
        EXPECT_FLOAT_EQ(before - probe->getStats().hp, c.loss);
        // The blasts spare nobody: the warhead's own unit is hit.
        EXPECT_TRUE(d.shooter->isUnderAttack() || !d.shooter->isAlive());
    }
}

// Animations: the thruster tilts a degree a tick to 90 under a move order and
// back to 0; a track turns only under a move order.
TEST(Weapon, DriveAnimations)
{
    Duel d({int2Mod(10, 0, 0, 0), int2Mod(2, 1, 0, 0)});
    auto* thruster = d.mod<Thruster>(10);
    auto* track = d.mod<Track>(2);
    EXPECT_EQ(track->getRenderData(d.shooter, 5).y, 0.0f);
    EXPECT_EQ(thruster->getRenderData(d.shooter, 5).y, 0.0f);
    d.shooter->addOrder(new MoveOrder(glm::vec3(30.0f, 1.5f, 8.0f), 1.0f));
    glm::vec4 r;
    for (int i = 0; i < 100; ++i)
        r = thruster->getRenderData(d.shooter, 1);
    EXPECT_EQ(thruster->getTilt(), 90.0f);
    EXPECT_FLOAT_EQ(r.y, 1.57075f);
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    const float speed = d.shooter->getStats().speed;
    EXPECT_FLOAT_EQ(track->getRenderData(d.shooter, 4).y, speed / 2.0f * 4.0f);
    d.shooter->clearOrders(true);
    EXPECT_EQ(thruster->getRenderData(d.shooter, 30).y, 60.0f * 0.01745277777777778f);
    EXPECT_EQ(thruster->getRenderData(d.shooter, 100).y, 0.0f);
    EXPECT_FLOAT_EQ(track->getRenderData(d.shooter, 4).y, speed / 2.0f * 4.0f);
}
