// Replays: a frame's records of host traffic for 1,000 units (1,000
// position records and 100 structure records) written by a recorder and
// flushed, and the same records fed back from a recording into a world of
// those units.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/ByteStream.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "support/AllocCount.h"
#include "support/BenchWorld.h"

namespace {

std::vector<uint8_t> bytesOf(ENetPacket* p)
{
    std::vector<uint8_t> b(p->data, p->data + p->dataLength);
    enet_packet_destroy(p);
    return b;
}

struct Traffic {
    Traffic()
    {
        netWorld = &sw.world;
        auto print = tank(true);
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
    }
    ~Traffic() { netWorld = nullptr; }

    BenchWorld sw;
    std::vector<Unit*> units;
    std::vector<std::vector<uint8_t>> packets;
};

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
    Traffic t;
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
    Traffic t;
    const std::string name = scratchName("feed");
    {
        Replay recorder(name, false);
        recorder.setTemp(false);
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
            calls += allocTotals().calls - before;
        }
        state.ResumeTiming();
    }
    perRecord(state, calls, t.packets.size());
    std::remove(name.c_str());
}
BENCHMARK(BM_FeedFrame)->Unit(benchmark::kMillisecond);

} // namespace
