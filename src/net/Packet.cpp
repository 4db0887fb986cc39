#include "net/Packet.h"

#include <vector>

#include "engine/ByteStream.h"
#include "net/Replay.h"
#include "units/Unit.h"
#include "world/World.h"

ENetHost* server = nullptr;
ENetPeer* clientPeer = nullptr;

namespace {

BroadcastTap& tap()
{
    static BroadcastTap t;
    return t;
}

}

bool takesRecords()
{
    if (clientPeer)
        return true;
    const Replay* replay = theWorld ? theWorld->getReplay() : nullptr;
    return replay && replay->isReadReplay();
}

ENetPacket* makeStringPacket(int type, std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out;
    out.reserve(bytes.size() + 2);
    out.push_back(static_cast<uint8_t>(type));
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back(0);
    return enet_packet_create(out.data(), out.size(), ENET_PACKET_FLAG_RELIABLE);
}

ENetPacket* makeStringPacket(int type, const std::string& text)
{
    return makeStringPacket(type, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ENetPacket* makeUnitPosPacket(const Unit* unit)
{
    ByteWriter out;
    unit->writePPacket(out);
    return makeStringPacket(9, out.data());
}

void sendPacket(ENetPeer* peer, ENetPacket* packet)
{
    if (!packet)
        return;
    if (!peer || enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void broadcastPacket(ENetPacket* packet)
{
    if (!packet)
        return;
    if (tap())
        tap()(*packet);
    // Recording into the world's replay comes with the replay itself.
    if (server)
        enet_host_broadcast(server, 0, packet);   // frees it when no peer takes it
    else
        enet_packet_destroy(packet);
}

void setBroadcastTap(BroadcastTap t)
{
    tap() = std::move(t);
}
