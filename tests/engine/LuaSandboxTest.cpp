/*
 * Exercises LuaSandbox by writing Lua source into a temporary directory, running it with runFile,
 * and then driving the same state directly through state() and callGlobal. runFile and callGlobal
 * both return an empty optional on success and the error text on failure, which is why successful
 * runs are checked with ASSERT_FALSE. The tests check that failed or missing calls report their
 * message without changing the stack height, and that only a chosen set of standard libraries is
 * reachable. They also check that the instruction and memory limits end one run without affecting
 * the next.
 */
#include "engine/LuaSandbox.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

// Overwrites the same script.lua on each call, so one TempDir can serve several runs within a
// test.
std::optional<std::string> runSource(LuaSandbox& sandbox, const TempDir& dir, const std::string& source)
{
    dir.write("script.lua", source);
    return sandbox.runFile(dir / "script.lua");
}

} // namespace

TEST(LuaSandbox, CallsGlobalsAndKeepsTheStackBalanced)
{
    TempDir dir;
    LuaSandbox sandbox;
    lua_State* L = sandbox.state();
    ASSERT_FALSE(runSource(sandbox, dir, "function answer() return 42 end\n"
                                         "function broken() error('no') end\n"));
    // Recorded after the script has defined its globals, so anything a later call leaves on the
    // stack shows up in the final height comparison.
    const int top = lua_gettop(L);

    // The second argument asks for one result; on success it stays on the stack for the caller to
    // read, so the pop below is needed for the height to return to top.
    ASSERT_FALSE(sandbox.callGlobal("answer", 1));
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    lua_pop(L, 1);

    // Ten thousand rounds of two failing calls make even a one-slot leak per failure show as a
    // large difference in the stack height.
    for (int i = 0; i < 10000; ++i) {
        const auto missing = sandbox.callGlobal("absent", 1);
        ASSERT_TRUE(missing);
        EXPECT_NE(missing->find("attempt to call a nil value"), std::string::npos) << *missing;
        const auto failed = sandbox.callGlobal("broken", 1);
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find("no"), std::string::npos);
    }
    // Both failing calls asked for one result, yet nothing is left behind: a failed call returns
    // the stack to its height before the call.
    EXPECT_EQ(lua_gettop(L), top);
}

TEST(LuaSandbox, OffersOnlyTheSafeLibraries)
{
    TempDir dir;
    LuaSandbox sandbox;
    // Each assert raises inside the script, so a library that is present when it should be absent,
    // or the reverse, becomes an error message. Source text can still be loaded, with or without
    // its own environment table, while a dumped function is refused with a message about binary
    // chunks.
    const auto result = runSource(sandbox, dir, R"(
        assert(io == nil and os == nil and package == nil and debug == nil)
        assert(require == nil and dofile == nil and loadfile == nil)
        assert(string.format('%d', 3) == '3' and math.floor(2.5) == 2)
        assert(table.concat({1, 2}, ',') == '1,2' and utf8.char(72) == 'H')
        assert(coroutine.wrap(function() coroutine.yield(7) end)() == 7)
        assert(load('return 1 + 1')() == 2)
        assert(load('return 5', 'c', 'bt', {})() == 5)
        local f, m = load(string.dump(function() end))
        assert(f == nil and m:find('binary chunk'))
        assert(getmetatable(setmetatable({}, {__index = {x = 1}})).__index.x == 1)
    )");
    // Streaming *result is evaluated only when the expectation fails, so it never dereferences an
    // empty optional.
    EXPECT_FALSE(result) << *result;
}

TEST(LuaSandbox, InstructionLimitEndsEachRunAndRestartsForTheNext)
{
    TempDir dir;
    LuaSandbox sandbox;
    // One million instructions per call; the message checked below spells the limit as "1
    // million".
    sandbox.setInstructionLimit(1'000'000);
    // spin counts its passes in the global spins. escape runs spin under pcall inside a coroutine
    // that is itself resumed under pcall in an endless loop, so the limit must end the outer call
    // through both layers of error catching.
    ASSERT_FALSE(runSource(sandbox, dir, "function spin() while true do spins = spins + 1 end end\n"
                                         "function quick() return 1 end\n"
                                         "function escape() local co = coroutine.wrap(function()\n"
                                         "  while true do pcall(spin) end end) while true do pcall(co) end end\n"));
    lua_State* L = sandbox.state();
    for (const char* name : {"spin", "escape"}) {
        // spins is reset before each function, so the count read afterwards belongs to that run
        // alone.
        lua_pushinteger(L, 0);
        lua_setglobal(L, "spins");
        const auto error = sandbox.callGlobal(name);
        ASSERT_TRUE(error) << name;
        EXPECT_NE(error->find("limit of 1 million instructions"), std::string::npos) << *error;
        // Ended by the count: each pass of the loop is more than one instruction.
        lua_getglobal(L, "spins");
        EXPECT_LT(lua_tointeger(L, -1), 1'000'000) << name;
        lua_pop(L, 1);
        // quick runs straight after a run that used up its budget, so its success shows that the
        // count restarts with each callGlobal.
        EXPECT_FALSE(sandbox.callGlobal("quick")) << "the next run gets a fresh budget";
    }
}

TEST(LuaSandbox, MemoryLimitHoldsOnlyForScriptCode)
{
    TempDir dir;
    LuaSandbox sandbox;
    // 4 << 20 is 4,194,304 bytes.
    sandbox.setMemoryLimit(4 << 20);
    // Each string is 100 'x' characters joined by the digits of i, so at least 199 bytes. A
    // million of them kept in t need far more than 4 MiB, and the run is refused partway.
    const auto error = runSource(sandbox, dir, "local t = {} for i = 1, 1e6 do t[i] = ('x'):rep(100, i) end");
    ASSERT_TRUE(error);
    // The whole message is the bare out-of-memory text, with no script name or location in front
    // of it.
    EXPECT_EQ(*error, "not enough memory");
    // The host's own pushes between runs are never refused.
    lua_State* L = sandbox.state();
    // A table sized for 1,048,576 array slots is larger than the script limit would allow. Made by
    // the host between runs, it is still expected to succeed.
    lua_createtable(L, 1 << 20, 0);
    lua_pop(L, 1);
    // After both the refused run and the large host allocation, a small script still runs, so
    // neither leaves the state stuck at its limit.
    EXPECT_FALSE(runSource(sandbox, dir, "x = 1"));
}

TEST(LuaSandbox, PatternWorkIsChargedByItsWorstCase)
{
    TempDir dir;
    LuaSandbox sandbox;
    // Long ordinary text: the repetitions only ever take short runs.
    const auto ordinary = runSource(sandbox, dir, R"(
        local s = ('word, '):rep(20000)
        assert(select(2, s:gsub('%s+', ' ')) == 20000)
        assert(select(2, s:gsub('[^,]+', '')) == 20001)
        assert(s:find('^(%a+),') == 1 and s:find('word, word', 1, true) == 1)
        assert(s:match('(%a*)$') == '')
    )");
    EXPECT_FALSE(ordinary) << *ordinary;
    // The same pattern over a subject it can take whole is refused up front,
    // and a pcall does not let the script go on.
    const auto error = runSource(sandbox, dir, R"(
        local s = ('a'):rep(2000)
        pcall(string.find, s, 'a*a*a*b')
        while true do end
    )");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("limit of 50 million instructions"), std::string::npos) << *error;
    // rep with a separator still works in the next run, so neither the refused pattern nor the
    // exhausted budget carries over.
    EXPECT_FALSE(runSource(sandbox, dir, "assert(('x'):rep(3, ',') == 'x,x,x')"));
}
