// An online host and a joining player, each a process on the game's net
// code, meet through the stand-in lobby server on loopback.
#include <algorithm>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/online/Lobby.h"
#include "net/online/LobbyServer.h"
#include "support/ChildProcess.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace {

using Bytes = std::vector<uint8_t>;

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
// leave is taken and the lobby server's pace of joins lets it ask. Every join lands; none ends in a connection the host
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
    testing::internal::CaptureStderr();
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
        // Past its burst the lobby server takes one join each kJoinEveryMs of
        // its own clock: a machine joining again at once outruns it (a person
        // never does), so past the burst a join waits that long after the
        // answer to the one before, which came after the server had taken it.
        uint32_t lastAnswer = 0;
        for (int n = 1; n <= kJoins; ++n) {
            SCOPED_TRACE(n);
            screens.events.clear();
            if (n > int(kJoinBurst))
                pumpUntil({}, [&] { return SDL_GetTicks() - lastAnswer >= kJoinEveryMs; }, kPatience * 1000);
            requestJoin(gameId, pjwPassHash(password));
            ASSERT_TRUE(pumpUntil({}, [&] { return introduced() || !screens.messages.empty(); }, kPatience * 1000));
            ASSERT_EQ(screens.messages, std::vector<std::string>{});
            lastAnswer = SDL_GetTicks();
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
    const std::string ownErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(c.out.find("landed " + std::to_string(kJoins) + " of"), std::string::npos) << c.out;
    EXPECT_NE(d.out.find("landed " + std::to_string(kJoins) + " of"), std::string::npos) << d.out;
    // The host's dial reaches each of them whole, or is ended before it is
    // sent: none is left half made at a player, whose next joins would take
    // the host's dials for strangers crowding its slots and refuse them. (A
    // dial that comes after its player has left is refused as unexpected.)
    for (const std::string* err : {&c.err, &d.err, &ownErr})
        EXPECT_EQ(err->find("not joined from one address"), std::string::npos) << *err;
    kill(host.pid(), SIGTERM);
    kill(lobby.pid(), SIGTERM);
    EXPECT_EQ(host.finish(kPatience).status, 0);
    EXPECT_EQ(lobby.finish(kPatience).status, 0);
}

// Twenty clients of the lobby server each ask to join an online game forty
// times at once: the lobby server introduces each one's burst (hundreds of
// introductions in all) and refuses the rest, each refusal answered. A
// player then joins at once, and one who asks too often is told so.
TEST(OnlineStandIn, AFloodOfJoinsIsPacedAndAnHonestJoinStillLands)
{
    constexpr int kFlooders = 20;
    constexpr int kAsks = 40;
    static_assert(kAsks > int(kJoinBurst));
    TempDir dir;
    const std::string password = "flood";
    RunningChild lobby(KORV_LOBBYSERVER, {"0"}, dir.path());
    ASSERT_TRUE(lobby.waitForOutput("listening on port ", kPatience));
    ASSERT_TRUE(lobby.waitForOutput("\n", kPatience));
    const int lobbyPort = numberAfter(lobby.out(), "listening on port ");
    RunningChild host(testProgram("online_peer"), {"host", std::to_string(lobbyPort), "Alpha", password, "4"},
                      dir.path());
    ASSERT_TRUE(host.waitForOutput("hosting on port ", kPatience)) << host.out();
    ASSERT_TRUE(lobby.waitForOutput("game 1 \"Alpha\" 1/4", kPatience)) << lobby.out();

    GameNet net;
    {
        ScopedCwd data(std::string(KORV_SOURCE_DIR) + "/data");
        loadLocal("en");
    }
    std::vector<std::unique_ptr<RawHost>> flooders;
    std::vector<RawHost*> raws;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.push_back(std::make_unique<RawHost>(false));
        raws.push_back(flooders.back().get());
        raws.back()->connect(uint16_t(lobbyPort), 0);
    }
    ASSERT_TRUE(pumpUntil(raws, [&] {
        return std::all_of(raws.begin(), raws.end(), [](const RawHost* r) { return !r->connected.empty(); });
    }));
    ByteWriter ask;
    ask.u8(20);
    ask.u32(pjwPassHash(password));
    ask.u16(1);
    ask.u16(0);
    for (RawHost* r : raws) {
        r->send(r->connected[0], Bytes{0, 'f', 0});
        for (int n = 0; n < kAsks; ++n)
            r->send(r->connected[0], ask.data());
    }
    // Every ask answered: an introduction or a refusal.
    const auto answers = [](const RawHost* r) {
        return std::count_if(r->received.begin(), r->received.end(), [](const Bytes& b) { return b[0] == 20; });
    };
    ASSERT_TRUE(pumpUntil(raws, [&] {
        return std::all_of(raws.begin(), raws.end(), [&](const RawHost* r) { return answers(r) == kAsks; });
    }));
    const Bytes paced{20, 0, 0, 0, 0, uint8_t(kJoinsTooOften), 0, 0, 0};
    int introduced = 0;
    for (const RawHost* r : raws) {
        const auto refused = std::count(r->received.begin(), r->received.end(), paced);
        EXPECT_GT(refused, 0);
        introduced += int(answers(r) - refused);
    }
    EXPECT_GE(introduced, kFlooders * int(kJoinBurst));

    // A player joins while the flood's connections are still about.
    NetRecorder screens;
    gameOptions.setString("LOBBY_PORT", std::to_string(lobbyPort));
    ASSERT_TRUE(lobbyConnect("127.0.0.1"));
    sendPacket(lobbyPeer.load(), makeStringPacket(0, "Bob"));
    onlineHosts.clear();
    ASSERT_TRUE(pumpUntil(raws, [] { return !onlineHosts.empty(); }));
    requestJoin(onlineHosts.begin()->second.gameID, pjwPassHash(password));
    ASSERT_TRUE(pumpUntil(raws, [&] {
        return std::find(screens.events.begin(), screens.events.end(), 6) != screens.events.end() ||
               !screens.messages.empty();
    }));
    ASSERT_EQ(screens.messages, std::vector<std::string>{});
    netWorld = new World(false);
    sendPacket(clientPeer.load(), makeStringPacket(0, "Bob"));
    EXPECT_TRUE(pumpUntil(raws, [&] { return inLobbyAs("Bob") || !screens.messages.empty(); }));
    EXPECT_TRUE(host.waitForOutput("players 2", kPatience)) << host.out();
    resetHosts();
    delete netWorld;
    netWorld = nullptr;

    // Asking far past the pace at once: told to wait.
    screens.messages.clear();
    for (int n = 0; n < kAsks; ++n)
        requestJoin(200, 0);
    EXPECT_TRUE(pumpUntil(raws, [&] { return screens.messages.size() == size_t(kAsks); }));
    ASSERT_FALSE(screens.messages.empty());
    EXPECT_EQ(screens.messages.back(), getLocalText("JTO"));
    EXPECT_FALSE(getLocalText("JTO").empty());
    localOptions.clear();

    kill(host.pid(), SIGTERM);
    kill(lobby.pid(), SIGTERM);
    EXPECT_EQ(host.finish(kPatience).status, 0);
    const ChildResult l = lobby.finish(kPatience);
    EXPECT_EQ(l.status, 0);
    EXPECT_NE(l.out.find("joins asked too often; refused"), std::string::npos) << l.out.substr(0, 2000);
}
