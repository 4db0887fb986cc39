// A frame of host traffic on a client: 1,000 position records (9) and 100
// structure records (8) for a world of 1,000 units, each decoded as the
// network thread does, queued, and applied by the main thread's drain.
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/ByteStream.h"
#include "net/Inbox.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "support/AllocCount.h"
#include "support/BenchWorld.h"

namespace {

std::vector<uint8_t> bytesOf(ENetPacket* p)
{
    std::vector<uint8_t> b(p->data, p->data + p->dataLength);
    enet_packet_destroy(p);
    return b;
}

void BM_HostTrafficFrame(benchmark::State& state)
{
    BenchWorld sw;
    netWorld = &sw.world;
    auto print = tank(true);
    std::vector<std::vector<uint8_t>> packets;
    std::vector<Unit*> units;
    for (int i = 0; i < 1000; ++i)
        units.push_back(placeAt(sw.world, *print, 1 + i % 4,
                                glm::vec3(2.0f + float(i % 50) * 2.0f, 1.5f, 2.0f + float(i / 50) * 5.0f)));
    for (Unit* u : units)
        packets.push_back(bytesOf(makeUnitPosPacket(u)));
    for (int i = 0; i < 100; ++i) {
        ByteWriter out;
        units[size_t(i) * 10]->writeSPacket(out, nullptr);
        packets.push_back(bytesOf(makeStringPacket(8, out.data())));
    }
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        for (const auto& p : packets)
            inbox::post(nullptr, decodeClientPacket(p, PacketSource::Host, "bench"));
        drainInbox();
        sw.world.digestEvents();   // the structure records' old modules
    }
    reportAllocs(state, start);
    state.counters["packets"] = double(packets.size());
    state.counters["allocs/packet"] = benchmark::Counter(double(allocTotals().calls - start.calls) /
                                                         double(packets.size()), benchmark::Counter::kAvgIterations);
    netWorld = nullptr;
}
BENCHMARK(BM_HostTrafficFrame)->Unit(benchmark::kMillisecond);

} // namespace
