// A frame of host traffic on a client: 1,000 position records (9) and 100
// structure records (8) for a world of 1,000 units, each decoded as the
// network thread does, queued, and applied by the main thread's drain; and
// the drain alone.
#include <span>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/Inbox.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "support/AllocCount.h"
#include "support/HostTraffic.h"

namespace {

void BM_HostTrafficFrame(benchmark::State& state)
{
    HostTraffic traffic;
    const auto& packets = traffic.packets;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        for (const auto& p : packets)
            inbox::post(PeerLink(), inbox::currentGame(), decodeClientPacket(p, PacketSource::Host, "bench"));
        drainInbox();
        traffic.sw.world.digestEvents();   // the structure records' old modules
    }
    reportAllocs(state, start);
    state.counters["packets"] = double(packets.size());
    state.counters["allocs/packet"] = benchmark::Counter(double(allocTotals().calls - start.calls) /
                                                         double(packets.size()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HostTrafficFrame)->Unit(benchmark::kMillisecond);

// The main thread's share of the same frame: the drain alone, the packets
// decoded and queued beforehand as the network thread does.
void BM_HostTrafficApply(benchmark::State& state)
{
    HostTraffic traffic;
    const auto& packets = traffic.packets;
    uint64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& p : packets)
            inbox::post(PeerLink(), inbox::currentGame(), decodeClientPacket(p, PacketSource::Host, "bench"));
        const uint64_t before = allocationCount();
        state.ResumeTiming();
        drainInbox();
        traffic.sw.world.digestEvents();
        calls += allocationCount() - before;
    }
    state.counters["allocs/packet"] =
        benchmark::Counter(double(calls) / double(packets.size()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HostTrafficApply)->Unit(benchmark::kMillisecond);

} // namespace
