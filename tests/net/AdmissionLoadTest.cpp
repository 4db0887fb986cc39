// A host's admission under strangers from thousands of loopback addresses,
// through the game's own network thread: a player in the lobby beside them
// chats on, and the host's lines keep one pace in all without losing a count.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Admission.h"
#include "net/HostLobby.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "support/ConnectDatagram.h"
#include "support/NetPeers.h"
#include "support/ServedLobby.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

using LoadBytes = std::vector<uint8_t>;

// How many a text's lines count for the reason ("reason xN"), in the lines
// of one address and in those folding the lines of many.
size_t countedIn(const std::string& text, const std::string& reason)
{
    size_t n = 0;
    const std::string mark = reason + " x";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        n += std::stoul(text.substr(at + mark.size()));
    return n;
}

size_t linesOf(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

/** A host in its lobby on a port of its own, its handlers installed, its clock held. */
struct CrowdedHost {
    // Strangers in ENet's handshake with the host now.
    static size_t handshakes()
    {
        std::lock_guard hold(netLock());
        const ENetHost* host = server.load();
        return size_t(std::count_if(host->peers, host->peers + host->peerCount, [](const ENetPeer& p) {
            return p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p.state == ENET_PEER_STATE_CONNECTION_PENDING;
        }));
    }
    static uint32_t datagramsRead()
    {
        std::lock_guard hold(netLock());
        return server.load()->totalReceivedPackets;
    }

    HeldHostClock clock;   // moved on only by the test's steps
    GameNet net;
    World world{false};
    ServedLobby lobby{world};
};

} // namespace

// 4,000 addresses (127.1.x.y) each send a connect they never answer, a
// thousand between each of four bursts of chat lines from a player in the
// lobby; the host's clock moves on past the handshake's bound between
// bursts, so strangers are ended and others take their slots all along.
// Every line the player sends comes back to it in order, none refused. Each
// connect is refused once (crowded out by newer strangers, or late for its
// handshake), and every one is counted in the host's lines, though those
// past the pace in all are folded into lines of many addresses.
TEST(AdmissionLoad, APlayersChatGoesOnAmongConnectsFromThousandsOfAddresses)
{
    constexpr uint32_t kAddresses = 4000;
    constexpr uint32_t kBursts = 4;
    constexpr uint32_t kBatch = 50;   // connects on their way at once: none is lost at the host's socket
    CrowdedHost h;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    RawHost player;
    ENetPeer* toHost = player.connect(server.load()->address.port, kConnectData);
    const bool connected = pumpUntil({&player}, [&] { return !player.connected.empty(); });
    player.send(toHost, LoadBytes{0, 'p', 'l', 'a', 'y', 'e', 'r', 0});
    const bool joined = connected && pumpUntil({&player}, [&] { return h.world.playerCount() == 3; });

    std::vector<ENetSocket> strangers;
    for (uint32_t i = 0; i < kAddresses; ++i) {
        ENetAddress from{};
        enet_address_set_host_ip(&from, ("127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250)).c_str());
        const ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (s == ENET_SOCKET_NULL || enet_socket_bind(s, &from) != 0)
            break;
        strangers.push_back(s);
    }
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = server.load()->address.port;

    size_t mostRemembered = 0;
    std::vector<std::string> sent, echoed;
    const auto echoes = [&] {
        for (const LoadBytes& b : player.received)
            if (b.size() > 4 && b[0] == 18)
                echoed.emplace_back(reinterpret_cast<const char*>(b.data() + 4));
        player.received.clear();
        return echoed.size() == sent.size();
    };
    bool allEchoed = joined && strangers.size() == kAddresses;
    for (uint32_t burst = 0; burst < kBursts && allEchoed; ++burst) {
        // Strangers' connects, a batch at a time once the host has read the last.
        const uint32_t first = burst * kAddresses / kBursts;
        for (uint32_t i = first; i < first + kAddresses / kBursts && allEchoed; i += kBatch) {
            const uint32_t read = CrowdedHost::datagramsRead();
            for (uint32_t n = i; n < i + kBatch; ++n) {
                const LoadBytes d = connectDatagram(0, n + 1, kConnectData);
                ENetBuffer buffer{const_cast<uint8_t*>(d.data()), d.size()};
                enet_socket_send(strangers[n], &to, &buffer, 1);
            }
            allEchoed = pumpUntil({&player}, [&] { return CrowdedHost::datagramsRead() - read >= kBatch; });
            mostRemembered = std::max(mostRemembered, admission().recordsHeld().second);
        }
        // Past the handshake's bound; a burst of lines, the clock moved on as
        // a person's pace asks between them, wherever they wait on their way.
        h.clock.step(kHandshakeWaitMs);
        for (uint32_t line = 0; line < kChatBurst; ++line) {
            sent.push_back("line " + std::to_string(sent.size()));
            h.clock.step(kChatLineMs);
            ENetPacket* p = makeChatPacket(2, 0, sent.back());
            player.send(toHost, LoadBytes(p->data, p->data + p->dataLength));
            enet_packet_destroy(p);
        }
        allEchoed = allEchoed && pumpUntil({&player}, echoes);
    }
    // The last strangers ended, then the role: what the host held back of
    // its lines is told as it ends.
    h.clock.step(kHandshakeWaitMs);
    const bool ended = pumpUntil({&player}, [] { return CrowdedHost::handshakes() == 0; });
    resetHosts();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (ENetSocket s : strangers)
        enet_socket_destroy(s);

    ASSERT_TRUE(joined);
    ASSERT_EQ(strangers.size(), kAddresses);
    EXPECT_TRUE(allEchoed);
    EXPECT_TRUE(ended);
    EXPECT_EQ(echoed, sent);
    EXPECT_EQ(err.find("chat lines over"), std::string::npos) << err;
    EXPECT_GE(mostRemembered, size_t(kAddresses / kBursts));
    EXPECT_EQ(countedIn(err, "more than 128 connections not joined") + countedIn(err, "no handshake within 2 s"),
              kAddresses)
        << err;
    // At once, then at the pace in all, a folded line of each kind a second
    // of the host's clock, and what the role's end told.
    const uint32_t seconds = kBursts * (kHandshakeWaitMs + kChatBurst * kChatLineMs) / 1000 + 3;
    EXPECT_LE(linesOf(err) + linesOf(out), kLinesAtOnce + seconds * (1000 / kLineEveryMs) + 5 * (seconds + 1))
        << out << err;
}
