// lobbyserver: a stand-in for the online lobby server on an ENet host of its
// own, for tests and local play. Usage: lobbyserver [port] (0 picks a free
// port). Prints "listening on port <n>" once it listens; ends on SIGINT or
// SIGTERM, closing every connection with its own reason (disconnect data 1).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <enet/enet.h>

#include "net/Service.h"   // kLobbyReason
#include "net/online/LobbyServer.h"

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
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
        while (enet_host_service(host, &e, 50) > 0) {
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
    // Said once, without waiting for an answer: a peer that cannot take it
    // now finds it when it looks.
    for (const auto& [id, peer] : peers)
        enet_peer_disconnect(peer, kLobbyReason);
    enet_host_flush(host);
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}
