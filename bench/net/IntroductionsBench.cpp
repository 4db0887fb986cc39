// What the lobby server's introductions cost an online host's network thread,
// through its table of introductions as the service drives it: 100,000
// introductions a second from 100, 10,000 or 100,000 addresses in turn (one
// port each), so every address is introduced again within an introduction's
// life, and the last more addresses than the table holds, each newcomer
// pushing one out. The host dials each introduction `introduce` says to,
// ending the dial it gives; the pass that ends late dials and forgets what
// is over runs after every 64 (the events a pass of the service takes). The
// cost per introduction should not grow with the addresses ("held" at the
// end of the run); "MB" is what the process's resident set grew by while
// the flood filled its table.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/Introductions.h"
#include "support/ProcMemory.h"

namespace {

constexpr uint64_t kIntroductionsASecond = 100000;
constexpr uint32_t kIntroductionsAPass = 64;

/** A flood of introductions at one table, kept from one run of a benchmark to the next. */
class Flood {
public:
    explicit Flood(uint32_t addresses) : addresses(addresses)
    {
        // Stand-ins for the host's dials: each one's connect reads as sent.
        for (size_t i = 0; i < peers.size(); ++i) {
            ENetPeer& p = peers[i];
            enet_list_clear(&p.sentReliableCommands);
            enet_list_insert(enet_list_end(&p.sentReliableCommands), &connects[i]);
            p.state = ENET_PEER_STATE_DISCONNECTED;
        }
        const long before = statusKb("VmRSS");
        // A second of the flood first: every address has come by once.
        for (uint64_t i = 0; i < kIntroductionsASecond / kIntroductionsAPass; ++i)
            passOfIntroductions();
        grewKb = statusKb("VmRSS") - before;
    }

    // `kIntroductionsAPass` introductions, then the pass.
    void passOfIntroductions()
    {
        for (uint32_t i = 0; i < kIntroductionsAPass; ++i)
            introduce();
        late.clear();
        table.expire(now(), late);
        for (ENetPeer* p : late)
            p->state = ENET_PEER_STATE_DISCONNECTED;
    }

    size_t held() const { return table.held(); }
    double grewMB() const { return double(grewKb) / 1024; }

private:
    uint32_t now() const { return uint32_t(1000 + micros / 1000); }

    void introduce()
    {
        ENetAddress to{};
        to.host = 0x01000000 + turn++ % addresses;
        to.port = 5000;
        ended.clear();
        if (table.introduce(to, now(), ended)) {
            for (ENetPeer* p : ended)
                p->state = ENET_PEER_STATE_DISCONNECTED;
            ENetPeer* dial = freePeer();
            dial->state = ENET_PEER_STATE_CONNECTING;
            dial->connectID = ++connectID;
            dial->address = to;
            table.dialled(to, dial, now());
        }
        micros += 1000000 / kIntroductionsASecond;
    }

    ENetPeer* freePeer()
    {
        for (ENetPeer& p : peers)
            if (p.state == ENET_PEER_STATE_DISCONNECTED)
                return &p;
        return &peers[0];   // never: the table holds fewer dials than there are
    }

    const uint32_t addresses;
    Introductions table;
    std::array<ENetPeer, kMostDials + 1> peers{};
    std::array<ENetListNode, kMostDials + 1> connects{};
    std::vector<ENetPeer*> ended, late;
    uint32_t turn = 0;
    uint32_t connectID = 0;
    uint64_t micros = 0;
    long grewKb = 0;
};

void BM_Introductions(benchmark::State& state)
{
    static std::map<int64_t, std::unique_ptr<Flood>> floods;
    auto& flood = floods[state.range(0)];
    if (!flood)
        flood = std::make_unique<Flood>(uint32_t(state.range(0)));
    for (auto _ : state)
        flood->passOfIntroductions();
    state.counters["held"] = double(flood->held());
    state.counters["MB"] = flood->grewMB();
    state.counters["s/introduction"] = benchmark::Counter(
        double(kIntroductionsAPass), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Introductions)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
