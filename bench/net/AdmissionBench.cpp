// What strangers' connects cost the network thread, through a host's
// admission as the service loop drives it: 100,000 connects a second from
// 100, 10,000 or 100,000 addresses in turn, half-open (they never finish
// ENet's handshake), the admission's pass after every 64 (the events a pass
// of the service takes). The cost per connect should not grow with the
// addresses the admission remembers ("records" at the end of the run).
//   BM_HostConnects: a host in the server role: each connect it takes is
//     seen in the handshake, strangers past the limit crowded out and
//     ended, and those still in the handshake after its bound ended.
//   BM_ClientConnects: the program's own host outside the server role, a
//     join of ours waiting for its introduction: it answers a connect while
//     strangers hold fewer than their share of its slots, refuses the rest,
//     and ends those still in the handshake after its bound.
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "net/Admission.h"

namespace {

constexpr uint64_t kConnectsASecond = 100000;
constexpr uint32_t kConnectsAPass = 64;

/** A flood of connects at one admission, kept from one run of a benchmark to the next. */
class Flood {
public:
    Flood(uint32_t addresses, bool serverRole) : addresses(addresses), serverRole(serverRole)
    {
        a.open();
        heldOf.assign(addresses, 0);
        // A second of the flood first: every address has come by once.
        for (uint32_t i = 0; i < addresses / kConnectsAPass + 1; ++i)
            passOfConnects();
    }

    // `kConnectsAPass` connects, then the admission's pass.
    void passOfConnects()
    {
        for (uint32_t i = 0; i < kConnectsAPass; ++i)
            connect();
        pass();
    }

    size_t records() { return a.recordsHeld().second; }

private:
    uint32_t now() const { return uint32_t(1000 + micros / 1000); }

    void connect()
    {
        const uint32_t index = turn++ % addresses;
        const uint32_t address = 0x01000000 + index;
        if (a.takesConnect(address, heldOf[index], strangers.size(), now(), serverRole)) {
            const uint32_t id = nextId++;
            if (serverRole)
                a.handshaking({PeerLink{nullptr, id}, address, false}, now());
            else
                ownHandshakes.push_back({id, now()});
            strangers.emplace(id, index);
            ++heldOf[index];
        }
        micros += 1000000 / kConnectsASecond;
    }

    void end(uint32_t id)
    {
        auto it = strangers.find(id);
        if (it == strangers.end())
            return;
        --heldOf[it->second];
        strangers.erase(it);
    }

    void pass()
    {
        if (serverRole) {
            // What ENet holds of strangers (half-open ones hold nothing), the
            // late and crowded out ended, then the lines told.
            cut.clear();
            a.strangersHold({}, now(), cut);
            late.clear();
            a.lateJoiners(now(), late);
            for (const PeerLink& link : late) {
                a.closed(link.id, now());
                end(link.id);
            }
        } else {
            while (!ownHandshakes.empty() && now() - ownHandshakes.front().second >= kHandshakeWaitMs) {
                const uint32_t id = ownHandshakes.front().first;
                ownHandshakes.pop_front();
                if (auto it = strangers.find(id); it != strangers.end()) {
                    a.refusedMade(0x01000000 + it->second, "no handshake within 2 s", now());
                    end(id);
                }
            }
        }
        a.tellHeld(now());
    }

    const uint32_t addresses;
    const bool serverRole;
    Admission a;
    std::vector<uint8_t> heldOf;                     // strangers held of each address
    std::unordered_map<uint32_t, uint32_t> strangers;   // by connection id: its address
    std::deque<std::pair<uint32_t, uint32_t>> ownHandshakes;   // ids and when seen, oldest first
    std::vector<PeerLink> cut, late;
    uint32_t turn = 0;
    uint32_t nextId = 1;
    uint64_t micros = 0;
};

/** The process's standard output and error go to /dev/null while it lives: the lines are written all the same. */
class Quiet {
public:
    Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        out = dup(1);
        err = dup(2);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int out = -1, err = -1;
};

void floodOf(benchmark::State& state, bool serverRole)
{
    static std::map<std::pair<bool, int64_t>, std::unique_ptr<Flood>> floods;
    Quiet quiet;
    auto& flood = floods[{serverRole, state.range(0)}];
    if (!flood)
        flood = std::make_unique<Flood>(uint32_t(state.range(0)), serverRole);
    for (auto _ : state)
        flood->passOfConnects();
    state.counters["records"] = double(flood->records());
    state.counters["s/connect"] = benchmark::Counter(
        double(kConnectsAPass), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HostConnects(benchmark::State& state)
{
    floodOf(state, true);
}
BENCHMARK(BM_HostConnects)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ClientConnects(benchmark::State& state)
{
    floodOf(state, false);
}
BENCHMARK(BM_ClientConnects)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
