// A computer player asks "attackq" once per candidate blueprint and
// "retarget_weight" once per enemy unit near its focus, every few ticks.
#include <unistd.h>

#include <memory>

#include <benchmark/benchmark.h>

#include "ai/Equate.h"
#include "ai/LuaEq.h"
#include "ai/TuningNames.h"

namespace {

// The shipped default ("standard.txt") or the shipped script ("adaptive.lua"),
// with every world value and every variable of the two queries published.
std::unique_ptr<Equate> shippedFile(bool script)
{
    if (chdir(KORV_RUNDIR) != 0)
        return nullptr;
    std::unique_ptr<Equate> equate;
    if (script)
        equate = std::make_unique<LuaEq>();
    else
        equate = std::make_unique<Equate>();
    equate->load(script ? "adaptive" : "standard");
    Equate::Published values;
    float number = 1.5f;
    for (std::string_view name : kWorldValueNames)
        values.emplace(name, number += 7.25f);
    equate->updateValues(values);
    Equate::Published variables;
    for (std::string_view name : kTypeVariables)
        variables.emplace(name, number += 3.5f);
    for (std::string_view name : kEnemyUnitVariables)
        variables.emplace(name, number += 3.5f);
    equate->updateVars(variables);
    return equate;
}

void evalQuery(benchmark::State& state, bool script, const std::string& query)
{
    const auto equate = shippedFile(script);
    if (!equate) {
        state.SkipWithError("no runtime directory");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(equate->eval(query));
}

} // namespace

BENCHMARK_CAPTURE(evalQuery, EquationFileAttackq, false, std::string("attackq"));
BENCHMARK_CAPTURE(evalQuery, EquationFileRetargetWeight, false, std::string("retarget_weight"));
BENCHMARK_CAPTURE(evalQuery, ScriptAttackq, true, std::string("attackq"));
BENCHMARK_CAPTURE(evalQuery, ScriptRetargetWeight, true, std::string("retarget_weight"));
