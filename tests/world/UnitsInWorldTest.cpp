#include "world/World.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "net/Packet.h"
#include "support/NetPeers.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Unit.h"
#include "world/Sector.h"

namespace {

// A design of the given module kinds in a row along x.
std::unique_ptr<BluePrint> rowPrint(const std::string& name, std::vector<int> kinds)
{
    auto print = std::make_unique<BluePrint>(name);
    for (size_t i = 0; i < kinds.size(); ++i)
        print->add(int2Mod(kinds[i], int(i), 0, 0));
    return print;
}

// A 7 x 4 x 7 world of empty sectors as `theWorld`, with the neutral player
// and `players` more (victory mode 0 unless set), and two designs: a mobile
// one (structure and track) and a static one (structure only).
struct Battlefield : RunningWorld {
    explicit Battlefield(int players, int mode = 0)
    {
        addPlayers(players);
        world.setWinMode(mode);
    }

    void kill(Unit* u)
    {
        u->kill();
        world.removeUnit(u->getUUID());
    }
    Player& player(int f) { return *world.getPlayer(f); }

    std::unique_ptr<BluePrint> mobile = rowPrint("Mobile", {1, 2});
    std::unique_ptr<BluePrint> still = rowPrint("Still", {1});
    std::unique_ptr<BluePrint> depot = rowPrint("Depot", {5});
};

}

TEST(UnitsInWorld, PlacingRemovalAndVictory)
{
    {   // Placing: truncation toward zero picks the sector.
        Battlefield b(1);
        Unit* u = b.place(*b.still, 1, glm::vec3(-5, 20, 3));
        const auto& list = b.world.getSector(0, 1, 0)->getUnitList();
        EXPECT_EQ(std::count(list.begin(), list.end(), u), 1);
        EXPECT_EQ(b.world.getUnit(u->getUUID()), u);
    }
    {   // Off the top: reported, removed, its resources spilled where three seeded draws point.
        Battlefield b(1);
        seedRandom(77);
        const int z = randomInt() % 7, y = randomInt() % 4, x = randomInt() % 7;
        seedRandom(77);
        Unit* u = b.depot->buildUnit(1, true);
        float carbon = 0, hydrogen = 0;
        u->getTotalResources(carbon, hydrogen);
        ASSERT_GT(carbon, 0.0f);
        u->setPos(glm::vec3(8, 16.0f * 4, 8));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(b.world.placeUnit(u));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("A unit fell off the world...\n"), std::string::npos);
        EXPECT_EQ(b.world.getSector(x, y, z)->getCarb(), carbon);
        EXPECT_EQ(b.world.getUnit(u->getUUID()), nullptr);
        EXPECT_EQ(b.world.getDeadUnits().size(), 1u);
        EXPECT_EQ(b.player(1).stats.deaths, 1);
    }
    {   // A position that is no number falls off; without a grid nothing is drawn or spilled.
        Battlefield b(1);
        Unit* lost = b.still->buildUnit(1, true);
        lost->setPos(glm::vec3(std::nanf(""), 8, 8));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(b.world.placeUnit(lost));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(b.world.getDeadUnits().size(), 1u);

        World bare(false);
        theWorld = &bare;
        seedRandom(5);
        randomInt();   // the death sound's draw, the only one
        const int next = randomInt();
        seedRandom(5);
        Unit* u = b.depot->buildUnit(1, true);
        u->setPos(glm::vec3(8));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(bare.placeUnit(u));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(randomInt(), next);
        theWorld = &b.world;
    }
    {   // An unknown id does nothing.
        Battlefield b(2);
        b.world.removeUnit(12345);
        EXPECT_TRUE(b.world.getDeadUnits().empty());
        EXPECT_FALSE(b.world.hasQuit());
    }
    {   // Mode 2: the precursor's death defeats at once; the neutral player counts it.
        Battlefield b(2, 2);
        b.player(1).lendPrecursor(b.mobile.get());
        b.player(1).units = 2;
        Unit* pre = b.place(*b.mobile, 1, glm::vec3(8));
        Unit* other = b.place(*b.still, 1, glm::vec3(8));
        b.place(*b.mobile, 2, glm::vec3(8));
        b.kill(pre);
        EXPECT_EQ(b.player(1).units, 0);
        EXPECT_EQ(b.player(1).stats.deaths, 0);
        EXPECT_EQ(b.player(0).stats.deaths, 1);
        EXPECT_EQ(other->getFaction(), 0);
        EXPECT_TRUE(b.world.hasQuit());
    }
    {   // Mode 1: losing the last mobile unit defeats only at the next death.
        Battlefield b(2, 1);
        b.player(1).units = 2;
        b.player(2).units = 2;
        Unit* runner = b.place(*b.mobile, 1, glm::vec3(8));
        Unit* tower = b.place(*b.still, 1, glm::vec3(8));
        Unit* enemy = b.place(*b.mobile, 2, glm::vec3(8));
        b.place(*b.mobile, 2, glm::vec3(8));
        b.kill(runner);
        EXPECT_EQ(b.player(1).units, 1);
        EXPECT_EQ(tower->getFaction(), 1);
        b.kill(enemy);
        EXPECT_EQ(b.player(1).units, 0);
        EXPECT_EQ(tower->getFaction(), 0);
        EXPECT_TRUE(b.world.hasQuit());
    }
    {   // Three players, two of team B: the third's last death ends the game.
        Battlefield b(3);
        b.player(1).team = b.player(2).team = "B";
        Unit* lone = b.place(*b.still, 3, glm::vec3(8));
        b.kill(lone);
        EXPECT_TRUE(b.world.hasQuit());
        EXPECT_TRUE(b.world.isDecided());
    }
    {   // Neutral and one player: the last unit's loss ends nothing.
        Battlefield b(1);
        b.kill(b.place(*b.still, 1, glm::vec3(8)));
        EXPECT_EQ(b.player(1).units, 0);
        EXPECT_FALSE(b.world.hasQuit());
        EXPECT_FALSE(b.world.isDecided());
    }
    {   // Another unit under a registered id replaces it: the old one leaves
        // its sector and the selection for the death queue; placing the same
        // unit again changes nothing.
        Battlefield b(1);
        Unit* old = b.place(*b.still, 1, glm::vec3(8));
        b.world.placeUnit(old);
        b.world.getSelected().push_back(old);
        EXPECT_EQ(b.world.getSector(0, 0, 0)->getUnitList().size(), 1u);
        Unit* twin = b.still->buildUnit(1, true);
        twin->setUUID(old->getUUID());
        twin->setPos(glm::vec3(24, 8, 8));
        b.world.placeUnit(twin);
        EXPECT_TRUE(b.world.getSector(0, 0, 0)->getUnitList().empty());
        EXPECT_EQ(b.world.getDeadUnits().front(), old);
        EXPECT_EQ(b.world.getUnit(old->getUUID()), twin);
        EXPECT_TRUE(b.world.getSelected().empty()) << "the freed unit is not left selected";
    }
}

namespace {

// A loopback ENet host on a free port with one connected client.
struct Loopback {
    Loopback()
    {
        toHost = client.connect(host.port(), 0);
        // Both ends must see the connection before the host's broadcasts reach the peer.
        EXPECT_TRUE(pumpUntil({&host, &client}, [&] { return !host.connected.empty() && !client.connected.empty(); },
                              kGiveUpMs, false));
        // Let in as player 2, as the host's join does: broadcasts reach players only.
        if (!host.connected.empty())
            host.connected[0]->data = reinterpret_cast<void*>(intptr_t(2));
    }
    ~Loopback()
    {
        server = nullptr;
        clientPeer = nullptr;
    }
    // Every packet the client has received by the time a mark the host
    // sends after them comes, as bytes.
    std::vector<std::vector<uint8_t>> received()
    {
        const std::vector<uint8_t> mark{0xFF};
        if (!host.connected.empty())
            host.send(host.connected[0], mark);
        const auto marked = [&] { return !client.received.empty() && client.received.back() == mark; };
        EXPECT_TRUE(pumpUntil({&host, &client}, marked, kGiveUpMs, false));
        std::vector<std::vector<uint8_t>> out = std::move(client.received);
        client.received.clear();
        if (!out.empty() && out.back() == mark)
            out.pop_back();
        return out;
    }
    ENetUse enet;
    RawHost host;
    RawHost client{false};
    ENetPeer* toHost = nullptr;
};

}

TEST(UnitsInWorld, HostAnnouncesRemovalsAndTheEndAClientOnlyDeselects)
{
    Loopback net;
    {
        Battlefield b(3);
        server = net.host.host;
        Unit* first = b.place(*b.still, 2, glm::vec3(8));
        Unit* last = b.place(*b.still, 3, glm::vec3(8));
        const int firstId = first->getUUID(), lastId = last->getUUID();
        b.world.removeUnit(999999);   // unknown: nothing sent
        b.kill(first);
        b.kill(last);
        EXPECT_TRUE(b.world.hasQuit());
        // The game over goes out as the game loop ends, after the removals.
        b.world.closeGame();
        const auto got = net.received();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], (std::vector<uint8_t>{13, uint8_t(firstId), uint8_t(firstId >> 8), uint8_t(firstId >> 16),
                                                uint8_t(firstId >> 24)}));
        EXPECT_EQ(got[1].size(), 5u);
        EXPECT_EQ(got[1][1], uint8_t(lastId));
        ASSERT_EQ(got[2].size(), 182u);
        EXPECT_EQ(got[2][0], 15);
        EXPECT_EQ(got[2][1], 4);
        EXPECT_EQ(got[2][2 + 60], 0) << "player 2's unit count";
        EXPECT_EQ(got[2][2 + 60 + 8], 1) << "player 2's deaths";
        server = nullptr;
    }
    {
        Battlefield b(2);
        clientPeer = net.toHost;
        Unit* u = b.place(*b.still, 1, glm::vec3(8));
        b.world.getSelected().push_back(u);
        b.kill(u);
        EXPECT_TRUE(b.world.getSelected().empty());
        EXPECT_EQ(b.world.getUnit(u->getUUID()), u);
        EXPECT_EQ(b.player(1).stats.deaths, 0);
        EXPECT_TRUE(b.world.getDeadUnits().empty());
        // The host's announcement takes it out.
        b.world.removeNetUnit(u->getUUID());
        EXPECT_EQ(b.world.getUnit(u->getUUID()), nullptr);
        EXPECT_EQ(b.world.getDeadUnits().size(), 1u);
        clientPeer = nullptr;
    }
}
