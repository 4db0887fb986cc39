// Fuzzes the packet dispatch: the first byte picks the role (even: a client
// taking a packet from its game host, odd: a host taking one from player
// 2's peer), the rest is one packet, decoded and applied to a headless
// network world of four players and a few units, which then steps.
#include <cstdint>
#include <span>

#include "FuzzWorld.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Packet.h"

namespace {

// Stands for player 2's connection; only compared, never followed.
ENetPeer* const kPlayerTwo = reinterpret_cast<ENetPeer*>(uintptr_t(0x1000));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::enterScratch();
    fuzz::SmallWorld w(2, 1, 2, 3);
    w.world.getPlayer(2)->peer = kPlayerTwo;
    w.world.setRunning(true);
    for (int id = 1; id <= 4; ++id)
        w.place(id, 1 + id % 3, glm::vec3(6.0f * float(id), 2.0f, 8.0f));
    netWorld = &w.world;
    const std::span<const uint8_t> packet(data + 1, size - 1);
    const bool host = data[0] & 1;
    auto m = host ? decodeServerPacket(packet, "fuzz") : decodeClientPacket(packet, PacketSource::Host, "fuzz");
    if (m)
        m->apply(host ? kPlayerTwo : nullptr);
    w.world.digestEvents();
    w.steps(2);
    netWorld = nullptr;
    return 0;
}
