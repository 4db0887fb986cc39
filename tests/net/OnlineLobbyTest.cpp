// The online lobby protocol as a player's client sees it: the password hash,
// the game list (19) and the lobby server's answer to a join (20).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "net/Network.h"
#include "net/online/Lobby.h"
#include "net/online/LobbyServer.h"
#include "support/NetPeers.h"
#include "support/NetRecorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes status(int id, int most, int players, Bytes password, const std::string& name, int nameLength = -1)
{
    Bytes b{19, uint8_t(id), uint8_t(most), uint8_t(players)};
    b.insert(b.end(), password.begin(), password.end());
    b.push_back(uint8_t(nameLength < 0 ? int(name.size()) : nameLength));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

// Decodes and applies a packet as one from the lobby server; whether it decoded.
bool fromLobby(const Bytes& packet, PacketSource source = PacketSource::Lobby)
{
    auto m = decodeClientPacket(packet, source, "lobby");
    if (m)
        m->apply(PeerLink());
    return m != nullptr;
}

} // namespace

TEST(OnlineLobby, PasswordHash)
{
    struct Case {
        std::string text;
        uint16_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 2043},
        {"\xE9", 0x3FE5},                    // the byte counts as -23
        {"\x42\x04\x01\x04\x01", 0x0325},    // the last step reaches 0x4321 and folds
    };
    for (const Case& c : cases)
        EXPECT_EQ(pjwPassHash(c.text), c.hash) << c.text;
}

TEST(OnlineLobby, GameStatusKeepsTheListAndFiresEventFive)
{
    NetRecorder screens;
    onlineHosts.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fromLobby(status(7, 4, 1, {0x00, 0x01}, "Alpha")));
    EXPECT_TRUE(fromLobby(status(9, 8, 2, {0x00, 0x00}, "Beta")));
    ASSERT_EQ(onlineHosts.size(), 2u);
    const HostedGame& alpha = onlineHosts.at(7);
    EXPECT_EQ(alpha.name, "Alpha");
    EXPECT_EQ(alpha.password, 256);   // a lock
    EXPECT_EQ(alpha.maxPlayers, 4);
    EXPECT_EQ(alpha.numPlayers, 1);
    EXPECT_EQ(alpha.gameID, 7);
    EXPECT_EQ(onlineHosts.at(9).password, 0);   // no lock

    // Game id 0 is never stored, but the list is redrawn.
    EXPECT_TRUE(fromLobby(status(0, 4, 1, {1, 0}, "Zero")));
    EXPECT_EQ(onlineHosts.size(), 2u);
    // Max players 0 removes that game only.
    EXPECT_TRUE(fromLobby(status(7, 0, 0, {0, 0}, "Alpha")));
    EXPECT_EQ(onlineHosts.count(7), 0u);
    EXPECT_EQ(onlineHosts.count(9), 1u);
    EXPECT_EQ(screens.events, (std::vector<int>{5, 5, 5, 5}));

    // A name running past the end, a cut packet, or the game host sending
    // it: dropped, nothing changed.
    screens.events.clear();
    const Bytes good = status(3, 4, 1, {0, 0}, "Gamma");
    EXPECT_FALSE(fromLobby(status(3, 4, 1, {0, 0}, "Gamma", 40)));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(fromLobby(Bytes(good.begin(), good.begin() + long(n)))) << n;
    EXPECT_FALSE(fromLobby(good, PacketSource::Host));
    EXPECT_FALSE(fromLobby(good, PacketSource::Stranger));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(onlineHosts.size(), 1u);
    EXPECT_TRUE(screens.events.empty());
    onlineHosts.clear();
}

namespace {

// No connection of our client but the one to the lobby server.
void expectNoGameConnection()
{
    std::lock_guard hold(netLock());
    ENetHost* h = client.load();
    for (size_t i = 0; i < h->peerCount; ++i)
        if (&h->peers[i] != lobbyPeer.load())
            EXPECT_EQ(h->peers[i].state, ENET_PEER_STATE_DISCONNECTED);
}

} // namespace

TEST(OnlineLobby, AJoinAnswerOfHostZeroIsABadPassword)
{
    GameNet net;
    NetRecorder screens;
    RawHost lobby;
    connectLobby(lobby);
    requestJoin(7, 0);
    const Bytes refused{20, 0, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_TRUE(fromLobby(refused));
    EXPECT_EQ(screens.messages, std::vector<std::string>{"Bad Password"});
    expectNoGameConnection();
    // Not from the lobby server (nor cut short): nothing at all.
    screens.messages.clear();
    const Bytes introduced{20, 127, 0, 0, 1, 0x39, 0x30, 0, 0};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fromLobby(refused, PacketSource::Host));
    EXPECT_FALSE(fromLobby(introduced, PacketSource::Stranger));
    EXPECT_FALSE(fromLobby(Bytes(refused.begin(), refused.end() - 1)));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(screens.messages.empty());
    expectNoGameConnection();
}

namespace {

// The stand-in with its sends recorded by peer.
struct StandIn {
    StandIn() : server([this](int to, const Bytes& b) { sent.push_back({to, b}); }) {}
    std::vector<Bytes> to(int peer) const
    {
        std::vector<Bytes> out;
        for (const auto& [p, b] : sent)
            if (p == peer)
                out.push_back(b);
        return out;
    }
    void receive(int peer, const Bytes& b) { server.receive(peer, b); }
    std::vector<std::pair<int, Bytes>> sent;
    LobbyServer server;
};

Bytes hostStatus(const std::string& name, int most, int players, uint16_t password)
{
    ByteWriter out;
    out.u8(19);
    out.u8(0);
    out.u8(uint8_t(most));
    out.u8(uint8_t(players));
    out.u16(password);
    out.text8(name);
    out.u8(0);
    return out.data();
}

Bytes joinRequest(uint32_t hash, int id)
{
    ByteWriter out;
    out.u8(20);
    out.u32(hash);
    out.u16(uint16_t(id));
    out.u16(0);
    return out.data();
}

} // namespace

TEST(OnlineLobby, TheStandInListsIntroducesAndWithdraws)
{
    StandIn s;
    testing::internal::CaptureStdout();
    s.server.connected(1, 0x0100007F, 5001);   // the host
    s.server.connected(2, 0x0200007F, 5002);   // a player
    s.receive(1, Bytes{0, 'H', 0});
    s.receive(1, hostStatus("Alpha", 4, 1, 2043));
    s.receive(2, Bytes{0, 'B', 'o', 'b', 0});
    // The player is brought the list on its name.
    EXPECT_EQ(s.to(2), std::vector<Bytes>{status(1, 4, 1, {0xFB, 0x07}, "Alpha")});

    // A wrong hash: host 0; the right one introduces both, each as the other's address.
    s.sent.clear();
    s.receive(2, joinRequest(2042, 1));
    EXPECT_EQ(s.to(2), std::vector<Bytes>{Bytes({20, 0, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_TRUE(s.to(1).empty());
    s.sent.clear();
    s.receive(2, joinRequest(2043, 1));
    EXPECT_EQ(s.to(1), std::vector<Bytes>{Bytes({20, 127, 0, 0, 2, 0x8A, 0x13, 0, 0})});
    EXPECT_EQ(s.to(2), std::vector<Bytes>{Bytes({20, 127, 0, 0, 1, 0x89, 0x13, 0, 0})});

    // Chat goes to every named player as "name: text", cut to 255.
    s.sent.clear();
    ByteWriter chat;
    chat.u8(18);
    chat.u8(0);
    chat.u8(0);
    chat.text8(std::string(255, 'x'));
    chat.u8(0);
    s.receive(2, chat.data());
    ASSERT_EQ(s.to(1).size(), 1u);
    const Bytes line = s.to(1)[0];
    EXPECT_EQ(line.size(), 5u + 255u);
    EXPECT_EQ(line[3], 255);
    EXPECT_EQ(std::string(line.begin() + 4, line.begin() + 9), "Bob: ");

    // A second game takes the next free id; "dead" withdraws the first for all.
    s.server.connected(3, 0x0300007F, 5003);
    s.receive(3, hostStatus("Beta", 2, 1, 0));
    s.sent.clear();
    s.receive(1, hostStatus("dead", 0, 0, 0));
    EXPECT_EQ(s.to(2), std::vector<Bytes>{status(1, 0, 0, {0, 0}, "Alpha")});
    EXPECT_EQ(s.server.gameCount(), 1u);
    // The other host's leaving withdraws its game as well.
    s.server.disconnected(3);
    EXPECT_EQ(s.server.gameCount(), 0u);

    // Broken packets: dropped, nothing sent.
    s.sent.clear();
    testing::internal::CaptureStderr();
    for (const Bytes& b : {Bytes{}, Bytes{19, 0, 4}, Bytes{20, 1}, Bytes{0, 'x'}, Bytes{7}, Bytes{19, 5, 4, 1, 0, 0, 0, 0}})
        EXPECT_FALSE(s.server.receive(2, b));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s.sent.empty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("2043"), std::string::npos) << out;
}
