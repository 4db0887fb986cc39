// lobbyserver: a stand-in for the online lobby server on an ENet host of its
// own, for tests and local play. Usage: lobbyserver [port] (0 picks a free
// port). Prints "listening on port <n>" once it listens. Each client's join
// requests are paced (LobbyServer.h), on ENet's clock. On SIGINT or SIGTERM
// it shuts down: every peer is disconnected with the lobby server's own
// reason (data 1, which a player's client shows as the lobby server closing
// the connection), the disconnects get a moment to leave, and it ends with
// status 0.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <enet/enet.h>

#include "net/Service.h"
#include "net/online/LobbyServer.h"

namespace {

// The longest a shut-down waits for its peers to take their disconnect, in ms.
constexpr enet_uint32 kShutDownWaitMs = 1000;

volatile std::sig_atomic_t stopping = 0;

// Only sets the flag: the service loop notices it within one wait.
void stop(int)
{
    stopping = 1;
}

// Tells every peer the server shut down and services until all have taken
// it or the wait is over; whatever arrives meanwhile is let go.
void shutDown(ENetHost* host, std::map<int, ENetPeer*>& peers)
{
    for (const auto& [id, peer] : peers)
        enet_peer_disconnect(peer, kLobbyReason);
    std::printf("shutting down, peers told: %zu\n", peers.size());
    std::fflush(stdout);
    const enet_uint32 start = enet_time_get();
    ENetEvent e;
    while (!peers.empty() && enet_time_get() - start < kShutDownWaitMs) {
        if (enet_host_service(host, &e, 10) <= 0)
            continue;
        if (e.type == ENET_EVENT_TYPE_CONNECT)
            enet_peer_disconnect(e.peer, kLobbyReason);
        else if (e.type == ENET_EVENT_TYPE_DISCONNECT)
            peers.erase(int(reinterpret_cast<intptr_t>(e.peer->data)));
        else if (e.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(e.packet);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const long port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 21406;
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: lobbyserver [port]\n");
        return 2;
    }
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "An error occurred while initializing ENet.\n");
        return 1;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = uint16_t(port);
    ENetHost* host = enet_host_create(&address, 256, 2, 0, 0);
    if (!host) {
        std::fprintf(stderr, "could not listen on port %ld\n", port);
        return 1;
    }
    host->maximumPacketSize = 1 << 16;
    host->maximumWaitingData = 1 << 20;
    std::printf("listening on port %u\n", unsigned(host->address.port));
    std::fflush(stdout);
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);

    std::map<int, ENetPeer*> peers;
    int nextId = 1;
    LobbyServer lobby([&](int to, const std::vector<uint8_t>& bytes) {
        auto it = peers.find(to);
        if (it == peers.end())
            return;
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(it->second, 0, p) != 0)
            enet_packet_destroy(p);
    });
    while (!stopping) {
        ENetEvent e;
        while (!stopping && enet_host_service(host, &e, 50) > 0) {
            const int id = int(reinterpret_cast<intptr_t>(e.peer->data));
            switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                e.peer->data = reinterpret_cast<void*>(intptr_t(nextId));
                peers[nextId] = e.peer;
                lobby.connected(nextId, e.peer->address.host, e.peer->address.port);
                std::printf("peer %d connected\n", nextId);
                ++nextId;
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (id != 0) {
                    lobby.disconnected(id);
                    peers.erase(id);
                    std::printf("peer %d left\n", id);
                }
                e.peer->data = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (id != 0)
                    lobby.receive(id, std::span<const uint8_t>(e.packet->data, e.packet->dataLength));
                enet_packet_destroy(e.packet);
                break;
            default:
                break;
            }
            std::fflush(stdout);
        }
    }
    shutDown(host, peers);
    enet_host_flush(host);
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}
