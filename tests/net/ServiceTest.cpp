// The network host and its threads on loopback: who may connect, what a lost
// connection shows, and how a host stands up to a hostile client.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include "engine/ByteStream.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/Recycle.h"
#include "net/Admission.h"
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "support/ChildProcess.h"
#include "support/NetPackets.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"
#include "support/TempDir.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t serverPort()
{
    return server.load()->address.port;
}

// The port of the client host (the program's own).
uint16_t ownPort()
{
    std::lock_guard hold(netLock());
    ENetAddress own{};
    enet_socket_get_address(client.load()->socket, &own);
    return own.port;
}

// How many packets the host's console lines say it refused for the reason
// (every reason when empty), in an address's lines and in those that fold
// the lines of many addresses past the host's pace in all.
size_t refusedIn(const std::string& err, const std::string& reason)
{
    size_t n = 0;
    const std::string mark = reason.empty() ? " packets refused: " : reason + " x";
    for (size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1))
        n += std::stoul(reason.empty() ? err.substr(err.rfind(": ", at) + 2) : err.substr(at + mark.size()));
    return n;
}

// How many connections the host's console lines say it cut off for the
// reason: one a line, or as many as a line for several names.
size_t cutOffIn(const std::string& err, const std::string& why)
{
    size_t n = 0;
    for (size_t at = err.find(why + "; disconnected"); at != std::string::npos;
         at = err.find(why + "; disconnected", at + 1))
        ++n;
    for (size_t at = err.find(" connections disconnected: "); at != std::string::npos;
         at = err.find(" connections disconnected: ", at + 1)) {
        const size_t named = err.find(why + " x", at);
        if (named != std::string::npos && named < err.find('\n', at))
            n += std::stoul(err.substr(named + why.size() + 2));
    }
    return n;
}

// Whether the server has made the connection the raw peer dialled (both
// ends of a connection have its connect id).
bool serverMade(const ENetPeer* dialled)
{
    std::lock_guard hold(netLock());
    const ENetHost* host = server.load();
    for (const ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (p->connectID == dialled->connectID && p->state == ENET_PEER_STATE_CONNECTED)
            return true;
    return false;
}

// A connection from 127.0.0.1 to the server made and left again; whether
// the host took its end. What the address held back of its lines is told by
// then, if a second of the host's clock has passed since it last went.
bool connectAndLeave()
{
    RawHost c(false);
    ENetPeer* toHost = c.connect(serverPort(), 3);
    // It leaves only once the host has made the connection too: a leave
    // drops what the peer has not sent yet, the acknowledgement that ends
    // the host's handshake among it, and the host then forgets the
    // handshake unseen.
    const bool made =
        pumpUntil({&c}, [&] { return !c.connected.empty() && serverMade(toHost); }, kGiveUpMs, false);
    enet_peer_disconnect(toHost, 0);
    const bool ended =
        made && pumpUntil({&c}, [&] { return !c.disconnects.empty() && inbox::size() > 0; }, kGiveUpMs, false);
    drainInbox();
    return ended;
}

/** The English texts loaded from the game's data, and let go afterwards. */
struct EnglishTexts {
    EnglishTexts()
    {
        ScopedCwd cwd(std::string(KORV_SOURCE_DIR) + "/data");
        loadLocal("en");
    }
    ~EnglishTexts() { localOptions.clear(); }
};

// Our client dials the raw host (a game host of the test's) and waits until
// it is `clientPeer`; the raw host's side of the connection.
ENetPeer* joinHost(RawHost& h)
{
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = h.port();
    punchConnect(a);
    EXPECT_TRUE(pumpUntil({&h}, [&] { return clientPeer.load() != nullptr && !h.connected.empty(); }));
    return h.connected.empty() ? nullptr : h.connected.back();
}

/** A host's network world in the lobby: player 0, the host 1, and clients joining through packet 0. */
struct HostLobby {
    HostLobby()
    {
        world.addPlayer(Player(1, "host", false));
        netWorld = &world;
        theWorld = &world;
        // A client let in hears the lobby at once, as from the game's host.
        hostLobbyHooks().join = [this](const PeerLink& peer, const std::string& name) {
            const int index = world.playerCount();
            Player p(index, name, true);
            p.peer = peer;
            setPeerIndex(peer, index);
            world.addPlayer(p);
            sendPacket(peer, makeLobbyPacket(world.getPlayers(), index, 0, 0, world.maxPlayers, 0));
            ++joins;
        };
        setupServer(0);
    }
    ~HostLobby()
    {
        resetHosts();
        hostLobbyHooks() = HostLobbyHooks();
        netWorld = nullptr;
        theWorld = nullptr;
    }

    // A raw client that connects and joins under that name, each step
    // given up after `ms`; its own peer.
    ENetPeer* join(RawHost& c, const std::string& name, uint32_t ms = kGiveUpMs)
    {
        ENetPeer* toHost = c.connect(serverPort(), 3);
        const int before = world.playerCount();
        EXPECT_TRUE(pumpUntil({&c}, [&] { return !c.connected.empty(); }, ms));
        Bytes packet{0};
        packet.insert(packet.end(), name.begin(), name.end());
        packet.push_back(0);
        c.received.clear();
        c.send(toHost, packet);
        EXPECT_TRUE(pumpUntil({&c}, [&] { return world.playerCount() == before + 1; }, ms));
        return toHost;
    }

    GameNet net;
    int joins = 0;
    BluePrint print{"Rover"};   // outlives the world's units
    World world{false};
    NetRecorder screens;
};

} // namespace

TEST(NetConnections, ConnectDataDecidesAndStrangersAreRefused)
{
    GameNet net;
    setupServer(0);
    ASSERT_NE(server.load(), nullptr);
    // Each from an address of its own: what the host has waiting of each,
    // and the line it tells of each, are told apart.
    RawHost seven(true, "127.0.0.7"), zero(true, "127.0.0.8");
    testing::internal::CaptureStdout();
    seven.connect(serverPort(), 7);
    zero.connect(serverPort(), 0);
    EXPECT_TRUE(pumpUntil({&seven, &zero}, [&] { return !seven.disconnects.empty() && !zero.connected.empty(); }));
    // A packet of it queued shows the host has taken its connection before
    // (the refused one may have left a notice in the inbox first).
    if (!zero.connected.empty())
        zero.send(zero.connected[0], Bytes{0, 'z', 0});
    EXPECT_TRUE(pumpUntil({&seven, &zero}, [] { return admission().waitingOf(0x0800007f).first > 0; }, kGiveUpMs,
                          false));
    inbox::clear();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(seven.disconnects, std::vector<uint32_t>{kRefused});
    EXPECT_TRUE(zero.disconnects.empty());
    // Only the one with data 0 reached the accept handler.
    const auto told = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(told("A new client connected from 800007f:"), 1u) << out;
    EXPECT_EQ(told("connected from 700007f"), 0u) << out;
    resetHosts();
    EXPECT_EQ(server.load(), nullptr);

    // The client host answers no connect it did not ask for: a stranger
    // never has a connection of it, not even for a moment.
    NetRecorder screens;
    RawHost lobby, stranger(false);
    connectLobby(lobby);
    stranger.connect(ownPort(), 3);
    stranger.service();
    // On loopback the client host reads a line the lobby server sends after
    // the connect after it too; by the time the line is shown, an answer
    // to the stranger would have gone out.
    const Bytes line{18, 0, 0, 4, 'm', 'a', 'r', 'k', 0};
    lobby.send(lobby.connected[0], line);
    EXPECT_TRUE(pumpUntil({&lobby}, [&] {
        return std::find(screens.calls.begin(), screens.calls.end(), "online chat mark") != screens.calls.end();
    }));
    stranger.service();
    EXPECT_TRUE(stranger.connected.empty());
    EXPECT_TRUE(stranger.disconnects.empty());
    EXPECT_EQ(clientPeer.load(), nullptr);
}

// A client has joined a game host; strangers then flood its own port with
// connects that never go on (sixteen addresses, sixteen each, all its
// slots' worth). It answers none of them, so every connect of its own finds
// a slot: it connects to a lobby server, leaves its game and joins it again.
// Each address's refusals are told at most once a second.
TEST(NetConnections, AClientFloodedWithConnectsAtItsOwnPortStillConnects)
{
    HeldHostClock clock;   // its lines' pace
    GameNet net;
    NetRecorder screens;
    RawHost lobby, game;
    gameOptions.setString("HOST_PORT", std::to_string(game.port()));
    const auto joinGame = [&] {
        Servicing serve({&game});
        return clientConnect("127.0.0.1");
    };
    ASSERT_TRUE(joinGame());   // the client host has its port from here
    TempDir dir;
    RunningChild flood(testProgram("hostile_client"), {std::to_string(ownPort()), "halfopen", "16", "16", "1"},
                       dir.path());
    testing::internal::CaptureStderr();
    const bool read = flood.waitForOutput("sent 256", 60) && pumpUntil({&game}, [] {
        std::lock_guard hold(netLock());
        return client.load()->totalReceivedPackets >= 256;
    }, 60000, false);
    size_t strangers = 0;
    {
        std::lock_guard hold(netLock());
        for (const ENetPeer* p = client.load()->peers; p < client.load()->peers + client.load()->peerCount; ++p)
            strangers += p->state != ENET_PEER_STATE_DISCONNECTED && p != clientPeer.load();
    }
    connectLobby(lobby);
    resetHosts();
    const bool rejoined = joinGame();
    const std::string err = testing::internal::GetCapturedStderr();
    flood.finish(10);
    ASSERT_TRUE(read);
    EXPECT_EQ(strangers, 0u);
    EXPECT_NE(lobbyPeer.load(), nullptr);
    EXPECT_TRUE(rejoined);
    // The host's clock stands still: each address's first refusal is told
    // at once (sixteen lines are within the pace in all), the rest held
    // back for the next second. They count connects, not packets.
    size_t lines = 0;
    for (size_t at = err.find("connections refused: "); at != std::string::npos;
         at = err.find("connections refused: ", at + 1))
        ++lines;
    EXPECT_EQ(err.find("packets refused"), std::string::npos) << err;
    EXPECT_EQ(lines, 16u) << err;
    EXPECT_EQ(refusedIn(err, "a connect nobody here expects"), 16u) << err;
}

// One address connecting again and again is told once a second: the first
// connection at once, the rest counted and named together once the host's
// clock has moved on a second, or as the address goes (that too at most
// once a second). Nine connections in one second, one in the next.
TEST(NetConnections, AnAddresssConnectionsAreToldOnceASecond)
{
    HeldHostClock clock;
    GameNet net;
    setupServer(0);
    ASSERT_NE(server.load(), nullptr);
    testing::internal::CaptureStdout();
    constexpr int kConnections = 10;
    bool all = true;
    for (int i = 1; i < kConnections; ++i)
        all = connectAndLeave() && all;
    clock.step(1000);
    all = connectAndLeave() && all;
    resetHosts();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(all);
    size_t lines = 0, named = 0;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = out.substr(at, end - at);
        if (line.rfind("A new client connected from 100007f:", 0) == 0) {
            ++lines;
            ++named;
        } else if (line.find(" new clients connected from 100007f,") != std::string::npos) {
            ++lines;
            named += std::stoul(line);
        }
    }
    EXPECT_EQ(named, size_t(kConnections)) << out;
    // Each second: a line, and one as the address goes.
    EXPECT_LE(lines, 4u) << out;
}

TEST(NetConnections, ConnectingToNobodyGivesUpAfterSixSeconds)
{
    GameNet net;
    RawHost silent;   // never serviced
    gameOptions.setString("HOST_PORT", std::to_string(silent.port()));
    SteppingNetClock clock;
    EXPECT_FALSE(clientConnect("127.0.0.1"));
    // At the first look of the game's clock at or past six seconds.
    EXPECT_GE(clock.waited(), 6000u);
    EXPECT_LT(clock.waited(), 6000u + SteppingNetClock::kStep);
    EXPECT_EQ(clientPeer.load(), nullptr);
}

TEST(NetConnections, LostConnectionsShowTheirMessages)
{
    GameNet net;
    NetRecorder screens;
    RawHost first, second;
    ENetPeer* fromFirst = joinHost(first);
    ASSERT_NE(fromFirst, nullptr);

    // A second game host (a punch-through partner, which connects to us as
    // we connect to it) is refused with 5.
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = second.port();
    ENetAddress own{};
    {
        std::lock_guard hold(netLock());
        enet_socket_get_address(client.load()->socket, &own);
    }
    testing::internal::CaptureStdout();
    punchConnect(a);
    second.connect(own.port, 3);
    const bool refused = pumpUntil({&first, &second}, [&] { return !second.disconnects.empty(); });
    pumpUntil({&first, &second}, [] { return false; }, 200);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("dup killed"), std::string::npos);
    EXPECT_TRUE(refused);
    EXPECT_NE(std::find(second.disconnects.begin(), second.disconnects.end(), kDuplicateHost), second.disconnects.end());
    EXPECT_EQ(clientPeer.load()->address.port, first.port());
    EXPECT_TRUE(screens.messages.empty());
    EXPECT_TRUE(screens.events.empty());

    // The host removes us: "DC5" and event 8.
    enet_peer_disconnect(fromFirst, kKicked);
    EXPECT_TRUE(pumpUntil({&first}, [&] { return !screens.events.empty(); }));
    EXPECT_EQ(screens.messages, std::vector<std::string>{getLocalText("DC5")});
    EXPECT_EQ(screens.events, std::vector<int>{8});
    EXPECT_EQ(clientPeer.load(), nullptr);
}

TEST(NetConnections, DataFourTellsARefusedJoinFromAFloodKick)
{
    const auto saved = localOptions.properties;
    localOptions.properties["DC7"] = "cut off";
    localOptions.properties["DC8"] = "no room";
    // Before the host's lobby state the client's world holds only the
    // neutral player: a 4 then refuses the join; after it, a 4 cuts it off.
    for (const auto& [players, text] : {std::pair{1, "no room"}, {3, "cut off"}}) {
        SCOPED_TRACE(players);
        GameNet net;
        NetRecorder screens;
        RawHost game;
        ENetPeer* fromHost = joinHost(game);
        ASSERT_NE(fromHost, nullptr);
        World world(false);
        for (int i = 1; i < players; ++i)
            world.addPlayer(Player(i, "p", false));
        netWorld = &world;
        enet_peer_disconnect(fromHost, kFlooded);
        EXPECT_TRUE(pumpUntil({&game}, [&] { return !screens.messages.empty(); }));
        EXPECT_EQ(screens.messages, std::vector<std::string>{text});
        EXPECT_EQ(screens.events, std::vector<int>{8});
        netWorld = nullptr;
    }
    localOptions.properties = saved;
}

TEST(NetConnections, TheLobbyServerRefusingShowsOnlyItsMessage)
{
    GameNet net;
    NetRecorder screens;
    RawHost lobby, game;
    connectLobby(lobby);
    // Joined an online game: event 6.
    joinHost(game);
    EXPECT_TRUE(pumpUntil({&lobby, &game}, [&] { return !screens.events.empty(); }));
    EXPECT_EQ(screens.events, std::vector<int>{6});

    // The lobby server closes with 2: "DC4" and the screens told it is
    // lost, nothing of the game host (what the front end leaves is its own).
    enet_peer_disconnect(lobby.connected[0], kRefused);
    EXPECT_TRUE(pumpUntil({&lobby, &game}, [&] { return !screens.messages.empty(); }));
    pumpUntil({&lobby, &game}, [] { return false; }, 100);
    EXPECT_EQ(screens.messages, std::vector<std::string>{getLocalText("DC4")});
    EXPECT_EQ(screens.calls, std::vector<std::string>{"lobby server lost"});
    EXPECT_EQ(screens.events, std::vector<int>{6});
    EXPECT_EQ(lobbyPeer.load(), nullptr);
    EXPECT_NE(clientPeer.load(), nullptr);

    // Leaving the game host: it hears 6.
    resetHosts();
    EXPECT_TRUE(pumpUntil({&lobby, &game}, [&] { return !game.disconnects.empty(); }));
    EXPECT_EQ(game.disconnects, std::vector<uint32_t>{kLeaving});
}

TEST(NetConnections, UnitRecordsFromTheHostLeaveMemoryFlat)
{
    GameNet net;
    RawHost game;
    ENetPeer* toUs = joinHost(game);
    ASSERT_NE(toUs, nullptr);
    World world(false);
    world.setSize(2, 1, 2);
    world.readySectors();
    world.addPlayer(Player(1, "p1", false));
    netWorld = theWorld = &world;
    // A unit of 400 modules whose structure the host sends again and again.
    BluePrint print("Big");
    for (int i = 0; i < 400; ++i)
        print.add(int2Mod(2, i % 16, i / 16 % 5, i / 80));
    std::unique_ptr<Unit> big(print.buildUnit(1, true));
    big->setUUID(5);
    big->setPos(glm::vec3(8, 4, 8));
    const Bytes structure = netpackets::unitRecord(8, *big);
    game.send(toUs, netpackets::unitRecord(10, *big));
    ASSERT_TRUE(pumpUntil({&game}, [&] { return world.getUnit(5) != nullptr; }));
    // Sends n structure records in rounds of ten, each round applied in one
    // drain once all ten have come (the frame's modules replaced, then freed).
    const auto flood = [&](int n) {
        for (int round = 0; round < n / 10; ++round) {
            for (int i = 0; i < 10; ++i)
                game.send(toUs, structure);
            if (!pumpUntil({&game}, [] { return inbox::size() >= 10; }, kGiveUpMs, false))
                return false;
            drainInbox();
            world.digestEvents();
        }
        return true;
    };
    ASSERT_TRUE(flood(100));
    EXPECT_EQ(world.getUnit(5)->getBlocks().size(), 400u);
    // Warmed up, the network and main threads make and free the records'
    // modules on recycled blocks they already hold.
    const size_t before = recycledSlabBytes();
    ASSERT_TRUE(flood(400));
    EXPECT_LT(recycledSlabBytes() - before, size_t(1) << 20);
    netWorld = theWorld = nullptr;
}

TEST(NetConnections, ResettingHostsKeepsTheLobbyServer)
{
    GameNet net;
    RawHost lobby, game;
    connectLobby(lobby);
    joinHost(game);
    resetHosts();
    EXPECT_TRUE(pumpUntil({&lobby, &game}, [&] { return !game.disconnects.empty(); }));
    EXPECT_EQ(game.disconnects, std::vector<uint32_t>{kLeaving});
    EXPECT_TRUE(lobby.disconnects.empty());
    EXPECT_NE(lobbyPeer.load(), nullptr);
}

TEST(NetConnections, TheGameHostLeavingOrLostIsShown)
{
    const struct {
        const char* what;
        uint32_t data;
        const char* message;
    } cases[] = {
        {"the host left its game", kLeaving, "DC7"},
        {"the connection was lost", 0, "DC2"},
    };
    const EnglishTexts texts;
    ASSERT_NE(getLocalText("DC7"), getLocalText("DC2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameNet net;
        NetRecorder screens;
        RawHost game;
        ENetPeer* fromGame = joinHost(game);
        ASSERT_NE(fromGame, nullptr);
        enet_peer_disconnect(fromGame, c.data);
        EXPECT_TRUE(pumpUntil({&game}, [&] { return !screens.events.empty(); }));
        EXPECT_EQ(screens.messages, std::vector<std::string>{getLocalText(c.message)});
        EXPECT_EQ(screens.events, std::vector<int>{8});
    }
}

// During play a game host that left its game is told in the chat as
// leaving, one lost (killed: its socket closed with no word) as lost.
TEST(NetConnections, AGameHostGoneInPlayIsToldInTheGameChat)
{
    const EnglishTexts texts;
    ASSERT_NE(getLocalText("DC7"), getLocalText("DC2"));
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "left");
        GameNet net;
        NetRecorder screens;
        World w(false);
        netWorld = &w;
        w.setRunning(true);
        const std::string told = getLocalText(killed ? "DC2" : "DC7");
        const auto inChat = [&] {
            return std::find(w.getChatView().begin(), w.getChatView().end(), told) != w.getChatView().end();
        };
        {
            RawHost game;
            ENetPeer* fromGame = joinHost(game);
            ASSERT_NE(fromGame, nullptr);
            if (!killed) {
                enet_peer_disconnect(fromGame, kLeaving);
                EXPECT_TRUE(pumpUntil({&game}, inChat));
            }
        }
        // Within ENet's time-out (30 s at most), with room to spare.
        EXPECT_TRUE(pumpUntil({}, inChat, 60000));
        EXPECT_EQ(w.getChatView().size(), 1u);
        netWorld = nullptr;
    }
}

namespace {

/**
 * An online host (`server` is `client`) in its lobby, connected to a raw
 * lobby server, and a raw player the lobby server introduced, joined as
 * player 2 (unless the test joins it itself).
 */
struct OnlineHost {
    explicit OnlineHost(bool joined = true)
    {
        connectLobby(lobby);
        host();
        if (!joined)
            return;
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = player.port();
        punchConnect(a);
        EXPECT_TRUE(pumpUntil({&lobby, &player}, [&] { return !player.connected.empty(); }));
        player.send(player.connected[0], Bytes{0, 'p', 0});
        EXPECT_TRUE(pumpUntil({&lobby, &player}, [&] { return world->playerCount() == 3; }));
    }
    ~OnlineHost()
    {
        resetHosts();
        hostLobbyHooks() = HostLobbyHooks();
        netWorld = theWorld = nullptr;
    }

    // A new game hosted online: a fresh world holding the host.
    void host()
    {
        setupOnlineServer();
        world = std::make_unique<World>(false);
        world->addPlayer(Player(1, "host", false));
        netWorld = theWorld = world.get();
        hostLobbyHooks().join = [this](const PeerLink& peer, const std::string& name) {
            Player p(world->playerCount(), name, false);
            p.peer = peer;
            setPeerIndex(peer, world->playerCount());
            world->addPlayer(p);
        };
    }

    std::vector<RawHost*> raws() { return {&lobby, &player}; }

    GameNet net;
    NetRecorder screens;
    RawHost lobby, player;
    std::unique_ptr<World> world;
};

} // namespace

TEST(NetConnections, AnOnlineHostsBroadcastsReachItsPlayersOnly)
{
    OnlineHost h;
    h.lobby.received.clear();
    h.player.received.clear();
    broadcastPacket(make2BPacket(4, 1, 1));
    EXPECT_TRUE(pumpUntil(h.raws(), [&] { return !h.player.received.empty(); }));
    pumpUntil(h.raws(), [] { return false; }, 200);
    EXPECT_EQ(h.player.received, std::vector<Bytes>{Bytes({4, 1, 1})});
    EXPECT_TRUE(h.lobby.received.empty());
}

TEST(NetConnections, LeavingAHostedGameDisconnectsItsPlayers)
{
    // On the local network: the server host tells each client before it goes.
    {
        HostLobby h;
        RawHost two, three;
        h.join(two, "two");
        h.join(three, "three");
        resetHosts();
        EXPECT_TRUE(pumpUntil({&two, &three}, [&] { return !two.disconnects.empty() && !three.disconnects.empty(); }));
        EXPECT_EQ(two.disconnects, std::vector<uint32_t>{kLeaving});
        EXPECT_EQ(three.disconnects, std::vector<uint32_t>{kLeaving});
    }
    // Online: the players go, the lobby server stays, and the next game
    // takes nobody the lobby server did not introduce for it.
    OnlineHost h;
    ENetPeer* old = h.player.connected[0];
    resetHosts();
    EXPECT_TRUE(pumpUntil(h.raws(), [&] { return !h.player.disconnects.empty(); }));
    EXPECT_EQ(h.player.disconnects, std::vector<uint32_t>{kLeaving});
    EXPECT_TRUE(h.lobby.disconnects.empty());
    EXPECT_NE(lobbyPeer.load(), nullptr);
    // The old connection is over on the host's side too: no late resend of
    // its leave meets the player's next connection in the slot it had.
    EXPECT_TRUE(pumpUntil(h.raws(), [&] {
        std::lock_guard hold(netLock());
        const ENetHost* host = client.load();
        return std::none_of(host->peers, host->peers + host->peerCount, [&](const ENetPeer& p) {
            return p.state != ENET_PEER_STATE_DISCONNECTED && p.address.port == h.player.port();
        });
    }));
    // A resend of the leave made before the host took its acknowledgement is
    // in the player's socket by now (loopback hands a datagram over as it is
    // sent): read it while the old slot is closed, or the next connection,
    // made in that slot, would take it for its own end.
    h.player.service();

    h.host();
    h.player.send(old, Bytes{0, 'p', 0});
    ENetAddress own{};
    {
        std::lock_guard hold(netLock());
        enet_socket_get_address(client.load()->socket, &own);
    }
    testing::internal::CaptureStderr();
    h.player.connect(own.port, 3);
    EXPECT_TRUE(pumpUntil(h.raws(), [&] { return h.player.disconnects.size() == 2; }));
    pumpUntil(h.raws(), [] { return false; }, 200);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.player.disconnects.back(), kRefused);
    EXPECT_EQ(h.world->playerCount(), 2);
}

TEST(NetConnections, APlayerLeavingTheLobbyRenumbersTheRestAndTheirPeers)
{
    HostLobby h;
    RawHost two, three;
    h.join(two, "two");
    h.join(three, "three");
    ASSERT_EQ(h.world.playerCount(), 4);
    const PeerLink peerOfThree = h.world.getPlayer(3)->peer;

    enet_peer_disconnect(two.connected[0], 0);
    EXPECT_TRUE(pumpUntil({&two, &three}, [&] { return h.world.playerCount() == 3; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h.world.getPlayer(i)->pid, i);
    EXPECT_EQ(h.world.getPlayer(2)->name, "three");
    EXPECT_EQ(h.world.getPlayer(2)->peer, peerOfThree);
    {
        std::lock_guard hold(netLock());
        EXPECT_EQ(reinterpret_cast<intptr_t>(peerOfThree.peer->data), 2);
    }
    EXPECT_EQ(h.screens.events, std::vector<int>{0});
}

TEST(NetConnections, AReusedSlotGetsNothingOfThePlayerWhoLeftIt)
{
    HostLobby h;
    RawHost two;
    h.join(two, "two");
    const PeerLink left = h.world.getPlayer(2)->peer;
    // Two leaves; the notice waits for the main thread's next drain, and a
    // stranger's connection takes the slot meanwhile.
    enet_peer_disconnect(two.connected[0], 0);
    ASSERT_TRUE(pumpUntil({&two}, [] { return inbox::size() > 0; }, kGiveUpMs, false));
    RawHost stranger(false);
    stranger.connect(serverPort(), 3);
    // The stranger counts itself connected a round trip before the host's
    // side of the slot does.
    const auto slotTaken = [&] {
        std::lock_guard hold(netLock());
        return !stranger.connected.empty() && left.peer->state == ENET_PEER_STATE_CONNECTED;
    };
    ASSERT_TRUE(pumpUntil({&stranger}, slotTaken, kGiveUpMs, false));
    // The frame before the notice: the host sends the lobby, then kicks two.
    broadcastLobby();
    pumpUntil({&stranger}, [&] { return !stranger.received.empty(); }, 300, false);
    h.world.sendChat(0, "/kick two");
    pumpUntil({&stranger}, [&] { return !stranger.disconnects.empty(); }, 300, false);
    EXPECT_TRUE(stranger.received.empty());
    EXPECT_TRUE(stranger.disconnects.empty());
    ASSERT_TRUE(pumpUntil({&stranger}, [&] { return h.world.playerCount() == 2; }));
}

TEST(NetConnections, APlayerLeavingAGameStaysAndIsNamedToTheHostAndTheOthers)
{
    HostLobby h;
    RawHost two, three;
    h.join(two, "Rigel");
    h.join(three, "Deneb");
    h.world.setRunning(true);
    // What the other player is sent as chat (the lobby states of the joins
    // may still be on their way).
    const std::string line = "Rigel disconnected.";
    const Bytes notice = netpackets::bytesOf(makeChatPacket(0, 0, line));
    const auto chatTo = [&](const RawHost& c) {
        std::vector<Bytes> lines;
        for (const Bytes& p : c.received)
            if (!p.empty() && p[0] == notice[0])
                lines.push_back(p);
        return lines;
    };
    testing::internal::CaptureStdout();
    enet_peer_disconnect(two.connected[0], kLeaving);
    EXPECT_TRUE(pumpUntil({&two, &three}, [&] { return !chatTo(three).empty(); }));
    const std::string out = testing::internal::GetCapturedStdout();
    // The player stays in the game, without its connection.
    ASSERT_EQ(h.world.playerCount(), 4);
    EXPECT_EQ(h.world.getPlayer(2)->name, "Rigel");
    EXPECT_FALSE(h.world.getPlayer(2)->peer);
    // The host's chat and console, and the other player, read the same line.
    EXPECT_EQ(h.world.getChatView().front(), line);
    EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
    ASSERT_EQ(chatTo(three).size(), 1u);
    EXPECT_EQ(chatTo(three)[0], notice);
    // The other player's game shows it as it came.
    World seen(false);
    seen.addPlayer(Player(1, "host", false));
    seen.setRunning(true);
    seen.getChat(0, 0, line);
    EXPECT_EQ(seen.getChatView().front(), line);
}

TEST(NetConnections, QuittingTheProgramTellsEveryPeerAtOnce)
{
    // The raw peers wait ten minutes before they give a silent connection
    // up: an end they hear within the wait below is one they were told.
    const auto patient = [](std::vector<RawHost*> raws) {
        for (RawHost* r : raws)
            for (ENetPeer* p : r->connected)
                enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT, 600000, 600000);
    };
    // A client in a game and on the online screen: its game host is told it
    // left (6), the lobby server that it left the online screen (0).
    {
        GameNet net;
        RawHost lobby, game;
        connectLobby(lobby);
        joinHost(game);
        patient({&lobby, &game});
        {
            Servicing serve({&lobby, &game});
            cleanupENet();
        }
        EXPECT_TRUE(pumpUntil({&lobby, &game}, [&] { return !lobby.disconnects.empty() && !game.disconnects.empty(); },
                              kGiveUpMs, false));
        EXPECT_EQ(game.disconnects, std::vector<uint32_t>{kLeaving});
        EXPECT_EQ(lobby.disconnects, std::vector<uint32_t>{kLeaveOnline});
    }
    // An online host: its game is withdrawn from the list first, then its
    // player and the lobby server are disconnected.
    OnlineHost h;
    h.lobby.received.clear();
    patient(h.raws());
    {
        Servicing serve(h.raws());
        cleanupENet();
    }
    EXPECT_TRUE(pumpUntil(h.raws(), [&] { return !h.lobby.disconnects.empty() && !h.player.disconnects.empty(); },
                          kGiveUpMs, false));
    EXPECT_EQ(h.player.disconnects, std::vector<uint32_t>{kLeaving});
    EXPECT_EQ(h.lobby.disconnects, std::vector<uint32_t>{kLeaveOnline});
    ASSERT_FALSE(h.lobby.received.empty());
    EXPECT_EQ(h.lobby.received.back(), netpackets::bytesOf(makeHostStatPacket("dead", 0, 0, 0, 0)));
}

TEST(NetConnections, WhatWasDecodedForALeftGameIsNotAppliedToTheNext)
{
    GameNet net;
    RawHost game;
    ENetPeer* toUs = joinHost(game);
    ASSERT_NE(toUs, nullptr);
    auto first = std::make_unique<World>(false);
    first->addPlayer(Player(1, "host", false));
    netWorld = first.get();
    // The host's line arrives just before the player leaves the game.
    game.send(toUs, netpackets::bytesOf(makeChatPacket(1, 0, "old")));
    ASSERT_TRUE(pumpUntil({&game}, [] { return inbox::size() > 0; }, kGiveUpMs, false));
    resetHosts();
    first.reset();
    World next(false);
    next.addPlayer(Player(1, "other", false));
    netWorld = &next;
    drainInbox();
    EXPECT_TRUE(next.getChatLog().empty());
    netWorld = nullptr;
}

namespace {

/** A running headless host game: players 2 and 3 are raw clients; player 2 has units 1 to 3. */
struct HostGame : HostLobby {
    HostGame()
    {
        world.setSize(2, 1, 2);
        world.readySectors();
        fillFloor(world);
        h2 = join(two, "two");
        h3 = join(three, "three");
        for (int x = 0; x < 2; ++x)
            print.add(int2Mod(2, x, 0, 0));
        print.addAbility(new AStop());
        print.setHeight(1.0f);
        print.setFRadius(1.0f);
        for (int id = 1; id <= 4; ++id) {
            Unit* u = print.buildUnit(id <= 3 ? 2 : 3, true);
            u->setUUID(id);
            u->setPos(glm::vec3(4.0f + 4.0f * float(id), 2.0f, 8.0f));
            world.placeUnit(u);
        }
        world.setRunning(true);
    }

    // A right-click command packet (11) for the units, to the ground at x.
    static Bytes command(std::vector<int> ids, float x = 20.0f, int type = 11)
    {
        ByteWriter out;
        out.u8(uint8_t(type));
        for (float f : {x, 2.0f, 20.0f, 0.0f})
            out.f32(f);
        out.i32(0);
        out.u8(0);
        out.u32(uint32_t(ids.size()));
        for (int id : ids)
            out.i32(id);
        if (type == 12)
            out.u8(0);
        out.u8(0);
        return out.data();
    }

    size_t ordersOfTwo()
    {
        size_t n = 0;
        for (int id = 1; id <= 3; ++id)
            n += world.getUnit(id)->getOrders().size();
        return n;
    }

    // Steps frames (each drains the inbox) while servicing the raw clients.
    bool stepUntil(const std::function<bool()>& done, uint32_t ms = kGiveUpMs)
    {
        const uint32_t start = SDL_GetTicks();
        while (SDL_GetTicks() - start < ms) {
            two.service();
            three.service();
            world.step(1);
            if (done())
                return true;
        }
        return false;
    }

    RawHost two, three;
    ENetPeer* h2 = nullptr;
    ENetPeer* h3 = nullptr;
};

} // namespace

TEST(NetHostDispatch, AClientCommandsOnlyItsOwnUnits)
{
    HeldHostClock clock;
    HostGame g;
    testing::internal::CaptureStderr();
    g.three.send(g.h3, HostGame::command({1, 2, 3}));
    g.three.send(g.h3, HostGame::command({1, 4}, 20.0f, 12));
    g.three.send(g.h3, HostGame::command({4}));
    // Player 3's own command lands: its unit gets an order; player 2's stay idle.
    EXPECT_TRUE(g.stepUntil([&] { return !g.world.getUnit(4)->getOrders().empty(); }));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g.ordersOfTwo(), 0u);

    // Broken and foreign packets: a line each, nothing allocated from the count.
    Bytes huge = HostGame::command({1, 2, 3});
    ByteWriter count;
    count.u32(0x7FFFFFFF);
    std::copy(count.data().begin(), count.data().end(), huge.begin() + 22);
    huge.resize(40, 0);
    const Bytes bad[] = {
        huge,
        HostGame::command({1}, std::numeric_limits<float>::quiet_NaN()),
        Bytes{},
        Bytes{3, 0},
        Bytes{8, 0},
        Bytes{23},
        Bytes{255},
    };
    testing::internal::CaptureStderr();
    for (const Bytes& b : bad)
        g.two.send(g.h2, b);
    g.stepUntil([] { return false; }, 300);
    // Each refused and counted; told when the address's last client leaves.
    enet_peer_disconnect(g.h2, 0);
    enet_peer_disconnect(g.h3, 0);
    g.stepUntil([&] { return g.world.getPlayer(2)->peer == PeerLink() && g.world.getPlayer(3)->peer == PeerLink(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refusedIn(err, ""), 7u) << err;
    EXPECT_EQ(g.ordersOfTwo(), 0u);

    // Before its join a peer may send nothing else. A second on from the
    // line told as the others left, its refusal is told at once; its join
    // queued after the command shows the command was taken.
    RawHost early(false);
    ENetPeer* toHost = early.connect(serverPort(), 3);
    ASSERT_TRUE(pumpUntil({&early}, [&] { return !early.connected.empty(); }));
    clock.step(1000);
    testing::internal::CaptureStderr();
    early.send(toHost, HostGame::command({1}));
    early.send(toHost, Bytes{0, 'e', 0});
    const bool taken = pumpUntil({&early}, [] { return inbox::size() > 0; }, kGiveUpMs, false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("before joining x1"), std::string::npos);
    EXPECT_TRUE(taken);
    EXPECT_EQ(g.ordersOfTwo(), 0u);
}

TEST(NetHostDispatch, AFloodingClientIsCutOffAndOthersGoOn)
{
    HostGame g;
    testing::internal::CaptureStderr();
    const Bytes cmd = HostGame::command({4});
    // A loaded machine drops datagrams of the flood: the client waits for
    // the host's answer longer than ENet's own time-out would.
    enet_peer_timeout(g.h3, 0, 60000, 60000);
    for (int i = 0; i < 10000; ++i) {
        g.three.send(g.h3, cmd);
        if (i % 500 == 0)
            g.three.service();
    }
    // The main thread applies nothing meanwhile: the host's queue fills.
    EXPECT_TRUE(pumpUntil({&g.two, &g.three}, [&] { return !g.three.disconnects.empty(); }, 60000, false));
    EXPECT_LE(inbox::size(), kMaxPendingPackets + 8);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g.three.disconnects, std::vector<uint32_t>{kFlooded});
    EXPECT_NE(server.load(), nullptr);

    g.two.send(g.h2, HostGame::command({1}));
    EXPECT_TRUE(g.stepUntil([&] { return !g.world.getUnit(1)->getOrders().empty(); }));
}

TEST(NetService, StartsAndEndsCleanlyFiftyTimes)
{
    for (int i = 0; i < 50; ++i) {
        setupENet();
        ASSERT_NE(client.load(), nullptr);
        RawHost game;
        joinHost(game);
        EXPECT_NE(clientPeer.load(), nullptr);
        // The game host answers the disconnect while the service ends, as a
        // live one does: the end waits a round trip, not its whole limit.
        std::atomic<bool> ended{false};
        std::thread answers([&] {
            while (!ended)
                game.service();
        });
        cleanupENet();
        ended = true;
        answers.join();
        EXPECT_EQ(client.load(), nullptr);
        EXPECT_EQ(clientPeer.load(), nullptr);
        inbox::clear();
    }
}

TEST(NetHostDispatch, LobbyPacketsAndChatActForTheSenderOnly)
{
    HostGame g;
    std::vector<std::pair<int, bool>> readies;
    hostLobbyHooks().ready = [&](int pid, bool ready) { readies.emplace_back(pid, ready); };
    // Player 3 names player 2 in its chat line and its ready flag.
    g.three.send(g.h3, Bytes{18, 2, 0, 2, 'h', 'i', 0});
    g.three.send(g.h3, Bytes{4, 2, 1});
    EXPECT_TRUE(g.stepUntil([&] { return !readies.empty(); }));
    ASSERT_FALSE(g.world.getChatLog().empty());
    EXPECT_EQ(g.world.getChatLog().back(), "three: hi");
    EXPECT_EQ(readies, (std::vector<std::pair<int, bool>>{{3, true}}));
}

namespace {

/** The hostile client, a process of its own, against the host on loopback; the host's standard error kept. */
struct Hostile {
    explicit Hostile(std::vector<std::string> args)
    {
        args.insert(args.begin(), std::to_string(serverPort()));
        testing::internal::CaptureStderr();
        child = std::make_unique<RunningChild>(testProgram("hostile_client"), args, dir.path());
    }
    // Ends the client; what it printed. The host's standard error is in `err`.
    std::string finish()
    {
        err = testing::internal::GetCapturedStderr();
        took = SDL_GetTicks() - start;
        return child->finish(10).out;
    }

    TempDir dir;
    uint32_t start = SDL_GetTicks();
    std::unique_ptr<RunningChild> child;
    std::string err;
    uint32_t took = 0;
};

// The host drains until the hostile client has joined and left again; what
// the client printed.
std::string joinedAndLeft(HostLobby& h, Hostile& c)
{
    const bool left = pumpUntil({}, [&] { return h.joins == 1 && h.world.playerCount() == 2; }, 120000);
    const std::string out = c.finish();
    EXPECT_TRUE(left) << out;
    return out;
}

// The host lets the hostile client in, then applies nothing until the client
// is cut off (data 4); whether it was.
bool letInThenCutOff(HostLobby& h, Hostile& c)
{
    if (!pumpUntil({}, [&] { return h.joins == 1; }, 30000))
        return false;
    const bool cut = c.child->waitForOutput("disconnected", 90);
    const std::string out = c.finish();
    EXPECT_NE(out.find("disconnected 4"), std::string::npos) << out;
    return cut;
}

} // namespace

namespace {

// How many packets ENet has handed out so far as events of each peer of the
// server connected, by connection: those its channel 0 took in order less
// those still waiting to be handed out. Under the lock.
std::map<uint32_t, uint16_t> handedOut()
{
    std::map<uint32_t, uint16_t> n;
    ENetHost* host = server.load();
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        if (p->state == ENET_PEER_STATE_CONNECTED && p->channelCount > 0)
            n[p->connectID] =
                uint16_t(p->channels[0].incomingReliableSequenceNumber - enet_list_size(&p->dispatchedCommands));
    return n;
}

/**
 * A thread of the test's waiting for the network lock while the service
 * thread holds it: ENet calls `seen` with each datagram the server reads, in
 * the middle of a hold; once asked, that hold waits there until the test's
 * thread waits for the lock, and notes what ENet has handed out so far.
 */
struct LockWait {
    static inline std::atomic<bool> wanted{false}, holding{false}, waiting{false}, over{false};
    static inline std::map<uint32_t, uint16_t> atStart;   // written in the hold, read after it

    static int ENET_CALLBACK seen(ENetHost*, ENetEvent*)
    {
        if (wanted.exchange(false)) {
            holding = true;
            while (!(waiting && netLock().waiters() > 0) && !over)
                std::this_thread::yield();
            atStart = handedOut();
        }
        return 0;
    }
};

} // namespace

// Four joined clients send chat lines as fast as they can. What is over the
// rate is refused, counted and told once a second, and a client that sends
// nothing else is cut off. Meanwhile a thread of the test's waits for the
// network lock again and again while the service thread holds it: the
// service thread lets it in once it has handed out at most the event it
// was taking.
TEST(NetHostDispatch, AChatFloodIsCutOffAndHoldsUpAThreadWaitingForTheLockAnEventAtMost)
{
    HeldHostClock clock;   // the chat rate refills nothing, however long the flood takes
    HostLobby h;
    RawHost flood[4];
    std::vector<RawHost*> all;
    for (RawHost& f : flood) {
        h.join(f, "flood");
        all.push_back(&f);
    }
    const Bytes line = netpackets::bytesOf(makeChatPacket(0, 0, std::string(200, 'x')));
    for (RawHost& f : flood) {
        for (int i = 0; i < 2000; ++i)
            f.send(f.connected[0], line);
        enet_peer_disconnect_later(f.connected[0], 0);
    }
    LockWait::over = false;
    {
        std::lock_guard hold(netLock());
        server.load()->intercept = &LockWait::seen;
    }
    testing::internal::CaptureStderr();
    const uint32_t start = SDL_GetTicks();
    size_t most = 0;
    size_t waits = 0;
    {
        Servicing sending(all);
        for (bool flooding = true; flooding && SDL_GetTicks() - start < 60000;) {
            LockWait::wanted = true;
            while (!LockWait::holding && SDL_GetTicks() - start < 60000)
                std::this_thread::yield();
            LockWait::waiting = true;
            std::lock_guard hold(netLock());
            const std::map<uint32_t, uint16_t> now = handedOut();
            size_t events = 0;
            for (const auto& [connection, n] : now)
                if (LockWait::atStart.count(connection))
                    events += uint16_t(n - LockWait::atStart[connection]);
            most = std::max(most, events);
            waits += LockWait::holding;
            LockWait::holding = false;
            LockWait::waiting = false;
            flooding = !now.empty();
        }
        std::lock_guard hold(netLock());
        LockWait::over = true;
        LockWait::wanted = false;
        server.load()->intercept = nullptr;
    }
    // The clients hear their ends, and the host takes them (a lost
    // acknowledgement of an end waits for ENet's time-out, 30 s at most).
    const bool ended = pumpUntil(all, [&] { return h.world.playerCount() == 2; }, 60000);
    const uint32_t took = SDL_GetTicks() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_TRUE(ended);
    for (const RawHost& f : flood)
        EXPECT_EQ(f.disconnects, std::vector<uint32_t>{kFlooded});
    // Cut off for a run, or (a line taken between, on a slow machine) for
    // being refused faster than a person could be.
    EXPECT_EQ(cutOffIn(err, "sent only refused packets (500 in a row)") +
                  cutOffIn(err, "refused faster than a person could be"),
              4u)
        << err;
    EXPECT_GT(waits, 0u);
    EXPECT_LE(most, 1u) << waits << " waits";
    // Taken: at most each one's burst, then two lines a second (what waits
    // of a client cut off is dropped); the rest counted, in at most one line
    // a second and one as the address's last connection ends.
    EXPECT_LE(h.world.getChatLog().size(), 4 * (kChatBurst + took / kChatLineMs + 1));
    EXPECT_GE(refusedIn(err, "chat lines over 2 a second"), 4 * kRefusedRunPackets) << err;
    EXPECT_LE(count(err, " packets refused: "), took / 1000 + 2) << err;
}

TEST(NetHostDispatch, AChatLineOfNoKnownKindIsRefused)
{
    HostLobby h;
    Hostile odd({"chat", "1", "2"});
    joinedAndLeft(h, odd);
    EXPECT_TRUE(h.world.getChatLog().empty());
    EXPECT_EQ(refusedIn(odd.err, "chat of kind 2"), 1u) << odd.err;
}

TEST(NetHostDispatch, AClientOverItsWaitingBytesIsCutOff)
{
    HostLobby h;
    // 17 MiB of design images, once let in, while the main thread applies nothing.
    Hostile big({"bytes", "17"});
    ASSERT_TRUE(letInThenCutOff(h, big));
    EXPECT_NE(big.err.find("bytes waiting; disconnected"), std::string::npos) << big.err;
    // Its packets are dropped unapplied; at most the notice of its end waits.
    EXPECT_LE(inbox::size(), 1u);
}

TEST(NetHostDispatch, NothingACutOffClientSentIsAppliedAfterTheCut)
{
    HostLobby h;
    h.world.setRunning(true);
    // Sent in one flush while the main thread applies nothing.
    Hostile flood({"commands", "6000"});
    ASSERT_TRUE(letInThenCutOff(h, flood));
    EXPECT_NE(flood.err.find("more than 1024 packets waiting; disconnected"), std::string::npos) << flood.err;
    drainInbox();
    EXPECT_EQ(h.world.pendingEvents(), 0u);
    h.world.setRunning(false);
}

// From six addresses, four connections each that never join start a
// design image of 4 MiB and withhold its last fragment, while the main
// thread applies nothing. At every look the main thread takes, ENet holds
// no more of a connection that has not joined than a join's room; each is
// ended (for what it started, or for being late to join: the host's clock
// stands still here, but either end is sound), and nothing of them waits.
// What is asked is the host's: the sender may not hear of its end (the
// host's disconnect is one datagram, and a starved sender's socket may be
// full when it comes).
TEST(NetHostDispatch, ConnectionsThatNeverJoinedHoldNoMoreThanAJoinsRoom)
{
    HeldHostClock clock;   // what they hold ends them, never their time
    HostLobby h;
    Hostile strangers({"fragments", "6", "4"});
    std::atomic<bool> done{false};
    size_t mostOfOne = 0;
    size_t looks = 0;
    std::thread watch([&] {
        while (!done) {
            {
                std::lock_guard hold(netLock());
                const ENetHost* host = server.load();
                for (const ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
                    if (p->state == ENET_PEER_STATE_CONNECTED || p->state == ENET_PEER_STATE_DISCONNECT_LATER)
                        mostOfOne = std::max(mostOfOne, p->totalWaitingData);
                ++looks;
            }
            SDL_Delay(1);
        }
    });
    // Each end queues a notice; once all 24 are queued, every refusal is
    // counted. Those past the host's pace of lines in all are folded into a
    // line of all their addresses; a second on, it is told as the host
    // forgets the addresses.
    const bool gone = pumpUntil({}, [] { return inbox::size() == 24; }, 180000, false);
    clock.step(1000);
    const bool told = gone && pumpUntil({}, [] { return admission().recordsHeld().second == 0; }, kGiveUpMs, false);
    done = true;
    watch.join();
    const size_t kept = [] {
        std::lock_guard hold(netLock());
        const ENetHost* host = server.load();
        return size_t(std::count_if(host->peers, host->peers + host->peerCount,
                                    [](const ENetPeer& p) { return p.state != ENET_PEER_STATE_DISCONNECTED; }));
    }();
    kill(strangers.child->pid(), SIGTERM);
    const std::string out = strangers.finish();
    ASSERT_TRUE(gone) << out;
    EXPECT_TRUE(told);
    EXPECT_EQ(kept, 0u) << out;
    EXPECT_GT(looks, 0u);
    EXPECT_LE(mostOfOne, kMaxStrangerBytes);
    EXPECT_EQ(refusedIn(strangers.err, "a packet over 16384 bytes before joining") +
                  refusedIn(strangers.err, "no join within 5 s"),
              24u)
        << strangers.err;
    EXPECT_EQ(admission().waitingBytes(), 0u);
    EXPECT_EQ(h.joins, 0);
    drainInbox();
    EXPECT_EQ(h.world.playerCount(), 2);
}

// One address starts 300 connections at once and never joins: it holds at
// most `kStrangersPerAddress` of the host's slots, a player from another
// address joins meanwhile, and the host ends those late to join.
TEST(NetHostDispatch, OneAddressHoldsAFewSlotsAndOnlyUntilItIsLateToJoin)
{
    HeldHostClock clock;   // nobody is late until the test says so
    HostLobby h;
    Hostile slots({"slots", "300"});
    const uint32_t from = 0x0900007f;   // 127.0.0.9
    size_t most = 0;
    // Those of the address the host's slots hold, and of them those made
    // (out of the handshake, their connect event taken under the lock).
    size_t made = 0;
    const auto held = [&] {
        std::lock_guard hold(netLock());
        const ENetHost* host = server.load();
        const auto of = [&](const ENetPeer& p) {
            return p.state != ENET_PEER_STATE_DISCONNECTED && p.address.host == from;
        };
        const size_t n = size_t(std::count_if(host->peers, host->peers + host->peerCount, of));
        made = size_t(std::count_if(host->peers, host->peers + host->peerCount, [&](const ENetPeer& p) {
            return of(p) && p.state == ENET_PEER_STATE_CONNECTED;
        }));
        most = std::max(most, n);
        return n;
    };
    // The clock steps past the join's wait, not the handshake's, only once
    // the slowed client has finished every handshake the host answered:
    // one still in it would be ended for that instead.
    const bool full = pumpUntil({}, [&] { return held() >= kStrangersPerAddress && made == kStrangersPerAddress; },
                                60000);
    RawHost honest;
    h.join(honest, "honest");
    held();
    clock.step(kJoinWaitMs);
    bool ended = false;
    {
        Servicing player({&honest});
        ended = slots.child->waitForOutput("disconnected 2", 120);
    }
    kill(slots.child->pid(), SIGTERM);
    const std::string out = slots.finish();
    ASSERT_TRUE(full) << out;
    EXPECT_EQ(h.joins, 1);
    EXPECT_LE(most, kStrangersPerAddress);
    EXPECT_TRUE(ended) << out;
    EXPECT_GE(refusedIn(slots.err, "no join within 5 s"), 1u) << slots.err;
}

// Players behind one address hold at most `kPeersPerAddress` of the host's
// connections: the next connect from there is not answered, while a player
// from another address still joins.
TEST(NetHostDispatch, OneAddressHoldsAtMostSixteenConnections)
{
    HostLobby h;
    const uint32_t from = 0x0300007f;   // 127.0.0.3
    std::vector<std::unique_ptr<RawHost>> players;
    for (size_t i = 0; i < kPeersPerAddress; ++i) {
        players.push_back(std::make_unique<RawHost>(true, "127.0.0.3"));
        h.join(*players.back(), "p" + std::to_string(i));
        // Only the host ends a connection here, not ENet while the
        // players are not serviced.
        gamePeersPatient();
    }
    RawHost over(true, "127.0.0.3"), other(true, "127.0.0.4");
    over.connect(serverPort(), kConnectData);
    over.service();   // its connect reaches the host's socket before the next player's
    h.join(other, "other");
    const auto held = [&] {
        std::lock_guard hold(netLock());
        const ENetHost* host = server.load();
        return size_t(std::count_if(host->peers, host->peers + host->peerCount, [&](const ENetPeer& p) {
            return p.state != ENET_PEER_STATE_DISCONNECTED && p.address.host == from;
        }));
    };
    EXPECT_EQ(held(), kPeersPerAddress);
    EXPECT_EQ(h.joins, int(kPeersPerAddress) + 1);
    over.service();
    EXPECT_TRUE(over.connected.empty());
}

namespace {

// What the host's slots hold of strangers now, as ENet has them: peers in
// the handshake or connected without a player.
struct Strangers {
    size_t all = 0;
    size_t handshakes = 0;
    size_t mostOfOne = 0;   // of one address
    uint32_t oldestConnected = 0;   // the smallest connection id of those connected
    uint32_t newest = 0;            // the largest of all, those in the handshake too
};

Strangers strangersNow()
{
    std::lock_guard hold(netLock());
    Strangers s;
    std::map<uint32_t, size_t> of;
    const ENetHost* host = server.load();
    for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
        const bool handshake =
            p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p->state == ENET_PEER_STATE_CONNECTION_PENDING;
        if (p->data != nullptr || (!handshake && p->state != ENET_PEER_STATE_CONNECTED))
            continue;
        ++s.all;
        s.handshakes += handshake;
        s.mostOfOne = std::max(s.mostOfOne, ++of[p->address.host]);
        const uint32_t id = linkOf(p).id;
        s.newest = std::max(s.newest, id);
        if (!handshake && (s.oldestConnected == 0 || id < s.oldestConnected))
            s.oldestConnected = id;
    }
    return s;
}

/**
 * A thread of the test's looking at the host again and again, under its lock:
 * the most that `look` counted at any look.
 */
struct HostWatch {
    explicit HostWatch(std::function<size_t()> look)
        : thread([this, look = std::move(look)] {
              while (!done) {
                  most = std::max(most.load(), look());
                  ++looks;
                  SDL_Delay(1);
              }
          })
    {
    }
    ~HostWatch() { stop(); }
    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> done{false};
    std::atomic<size_t> most{0}, looks{0};
    std::thread thread;
};

} // namespace

// From sixteen addresses, sixteen connects each that never answer the host
// (256 datagrams): from its first datagram on, each counts against its
// address, which holds at most `kStrangersPerAddress` of the host's slots
// at every look; the rest are not answered. A player joins meanwhile, and
// once the host's clock has passed `kHandshakeWaitMs` those left in the
// handshake are ended. Every refusal is told, those past the host's pace in
// all in lines of many addresses.
TEST(NetHostDispatch, ConnectsNeverAnsweredHoldAFewSlotsAndOnlyForTheHandshake)
{
    HeldHostClock clock;
    HostLobby h;
    HostWatch watch([] { return strangersNow().mostOfOne; });
    Hostile halfOpen({"halfopen", "16", "16", "1"});
    // The host looks at its slots each time it has read datagrams.
    const bool read = halfOpen.child->waitForOutput("sent 256", 60) && pumpUntil({}, [] {
        std::lock_guard hold(netLock());
        return server.load()->totalReceivedPackets >= 256;
    }, 60000);
    const Strangers held = strangersNow();
    // Only the host's bound ends them: ENet would give them up after 31 s.
    gamePeersPatient();
    RawHost honest;
    h.join(honest, "honest", 60000);
    clock.step(kHandshakeWaitMs);
    const bool ended = pumpUntil({&honest}, [] { return strangersNow().all == 0; }, 60000);
    watch.stop();
    // The role's end tells what the host's lines held back: past its pace
    // in all, lines of many addresses fold into one on its still clock.
    resetHosts();
    const std::string out = halfOpen.finish();
    ASSERT_TRUE(read) << out;
    EXPECT_EQ(held.handshakes, 16 * kStrangersPerAddress);
    EXPECT_GT(watch.looks, 0u);
    EXPECT_LE(watch.most, kStrangersPerAddress);
    EXPECT_EQ(h.joins, 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(h.world.playerCount(), 3);
    EXPECT_EQ(refusedIn(halfOpen.err, "connects over 4 not joined from one address"),
              16 * (16 - kStrangersPerAddress)) << halfOpen.err;
    EXPECT_EQ(refusedIn(halfOpen.err, "no handshake within 2 s"), 16 * kStrangersPerAddress) << halfOpen.err;
}

// Strangers that make their connections again as soon as the host ends
// them: from sixteen addresses sixteen each, and from sixty-four four each.
// An address holds at most `kStrangersPerAddress` of the host's slots at
// every look. Once they are up, the host's clock passes `kJoinWaitMs`:
// each is ended and made again at once, and a player joins among them.
TEST(NetHostDispatch, StrangersThatReconnectLeaveRoomForAPlayer)
{
    for (const auto& [addresses, each] : {std::pair{size_t(16), size_t(16)}, std::pair{size_t(64), size_t(4)}}) {
        SCOPED_TRACE(std::to_string(addresses) + " addresses, " + std::to_string(each) + " each");
        HeldHostClock clock;
        HostLobby h;
        HostWatch watch([] { return strangersNow().mostOfOne; });
        Hostile attack({"strangers", std::to_string(addresses), std::to_string(each), "300"});
        const size_t up = std::min(addresses * std::min(each, kStrangersPerAddress), kMaxStrangers);
        // Only the host's bound ends them: a connection its sender gave up
        // on, unanswered a while on a busy machine, ENet would end after
        // some seconds with no word.
        const bool first = pumpUntil({}, [&] {
            gamePeersPatient();
            return strangersNow().all >= up;
        }, 60000);
        gamePeersPatient();
        const uint32_t before = strangersNow().newest;
        clock.step(kJoinWaitMs);
        // Every one of them ended, and as many made again.
        // Counted by the ids the host gave since, not by what it holds at one
        // look: a connect the sender gave up on (starved, it waits about a
        // second) stays in the host's handshake while its clock is held, and
        // its address's slots with it.
        uint32_t newest = before;
        const bool again = first && pumpUntil({}, [&] {
            const Strangers s = strangersNow();
            newest = std::max(newest, s.newest);
            return (s.oldestConnected == 0 || s.oldestConnected > before) && newest - before >= up;
        }, 60000);
        RawHost honest;
        h.join(honest, "honest", 60000);
        watch.stop();
        kill(attack.child->pid(), SIGTERM);
        resetHosts();   // what the host's lines held back is told as the role ends
        const std::string out = attack.finish();
        ASSERT_TRUE(first) << out;
        EXPECT_TRUE(again) << out;
        EXPECT_EQ(h.joins, 1) << out;
        EXPECT_LE(watch.most, kStrangersPerAddress);
        EXPECT_GE(refusedIn(attack.err, "no join within 5 s") + refusedIn(attack.err, "no handshake within 2 s"), up)
            << attack.err;
        // More strangers than the host holds: a connect over the limit is
        // refused, or, from an address holding none, taken in the place of
        // the oldest of the address holding the most. Which, the order their
        // connects reach the host decides.
        if (addresses * kStrangersPerAddress > kMaxStrangers)
            EXPECT_GE(refusedIn(attack.err, "more than 128 connections not joined") +
                          refusedIn(attack.err, "connects over 128 not joined"),
                      1u)
                << attack.err;
    }
}

namespace {

// The host's slots that connections without a player hold while ENet ends
// them (waiting for their peers to take the end).
size_t endingNow()
{
    std::lock_guard hold(netLock());
    const ENetHost* host = server.load();
    size_t n = 0;
    for (const ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
        n += p->data == nullptr && (p->state == ENET_PEER_STATE_DISCONNECTING ||
                                    p->state == ENET_PEER_STATE_DISCONNECT_LATER ||
                                    p->state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT ||
                                    p->state == ENET_PEER_STATE_ZOMBIE);
    return n;
}

} // namespace

// From sixty-four addresses, senders take a connection and close their
// socket at once, never answering what the host sends next, again and
// again: with connect data the host refuses, and with packets no stranger
// may send after a good connect (cut off for them). The host ends each at
// once: at no look does a slot of its hold a connection without a player
// that it is ending, and a player joins among them. Each end is told.
TEST(NetHostDispatch, SendersThatCloseTheirSocketHoldNoSlotAndLeaveRoomForAPlayer)
{
    for (const std::string how : {"wrong", "junk"}) {
        SCOPED_TRACE(how);
        HeldHostClock clock;   // no deadline of the host ends anybody here
        HostLobby h;
        HostWatch watch(endingNow);
        Hostile attack({"closers", "64", how, "300"});
        const bool cycling = pumpUntil({}, [&] {
            attack.child->outputSoFar();
            return attack.child->out().find("cycling") != std::string::npos;
        }, 120000);
        RawHost honest;
        if (cycling)
            h.join(honest, "honest", 60000);
        watch.stop();
        kill(attack.child->pid(), SIGTERM);
        const std::string out = attack.finish();
        ASSERT_TRUE(cycling) << out;
        EXPECT_EQ(h.joins, 1) << out;
        EXPECT_TRUE(honest.disconnects.empty());
        EXPECT_GT(watch.looks, 0u);
        EXPECT_EQ(watch.most, 0u) << out;
        if (how == "wrong")
            EXPECT_GE(refusedIn(attack.err, "connect data not ours"), 1u) << attack.err;
        else
            EXPECT_GE(cutOffIn(attack.err, "sent only refused packets (500 in a row)"), 1u) << attack.err;
    }
}

// Twenty times: connect, join, five lines, leave. The host's clock stands
// still: the first five lines are all the address gets.
TEST(NetHostDispatch, TheChatLimitOutlastsReconnecting)
{
    HeldHostClock clock;
    HostLobby h;
    Hostile cycles({"rejoin", "20", "5"});
    const bool done = pumpUntil({}, [&] { return h.joins == 20 && h.world.playerCount() == 2; }, 120000);
    // A second on, the address's next leave tells what it held back.
    clock.step(1000);
    const bool told = connectAndLeave();
    const std::string out = cycles.finish();
    ASSERT_TRUE(done && told) << out;
    const size_t taken = h.world.getChatLog().size();
    EXPECT_EQ(taken, size_t(kChatBurst));
    EXPECT_EQ(taken + refusedIn(cycles.err, "chat lines over 2 a second"), 100u) << cycles.err;
}

TEST(NetHostDispatch, LobbyChangesAreHeldToTheirRate)
{
    HeldHostClock clock;   // the rate refills nothing, however long the changes take
    HostLobby h;
    size_t records = 0;
    hostLobbyHooks().lobbyRecord = [&](int, const Player&) { ++records; };
    Hostile changes({"lobby", "2000"});
    // Refused, they are all it sends: it is cut off, and what of it waits
    // is dropped.
    const std::string out = joinedAndLeft(h, changes);
    EXPECT_NE(out.find("disconnected 4"), std::string::npos) << out;
    EXPECT_LE(records, kLobbyBurst + changes.took / kLobbyChangeMs + 1) << changes.took << " ms";
    EXPECT_GE(refusedIn(changes.err, "lobby changes over 4 a second"), kRefusedRunPackets) << changes.err;
}

// A player's lobby records past the host's limit are refused, and the
// player is then told the lobby as the host holds it, so the row that showed
// a refused change goes back: one lobby state more than the records taken,
// the last naming what the host took last.
TEST(NetHostDispatch, ARefusedLobbyRecordIsAnsweredWithTheLobbyTheHostHolds)
{
    HostLobby h;
    installHostLobby();
    size_t taken = 0;
    hostLobbyHooks().lobbyRecord = [&, take = hostLobbyHooks().lobbyRecord](int pid, const Player& record) {
        take(pid, record);
        ++taken;
    };
    RawHost c;
    ENetPeer* toHost = h.join(c, "two");
    // The join is answered with the lobby and then every player's ready
    // flag, the host's and its own: the whole answer is in before it is let go.
    const auto readyFlag = [](const Bytes& p) { return !p.empty() && p[0] == 4; };
    ASSERT_TRUE(pumpUntil({&c}, [&] {
        return std::count_if(c.received.begin(), c.received.end(), readyFlag) == h.world.playerCount() - 1;
    }));
    c.received.clear();
    // Twenty teams in one flush: the burst is taken, most of the rest refused.
    for (int i = 1; i <= 20; ++i) {
        Player mine;
        mine.startPrint = "Rover";
        mine.team = std::to_string(i);
        ByteWriter record;
        mine.writeLobby(record);
        c.send(toHost, netpackets::bytesOf(makeStringPacket(2, record.data())));
    }
    // The team the player's row shows after each lobby state it is told.
    const auto teamShown = [](const Bytes& state) {
        if (state.size() < 7 || state[0] != 3)
            return std::string("?");
        ByteReader in(std::span<const uint8_t>(state).subspan(7));
        Player host, mine;
        return host.readLobby(in) && mine.readLobby(in) ? mine.team : std::string("?");
    };
    const Player& held = *h.world.getPlayer(2);
    EXPECT_TRUE(pumpUntil({&c}, [&] {
        return c.received.size() > taken && !c.received.empty() && teamShown(c.received.back()) == held.team;
    })) << c.received.size() << " states, " << taken << " records taken";
    EXPECT_LT(taken, 20u);
    EXPECT_NE(held.team, "20");
    for (const Bytes& state : c.received)
        EXPECT_EQ(state[0], 3);
}

TEST(NetHostDispatch, RefusedPacketsAreToldOnceASecondAndTheirSenderCutOff)
{
    HostLobby h;
    Hostile junk({"refused", "20000"});
    ASSERT_TRUE(letInThenCutOff(h, junk));
    EXPECT_NE(junk.err.find("sent only refused packets (500 in a row); disconnected"), std::string::npos) << junk.err;
    // One line a second at most, and the cut-off's.
    const size_t lines = size_t(std::count(junk.err.begin(), junk.err.end(), '\n'));
    EXPECT_LE(lines, junk.took / 1000 + 3) << junk.err;
}

// A joined client sends one command, taken (and refused only as it applies:
// no game runs), then 400 chat lines over the rate, again and again: it is
// cut off though a packet of it is taken now and then. A player beside it,
// commanding and chatting at a person's pace, has every line relayed and
// stays. The host's clock moves only with the player's steps, 8 s in all.
TEST(NetHostDispatch, AFloodWithAPacketTakenNowAndThenIsCutOffAndThePlayerBesideItStays)
{
    HeldHostClock clock;
    HostLobby h;
    RawHost flooder, player(true, "127.0.0.2");
    ENetPeer* toHostF = h.join(flooder, "flood");
    ENetPeer* toHostP = h.join(player, "Altair");
    const Bytes command = HostGame::command({});
    const Bytes line = netpackets::bytesOf(makeChatPacket(0, 0, std::string(200, 'x')));
    testing::internal::CaptureStderr();
    for (int cycle = 0; cycle < 10; ++cycle) {
        flooder.send(toHostF, command);
        for (int i = 0; i < 400; ++i)
            flooder.send(toHostF, line);
        flooder.service();
    }
    // Whether the player has had its line back from the host.
    const auto relayed = [&](const std::string& text) {
        return std::any_of(player.received.begin(), player.received.end(), [&](const Bytes& b) {
            return b.size() == text.size() + 5 && b[0] == 18 && std::string(b.begin() + 4, b.end() - 1) == text;
        });
    };
    for (int step = 0; step < 32; ++step) {
        clock.step(250);
        player.send(toHostP, command);
        if (step % 2 == 0) {
            const std::string text = "line " + std::to_string(step / 2);
            player.send(toHostP, netpackets::bytesOf(makeChatPacket(0, 0, text)));
            EXPECT_TRUE(pumpUntil({&flooder, &player}, [&] { return relayed(text); }, 30000)) << text;
        }
    }
    const bool cut = pumpUntil(
        {&flooder, &player}, [&] { return !flooder.disconnects.empty() && h.world.playerCount() == 3; }, 60000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cut);
    EXPECT_EQ(flooder.disconnects, std::vector<uint32_t>{kFlooded});
    EXPECT_TRUE(player.disconnects.empty());
    EXPECT_NE(err.find("refused faster than a person could be"), std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(h.world.getPlayer(2)->name, "Altair");
}

// A joined client sends commands while no game runs, each taken and refused
// only as the main thread applies it. A player beside it holds a command key
// down (25 a second) for a minute of the host's clock: never cut off. The
// flooder sends 400 at once, then 400 more, each lot whole in the queue
// before the main thread applies it: it is cut off at its 501st refusal as a
// sender the admission refuses is, told with data 4, and what it still had
// waiting (the rest of the second lot and a chat line after it) is dropped.
// The host's clock moves only with the test's steps.
TEST(NetHostDispatch, ASenderRefusedAsItsPacketsApplyIsCutOffAndAPersonIsNot)
{
    HeldHostClock clock;
    HostLobby h;
    RawHost flooder, player(true, "127.0.0.2");
    ENetPeer* toHostF = h.join(flooder, "flood");
    ENetPeer* toHostP = h.join(player, "Altair");
    const Bytes command = HostGame::command({});
    const auto chatted = [&](const std::string& text) {
        const auto& log = h.world.getChatLog();
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(": " + text); });
    };
    // A lot of commands and a chat line after them from the client; whether
    // all of it waited at once (while the main thread applied nothing).
    const auto sendLot = [&](RawHost& c, ENetPeer* toHost, int commands, const std::string& text) {
        const size_t before = inbox::size();
        for (int i = 0; i < commands; ++i)
            c.send(toHost, command);
        c.send(toHost, netpackets::bytesOf(makeChatPacket(0, 0, text)));
        return pumpUntil({&flooder, &player}, [&] { return inbox::size() >= before + size_t(commands) + 1; }, 60000,
                         false);
    };
    testing::internal::CaptureStderr();
    for (int second = 0; second < 60; ++second) {
        const std::string text = "second " + std::to_string(second);
        ASSERT_TRUE(sendLot(player, toHostP, 25, text)) << text;
        ASSERT_TRUE(pumpUntil({&flooder, &player}, [&] { return chatted(text); }, 60000)) << text;
        clock.step(1000);
    }
    ASSERT_TRUE(sendLot(flooder, toHostF, 400, "first lot"));
    ASSERT_TRUE(pumpUntil({&flooder, &player}, [&] { return chatted("first lot"); }, 60000));
    ASSERT_TRUE(sendLot(flooder, toHostF, 400, "second lot"));
    const bool cut = pumpUntil(
        {&flooder, &player}, [&] { return !flooder.disconnects.empty() && h.world.playerCount() == 3; }, 60000);
    player.send(toHostP, netpackets::bytesOf(makeChatPacket(0, 0, "still here")));
    const bool stays = pumpUntil({&flooder, &player}, [&] { return chatted("still here"); }, 60000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cut) << err.substr(0, 2000);
    EXPECT_EQ(flooder.disconnects, std::vector<uint32_t>{kFlooded});
    EXPECT_EQ(cutOffIn(err, "refused faster than a person could be (501 refused)"), 1u) << err.substr(0, 2000);
    EXPECT_FALSE(chatted("second lot"));
    EXPECT_TRUE(stays);
    EXPECT_TRUE(player.disconnects.empty());
    EXPECT_EQ(h.world.getPlayer(2)->name, "Altair");
}

// What the host refuses only as it applies a packet (a "loaded" in the lobby,
// a design not asked for, a command while no game runs) is told as the
// admission tells its own refusals: every packet counted, in at most one
// line a second for the address, and the line telling what was left once it
// is gone is its last, whether its last packets were applied before its
// connection ended or after. The host's clock stands still: one second.
TEST(NetHostDispatch, PacketsRefusedAsTheyApplyAreToldOnceASecond)
{
    const Bytes sent[] = {Bytes{5, 0, 0}, netpackets::bytesOf(makePrintPacket(7, "Tank", Bytes{'%', 0})),
                          HostGame::command({1})};
    constexpr size_t kEach = 150;
    for (const bool leaveFirst : {false, true}) {
        SCOPED_TRACE(leaveFirst ? "it leaves while its last packets wait" : "it leaves once all are applied");
        HeldHostClock clock;
        HostLobby h;
        installHostLobby();
        RawHost c;
        ENetPeer* toHost = h.join(c, "two");
        testing::internal::CaptureStderr();
        // Sends a third of them, then a chat line: once it shows, all before it were applied.
        int marks = 0;
        const auto third = [&] {
            for (size_t i = 0; i < kEach / 3; ++i) {
                for (const Bytes& b : sent)
                    c.send(toHost, b);
                if (i % 20 == 19)
                    c.service();
            }
            c.send(toHost, netpackets::bytesOf(makeChatPacket(0, 0, "mark")));
            ++marks;
        };
        const auto applied = [&] { return h.world.getChatLog().size() == size_t(marks); };
        third();
        const bool first = pumpUntil({&c}, applied, 60000);
        third();
        const bool second = pumpUntil({&c}, applied, 60000);
        // The last third waits while its leave comes, or is applied first.
        third();
        if (!leaveFirst)
            pumpUntil({&c}, applied, 60000);
        enet_peer_disconnect_later(toHost, 0);
        const size_t waiting = leaveFirst ? kEach + 2 : 1;   // the last third, its mark and the leave
        const bool queued = pumpUntil({&c}, [&] { return inbox::size() >= waiting; }, 60000, false);
        const bool left = pumpUntil({&c}, [&] { return h.world.playerCount() == 2; }, 60000);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(first && second && queued && left) << err;
        // What would change the player is refused as of a connection that
        // has ended once its end is known.
        const size_t late = leaveFirst ? kEach / 3 : 0;
        for (const auto& [reason, ended] :
             {std::pair{"player 2: loaded out of its phase", "packet 5 of a connection that has ended"},
              std::pair{"player 2: a design not asked for", "packet 7 of a connection that has ended"}}) {
            EXPECT_EQ(refusedIn(err, reason), kEach - late) << reason;
            EXPECT_EQ(refusedIn(err, ended), late) << ended;
        }
        EXPECT_EQ(refusedIn(err, "command packet 11 while no game runs"), kEach);
        // The first refusal at once, and what was left once it was gone.
        size_t lines = 0;
        for (size_t at = err.find(" packets refused: "); at != std::string::npos;
             at = err.find(" packets refused: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u) << err.substr(0, 2000);
    }
}

TEST(NetHostDispatch, PlayersOnOneAddressEachHaveTheirOwnChatAndLobbyChanges)
{
    HostLobby h;
    std::map<int, uint32_t> records;
    hostLobbyHooks().lobbyRecord = [&](int pid, const Player&) { ++records[pid]; };
    // Three players behind one router: all on 127.0.0.1.
    RawHost players[3];
    ENetPeer* toHost[3];
    for (int i = 0; i < 3; ++i)
        toHost[i] = h.join(players[i], "p" + std::to_string(i + 2));
    testing::internal::CaptureStderr();
    // Each, at once, all the chat lines and lobby changes a player may send at once.
    for (int i = 0; i < 3; ++i) {
        Player record(0, "p" + std::to_string(i + 2), false);
        ByteWriter out;
        out.u8(2);
        record.writeLobby(out);
        out.u8(0);
        for (uint32_t n = 0; n < kChatBurst; ++n)
            players[i].send(toHost[i], netpackets::bytesOf(makeChatPacket(0, 0, "line " + std::to_string(n))));
        for (uint32_t n = 0; n < kLobbyBurst; ++n)
            players[i].send(toHost[i], out.data());
    }
    const bool all = pumpUntil({&players[0], &players[1], &players[2]}, [&] {
        return h.world.getChatLog().size() == 3 * kChatBurst && records[2] + records[3] + records[4] == 3 * kLobbyBurst;
    }, kGiveUpMs);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(all) << err;
    EXPECT_EQ(refusedIn(err, ""), 0u) << err;
    for (int pid = 2; pid <= 4; ++pid) {
        EXPECT_EQ(records[pid], kLobbyBurst) << pid;
        const std::string from = "p" + std::to_string(pid) + ": ";
        EXPECT_EQ(std::count_if(h.world.getChatLog().begin(), h.world.getChatLog().end(),
                                [&](const std::string& line) { return line.rfind(from, 0) == 0; }),
                  kChatBurst)
            << pid;
    }
}

TEST(NetHostDispatch, AHostThatLeftWhileAClientSentTakesJoinsInItsNextGame)
{
    HostLobby h;
    // Each round the host leaves while a client's six hundred small design
    // images come in, then hosts again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int joins = h.joins;
        Hostile images({"bytes", "600", "1024"});
        const bool sending = pumpUntil({}, [&] { return h.joins == joins + 1; }, 30000) &&
                             pumpUntil({}, [] { return inbox::size() >= 100; }, 30000, false);
        resetHosts();
        const std::string out = images.finish();
        ASSERT_TRUE(sending) << out;
        EXPECT_EQ(admission().waitingBytes(), 0u) << images.err;
        ASSERT_TRUE(setupServer(0));
        RawHost next;
        h.join(next, "next");
        EXPECT_EQ(h.joins, joins + 2) << images.err;
    }
}

TEST(NetHostDispatch, AFullBudgetCutsOffWhoeverHoldsTheMostOfIt)
{
    HeldHostClock clock;   // nobody is late to join, however long the crowd takes
    HostGame g;
    // From four other addresses, 16 MiB each: more than all a host holds
    // waiting beside a player's design image, while the main thread applies
    // nothing.
    Hostile crowd({"crowd", "4", "16"});
    const bool joined = pumpUntil({&g.two, &g.three}, [&] { return g.joins == 6; }, 30000);
    Bytes image(1u << 20, 0);
    image[0] = 7;
    const uint32_t loopback = 0x0100007f;
    g.three.send(g.h3, image);
    const bool waits = joined && pumpUntil({&g.two, &g.three}, [&] {
        return admission().waitingOf(loopback).second == image.size();
    }, 30000, false);
    // One of the crowd goes; the player keeps its image and its next command.
    // The players' connections are serviced while the crowd is waited for.
    bool cut = false;
    {
        Servicing players({&g.two, &g.three});
        cut = waits && crowd.child->waitForOutput("disconnected 4", 120);
    }
    g.two.send(g.h2, HostGame::command({1}));
    const bool applied = cut && g.stepUntil([&] { return !g.world.getUnit(1)->getOrders().empty(); }, 30000);
    std::string out;
    {
        Servicing players({&g.two, &g.three});
        kill(crowd.child->pid(), SIGTERM);
        out = crowd.finish();
    }
    ASSERT_TRUE(waits) << out;
    EXPECT_TRUE(g.two.disconnects.empty()) << crowd.err;
    EXPECT_TRUE(g.three.disconnects.empty()) << crowd.err;
    EXPECT_TRUE(cut) << out;
    EXPECT_TRUE(applied);
    EXPECT_NE(crowd.err.find("bytes waiting from all clients; disconnected"), std::string::npos) << crowd.err;
}

TEST(NetConnections, BroadcastsReachOnlyThePlayersLetIn)
{
    HostLobby h;
    RawHost two, stranger(false);
    h.join(two, "two");
    stranger.connect(serverPort(), 3);
    ASSERT_TRUE(pumpUntil({&two, &stranger}, [&] { return !stranger.connected.empty(); }));
    const Bytes ready{4, 1, 1};
    broadcastPacket(make2BPacket(4, 1, 1));
    EXPECT_TRUE(pumpUntil({&two, &stranger}, [&] {
        return std::find(two.received.begin(), two.received.end(), ready) != two.received.end();
    }));
    pumpUntil({&two, &stranger}, [] { return false; }, 200);
    EXPECT_TRUE(stranger.received.empty());
}

TEST(NetConnections, AnIntroductionIsTakenOnlyWhileAJoinOfOursWaits)
{
    GameNet net;
    NetRecorder screens;
    RawHost lobby, joiner;
    connectLobby(lobby);
    ASSERT_EQ(lobby.connected.size(), 1u);
    ENetPeer* toUs = lobby.connected[0];
    const uint16_t port = joiner.port();
    const Bytes intro{20, 127, 0, 0, 1, uint8_t(port & 0xFF), uint8_t(port >> 8), 0, 0};

    // An online host that has left its game: a late introduction dials nobody.
    {
        std::lock_guard hold(netLock());
        server = client.load();
    }
    resetHosts();
    testing::internal::CaptureStderr();
    lobby.send(toUs, intro);
    // A line the lobby server sends after it is shown once the introduction
    // has been read: by then a dial it made would be under way.
    const Bytes line{18, 0, 0, 4, 'm', 'a', 'r', 'k', 0};
    lobby.send(toUs, line);
    const bool read = pumpUntil({&lobby, &joiner}, [&] {
        return std::find(screens.calls.begin(), screens.calls.end(), "online chat mark") != screens.calls.end();
    }, kGiveUpMs);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read);
    {
        std::lock_guard hold(netLock());
        const ENetHost* own = client.load();
        EXPECT_TRUE(std::none_of(own->peers, own->peers + own->peerCount, [&](const ENetPeer& p) {
            return p.state != ENET_PEER_STATE_DISCONNECTED && p.address.port == port;
        }));
    }
    EXPECT_TRUE(joiner.connected.empty());
    EXPECT_EQ(clientPeer.load(), nullptr);
    EXPECT_NE(err.find("an introduction nobody waits for"), std::string::npos) << err;

    // A join asked for: its answer is taken, and only it.
    requestJoin(7, 2043);
    ASSERT_TRUE(pumpUntil({&lobby, &joiner}, [&] { return !lobby.received.empty(); }));
    EXPECT_EQ(lobby.received.back()[0], 20);
    lobby.send(toUs, intro);
    EXPECT_TRUE(pumpUntil({&lobby, &joiner}, [&] { return clientPeer.load() != nullptr && !joiner.connected.empty(); }));
    EXPECT_EQ(screens.events, std::vector<int>{6});
    EXPECT_FALSE(takeIntroduction());
}

namespace {

// The lobby server's introduction (20) of a peer on 127.0.0.1 at the port.
Bytes introduction(uint16_t port)
{
    return Bytes{20, 127, 0, 0, 1, uint8_t(port & 0xFF), uint8_t(port >> 8), 0, 0};
}

// How many of our client's peers from those ports are in a state the check
// passes, looked at under the lock (so as of the service thread's last event).
template <typename Check>
size_t ourPeersFrom(std::vector<uint16_t> ports, Check check)
{
    std::lock_guard hold(netLock());
    ENetHost* h = client.load();
    size_t n = 0;
    for (ENetPeer* p = h->peers; p < h->peers + h->peerCount; ++p)
        if (p->state != ENET_PEER_STATE_DISCONNECTED &&
            std::find(ports.begin(), ports.end(), p->address.port) != ports.end() && check(p))
            ++n;
    return n;
}

// The service thread has taken the connection as made: held, let in or refused.
bool madeConnection(const ENetPeer* p)
{
    return p->state == ENET_PEER_STATE_CONNECTED || p->state == ENET_PEER_STATE_DISCONNECTING ||
           p->state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT || p->state == ENET_PEER_STATE_ZOMBIE;
}

// The service thread has taken the connection's first packet (on channel 0)
// out of ENet: nothing of it is left to hand out.
bool tookFirstPacket(ENetPeer* p)
{
    return p->state == ENET_PEER_STATE_CONNECTED && p->channelCount > 0 &&
           p->channels[0].incomingReliableSequenceNumber >= 1 && enet_list_empty(&p->dispatchedCommands);
}

} // namespace

// The lobby server sends the online host and the joiner their introductions
// at once; the joiner's own connection and join may reach the host before
// the host's introduction does. Either way the joiner gets in, and its join
// is applied only once the introduction has come.
TEST(NetConnections, AnOnlineHostTakesAJoinerWhoseIntroductionComesFirstOrJustAfter)
{
    for (const bool connectionFirst : {false, true}) {
        SCOPED_TRACE(connectionFirst ? "connection first" : "introduction first");
        HeldHostClock clock;   // no wait runs out while the test orders things
        OnlineHost h(false);
        ENetPeer* toLobby = h.lobby.connected.at(0);
        const uint16_t port = h.player.port();
        ENetPeer* toHost = nullptr;
        const auto joinerIsOut = [&] { return !h.player.disconnects.empty(); };
        if (connectionFirst) {
            toHost = h.player.connect(ownPort(), kConnectData);
            ASSERT_TRUE(pumpUntil(h.raws(), [&] { return ourPeersFrom({port}, madeConnection) == 1 || joinerIsOut(); }));
            h.player.send(toHost, Bytes{0, 'p', 0});
            pumpUntil(h.raws(), [&] { return ourPeersFrom({port}, tookFirstPacket) == 1 || joinerIsOut(); });
            EXPECT_EQ(h.world->playerCount(), 2);   // not let in on its own
            h.lobby.send(toLobby, introduction(port));
        } else {
            h.lobby.send(toLobby, introduction(port));
            // The host's own connection towards the joiner shows it took the introduction.
            ASSERT_TRUE(pumpUntil(h.raws(), [&] { return !h.player.connected.empty(); }));
            toHost = h.player.connect(ownPort(), kConnectData);
            ASSERT_TRUE(pumpUntil(h.raws(), [&] { return h.player.connected.size() == 2; }));
            h.player.send(toHost, Bytes{0, 'p', 0});
        }
        EXPECT_TRUE(pumpUntil(h.raws(), [&] { return h.world->playerCount() == 3 || joinerIsOut(); }));
        EXPECT_TRUE(h.player.disconnects.empty());
        ASSERT_EQ(h.world->playerCount(), 3);
        EXPECT_EQ(h.world->getPlayers()[2].name, "p");
    }
}

// A joiner holds the game host's connection the same way while its join
// waits for the lobby server's answer: that connection becomes its game
// host's, and the one it then makes itself is let go.
TEST(NetConnections, AJoinerTakesTheHostsConnectionThatOvertookItsIntroduction)
{
    HeldHostClock clock;
    GameNet net;
    NetRecorder screens;
    RawHost lobby, gameHost;
    connectLobby(lobby);
    requestJoin(7, 0);
    const uint16_t port = gameHost.port();
    ENetPeer* toUs = gameHost.connect(ownPort(), kConnectData);
    ASSERT_TRUE(pumpUntil({&lobby, &gameHost},
                          [&] { return ourPeersFrom({port}, madeConnection) == 1 || !gameHost.disconnects.empty(); }));
    EXPECT_EQ(clientPeer.load(), nullptr);
    lobby.send(lobby.connected.at(0), introduction(port));
    // Settled: one connection kept, our own dial no longer connecting.
    const auto connecting = [](const ENetPeer* p) {
        return p->state == ENET_PEER_STATE_CONNECTING || p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
               p->state == ENET_PEER_STATE_CONNECTION_PENDING || p->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
    };
    const auto connected = [](const ENetPeer* p) { return p->state == ENET_PEER_STATE_CONNECTED; };
    EXPECT_TRUE(pumpUntil({&lobby, &gameHost}, [&] {
        return clientPeer.load() && ourPeersFrom({port}, connecting) == 0 && ourPeersFrom({port}, connected) == 1;
    }));
    EXPECT_TRUE(gameHost.disconnects.empty());
    EXPECT_EQ(toUs->state, ENET_PEER_STATE_CONNECTED);
    EXPECT_EQ(screens.events, std::vector<int>{6});
}

// While a join of ours waits for its introduction, strangers from more
// addresses than the client host holds strangers (300, one half-open connect
// each, never answering) flood its own port. It holds no more than 128 of
// them at any look, however many addresses send, so the introduction's dial
// finds a slot and the join completes with the 128 held; each handshake is
// ended 2 s of the host clock after it was first seen, and told as a refusal.
TEST(NetConnections, AJoinThatWaitsKeepsSlotsFromStrangersOfManyAddresses)
{
    HeldHostClock clock;   // the handshakes end only at the test's step
    GameNet net;
    NetRecorder screens;
    RawHost lobby, gameHost;
    connectLobby(lobby);
    requestJoin(7, 0);
    const auto strangers = [] {
        std::lock_guard hold(netLock());
        size_t n = 0;
        for (const ENetPeer* p = client.load()->peers; p < client.load()->peers + client.load()->peerCount; ++p)
            n += p->state != ENET_PEER_STATE_DISCONNECTED && p != clientPeer.load() && p != lobbyPeer.load() &&
                 p->address.host != ENET_HOST_TO_NET_32(0x7F000001);
        return n;
    };
    size_t most = 0;
    const auto held = [&] {
        most = std::max(most, strangers());
        return most;
    };
    TempDir dir;
    testing::internal::CaptureStderr();
    RunningChild flood(testProgram("hostile_client"), {std::to_string(ownPort()), "halfopen", "300", "1", "1"},
                       dir.path());
    bool sent;
    {
        Servicing serve({&lobby, &gameHost});   // the lobby server's connection lasts meanwhile
        sent = flood.waitForOutput("sent 300", 60);
    }
    const bool full = sent && pumpUntil({&lobby, &gameHost}, [&] { return held() >= kMaxStrangers; }, 60000, false);
    // Only the host's bound ends them: ENet would give them up after 31 s.
    gamePeersPatient();
    lobby.send(lobby.connected.at(0), introduction(gameHost.port()));
    const bool joined = pumpUntil({&lobby, &gameHost}, [&] {
        held();
        return clientPeer.load() != nullptr && !gameHost.connected.empty();
    }, 60000);
    clock.step(kHandshakeWaitMs);
    const bool ended = pumpUntil({&lobby, &gameHost}, [&] { return strangers() == 0; });
    const std::string err = testing::internal::GetCapturedStderr();
    flood.finish(10);
    EXPECT_TRUE(full) << most;
    EXPECT_TRUE(joined) << err.substr(0, 2000);
    EXPECT_LE(most, kMaxStrangers);
    EXPECT_TRUE(ended) << strangers();
    EXPECT_GT(refusedIn(err, "no handshake within 2 s"), 0u) << err.substr(0, 2000);
    EXPECT_EQ(screens.events, std::vector<int>{6});
}

// Connections that no introduction ever expects are held only while one may
// come, a few at a time, and their joins are never applied.
TEST(NetConnections, StrangersRacingNoIntroductionAreHeldBrieflyAndRefused)
{
    HeldHostClock clock;
    OnlineHost h(false);
    // Three addresses, none over the strangers an address may hold.
    RawHost a(true, "127.0.0.2"), b(true, "127.0.0.3"), c(true, "127.0.0.4");
    RawHost* const from[] = {&a, &b, &c};
    const std::vector<uint16_t> ports{a.port(), b.port(), c.port()};
    std::vector<RawHost*> raws = h.raws();
    raws.insert(raws.end(), std::begin(from), std::end(from));
    const size_t made = kMostAwaitingIntroduction + 4;
    static_assert(kMostAwaitingIntroduction + 4 <= 3 * kStrangersPerAddress);
    std::vector<ENetPeer*> toHost;
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < made; ++i)
        toHost.push_back(from[i % 3]->connect(ownPort(), kConnectData));
    const auto refused = [&] { return a.disconnects.size() + b.disconnects.size() + c.disconnects.size(); };
    // The clock stands still: only making room refuses anybody.
    const auto connected = [](const ENetPeer* p) { return p->state == ENET_PEER_STATE_CONNECTED; };
    EXPECT_TRUE(pumpUntil(raws, [&] { return refused() == made - kMostAwaitingIntroduction; }));
    EXPECT_EQ(ourPeersFrom(ports, connected), kMostAwaitingIntroduction);
    for (ENetPeer* p : toHost)
        for (RawHost* r : from)
            if (p->host == r->host)
                r->send(p, Bytes{0, 's', 0});
    pumpUntil(raws, [&] { return ourPeersFrom(ports, tookFirstPacket) == kMostAwaitingIntroduction; });
    // Their time is up: every one is refused, none let in.
    clock.step(kIntroductionWaitMs);
    EXPECT_TRUE(pumpUntil(raws, [&] { return refused() == made; }));
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<uint32_t> all;
    for (RawHost* r : from)
        all.insert(all.end(), r->disconnects.begin(), r->disconnects.end());
    EXPECT_EQ(all, std::vector<uint32_t>(made, kRefused));
    EXPECT_EQ(h.world->playerCount(), 2);
    EXPECT_EQ(refusedIn(err, "held for an introduction, pushed out by a newer one"), made - kMostAwaitingIntroduction)
        << err;
    EXPECT_EQ(refusedIn(err, "no introduction within 2 s"), kMostAwaitingIntroduction) << err;
}

// A joiner whose handshake with an online host took 1.5 s of the host's
// clock, and whose introduction comes 0.7 s after its connection was made:
// its connection was held from when it was made, and the handshake's bound,
// which another connection that never finished its handshake reaches at
// the same look, does not end it. It joins.
TEST(NetConnections, AHeldConnectionWaitsForItsIntroductionFromWhenItIsMade)
{
    HeldHostClock clock;
    OnlineHost h(false);
    RawHost marker(false);
    ENetPeer* toLobby = h.lobby.connected.at(0);
    const uint16_t port = h.player.port();
    // Both connects out, neither handshake answered yet.
    ENetPeer* toHost = h.player.connect(ownPort(), kConnectData);
    ENetPeer* markerToHost = marker.connect(ownPort(), kConnectData);
    enet_host_flush(h.player.host);
    enet_host_flush(marker.host);
    uint16_t markerPort = 0;
    const auto inHandshake = [](const ENetPeer* p) {
        return p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p->state == ENET_PEER_STATE_CONNECTION_PENDING;
    };
    const auto seen = [&] {
        std::lock_guard hold(netLock());
        const ENetHost* host = client.load();
        size_t n = 0;
        for (const ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p)
            if (inHandshake(p) && (p->address.port == port || p->connectID == markerToHost->connectID)) {
                ++n;
                if (p->address.port != port)
                    markerPort = p->address.port;
            }
        return n;
    };
    ASSERT_TRUE(pumpUntil({&h.lobby}, [&] { return seen() == 2; }));
    // Only the host's bound ends the marker's handshake: ENet would give it
    // up after 31 s.
    gamePeersPatient();
    clock.step(1500);
    // The joiner answers: its connection is made, and held.
    const auto joinerIsOut = [&] { return !h.player.disconnects.empty(); };
    ASSERT_TRUE(pumpUntil(h.raws(), [&] { return ourPeersFrom({port}, madeConnection) == 1 || joinerIsOut(); }));
    h.player.send(toHost, Bytes{0, 'p', 0});
    pumpUntil(h.raws(), [&] { return ourPeersFrom({port}, tookFirstPacket) == 1 || joinerIsOut(); });
    // 2 s from both first datagrams: the marker, still in its handshake, is ended.
    clock.step(500);
    EXPECT_TRUE(pumpUntil(h.raws(), [&] { return ourPeersFrom({markerPort}, [](const ENetPeer*) { return true; }) == 0; }));
    EXPECT_EQ(ourPeersFrom({port}, [](const ENetPeer* p) { return p->state == ENET_PEER_STATE_CONNECTED; }), 1u);
    clock.step(700);
    h.lobby.send(toLobby, introduction(port));
    EXPECT_TRUE(pumpUntil(h.raws(), [&] { return h.world->playerCount() == 3 || joinerIsOut(); }));
    EXPECT_TRUE(h.player.disconnects.empty());
    EXPECT_EQ(h.world->playerCount(), 3);
}
