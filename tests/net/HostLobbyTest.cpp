// The host's side of the lobby on loopback: its senders, the whole start
// handshake with two raw clients, and what it does with hostile packets.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "engine/ByteStream.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "net/Admission.h"
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "net/online/Lobby.h"
#include "support/ClientView.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"
#include "support/ServedLobby.h"
#include "support/TempDir.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const ENetPacket& p)
{
    return Bytes(p.data, p.data + p.dataLength);
}

// Every packet broadcast and sent to one peer, in order.
struct Taps {
    Taps()
    {
        setBroadcastTap([this](const ENetPacket& p) { broadcast.push_back(bytesOf(p)); });
        setSendTap([this](const ENetPacket& p) { sent.push_back(bytesOf(p)); });
    }
    ~Taps()
    {
        setBroadcastTap({});
        setSendTap({});
    }
    void clear()
    {
        broadcast.clear();
        sent.clear();
    }
    std::vector<Bytes> broadcast, sent;
};

Bytes stringPacket(int type, const std::string& text)
{
    Bytes b{uint8_t(type)};
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

Bytes chatPacket(int sender, const std::string& text)
{
    ByteWriter out;
    out.u8(18);
    out.u8(uint8_t(sender));
    out.u8(0);
    out.text8(text);
    out.u8(0);
    return out.data();
}

Bytes recordPacket(const std::string& name, const std::string& startPrint, const std::string& team = "")
{
    Player p(0, name, false);
    p.startPrint = startPrint;
    p.team = team;
    p.startPos = 2;
    ByteWriter out;
    out.u8(2);
    p.writeLobby(out);
    out.u8(0);
    return out.data();
}

Bytes printPacket(const std::string& name, const Bytes& image)
{
    ByteWriter out;
    out.u8(7);
    out.text8(name);
    out.bytes(image);
    return out.data();
}

// The lobby as the players see it: their records and ready flags.
Bytes lobbyOf(World& w)
{
    ENetPacket* p = makeLobbyPacket(w.getPlayers(), 1, 0, 0, w.maxPlayers, 0);
    Bytes b = bytesOf(*p);
    enet_packet_destroy(p);
    for (const Player& pl : w.getPlayers())
        b.push_back(uint8_t(pl.ready));
    return b;
}

/** A host's network world in the lobby, its handlers installed: player 0 and the host 1. */
struct Host {
    // The raw client connects and joins under the name; its peer of the host.
    ENetPeer* join(RawHost& c, const std::string& name)
    {
        ENetPeer* toHost = c.connect(server.load()->address.port, 3);
        const int before = world.playerCount();
        EXPECT_TRUE(pumpUntil({&c}, [&] { return !c.connected.empty(); }));
        c.send(toHost, stringPacket(0, name));
        EXPECT_TRUE(pumpUntil({&c}, [&] { return world.playerCount() == before + 1; }));
        return toHost;
    }

    // Sends the packet, then a chat line from the same client, and waits
    // until the line is shown: everything before it has been applied.
    void settle(RawHost& c, ENetPeer* toHost, const Bytes& packet, const std::string& name)
    {
        static int n = 0;
        const std::string mark = "mark " + std::to_string(++n);
        send(c, toHost, packet);
        send(c, toHost, chatPacket(0, mark));
        EXPECT_TRUE(pumpUntil(clients(), [&] {
            return !world.getChatLog().empty() && world.getChatLog().back() == name + ": " + mark;
        }));
    }

    // Sends a packet. The host's clock stands still but for the steps here:
    // a chat line or a lobby change moves it on by what the host's limits
    // ask between two of them before it goes, so none is over its rate
    // however long it takes on its way.
    void send(RawHost& c, ENetPeer* toHost, const Bytes& packet)
    {
        if (packet[0] == 18)
            hostClock.step(kChatLineMs);
        else if (packet[0] == 2 || packet[0] == 4)
            hostClock.step(kLobbyChangeMs);
        c.send(toHost, packet);
    }

    std::vector<RawHost*> clients() { return {&two, &three}; }

    // Both clients leave. The host tells what it had not yet told of their
    // refusals as the last connection of their address ends.
    void leave()
    {
        for (RawHost* c : clients())
            for (ENetPeer* p : c->connected)
                enet_peer_disconnect(p, 0);
        EXPECT_TRUE(pumpUntil(clients(), [&] { return world.playerCount() == 2; }));
    }

    HeldHostClock hostClock;   // read from the server role's start
    GameNet net;
    RawHost two, three;
    std::unique_ptr<BluePrint> print = boxPrint("Rover", glm::ivec3(2, 1, 1), 1.0f, 1.0f);   // outlives the units
    World world{false};
    NetRecorder screens;
    Taps taps;
    ServedLobby lobby{world};
};

bool hasPacket(const RawHost& c, const Bytes& b)
{
    return std::find(c.received.begin(), c.received.end(), b) != c.received.end();
}

} // namespace

TEST(HostLobby, ReadyTestsLoadOnlyWhenEveryHumanIsReady)
{
    struct Case {
        const char* what;
        std::vector<bool> ready;   // players 1 on; player 2 is a computer player when there are three
        bool loads;
    };
    const Case cases[] = {
        {"host, ai, ready human", {true, false, true}, true},
        {"player 3 not ready", {true, false, false}, false},
        {"the host alone", {true}, true},
        {"the host alone, not ready", {false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(false);
        for (size_t i = 0; i < c.ready.size(); ++i) {
            w.addPlayer(Player(int(i) + 1, "p", false));
            w.getPlayer(int(i) + 1)->ready = c.ready[i];
        }
        if (c.ready.size() == 3)
            w.getPlayer(2)->ai = std::make_shared<AI>();
        netWorld = &w;
        NetRecorder screens;
        Taps taps;
        EXPECT_EQ(testPreready(), c.loads);
        if (c.loads) {
            EXPECT_EQ(taps.broadcast, std::vector<Bytes>{Bytes({16, 0, 7, 4, 7})});
            for (const Player& p : w.getPlayers())
                EXPECT_FALSE(p.ready);
            EXPECT_EQ(screens.events, std::vector<int>{1});
            EXPECT_EQ(w.hostPhase, 1);
            // Loading: the lobby's test no longer runs.
            w.getPlayer(1)->ready = true;
            EXPECT_FALSE(testPreready());
        } else {
            EXPECT_TRUE(taps.broadcast.empty());
            for (size_t i = 0; i < c.ready.size(); ++i)
                EXPECT_EQ(w.getPlayer(int(i) + 1)->ready, c.ready[i]);
            EXPECT_TRUE(screens.events.empty());
            EXPECT_EQ(w.hostPhase, 0);
        }
        netWorld = nullptr;
    }
}

TEST(HostLobby, EachRemotePlayerGetsItsOwnIndexAndTheReplayTheHosts)
{
    Host h;
    h.join(h.two, "two");
    h.join(h.three, "three");
    h.world.getPlayer(3)->ready = true;
    TempDir dir;
    h.world.setupReplay(false, dir / "host.replay");
    h.taps.clear();

    broadcastLobby();
    ASSERT_EQ(h.taps.sent.size(), 2u);
    EXPECT_EQ(h.taps.sent[0][0], 3);
    EXPECT_EQ(h.taps.sent[0][1], 2);
    EXPECT_EQ(h.taps.sent[1][1], 3);
    EXPECT_TRUE(h.taps.broadcast.empty());

    broadcastReadies();
    const std::vector<Bytes> readies{{4, 1, 0}, {4, 2, 0}, {4, 3, 1}};
    EXPECT_EQ(h.taps.broadcast, readies);

    // The recording holds the lobby as the host sees it, then the flags.
    h.world.getReplay()->flush();
    std::vector<Bytes> recorded;
    Replay file(dir / "host.replay", true,
                [&](std::span<const uint8_t> p) { recorded.emplace_back(p.begin(), p.end()); });
    file.simLobby();
    ASSERT_EQ(recorded.size(), 4u);
    Bytes lobby = h.taps.sent[0];
    lobby[1] = 1;
    EXPECT_EQ(recorded[0], lobby);
    EXPECT_EQ(std::vector<Bytes>(recorded.begin() + 1, recorded.end()), readies);
}

// Every change of the lobby's players reaches each player left with the
// ready flags: a newcomer sees who is ready, and after a leave or a kick the
// others list only who stays, each mark on its own row.
TEST(HostLobby, EveryChangeOfThePlayersReachesEveryClientWithTheReadyFlags)
{
    Host h;
    h.world.getPlayer(1)->ready = true;
    RawHost four;
    const std::vector<RawHost*> all{&h.two, &h.three, &four};
    h.join(h.two, "Deneb");
    ENetPeer* altair = h.join(h.three, "Altair");
    h.join(four, "Sirius");
    ClientView view;   // Altair's screen
    const auto shows = [&](const std::vector<std::string>& rows, int me) {
        return pumpUntil(all, [&] {
            view.look(h.three);
            return view.rows() == rows && view.me == me;
        });
    };
    EXPECT_TRUE(shows({"Host+", "Deneb", "Altair", "Sirius"}, 3)) << testing::PrintToString(view.rows());

    h.three.send(altair, Bytes{4, 0, 1});
    EXPECT_TRUE(shows({"Host+", "Deneb", "Altair+", "Sirius"}, 3)) << testing::PrintToString(view.rows());

    // Deneb quits: Altair and Sirius move up a row, each with its own mark.
    enet_peer_disconnect(h.two.connected[0], kLeaving);
    EXPECT_TRUE(shows({"Host+", "Altair+", "Sirius"}, 2)) << testing::PrintToString(view.rows());

    // The host kicks Sirius.
    h.world.sendChat(0, "/kick Sirius");
    EXPECT_TRUE(shows({"Host+", "Altair+"}, 2)) << testing::PrintToString(view.rows());
    EXPECT_EQ(h.world.playerCount(), 3);
}

// A player who joins after another left takes the next index, the count of
// players, which the one who moved up still wears the defaults of: the
// newcomer takes the pair and the start position the leaver left, and sees
// them so. Joins with nobody gone take the formula's and their index.
TEST(HostLobby, ANewcomerAfterALeaveWearsNobodysColoursAndTakesAFreePosition)
{
    using Pair = std::pair<int, int>;
    Host h;
    RawHost four;
    const std::vector<RawHost*> all{&h.two, &h.three, &four};
    const auto coloursOf = [](const World& w, int pid) {
        const Player& p = w.getPlayers()[size_t(pid)];
        return Pair(p.colorChoice, p.colorChoice2);
    };
    h.join(h.two, "Deneb");
    h.join(h.three, "Altair");
    EXPECT_EQ(coloursOf(h.world, 2), Pair(8, 5));
    EXPECT_EQ(coloursOf(h.world, 3), Pair(12, 1));
    EXPECT_EQ(h.world.getPlayer(3)->startPos, 3);

    enet_peer_disconnect(h.two.connected[0], kLeaving);
    ASSERT_TRUE(pumpUntil(all, [&] { return h.world.playerCount() == 3; }));
    h.join(four, "Sirius");
    ASSERT_EQ(h.world.playerCount(), 4);
    EXPECT_EQ(coloursOf(h.world, 2), Pair(12, 1));
    EXPECT_EQ(coloursOf(h.world, 3), Pair(8, 5));
    EXPECT_EQ(h.world.getPlayer(2)->startPos, 3);
    EXPECT_EQ(h.world.getPlayer(3)->startPos, 2);
    EXPECT_EQ(h.world.getPlayer(3)->color, int2PColor(8));
    EXPECT_EQ(h.world.getPlayer(3)->color2, int2PColor(5));

    // Sirius's screen shows Altair and itself in their own colours.
    ClientView view;
    EXPECT_TRUE(pumpUntil(all, [&] {
        view.look(four);
        return view.rows() == std::vector<std::string>{"Host", "Altair", "Sirius"};
    })) << testing::PrintToString(view.rows());
    EXPECT_EQ(view.me, 3);
    EXPECT_EQ(coloursOf(view.world, 2), Pair(12, 1));
    EXPECT_EQ(coloursOf(view.world, 3), Pair(8, 5));
    EXPECT_EQ(view.world.getPlayer(2)->startPos, 3);
    EXPECT_EQ(view.world.getPlayer(3)->startPos, 2);
}

// A Ready press changes one flag: the host sends that flag alone, once to
// every player, however many the lobby holds; each client shows every mark
// on its own row.
TEST(HostLobby, AReadyPressSendsThatPlayersFlagAlone)
{
    Host h;
    RawHost four;
    const std::vector<RawHost*> all{&h.two, &h.three, &four};
    const std::vector<ENetPeer*> peers{h.join(h.two, "Deneb"), h.join(h.three, "Altair"), h.join(four, "Sirius")};
    const auto press = [&](size_t client, bool flag) {
        const int pid = int(client) + 2;
        h.taps.clear();
        all[client]->send(peers[client], Bytes{4, 0, 1});
        ASSERT_TRUE(pumpUntil(all, [&] { return h.world.getPlayer(pid)->ready == flag; }));
        EXPECT_EQ(h.taps.broadcast, std::vector<Bytes>{Bytes({4, uint8_t(pid), uint8_t(flag)})}) << pid;
        EXPECT_TRUE(h.taps.sent.empty()) << pid;
    };
    for (size_t c = 0; c < all.size(); ++c)
        ASSERT_NO_FATAL_FAILURE(press(c, true));
    ASSERT_NO_FATAL_FAILURE(press(1, false));
    ClientView view;   // Sirius's screen
    EXPECT_TRUE(pumpUntil(all, [&] {
        view.look(four);
        return view.rows() == std::vector<std::string>{"Host", "Deneb+", "Altair", "Sirius+"};
    })) << testing::PrintToString(view.rows());
    EXPECT_EQ(h.world.hostPhase, 0);
}

TEST(HostLobby, AWholeStartLoadsOnceAndStartsOnce)
{
    Host h;
    ENetPeer* p2 = h.join(h.two, "two");
    ENetPeer* p3 = h.join(h.three, "three");
    h.screens.events.clear();

    // Lobby records, then both ready.
    h.two.send(p2, recordPacket("Two", "HR Base", "red"));
    h.three.send(p3, recordPacket("Three", "HR Base", "red"));
    ASSERT_TRUE(pumpUntil(h.clients(), [&] { return h.world.getPlayer(3)->name == "Three"; }));
    EXPECT_EQ(h.world.getPlayer(2)->team, "red");
    // Each got the lobby with its own index after the other's change.
    EXPECT_TRUE(pumpUntil(h.clients(), [&] {
        return std::any_of(h.two.received.begin(), h.two.received.end(),
                           [](const Bytes& b) { return b.size() > 7 && b[0] == 3 && b[1] == 2; });
    }));
    h.two.send(p2, Bytes{4, 0, 1});
    h.three.send(p3, Bytes{4, 0, 1});
    ASSERT_TRUE(pumpUntil(h.clients(), [&] { return h.world.getPlayer(2)->ready && h.world.getPlayer(3)->ready; }));
    EXPECT_EQ(h.world.hostPhase, 0);

    // The host readies: all load.
    h.world.getPlayer(1)->ready = true;
    broadcastReadies();
    ASSERT_TRUE(testPreready());
    const Bytes size{16, 0, 2, 1, 2};
    EXPECT_TRUE(pumpUntil(h.clients(), [&] { return hasPacket(h.two, size) && hasPacket(h.three, size); }));

    // The host's own loading step: the sectors and a unit go out, then it is ready.
    h.world.generate(false, 0, 0);
    Unit* u = unitAt(*h.print, 2, glm::vec3(8.0f, 2.0f, 8.0f));
    u->setUUID(5);
    h.world.placeUnit(u);
    broadcastNewUnit(u);
    h.world.getPlayer(1)->ready = true;
    EXPECT_FALSE(testPostready());
    EXPECT_TRUE(pumpUntil(h.clients(), [&] {
        const auto& r = h.three.received;
        return std::count_if(r.begin(), r.end(), [](const Bytes& b) { return b[0] == 17; }) == 4 && r.back()[0] == 9;
    }));

    const Bytes start{5, 2, 2};
    h.settle(h.two, p2, Bytes{5, 0, 0}, "Two");
    EXPECT_FALSE(hasPacket(h.two, start));
    h.three.send(p3, Bytes{5, 0, 0});
    EXPECT_TRUE(pumpUntil(h.clients(), [&] { return hasPacket(h.two, start) && hasPacket(h.three, start); }));
    // A repeated "loaded" starts nothing again.
    h.settle(h.two, p2, Bytes{5, 0, 0}, "Two");
    EXPECT_EQ(std::count(h.screens.events.begin(), h.screens.events.end(), 2), 1);
    EXPECT_EQ(std::count(h.three.received.begin(), h.three.received.end(), start), 1);
    EXPECT_EQ(h.world.hostPhase, 2);
}

TEST(HostLobby, HostilePacketsChangeNothingOfTheLobby)
{
    Host h;
    ENetPeer* p2 = h.join(h.two, "two");
    ENetPeer* p3 = h.join(h.three, "three");
    h.world.getPlayer(3)->startPrint = "HR Base";
    const Bytes before = lobbyOf(h.world);

    struct Case {
        const char* what;
        Bytes packet;
    };
    const Case cases[] = {
        {"a second join", stringPacket(0, "again")},
        {"a start design ../x", recordPacket("three", "../x")},
        {"loaded in the lobby", Bytes{5, 0, 0}},
        {"a start order", Bytes{5, 2, 2}},
        {"a design not asked for", printPacket("Tank", Bytes{'%', 0})},
        {"a design named ../../settings.ini", printPacket("../../settings.ini", Bytes{'%', 0})},
        {"a type for clients", Bytes{3, 1, 0, 0, 0, 0, 2, 0}},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.settle(h.three, p3, c.packet, "three");
        EXPECT_EQ(lobbyOf(h.world), before);
    }

    // A ready flag naming player 2 toggles only the sender's.
    h.settle(h.three, p3, Bytes{4, 2, 1}, "three");
    EXPECT_FALSE(h.world.getPlayer(2)->ready);
    EXPECT_TRUE(h.world.getPlayer(3)->ready);

    // Chat naming player 2 shows player 3; a client's "/kick" kicks nobody.
    h.settle(h.three, p3, chatPacket(2, "hello"), "three");
    h.settle(h.three, p3, chatPacket(2, "/kick two"), "three");
    const auto& log = h.world.getChatLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "three: hello"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "three: /kick two"), log.end());
    pumpUntil(h.clients(), [] { return false; }, 100);
    EXPECT_TRUE(h.two.disconnects.empty());
    EXPECT_EQ(h.world.playerCount(), 4);

    // A join the lobby has no place for, full or started: refused with 4.
    for (int phase : {0, 2}) {
        SCOPED_TRACE(phase);
        h.world.maxPlayers = phase == 0 ? 3 : 12;
        h.world.hostPhase = phase;
        RawHost late;
        ENetPeer* toHost = late.connect(server.load()->address.port, 3);
        ASSERT_TRUE(pumpUntil({&late}, [&] { return !late.connected.empty(); }));
        late.send(toHost, stringPacket(0, "late"));
        EXPECT_TRUE(pumpUntil({&late}, [&] { return !late.disconnects.empty(); }));
        EXPECT_EQ(late.disconnects, std::vector<uint32_t>{kNoRoom});
        EXPECT_EQ(h.world.playerCount(), 4);
    }
    h.world.hostPhase = 0;
    (void)p2;
    // Each refusal told, by the time the address's last player leaves.
    h.leave();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* reason : {"a second join", "unsafe start design", "loaded out of its phase x2", "not asked for x2",
                               "not for a host", "a join the lobby has no place for"})
        EXPECT_NE(err.find(reason), std::string::npos) << reason << "\n" << err;
}

TEST(HostLobby, ADesignAskedForFillsTheLibrarysDesignOnce)
{
    Host h;
    h.join(h.two, "two");
    ENetPeer* p3 = h.join(h.three, "three");
    Player& three = *h.world.getPlayer(3);
    three.startPrint = "Tank";
    // The precursor's archive offers the start design: the host asks for it.
    std::unique_ptr<BluePrint> pre(BluePrint::makePre1(&three));
    ASSERT_TRUE(three.hasPrint("Tank"));
    BluePrint* tank = three.getPrint("Tank");
    EXPECT_FALSE(tank->isLoaded());
    ASSERT_TRUE(pumpUntil(h.clients(), [&] { return hasPacket(h.three, stringPacket(6, "Tank")); }));
    // Player 2 answering player 3's request fills nothing.
    auto image = boxPrint("Tank", glm::ivec3(2, 1, 1), 1.0f, 1.0f)->toBytes();
    testing::internal::CaptureStderr();
    h.settle(h.two, h.two.connected[0], printPacket("Tank", image), "two");
    EXPECT_FALSE(tank->isLoaded());

    h.settle(h.three, p3, printPacket("Tank", image), "three");
    EXPECT_EQ(three.getPrint("Tank"), tank);
    EXPECT_TRUE(tank->isLoaded());
    EXPECT_NE(tank->getMod(glm::vec3(1, 0, 0)), nullptr);

    // Answered: a second image is not taken.
    auto other = boxPrint("Tank", glm::ivec3(1, 1, 1), 1.0f, 1.0f)->toBytes();
    h.settle(h.three, p3, printPacket("Tank", other), "three");
    EXPECT_NE(tank->getMod(glm::vec3(1, 0, 0)), nullptr);

    // An image that does not read whole leaves the design empty.
    BluePrint* broken = three.getPrint("Broken");
    Bytes cut = image;
    cut.resize(cut.size() - 1);
    h.settle(h.three, p3, printPacket("Broken", cut), "three");
    EXPECT_FALSE(broken->isLoaded());
    h.leave();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("does not read whole"), std::string::npos) << err;
}

TEST(HostLobby, EveryTruncatedLobbyPacketIsDropped)
{
    const Bytes good[] = {
        stringPacket(0, "name"),
        recordPacket("three", "HR Base", "red"),
        Bytes{4, 0, 1},
        Bytes{5, 0, 0},
        chatPacket(3, "hi"),
    };
    std::string fault;
    for (const Bytes& g : good) {
        EXPECT_NE(decodeServerPacket(g, fault), nullptr) << int(g[0]);
        for (size_t n = 0; n < g.size(); ++n) {
            fault.clear();
            EXPECT_EQ(decodeServerPacket(std::span(g.data(), n), fault), nullptr) << int(g[0]) << " cut to " << n;
            EXPECT_FALSE(fault.empty()) << int(g[0]) << " cut to " << n;
        }
    }
    // A design image cut inside its name; one cut inside the image decodes
    // and is refused when applied (it does not read whole).
    const Bytes print = printPacket("Tank", Bytes{'%', 0});
    for (size_t n = 0; n < 6; ++n)
        EXPECT_EQ(decodeServerPacket(std::span(print.data(), n), fault), nullptr) << n;
}

TEST(HostLobby, ResendingTheWorldSendsSectorsThenEveryLiveUnit)
{
    GameNet net;
    auto print = boxPrint("Rover", glm::ivec3(1, 1, 1), 1.0f, 1.0f);
    World w(false);
    w.setSize(2, 1, 1);
    w.readySectors();
    fillFloor(w);
    for (int id : {7, 3}) {
        Unit* u = unitAt(*print, 1, glm::vec3(4.0f + float(id), 2.0f, 8.0f));
        u->setUUID(id);
        w.placeUnit(u);
    }
    RawHost peer;
    ENetPeer* to = peer.connect(peer.port(), 3);   // never sent on: the tap sees all
    Taps taps;
    w.resendData(openLink(to));
    std::vector<int> types;
    for (const Bytes& b : taps.sent)
        types.push_back(b[0]);
    EXPECT_EQ(types, (std::vector<int>{17, 17, 10, 8, 9, 10, 8, 9}));
    EXPECT_EQ(taps.sent[0], bytesOf(*std::unique_ptr<ENetPacket, void (*)(ENetPacket*)>(
                                makeSecPacket(*w.getSector(0, 0, 0)), enet_packet_destroy)));
    // Ascending id.
    ByteReader first(std::span(taps.sent[2]).subspan(1));
    EXPECT_EQ(first.i32(), 3);
    EXPECT_TRUE(taps.broadcast.empty());
}

TEST(HostLobby, APlayerLostWhileLoadingStaysAndHoldsNothingUp)
{
    Host h;
    h.join(h.two, "two");
    ENetPeer* p3 = h.join(h.three, "three");
    for (int i = 1; i <= 3; ++i)
        h.world.getPlayer(i)->ready = true;
    ASSERT_TRUE(testPreready());
    h.world.getPlayer(1)->ready = true;

    enet_peer_disconnect(h.two.connected[0], 0);
    ASSERT_TRUE(pumpUntil(h.clients(), [&] { return !h.world.getPlayer(2)->peer; }));
    EXPECT_EQ(h.world.playerCount(), 4);
    EXPECT_EQ(h.world.getPlayer(2)->name, "two");
    EXPECT_EQ(h.world.hostPhase, 1);

    h.three.send(p3, Bytes{5, 0, 0});
    EXPECT_TRUE(pumpUntil(h.clients(), [&] { return h.world.hostPhase == 2; }));
    EXPECT_EQ(std::count(h.screens.events.begin(), h.screens.events.end(), 2), 1);
}

TEST(HostLobby, OnlyAnOnlineHostWithANetworkWorldSendsItsStatus)
{
    GameNet net;
    RawHost lobby;
    gameOptions.setString("LOBBY_PORT", std::to_string(lobby.port()));
    std::thread serve([&] { pumpUntil({&lobby}, [&] { return !lobby.connected.empty(); }, kGiveUpMs, false); });
    ASSERT_TRUE(lobbyConnect());
    serve.join();
    ownGame.name = "Alpha";
    ownGame.password = 2043;
    World w(false);
    w.addPlayer(Player(1, "Host", false));
    w.maxPlayers = 4;
    Taps taps;

    // A joined client (no server), or no network world: nothing.
    netWorld = &w;
    sendHostStatus();
    netWorld = nullptr;
    server = client.load();
    sendHostStatus();
    EXPECT_TRUE(taps.sent.empty());

    netWorld = &w;
    sendHostStatus();
    withdrawHostedGame();
    server = nullptr;
    netWorld = nullptr;
    const Bytes status{19, 0, 4, 1, 0xFB, 0x07, 5, 'A', 'l', 'p', 'h', 'a', 0};
    const Bytes dead{19, 0, 0, 0, 0, 0, 4, 'd', 'e', 'a', 'd', 0};
    EXPECT_EQ(taps.sent, (std::vector<Bytes>{status, dead}));
    EXPECT_TRUE(pumpUntil({&lobby}, [&] { return lobby.received.size() == 2; }, kGiveUpMs, false));
    ownGame = HostedGame();
}

TEST(HostLobby, AChatFloodKeepsTheHostsChatWithinItsBounds)
{
    Host h;
    ENetPeer* toHost = h.join(h.two, "two");
    h.join(h.three, "three");
    h.world.setRunning(true);
    h.taps.clear();

    // 20,000 lines sent as a client sends them, a hundred at a time (it is
    // cut off once it sends nothing but lines refused).
    constexpr int kLines = 20000;
    const auto chatLine = [](int i) {
        ENetPacket* p = makeChatPacket(2, 0, "flood " + std::to_string(i));
        Bytes b = bytesOf(*p);
        enet_packet_destroy(p);
        return b;
    };
    for (int i = 0; i < kLines; ++i) {
        h.two.send(toHost, chatLine(i));
        if (i % 100 == 99)
            pumpUntil(h.clients(), [] { return false; }, 1);
    }
    // Until the last line is shown, or everything the client sent has been
    // taken and applied (a host may drop lines of a client that floods).
    int quiet = 0;
    const std::string last = "two: flood " + std::to_string(kLines - 1);
    pumpUntil(h.clients(), [&] {
        if (!h.world.getChatLog().empty() && h.world.getChatLog().back() == last)
            return true;
        const bool settled = toHost->state != ENET_PEER_STATE_CONNECTED ||
                             (toHost->reliableDataInTransit == 0 && enet_list_empty(&toHost->outgoingCommands) &&
                              enet_list_empty(&toHost->sentReliableCommands) && inbox::size() == 0);
        quiet = settled ? quiet + 1 : 0;
        return quiet > 200;
    }, 120000);
    EXPECT_GT(h.world.getChatLog().size(), 1u);
    EXPECT_LE(h.world.getChatLog().size(), World::kChatLogLines);
    const size_t fits = size_t(World::chatViewLines(intSetting(Setting::YRes)));
    EXPECT_LE(h.world.getChatView().size(), fits);
    EXPECT_EQ(h.world.getChatView().front(), h.world.getChatLog().back());

    // The host's own chat still works: shown on top, logged, sent on.
    h.three.received.clear();
    h.world.sendChat(0, "still here");
    EXPECT_EQ(h.world.getChatView().front(), "Host: still here");
    EXPECT_EQ(h.world.getChatLog().back(), "Host: still here");
    EXPECT_LE(h.world.getChatView().size(), fits);
    ENetPacket* mine = makeChatPacket(1, 0, "still here");
    const Bytes sent = bytesOf(*mine);
    enet_packet_destroy(mine);
    EXPECT_TRUE(pumpUntil(h.clients(), [&] { return hasPacket(h.three, sent); }, kGiveUpMs));
    h.world.setRunning(false);
}

// A connection sends packets no stranger may send and a join behind them,
// all in one flush, which the host takes in one pass. From the 500th
// refusal on it is cut off, and told so (data 4): the join already taken
// behind it makes no player on its dead link, and the admission keeps no
// record of it; an honest player joins after. At 499 refusals it joins.
TEST(HostLobby, AJoinBehindThePacketsThatCutItsConnectionOffMakesNoPlayer)
{
    for (const int refused : {499, 500, 501}) {
        SCOPED_TRACE(refused);
        Host h;
        RawHost flood(true, "127.0.0.5");
        ENetPeer* toHost = flood.connect(server.load()->address.port, 3);
        ASSERT_TRUE(pumpUntil({&flood}, [&] { return !flood.connected.empty() && admission().recordsHeld().first == 1; }));
        {
            // The host takes nothing of it until the whole flush waits on its socket.
            std::lock_guard hold(netLock());
            for (int i = 0; i < refused; ++i)
                flood.send(toHost, Bytes{3});
            flood.send(toHost, stringPacket(0, "ghost"));
            enet_host_flush(flood.host);
        }
        const bool cut = refused >= int(kRefusedRunPackets);
        ASSERT_TRUE(pumpUntil({&flood}, [&] { return cut ? !flood.disconnects.empty() : h.world.playerCount() == 3; },
                              60000));
        // The honest player's join is applied after anything the flood's pass queued.
        h.join(h.two, "honest");
        const Player* last = h.world.getPlayer(h.world.playerCount() - 1);
        EXPECT_EQ(last->name, "honest");
        if (cut) {
            EXPECT_EQ(flood.disconnects, std::vector<uint32_t>{kFlooded});
            EXPECT_EQ(h.world.playerCount(), 3);
            EXPECT_EQ(admission().recordsHeld().first, 1u);
        } else {
            EXPECT_TRUE(flood.disconnects.empty());
            EXPECT_EQ(h.world.playerCount(), 4);
            EXPECT_EQ(h.world.getPlayer(2)->name, "ghost");
        }
    }
}

// A lobby player whose connection has gone, its end not yet applied, is
// removed by a kick at once, the rest renumbered; the end applied after
// removes nobody else.
TEST(HostLobby, AKickRemovesAPlayerWhoseConnectionHasGone)
{
    Host h;
    h.join(h.two, "two");
    h.join(h.three, "three");
    const PeerLink gone = h.world.getPlayer(2)->peer;
    enet_peer_disconnect(h.two.connected[0], 0);
    ASSERT_TRUE(pumpUntil(h.clients(), [&] { return !isCurrent(gone); }, 60000, false));
    h.world.sendChat(0, "/kick two");
    ASSERT_EQ(h.world.playerCount(), 3);
    EXPECT_EQ(h.world.getPlayer(2)->name, "three");
    EXPECT_EQ(h.world.getPlayer(2)->pid, 2);
    drainInbox();
    EXPECT_EQ(h.world.playerCount(), 3);
    EXPECT_EQ(h.world.getPlayer(2)->name, "three");
}

// A player whose remote has gone silent (it joined, then closed its socket)
// is kicked: it leaves the lobby, or its place in the game, at once. Its
// connection is told gracefully, so it lasts while the host's clock is
// short of the bound for an answer, and ends once it has passed it, its
// slot free; the end applied after removes nobody else.
TEST(HostLobby, AKickedSilentPlayerLeavesAtOnceAndItsConnectionEndsWithinTheBound)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "in the game" : "in the lobby");
        Host h;
        h.join(h.two, "two");
        auto silent = std::make_unique<RawHost>();
        h.join(*silent, "mute");
        h.join(h.three, "three");
        h.world.setRunning(running);
        const PeerLink kicked = h.world.getPlayer(3)->peer;
        // Only the host's bound ends the connection nobody answers on: ENet
        // would give it up after about 7 s.
        gamePeersPatient();
        silent.reset();
        h.world.sendChat(0, "/kick mute");
        const auto names = [&] {
            std::vector<std::string> all;
            for (const Player& p : h.world.getPlayers())
                all.push_back(p.name + (p.peer ? "" : " (gone)"));
            return all;
        };
        const std::vector<std::string> left = running
            ? std::vector<std::string>{" (gone)", "Host (gone)", "two", "mute (gone)", "three"}
            : std::vector<std::string>{" (gone)", "Host (gone)", "two", "three"};
        EXPECT_EQ(names(), left);
        if (running)
            EXPECT_EQ(h.world.getChatLog(), std::vector<std::string>{"mute disconnected."});
        else
            EXPECT_EQ(h.world.getPlayer(3)->pid, 3);
        EXPECT_TRUE(isCurrent(kicked));
        h.hostClock.step(kEndWaitMs);
        EXPECT_TRUE(pumpUntil(h.clients(), [&] {
            std::lock_guard hold(netLock());
            return !isCurrent(kicked) && kicked.peer->state == ENET_PEER_STATE_DISCONNECTED;
        }));
        drainInbox();
        EXPECT_EQ(names(), left);
        h.world.setRunning(false);
    }
}

// No two players of a lobby have names that differ only in case or in the
// blanks around them, so "/kick" and a name reach one player, the one the
// lobby shows under it: a joiner taking a name already there (the host's
// too) is numbered and told so in its chat, a lobby record taking one is
// refused, and a kick naming no remote player kicks nobody and tells the
// host so in its chat.
TEST(HostLobby, AKickReachesTheOnePlayerTheLobbyShowsUnderTheName)
{
    enum { kNobody = -1, kFirst = 0, kSecond = 1 };
    struct Case {
        const char* what;
        const char* first;      // joins first
        const char* second;     // joins second
        const char* renameTo;   // the second's lobby record then names this, or null
        const char* command;
        std::vector<std::string> shown;   // the two as the lobby shows them
        bool secondTold;                  // the second joiner is told its name was taken
        int kicked;
    };
    const Case cases[] = {
        {"the same name", "kate", "kate", nullptr, "/kick KATE", {"kate", "kate 2"}, true, kFirst},
        {"another case", "kate", "KATE", nullptr, "/kick Kate 2", {"kate", "KATE 2"}, true, kSecond},
        {"a trailing blank", "bob", "bob ", nullptr, "/kick  bob 2 ", {"bob", "bob 2"}, true, kSecond},
        {"a leading blank", "Vega", " Lead", nullptr, "/kick Lead", {"Vega", "Lead"}, false, kSecond},
        {"the host's name", "kate", " host", nullptr, "/kick host", {"kate", "host 2"}, true, kNobody},
        {"no names", "", "\t ", nullptr, "/kick player 2", {"Player", "Player 2"}, true, kSecond},
        {"a rename to a name taken", "kate", "eve", "Kate ", "/kick kate", {"kate", "eve"}, false, kFirst},
        {"a name of nobody", "kate", "eve", nullptr, "/kick zed", {"kate", "eve"}, false, kNobody},
        {"no name at all", "kate", "eve", nullptr, "/kick  ", {"kate", "eve"}, false, kNobody},
    };
    const auto names = [](const World& w) {
        std::vector<std::string> all;
        for (const Player& p : w.getPlayers())
            all.push_back(p.name);
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host h;
        h.join(h.two, c.first);
        ENetPeer* toSecond = h.join(h.three, c.second);
        if (c.renameTo)
            h.send(h.three, toSecond, recordPacket(c.renameTo, "Rover"));
        // The second's line comes back to it after all the host told it.
        h.send(h.three, toSecond, chatPacket(0, "here"));
        const std::string here = c.shown[1] + ": here";
        ClientView view;
        ASSERT_TRUE(pumpUntil(h.clients(), [&] {
            view.look(h.three);
            return !view.world.getChatLog().empty() && view.world.getChatLog().back() == here;
        }));
        EXPECT_EQ(view.rows(), (std::vector<std::string>{"Host", c.shown[0], c.shown[1]}));
        std::vector<std::string> told{here};
        if (c.secondTold)
            told.insert(told.begin(), getLocalText("NMT") + " " + c.shown[1]);
        EXPECT_EQ(view.world.getChatLog(), told);
        EXPECT_EQ(names(h.world), (std::vector<std::string>{"", "Host", c.shown[0], c.shown[1]}));

        h.world.sendChat(0, c.command);
        std::vector<std::string> left{"", "Host", c.shown[0], c.shown[1]};
        if (c.kicked == kNobody) {
            const std::string name(std::string_view(c.command).substr(6));
            const std::string nobody = name.find_first_not_of(' ') == std::string::npos
                ? getLocalText("KNM")
                : getLocalText("KNO") + " " + name + ".";
            EXPECT_EQ(h.world.getChatLog().back(), nobody);
        } else {
            RawHost& kicked = c.kicked == kFirst ? h.two : h.three;
            left.erase(left.begin() + 2 + c.kicked);
            EXPECT_TRUE(pumpUntil(h.clients(), [&] { return !kicked.disconnects.empty(); }));
            EXPECT_EQ(kicked.disconnects, std::vector<uint32_t>{kKicked});
            EXPECT_EQ(h.world.getChatLog().back(), here);
        }
        EXPECT_EQ(names(h.world), left);
    }
}

// A lobby record that carries its player's own name is taken whatever the
// lobby holds: should another player have that name too (a computer player
// here, given it by hand: the lobby's own ways number the later one), the
// player's team and design still change and its name stays
// as the host holds it. A record taking another's name is still refused.
TEST(HostLobby, ARecordIsNeverRefusedForItsPlayersOwnName)
{
    Host h;
    ENetPeer* toTwo = h.join(h.two, "kate");
    Player twin(3, "Kate", false);
    twin.ai = std::make_shared<AI>();
    h.world.addPlayer(twin);
    const struct {
        const char* name;
        const char* team;
        const char* kept;   // the team the host then holds
    } records[] = {{"kate", "red", "red"}, {" KATE", "blue", "blue"}, {"Host", "green", "blue"}, {"Kate", "gold", "gold"}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        h.settle(h.two, toTwo, recordPacket(r.name, "Rover", r.team), "kate");
        const Player& p = *h.world.getPlayer(2);
        EXPECT_EQ(p.team, r.kept);
        EXPECT_EQ(p.name, "kate");
        EXPECT_EQ(p.startPrint, "Rover");
    }
}

// A player who leaves the host's lobby is named on its console by the name
// it had, once: a kicked one as it is kicked, not when its connection's end
// comes, by which time the others have been numbered anew and its old index
// is another's. A player joining again under its own name takes it back.
TEST(HostLobby, APlayerWhoLeavesIsNamedOnTheHostsConsoleByItsName)
{
    Host h;
    RawHost four;
    const std::vector<RawHost*> all{&h.two, &h.three, &four};
    h.join(h.two, "two");
    ENetPeer* toThree = h.join(h.three, "three");
    h.join(four, "four");
    const PeerLink kicked = h.world.getPlayer(2)->peer;
    testing::internal::CaptureStdout();
    h.world.sendChat(0, "/kick two");
    ASSERT_TRUE(pumpUntil(all, [&] { return !isCurrent(kicked); }));
    // Three's line, sent after the end was taken, is applied after it.
    h.send(h.three, toThree, chatPacket(0, "after"));
    ASSERT_TRUE(pumpUntil(all, [&] { return !h.world.getChatLog().empty() && h.world.getChatLog().back() == "three: after"; }));
    enet_peer_disconnect(four.connected[0], kLeaving);
    ASSERT_TRUE(pumpUntil(all, [&] { return h.world.playerCount() == 3; }));
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        if (const std::string line = out.substr(at, end - at); line.ends_with(" disconnected."))
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"two disconnected.", "four disconnected."})) << out;

    RawHost again;
    h.join(again, "four");
    EXPECT_EQ(h.world.getPlayer(3)->name, "four");
}
