#pragma once
// A frame of host traffic for 1,000 units: their position records (9) and
// the structure records (8) of every tenth, as a client receives them.
#include <memory>
#include <vector>

#include <enet/enet.h>

#include "engine/ByteStream.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "support/BenchWorld.h"

inline std::vector<uint8_t> packetBytes(ENetPacket* p)
{
    std::vector<uint8_t> b(p->data, p->data + p->dataLength);
    enet_packet_destroy(p);
    return b;
}

/** 1,000 armed tanks of four players in a bench world that is `netWorld`, and their packets. */
struct HostTraffic {
    HostTraffic()
    {
        netWorld = &sw.world;
        for (int i = 0; i < 1000; ++i)
            units.push_back(placeAt(sw.world, *print, 1 + i % 4,
                                    glm::vec3(2.0f + float(i % 50) * 2.0f, 1.5f, 2.0f + float(i / 50) * 5.0f)));
        for (Unit* u : units)
            packets.push_back(packetBytes(makeUnitPosPacket(u)));
        for (int i = 0; i < 100; ++i) {
            ByteWriter out;
            units[size_t(i) * 10]->writeSPacket(out, nullptr);
            packets.push_back(packetBytes(makeStringPacket(8, out.data())));
        }
    }
    ~HostTraffic() { netWorld = nullptr; }
    HostTraffic(const HostTraffic&) = delete;
    HostTraffic& operator=(const HostTraffic&) = delete;

    BenchWorld sw;
    std::unique_ptr<BluePrint> print = tank(true);
    std::vector<Unit*> units;
    std::vector<std::vector<uint8_t>> packets;
};
