// Breadcrumbs are rewritten at every stage of every frame and extended by
// units and orders: what a checkpoint and a detail line cost, beside the
// string stream they stand in for.
#include <sstream>

#include <benchmark/benchmark.h>

#include "engine/Breadcrumb.h"

static void BM_BreadcrumbCheckpoint(benchmark::State& state)
{
    Breadcrumb crumb;
    for (auto _ : state) {
        crumb.str("tick sector\n");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BreadcrumbCheckpoint);

// A checkpoint label written again, then a unit's details.
template <class Crumb>
static void detailLines(benchmark::State& state, Crumb& crumb)
{
    int id = 0;
    for (auto _ : state) {
        crumb.str("tick unit\n");
        crumb << "tick unit\n" << "unit " << ++id << " hp " << 26.6667f << "\n";
        benchmark::ClobberMemory();
    }
}

static void BM_BreadcrumbDetailLine(benchmark::State& state)
{
    Breadcrumb crumb;
    detailLines(state, crumb);
}
BENCHMARK(BM_BreadcrumbDetailLine);

static void BM_StringStreamDetailLine(benchmark::State& state)
{
    std::stringstream crumb(std::ios::in | std::ios::out);
    detailLines(state, crumb);
}
BENCHMARK(BM_StringStreamDetailLine);
