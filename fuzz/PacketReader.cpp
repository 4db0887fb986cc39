// Fuzzes the packet dispatch. The first byte picks the role (its value
// modulo 5): 0 a client taking a packet from its game host; 1 a host whose
// game runs taking one from player 2's peer; 2 a client taking one from the
// online lobby server; 3 a host in its lobby or loading (the next bits pick
// the phase and whether the sender has a player yet); 4 the stand-in lobby
// server taking one from a player or a game's host. The rest is one packet,
// decoded and applied to a headless network world of four players and a few
// units, which then steps.
#include <cstdint>
#include <span>

#include <enet/enet.h>

#include "FuzzWorld.h"
#include "net/HostLobby.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "net/online/LobbyServer.h"

namespace {

// Two peers of a host that is never serviced: real ENet peers (sends to them
// fail and are freed) standing for player 2's connection and a newcomer's.
struct Peers {
    ENetHost* host = nullptr;
    ENetPeer* two = nullptr;
    ENetPeer* newcomer = nullptr;

    void reset()
    {
        if (!host) {
            enet_initialize();
            host = enet_host_create(nullptr, 4, 2, 0, 0);
            installHostLobby();
        }
        for (ENetPeer* p : {two, newcomer})
            if (p)
                enet_peer_reset(p);
        ENetAddress nowhere{};
        enet_address_set_host_ip(&nowhere, "127.0.0.1");
        nowhere.port = 9;
        two = enet_host_connect(host, &nowhere, 2, 3);
        newcomer = enet_host_connect(host, &nowhere, 2, 3);
        if (!host || !two || !newcomer)
            std::abort();
    }
};

void standIn(int from, std::span<const uint8_t> packet)
{
    LobbyServer lobby([](int, const std::vector<uint8_t>&) {});
    for (int peer = 1; peer <= 3; ++peer)
        lobby.connected(peer, 0x0100007F, uint16_t(5000 + peer));
    const uint8_t name[] = {0, 'P', 0};
    const uint8_t game[] = {19, 0, 4, 1, 0xFB, 0x07, 1, 'G', 0};
    lobby.receive(1, name);
    lobby.receive(1, game);
    lobby.receive(2, name);
    lobby.receive(from, packet);
    lobby.disconnected(from);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> packet(data + 1, size - 1);
    const int role = data[0] % 5;
    if (role == 4) {
        standIn(1 + (data[0] / 5) % 3, packet);
        return 0;
    }
    static Peers peers;
    peers.reset();
    fuzz::enterScratch();
    fuzz::SmallWorld w(2, 1, 2, 3);
    w.world.getPlayer(2)->peer = openLink(peers.two);
    const bool host = role == 1 || role == 3;
    if (role == 3) {
        w.world.hostPhase = (data[0] / 5) % 2;
    } else {
        w.world.setRunning(true);
        w.world.hostPhase = 2;
    }
    for (int id = 1; id <= 4; ++id)
        w.place(id, 1 + id % 3, glm::vec3(6.0f * float(id), 2.0f, 8.0f));
    netWorld = &w.world;
    ENetPeer* from = role == 3 && (data[0] / 10) % 2 ? peers.newcomer : peers.two;
    std::string fault;
    auto m = host ? decodeServerPacket(packet, fault)
                  : decodeClientPacket(packet, role == 2 ? PacketSource::Lobby : PacketSource::Host, "fuzz");
    if (m)
        m->apply(host ? (from == peers.two ? w.world.getPlayer(2)->peer : openLink(from)) : PeerLink());
    w.world.digestEvents();
    w.steps(2);
    netWorld = nullptr;
    return 0;
}
