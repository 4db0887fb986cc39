// End to end: two programs meet through the online lobby server's stand-in on
// loopback, each on an X server of its own: one hosts a game with a password,
// the other finds it with the lock, is refused with a wrong password and
// joins with the right one.
#include <csignal>
#include <functional>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/MenuPoints.h"
#include "support/ChildProcess.h"
#include "support/ReservedPort.h"

using namespace menupoints;

namespace {

// The online screen's left column: game name, password, "Host Game", "BK",
// the message line.
enum OnlineWidget { kGameName, kPassword, kHostGame, kLeave, kOnlineMessage };
glm::vec2 onlineWidget(int index)
{
    const float w = float(menus::onlineColumnWidth(kW)), h30 = float(menus::onlineFieldHeight(kH)), h = float(menus::buttonHeight(kH));
    return laidOut(3, w, {{w, h30}, {w, h30}, {w, h}, {w, h}, {w, h30}})[size_t(index)];
}
// The game name's and the password's fields.
glm::vec2 onlineFieldSize()
{
    return {float(menus::onlineColumnWidth(kW)), float(menus::onlineFieldHeight(kH))};
}

// A row of the game list: the lock's square, the label, "Join".
const int kRowH = std::min(kH / 25, 50);
glm::vec2 joinButton(int row)
{
    const int left = menus::onlineColumnWidth(kW), join = (kW - left) / 4;
    return {float(kW - join / 2), float(row * kRowH + kRowH / 2)};
}

bool onlineShown(const Frame& f)
{
    const float half = float(menus::onlineColumnWidth(kW)) / 2.0f;
    return buttonAt(f, onlineWidget(kHostGame), half) && buttonAt(f, onlineWidget(kLeave), half) && !lobbyShown(f);
}

// The online list's first row: a game with its "Join".
bool gameListed(const Frame& f)
{
    const int x0 = menus::onlineColumnWidth(kW);
    return onlineShown(f) && buttonAt(f, joinButton(0), float((kW - x0) / 4) / 2.0f);
}

// The same with its lock drawn.
bool lockedGameListed(const Frame& f)
{
    const int x0 = menus::onlineColumnWidth(kW);
    return gameListed(f) && f.lit(x0, 0, x0 + kRowH, kRowH) > kRowH * kRowH / 4;
}

bool messageShown(const Frame& f)
{
    const glm::vec2 c = onlineWidget(kOnlineMessage);
    return onlineShown(f) && f.lit(int(c.x) - 60, int(c.y) - 8, int(c.x) + 60, int(c.y) + 8) > 30;
}

// The LAN screen's message line.
Band lanMessageBand()
{
    const glm::vec2 c = lanWidget(kMessage);
    return {int(c.x) - 175, int(c.y) - 10, int(c.x) + 175, int(c.y) + 10};
}

// The LAN screen with a message on its last line.
bool lanMessageShown(const Frame& f)
{
    const Band b = lanMessageBand();
    return lanShown(f) && f.lit(b.x0, b.y0, b.x1, b.y1) > 100;
}

// Two LAN screens tell the same message (its text drawn alike in both).
bool sameLanMessage(const Frame& a, const Frame& b)
{
    const Band m = lanMessageBand();
    return a.differing(b, m.x0, m.y0, m.x1, m.y1) < 20;
}

// The stand-in for the online lobby server on `port`, its port read from what
// it prints; 0 when it did not start.
int startLobbyServer(std::unique_ptr<RunningChild>& server, const TempDir& dir, int port)
{
    server = std::make_unique<RunningChild>(KORV_LOBBYSERVER, std::vector<std::string>{std::to_string(port)}, dir.path());
    std::string why;
    if (!server->waitForOutput("listening on port ", walk::kStart, 0, &why)) {
        ADD_FAILURE() << "the lobby server did not start: " << why << "\n" << server->err();
        return 0;
    }
    const size_t at = server->out().find("listening on port ") + 18;
    return std::stoi(server->out().substr(at));
}

struct OnlineSide {
    OnlineSide(const std::string& name, int lobbyPort)
        : name(name), game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" +
                               std::to_string(lobbyPort) + "\n", kW, kH, name)
    {
    }
    bool start()
    {
        const testing::AssertionResult ok = game.start();
        EXPECT_TRUE(ok);
        return ok;
    }
    bool waitScreen(const std::function<bool(const Frame&)>& shown, const std::string& shot,
                    walk::Work limit = walk::kStep, Frame* shownFrame = nullptr)
    {
        const testing::AssertionResult ok = game.waitFor(shown, limit, shownFrame, shot);
        game.screenshot("e2e_online_" + name + "_" + shot);
        EXPECT_TRUE(ok);
        return ok;
    }
    bool toOnline(const std::string& player)
    {
        return waitScreen([](const Frame& f) { return screenOf(f) == "main"; }, "main", walk::kStart) &&
               game.click(mainButton(1)) && waitScreen(lanShown, "lan") &&
               typeInto(lanWidget(kName), lanWidgetSize(), player, "the name field") &&
               game.click(lanWidget(kOnline)) && waitScreen(onlineShown, "online");
    }
    // Types into a field: its caret shown, then the whole text.
    bool typeInto(glm::vec2 centre, glm::vec2 size, const std::string& text, const std::string& what)
    {
        const testing::AssertionResult ok = typeIntoField(game, centre, size, text, what);
        EXPECT_TRUE(ok) << name;
        return ok;
    }
    // From the online screen: its game list's first game joined, both
    // lobbies listing both players.
    bool joinFirstGame(OnlineSide& host, const std::string& shot)
    {
        return waitScreen(gameListed, shot + "_list") && game.click(joinButton(0)) &&
               waitScreen(lobbyWithRows(2), shot) && host.waitScreen(lobbyWithRows(2), shot);
    }
    // From the LAN screen: "BK", the main menu's "EX", and a clean end.
    void leaveAndExit()
    {
        ASSERT_TRUE(game.click(lanWidget(kBack)));
        ASSERT_TRUE(waitScreen([](const Frame& f) { return screenOf(f) == "main"; }, "main_after"));
        ASSERT_TRUE(game.click(mainButton(7)));
        const ChildResult r = game.finish(walk::kStep);
        EXPECT_EQ(r.status, 0) << name << r.out << r.err;
    }
    std::string name;
    GameDriver game;
};

/**
 * The lobby server stand-in on a port of its own, which it can take again
 * once it is lost, and two games that meet through it: Vega hosts an online
 * game, Rigel joins it from the game list.
 */
struct OnlineMeeting {
    OnlineMeeting()
        : port(reserved.number() ? startLobbyServer(server, serverDir, reserved.number()) : 0), host("host", port),
          joiner("client", port)
    {
    }
    // Both games started and in the host's lobby, both rows listed.
    bool meet()
    {
        EXPECT_GT(port, 0) << (server ? server->out() : std::string("no port to be had"));
        return port > 0 && host.start() && joiner.start() && host.toOnline("Vega") &&
               host.game.click(onlineWidget(kHostGame)) && host.waitScreen(lobbyWithRows(1), "lobby_alone") &&
               joiner.toOnline("Rigel") && joiner.joinFirstGame(host, "lobby");
    }
    ReservedPort reserved;
    TempDir serverDir;
    std::unique_ptr<RunningChild> server;
    int port;
    OnlineSide host, joiner;
};

} // namespace

TEST(NetOnlineFlow, HostWithAPasswordAndJoinThroughTheLobbyServer)
{
    TempDir serverDir;
    RunningChild server(KORV_LOBBYSERVER, {"0"}, serverDir.path());
    std::string why;
    ASSERT_TRUE(server.waitForOutput("listening on port ", walk::kStart, 0, &why)) << why << server.err();
    const size_t at = server.out().find("listening on port ") + 18;
    const int port = std::stoi(server.out().substr(at));
    ASSERT_GT(port, 0);

    OnlineSide host("host", port), joiner("client", port);
    ASSERT_TRUE(host.game.start());
    ASSERT_TRUE(joiner.game.start());
    ASSERT_TRUE(host.toOnline("Vega"));
    ASSERT_TRUE(host.typeInto(onlineWidget(kGameName), onlineFieldSize(), "Alpha", "the game name's field"));
    ASSERT_TRUE(host.typeInto(onlineWidget(kPassword), onlineFieldSize(), "abc", "the password's field"));
    host.game.screenshot("e2e_online_host_host_typed");
    ASSERT_TRUE(host.game.click(onlineWidget(kHostGame)));
    ASSERT_TRUE(host.waitScreen(lobbyWithRows(1), "lobby_alone"));

    ASSERT_TRUE(joiner.toOnline("Rigel"));
    ASSERT_TRUE(joiner.waitScreen(lockedGameListed, "list"));

    // A wrong password: "Bad Password", still on the online screen.
    ASSERT_TRUE(joiner.typeInto(onlineWidget(kPassword), onlineFieldSize(), "abd", "the password's field"));
    ASSERT_TRUE(joiner.game.click(joinButton(0)));
    ASSERT_TRUE(joiner.waitScreen(messageShown, "bad_password"));

    // The right one: the wrong one taken away first (its mask as long as
    // the right one's), then typed. Both lobbies list both players.
    const Band password = faceAt(onlineWidget(kPassword), onlineFieldSize());
    Frame f;
    ASSERT_TRUE(focusField(joiner.game, onlineWidget(kPassword), onlineFieldSize(), "the password's field", f));
    ASSERT_TRUE(joiner.game.sendUntilShown(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (!joiner.game.key("BackSpace"))
                    return false;
            return true;
        },
        textShrunkIn(f, password), walk::kStep, "the password's field cleared", &f));
    ASSERT_TRUE(joiner.game.sendUntilShown([&] { return joiner.game.type("abc"); }, textGrownIn(f, password),
                                           walk::kStep, "\"abc\" in the password's field"));
    ASSERT_TRUE(joiner.game.click(joinButton(0)));
    ASSERT_TRUE(joiner.waitScreen(lobbyWithRows(2), "lobby"));
    ASSERT_TRUE(host.waitScreen(lobbyWithRows(2), "lobby"));

    // Out again: each lobby's "QT" leads back to the online screen.
    for (OnlineSide* side : {&joiner, &host}) {
        ASSERT_TRUE(side->game.click(lobbyWidget(kQuit, 1)));
        ASSERT_TRUE(side->waitScreen(onlineShown, "online_after"));
        ASSERT_TRUE(side->game.click(onlineWidget(kLeave)));
        ASSERT_TRUE(side->waitScreen([](const Frame& f) { return screenOf(f) == "main"; }, "main_after"));
        ASSERT_TRUE(side->game.click(mainButton(7)));
        const ChildResult r = side->game.finish(walk::kStep);
        EXPECT_EQ(r.status, 0) << side->name << r.out << r.err;
        // Neither the password nor its hash in anything the game printed.
        EXPECT_EQ(r.out.find("abc"), std::string::npos) << side->name;
        EXPECT_EQ(r.err.find("abc"), std::string::npos) << side->name;
    }
    const ChildResult s = server.stop();
    EXPECT_EQ(s.out.find("abc"), std::string::npos);
}

// The lobby server lost while a host and a client sit in an online game's
// lobby: the host leaves its game, and the client is told of both losses,
// the game host's and the server's, in the order they reach it. Either way
// each ends on the LAN screen with the server's reason, the game between
// them ended with it, and the client's menu, taking both in one pass, does
// not leave that screen for the main menu. The server back, the client
// joins the host's next game.
TEST(NetOnlineFlow, LosingTheLobbyServerInAGamesLobbyEndsTheGameThenTheNextJoinWorks)
{
    OnlineMeeting m;
    ASSERT_TRUE(m.meet());
    std::unique_ptr<RunningChild>& server = m.server;
    OnlineSide &host = m.host, &joiner = m.joiner;

    // The host's leave first, then the server's loss (killed, it says
    // nothing: both time out on it). The client's network takes both while
    // its menu is held, which then applies them in one pass.
    ASSERT_TRUE(joiner.game.holdScreen());
    size_t from = joiner.game.outputSoFar();
    ASSERT_TRUE(host.game.click(lobbyWidget(kQuit, 1)));
    ASSERT_TRUE(host.waitScreen(onlineShown, "online_left"));
    ASSERT_TRUE(joiner.game.waitForOutput("disconnect 6.", walk::kStep, from));
    from = joiner.game.outputSoFar();
    kill(server->pid(), SIGKILL);
    server->finish(walk::kStep);
    ASSERT_TRUE(joiner.game.waitForOutput("disconnect 0.", walk::kStep, from));
    ASSERT_TRUE(joiner.game.releaseScreen());
    Frame timedOut, seen;
    ASSERT_TRUE(host.waitScreen(lanMessageShown, "server_lost", walk::kStep, &timedOut));
    ASSERT_TRUE(joiner.waitScreen(lanMessageShown, "server_lost", walk::kStep, &seen));
    EXPECT_TRUE(sameLanMessage(timedOut, seen)) << "the client does not tell the server's time-out";

    // The server back on its port: the host hosts again, the client joins.
    ASSERT_EQ(startLobbyServer(server, m.serverDir, m.port), m.port) << server->out();
    for (OnlineSide* side : {&host, &joiner}) {
        ASSERT_TRUE(side->game.click(lanWidget(kOnline)));
        ASSERT_TRUE(side->waitScreen(onlineShown, "online_again"));
    }
    ASSERT_TRUE(host.game.click(onlineWidget(kHostGame)));
    ASSERT_TRUE(host.waitScreen(lobbyWithRows(1), "lobby_alone_again"));
    ASSERT_TRUE(joiner.joinFirstGame(host, "lobby_again"));

    // The server's loss first, then the host's leave: the server closes
    // every connection as it ends while the client is stopped, the host
    // leaves its game on that, and the client, let go, finds the server's
    // close ahead of the host's leave.
    ASSERT_TRUE(joiner.game.freeze());
    kill(server->pid(), SIGTERM);
    server->finish(walk::kStep);
    Frame closed;
    ASSERT_TRUE(host.waitScreen(lanMessageShown, "server_closed", walk::kStep, &closed));
    ASSERT_TRUE(joiner.game.thaw());
    ASSERT_TRUE(joiner.waitScreen(lanMessageShown, "server_closed", walk::kStep, &seen));
    EXPECT_TRUE(sameLanMessage(closed, seen)) << "the client does not tell the server's close";
    // The two reasons read apart.
    EXPECT_FALSE(sameLanMessage(timedOut, closed));

    for (OnlineSide* side : {&joiner, &host})
        side->leaveAndExit();
}

// An online game played through: the joiner's ready shows on the host, the
// host's ready starts the game on both, and each leaves by its in-game menu
// for the score screen and, the lobby server left when the game began, the
// LAN screen.
TEST(NetOnlineFlow, AnOnlineGamePlaysThroughAndBothLeave)
{
    OnlineMeeting m;
    ASSERT_TRUE(m.meet());
    std::unique_ptr<RunningChild>& server = m.server;
    OnlineSide &host = m.host, &joiner = m.joiner;

    const Frame unready = host.game.capture();
    ASSERT_TRUE(joiner.game.click(lobbyWidget(kBegin, 1)));
    ASSERT_TRUE(host.waitScreen(secondRowChanged(unready), "client_ready"));
    ASSERT_TRUE(host.game.click(lobbyWidget(kBegin, 1)));
    const auto terrain = [](const Frame& f) { return hudShown(f) && f.lit(0, 0, kW, kH / 2) > kW * kH / 8; };
    for (OnlineSide* side : {&host, &joiner})
        ASSERT_TRUE(side->waitScreen(terrain, "game", walk::kLoad)) << side->name;

    for (OnlineSide* side : {&joiner, &host}) {
        const Frame before = side->game.capture();
        ASSERT_TRUE(side->game.key("Escape"));
        ASSERT_TRUE(side->waitScreen(gameMenuShown(before), "game_menu"));
        ASSERT_TRUE(side->game.click(gameMenuWidget(2)));
        ASSERT_TRUE(side->waitScreen(scoreShown, "score"));
    }
    for (OnlineSide* side : {&joiner, &host}) {
        ASSERT_TRUE(side->game.click(acceptButton()));
        ASSERT_TRUE(side->waitScreen(lanShown, "lan_after"));
        side->leaveAndExit();
    }
    kill(server->pid(), SIGTERM);
    server->finish(walk::kStep);
}
