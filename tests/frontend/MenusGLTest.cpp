// The menus on a real context: the user events, the loading screen's
// progress, set-up and clean-up, and every screen drawn.
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "editors/MapMaker.h"
#include "editors/Studio.h"
#include "engine/StarScape.h"
#include "frontend/LaunchFlows.h"
#include "frontend/Lobby.h"
#include "frontend/MenuScreens.h"
#include "frontend/MultiFlows.h"
#include "frontend/NetFlows.h"
#include "frontend/NetGame.h"
#include "frontend/ScoreScreen.h"
#include "hud/Tutorial.h"
#include "frontend/MenuFixture.h"
#include "net/Replay.h"
#include "support/InputEvents.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/Label.h"
#include "ui/KSlider.h"
#include "ui/MultiContainer.h"
#include "ui/ProgressBar.h"
#include "ui/UI.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

uint32_t fakeNow = 0;
// Each reading moves the fake clock on by this many ms: a redraw between
// two readings takes that long.
uint32_t fakeStep = 0;
uint32_t fakeClock()
{
    const uint32_t now = fakeNow;
    fakeNow += fakeStep;
    return now;
}

// The menus read the fake clock from `now`, each reading `step` ms after the
// last. One redraw first, long after the last and taking no time, so that no
// slow redraw of an earlier test spaces out this one's.
void useFakeClock(uint32_t now, uint32_t step)
{
    setMenuClock(fakeClock);
    fakeStep = 0;
    fakeNow = 100000;
    uiTickTime = 0;
    updateProgress("", 0.0f);
    fakeNow = now;
    fakeStep = step;
    uiTickTime = 0;
}

std::vector<std::pair<std::string, float>> reports;
void recordReport(const std::string& text, float fraction)
{
    reports.emplace_back(text, fraction);
}

// The texts of the labels and buttons of a widget tree, in order.
void collectTexts(Component* c, std::vector<std::string>& out)
{
    if (auto* l = dynamic_cast<Label*>(c))
        out.push_back(l->getText());
    if (auto* b = dynamic_cast<KButton*>(c))
        out.push_back(b->getText());
    if (auto* k = dynamic_cast<Container*>(c))
        for (const auto& [pos, child] : k->getChildren())
            collectTexts(child, out);
}

// The first button of the widget tree showing `text`.
KButton* buttonLabelled(Component* c, const std::string& text)
{
    if (auto* b = dynamic_cast<KButton*>(c); b && b->getText() == text)
        return b;
    if (auto* k = dynamic_cast<Container*>(c))
        for (const auto& [pos, child] : k->getChildren())
            if (KButton* found = buttonLabelled(child, text))
                return found;
    return nullptr;
}

std::vector<std::string> textsOf(Component* c)
{
    std::vector<std::string> out;
    collectTexts(c, out);
    return out;
}

} // namespace

TEST_F(MenuGL, UserEventTableRunsItsHandlersOnTheMainThread)
{
    build();
    ASSERT_EQ(mainUI->userEventCount(), 9u);
    const UserCallback handlers[] = {regenEvent,        loadingEvent,     startEvent, clientLoadingEvent,
                                     clientSkinningEvent, updateOnlineGames, joinedOnlineGame, nullptr,
                                     resetMultiEvent};
    for (int code = 0; code < 9; ++code)
        EXPECT_EQ(mainUI->userEvent(code), handlers[code]) << code;
    EXPECT_NE(USER_EVENT, UINT32_MAX);

    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    netWorld = new World(false);
    setScreen(endContainer);
    std::thread([] { triggerEvent(8); }).join();
    // Nothing happens until the next pass, which runs it on this thread.
    EXPECT_NE(netWorld, nullptr);
    mainUI->input();
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    // The game left, a second loss has nothing to leave: the screen stays,
    // and so does a single-player world opened meanwhile.
    preWorld = new World(false);
    triggerEvent(8);
    mainUI->input();
    EXPECT_EQ(mainUI->getMainPane(), multiContainer);
    EXPECT_NE(preWorld, nullptr);
    deletePreWorld();
    // Codes without a handler are ignored.
    setScreen(endContainer);
    for (int code : {7, 9, -1})
        triggerEvent(code);
    mainUI->input();
    EXPECT_EQ(mainUI->getMainPane(), endContainer);
}

TEST_F(MenuGL, ProgressRedrawsAtMostOnceIn17Milliseconds)
{
    build();
    showLoadingScreen();
    useFakeClock(0, 0);
    const struct {
        uint32_t now;
        float fraction;
        uint32_t tickAfter;  // the clock of the last redraw
    } steps[] = {{100, 0.1f, 100}, {110, 0.2f, 100}, {116, 0.3f, 100}, {117, 0.4f, 117}};
    for (const auto& s : steps) {
        fakeNow = s.now;
        updateProgress("step " + std::to_string(s.now), s.fraction);
        EXPECT_EQ(uiTickTime, s.tickAfter) << s.now;
        // The task and the bar hold the report's values, drawn or not.
        EXPECT_EQ(theTask->getText(), "step " + std::to_string(s.now));
        EXPECT_FLOAT_EQ(theBar->getProgress(), s.fraction);
    }
    setMenuClock(nullptr);
}

// A slow redraw (50 ms here, as a software renderer draws a multisampled
// window) spaces the next ones out to four times its length, so a load of
// many small steps spends most of its time loading, not drawing its bar.
TEST_F(MenuGL, ASlowProgressRedrawWaitsFourTimesItsLengthForTheNext)
{
    build();
    showLoadingScreen();
    useFakeClock(500, 50);
    updateProgress("first", 0.0f);   // drawn, and it took 50 ms
    ASSERT_EQ(uiTickTime, 500u);
    const struct {
        uint32_t now;
        uint32_t tickAfter;
    } steps[] = {{600, 500}, {650, 500}, {699, 500}, {700, 700}, {750, 700}, {900, 900}};
    for (const auto& s : steps) {
        fakeNow = s.now;
        updateProgress("step", 0.5f);
        EXPECT_EQ(uiTickTime, s.tickAfter) << s.now;
    }
    fakeStep = 0;
    setMenuClock(nullptr);

    // Waits are capped at a second, and never shorter than 17 ms.
    const struct {
        uint32_t elapsed, length;
        bool due;
    } rules[] = {{16, 0, false}, {17, 0, true}, {17, 4, true}, {17, 5, false}, {999, 900, false},
                 {1000, 900, true}, {1000, 100000, true}};
    for (const auto& r : rules)
        EXPECT_EQ(progressRedrawDue(r.elapsed, r.length), r.due) << r.elapsed << " after " << r.length;
}

TEST_F(MenuGL, StarBackdropReportsItsFractionsOnTheLoadingScreen)
{
    gameOptions.setBool("DYNAMIC_DIFF", true);
    gameOptions.setInt("STAR_RES", 64);
    build();
    setProgressHook(recordReport);
    reports.clear();
    testing::internal::CaptureStdout();
    auto* stars = new StarScape(starsProgress);
    testing::internal::GetCapturedStdout();
    delete stars;
    ASSERT_EQ(reports.size(), 12u);
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, getLocalText("FSL"));
        EXPECT_FLOAT_EQ(reports[i].second, float(i + 1) / 12.0f);
    }
    EXPECT_FALSE(getLocalText("FSL").empty());
}

TEST_F(MenuGL, CleanupIsSafeBeforeAfterAPartialSetupAndTwice)
{
    cleanupMenus();
    mainUI = new UI(testgl::window());
    menus::buildLoadingScreen();
    menus::buildMainMenu();
    cleanupMenus();
    cleanupMenus();
    EXPECT_EQ(mainUI, nullptr);
    EXPECT_EQ(mainContainer, nullptr);
    EXPECT_EQ(theBar, nullptr);
    build();
    cleanupMenus();
    cleanupMenus();
    EXPECT_EQ(spOptions, nullptr);
}

TEST_F(MenuGL, ScreensHoldTheirWidgetsAndDraw)
{
    build();
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    const std::vector<std::string> main = textsOf(mainContainer);
    const std::vector<std::string> expected = {"Korvanthel v0.49", getLocalText("SP"), getLocalText("MP"),
                                               getLocalText("BPS"), getLocalText("TU"), getLocalText("ME"),
                                               getLocalText("RP"), getLocalText("ST"), getLocalText("EX")};
    EXPECT_EQ(main, expected);
    EXPECT_EQ(spOptions->getCurrentPane(), 2);
    EXPECT_EQ(spOptions->getSize(), glm::vec2(350, 395));
    EXPECT_EQ(outcome->getText(), getLocalText("DF"));

    showLoadingScreen();
    theBar->setProgress(0.5f);
    theTask->setText("Building World");
    EXPECT_GT(menutest::saveScreen(*loadingContainer, "menu_loading"), 1000);
    EXPECT_GT(menutest::saveScreen(*mainContainer, "menu_main"), 10000);
    EXPECT_GT(menutest::saveScreen(*multiContainer, "menu_lan"), 10000);
    EXPECT_GT(menutest::saveScreen(*onlineContainer, "menu_online"), 1000);
    singlePlayer(nullptr);
    EXPECT_EQ(mainUI->getMainPane(), spContainer);
    EXPECT_EQ(spOptions->getCurrentPane(), 0);
    for (int page = 0; page < 3; ++page) {
        spOptions->setCurrentPane(page);
        EXPECT_GT(menutest::saveScreen(*spContainer, "menu_single_" + std::to_string(page)), 10000) << page;
    }
}

TEST_F(MenuGL, ReplayScreenListsFilesWrittenSinceItWasLastOpened)
{
    build();
    auto* column = static_cast<Container*>(replayContainer->getChildren()[1].second);
    auto* chooser = static_cast<KFileChooser*>(column->getChildren()[2].second);
    toReplayMenu(chooser);
    EXPECT_EQ(mainUI->getMainPane(), replayContainer);
    const size_t before = chooser->getFiles().size();
    {
        Replay first(dir / "Replays/first.replay", false);
        first.writePacket(0, std::vector<uint8_t>{4, 1, 1});
        first.setTemp(false);
    }
    toReplayMenu(chooser);
    ASSERT_EQ(chooser->getFiles().size(), before + 1);
    bool listed = false;
    for (const auto& f : chooser->getFiles())
        listed = listed || f.name == "first.replay";
    EXPECT_TRUE(listed);
    EXPECT_GT(menutest::saveScreen(*replayContainer, "menu_replay"), 10000);
}

TEST_F(MenuGL, ScoreScreenReplacesTheLastAndLeavesThroughReset)
{
    build();
    World w(false);
    Player a(1, "player", false), b(2, "ai1", false);
    a.stats.built = 4;
    a.stats.cMined = 12.9f;
    b.stats.deaths = 2;
    b.units = 0;
    w.addPlayer(a);
    w.addPlayer(b);
    w.decide();
    thisPlayer = 1;
    generateScoreScreen(&w);
    generateScoreScreen(&w);
    // The header row, the rows' container and "AC": no "SR" for a local world.
    const auto& parts = gameStatContainer->getChildren();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(saveReplayButton, nullptr);
    auto* rows = static_cast<Container*>(parts[1].second);
    EXPECT_EQ(rows->getSize(), glm::vec2(800, 482));
    ASSERT_EQ(rows->getChildren().size(), 2u);  // faction 0 has none
    EXPECT_EQ(textsOf(rows->getChildren()[0].second),
              (std::vector<std::string>{"player", "4", "0", "12", "0", "0", "0"}));
    EXPECT_EQ(outcome->getText(), getLocalText("VY"));
    auto* accept = static_cast<KButton*>(parts[2].second);
    EXPECT_EQ(accept->getText(), getLocalText("AC"));
    EXPECT_EQ(accept->getSize(), glm::vec2(114, 26));
    setScreen(endContainer);
    EXPECT_GT(menutest::saveScreen(*endContainer, "menu_end"), 4000);

    // Without the local player's faction the outcome line tells who won;
    // nothing of the previous text is left.
    thisPlayer = 5;
    outcome->setText("previous");
    generateScoreScreen(&w);
    EXPECT_EQ(outcome->getText(), getLocalText("WB") + " player");
    thisPlayer = 1;
}

TEST_F(MenuGL, ResetDeletesTheSinglePlayerWorldAndShowsTheMainMenu)
{
    build();
    skirmish(nullptr);
    ASSERT_NE(preWorld, nullptr);
    ASSERT_EQ(preWorld->playerCount(), 2);
    EXPECT_EQ(preWorld->getPlayer(1)->name, "player");
    setScreen(endContainer);
    resetMulti(nullptr);
    EXPECT_EQ(preWorld, nullptr);
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
}

TEST_F(MenuGL, TutorialWorldHoldsThePlayerAndItsReadyOpponent)
{
    build();
    // Leaving the tutorial studio at once still leads to the lobby.
    menutest::leaveEditorAtOnce();
    runTutorial(nullptr);
    EXPECT_EQ(theStudio, nullptr);
    EXPECT_FALSE(mainUI->quitting());
    ASSERT_NE(preWorld, nullptr);
    // The world took the tutorial the studio paged through, on its first page.
    ASSERT_NE(preWorld->getTutorial(), nullptr);
    EXPECT_EQ(preWorld->getTutorial()->getPos(), 0);
    EXPECT_FALSE(preWorld->getTipText().empty());
    ASSERT_EQ(preWorld->playerCount(), 3);
    EXPECT_EQ(preWorld->getPlayer(1)->name, "player");
    const Player* ai = preWorld->getPlayer(2);
    EXPECT_EQ(ai->name, "ai");
    EXPECT_EQ(ai->pid, 2);
    EXPECT_EQ(ai->startPrint, "HR Base");
    EXPECT_EQ(ai->precursorChoice, 0);
    EXPECT_TRUE(ai->ready);
    EXPECT_EQ(ai->ai, nullptr);
    resetMulti(nullptr);
    EXPECT_EQ(preWorld, nullptr);
}

namespace {
std::vector<std::string> progressTexts;
void recordAndShow(const std::string& text, float fraction)
{
    progressTexts.push_back(text);
    menuProgress(text, fraction);
}
} // namespace

TEST_F(MenuGL, SkirmishRunsFromTheLoadingScreenToTheScoreScreenAndBack)
{
    build();
    skirmish(nullptr);
    ASSERT_NE(preWorld, nullptr);
    ASSERT_EQ(mainUI->getMainPane(), singleLobby->getMainPane());
    // The lobby as a player sets it: a "Flat" world of the smallest size
    // (7 x 4 x 7 sectors) and two computer players.
    KDropMenu* type = singleLobby->getWorldTypeMenu();
    type->setSelection(2);
    updateWorldType(type, singleLobby);
    singleLobby->getSizeSlider()->setValue(7.0f);
    ev::pressOn(singleLobby->getAddAIButton());
    ev::pressOn(singleLobby->getAddAIButton());
    ASSERT_EQ(preWorld->playerCount(), 4);
    for (int pid : {2, 3}) {
        EXPECT_NE(preWorld->getPlayer(pid)->ai, nullptr);
        EXPECT_TRUE(preWorld->getPlayer(pid)->ready);
    }
    // The lobby's own buttons keep its rows in step with the world's players.
    EXPECT_EQ(singleLobby->rowCount(), 3);
    preWorld->setFrameLimit(50);
    setProgressHook(recordAndShow);
    progressTexts.clear();
    testing::internal::CaptureStdout();
    ev::pressOn(singleLobby->getReadyButton());  // "BG"
    testing::internal::GetCapturedStdout();
    setProgressHook(menuProgress);

    ASSERT_FALSE(progressTexts.empty());
    EXPECT_EQ(progressTexts.front(), "Starting");
    EXPECT_EQ(theWorld, nullptr);
    ASSERT_NE(preWorld, nullptr);
    EXPECT_EQ(preWorld->getFramesRun(), 50);
    EXPECT_EQ(glm::ivec3(preWorld->getWidth(), preWorld->getHeight(), preWorld->getDepth()), glm::ivec3(7, 4, 7));
    EXPECT_EQ(mainUI->getMainPane(), endContainer);
    auto* rows = static_cast<Container*>(gameStatContainer->getChildren()[1].second);
    EXPECT_EQ(rows->getChildren().size(), 3u);
    // The game ended with every player still in it: nobody won.
    EXPECT_FALSE(preWorld->isDecided());
    EXPECT_EQ(outcome->getText(), getLocalText("NF"));
    EXPECT_GT(menutest::saveScreen(*endContainer, "menu_skirmish_end"), 4000);

    // "AC" leaves through the reset.
    ev::pressOn(static_cast<KButton*>(gameStatContainer->getChildren()[2].second));
    EXPECT_EQ(preWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
}

namespace {

SDL_Event keyDown(SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

int queued(Uint32 type)
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
}

// The window closed, and nothing else waiting.
void closeAlone()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace

// A load of the map maker's (over 20,000 cells) shows its progress and takes
// nothing the player does meanwhile: the click, the Escape and the close
// wait for the map maker, whose load it is, and the menus are not told to end.
TEST_F(MenuGL, ALongLoadLeavesWhatThePlayerDidToTheScreenThatOwnsIt)
{
    build();
    std::filesystem::create_directories(dir / "Maps");
    MapMaker maker;
    maker.newMap(30, 25, 30);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(maker.saveAs("Maps", "big"));
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (SDL_Event e : {click, keyDown(SDLK_ESCAPE), quit})
        SDL_PushEvent(&e);
    uiTickTime = 0;
    setProgressHook(recordAndShow);
    progressTexts.clear();
    ASSERT_TRUE(maker.load());
    setProgressHook(menuProgress);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(progressTexts.size(), 30u);
    EXPECT_EQ(mainUI->getMainPane(), loadingContainer);
    EXPECT_FALSE(mainUI->quitting());
    EXPECT_EQ(queued(SDL_MOUSEBUTTONDOWN), 1);
    EXPECT_EQ(queued(SDL_KEYDOWN), 1);
    EXPECT_EQ(queued(SDL_QUIT), 1);
    // The map maker's input takes them, and ends the map maker, not the program.
    bool leave = false;
    theMaker = &maker;
    mapperInput(leave);
    theMaker = nullptr;
    EXPECT_TRUE(leave);
    EXPECT_EQ(queued(SDL_QUIT), 0);
    EXPECT_FALSE(mainUI->quitting());
}

// A window closed while a skirmish loads: no game starts, and the menu
// loop's next pass takes the close and ends, as on any menu screen.
TEST_F(MenuGL, ACloseWhileASkirmishLoadsEndsTheMenusInsteadOfPlaying)
{
    build();
    skirmish(nullptr);
    KDropMenu* type = singleLobby->getWorldTypeMenu();
    type->setSelection(2);
    updateWorldType(type, singleLobby);
    singleLobby->getSizeSlider()->setValue(7.0f);
    preWorld->setFrameLimit(50);
    closeAlone();
    testing::internal::CaptureStdout();
    ev::pressOn(singleLobby->getReadyButton());  // "BG"
    testing::internal::GetCapturedStdout();

    ASSERT_NE(preWorld, nullptr);
    EXPECT_TRUE(preWorld->isUnitReady());   // the load ran to its end
    EXPECT_EQ(preWorld->getFramesRun(), 0);
    EXPECT_EQ(theWorld, nullptr);
    EXPECT_FALSE(mainUI->quitting());
    mainUI->input();
    EXPECT_TRUE(mainUI->quitting());
}

// "QT" in the lobby before the game starts deletes the world with its
// players: nothing of it outlives the reset.
// A window closed while the studio, the tutorial's studio or a test battle
// loads: none of them runs, no tutorial lobby opens, the menus are told to
// end and the close waits for whichever loop comes next, so it ends the
// program as on a menu screen.
TEST_F(MenuGL, ACloseWhileAStudioLoadsEndsTheProgram)
{
    Studio editing;
    const struct {
        const char* name;
        std::function<void()> flow;
    } cases[] = {
        {"unit studio", [] { blueStudio(nullptr); }},
        {"tutorial", [] { runTutorial(nullptr); }},
        {"test battle", [&] { testBattle(&editing); }},
    };
    for (const auto& c : cases) {
        deletePreWorld();
        cleanupMenus();
        build();
        closeAlone();
        testing::internal::CaptureStdout();
        c.flow();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(queued(SDL_QUIT), 1) << c.name;
        EXPECT_TRUE(mainUI->quitting()) << c.name;
        EXPECT_EQ(preWorld, nullptr) << c.name;
        EXPECT_EQ(theStudio, nullptr) << c.name;
        EXPECT_EQ(theWorld, nullptr) << c.name;
    }
    // A close the menus took in the pass before the press that chose the
    // studio: no studio runs either (the Escape released for it stays).
    cleanupMenus();
    build();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    mainUI->exit();
    menutest::leaveEditorAtOnce();
    blueStudio(nullptr);
    EXPECT_EQ(queued(SDL_KEYUP), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // Beside it, Escape pressed while the studio loads is the studio's: it
    // leaves the studio for the main menu, and the menus go on.
    cleanupMenus();
    build();
    for (SDL_Event e : {keyDown(SDLK_ESCAPE), ev::up(SDLK_ESCAPE)})
        SDL_PushEvent(&e);
    blueStudio(nullptr);
    EXPECT_EQ(queued(SDL_KEYDOWN) + queued(SDL_KEYUP), 0);
    EXPECT_FALSE(mainUI->quitting());
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
}

TEST_F(MenuGL, QuitInTheLobbyDeletesTheUnstartedWorld)
{
    build();
    skirmish(nullptr);
    ev::pressOn(singleLobby->getAddAIButton());
    ASSERT_EQ(preWorld->playerCount(), 3);
    const std::weak_ptr<AI> ai = preWorld->getPlayer(2)->ai;
    ASSERT_FALSE(ai.expired());
    ev::pressOn(buttonLabelled(singleLobby->getOptions()->getPane(0), getLocalText("QT")));
    EXPECT_EQ(preWorld, nullptr);
    EXPECT_TRUE(ai.expired());
    EXPECT_EQ(singleLobby->getWorld(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
}
