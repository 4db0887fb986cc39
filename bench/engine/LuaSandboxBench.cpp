// What a script call costs through the sandbox (computer players call once
// per query), and a pattern function over a page of text with its work charged.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/LuaSandbox.h"

namespace {

std::string writeScript(const char* source)
{
    const std::string path = "/tmp/korv-bench-sandbox.lua";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(source, f);
        std::fclose(f);
    }
    return path;
}

} // namespace

static void BM_CallGlobal(benchmark::State& state)
{
    LuaSandbox sandbox;
    // Two host types, as a script user registers them: each call locks them.
    luaL_newmetatable(sandbox.state(), "bench.a");
    luaL_newmetatable(sandbox.state(), "bench.b");
    lua_pop(sandbox.state(), 2);
    if (sandbox.runFile(writeScript("function query() return 1 end")))
        state.SkipWithError("script failed");
    for (auto _ : state) {
        if (sandbox.callGlobal("query", 1))
            state.SkipWithError("call failed");
        lua_pop(sandbox.state(), 1);
    }
}
BENCHMARK(BM_CallGlobal);

static void BM_GsubOverTenKilobytes(benchmark::State& state)
{
    LuaSandbox sandbox;
    if (sandbox.runFile(writeScript("text = ('word, '):rep(1700)\n"
                                    "function query() return (text:gsub('%s+', ' ')) end")))
        state.SkipWithError("script failed");
    for (auto _ : state) {
        if (sandbox.callGlobal("query", 1))
            state.SkipWithError("call failed");
        lua_pop(sandbox.state(), 1);
    }
}
BENCHMARK(BM_GsubOverTenKilobytes);
