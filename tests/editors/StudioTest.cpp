#include "editors/Studio.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "editors/StudioLayout.h"
#include "editors/StudioRecorders.h"
#include "engine/ByteStream.h"
#include "engine/Camera.h"
#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "frontend/Campaign.h"
#include "hud/KeyBinding.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/ShiftHeld.h"
#include "units/Archive.h"
#include "units/BluePrint.h"

namespace {

// A campaign with a chosen precursor budget.
struct TestCampaign : Campaign {
    TestCampaign(const std::string& name, int carb = 500, int hydro = 500) : Campaign(name)
    {
        preCarb = carb;
        preHydro = hydro;
    }
    void unlock(int kind, int level) { modUnlocks[kind] = level; }
};

// A studio in a fresh working directory holding "Blueprints", with
// recorders for its panels and tips, the camera reset and no start units.
class StudioFixture : public ::testing::Test {
protected:
    StudioFixture() : cwd(dir.path())
    {
        dir.write("Blueprints/.keep", "");
        startUnitList.clear();
        mainCam = Camera();
        studio = std::make_unique<Studio>();
        studio->setPanels(&panels);
        studio->setTips(&tips);
    }
    ~StudioFixture() override { startUnitList.clear(); }

    // The camera looking along an axis: the third row of the view's turn.
    static void lookAlong(glm::vec3 axis)
    {
        mainCam.view = glm::mat4(1.0f);
        for (int c = 0; c < 3; ++c)
            mainCam.view[c][2] = axis[c];
    }

    // A Place-mode click on the floor below (x, z): places at (x, 0, z).
    void clickFloor(int x, int z)
    {
        studio->pSpot = glm::vec4(x, -1, z, 2);
        studio->place(1);
    }

    TempDir dir;
    ScopedCwd cwd;
    ShiftHeld shift{false};
    PanelRecorder panels;
    TipRecorder tips;
    ErrorSounds errors;
    std::unique_ptr<Studio> studio;
};

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST(StudioFree, AdjacencyAndReflection)
{
    // The floor spot's neighbour is on the floor.
    EXPECT_EQ(getAdj(glm::vec4(4, -1, 9, 2)), glm::vec3(4, 0, 9));
    EXPECT_EQ(getAdj(glm::vec4(4, 5, 9, -1)), glm::vec3(3, 5, 9));
    EXPECT_EQ(getAdj(glm::vec4(4, 5, 9, 4)), glm::vec3(4, 5, 10));
    EXPECT_EQ(getAdj(glm::vec4(4, 5, 9, 3)), glm::vec3(4, 5, 9));   // no such face

    // Mirror (8, 0, 0): cells 7 and 6 trade places; (8.5, 0, 0) keeps 7.
    EXPECT_EQ(glm::vec3(reflectPos({7, 2, 3}, {8, 0, 0}, 2)), glm::vec3(6, 2, 3));
    EXPECT_EQ(glm::vec3(reflectPos({6, 2, 3}, {8, 0, 0}, 2)), glm::vec3(7, 2, 3));
    EXPECT_EQ(glm::vec3(reflectPos({7, 2, 3}, {8.5f, 0, 0}, 2)), glm::vec3(7, 2, 3));
    EXPECT_EQ(glm::vec3(reflectPos({6, 2, 3}, {8.5f, 0, 0}, 2)), glm::vec3(8, 2, 3));
    // Its plane is drawn at world x 7.
    EXPECT_EQ(deMirror({8, 0, 0}, 1), glm::vec3(7, 0, 0));
    EXPECT_EQ(deMirror({0, 0, 0}, 1), glm::vec3(0));
    // A face along the mirror's normal turns over; others stay.
    EXPECT_EQ(reflectPos({7, 2, 3}, {8, 0, 0}, 1).w, -1);
    EXPECT_EQ(reflectPos({7, 2, 3}, {0, 8, 0}, 1).w, 1);
    EXPECT_EQ(reflectPos({7, 2, 3}, {0, 8, 0}, -2).w, 2);
    EXPECT_EQ(reflectPos({7, 2, 3}, {0, 0, 8}, 4).w, -4);
}

TEST(StudioFree, LoopTicks)
{
    StudioClock clock{1000};
    EXPECT_EQ(clock.advance(1010), 0);
    EXPECT_EQ(clock.ticks, 0u);
    EXPECT_EQ(clock.advance(1020), 1);
    EXPECT_EQ(clock.ticks, 1u);
    EXPECT_EQ(clock.advance(1030), 1);
    EXPECT_EQ(clock.ticks, 2u);
}

TEST_F(StudioFixture, Mirrors)
{
    // Picked x 7 looking along x: (8, 0, 0) without shift, (8.5, 0, 0) with.
    lookAlong({1, 0, 0});
    studio->setMode(2);
    studio->pSpot = glm::vec4(7, 3, 4, 1);
    EXPECT_EQ(studio->mirrorVector(), glm::vec3(8, 0, 0));
    {
        ShiftHeld held(true);
        EXPECT_EQ(studio->mirrorVector(), glm::vec3(8.5f, 0, 0));
    }
    // One plane twice: one entry; a right click erases it.
    studio->place(1);
    studio->place(1);
    EXPECT_EQ(studio->mirrors.size(), 1u);
    studio->remove();
    EXPECT_TRUE(studio->mirrors.empty());

    // No strictly dominant axis: nothing.
    lookAlong({0.6f, 0, 0.6f});
    studio->place(1);
    EXPECT_TRUE(studio->mirrors.empty());
    // The floor spot with y dominant: nothing without shift.
    lookAlong({0, 1, 0});
    studio->pSpot = glm::vec4(3, -1, 3, 2);
    studio->place(1);
    EXPECT_TRUE(studio->mirrors.empty());
    {
        ShiftHeld held(true);
        studio->place(1);
    }
    EXPECT_EQ(studio->mirrors.size(), 1u);
    EXPECT_EQ(*studio->mirrors.begin(), glm::vec3(0, 0.5f, 0));
    studio->mirrors.clear();

    // x and z mirrors: three modules a click.
    studio->setMode(0);
    studio->mirrors = {glm::vec3(8, 0, 0), glm::vec3(0, 0, 8)};
    clickFloor(5, 5);
    EXPECT_EQ(cellsOf(*studio->print), (std::vector<std::tuple<int, int, int, int, int>>{
                                           {5, 0, 5, 1, 1}, {5, 0, 8, 1, 1}, {8, 0, 5, 1, 1}}));
    // An image off the grid is dropped; the undo point is taken.
    studio->mirrors = {glm::vec3(2, 0, 0)};
    const size_t undos = studio->undoList.size();
    clickFloor(9, 1);
    EXPECT_EQ(studio->undoList.size(), undos + 1);
    EXPECT_EQ(studio->print->getNumBlocks(), 4);
    EXPECT_NE(studio->print->getMod({9, 0, 1}), nullptr);
}

TEST_F(StudioFixture, UndoAndRedo)
{
    auto sameStats = [&] {
        const UnitStats want = studio->print->genStats();
        EXPECT_EQ(studio->cStats.hp, want.hp);
        EXPECT_EQ(studio->cStats.speed, want.speed);
        EXPECT_EQ(studio->cStats.airPower, want.airPower);
        EXPECT_EQ(studio->cStats.ldps, want.ldps);
        EXPECT_EQ(panels.stats.airPower, want.airPower);
    };
    for (int i = 0; i < 27; ++i)
        clickFloor(i % 16, i / 16);
    EXPECT_EQ(studio->undoList.size(), 26u);
    const auto present = cellsOf(*studio->print);
    studio->undo();
    auto before = present;
    before.erase(std::find(before.begin(), before.end(), std::make_tuple(10, 0, 1, 1, 1)));   // the 27th
    EXPECT_EQ(cellsOf(*studio->print), before);
    sameStats();
    studio->redo();
    EXPECT_EQ(cellsOf(*studio->print), present);
    sameStats();

    // Placement, removal, nudge and a kind change each empty the redo list.
    auto emptiesRedo = [&](const char* what, auto action) {
        studio->undo();
        ASSERT_GE(studio->redoList.size(), 2u) << what;
        action();
        EXPECT_TRUE(studio->redoList.empty()) << what;
    };
    emptiesRedo("place", [&] { clickFloor(15, 15); });
    emptiesRedo("remove", [&] { studio->pSpot = glm::vec4(0, 0, 0, 2); studio->remove(); });
    emptiesRedo("nudge", [&] { studio->nudge({0, 1, 0}); });
    emptiesRedo("kind", [&] { studio->setMod(14); });

    // A click with nothing picked records a point and places nothing; in the
    // Cross view (mode 0 at 8) the zero spot lies outside: "error" too.
    studio->setMod(1);
    const auto cells = cellsOf(*studio->print);
    size_t undos = studio->undoList.size();
    studio->pSpot = glm::vec4(0.0f);
    studio->place(1);
    EXPECT_EQ(studio->undoList.size(), std::min<size_t>(undos + 1, 26));
    EXPECT_EQ(errors.count, 0);
    studio->setView(1);
    studio->place(1);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(cellsOf(*studio->print), cells);
    studio->setView(0);

    // Undo keeps the selection; a selected cell that undo emptied is skipped.
    studio = std::make_unique<Studio>();
    studio->setPanels(&panels);
    studio->setTips(&tips);
    clickFloor(1, 1);
    clickFloor(2, 2);
    studio->setMode(1);
    studio->selected = {glm::vec3(1, 0, 1), glm::vec3(2, 0, 2)};
    studio->undo();
    EXPECT_EQ(studio->selected.size(), 2u);
    ASSERT_EQ(studio->print->getMod({2, 0, 2}), nullptr);
    studio->setSize(2);
    EXPECT_EQ(studio->print->getMod({1, 0, 1})->getSize(), 2);
    EXPECT_EQ(studio->print->getMod({2, 0, 2}), nullptr);
    sameStats();
}

TEST_F(StudioFixture, CrossSection)
{
    struct Case {
        int mode;
        glm::vec3 lo, hi;
    };
    const Case cases[] = {
        {0, {5, 0, 0}, {16, 16, 16}}, {1, {0, 0, 0}, {5, 16, 16}}, {2, {0, 5, 0}, {16, 16, 16}},
        {3, {0, 0, 0}, {16, 5, 16}},  {4, {0, 0, 5}, {16, 16, 16}}, {5, {0, 0, 0}, {16, 16, 5}},
    };
    studio->cssPos = 5;
    for (const Case& c : cases) {
        studio->cssMode = c.mode;
        glm::vec3 lo(0), hi(16);
        studio->getCSSBounds(lo, hi);
        EXPECT_EQ(lo, c.lo) << c.mode;
        EXPECT_EQ(hi, c.hi) << c.mode;
    }

    // Looking down on modules at y 10 and 2: with y below 5, the ray starts on
    // the plane and finds the lower one; with y from 5 the lower one lies
    // outside, so nothing is picked.
    studio->print->add(int2Mod(1, 3, 10, 3));
    studio->print->add(int2Mod(1, 3, 2, 3));
    mainCam.pos = -glm::vec3(3.5f, 20, 3.5f);
    studio->tracePos({0, -1, 0});
    EXPECT_EQ(studio->pSpot, glm::vec4(3, 10, 3, 2));
    studio->setView(1);
    studio->cssMode = 3;
    studio->tracePos({0, -1, 0});
    EXPECT_EQ(studio->pSpot, glm::vec4(3, 2, 3, 2));
    studio->cssMode = 2;
    studio->print->remove({3, 10, 3});
    studio->tracePos({0, -1, 0});
    EXPECT_EQ(studio->pSpot, glm::vec4(0.0f));

    // A placement outside the section: "error", nothing placed.
    studio->pSpot = glm::vec4(3, 2, 3, 2);
    studio->place(1);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(studio->print->getMod({3, 3, 3}), nullptr);

    studio->cssPos = 1;
    studio->moveCSS(-3);
    EXPECT_EQ(studio->cssPos, 0);
    studio->moveCSS(40);
    EXPECT_EQ(studio->cssPos, 16);
    studio->cssMode = 5;
    studio->incCSSMode(1);
    EXPECT_EQ(studio->cssMode, 0);
    studio->incCSSMode(-1);
    EXPECT_EQ(studio->cssMode, 5);
}

TEST_F(StudioFixture, SettingsAndRefusals)
{
    studio->changeRot(-1);
    EXPECT_EQ(studio->cRot, 3);
    studio->changeRot(1);
    EXPECT_EQ(studio->cRot, 0);

    // Nudging drops what leaves the grid, in Place mode only.
    clickFloor(15, 3);
    clickFloor(14, 3);
    studio->setMode(1);
    studio->nudge({1, 0, 0});
    EXPECT_EQ(studio->print->getNumBlocks(), 2);
    studio->setMode(0);
    studio->nudge({1, 0, 0});
    EXPECT_EQ(cellsOf(*studio->print), (std::vector<std::tuple<int, int, int, int, int>>{{15, 0, 3, 1, 1}}));

    // A Thruster on a ground design, a Track on a flyer, the Heat view: "error".
    studio->setMod(2);
    clickFloor(1, 1);
    studio->setMod(10);
    clickFloor(2, 2);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(studio->print->getMod({2, 0, 2}), nullptr);
    studio->newPrint();
    clickFloor(2, 2);                        // a Thruster on an empty design
    studio->setMod(2);
    clickFloor(3, 3);
    EXPECT_EQ(errors.count, 2);
    // Undone, the Thruster is gone from the statistics: a Track is accepted.
    for (int i = 0; i < 5 && studio->print->getNumBlocks() > 0; ++i)
        studio->undo();
    ASSERT_EQ(studio->print->getNumBlocks(), 0);
    clickFloor(3, 3);
    EXPECT_EQ(errors.count, 2);
    EXPECT_NE(studio->print->getMod({3, 0, 3}), nullptr);
    studio->setView(4);
    clickFloor(4, 4);
    EXPECT_EQ(errors.count, 3);
    studio->setView(0);

    // An Archive at size 4 with no names: size 0, recorded 03 00 00.
    studio->setMod(3);
    studio->setSize(4);
    clickFloor(6, 6);
    ByteWriter out;
    studio->print->getMod({6, 0, 6})->write(out);
    EXPECT_EQ(out.data(), (std::vector<uint8_t>{3, 0, 0}));
    studio->addArchItem("a");
    clickFloor(7, 7);
    EXPECT_EQ(studio->print->getMod({7, 0, 7})->getSize(), 1);
    EXPECT_EQ(studio->getArchItem(1), "");
    EXPECT_EQ(studio->getArchItem(-1), "");
    studio->removeArchItem(5);
    studio->removeArchItem(-1);
    EXPECT_EQ(studio->getArchSize(), 1);
    EXPECT_EQ(studio->getArchItem(0), "a");

    // Edit mode: a double click selects every module of that kind and size;
    // with shift the cells are appended, duplicates kept.
    studio->newPrint();
    studio->setMod(1);
    studio->setSize(1);
    clickFloor(1, 1);
    clickFloor(2, 2);
    studio->setSize(2);
    clickFloor(3, 3);
    studio->setMode(1);
    studio->pSpot = glm::vec4(1, 0, 1, 2);
    studio->place(2);
    EXPECT_EQ(studio->cSize, 1);
    EXPECT_EQ(studio->selected.size(), 2u);
    {
        ShiftHeld held(true);
        studio->place(2);
    }
    EXPECT_EQ(studio->selected.size(), 4u);
    // A single click on the floor spot selects nothing.
    studio->pSpot = glm::vec4(8, -1, 8, 2);
    studio->place(1);
    EXPECT_TRUE(studio->selected.empty());
}

TEST_F(StudioFixture, NameListsNeverLendTheirCountAsALevel)
{
    // An Archive's size is its name count: an empty one is 0, one of 65
    // names 65. Cloning either leaves the slider's level, so the kinds
    // placed next carry a level a file can hold.
    studio->setMod(3);
    clickFloor(0, 0);
    for (int i = 0; i < 65; ++i)
        studio->addArchItem("n" + std::to_string(i));
    clickFloor(1, 0);
    studio->setSize(3);
    for (int x : {0, 1}) {
        studio->pSpot = glm::vec4(x, 0, 0, 2);
        studio->cloneMod();
        EXPECT_EQ(studio->cMod, 3) << x;
        EXPECT_EQ(studio->cSize, 3) << x;
        studio->setMod(1);
        clickFloor(2 + x, 0);
    }
    studio->setMod(9);
    clickFloor(4, 0);

    // Edit mode: a Structure turned into an Upgrader holds the (empty) list
    // and its count; an Archive turned into a Track takes the slider's level.
    studio->setMode(1);
    studio->pSpot = glm::vec4(2, 0, 0, 2);
    studio->place(1);
    studio->setMod(19);
    studio->pSpot = glm::vec4(1, 0, 0, 2);
    studio->place(1);
    studio->setSize(2);
    studio->setMod(2);
    using Cells = std::vector<std::tuple<int, int, int, int, int>>;
    const Cells expected{{0, 0, 0, 3, 0}, {1, 0, 0, 2, 2}, {2, 0, 0, 19, 0}, {3, 0, 0, 1, 3}, {4, 0, 0, 9, 3}};
    EXPECT_EQ(cellsOf(*studio->print), expected);

    // What the studio holds is what the file gives back.
    studio->savePrint("six");
    testing::internal::CaptureStderr();
    BluePrint back("six");
    back.read(bytesOf(dir.read("Blueprints/six.print")), nullptr, "six.print");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(cellsOf(back), expected);
    EXPECT_EQ(back.toBytes(), studio->print->toBytes());
}

TEST_F(StudioFixture, CampaignLimits)
{
    dir.write("Campaigns/Alpha/.keep", "");
    TestCampaign camp("Alpha");
    studio->setCampaign(&camp);
    studio->setSize(4);   // Structure is unlocked to 2
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(studio->cSize, 1);
    // Kind 9 unlocked to 2: the size comes down to 2 first.
    studio->cSize = 4;
    studio->setMod(9);
    EXPECT_EQ(studio->cMod, 9);
    EXPECT_EQ(studio->cSize, 2);
    studio->setSize(3);
    EXPECT_EQ(errors.count, 2);
    EXPECT_EQ(studio->cSize, 2);
    EXPECT_EQ(panels.ui.back(), std::make_pair(9, 2));
    // A locked kind.
    studio->setMod(10);
    EXPECT_EQ(errors.count, 3);
    EXPECT_EQ(studio->cMod, 9);
    // From a kind locked to level 1, a kind unlocked to 2 still brings the size down.
    studio->setMod(14);
    EXPECT_EQ(studio->cSize, 1);
    studio->cSize = 3;
    studio->setMod(9);
    EXPECT_EQ(studio->cSize, 2);
    EXPECT_EQ(errors.count, 3);

    // A shared design's modules pass the limit: cloning one takes the
    // limit's level, cloning a locked kind is refused, and Edit mode keeps
    // every module within its new kind's limit.
    auto put = [&](int kind, glm::ivec3 c, int level) {
        Module* m = int2Mod(kind, c.x, c.y, c.z);
        m->setSize(level);
        studio->print->add(m);
    };
    put(1, {5, 0, 5}, 20);
    put(10, {7, 0, 7}, 20);
    studio->pSpot = glm::vec4(5, 0, 5, 2);
    studio->cloneMod();
    EXPECT_EQ(studio->cMod, 1);
    EXPECT_EQ(studio->cSize, 2);
    clickFloor(6, 6);
    EXPECT_EQ(studio->print->getMod(glm::vec3(6, 0, 6))->getSize(), 2);
    studio->pSpot = glm::vec4(7, 0, 7, 2);
    studio->cloneMod();
    EXPECT_EQ(errors.count, 4);
    EXPECT_EQ(studio->cMod, 1);
    EXPECT_EQ(studio->cSize, 2);
    // The level-20 Structure selected turns into kind 9, unlocked to the
    // slider's level (so the slider is not brought down), then into Armor,
    // unlocked to 1.
    studio->setMode(1);
    studio->pSpot = glm::vec4(5, 0, 5, 2);
    studio->place(1);
    for (auto [kind, level] : {std::pair{9, 2}, std::pair{14, 1}}) {
        studio->setMod(kind);
        EXPECT_EQ(studio->print->getMod(glm::vec3(5, 0, 5))->getType(), kind);
        EXPECT_EQ(studio->print->getMod(glm::vec3(5, 0, 5))->getSize(), level) << kind;
    }
    studio->setMode(0);

    // Costs beyond an int: the panel shows the saturated figure and the
    // precursor's budget refuses it.
    for (int x = 0; x < 16; ++x)
        for (int y = 1; y < 16; ++y)
            for (int z = 0; z < 4; ++z)
                put(1, {x, y, z}, 20);
    EXPECT_EQ(studio->print->getCarbCost(), INT_MAX);
    EXPECT_FALSE(studio->validate());
    const std::vector<std::string> lines = designStatLines(figuresOf(*studio->print), studio->cStats, &camp);
    EXPECT_NE(lines[1].find("2147483647/500"), std::string::npos) << lines[1];
}

// A size set in Edit mode is the design's at once: its totals, and so the
// campaign's budget; each selected module stays within its own kind's limit.
TEST_F(StudioFixture, EditModeSizesCountAndKeepEachKindsLimit)
{
    clickFloor(3, 3);
    studio->setMode(1);
    studio->selected = {glm::vec3(3, 0, 3)};
    studio->setSize(20);
    EXPECT_EQ(studio->print->getCarbCost(), 2621440);
    EXPECT_EQ(studio->print->getMaxHP(), 2621440);
    BluePrint reread("R");
    reread.read(studio->print->toBytes(), nullptr);
    EXPECT_EQ(studio->print->getCarbCost(), reread.getCarbCost());

    // A budget of 8: a level-1 structure (5) set to level 2 (10) is too dear.
    dir.write("Campaigns/Alpha/.keep", "");
    TestCampaign camp("Alpha", 8, 8);
    camp.unlock(int(ModKind::Structure), 5);
    camp.unlock(int(ModKind::Track), 1);
    studio->setMode(0);
    studio->setCampaign(&camp);
    studio->setMod(int(ModKind::Structure));
    studio->setSize(1);
    clickFloor(4, 4);
    studio->setMode(1);
    studio->selected = {glm::vec3(4, 0, 4)};
    studio->setSize(2);
    studio->savePrint(kPrecursorName);
    EXPECT_FALSE(dir.exists("Campaigns/Alpha/Precursor.print"));
    ASSERT_FALSE(tips.boxes.empty());
    EXPECT_EQ(tips.boxes.back().text, "precursor is too expensive!");

    // Structures to 5, tracks to 1: both selected and set to 5.
    studio->setMode(0);
    studio->setSize(1);
    studio->setMod(int(ModKind::Track));
    clickFloor(6, 6);
    studio->setMod(int(ModKind::Structure));
    clickFloor(7, 7);
    studio->setMode(1);
    studio->selected = {glm::vec3(6, 0, 6), glm::vec3(7, 0, 7)};
    studio->setSize(5);
    EXPECT_EQ(studio->print->getMod({6, 0, 6})->getType(), int(ModKind::Track));
    EXPECT_EQ(studio->print->getMod({6, 0, 6})->getSize(), 1);
    EXPECT_EQ(studio->print->getMod({7, 0, 7})->getSize(), 5);
}

// Loading or starting a design starts its history: undo never reaches the
// design before it, and a save writes what is on screen.
TEST_F(StudioFixture, EachDesignHasItsOwnHistory)
{
    BluePrint three("B");
    for (int x = 0; x < 3; ++x)
        three.add(int2Mod(1, x, 0, 0));
    const std::vector<uint8_t> bytes = three.toBytes();
    dir.write("Blueprints/B.print", std::string(bytes.begin(), bytes.end()));

    dir.write("Campaigns/Alpha/.keep", "");
    TestCampaign camp("Alpha");
    const struct {
        const char* what;
        const char* before;   // the design edited first ("": a new one)
        std::function<void()> open;
        int modules;
        const char* folder;
    } cases[] = {
        {"load", "", [&] { studio->loadPrint("B"); }, 3, "Blueprints/"},
        {"new", "C", [&] { studio->newPrint(); }, 0, "Blueprints/"},
        {"campaign", "D", [&] { studio->setCampaign(&camp); }, 0, "Campaigns/Alpha/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.before)
            studio->loadPrint(c.before);
        else
            studio->newPrint();
        clickFloor(9, 9);
        clickFloor(10, 10);
        c.open();
        studio->undo();
        EXPECT_EQ(studio->print->getNumBlocks(), c.modules);
        const std::string name = std::string("saved-") + c.what;
        studio->savePrint(name);
        BluePrint saved(name);
        saved.read(dir.read(c.folder + name + ".print"), nullptr);
        EXPECT_EQ(saved.getNumBlocks(), c.modules);
    }
}

// The name's "*" shows while the design differs from its file as last
// loaded or saved, whichever edit, undo, redo or toggle brought it there.
TEST_F(StudioFixture, TheUnsavedMarkFollowsTheFile)
{
    studio->loadPrint("mytank");
    EXPECT_TRUE(panels.saved);
    clickFloor(1, 1);
    EXPECT_FALSE(panels.saved);
    studio->savePrint("");
    EXPECT_TRUE(panels.saved);
    studio->undo();
    EXPECT_FALSE(panels.saved) << "the file holds the module undo took away";
    studio->redo();
    EXPECT_TRUE(panels.saved);
    clickFloor(2, 2);
    EXPECT_FALSE(panels.saved);
    studio->undo();
    EXPECT_TRUE(panels.saved);
    studio->toggleSU();
    EXPECT_FALSE(panels.saved);
    studio->toggleSU();
    EXPECT_TRUE(panels.saved);
    studio->nudge({1, 0, 0});
    EXPECT_FALSE(panels.saved);
    // A design opened again keeps its changes, and the mark.
    studio->loadPrint("other");
    studio->loadPrint("mytank");
    EXPECT_FALSE(panels.saved);
}

// An archive's list stops at the most names a record carries: the next is
// refused and the player told.
TEST_F(StudioFixture, AnArchiveListStopsAtTheMostARecordCarries)
{
    studio->setMod(int(ModKind::Archive));
    for (size_t i = 0; i < PrintList::kMaxNames; ++i)
        studio->addArchItem("n" + std::to_string(i));
    EXPECT_TRUE(tips.boxes.empty());
    EXPECT_EQ(errors.count, 0);
    testing::internal::CaptureStderr();
    studio->addArchItem("one too many");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("one too many"), std::string::npos);
    EXPECT_EQ(studio->getArchSize(), int(PrintList::kMaxNames));
    EXPECT_EQ(errors.count, 1);
    ASSERT_EQ(tips.boxes.size(), 1u);
    EXPECT_TRUE(tips.boxes[0].message);
    // Placed and saved, every name reads back.
    clickFloor(0, 0);
    studio->savePrint("lister");
    BluePrint read("lister");
    read.read(dir.read("Blueprints/lister.print"), nullptr);
    const auto* list = static_cast<const PrintList*>(read.getMod({0, 0, 0}));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getStore().size(), PrintList::kMaxNames);
}

TEST_F(StudioFixture, Files)
{
    // One design object by either name.
    studio->loadPrint("tank.print");
    BluePrint* tank = studio->print;
    studio->loadPrint("tank");
    EXPECT_EQ(studio->print, tank);
    EXPECT_EQ(studio->pName, "tank");
    clickFloor(4, 4);
    EXPECT_FALSE(panels.saved);
    for (const char* name : {"tank", "tank.print"}) {
        dir.write("Blueprints/tank.print", "");
        studio->savePrint(name);
        EXPECT_EQ(studio->pName, "tank");
        EXPECT_TRUE(panels.saved);
        EXPECT_EQ(bytesOf(dir.read("Blueprints/tank.print")), studio->print->toBytes()) << name;
    }
    // Only a final ".print" is dropped: "a.printx" is a name of its own.
    studio->loadPrint("a.printx");
    EXPECT_EQ(studio->pName, "a.printx");
    EXPECT_EQ(studio->print->getName(), "a.printx");

    // Names that would leave the folder, or are longer than a file name may
    // be, are refused: nothing read or written, the file page left as it
    // was, and a message box says what a name may hold.
    for (const std::string& bad : {std::string("../x"), std::string("a/b"), std::string("../../evil"),
                                   std::string(300, 'n')}) {
        studio->loadPrint("tank");
        tips.boxes.clear();
        panels.pane = 1;
        testing::internal::CaptureStderr();
        studio->loadPrint(bad);
        EXPECT_EQ(studio->print, tank) << bad;
        EXPECT_EQ(studio->pName, "tank") << bad;
        studio->savePrint(bad);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("is no design name; nothing loaded"), std::string::npos) << console;
        EXPECT_NE(console.find("is no design name; nothing saved"), std::string::npos) << console;
        EXPECT_EQ(panels.pane, 1) << bad;
        ASSERT_EQ(tips.boxes.size(), 2u) << bad;
        EXPECT_EQ(tips.boxes[0].text, getLocalText("BNL"));
        EXPECT_EQ(tips.boxes[1].text, getLocalText("BNS"));
        EXPECT_TRUE(tips.boxes[0].message && tips.boxes[1].message);
    }
    EXPECT_EQ(errors.count, 8);
    EXPECT_FALSE(dir.exists("x.print"));
    EXPECT_FALSE(dir.exists("evil.print"));
    EXPECT_FALSE(dir.exists("Blueprints/a"));

    // Save, load in a fresh studio, save: the same bytes.
    studio->setMod(14);
    clickFloor(5, 6);
    panels.desc = "a test design";
    studio->savePrint("tank");
    const std::string first = dir.read("Blueprints/tank.print");
    {
        Studio fresh;
        PanelRecorder freshPanels;
        fresh.setPanels(&freshPanels);
        fresh.loadPrint("tank");
        EXPECT_EQ(fresh.print->getDesc(), "a test design");
        EXPECT_EQ(fresh.print->getNumBlocks(), 2);
        fresh.savePrint("");
    }
    EXPECT_EQ(dir.read("Blueprints/tank.print"), first);

    // A file the reader refuses (a picture named as a design) is not
    // opened: the design on screen and its name stay, and nothing is kept
    // under the picture's name for a save to overwrite.
    dir.write("Blueprints/x.print", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    studio->loadPrint("tank");
    const int before = errors.count;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    studio->loadPrint("x.print");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Blueprints/x.print: record 1 has an unknown module kind"),
              std::string::npos);
    EXPECT_EQ(studio->print, tank);
    EXPECT_EQ(studio->pName, "tank");
    EXPECT_EQ(errors.count, before + 1);
    EXPECT_FALSE(studio->player.hasPrint("x"));
    studio->savePrint("");
    EXPECT_EQ(dir.read("Blueprints/x.print").substr(1, 3), "PNG");

    // No name at all opens the save page.
    studio->newPrint();
    studio->savePrint("");
    EXPECT_EQ(panels.saveMenus, 1);
}

// A design file that cannot be read (a folder of its name among them) is
// not opened, as a damaged one is not: the design on screen stays, the
// player is told, and nothing is kept under the name; a zero-byte file opens
// as an empty design.
TEST_F(StudioFixture, ADesignFileThatCannotBeReadIsNotOpened)
{
    studio->loadPrint("tank");
    BluePrint* tank = studio->print;
    for (const badfile::Case& c : badfile::kCases) {
        badfile::make(dir, "Blueprints/zz.print", c.kind);
        const int before = errors.count;
        testing::internal::CaptureStderr();
        studio->loadPrint("zz");
        const std::string err = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all(dir / "Blueprints/zz.print");
        if (c.kind == badfile::Kind::Empty) {
            EXPECT_EQ(studio->pName, "zz");
            EXPECT_EQ(studio->print->getNumBlocks(), 0);
            studio->loadPrint("tank");
            continue;
        }
        EXPECT_EQ(err.find(std::string("Blueprints/zz.print: ") + c.says), 0u) << c.what << ": " << err;
        EXPECT_EQ(studio->print, tank) << c.what;
        EXPECT_EQ(studio->pName, "tank") << c.what;
        EXPECT_EQ(errors.count, before + 1) << c.what;
        EXPECT_FALSE(studio->player.hasPrint("zz")) << c.what;
    }
}

// Save As, Load and the start-unit list take a name by one rule, the name
// alone: what Save As takes loads by that name and is marked as a start
// unit, up to the length the refusal's message states; what one refuses,
// Save As writes nothing for.
TEST_F(StudioFixture, SaveAsTakesTheNamesLoadTakes)
{
    const GameOptions texts = localOptions;
    dir.copyData({"Locals"});
    loadLocal("en");
    for (const char* key : {"BNS", "BNL"})
        EXPECT_NE(getLocalText(key).find(" 1 to " + std::to_string(kMaxDesignName) + "\n"), std::string::npos)
            << getLocalText(key);

    clickFloor(3, 3);
    studio->toggleSU();
    const struct {
        std::string typed, name;
    } taken[] = {{std::string(kMaxDesignName - 5, 'm'), std::string(kMaxDesignName - 5, 'm')},
                 {std::string(kMaxDesignName, 'n') + ".print", std::string(kMaxDesignName, 'n')},
                 {"a.printx", "a.printx"}};
    for (const auto& t : taken) {
        SCOPED_TRACE(t.name.size());
        tips.boxes.clear();
        studio->savePrint(t.typed);
        EXPECT_TRUE(tips.boxes.empty());
        EXPECT_EQ(studio->pName, t.name);
        EXPECT_EQ(dir.read("Blueprints/" + t.name + ".start"), std::string("\x0D\x20\x05", 3));
        Studio fresh;
        PanelRecorder freshPanels;
        fresh.setPanels(&freshPanels);
        fresh.loadPrint(t.name);
        EXPECT_EQ(fresh.print->getNumBlocks(), 1);
        EXPECT_TRUE(fresh.isStartUnit);
    }
    const auto before = listDirectory("Blueprints");

    // Each refusal gives its reason: no name left, a folder's name, or one
    // too long.
    testing::internal::CaptureStderr();
    const struct {
        std::string name;
        const char *save, *load;
    } refused[] = {{"..", "BDS", "BDL"},
                   {".", "BDS", "BDL"},
                   {".print", "BES", "BEL"},
                   {"...print", "BDS", "BDL"},
                   {std::string(kMaxDesignName + 1, 'x'), "BNS", "BNL"}};
    for (const auto& bad : refused) {
        SCOPED_TRACE(bad.name.substr(0, 10));
        tips.boxes.clear();
        studio->savePrint(bad.name);
        studio->loadPrint(bad.name);
        ASSERT_EQ(tips.boxes.size(), 2u);
        EXPECT_EQ(tips.boxes[0].text, getLocalText(bad.save));
        EXPECT_EQ(tips.boxes[1].text, getLocalText(bad.load));
        EXPECT_EQ(studio->pName, "a.printx");
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(listDirectory("Blueprints"), before);
    localOptions = texts;
}

// A start unit whose marker cannot be written (a pipe in its place, a
// folder that may not be written) or removed: the design is saved, the
// pipe left and never waited on, one line and the studio's box say why, and
// the start-unit control shows what the folder holds.
TEST_F(StudioFixture, AStartUnitsMarkerNotWrittenIsToldAndNotShown)
{
    const GameOptions texts = localOptions;
    dir.copyData({"Locals"});
    loadLocal("en");
    badfile::make(dir, "Blueprints/scout.start", badfile::Kind::Pipe, badfile::Use::Write);
    studio->loadPrint("scout");
    clickFloor(1, 1);
    studio->toggleSU();
    testing::internal::CaptureStderr();
    studio->savePrint("scout");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Blueprints/scout.start: start-unit marker could not be written: is a pipe\n");
    const std::vector<uint8_t> design = studio->print->toBytes();
    EXPECT_EQ(dir.read("Blueprints/scout.print"), std::string(design.begin(), design.end()));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "Blueprints/scout.start"));
    EXPECT_FALSE(studio->isStartUnit);
    EXPECT_FALSE(panels.suButton);
    EXPECT_FALSE(testStartUnit("scout"));
    EXPECT_TRUE(panels.saved) << "the design and its mark are as the folder holds them";
    EXPECT_EQ(studio->pName, "scout");
    ASSERT_EQ(tips.boxes.size(), 1u);
    EXPECT_EQ(tips.boxes[0].text, "Saved, but not as a start unit:\nits marker could not\nbe written.\n"
                                  "Blueprints/scout.start: is a pipe");
    EXPECT_TRUE(tips.boxes[0].message);

    // Campaign designs whose markers' folder the player may not write: no
    // marker is made, and one that is there stays, the control showing it.
    const ModesHold modes;
    if (!modes.active)
        GTEST_SKIP() << "root's permission overrides cannot be set aside here";
    std::filesystem::remove("Blueprints/scout.start");
    dir.write("Campaigns/Alpha/.keep", "");
    dir.write("Blueprints/kept.start", "");
    startUnitList.insert("kept");
    TestCampaign camp("Alpha");
    studio->campaign = &camp;
    ASSERT_EQ(::chmod("Blueprints", 0555), 0);
    tips.boxes.clear();
    testing::internal::CaptureStderr();
    studio->toggleSU();
    studio->savePrint("scout");
    studio->loadPrint("kept");
    ASSERT_TRUE(studio->isStartUnit);
    studio->toggleSU();
    studio->savePrint("kept.print");
    testing::internal::GetCapturedStderr();
    ::chmod("Blueprints", 0755);
    studio->campaign = nullptr;
    EXPECT_TRUE(dir.exists("Campaigns/Alpha/scout.print"));
    EXPECT_TRUE(dir.exists("Campaigns/Alpha/kept.print"));
    EXPECT_FALSE(dir.exists("Blueprints/scout.start"));
    EXPECT_FALSE(testStartUnit("scout"));
    EXPECT_TRUE(dir.exists("Blueprints/kept.start"));
    EXPECT_TRUE(testStartUnit("kept"));
    EXPECT_TRUE(studio->isStartUnit);
    EXPECT_TRUE(panels.suButton);
    ASSERT_EQ(tips.boxes.size(), 2u);
    EXPECT_EQ(tips.boxes[0].text, "Saved, but not as a start unit:\nits marker could not\nbe written.\n"
                                  "Blueprints/scout.start: Permission denied");
    EXPECT_EQ(tips.boxes[1].text, "Saved, but still a start unit:\nits marker could not\nbe removed.\n"
                                  "Blueprints/kept.start: Permission denied");
    localOptions = texts;
}

TEST_F(StudioFixture, CampaignFiles)
{
    // The precursor comes from the campaign's folder.
    BluePrint source("x");
    source.add(int2Mod(1, 2, 0, 2));
    const auto bytes = source.toBytes();
    dir.write("Campaigns/Alpha/Precursor.print", std::string(bytes.begin(), bytes.end()));
    TestCampaign camp("Alpha");
    studio->setCampaign(&camp);
    EXPECT_EQ(studio->print->getName(), kPrecursorName);
    EXPECT_EQ(studio->print->getNumBlocks(), 1);
    EXPECT_EQ(panels.folder, "Campaigns/Alpha");

    // A design marked as start unit: its file in the campaign, its marker in Blueprints.
    studio->loadPrint("scout");
    clickFloor(1, 1);
    studio->toggleSU();
    EXPECT_TRUE(panels.suButton);
    studio->savePrint("scout");
    EXPECT_TRUE(dir.exists("Campaigns/Alpha/scout.print"));
    EXPECT_FALSE(dir.exists("Blueprints/scout.print"));
    EXPECT_EQ(dir.read("Blueprints/scout.start"), std::string("\x0D\x20\x05", 3));

    // The precursor's budget: at it saves, one above is refused, also when
    // the design is saved as "precursor" under another name.
    studio->loadPrint(kPrecursorName);
    const int carb = studio->print->getCarbCost();
    TestCampaign atBudget("Alpha", carb, 500);
    TestCampaign below("Alpha", carb - 1, 500);
    studio->campaign = &atBudget;
    std::remove("Campaigns/Alpha/Precursor.print");
    studio->savePrint("");
    EXPECT_TRUE(dir.exists("Campaigns/Alpha/Precursor.print"));
    EXPECT_TRUE(tips.boxes.empty());
    studio->campaign = &below;
    std::remove("Campaigns/Alpha/Precursor.print");
    studio->savePrint("");
    EXPECT_FALSE(dir.exists("Campaigns/Alpha/Precursor.print"));
    ASSERT_EQ(tips.boxes.size(), 1u);
    EXPECT_EQ(tips.boxes.back().text, "precursor is too expensive!");
    EXPECT_TRUE(tips.boxes.back().message);
    // The scout design saved as "precursor" is tested too.
    studio->loadPrint("scout");
    studio->print->add(int2Mod(14, 9, 9, 9));
    TestCampaign tiny("Alpha", 1, 1);
    studio->campaign = &tiny;
    studio->savePrint("precursor");
    EXPECT_FALSE(dir.exists("Campaigns/Alpha/Precursor.print"));
    EXPECT_FALSE(dir.exists("Campaigns/Alpha/precursor.print"));
    EXPECT_EQ(tips.boxes.size(), 2u);
    // Within the budget it is saved under the constant's spelling.
    studio->campaign = &atBudget;
    studio->print->remove({9, 9, 9});
    studio->savePrint("PRECURSOR");
    EXPECT_TRUE(dir.exists("Campaigns/Alpha/Precursor.print"));
    EXPECT_EQ(studio->pName, "Precursor");
}

// A save that fails (a missing campaign folder, a folder in the file's
// place, a file the player made read-only) writes no file, leaves no
// temporary and no mark, and says why; a file made writable again saves.
TEST_F(StudioFixture, FailedWrites)
{
    const GameOptions texts = localOptions;
    dir.copyData({"Locals"});
    loadLocal("en");
    TestCampaign missing("Nowhere");
    dir.write("Blueprints/box.print/inside", "");
    dir.write("Blueprints/locked.print", "the player's");
    ::chmod("Blueprints/locked.print", 0444);
    struct Case {
        const char* name;
        Campaign* camp;
        const char* target;
        const char* says;
    };
    const Case cases[] = {{"scout", &missing, "Campaigns/Nowhere/scout.print", "Could not save scout"},
                          {"box", nullptr, "Blueprints/box.print", "Could not save box"},
                          {"locked", nullptr, "Blueprints/locked.print", "Not saved: locked is read-only"}};
    for (const Case& c : cases) {
        const std::string before = fileState(c.target);
        studio->loadPrint("other");
        studio->campaign = c.camp;
        clickFloor(2, 2);
        studio->isStartUnit = true;
        tips.boxes.clear();
        testing::internal::CaptureStderr();
        studio->savePrint(c.name);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(panels.saved) << c.name;
        EXPECT_EQ(studio->pName, "other") << c.name;
        EXPECT_FALSE(dir.exists(std::string("Blueprints/") + c.name + ".start")) << c.name;
        EXPECT_FALSE(testStartUnit(c.name));
        EXPECT_EQ(fileState(c.target), before) << c.name;
        EXPECT_EQ(temporariesOf(c.target), std::vector<std::string>{}) << c.name;
        ASSERT_EQ(tips.boxes.size(), 1u) << c.name;
        EXPECT_EQ(tips.boxes[0].text, c.says);
    }
    EXPECT_EQ(dir.read("Blueprints/box.print/inside"), "");
    studio->campaign = nullptr;
    ::chmod("Blueprints/locked.print", 0640);
    studio->savePrint("locked");
    EXPECT_TRUE(panels.saved);
    EXPECT_EQ(fileState("Blueprints/locked.print").substr(0, 19), "a file of mode 0640");
    localOptions = texts;
}

TEST_F(StudioFixture, Tips)
{
    dir.copyData({"Locals"});
    loadLocal("en");
    const GameOptions saved = gameOptions;
    gameOptions.setInt("YRES", 600);
    gameOptions.setInt("STUDIO_WIDTH", 300);
    EXPECT_EQ(Studio::tipPos(), glm::vec2(350, 570));
    studio->setMode(1);
    studio->setMode(0);
    studio->setMode(1);
    ASSERT_EQ(tips.boxes.size(), 1u);
    EXPECT_EQ(tips.boxes[0].text, getLocalText("TIP7"));
    EXPECT_FALSE(tips.boxes[0].message);
    EXPECT_EQ(tips.boxes[0].pos, glm::vec2(350, 570));
    // Each visit shows it again.
    {
        Studio next;
        next.setTips(&tips);
        next.setMode(1);
    }
    EXPECT_EQ(tips.boxes.size(), 2u);

    // With a tutorial: no tip, its box stays; a message box replaces it.
    Tutorial* tut = reinterpret_cast<Tutorial*>(&tips);   // never dereferenced
    Studio guided;
    guided.setTips(&tips);
    guided.activateTutor(tut);
    EXPECT_EQ(tips.boxes.back().tutorial, tut);
    guided.setMode(2);
    guided.setView(4);
    EXPECT_EQ(tips.boxes.back().tutorial, tut);
    guided.setMessageBox("m");
    EXPECT_EQ(tips.boxes.back().text, "m");
    EXPECT_TRUE(tips.boxes.back().message);
    // Saving tells the tutorial the costs and the name.
    guided.pSpot = glm::vec4(1, -1, 1, 2);
    guided.place(1);
    guided.savePrint("t1");
    ASSERT_EQ(tips.told.size(), 1u);
    EXPECT_EQ(tips.told[0], std::make_tuple(guided.print->getCarbCost(), guided.print->getHydroCost(), std::string("t1")));

    // The cross-section tip names the keys bound now, not the settings' names.
    gameOptions.clear();
    readPrefs();
    studio->setView(1);
    studio->setView(1);
    EXPECT_EQ(tips.boxes.back().text, getLocalText("TIP1") + " Keypad +,Keypad - " + getLocalText("TIP5a") + "\n" +
                                          getLocalText("TIP1") + " Keypad * " +
                                          getLocalText("TIP5b"));
    gameOptions = saved;
    readPrefs();
}
