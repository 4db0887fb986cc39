// An online host and a joining player, each a process on the game's net
// code, meet through the stand-in lobby server on loopback.
#include <algorithm>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/online/Lobby.h"
#include "support/ChildProcess.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace {

// The number after `label` in the text; 0 when absent.
int numberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
}

// Seconds a child may take to show what a step waits for before the test
// gives up on it: a bound for a failure, far above what a slow, busy machine
// takes.
constexpr int kPatience = 120;

bool mentions(const std::string& text, const std::string& word)
{
    return std::regex_search(text, std::regex("\\b" + word + "\\b"));
}

} // namespace

TEST(OnlineStandIn, AHostAndAJoinerMeetThroughTheLobbyServer)
{
    TempDir dir;
    const std::string password = "swordfish";
    RunningChild lobby(KORV_LOBBYSERVER, {"0"}, dir.path());
    ASSERT_TRUE(lobby.waitForOutput("listening on port ", kPatience));
    ASSERT_TRUE(lobby.waitForOutput("\n", kPatience));
    const std::string port = std::to_string(numberAfter(lobby.out(), "listening on port "));

    RunningChild host(testProgram("online_peer"), {"host", port, "Alpha", password, "4"}, dir.path());
    ASSERT_TRUE(host.waitForOutput("hosting on port ", 15)) << host.out();
    ASSERT_TRUE(lobby.waitForOutput("game 1 \"Alpha\" 1/4", kPatience)) << lobby.out();

    RunningChild joiner(testProgram("online_peer"), {"join", port, "Bob", "guess", password}, dir.path());
    ASSERT_TRUE(joiner.waitForOutput("joined as player 2", 20)) << joiner.out();
    EXPECT_NE(joiner.out().find("game Alpha 1/4 lock"), std::string::npos) << joiner.out();
    EXPECT_NE(joiner.out().find("message Bad Password"), std::string::npos) << joiner.out();
    ASSERT_TRUE(host.waitForOutput("players 2", kPatience)) << host.out();

    // Nobody the lobby server did not introduce gets into the online host.
    {
        GameNet net;   // ENet for the raw peer
        RawHost stranger(false);
        stranger.connect(uint16_t(numberAfter(host.out(), "hosting on port ")), 3);
        EXPECT_TRUE(pumpUntil({&stranger}, [&] { return !stranger.disconnects.empty(); }, 20000, false));
        EXPECT_EQ(stranger.disconnects, std::vector<uint32_t>{kRefused});
    }

    // The host leaves: its game leaves the joiner's list.
    kill(host.pid(), SIGTERM);
    EXPECT_TRUE(joiner.waitForOutput("game gone", kPatience)) << joiner.out();
    const ChildResult h = host.finish(kPatience);
    const ChildResult j = joiner.finish(kPatience);
    kill(lobby.pid(), SIGTERM);
    const ChildResult l = lobby.finish(kPatience);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(j.status, 0);
    EXPECT_NE(l.out.find("game 1 withdrawn"), std::string::npos) << l.out;

    // Neither the password nor its hash shows anywhere.
    const uint16_t hash = pjwPassHash(password);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", unsigned(hash));
    for (const std::string& text : {h.out, h.err, j.out, j.err, l.out, l.err}) {
        EXPECT_EQ(text.find(password), std::string::npos) << text;
        EXPECT_FALSE(mentions(text, std::to_string(hash))) << text;
        EXPECT_FALSE(mentions(text, hex)) << text;
    }
}

// Stopped by either signal, the stand-in tells its players it shut down: the
// client says the lobby server closed the connection at once, rather than
// that it stopped answering once its connection times out. It ends cleanly.
TEST(OnlineStandIn, StoppedItTellsItsPlayersItShutDown)
{
    TempDir dir;
    {
        ScopedCwd data(std::string(KORV_SOURCE_DIR) + "/data");
        loadLocal("en");
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunningChild lobby(KORV_LOBBYSERVER, {"0"}, dir.path());
        ASSERT_TRUE(lobby.waitForOutput("listening on port ", kPatience));
        ASSERT_TRUE(lobby.waitForOutput("\n", kPatience));
        GameNet net;
        NetRecorder screens;
        gameOptions.setString("LOBBY_PORT", std::to_string(numberAfter(lobby.out(), "listening on port ")));
        ASSERT_TRUE(lobbyConnect("127.0.0.1"));
        ASSERT_TRUE(lobby.waitForOutput("peer 1 connected", kPatience)) << lobby.out();

        kill(lobby.pid(), signal);
        EXPECT_TRUE(pumpUntil({}, [&] { return !screens.messages.empty(); }, kPatience * 1000));
        EXPECT_EQ(screens.messages, std::vector<std::string>{getLocalText("DC3")});
        const ChildResult ended = lobby.finish(kPatience);
        EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
    }
    localOptions.clear();
}

namespace {

// How many connections of our client to the game host at that port on
// loopback are being ended.
int endingTo(uint16_t port)
{
    std::lock_guard hold(netLock());
    const ENetHost* h = client.load();
    int ending = 0;
    for (const ENetPeer* p = h->peers; p < h->peers + h->peerCount; ++p)
        if (p->address.port == port &&
            (p->state == ENET_PEER_STATE_DISCONNECT_LATER || p->state == ENET_PEER_STATE_DISCONNECTING ||
             p->state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT || p->state == ENET_PEER_STATE_ZOMBIE))
            ++ending;
    return ending;
}

// Whether the lobby state the game host sent shows our own row.
bool inLobbyAs(const std::string& name)
{
    return netWorld && thisPlayer >= 1 && thisPlayer < netWorld->playerCount() &&
           netWorld->getPlayer(thisPlayer)->name == name;
}

} // namespace

// Four copies of the game on one machine, as a household behind one router:
// one hosts an online game, and the others leave it and join it again, the
// two helpers 0.1 to 1 s after each leave and this test as soon as its
// leave is taken. Every join lands; none ends in a connection the host
// has forgotten. The punch-through meets both the joiner's dial and the
// host's, and the joiner ends the second at once: ended gracefully, a host
// that took its end while that connection was still being made never
// acknowledged it, and the end, sent again for seconds, could end the next
// join's connection from the same port.
TEST(OnlineStandIn, PlayersBehindOneAddressLeaveAndJoinAgainAndEveryJoinLands)
{
    constexpr int kJoins = 30;
    TempDir dir;
    const std::string password = "household";
    RunningChild lobby(KORV_LOBBYSERVER, {"0"}, dir.path());
    ASSERT_TRUE(lobby.waitForOutput("listening on port ", kPatience));
    ASSERT_TRUE(lobby.waitForOutput("\n", kPatience));
    const std::string port = std::to_string(numberAfter(lobby.out(), "listening on port "));
    RunningChild host(testProgram("online_peer"), {"host", port, "Alpha", password, "8"}, dir.path());
    ASSERT_TRUE(host.waitForOutput("hosting on port ", kPatience)) << host.out();
    ASSERT_TRUE(host.waitForOutput("\n", kPatience, host.out().find("hosting on port ")));
    const uint16_t hostPort = uint16_t(numberAfter(host.out(), "hosting on port "));
    ASSERT_TRUE(lobby.waitForOutput("game 1 \"Alpha\" 1/8", kPatience)) << lobby.out();

    RunningChild cara(testProgram("online_peer"), {"loop", port, "Cara", password, std::to_string(kJoins)},
                      dir.path());
    RunningChild dana(testProgram("online_peer"), {"loop", port, "Dana", password, std::to_string(kJoins)},
                      dir.path());
    {
        GameNet net;
        NetRecorder screens;
        gameOptions.setString("LOBBY_PORT", port);
        ASSERT_TRUE(lobbyConnect("127.0.0.1"));
        sendPacket(lobbyPeer.load(), makeStringPacket(0, "Bob"));
        onlineHosts.clear();
        ASSERT_TRUE(pumpUntil({}, [] { return !onlineHosts.empty(); }, kPatience * 1000));
        const int gameId = onlineHosts.begin()->second.gameID;
        const auto introduced = [&] {
            return std::find(screens.events.begin(), screens.events.end(), 6) != screens.events.end();
        };
        for (int n = 1; n <= kJoins; ++n) {
            SCOPED_TRACE(n);
            screens.events.clear();
            requestJoin(gameId, pjwPassHash(password));
            ASSERT_TRUE(pumpUntil({}, [&] { return introduced() || !screens.messages.empty(); }, kPatience * 1000));
            ASSERT_EQ(screens.messages, std::vector<std::string>{});
            netWorld = new World(false);
            sendPacket(clientPeer.load(), makeStringPacket(0, "Bob"));
            EXPECT_TRUE(pumpUntil({}, [&] { return inLobbyAs("Bob") || !screens.messages.empty(); },
                                  kPatience * 1000));
            EXPECT_EQ(screens.messages, std::vector<std::string>{});
            EXPECT_EQ(endingTo(hostPort), 0);
            // The player leaves, as the game's own leave does; the next join
            // waits until the host has taken the leave.
            resetHosts();
            delete netWorld;
            netWorld = nullptr;
            ASSERT_TRUE(pumpUntil({}, [&] { return endingTo(hostPort) == 0; }, kPatience * 1000));
            if (HasFailure())
                break;
        }
    }
    for (RunningChild* other : {&cara, &dana})
        EXPECT_TRUE(other->waitForOutput("landed ", kPatience)) << other->out();
    const ChildResult c = cara.finish(kPatience);
    const ChildResult d = dana.finish(kPatience);
    EXPECT_NE(c.out.find("landed " + std::to_string(kJoins) + " of"), std::string::npos) << c.out;
    EXPECT_NE(d.out.find("landed " + std::to_string(kJoins) + " of"), std::string::npos) << d.out;
    kill(host.pid(), SIGTERM);
    kill(lobby.pid(), SIGTERM);
    EXPECT_EQ(host.finish(kPatience).status, 0);
    EXPECT_EQ(lobby.finish(kPatience).status, 0);
}
