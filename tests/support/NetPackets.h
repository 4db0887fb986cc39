#pragma once
// Packets the network tests build: a packet's bytes, a lobby state, and the
// three records of a one-module unit.
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "engine/ByteStream.h"
#include "net/Packet.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"

namespace netpackets {

using Bytes = std::vector<uint8_t>;

// The packet's bytes; the packet is freed.
inline Bytes bytesOf(ENetPacket* p)
{
    Bytes b(p->data, p->data + p->dataLength);
    enet_packet_destroy(p);
    return b;
}

// A lobby state (3) of n players named "n0" ... for that receiver.
inline Bytes lobbyPacket(int receiver, int n)
{
    std::vector<Player> players;
    for (int i = 0; i < n; ++i) {
        players.emplace_back();
        players.back().name = "n" + std::to_string(i);
    }
    return bytesOf(makeLobbyPacket(players, receiver, 3, 1, 8, 2));
}

// A unit of one track module under id 5 of faction 1.
inline std::unique_ptr<Unit> sampleUnit()
{
    static BluePrint print("Sample");
    static const bool made = [] {
        print.add(int2Mod(2, 0, 0, 0));
        return true;
    }();
    (void)made;
    std::unique_ptr<Unit> u(print.buildUnit(1, true));
    u->setUUID(5);
    u->setPos(glm::vec3(8, 4, 8));
    return u;
}

// The unit's summary (10), structure (8) or position (9) packet.
inline Bytes unitRecord(int type, const Unit& u)
{
    ByteWriter out;
    if (type == 10)
        u.writeBPacket(out);
    else if (type == 8)
        u.writeSPacket(out, nullptr);
    else
        u.writePPacket(out);
    return bytesOf(makeStringPacket(type, out.data()));
}

} // namespace netpackets
