#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Sound.h"
#include "hud/GameInput.h"
#include "hud/HudRules.h"
#include "units/SimpleAbilities.h"
#include "units/UnitRecords.h"
#include "world/Event.h"
#include "support/RecordingAbility.h"
#include "support/UnitWorld.h"

namespace {

/**
 * A 3 x 2 x 3 world with a floor, as `theWorld`; the eye placed by each
 * test; the sounds asked for recorded. Shift is released and the eye put
 * back on leaving.
 */
struct PickWorld {
    PickWorld()
    {
        w.addFloor();
        shiftMod = false;
        setPlayTap([this](const std::string& name, glm::vec3, float) { sounds.push_back(name); });
        armed = new RecordingAbility(AbleType::Build);
        tankPrint = makePrint("Tank", fourTracks(), {armed, new AAttack()});
        boxPrint = makePrint("Box", {int2Mod(1, 0, 0, 0)});
    }
    ~PickWorld()
    {
        setPlayTap({});
        shiftMod = false;
        mainCam.pos = glm::vec3(0.0f);
        mainCam.angle = glm::vec3(0.0f);
    }
    void eye(glm::vec3 e) { mainCam.pos = -e; }
    // The unit direction from the eye to a point.
    glm::vec3 toward(glm::vec3 p) const { return glm::normalize(p + mainCam.pos); }
    std::vector<int> selectedIds()
    {
        std::vector<int> ids;
        for (const Unit* u : w.world.getSelected())
            ids.push_back(u->getUUID());
        return ids;
    }

    UnitWorld w{3, 2, 3};
    RecordingAbility* armed;
    std::unique_ptr<BluePrint> tankPrint, boxPrint;
    std::vector<std::string> sounds;
};

struct ShiftHeld {
    explicit ShiftHeld(bool on) { shiftMod = on; }
    ~ShiftHeld() { shiftMod = false; }
};

}

TEST(Selection, ClicksKeepOneOwnership)
{
    PickWorld pw;
    Unit* own = pw.w.place(*pw.tankPrint, 1, {10, 2, 10});
    Unit* enemy = pw.w.place(*pw.boxPrint, 2, {30, 2, 10});
    pw.eye({20, 20, 10});

    pw.w.world.select(pw.toward(own->getPos()));
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{own->getUUID()});
    EXPECT_EQ(pw.w.world.getCC(), pw.tankPrint.get());
    ASSERT_EQ(pw.sounds.size(), 1u);
    EXPECT_TRUE(pw.sounds[0] == "yes1" || pw.sounds[0] == "yes2");

    {
        // Shift on an enemy over an own selection: nothing, no sound.
        ShiftHeld shift(true);
        pw.w.world.select(pw.toward(enemy->getPos()));
        EXPECT_EQ(pw.selectedIds(), std::vector<int>{own->getUUID()});
        EXPECT_EQ(pw.sounds.size(), 1u);
        // Shift on an own unit already selected appends it again.
        pw.w.world.select(pw.toward(own->getPos()));
        EXPECT_EQ(pw.selectedIds(), (std::vector<int>{own->getUUID(), own->getUUID()}));
        // Shift on the ground keeps the selection and clears the card.
        pw.w.world.select(pw.toward({20.5f, 1, 30.5f}));
        EXPECT_EQ(pw.selectedIds().size(), 2u);
        EXPECT_EQ(pw.w.world.getCC(), nullptr);
    }
    pw.w.world.select(pw.toward(enemy->getPos()));
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{enemy->getUUID()});
    EXPECT_EQ(pw.w.world.getCC(), nullptr);
    EXPECT_EQ(pw.sounds.size(), 3u);
    // Hovering: the unit, then the ground with its face.
    pw.w.world.preSelect(pw.toward(enemy->getPos()));
    EXPECT_TRUE(pw.w.world.hasPreselect());
    EXPECT_EQ(pw.w.world.getPreLoc(), glm::vec4(0.0f));
    pw.w.world.preSelect(pw.toward({20.5f, 1, 30.5f}));
    EXPECT_FALSE(pw.w.world.hasPreselect());
    EXPECT_EQ(pw.w.world.getPreLoc(), glm::vec4(20, 0, 30, 2));
    // Nothing at all: both cleared, and a click changes nothing.
    pw.w.world.preSelect({0, 1, 0});
    EXPECT_EQ(pw.w.world.getPreLoc(), glm::vec4(0.0f));
    pw.w.world.select({0, 1, 0});
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{enemy->getUUID()});
}

TEST(Selection, AnArmedAbilityGetsTheTargetThroughTheCommandRecord)
{
    PickWorld pw;
    Unit* builder = pw.w.place(*pw.tankPrint, 1, {40, 2, 40});
    pw.w.world.getSelected().push_back(builder);
    pw.eye({5.5f, 12, 7.5f});
    const glm::vec3 top = pw.toward({5.5f, 1, 7.5f});

    struct Case {
        const char* what;
        int notches;
        bool shift;
        glm::vec4 loc;
        bool armedAfter;
    } cases[] = {
        {"top face", 0, false, {5, 0.5f, 7, 2}, false},
        {"after a wheel notch", 1, false, {5, 1, 7, 2}, false},
        {"Shift keeps it armed", 0, true, {5, 1, 7, 2}, true},
    };
    for (const Case& c : cases) {
        pw.w.world.adjustHeightOff(c.notches);
        pw.w.world.setCallback(pw.armed);
        ShiftHeld shift(c.shift);
        pw.w.world.select(top);
        EXPECT_EQ(pw.w.world.getCallback() != nullptr, c.armedAfter) << c.what;
        pw.w.world.digestEvents();
        ASSERT_EQ(pw.armed->calls.size(), 1u) << c.what;
        EXPECT_EQ(pw.armed->calls[0].loc, c.loc) << c.what;
        EXPECT_EQ(pw.armed->calls[0].target, nullptr);
        EXPECT_EQ(pw.armed->calls[0].selection, std::list<Unit*>{builder});
        pw.armed->calls.clear();
    }

    // A unit with no terrain behind it in its sector stands for the sector's corner.
    Unit* hovering = pw.w.place(*pw.boxPrint, 2, {24, 8, 40});
    pw.eye({24, 8, 20});
    pw.w.world.setCallback(pw.armed);
    pw.w.world.select({0, 0, 1});
    pw.w.world.digestEvents();
    ASSERT_EQ(pw.armed->calls.size(), 1u);
    EXPECT_EQ(pw.armed->calls[0].loc, glm::vec4(16, 0, 32, 0));
    EXPECT_EQ(pw.armed->calls[0].target, hovering);
    // Still armed (Shift is not held here, so arm again): a box selects nothing.
    pw.w.world.setCallback(pw.armed);
    pw.w.world.groupSelect({0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1});
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{builder->getUUID()});
    // The right click only disarms.
    pw.w.world.sendAA({0, 0, 1});
    EXPECT_EQ(pw.w.world.getCallback(), nullptr);
    EXPECT_EQ(pw.w.world.pendingEvents(), 0u);
}

TEST(Selection, TheGroundSeenFromHighOrFarIsPicked)
{
    // The walk's budget (12 calls a sector of width, 36 here) is spent
    // within the grid, not on the way down to it.
    PickWorld pw;
    const struct {
        glm::vec3 eye, ground;
    } cases[] = {
        {{20.5f, 400, 30.5f}, {20.5f, 1, 30.5f}},    // straight down from high above
        {{-300, 150, 30.5f}, {40.5f, 1, 30.5f}},     // far ground from outside the world
        {{24, 90, -200}, {8.5f, 1, 44.5f}},          // across the whole world, corner to corner
    };
    for (const auto& c : cases) {
        pw.eye(c.eye);
        pw.w.world.preSelect(pw.toward(c.ground));
        EXPECT_EQ(pw.w.world.getPreLoc(), glm::vec4(glm::floor(c.ground.x), 0, glm::floor(c.ground.z), 2))
            << c.eye.x << " " << c.eye.y << " " << c.eye.z;
    }
    // A ray that never meets the grid finds nothing.
    pw.eye({20, 400, 30});
    pw.w.world.preSelect(glm::normalize(glm::vec3(1, 0.2f, 0)));
    EXPECT_EQ(pw.w.world.getPreLoc(), glm::vec4(0.0f));
}

TEST(Selection, HeightOffsetStaysWithinItsRange)
{
    PickWorld pw;
    const std::pair<int, float> steps[] = {{1, 1.0f}, {-3, 0.0f}, {300, 128.0f}, {-1, 127.5f}};
    for (auto [notches, offset] : steps) {
        pw.w.world.adjustHeightOff(notches);
        EXPECT_EQ(pw.w.world.getHeightOffset(), offset) << notches;
    }
}

TEST(Selection, BoxesTakeOwnUnitsInSightAndMasksFilterThem)
{
    PickWorld pw;
    // A wall at x 30..31, z 20..27, y 1..6 hides what stands behind it.
    fillBlocks(*pw.w.world.getSector(1, 0, 1), {14, 1, 4}, {16, 7, 12}, 1);
    auto fixed = makePrint("Post", {int2Mod(1, 0, 0, 0)}, {new ARepair()});
    auto proxy = makePrint("Proxy", fourTracks(), {new AClient(0, true, "A", char(AbleType::Attack), "")});
    // Lines of sight run inside cells, off their edges.
    pw.eye({2, 2.5f, 24.5f});
    Unit* open = pw.w.place(*pw.tankPrint, 1, {20, 2.5f, 18.5f});
    Unit* hidden = pw.w.place(*pw.tankPrint, 1, {40, 2.5f, 24.5f});
    Unit* front = pw.w.place(*fixed, 1, {12, 2.5f, 30.5f});
    Unit* behind = pw.w.place(*proxy, 1, {22, 2.5f, 36.5f});   // front stands on the line to it
    Unit* enemy = pw.w.place(*pw.tankPrint, 2, {20, 2.5f, 10.5f});
    Unit* aside = pw.w.place(*pw.tankPrint, 1, {20, 2.5f, 4.5f});
    (void)hidden;
    (void)enemy;
    // Everything ahead of the eye, but not the far right (aside).
    const glm::vec3 ahead(1, 0, 0);
    const glm::vec3 leftOf = glm::normalize(glm::vec3(0.5f, 0, 1));
    pw.w.world.groupSelect(ahead, ahead, ahead, leftOf);
    EXPECT_EQ(pw.selectedIds(), (std::vector<int>{open->getUUID(), front->getUUID(), behind->getUUID()}));
    EXPECT_EQ(pw.w.world.getCC(), pw.tankPrint.get());
    (void)aside;

    struct Case {
        int mask;
        std::vector<int> kept;
    } cases[] = {
        {3, {front->getUUID(), behind->getUUID()}},  // no attack: a placeholder does not count
        {2, {open->getUUID()}},
        {4, {front->getUUID()}},
        {16, {open->getUUID(), behind->getUUID()}},
        {17, {front->getUUID()}},
        {0, {}},
        {1, {}},
    };
    for (const Case& c : cases) {
        pw.w.world.groupSelect(ahead, ahead, ahead, leftOf);
        pw.w.world.selectMask(c.mask);
        EXPECT_EQ(pw.selectedIds(), c.kept) << c.mask;
    }

    // The type of the last selected unit, in sight over the whole view.
    pw.w.world.getSelected() = {open};
    pw.w.world.selectType(ahead, ahead, ahead, ahead);
    EXPECT_EQ(pw.selectedIds(), (std::vector<int>{open->getUUID(), aside->getUUID()}));
}

TEST(Selection, ControlGroupsSelectThenLook)
{
    PickWorld pw;
    Unit* a = pw.w.place(*pw.tankPrint, 1, {10, 2, 10});
    Unit* b = pw.w.place(*pw.tankPrint, 1, {20, 2, 10});
    Unit* c = pw.w.place(*pw.tankPrint, 1, {30, 2, 10});
    pw.w.world.getSelected() = {b, a, c};
    pw.w.world.setCtrlGroup(0);
    pw.w.world.getSelected().clear();
    pw.eye({1, 2, 3});

    pw.w.world.useCtrlGroup(0);
    EXPECT_EQ(pw.selectedIds(), (std::vector<int>{b->getUUID(), a->getUUID(), c->getUUID()}));
    EXPECT_EQ(mainCam.pos, glm::vec3(-1, -2, -3));
    pw.w.world.useCtrlGroup(0);
    EXPECT_EQ(-mainCam.pos, b->getPos() + glm::vec3(-8, 10, 0));
    EXPECT_EQ(mainCam.angle, glm::vec3(0.95f, 1.5705f, 0.0f));

    // A dead member is skipped but stays in the group.
    const int gone = a->getUUID();
    a->kill();
    pw.w.world.removeUnit(gone);
    pw.w.world.getSelected().clear();
    pw.w.world.useCtrlGroup(0);
    EXPECT_EQ(pw.selectedIds(), (std::vector<int>{b->getUUID(), c->getUUID()}));
    EXPECT_EQ(pw.w.world.getCtrlGroup(0), (std::vector<int>{b->getUUID(), gone, c->getUUID()}));
    // An empty group empties the selection; groups outside 0..7 do nothing.
    pw.w.world.useCtrlGroup(1);
    EXPECT_TRUE(pw.selectedIds().empty());
    pw.w.world.setCtrlGroup(8);
    pw.w.world.useCtrlGroup(-1);
    EXPECT_TRUE(pw.w.world.getCtrlGroup(8).empty());
}

// On a client the host's removal takes a unit out of the world at the start
// of a frame, but it stays in its sector's list until that sector's tick:
// a click in between must not take it, or the selection keeps it past its
// deletion a few frames later. A unit that died on the client stays
// registered until the host removes it: no box, type or group takes it.
TEST(Selection, AUnitThatIsNotAliveIsNeverSelected)
{
    PickWorld pw;
    Roles client(Roles::Client);
    World& world = pw.w.world;
    Unit* removed = pw.w.place(*pw.tankPrint, 1, {10, 2, 10});
    Unit* died = pw.w.place(*pw.tankPrint, 1, {20, 2, 20});
    Unit* kept = pw.w.place(*pw.tankPrint, 1, {30, 2, 10});
    const int diedId = died->getUUID();
    world.getSelected() = {kept, died};
    world.setCtrlGroup(0);
    world.getSelected() = {removed};
    pw.eye({20, 20, 10});

    // The frame: the host's removal, then the click, then the sectors' ticks.
    world.addEvent(new UDEvent(removed->getUUID()));
    world.digestEvents();
    EXPECT_TRUE(pw.selectedIds().empty());
    const glm::vec3 at = pw.toward(removed->getPos());
    pw.w.world.preSelect(at);
    EXPECT_FALSE(world.hasPreselect());
    {
        ShiftHeld shift(true);
        world.select(at);
    }
    world.select(at);
    EXPECT_TRUE(pw.selectedIds().empty());
    died->kill();
    for (int frame = 0; frame < 8; ++frame)
        world.step(1);
    EXPECT_TRUE(world.getDeadUnits().empty()) << "deleted by now";
    EXPECT_TRUE(pw.selectedIds().empty());

    ASSERT_EQ(world.getUnit(diedId), died) << "the client keeps it until the host removes it";
    world.useCtrlGroup(0);
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{kept->getUUID()});
    const glm::vec3 down(0, -1, 0);
    world.getSelected().clear();
    world.groupSelect(down, down, down, down);
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{kept->getUUID()});
    world.selectType(down, down, down, down);
    EXPECT_EQ(pw.selectedIds(), std::vector<int>{kept->getUUID()});
}

// A client's unit carries a design of its own, replaced by each summary
// record and deleted with the unit: the command card, an armed ability of
// it and the selection panel let go of it, while the rest of the selection
// stays.
TEST(Selection, AUnitsOwnDesignLeavesTheCardWithIt)
{
    PickWorld pw;
    Unit* kept = pw.w.place(*pw.tankPrint, 1, {10, 2, 10});
    Unit* own = pw.w.place(*pw.tankPrint, 1, {20, 2, 10});
    const auto summary = [&](const std::string& name) {
        SummaryRecord r;
        r.id = own->getUUID();
        r.radius = own->getRadius();
        r.print = makePrint(name, fourTracks(), {new AAttack()});
        BluePrint* print = r.print.get();
        own->applyRecord(std::move(r));
        return print;
    };
    BluePrint* first = summary("Mine");
    ASSERT_TRUE(own->ownsPrint());
    World& world = pw.w.world;
    world.getSelected() = {own, kept};
    world.setCC(first);
    world.setCallback(first->getAbles().front());

    // A new design under the same unit: the card follows it, the ability is disarmed.
    BluePrint* second = summary("Mine 2");
    EXPECT_EQ(world.getCC(), second);
    EXPECT_EQ(world.getCallback(), nullptr);

    // The unit dies: the card shows the next selected own unit's design.
    world.setCallback(second->getAbles().front());
    own->kill();
    world.removeUnit(own->getUUID());
    EXPECT_EQ(world.getSelected(), std::list<Unit*>{kept});
    EXPECT_EQ(world.getCC(), pw.tankPrint.get());
    EXPECT_EQ(world.getCallback(), nullptr);
    const std::vector<hud::PanelUnit> panel = hud::panelSelection(world);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0].name, "Tank");

    // Alone in the selection, it leaves an empty card.
    Unit* last = pw.w.place(*pw.tankPrint, 1, {30, 2, 10});
    BluePrint* third = nullptr;
    {
        SummaryRecord r;
        r.id = last->getUUID();
        r.print = makePrint("Mine 3", fourTracks(), {});
        third = r.print.get();
        last->applyRecord(std::move(r));
    }
    world.getSelected() = {last};
    world.setCC(third);
    last->kill();
    world.removeUnit(last->getUUID());
    EXPECT_TRUE(world.getSelected().empty());
    EXPECT_EQ(world.getCC(), nullptr);
}
