// The studio's undo snapshots on the largest design: a full grid of 4096
// modules, each snapshot a clone of every one.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "editors/Studio.h"
#include "support/AllocCount.h"
#include "units/BluePrint.h"
#include "units/Module.h"

namespace {

// Fills the studio's design with the full-grid test target.
void fillFull(Studio& studio)
{
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(3));
    std::vector<Module*> clones;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                if (const Module* m = target->getMod(glm::vec3(x, y, z)))
                    clones.push_back(m->clone());
    studio.print->add(clones);
}

// One undo point: a snapshot of 4096 clones; past 26 the oldest is freed.
void BM_SaveUndoPointFull(benchmark::State& state)
{
    Studio studio;
    fillFull(studio);
    for (int i = 0; i < int(Studio::kMaxUndo); ++i)
        studio.saveUndoPoint();
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        studio.saveUndoPoint();
    reportAllocs(state, start);
}
BENCHMARK(BM_SaveUndoPointFull)->Unit(benchmark::kMillisecond);

// One undo and one redo: each empties the design and adds clones of a
// snapshot's 4096 modules, then recomputes the statistics.
void BM_UndoRedoFull(benchmark::State& state)
{
    Studio studio;
    fillFull(studio);
    studio.saveUndoPoint();
    studio.undo();
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        studio.redo();
        studio.undo();
    }
    reportAllocs(state, start);
}
BENCHMARK(BM_UndoRedoFull)->Unit(benchmark::kMillisecond);

} // namespace
