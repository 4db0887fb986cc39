// The replay flows on the menus: a recording opened into the replay lobby
// and started, a finished game's recording kept or let go, and "AC" after a
// replay back on the replay screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Local.h"

#include "frontend/Lobby.h"
#include "frontend/Menus.h"
#include "frontend/MenuFixture.h"
#include "frontend/MultiFlows.h"
#include "frontend/ReplayFlows.h"
#include "frontend/ScoreScreen.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "support/NetPackets.h"
#include "ui/KButton.h"
#include "ui/KFileChooser.h"
#include "ui/KNameMenu.h"
#include "ui/Label.h"
#include "ui/UI.h"
#include "ui/WidgetFixture.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

using netpackets::bytesOf;

class ReplayFlowsGL : public MenuGL {
protected:
    ReplayFlowsGL() { terrain = Terrain::Load; }
    void TearDown() override
    {
        detachLobbiesAndWorld();
        MenuGL::TearDown();
    }
    void detachLobbiesAndWorld()
    {
        theWorld = nullptr;
        resetMulti(nullptr);
    }
    KFileChooser* chooser()
    {
        auto* column = static_cast<Container*>(replayContainer->getChildren()[1].second);
        return static_cast<KFileChooser*>(column->getChildren()[2].second);
    }
    // A recording of a lobby of three (this player 1), a 1 x 1 x 1 world,
    // its one sector, the start, and resources at time 5; cut after its
    // first `records` records; when `overAt` is not 0, the host's game over
    // follows at that time, won by player 2.
    void writeRecording(const std::string& rel, size_t records = 6, uint32_t overAt = 0)
    {
        Replay r(dir / rel, false);
        Sector s(0, 0, 0);
        s.addBlock(1, 0, 1, Block(1, 0, 1, 1));
        const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> all = {
            {0, netpackets::lobbyPacket(1, 3)},
            {0, bytesOf(make2BPacket(4, 2, 1))},
            {0, bytesOf(make4BPacket(16, 0, 1, 1, 1))},
            {0, bytesOf(makeSecPacket(s))},
            {0, bytesOf(make2BPacket(5, 2, 2))},
            {5, bytesOf(make2fPacket(14, 1.0f, 2.0f))},
        };
        for (size_t i = 0; i < records && i < all.size(); ++i)
            r.writePacket(all[i].first, all[i].second);
        if (overAt != 0) {
            std::vector<Player> players(3);
            players[1].units = 0;
            players[2].units = 2;
            r.writePacket(overAt, bytesOf(makeGOPacket(players)));
        }
        r.setTemp(false);
    }
    // Watch on the named recording from the replay screen.
    void watch(const std::string& name)
    {
        KFileChooser* files = chooser();
        toReplayMenu(files);
        files->setText(name);
        enterReplayLobby(files);
    }
    // The score screen's line saying the recording ended before the game.
    static bool saysCutShort(const Container& c)
    {
        for (const auto& child : c.getChildren()) {
            if (auto* l = dynamic_cast<Label*>(child.second); l && l->getText() == getLocalText("RPE"))
                return true;
            if (auto* inner = dynamic_cast<Container*>(child.second); inner && saysCutShort(*inner))
                return true;
        }
        return false;
    }
};

TEST_F(ReplayFlowsGL, TheListOffersOnlyRecordingsThatOpen)
{
    build();
    writeRecording("Replays/game.replay");
    // A whole recording kept under a name of another kind.
    dir.write("Replays/game.replay.bak", dir.read("Replays/game.replay"));
    // A copy killed in its lobby, and one killed inside its first record.
    dir.write("Replays/killed.replay", "KR");
    dir.write("Replays/cut.replay", std::string("KR\0\0\0\0\x20\0\0\0\x03", 11));
    KFileChooser* files = chooser();
    toReplayMenu(files);
    std::vector<std::string> names;
    for (const FileEnt& f : files->getFiles())
        if (!f.isDir)
            names.push_back(f.name);
    EXPECT_EQ(names, std::vector<std::string>{"game.replay"});
}

TEST_F(ReplayFlowsGL, ARecordingOpensInTheLockedReplayLobbyAndLoads)
{
    build();
    writeRecording("Replays/game.replay");
    dir.write("Replays/notes.txt", "x");
    dir.write("Replays/game.replay.bak", dir.read("Replays/game.replay"));
    KFileChooser* files = chooser();
    toReplayMenu(files);

    // Names not ending in ".replay" do nothing, whatever the file holds.
    for (const char* name : {"notes.txt", "", "game.replayz/..", "game.replay.bak"}) {
        files->setText(name);
        enterReplayLobby(files);
        EXPECT_EQ(netWorld, nullptr) << name;
        EXPECT_EQ(mainUI->getMainPane(), replayContainer) << name;
    }

    files->setText("game.replay");
    testing::internal::CaptureStdout();
    enterReplayLobby(files);
    // The console is no place for the player's paths.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("game.replay"), std::string::npos);
    ASSERT_NE(netWorld, nullptr);
    EXPECT_TRUE(playsReplay(netWorld));
    EXPECT_EQ(mainUI->getMainPane(), replayLobby->getMainPane());
    EXPECT_EQ(replayLobby->getWorld(), netWorld);
    EXPECT_EQ(netWorld->playerCount(), 3);
    EXPECT_EQ(netWorld->getPlayer(2)->name, "n2");
    EXPECT_TRUE(netWorld->getPlayer(2)->ready);
    EXPECT_FALSE(netWorld->isUnitReady());   // the size is the loading part's
    EXPECT_EQ(replayLobby->getWType(), 3);   // as the recorded host chose
    EXPECT_GT(menutest::saveScreen(*replayLobby->getMainPane(), "replay_lobby"), 10000);

    startReplay(nullptr);
    EXPECT_EQ(theWorld, netWorld);
    EXPECT_EQ(thisPlayer, 0);
    EXPECT_TRUE(netWorld->isUnitReady());
    EXPECT_TRUE(netWorld->hasGroundBelow(glm::vec3(1.5f, 0.9f, 1.5f), 1.0f));

    // A played-back game offers no keeping; "AC" returns to the replay
    // screen and the recording stays.
    generateScoreScreen(netWorld);
    EXPECT_EQ(saveReplayButton, nullptr);
    theWorld = nullptr;
    resetMulti(nullptr);
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(mainUI->getMainPane(), replayContainer);
    EXPECT_TRUE(dir.exists("Replays/game.replay"));
}

// A replay played to its end through the menu loop: its score screen tells
// its own game's result to the viewer, never the text a game before it left.
TEST_F(ReplayFlowsGL, AReplaysScoreScreenShowsItsOwnGamesResult)
{
    build();
    KFileChooser* files = chooser();
    for (uint32_t overAt : {30u, 0u}) {
        const std::string file = overAt ? "over.replay" : "left.replay";
        writeRecording("Replays/" + file, 6, overAt);
        toReplayMenu(files);
        files->setText(file);
        enterReplayLobby(files);
        ASSERT_NE(netWorld, nullptr);
        outcome->setText(getLocalText("VY"));
        testing::internal::CaptureStdout();
        startReplay(nullptr);
        for (int pass = 0; pass < 50 && mainUI->getMainPane() != endContainer; ++pass)
            mainUI->input();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(mainUI->getMainPane(), endContainer) << overAt;
        EXPECT_EQ(outcome->getText(), overAt ? getLocalText("WB") + " n2" : getLocalText("NF")) << overAt;
        EXPECT_GT(menutest::saveScreen(*endContainer, overAt ? "replay_end_decided" : "replay_end_left"), 4000);
        resetMulti(nullptr);
        EXPECT_EQ(mainUI->getMainPane(), replayContainer);
    }
}

TEST_F(ReplayFlowsGL, ARecordingThatCannotBePlayedIsRefusedAtWatchWithAMessage)
{
    build();
    // Cut inside its world (the size, no sector), and junk after a whole
    // first record: both are listed, neither can be played.
    writeRecording("Replays/cut.replay", 3);
    {
        Replay r(dir / "Replays/junk.replay", false);
        r.writePacket(0, netpackets::lobbyPacket(1, 3));
        r.writePacket(0, std::vector<uint8_t>{7, 'j', 'u', 'n', 'k'});
        r.setTemp(false);
    }
    for (const char* name : {"cut.replay", "junk.replay"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Replay::opens(dir / (std::string("Replays/") + name)));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        watch(name);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(netWorld, nullptr);
        EXPECT_EQ(replayLobby->getWorld(), nullptr);
        EXPECT_EQ(mainUI->getMainPane(), replayContainer);
        EXPECT_EQ(replayMessage->getText(), getLocalText("RPB"));
    }
    EXPECT_GT(menutest::saveScreen(*replayContainer, "replay_refused"), 10000);
    // The message goes when the screen is shown again.
    toReplayMenu(chooser());
    EXPECT_EQ(replayMessage->getText(), "");
}

TEST_F(ReplayFlowsGL, ARecordingWithoutTheGamesEndPlaysWhatItHasThenSaysSo)
{
    build();
    writeRecording("Replays/cut.replay");
    writeRecording("Replays/whole.replay", 6, 6);
    for (const char* name : {"cut.replay", "whole.replay"}) {
        SCOPED_TRACE(name);
        const bool cut = name == std::string("cut.replay");
        watch(name);
        ASSERT_NE(netWorld, nullptr);
        World* played = netWorld;
        startReplay(nullptr);
        // The loading events, then the start: the recording plays to its end.
        for (int pass = 0; pass < 3 && mainUI->getMainPane() != endContainer; ++pass)
            mainUI->input();
        ASSERT_EQ(mainUI->getMainPane(), endContainer);
        EXPECT_EQ(netWorld->getReplay()->fedCount(), netWorld->getReplay()->recordCount());
        EXPECT_EQ(played->isDecided(), !cut);
        EXPECT_EQ(saysCutShort(*gameStatContainer), cut);
        if (cut)
            EXPECT_GT(menutest::saveScreen(*endContainer, "replay_cut_short"), 4000);
        resetMulti(nullptr);
        EXPECT_EQ(mainUI->getMainPane(), replayContainer);
    }
}

// Escape pressed while Watch checks the recording (it stops the check, the
// loading screen stays and takes the key) or while "BG" loads it. The key is
// held: its repeat, on the replay screen, does not end the menus.
TEST_F(ReplayFlowsGL, EscapeWhileARecordingIsCheckedOrLoadsGoesBackToTheReplayScreen)
{
    build();
    writeRecording("Replays/game.replay");
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_Event repeat = escape;
    repeat.key.repeat = 1;

    // A repeat alone is no press: the check goes on and the lobby opens.
    SDL_PushEvent(&repeat);
    watch("game.replay");
    EXPECT_EQ(mainUI->getMainPane(), replayLobby->getMainPane());
    mainUI->input();
    EXPECT_FALSE(mainUI->quitting());
    resetMulti(nullptr);

    for (const bool checking : {true, false}) {
        SCOPED_TRACE(checking ? "checked" : "loading");
        if (checking) {
            SDL_PushEvent(&escape);
            SDL_PushEvent(&repeat);
            testing::internal::CaptureStderr();
            watch("game.replay");
            EXPECT_NE(testing::internal::GetCapturedStderr().find("the check was stopped"), std::string::npos);
            ASSERT_NE(netWorld, nullptr);
            EXPECT_EQ(mainUI->getMainPane(), loadingContainer);
            EXPECT_EQ(netWorld->playerCount(), 1);   // nothing fed
        } else {
            watch("game.replay");
            ASSERT_NE(netWorld, nullptr);
            startReplay(nullptr);
            SDL_PushEvent(&escape);
            SDL_PushEvent(&repeat);
        }
        // The loading events, if any, then the key and its repeat.
        mainUI->input();
        EXPECT_FALSE(mainUI->quitting());
        EXPECT_EQ(netWorld, nullptr);
        EXPECT_EQ(theWorld, nullptr);
        EXPECT_EQ(replayLobby->getWorld(), nullptr);
        EXPECT_EQ(mainUI->getMainPane(), replayContainer);
        // The start that loading queued finds nothing to start.
        mainUI->input();
        EXPECT_EQ(mainUI->getMainPane(), replayContainer);
    }

    // Anywhere else a press still ends the menus.
    SDL_PushEvent(&escape);
    mainUI->input();
    EXPECT_TRUE(mainUI->quitting());
}

// Escape pressed once the check has looked for one, while the recording's
// lobby part is fed and its lobby made (on a busy machine a long while, with
// the loading screen still shown): it is Watch's, back to the replay screen,
// and the menus go on. Watch is clicked through the menu loop; the key comes
// as the recorded host's lobby state is applied.
TEST_F(ReplayFlowsGL, EscapeBeforeTheReplayLobbyIsShownGoesBackToTheReplayScreen)
{
    build();
    writeRecording("Replays/game.replay");
    KFileChooser* files = chooser();
    toReplayMenu(files);
    files->setText("game.replay");
    auto* column = static_cast<Container*>(replayContainer->getChildren()[1].second);
    KButton* watchButton = nullptr;
    for (const auto& [pos, child] : column->getChildren())
        if (auto* b = dynamic_cast<KButton*>(child); b && b->getText() == getLocalText("WT"))
            watchButton = b;
    ASSERT_NE(watchButton, nullptr);
    glm::vec2 at(0.0f);
    ASSERT_TRUE(uitest::originOf(replayContainer, watchButton, at));
    at += watchButton->getSize() * 0.5f;

    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    NetScreens& screens = netScreens();
    const auto shown = screens.setWST;
    int fed = 0;
    screens.setWST = [&](int type, int size) {
        if (shown)
            shown(type, size);
        if (fed++ == 0)
            SDL_PushEvent(&escape);
    };
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e = uitest::mouse(type, int(at.x), int(at.y));
        SDL_PushEvent(&e);
    }
    testing::internal::CaptureStderr();
    // The pass that takes the click, and the next, which takes what came meanwhile.
    mainUI->input();
    mainUI->input();
    const std::string err = testing::internal::GetCapturedStderr();
    screens.setWST = shown;
    EXPECT_EQ(fed, 1);
    EXPECT_EQ(err.find("the check was stopped"), std::string::npos) << err;   // it had looked already
    EXPECT_FALSE(mainUI->quitting());
    EXPECT_EQ(netWorld, nullptr);
    EXPECT_EQ(replayLobby->getWorld(), nullptr);
    EXPECT_EQ(mainUI->getMainPane(), replayContainer);
    // The next Escape is the replay screen's: it ends the menus.
    SDL_PushEvent(&escape);
    mainUI->input();
    EXPECT_TRUE(mainUI->quitting());
}

// A lobby state fed while the replay lobby shows reaches its table, as it
// would the multiplayer lobby's.
TEST_F(ReplayFlowsGL, ALobbyStateRefreshesTheReplayLobbyShown)
{
    build();
    writeRecording("Replays/game.replay");
    KFileChooser* files = chooser();
    toReplayMenu(files);
    files->setText("game.replay");
    enterReplayLobby(files);
    ASSERT_EQ(mainUI->getMainPane(), replayLobby->getMainPane());
    ASSERT_EQ(replayLobby->rowCount(), 2);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    handleClientPacket(netpackets::lobbyPacket(1, 5));
    mainUI->input();   // the lobby's refresh event
    ASSERT_EQ(replayLobby->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(static_cast<KNameMenu*>(replayLobby->cell(row, 0))->getName(), "n" + std::to_string(row + 1));
}

TEST_F(ReplayFlowsGL, SaveReplayKeepsTheRecordingOfAFinishedGame)
{
    build();
    ScopedCwd here(dir.path());
    for (bool save : {false, true}) {
        netWorld = new World(true);
        netWorld->addPlayer(Player(1, "me", false));
        ASSERT_NE(netWorld->getReplay(), nullptr);
        const std::string name = netWorld->getReplay()->getName();
        netWorld->recordPacket(bytesOf(make2BPacket(5, 2, 2)));
        generateScoreScreen(netWorld);
        ASSERT_NE(saveReplayButton, nullptr);
        if (save) {
            saveReplay(netWorld);
            EXPECT_EQ(saveReplayButton->getText(), getLocalText("RS"));
            EXPECT_GT(menutest::saveScreen(*endContainer, "replay_saved"), 4000);
        }
        resetMulti(nullptr);
        // A network game's "AC" leads back to the LAN screen.
        EXPECT_EQ(mainUI->getMainPane(), multiContainer);
        EXPECT_EQ(dir.exists(name), save) << name;
    }
}

} // namespace
