// An online host's own dials towards the players the lobby server introduces
// (a few in all, one for each address and port, none past the handshake's
// bound, each sent before anything ends it), the introductions it keeps
// through a flood of them, and the stand-in lobby server's pace of each
// client's joins.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "net/Admission.h"
#include "net/HostLobby.h"
#include "net/Introductions.h"
#include "net/Network.h"
#include "net/online/Lobby.h"
#include "net/online/LobbyServer.h"
#include "support/ConnectDatagram.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The lobby server's introduction (20) of a player at the address (host in
// network order, as ENet keeps it) and port.
Bytes introductionOf(uint32_t host, uint16_t port)
{
    ByteWriter out;
    out.u8(20);
    uint8_t raw[4];
    std::memcpy(raw, &host, sizeof raw);
    out.bytes(raw);
    out.u16(port);
    out.u16(0);
    return out.data();
}

uint32_t loopbackAt(int a, int b, int c)
{
    return ENET_HOST_TO_NET_32(uint32_t(127) << 24 | uint32_t(a) << 16 | uint32_t(b) << 8 | uint32_t(c));
}

// A port of the test's on every loopback address (or on the one given) that
// takes each datagram and never answers: a dial towards it waits for its
// answer.
struct SilentPort {
    explicit SilentPort(const char* ip = nullptr)
    {
        socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
        ENetAddress a{};
        a.host = ENET_HOST_ANY;
        if (ip)
            enet_address_set_host_ip(&a, ip);
        EXPECT_EQ(enet_socket_bind(socket, &a), 0);
        enet_socket_get_address(socket, &a);
        port = a.port;
    }
    ~SilentPort() { enet_socket_destroy(socket); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // Reads what came: whether a connect from the port is among it (or came before).
    bool tookConnectFrom(uint16_t from)
    {
        uint8_t data[ENET_PROTOCOL_MAXIMUM_MTU];
        ENetBuffer buffer;
        buffer.data = data;
        buffer.dataLength = sizeof data;
        ENetAddress sender{};
        int n;
        while ((n = enet_socket_receive(socket, &sender, &buffer, 1)) > 0)
            connected = connected || (sender.port == from && isConnectDatagram(data, size_t(n)));
        return connected;
    }

    ENetSocket socket;
    uint16_t port = 0;
    bool connected = false;
};

/** An online game hosted by our client, in its lobby, on a raw lobby server. */
struct OnlineGame {
    OnlineGame()
    {
        connectLobby(lobby);
        world.addPlayer(Player(1, "Host", false));
        netWorld = theWorld = &world;
        installHostLobby();
        setupOnlineServer();
    }
    ~OnlineGame()
    {
        resetHosts();
        hostLobbyHooks() = HostLobbyHooks();
        netWorld = theWorld = nullptr;
        onlineHosts.clear();   // the marks
    }

    // The raw lobby server sends the packets, then a game status naming the
    // mark, and services until the host has read them all (the mark, behind
    // them on the connection, is applied).
    void send(const std::vector<Bytes>& packets, std::vector<RawHost*> also, const std::function<void()>& look)
    {
        static int n = 0;
        const std::string mark = "mark " + std::to_string(++n);
        for (const Bytes& p : packets)
            lobby.send(lobby.connected.at(0), p);
        ByteWriter status;
        status.u8(19);
        status.u8(200);
        status.u8(4);
        status.u8(1);
        status.u16(0);
        status.text8(mark);
        status.u8(0);
        lobby.send(lobby.connected.at(0), status.data());
        also.push_back(&lobby);
        EXPECT_TRUE(pumpUntil(also, [&] {
            look();
            return std::find(screens.calls.begin(), screens.calls.end(), "game " + mark) != screens.calls.end();
        }));
    }

    GameNet net;
    NetRecorder screens;
    RawHost lobby;
    World world{false};
};

// Our client's own address on loopback: the online host's, as the lobby
// server gives it to a joiner.
ENetAddress hostAddress()
{
    std::lock_guard hold(netLock());
    ENetAddress own{};
    enet_socket_get_address(client.load()->socket, &own);
    enet_address_set_host_ip(&own, "127.0.0.1");
    return own;
}

// Our client's dials still waiting for their answer (to the port, or to any
// when 0), as the service thread last left them.
size_t pendingDials(uint16_t port = 0)
{
    std::lock_guard hold(netLock());
    const ENetHost* h = client.load();
    return size_t(std::count_if(h->peers, h->peers + h->peerCount, [&](const ENetPeer& p) {
        return p.state == ENET_PEER_STATE_CONNECTING && (port == 0 || p.address.port == port);
    }));
}

// The dials waiting now give up on their own after ten minutes, not ENet's
// half minute: one that ends within the test's wait was ended by the host.
void patientDials()
{
    std::lock_guard hold(netLock());
    ENetHost* h = client.load();
    for (ENetPeer* p = h->peers; p < h->peers + h->peerCount; ++p)
        if (p->state == ENET_PEER_STATE_CONNECTING)
            enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT, 600000, 600000);
}

/**
 * A player on loopback behind one slot of its own, which its connect to our
 * online host takes (so it answers no dial of the host's); the connect
 * leaves when the player is first serviced.
 */
struct OneSlotPlayer {
    OneSlotPlayer()
    {
        ENetAddress any{};
        enet_address_set_host_ip(&any, "127.0.0.1");
        host = enet_host_create(&any, 1, 2, 0, 0);
        EXPECT_NE(host, nullptr);
        const ENetAddress to = hostAddress();
        toHost = enet_host_connect(host, &to, 2, kConnectData);
        bePatient(toHost);
    }
    ~OneSlotPlayer() { enet_host_destroy(host); }
    OneSlotPlayer(const OneSlotPlayer&) = delete;
    OneSlotPlayer& operator=(const OneSlotPlayer&) = delete;

    // The lobby server's introduction of it.
    Bytes introduction() const { return introductionOf(host->address.host, host->address.port); }
    void service()
    {
        serviceEvents(host, 0, [&](ENetEvent& e) {
            made = made || (e.type == ENET_EVENT_TYPE_CONNECT && e.peer == toHost);
            if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                ended.push_back(e.data);
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        });
    }
    // Asks to join (once its connection is made).
    void sendJoin()
    {
        const Bytes join{0, 'p', 0};
        enet_peer_send(toHost, 0, enet_packet_create(join.data(), join.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    ENetHost* host = nullptr;
    ENetPeer* toHost = nullptr;
    bool made = false;
    std::vector<uint32_t> ended;
};

} // namespace

// A lobby server that introduces whatever it is asked to (the outside
// service need not pace anybody) sends an online host hundreds of players
// that never answer, from 150 addresses at two ports each, each twice. The
// host holds a few dials at any look, one for each address and port, and
// no more for an address and port introduced again while its dial waits; a
// player whose own connection came first joins. The dials still waiting end
// at the handshake's bound, and an introduction after it dials again.
TEST(OnlineDials, HundredsOfIntroductionsHoldAFewDialsAndAnHonestJoinLands)
{
    HeldHostClock clock;   // nothing ends but at the test's step
    OnlineGame game;
    SilentPort silent[2];
    testing::internal::CaptureStderr();

    // The same address and port five times: one dial.
    const Bytes first = introductionOf(loopbackAt(0, 1, 1), silent[0].port);
    game.send(std::vector<Bytes>(5, first), {}, [] {});
    EXPECT_EQ(pendingDials(silent[0].port), 1u);

    std::vector<Bytes> flood;
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 0; a < 150; ++a)
            for (const SilentPort& s : silent)
                flood.push_back(introductionOf(loopbackAt(0, 2 + a / 100, 1 + a % 100), s.port));
    size_t most = 0;
    game.send(flood, {}, [&] { most = std::max(most, pendingDials()); });
    EXPECT_LE(most, kMostDials);
    EXPECT_EQ(pendingDials(), kMostDials);

    // A player behind one slot of its own connects and asks to join before
    // its introduction comes.
    OneSlotPlayer player;
    ASSERT_TRUE(pumpUntil({&game.lobby}, [&] {
        player.service();
        return player.made;
    }));
    player.sendJoin();
    game.send({player.introduction()}, {}, [&] { player.service(); });
    EXPECT_TRUE(pumpUntil({&game.lobby}, [&] {
        player.service();
        return game.world.playerCount() == 3 || !player.ended.empty();
    }));
    EXPECT_EQ(game.world.playerCount(), 3);
    EXPECT_TRUE(player.ended.empty());
    // The host's dial towards it is dropped when it was not sent yet; one
    // sent (it may have reached the player) waits for its answer as the
    // others do, and ends with them below.
    EXPECT_LE(pendingDials(player.host->address.port), 1u);

    // The handshake's bound: every dial still waiting is ended.
    patientDials();
    clock.step(kHandshakeWaitMs);
    EXPECT_TRUE(pumpUntil({&game.lobby}, [&] {
        player.service();
        return pendingDials() == 0;
    }));
    // Introduced again after it: dialled again.
    game.send({first}, {}, [&] { player.service(); });
    EXPECT_EQ(pendingDials(silent[0].port), 1u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("no available peers"), std::string::npos) << err.substr(0, 2000);
    EXPECT_NE(err.find("our dial not answered within 2 s"), std::string::npos) << err.substr(0, 2000);
}

namespace {

// The introductions of `count` addresses of a flood from the `first`, each a
// client of the lobby server's of its own at 127.0.x.y, all at the port.
std::vector<Bytes> floodFrom(int first, int count, uint16_t port)
{
    std::vector<Bytes> out;
    for (int a = first; a < first + count; ++a)
        out.push_back(introductionOf(loopbackAt(0, 2 + a / 100, 1 + a % 100), port));
    return out;
}

} // namespace

// Three hundred addresses ask to join through the lobby server, each at the
// pace it allows one client (a join each kJoinEveryMs), while a player far
// from the host joins: its own connect reaches the host 150 ms, or a whole
// second, after its introduction, the host's dial towards it ended meanwhile
// to make room for the flood's. Its introduction lets it in all the same.
TEST(OnlineDials, AFarJoinerLandsWhileHundredsOfAddressesAskToJoinAtTheLobbysPace)
{
    constexpr int kAddresses = 300;
    constexpr uint32_t kStepMs = kJoinEveryMs / 2;   // half of the addresses ask at each
    for (const uint32_t distance : {150u, 1000u}) {
        SCOPED_TRACE(distance);
        HeldHostClock clock;   // the host's time is the test's steps
        OnlineGame game;
        SilentPort silent;
        testing::internal::CaptureStderr();
        int turn = 0;
        const auto floodStep = [&](std::vector<Bytes> packets) {
            clock.step(kStepMs);
            const std::vector<Bytes> half = floodFrom(turn++ % 2 * (kAddresses / 2), kAddresses / 2, silent.port);
            packets.insert(packets.end(), half.begin(), half.end());
            game.send(packets, {}, [] {});
        };
        floodStep({});
        floodStep({});

        // The joiner's connect waits until it is first serviced.
        OneSlotPlayer joiner;
        floodStep({joiner.introduction()});
        for (uint32_t since = kStepMs; since < distance; since += kStepMs)
            floodStep({});
        EXPECT_TRUE(pumpUntil({&game.lobby}, [&] {
            joiner.service();
            return joiner.made || !joiner.ended.empty();
        }));
        joiner.sendJoin();
        EXPECT_TRUE(pumpUntil({&game.lobby}, [&] {
            joiner.service();
            return game.world.playerCount() == 3 || !joiner.ended.empty();
        }));
        EXPECT_EQ(game.world.playerCount(), 3);
        EXPECT_TRUE(joiner.ended.empty());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("no available peers"), std::string::npos) << err.substr(0, 2000);
    }
}

// The lobby server's introduction of an honest player in the same datagram
// as those of 8 or 64 other addresses, first or last: the host takes them all
// in one read, dialling each as it takes it and ending older dials to keep
// its few. Its dial towards the honest player is made, and has left before
// anything could end it: the connect reaches the player (and would open a
// router's way for the player's own).
TEST(OnlineDials, AnHonestDialLeavesBeforeTheIntroductionsReadWithItEndIt)
{
    for (const int others : {int(kMostDials), 64}) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::to_string(others) + (first ? " after it" : " before it"));
            HeldHostClock clock;   // no dial ends at the handshake's bound meanwhile
            OnlineGame game;
            SilentPort silent;
            SilentPort honest("127.0.0.1");
            testing::internal::CaptureStderr();
            std::vector<Bytes> read = floodFrom(0, others, silent.port);
            read.insert(first ? read.begin() : read.end(), introductionOf(loopbackAt(0, 0, 1), honest.port));
            const uint16_t hostPort = hostAddress().port;
            size_t most = 0;
            game.send(read, {}, [&] { most = std::max(most, pendingDials()); });
            EXPECT_TRUE(pumpUntil({&game.lobby}, [&] { return honest.tookConnectFrom(hostPort); }));
            EXPECT_LE(most, kMostDials);
            testing::internal::GetCapturedStderr();
        }
    }
}

namespace {

/** The stand-in lobby server on a clock of the test's, its sends recorded. */
struct PacedStandIn {
    PacedStandIn()
        : server([this](int to, const Bytes& b) { sent.push_back({to, b}); }, [this] { return now; })
    {
        server.connected(1, loopbackAt(0, 0, 1), 5001);
        server.receive(1, Bytes{0, 'H', 0});
        ByteWriter status;
        status.u8(19);
        status.u8(0);
        status.u8(8);
        status.u8(1);
        status.u16(0);
        status.text8("Alpha");
        status.u8(0);
        server.receive(1, status.data());
    }
    // The peer asks to join game 1 `n` times; how many of them were
    // introduced (the host told of it) and refused as asked too often.
    std::pair<int, int> ask(int peer, int n)
    {
        sent.clear();
        ByteWriter request;
        request.u8(20);
        request.u32(0);
        request.u16(1);
        request.u16(0);
        for (int i = 0; i < n; ++i)
            server.receive(peer, request.data());
        const Bytes paced{20, 0, 0, 0, 0, uint8_t(kJoinsTooOften), 0, 0, 0};
        int introduced = 0, refused = 0;
        for (const auto& [to, b] : sent) {
            introduced += to == 1;
            refused += to == peer && b == paced;
        }
        return {introduced, refused};
    }

    uint32_t now = 0xFFFFFFFFu - 500;   // the pace runs across the clock's wrap
    std::vector<std::pair<int, Bytes>> sent;
    LobbyServer server;
};

} // namespace

TEST(LobbyServerJoins, EachClientIsPacedAPersonNeverIsAndLeavingRefillsNothing)
{
    PacedStandIn s;
    testing::internal::CaptureStdout();
    const int burst = int(kJoinBurst);
    s.server.connected(2, loopbackAt(0, 0, 2), 6000);
    s.server.connected(3, loopbackAt(0, 0, 2), 6001);   // the same address, another port
    s.server.connected(4, loopbackAt(0, 0, 3), 7000);

    // A flood at one moment: the burst introduced, the rest refused.
    EXPECT_EQ(s.ask(2, 3 * burst), std::make_pair(burst, 2 * burst));
    // A player behind the same address has its own.
    EXPECT_EQ(s.ask(3, burst), std::make_pair(burst, 0));
    // Then one each kJoinEveryMs.
    s.now += kJoinEveryMs - 1;
    EXPECT_EQ(s.ask(2, 1), std::make_pair(0, 1));
    s.now += 1;
    EXPECT_EQ(s.ask(2, 2), std::make_pair(1, 1));
    // Leaving and connecting again from the same address and port refills
    // nothing; from another port, the burst is its own.
    s.server.disconnected(2);
    s.server.connected(5, loopbackAt(0, 0, 2), 6000);
    EXPECT_EQ(s.ask(5, 1), std::make_pair(0, 1));
    s.server.connected(6, loopbackAt(0, 0, 2), 6002);
    EXPECT_EQ(s.ask(6, 1), std::make_pair(1, 0));
    // Once the whole burst has refilled, a new connection has it all.
    s.server.disconnected(5);
    s.now += kJoinBurst * kJoinEveryMs;
    s.server.connected(7, loopbackAt(0, 0, 2), 6000);
    EXPECT_EQ(s.ask(7, burst + 1), std::make_pair(burst, 1));

    // A person asking again after each answer, five times a second for
    // a minute, is never refused.
    int introduced = 0, refused = 0;
    for (int i = 0; i < 300; ++i) {
        s.now += 200;
        const auto [in, out] = s.ask(4, 1);
        introduced += in;
        refused += out;
    }
    EXPECT_EQ(introduced, 300);
    EXPECT_EQ(refused, 0);

    // One line for a run of refusals, its count told when a join is taken again.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("peer 2: joins asked too often; refused"), std::string::npos) << out;
    EXPECT_NE(out.find("peer 2: " + std::to_string(2 * burst + 1) + " joins refused (asked too often)"),
              std::string::npos)
        << out;
}
