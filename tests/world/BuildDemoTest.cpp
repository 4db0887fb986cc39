// A precursor at work, headless: it harvests two scrap piles, builds its
// start design "HR Base" from the harvest, repairs it, and the base mines a
// third pile itself; the same seed gives the same game.
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/Random.h"
#include "hud/TipBox.h"
#include "units/Module.h"
#include "units/Order.h"
#include "support/TempDir.h"
#include "support/UnitWorld.h"

namespace {

// What thousands of small single-precision steps may add up to in a stock
// of hundreds.
constexpr float kStockRounding = 0.25f;

struct Demo {
    std::string summary;
    int harvestEnd = 0, built = 0, repaired = 0, mined = 0;   // frames
};

// Steps the world until `done` or the frame budget runs out; the frames run.
template <class F>
int stepUntil(World& w, F done, int budget = 20000)
{
    int frames = 0;
    while (!done() && frames < budget) {
        w.step(1);
        ++frames;
    }
    return frames;
}

Unit* placeScrap(World& w, float carbon, float hydrogen, glm::vec3 at)
{
    Unit* pile = Unit::makeScrap(carbon, hydrogen);
    pile->setPos(at);
    w.placeUnit(pile);
    return pile;
}

Demo runDemo(uint32_t seed)
{
    ScopedCwd run(KORV_RUNDIR);
    seedRandom(seed);
    RunningWorld rw(3, 1, 3);
    World& w = rw.world;
    fillFloor(w);
    Player one(1, "builder", false);
    one.addAlly(1);
    one.startPrint = "HR Base";
    w.addPlayer(one);
    Player& p = *w.getPlayer(1);
    EXPECT_EQ(p.getCarb(), 50.0f);
    EXPECT_EQ(p.getHydro(), 50.0f);

    BluePrint* pre = BluePrint::makePre1(&p);
    p.setPrecursor(pre);
    Unit* precursor = pre->buildUnit(1, true);
    precursor->setPos({12, 1 + pre->getHeight() + 1, 12});
    w.placeUnit(precursor);
    // Seven carbon depots and three hydrogen ones.
    Unit* first = placeScrap(w, 750, 0, {18, 1.5f, 12});
    Unit* second = placeScrap(w, 0, 350, {12, 1.5f, 19});
    const int firstId = first->getUUID(), secondId = second->getUUID();
    EXPECT_EQ(first->getNumBlocks(), 7);
    EXPECT_EQ(second->getNumBlocks(), 3);
    w.step(0);

    // Harvest the first pile: it is drained depot by depot, then the second.
    Demo out;
    precursor->tryAA(glm::vec4(0.0f), first, 1);
    int smallest = 7;
    out.harvestEnd = stepUntil(w, [&] {
        if (Unit* f = w.getUnit(firstId)) {
            EXPECT_LE(f->getNumBlocks(), smallest);
            smallest = f->getNumBlocks();
        }
        return precursor->getOrderSize() == 0;
    });
    EXPECT_EQ(w.getUnit(firstId), nullptr);
    EXPECT_EQ(w.getUnit(secondId), nullptr);
    // The stocks sum thousands of small amounts in single precision.
    EXPECT_NEAR(p.getCarb(), 750.0f, kStockRounding);
    EXPECT_NEAR(p.getHydro(), 350.0f, kStockRounding);

    // Build the start design 12 blocks away.
    ABuild* build = nullptr;
    for (Ability* a : pre->getAbles())
        if (a->getType() == int(AbleType::Build))
            build = static_cast<ABuild*>(a);
    EXPECT_NE(build, nullptr);
    if (!build)
        return out;
    EXPECT_EQ(w.getTipBox(), nullptr);
    BluePrint* base = build->getPrint();
    EXPECT_EQ(base->getName(), "HR Base");
    std::list<Unit*> selection = {precursor};
    const glm::vec3 place = precursor->getPos() * glm::vec3(1, 0, 1) + glm::vec3(0, 0.5f, 12);
    build->callback(glm::vec4(place, 2), nullptr, selection);
    const float carbon = p.getCarb(), hydrogen = p.getHydro();
    const int before = idGen.load();
    // Out of reach from where it stands: it walks first.
    const glm::vec3 start = precursor->getPos();
    EXPECT_GT(glm::length(place + glm::vec3(0, base->getHeight() + 1, 0) - start),
              precursor->getRadius() + 4 + base->getRadius());
    Unit* site = nullptr;
    int grown = 0;
    out.built = stepUntil(w, [&] {
        if (!site && idGen.load() > before)
            site = w.getUnit(before);
        if (site) {
            // One module more per tick at most.
            EXPECT_LE(site->getNumBlocks(), grown + 1);
            grown = site->getNumBlocks();
        }
        return site && precursor->getOrderSize() == 0;
    });
    EXPECT_NE(site, nullptr);
    if (!site)
        return out;
    EXPECT_EQ(site->getNumBlocks(), 43);
    EXPECT_EQ(site->getNumBlocks(), base->getNumBlocks());
    for (const Module* m : site->getBlocks())
        EXPECT_TRUE(m->isOn());
    EXPECT_NEAR(site->getStats().hp, float(base->getMaxHP()), 1.0f);
    float heldC = 0, heldH = 0;
    site->getTotalResources(heldC, heldH);
    EXPECT_NEAR(heldC, 305.0f, 1e-2f);
    EXPECT_NEAR(heldH, 200.0f, 1e-2f);
    EXPECT_NEAR(carbon - p.getCarb(), 305.0f, kStockRounding);
    EXPECT_NEAR(hydrogen - p.getHydro(), 200.0f, kStockRounding);
    EXPECT_EQ(p.stats.built, 1);
    // Switching the site's builders on showed the construction tip, without
    // a context.
    const TipBox* tip = w.getTipBox();
    EXPECT_NE(tip, nullptr);
    EXPECT_EQ(w.getTipText(), getLocalText("TIP4"));
    EXPECT_GT(glm::length(precursor->getPos() - start), 1.0f);

    // Three modules damaged; the precursor repairs them, paying what they lack.
    const float full = site->getStats().hp;
    float lacking = 0;
    for (int i : {0, 10, 20}) {
        Module* m = site->getBlocks()[size_t(i)];
        const float c = m->getCarb(), h = m->getHydro();
        EXPECT_FALSE(m->damage(m->getHP() / 2, nullptr, site));
        lacking += (c - m->getCarb()) + (h - m->getHydro());
    }
    EXPECT_LT(site->getStats().hp, full - 1);
    const float stock = p.getCarb() + p.getHydro();
    precursor->tryAA(glm::vec4(0.0f), site, 1);
    EXPECT_EQ(precursor->getOrderSize(), 1);
    out.repaired = stepUntil(w, [&] { return precursor->getOrderSize() == 0; });
    EXPECT_NEAR(site->getStats().hp, full, 1e-2f);
    EXPECT_NEAR(stock - (p.getCarb() + p.getHydro()), lacking, kStockRounding);

    // A third pile within the base's reach: the base mines it itself.
    Unit* third = placeScrap(w, 250, 0, site->getPos() + glm::vec3(site->getRadius() + 2.5f, 0, 0));
    const int thirdId = third->getUUID();
    const float carbonBefore = p.getCarb();
    site->tryAA(glm::vec4(0.0f), third, 1);
    EXPECT_EQ(site->getOrderSize(), 1);
    out.mined = stepUntil(w, [&] { return site->getOrderSize() == 0; });
    EXPECT_EQ(w.getUnit(thirdId), nullptr);
    EXPECT_NEAR(p.getCarb() - carbonBefore, 200.0f, kStockRounding);
    EXPECT_EQ(w.getTipBox(), tip) << "the construction tip is shown once";

    // Ids counted from the precursor's: the counter runs on across worlds.
    std::ostringstream s;
    for (const auto& [id, u] : w.getUnits()) {
        const glm::vec3 at = u->getPos();
        s << id - precursor->getUUID() << ' ' << at.x << ' ' << at.y << ' ' << at.z << ' ' << u->getStats().hp << '\n';
    }
    s << p.getCarb() << ' ' << p.getHydro() << ' ' << out.harvestEnd << ' ' << out.built << ' ' << out.repaired << ' '
      << out.mined << '\n';
    out.summary = s.str();
    return out;
}

}

TEST(BuildDemo, APrecursorHarvestsBuildsHRBaseAndRepairsItTheSameWayTwice)
{
    const GameOptions texts = localOptions;
    localOptions.setString("TIP4", "Repair a new unit<br>to finish it.");
    const Demo a = runDemo(1919);
    const Demo b = runDemo(1919);
    EXPECT_FALSE(a.summary.empty());
    EXPECT_EQ(a.summary, b.summary);
    localOptions = texts;
}
