// Replays: a frame's records of host traffic for 1,000 units (1,000
// position records and 100 structure records) written by a recorder and
// flushed, the same records fed back from a recording into a world of
// those units, and a recording of small records opened and checked whole.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "support/AllocCount.h"
#include "support/HostTraffic.h"

namespace {

std::string scratchName(const char* what)
{
    return "/tmp/korv-bench-" + std::to_string(getpid()) + "-" + what + ".replay";
}

// Allocations per record over the iterations, from the calls counted.
void perRecord(benchmark::State& state, uint64_t calls, size_t records)
{
    state.counters["records"] = double(records);
    state.counters["allocs/record"] =
        benchmark::Counter(double(calls) / double(records), benchmark::Counter::kAvgIterations);
    state.counters["s/record"] = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_RecordFrame(benchmark::State& state)
{
    HostTraffic t;
    Replay recorder(scratchName("record"), false);
    recorder.writePacket(0, t.packets.front());   // the buffer grown once
    recorder.flush();
    const AllocTotals start = allocTotals();
    uint32_t time = 0;
    for (auto _ : state) {
        ++time;
        for (const auto& p : t.packets)
            recorder.writePacket(time, p);
        recorder.flush();
    }
    reportAllocs(state, start);
    perRecord(state, allocTotals().calls - start.calls, t.packets.size());
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond);

void BM_FeedFrame(benchmark::State& state)
{
    HostTraffic t;
    const std::string name = scratchName("feed");
    {
        Replay recorder(name, false);
        recorder.setTemp(false);
        // The start ends the loading part; the frame follows.
        recorder.writePacket(0, packetBytes(make2BPacket(5, 2, 2)));
        for (const auto& p : t.packets)
            recorder.writePacket(1, p);
    }
    uint64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Replay playback(name, true);
            playback.simLobby();
            playback.simLoad();
            const uint64_t before = allocTotals().calls;
            state.ResumeTiming();
            playback.simGame(2);
            t.sw.world.digestEvents();   // the structure records' old modules
            state.PauseTiming();
            if (playback.fedCount() != t.packets.size() + 1)
                state.SkipWithError("the frame was not fed");
            calls += allocTotals().calls - before;
        }
        state.ResumeTiming();
    }
    perRecord(state, calls, t.packets.size());
    std::remove(name.c_str());
}
BENCHMARK(BM_FeedFrame)->Unit(benchmark::kMillisecond);

// A recording of small records opened and checked whole, as the replay
// screen's "WT" does: its lobby state, then ready flags and resources (3
// and 9 bytes) up to the size given in MiB (the cap, 256, for the figure
// that matters).
void BM_OpenRecording(benchmark::State& state)
{
    const std::string name = scratchName("open");
    {
        Replay recorder(name, false);
        recorder.setTemp(false);
        const std::vector<std::vector<uint8_t>> small = {packetBytes(make2BPacket(4, 1, 1)),
                                                          packetBytes(make2fPacket(14, 1.0f, 2.0f))};
        const uint64_t target = uint64_t(state.range(0)) << 20;
        uint64_t bytes = 2;
        for (uint32_t i = 0; bytes + 8 + small[i % 2].size() <= target; ++i) {
            recorder.writePacket(i, small[i % 2]);
            bytes += 8 + small[i % 2].size();
            if (i % 4096 == 0)
                recorder.flush();
        }
    }
    size_t records = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        const uint64_t before = allocTotals().calls;
        Replay playback(name, true);
        calls += allocTotals().calls - before;
        records = playback.recordCount();
        if (!playback.good())
            state.SkipWithError("the recording was refused");
    }
    perRecord(state, calls, records);
    std::remove(name.c_str());
}
BENCHMARK(BM_OpenRecording)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
