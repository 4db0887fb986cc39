// What a client takes from its host and the lobby server: each packet
// decoded whole, refused when short or from the wrong peer, and applied.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "support/NetPackets.h"
#include "support/NetRecorder.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Pallet.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

using netpackets::Bytes;
using netpackets::bytesOf;
using netpackets::lobbyPacket;
using netpackets::sampleUnit;

Bytes record(int type, const Unit& u)
{
    return netpackets::unitRecord(type, u);
}

/** A client's network world of `players` players (neutral included), 2 x 1 x 2 sectors. */
struct ClientWorld {
    explicit ClientWorld(int players = 2, unsigned w = 2, unsigned h = 1, unsigned d = 2)
    {
        world.setSize(w, h, d);
        world.readySectors();
        for (int i = 1; i < players; ++i)
            world.addPlayer(Player(i, "p" + std::to_string(i), false));
        netWorld = &world;
        theWorld = &world;
        thisPlayer = 1;
    }
    ~ClientWorld()
    {
        netWorld = nullptr;
        theWorld = nullptr;
    }

    // Decodes as from the game host (or `source`) and applies; false when dropped.
    bool take(const Bytes& b, PacketSource source = PacketSource::Host)
    {
        auto m = decodeClientPacket(b, source, "test");
        if (!m)
            return false;
        m->apply(PeerLink());
        return true;
    }

    World world{false};
    NetRecorder screens;
};

// A good packet of every type a client takes.
std::vector<Bytes> goodPackets()
{
    auto u = sampleUnit();
    std::vector<Player> four(4);
    Pallet pal;
    pal.addColor(glm::vec3(0.5f));
    // A wrong password's answer: an introduction dials at once and leaves
    // nothing to apply.
    ENetAddress a{};
    a.host = 0;
    a.port = 5;
    Sector sec(1, 0, 1);
    sec.addBlock(3, 4, 5, Block(3, 4, 5, 2));
    sec.addBlock(6, 7, 8, Block(6, 7, 8, 2));
    return {
        lobbyPacket(2, 3),
        bytesOf(make2BPacket(4, 1, 1)),
        bytesOf(make2BPacket(5, 1, 1)),
        bytesOf(makeStringPacket(6, std::string("Tank"))),
        record(8, *u),
        record(9, *u),
        record(10, *u),
        bytesOf(makeIntPacket(13, 5)),
        bytesOf(make2fPacket(14, 3.0f, 4.0f)),
        bytesOf(makeGOPacket(four)),
        bytesOf(make4BPacket(16, 0, 2, 1, 2)),
        bytesOf(makeSecPacket(sec)),
        bytesOf(makeChatPacket(1, 0, "hello")),
        bytesOf(makeHostStatPacket("Game", 1, 4, 2, 77)),
        bytesOf(makeAddressPacket(a)),
        bytesOf(makeSafeStringPacket(21, "Map")),
        bytesOf(makePalletPacket(pal)),
        bytesOf(makeStandingsPacket(four)),
    };
}

PacketSource sourceFor(int type)
{
    return type == 19 || type == 20 ? PacketSource::Lobby : PacketSource::Host;
}

} // namespace

TEST(ClientDispatch, LobbyStateResizesThePlayers)
{
    ClientWorld w(2);
    ASSERT_TRUE(w.take(lobbyPacket(3, 4)));
    ASSERT_EQ(w.world.playerCount(), 4);
    EXPECT_EQ(thisPlayer, 3);
    EXPECT_EQ(w.world.getPlayer(2)->pid, 2);
    EXPECT_EQ(w.world.getPlayer(3)->name, "n3");   // records 1 to 3 read
    EXPECT_EQ(w.world.getPlayer(1)->name, "n1");
    EXPECT_EQ(w.world.getWinMode(), 2);
    EXPECT_EQ(w.world.maxPlayers, 8);
    EXPECT_EQ(w.screens.calls, std::vector<std::string>{"WST 3 1"});
    EXPECT_EQ(w.screens.events, std::vector<int>{0});

    ASSERT_TRUE(w.take(lobbyPacket(1, 2)));
    EXPECT_EQ(w.world.playerCount(), 2);

    // Fewer than two players (the neutral one would go), or a receiver
    // that is no player of the list: dropped.
    for (auto [receiver, n] : {std::pair{1, 1}, {0, 3}, {3, 3}}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(w.take(lobbyPacket(receiver, n)));
    }
    EXPECT_EQ(w.world.playerCount(), 2);
    EXPECT_EQ(thisPlayer, 1);
}

TEST(ClientDispatch, ReadyPhaseAndTheirChecks)
{
    ClientWorld w(4);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(4, 4, 1))));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("bad id 4"), std::string::npos);
    EXPECT_TRUE(w.screens.events.empty());
    // The index is unsigned: 200 is no player either, not -56.
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(4, char(200), 1))));
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(4, 2, 1))));
    EXPECT_TRUE(w.world.getPlayer(2)->ready);

    w.screens.events.clear();
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(5, 0, 0))));
    EXPECT_TRUE(w.screens.events.empty());
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(5, 1, 3))));
    EXPECT_EQ(thisPlayer, 3);
    EXPECT_EQ(w.screens.events, std::vector<int>{1});
    // Phase 1 naming no player changes nothing.
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(5, 1, 9))));
    EXPECT_EQ(thisPlayer, 3);
    EXPECT_EQ(w.screens.events, std::vector<int>{1});
    EXPECT_TRUE(w.take(bytesOf(make2BPacket(5, 2, 2))));
    EXPECT_EQ(w.screens.events, (std::vector<int>{1, 2}));
}

TEST(ClientDispatch, SectorsFireTheLastOnly)
{
    {
        ClientWorld w(2, 2, 1, 2);
        Sector empty(1, 0, 1), other(0, 0, 1);
        other.addBlock(1, 2, 3, Block(1, 2, 3, 4));
        EXPECT_TRUE(w.take(bytesOf(makeSecPacket(other))));
        EXPECT_TRUE(w.screens.events.empty());
        EXPECT_NE(w.world.getSector(0, 0, 1)->getBlocks()->get(1, 2, 3), nullptr);
        EXPECT_TRUE(w.take(bytesOf(makeSecPacket(empty))));
        EXPECT_EQ(w.screens.events, std::vector<int>{4});
        // The loading bar: each sector's place in the grid's order, x outermost.
        EXPECT_EQ(w.screens.fractions, (std::vector<float>{0.5f, 1.0f}));
        // A cell of 16 drops the whole packet.
        EXPECT_FALSE(w.take(Bytes{17, 0, 0, 0, 1, 1, 1, 1, 1, 16, 0, 0}));
    }
    {
        // Past 127 sectors the index reads unsigned: the last one still fires.
        ClientWorld w(2, 130, 1, 1);
        EXPECT_TRUE(w.take(Bytes{17, 129, 0, 0}));
        EXPECT_EQ(w.screens.events, std::vector<int>{4});
    }
}

TEST(ClientDispatch, UnitsChatAndTheOnlineScreen)
{
    ClientWorld w(2);
    auto u = sampleUnit();
    // 8 and 9 for a unit the world lacks change nothing; 10 makes it.
    EXPECT_TRUE(w.take(record(8, *u)));
    EXPECT_EQ(w.world.getUnit(5), nullptr);
    EXPECT_TRUE(w.take(record(10, *u)));
    EXPECT_TRUE(w.take(record(8, *u)));
    EXPECT_TRUE(w.take(record(9, *u)));
    Unit* got = w.world.getUnit(5);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getFaction(), 1);
    EXPECT_EQ(got->getPos(), u->getPos());

    EXPECT_TRUE(w.take(bytesOf(make2fPacket(14, 7.0f, 9.0f))));
    EXPECT_EQ(w.world.getPlayer(1)->getCarb(), 7.0f);

    EXPECT_TRUE(w.take(bytesOf(makeChatPacket(1, 0, "hi"))));
    EXPECT_EQ(w.world.getChatLog().back(), "p1: hi");
    // The lobby server's lines go nowhere while a world exists...
    EXPECT_TRUE(w.take(bytesOf(makeChatPacket(0, 0, "online")), PacketSource::Lobby));
    EXPECT_TRUE(w.screens.calls.empty());
    // ...and to the online chat without one.
    netWorld = nullptr;
    EXPECT_TRUE(w.take(bytesOf(makeChatPacket(0, 0, "online")), PacketSource::Lobby));
    EXPECT_TRUE(w.take(bytesOf(makeHostStatPacket("Game", 1, 4, 2, 0)), PacketSource::Lobby));
    EXPECT_TRUE(w.take(bytesOf(makeSafeStringPacket(21, "Crater"))));
    EXPECT_EQ(w.screens.calls, (std::vector<std::string>{"online chat online", "game Game", "map Crater"}));
    EXPECT_EQ(w.screens.events, std::vector<int>{5});
}

TEST(ClientDispatch, DesignRequestsAnswerOnlySafeNames)
{
    ClientWorld w(2);
    enet_initialize();
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a{};
    enet_address_set_host(&a, "127.0.0.1");
    a.port = 9;
    clientPeer = enet_host_connect(host, &a, 2, 3);
    std::vector<Bytes> sent;
    setSendTap([&](const ENetPacket& p) { sent.emplace_back(p.data, p.data + p.dataLength); });

    EXPECT_FALSE(w.take(bytesOf(makeStringPacket(6, std::string("../settings")))));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(w.take(bytesOf(makeStringPacket(6, std::string("Nothing")))));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 7);
    EXPECT_EQ(sent[0][1], 7);

    setSendTap({});
    clientPeer = nullptr;
    enet_host_destroy(host);
}

TEST(ClientDispatch, WrongTypesPeersAndEveryTruncationAreDropped)
{
    ClientWorld w(4);
    testing::internal::CaptureStdout();
    for (int type : {0, 1, 2, 7, 11, 12, 23, 255})
        EXPECT_FALSE(w.take(Bytes{uint8_t(type), 0, 0}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("unrecognised packet 7"), std::string::npos);
    EXPECT_NE(out.find("unrecognised packet -1"), std::string::npos);

    for (const Bytes& good : goodPackets()) {
        const int type = good[0];
        SCOPED_TRACE(type);
        // An introduction is taken only while a join of ours waits for one
        // (the connections' tests ask for one): none is asked here.
        if (type == 20)
            EXPECT_EQ(decodeClientPacket(good, sourceFor(type), "test"), nullptr);
        else
            EXPECT_NE(decodeClientPacket(good, sourceFor(type), "test"), nullptr);
        // A game packet from anybody but the game host, an online one from
        // anybody but the lobby server: dropped.
        const PacketSource wrong = type == 18 ? PacketSource::Stranger
                                   : sourceFor(type) == PacketSource::Lobby ? PacketSource::Host
                                                                            : PacketSource::Lobby;
        EXPECT_EQ(decodeClientPacket(good, wrong, "test"), nullptr);
        for (size_t n = 0; n < good.size(); ++n) {
            const Bytes cut(good.begin(), good.begin() + n);
            // A sector packet cut at a whole block is a shorter good one.
            const bool shorterSector = type == 17 && n >= 4 && n % 4 == 0;
            EXPECT_EQ(decodeClientPacket(cut, sourceFor(type), "test") != nullptr, shorterSector) << n;
        }
        // Nor does any of them take a byte more.
        Bytes longer = good;
        longer.push_back(0);
        if (type != 17)
            EXPECT_EQ(decodeClientPacket(longer, sourceFor(type), "test"), nullptr);
    }
}

// The host's standings replace a client's figures and end nothing; from
// then on, what the client's own world mines or spends moves its stocks only.
TEST(ClientDispatch, StandingsAreTheHostsFiguresFromThenOn)
{
    ClientWorld w(4);
    Player& mine = *w.world.getPlayer(2);
    mine.addResource(5.0f, 6.0f);
    std::vector<Player> four(4);
    four[2].units = 3;
    four[2].stats.built = 2;
    four[2].stats.cMined = 40.0f;
    four[2].stats.hUsed = 7.0f;
    ASSERT_TRUE(w.take(bytesOf(makeStandingsPacket(four))));
    EXPECT_EQ(mine.units, 3);
    EXPECT_EQ(mine.stats.built, 2);
    EXPECT_EQ(mine.stats.cMined, 40.0f);
    EXPECT_EQ(mine.stats.hMined, 0.0f);
    EXPECT_EQ(w.world.pendingEvents(), 0u);
    EXPECT_FALSE(w.world.isDecided());

    const float carbon = mine.getCarb();
    mine.addResource(5.0f, 6.0f);
    mine.useResource(1.0f, 2.0f);
    EXPECT_EQ(mine.getCarb(), carbon + 4.0f);
    EXPECT_EQ(mine.stats.cMined, 40.0f);
    EXPECT_EQ(mine.stats.hUsed, 7.0f);
}

TEST(ClientDispatch, GameOverAndSizeAreCheckedAgainstTheirLength)
{
    ClientWorld w(4);
    std::vector<Player> four(4);
    four[3].units = 9;
    EXPECT_TRUE(w.take(bytesOf(makeGOPacket(four))));
    EXPECT_EQ(w.world.getPlayer(3)->units, 9);
    EXPECT_EQ(w.world.pendingEvents(), 1u);
    // The host's word ends the game decided.
    w.world.digestEvents();
    EXPECT_TRUE(w.world.hasQuit());
    EXPECT_TRUE(w.world.isDecided());
    // n says 5 but the bytes hold 3 players: dropped.
    Bytes lying = bytesOf(makeGOPacket(four));
    lying[1] = 5;
    EXPECT_FALSE(w.take(lying));

    // The grid exists: a second size packet is refused.
    EXPECT_TRUE(w.take(bytesOf(make4BPacket(16, 0, 3, 1, 3))));
    EXPECT_EQ(w.world.getWidth(), 2);
    ClientWorld fresh(2);
    World empty(false);
    netWorld = &empty;
    EXPECT_TRUE(fresh.take(bytesOf(make4BPacket(16, 0, 3, 1, 3))));
    EXPECT_EQ(empty.getWidth(), 3);
    EXPECT_NE(empty.getSector(2, 0, 2), nullptr);
    EXPECT_EQ(fresh.screens.events, std::vector<int>{3});
}
