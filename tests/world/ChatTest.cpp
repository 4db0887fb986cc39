#include <string>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "support/NetPeers.h"
#include "support/UnitWorld.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> lobbyLines;

void toLobby(const std::string& line)
{
    lobbyLines.push_back(line);
}

/**
 * Players 1 "Red" (the local one) and 2 "Ally" on one team, 3 "Bob" on
 * another, in a world installed as `theWorld`.
 */
struct ChatWorld {
    ChatWorld()
    {
        const char* names[] = {"Red", "Ally", "Bob"};
        for (int i = 1; i <= 3; ++i) {
            Player p(i, names[i - 1], false);
            if (i < 3) {
                p.addAlly(1);
                p.addAlly(2);
            } else {
                p.addAlly(3);
            }
            world.addPlayer(p);
        }
        theWorld = &world;
        thisPlayer = 1;
    }
    ~ChatWorld()
    {
        theWorld = nullptr;
        setLobbyChatHook(nullptr);
        lobbyLines.clear();
    }
    World world{false};
};

/** A host on loopback (port 0) with one client host for faction 2 and one for 3. */
struct ChatNet : ChatWorld {
    ChatNet()
    {
        server = host.host;
        for (int f : {2, 3}) {
            RawHost& c = clients[f - 2];
            c.connect(host.port(), 0);
            // Connected one at a time, so the host's new peer is this faction's.
            const auto both = [&] { return host.connected.size() == size_t(f - 1) && !c.connected.empty(); };
            EXPECT_TRUE(pumpUntil({&host, &c}, both, kGiveUpMs, false));
            if (host.connected.size() != size_t(f - 1))
                continue;
            world.getPlayer(f)->peer = openLink(host.connected.back());
            // Let in, as the host's join does: broadcasts reach players only.
            setPeerIndex(world.getPlayer(f)->peer, f);
        }
    }
    ~ChatNet() { server = nullptr; }

    struct Heard {
        std::vector<Bytes> packets;
        int disconnectData = -1;
    };
    // What each client has received (faction 2 first) by the time a mark
    // the host sends it after everything else comes, or its connection ends.
    std::vector<Heard> listen()
    {
        const Bytes mark{0xFF};
        for (ENetPeer* p : host.connected)
            host.send(p, mark);
        const auto over = [&](const RawHost& c) {
            return !c.disconnects.empty() || (!c.received.empty() && c.received.back() == mark);
        };
        EXPECT_TRUE(pumpUntil({&host, &clients[0], &clients[1]}, [&] { return over(clients[0]) && over(clients[1]); },
                              kGiveUpMs, false));
        std::vector<Heard> out(2);
        for (size_t k = 0; k < 2; ++k) {
            RawHost& c = clients[k];
            if (!c.received.empty() && c.received.back() == mark)
                c.received.pop_back();
            out[k].packets = c.received;
            if (!c.disconnects.empty())
                out[k].disconnectData = int(c.disconnects.back());
            c.received.clear();
        }
        return out;
    }

    ENetUse enet;
    RawHost host;
    RawHost clients[2] = {RawHost(false), RawHost(false)};
};

Bytes chatBytes(int sender, int kind, const std::string& text)
{
    ENetPacket* p = makeChatPacket(sender, kind, text);
    Bytes b(p->data, p->data + p->dataLength);
    enet_packet_destroy(p);
    return b;
}

}

TEST(Chat, LinesAreCheckedAndShown)
{
    ChatWorld cw;
    setLobbyChatHook(toLobby);
    // Before the game runs: the lobby and the log.
    cw.world.getChat(2, 0, "ready");
    EXPECT_EQ(lobbyLines, std::vector<std::string>{"Ally: ready"});
    EXPECT_TRUE(cw.world.getChatView().empty());

    cw.world.setRunning(true);
    struct Case {
        int sender, kind;
        bool shown;
    } cases[] = {
        {0, 1, false}, {4, 0, false}, {-1, 0, false}, {3, 1, false},
        {3, 0, true},  {2, 1, true},  {1, 1, true},   {3, 7, true},
        {0, 0, true},   // the host's notice to everyone, shown as it is
    };
    for (const Case& c : cases) {
        const size_t before = cw.world.getChatLog().size();
        cw.world.getChat(c.sender, c.kind, "hi");
        ASSERT_EQ(cw.world.getChatLog().size(), before + (c.shown ? 1 : 0)) << c.sender << ' ' << c.kind;
        if (c.shown) {
            const std::string line = c.sender == 0 ? "hi" : cw.world.getPlayer(c.sender)->name + ": hi";
            EXPECT_EQ(cw.world.getChatLog().back(), line);
            EXPECT_EQ(cw.world.getChatView().front(), line);
        }
    }
    EXPECT_EQ(lobbyLines.size(), 1u);
    // Without a network nothing is sent or shown.
    const size_t logged = cw.world.getChatLog().size();
    cw.world.sendChat(0, "alone");
    EXPECT_EQ(cw.world.getChatLog().size(), logged);
}

TEST(Chat, TheViewHoldsTheLinesThatFitTheWindow)
{
    const std::pair<int, int> fits[] = {{600, 21}, {768, 27}, {52, 2}, {51, 1}, {0, 1}, {-40, 1}};
    for (const auto& [yres, lines] : fits)
        EXPECT_EQ(World::chatViewLines(yres), lines) << yres;

    // Three lines fit 100 rows: the newest three show, the older go at once.
    ChatWorld cw;
    const auto saved = gameOptions.properties;
    gameOptions.setInt("YRES", 100);
    cw.world.setRunning(true);
    for (int i = 0; i < 5; ++i)
        cw.world.getChat(2, 0, std::to_string(i));
    EXPECT_EQ(cw.world.getChatView(), (std::list<std::string>{"Ally: 4", "Ally: 3", "Ally: 2"}));
    EXPECT_EQ(cw.world.getChatLog().size(), 5u);
    gameOptions.properties = saved;
}

TEST(Chat, AClientSendsItsLineToTheHostOnly)
{
    ChatWorld cw;
    cw.world.setRunning(true);
    Roles client(Roles::Client);
    std::vector<Bytes> sent;
    setSendTap([&](const ENetPacket& p) { sent.emplace_back(p.data, p.data + p.dataLength); });
    cw.world.sendChat(1, "go");
    setSendTap({});
    EXPECT_EQ(sent, std::vector<Bytes>{chatBytes(1, 1, "go")});
    EXPECT_TRUE(cw.world.getChatLog().empty());
}

TEST(Chat, TheHostSendsTeamsTheirLinesAndKicks)
{
    ChatNet net;
    net.world.setRunning(true);

    net.world.sendChat(0, "hello");
    auto heard = net.listen();
    const Bytes hello = {0x12, 0x01, 0x00, 0x05, 0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x00};
    EXPECT_EQ(heard[0].packets, std::vector<Bytes>{hello});
    EXPECT_EQ(heard[1].packets, std::vector<Bytes>{hello});
    EXPECT_EQ(net.world.getChatView().front(), "Red: hello");

    net.world.sendChat(1, "flank");
    heard = net.listen();
    EXPECT_EQ(heard[0].packets, std::vector<Bytes>{chatBytes(1, 1, "flank")});
    EXPECT_TRUE(heard[1].packets.empty());
    EXPECT_EQ(net.world.getChatLog().back(), "Red: flank");

    // A long line: the packet carries 255 bytes, the host's log all of it.
    const std::string longLine(300, 'x');
    net.world.sendChat(0, longLine);
    heard = net.listen();
    ASSERT_EQ(heard[1].packets.size(), 1u);
    EXPECT_EQ(heard[1].packets[0].size(), 4u + 255u + 1u);
    EXPECT_EQ(heard[1].packets[0][3], 255);
    EXPECT_EQ(net.world.getChatLog().back(), "Red: " + longLine);

    // Commands are neither shown nor sent; a "/kick" naming nobody is told
    // to the host alone.
    const size_t logged = net.world.getChatLog().size();
    for (const char* command : {"/foo", "/kick ", "/kick", "/kick Bo"}) {
        net.world.sendChat(0, command);
        heard = net.listen();
        EXPECT_TRUE(heard[0].packets.empty() && heard[1].packets.empty()) << command;
        EXPECT_EQ(heard[1].disconnectData, -1) << command;
    }
    const std::vector<std::string> told{getLocalText("KNM"), getLocalText("KNM"), getLocalText("KNO") + " Bo."};
    EXPECT_EQ(std::vector<std::string>(net.world.getChatLog().begin() + long(logged), net.world.getChatLog().end()),
              told);

    net.world.sendChat(0, "/kick Bob");
    heard = net.listen();
    EXPECT_EQ(heard[1].disconnectData, 3);
    EXPECT_EQ(heard[0].disconnectData, -1);
    EXPECT_EQ(net.world.getChatLog().size(), logged + told.size());
}
