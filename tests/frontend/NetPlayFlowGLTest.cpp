// End to end: the real program twice on loopback, each on an X server of its
// own, a local-network game played as two players would: host and join, both
// lobbies, ready, loading, the game, leaving it, the score screens, the
// client's recording kept and played back alone to its end.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/MenuPoints.h"
#include "support/NetPackets.h"
#include "support/ReservedPort.h"

using namespace menupoints;

namespace {

// The recordings in a runtime folder's "Replays".
std::vector<std::string> replaysIn(const TempDir& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder / "Replays", ec))
        if (e.path().extension() == ".replay")
            names.push_back(e.path().filename().string());
    return names;
}

// Writes a recording of `bytes` bytes or a little more: a lobby state, a
// world of one empty sector, then unit removals, as many as fill it. Its
// check reads every record; played, it opens the replay lobby.
void writeLongRecording(const std::string& path, size_t bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> chunk;
    const auto record = [&](const std::vector<uint8_t>& packet) {
        for (uint32_t v : {0u, uint32_t(packet.size())})
            for (int i = 0; i < 4; ++i)
                chunk.push_back(uint8_t(v >> (8 * i)));
        chunk.insert(chunk.end(), packet.begin(), packet.end());
    };
    std::ofstream out(path, std::ios::binary);
    out.write("KR", 2);
    record(netpackets::lobbyPacket(1, 2));
    record({16, 0, 1, 1, 1});
    record({17, 0, 0, 0});
    size_t written = 2;
    while (written < bytes) {
        while (chunk.size() < (1u << 20))
            record({13, 7, 0, 0, 0});
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size()));
        written += chunk.size();
        chunk.clear();
    }
}

/** One of the two programs, with the screens it passes through saved. */
struct LanSide {
    LanSide(const std::string& name, int port)
        : name(name),
          game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\nHOST_PORT=" + std::to_string(port) + "\n", kW, kH, name)
    {
    }

    bool waitScreen(const std::function<bool(const Frame&)>& shown, const std::string& shot,
                    walk::Work limit = walk::kStep)
    {
        const testing::AssertionResult ok = game.waitFor(shown, limit, nullptr, shot);
        game.screenshot("e2e_lan_" + name + "_" + shot);
        EXPECT_TRUE(ok);
        return ok;
    }

    bool start()
    {
        const testing::AssertionResult ok = game.start();
        EXPECT_TRUE(ok);
        return ok;
    }

    // From the main menu to the LAN screen with the name typed.
    bool toLan(const std::string& player)
    {
        return waitScreen(mainShown, "main", walk::kStart) && game.click(mainButton(1)) && waitScreen(lanShown, "lan") &&
               typeInto(kName, player, "the name field");
    }
    // Types into a field of the LAN screen: its caret shown, then the whole
    // text.
    bool typeInto(LanWidget field, const std::string& text, const std::string& what)
    {
        const testing::AssertionResult ok = typeIntoField(game, lanWidget(field), lanWidgetSize(), text, what);
        EXPECT_TRUE(ok) << name;
        return ok;
    }

    // Opens the in-game menu; `leaveGame` waits for it to slide in, then
    // leaves by its "QT". Both programs' menus slide in side by side.
    bool openGameMenu()
    {
        beforeMenu = game.capture();
        return game.key("Escape");
    }
    bool leaveGame()
    {
        return waitScreen(gameMenuShown(beforeMenu), "game_menu") && game.click(gameMenuWidget(2)) &&
               waitScreen(scoreShown, "score");
    }

    // From the main menu's "RP" to the replay screen, where the chooser's
    // first entry after ".." is chosen: its name comes into the name field.
    bool chooseFirstRecording()
    {
        if (!game.click(mainButton(5)) || !waitScreen(replayScreenShown, "replays"))
            return false;
        const Frame unchosen = game.capture();
        const glm::vec2 field = replayWidget(kChooser) - glm::vec2(0, float(kH / 2) / 2 - 25);
        return game.click(replayEntry(1)) &&
               waitScreen(
                   [&](const Frame& f) {
                       return f.differing(unchosen, int(field.x) - 200, int(field.y) - 20, int(field.x) + 200,
                                          int(field.y) + 20) > 20;
                   },
                   "replays_chosen");
    }

    // From the main menu: "EX", and a clean end.
    void exit()
    {
        ASSERT_TRUE(game.click(mainButton(7)));
        const ChildResult r = game.finish(walk::kStep);
        EXPECT_EQ(r.status, 0) << name << r.out << r.err;
        EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << name << r.out;
    }

    std::string name;
    GameDriver game;
    Frame beforeMenu;
};

/** The two programs on a port of their own, a host and a client. */
struct LanPair {
    LanPair() : host("host", port.number()), joiner("client", port.number()) {}

    // Both started; the host hosts a LAN game and the client joins it: both
    // lobbies list both players.
    bool meetInLobby()
    {
        return port.number() != 0 && host.game.display().ok() && joiner.game.display().ok() && host.start() &&
               joiner.start() && host.toLan("Vega") && host.game.click(lanWidget(kHost)) &&
               host.waitScreen(lobbyWithRows(1), "lobby_alone") && joiner.toLan("Rigel") &&
               joiner.typeInto(kAddress, "127.0.0.1", "the address field") && joiner.game.click(lanWidget(kJoin)) &&
               joiner.waitScreen(lobbyWithRows(2), "lobby") && host.waitScreen(lobbyWithRows(2), "lobby");
    }

    ReservedPort port;
    LanSide host, joiner;
};

} // namespace

TEST(NetPlayFlow, LanGameBetweenTwoProgramsThenTheClientsRecordingPlayedBack)
{
    LanPair pair;
    LanSide &host = pair.host, &joiner = pair.joiner;
    ASSERT_TRUE(pair.meetInLobby());

    // The client readies first: the host shows the client's name cell as
    // ready; the host's ready starts the loading.
    const Frame unready = host.game.capture();
    ASSERT_TRUE(joiner.game.click(lobbyWidget(kBegin, 1)));
    ASSERT_TRUE(host.waitScreen(secondRowChanged(unready), "client_ready"));
    ASSERT_TRUE(host.game.click(lobbyWidget(kBegin, 1)));
    // A fast machine may pass the loading screen between two looks.
    Frame left;
    if (joiner.game.waitFor([](const Frame& f) { return !lobbyShown(f); }, walk::kLoad, &left) && !hudShown(left))
        joiner.game.screenshot("e2e_lan_client_loading");

    // Both in the game: the HUD, and terrain above it.
    const auto terrain = [](const Frame& f) { return hudShown(f) && f.lit(0, 0, kW, kH / 2) > kW * kH / 8; };
    ASSERT_TRUE(host.waitScreen(hudShown, "game", walk::kLoad));
    ASSERT_TRUE(joiner.waitScreen(hudShown, "game", walk::kLoad));
    for (LanSide* side : {&host, &joiner})
        EXPECT_TRUE(side->waitScreen(terrain, "game_terrain")) << side->name;

    // Both leave by the in-game menu, the client first: the score screens.
    ASSERT_TRUE(joiner.openGameMenu());
    ASSERT_TRUE(host.openGameMenu());
    ASSERT_TRUE(joiner.leaveGame());
    ASSERT_TRUE(host.leaveGame());

    // The client keeps its recording: "SR" becomes "RS". The host lets its
    // own go.
    for (LanSide* side : {&joiner, &host})
        EXPECT_TRUE(saveReplayShown(side->game.capture())) << side->name;
    const Frame unsaved = joiner.game.capture();
    ASSERT_TRUE(joiner.game.click(saveReplayPoint()));
    const glm::vec2 sr = saveReplayPoint();
    const glm::ivec2 cell = menus::scoreCellSize(kW, kH);
    const auto relabelled = [&](const Frame& f) {
        return f.differing(unsaved, int(sr.x) - cell.x / 2, int(sr.y) - cell.y / 2, int(sr.x) + cell.x / 2,
                           int(sr.y) + cell.y / 2) > 20;
    };
    ASSERT_TRUE(joiner.waitScreen(relabelled, "score_saved"));

    // "AC": back on the LAN screen; only the kept recording stays.
    for (LanSide* side : {&joiner, &host}) {
        ASSERT_TRUE(side->game.click(acceptButton()));
        ASSERT_TRUE(side->waitScreen(lanShown, "lan_after"));
    }
    EXPECT_EQ(replaysIn(joiner.game.folder()).size(), 1u);
    EXPECT_EQ(replaysIn(host.game.folder()).size(), 0u);

    // The host is gone before the client plays the recording back.
    for (LanSide* side : {&host, &joiner}) {
        ASSERT_TRUE(side->game.click(lanWidget(kBack)));
        ASSERT_TRUE(side->waitScreen(mainShown, "main_after"));
    }
    host.exit();

    ASSERT_TRUE(joiner.chooseFirstRecording());
    ASSERT_TRUE(joiner.game.click(replayWidget(kWatch)));
    // The replay lobby lists both recorded players; "BG" plays it.
    ASSERT_TRUE(joiner.waitScreen(lobbyWithRows(2), "replay_lobby"));
    ASSERT_TRUE(joiner.game.click(lobbyWidget(kBegin, 2)));
    // The recording plays to its end: a score screen with nothing to keep.
    // A short recording, drawn by a loaded machine, can play through
    // between two looks, so its game's HUD is looked for on the way but
    // the score screen it ends on counts as the game played.
    ASSERT_TRUE(joiner.waitScreen([](const Frame& f) { return hudShown(f) || (scoreShown(f) && !saveReplayShown(f)); },
                                  "replay_game", walk::kLoad));
    ASSERT_TRUE(joiner.waitScreen(scoreShown, "replay_score", walk::kLoad));
    Frame score;
    ASSERT_TRUE(joiner.game.waitForRest(int(sr.x) - cell.x / 2, int(sr.y) - cell.y / 2, int(sr.x) + cell.x / 2,
                                        int(sr.y) + cell.y / 2, walk::kStep, &score));
    EXPECT_FALSE(saveReplayShown(score));

    // "AC" after a replay leads back to the replay screen, the recording
    // still there.
    ASSERT_TRUE(joiner.game.click(acceptButton()));
    ASSERT_TRUE(joiner.waitScreen(replayScreenShown, "replays_after"));
    EXPECT_EQ(replaysIn(joiner.game.folder()).size(), 1u);
    ASSERT_TRUE(joiner.game.click(replayWidget(kReplayBack)));
    ASSERT_TRUE(joiner.waitScreen(mainShown, "main_end"));
    joiner.exit();
}

TEST(NetPlayFlow, AHostLeavingItsLobbySendsTheClientBackWithTheMessage)
{
    LanPair pair;
    LanSide &host = pair.host, &joiner = pair.joiner;
    ASSERT_TRUE(pair.meetInLobby());

    // The host's "QT": the client is back on the LAN screen with a message.
    ASSERT_TRUE(host.game.click(lobbyWidget(kQuit, 1)));
    ASSERT_TRUE(host.waitScreen(lanShown, "host_left"));
    const auto told = [](const Frame& f) {
        const glm::vec2 c = lanWidget(kMessage);
        return lanShown(f) && f.lit(int(c.x) - 175, int(c.y) - 10, int(c.x) + 175, int(c.y) + 10) > 100;
    };
    ASSERT_TRUE(joiner.waitScreen(told, "host_left"));

    for (LanSide* side : {&host, &joiner}) {
        ASSERT_TRUE(side->game.click(lanWidget(kBack)));
        ASSERT_TRUE(side->waitScreen(mainShown, "main_after"));
        side->exit();
    }
}

// Escape while a long recording is checked stops the check and leads back
// to the replay screen; the program goes on. The program is held while Watch
// is clicked and Escape pressed, so both wait in its queue: the check the
// click starts meets the key at its first look, however fast the machine.
TEST(NetPlayFlow, EscapeWhileALongRecordingIsCheckedGoesBackToTheReplayScreen)
{
    LanSide viewer("viewer", 0);
    writeLongRecording(viewer.game.folder() / "Replays/long.replay", 16u << 20);
    ASSERT_TRUE(viewer.game.display().ok());
    ASSERT_TRUE(viewer.game.start());
    ASSERT_TRUE(viewer.waitScreen(mainShown, "main", walk::kStart));
    ASSERT_TRUE(viewer.chooseFirstRecording());
    ASSERT_TRUE(viewer.game.freeze());
    const bool made = viewer.game.click(replayWidget(kWatch)) && viewer.game.key("Escape");
    ASSERT_TRUE(viewer.game.thaw());
    ASSERT_TRUE(made);
    // Held, its window kept the last frame. Running on, it draws at most one
    // frame before it takes the click and the key; after them the replay
    // screen's turning design keeps the window changing.
    Frame previous = viewer.game.capture();
    int changes = 0;
    ASSERT_TRUE(viewer.waitScreen(
        [&](const Frame& f) {
            if (f.differing(previous, 0, 0, f.width, f.height) > 0)
                ++changes;
            previous = f;
            return changes >= 3 && replayScreenShown(f);
        },
        "replays_after_escape"));
    ASSERT_TRUE(viewer.game.click(replayWidget(kReplayBack)));
    ASSERT_TRUE(viewer.waitScreen(mainShown, "main_end"));
    ASSERT_TRUE(viewer.game.click(mainButton(7)));
    const ChildResult r = viewer.game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the check was stopped at record 1\n"), std::string::npos) << r.err;
}
