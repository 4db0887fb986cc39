#include "net/Packet.h"

#include <vector>

ENetPacket* makeStringPacket(int type, const std::string& text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() + 2);
    bytes.push_back(static_cast<uint8_t>(type));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
}

void sendPacket(ENetPeer* peer, ENetPacket* packet)
{
    if (!packet)
        return;
    if (!peer || enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}
