#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>

#include <lua.hpp>

struct ReadFailure;   // engine/FileSystem.h

/**
 * The one way the game runs scripts: a Lua 5.3 state limited to the base,
 * coroutine, table, string, math and utf8 libraries. Refused to scripts:
 * io, os, package and require, debug, dofile, loadfile, binary chunks (load
 * accepts text only; files are loaded as text), and finalizers (__gc), which
 * would run outside any protected call and outside every limit. Every run of
 * script code counts instructions and memory: past the budget the script
 * ends with an error that names the limit. Library functions whose work the
 * instruction count cannot see (the string patterns, string.rep, table.move)
 * are charged their worst case before they run and refused past the budget:
 * the patterns by subject x pattern, table.insert, remove, sort and concat
 * by the elements they move, every new string by its length. Comparing
 * strings the count cannot see either, so while the state holds a long
 * string each instruction weighs as much as that string's bytes. Script
 * files above kMaxScriptBytes are not read; a run that outlasts
 * kTimeLimitMs of wall time all the same is ended.
 *
 * Metatables the host registers with luaL_newmetatable are locked before
 * each run: getmetatable hands out only "locked", and one that is its own
 * __index looks its methods up in a copy, so no script reaches or changes
 * it. Register types completely before the first run.
 *
 * Each user owns its own sandbox (the star backdrop one per construction, a
 * computer player one per tuning script). Main thread of its user only.
 */
class LuaSandbox {
public:
    static constexpr uint64_t kDefaultInstructionLimit = 50'000'000;
    static constexpr size_t kDefaultMemoryLimit = size_t(128) << 20;
    // The largest script file loaded.
    static constexpr size_t kMaxScriptBytes = size_t(1) << 20;
    // Strings from this length on weigh on every instruction (see countHook),
    // a step per kStringBytesPerStep bytes; every new string is charged so.
    static constexpr size_t kLongString = 1024;
    static constexpr double kStringBytesPerStep = 16;
    // Whatever the budget, no run lasts longer in wall time.
    static constexpr uint32_t kTimeLimitMs = 30000;

    LuaSandbox();
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // The state, for registering functions, metatables and registry entries.
    lua_State* state() const { return L; }

    // Sets a global to a C function (with `upvalues` values popped from the
    // stack as its upvalues, as lua_pushcclosure takes them).
    void setFunction(const char* name, lua_CFunction fn, int upvalues = 0);

    // Instructions each run may execute before it is ended; bytes the state
    // may hold while script code runs.
    void setInstructionLimit(uint64_t count) { instructionLimit = count; }
    void setMemoryLimit(size_t bytes) { memoryLimit = bytes; }

    // Loads the file as a text chunk and runs it with no arguments and no
    // results. Nothing on success, else Lua's error message.
    std::optional<std::string> runFile(const std::string& path);

    // A script or tuning file's text; nothing when it cannot be read (a
    // folder, a pipe, a file that will not open) or holds more than
    // kMaxScriptBytes: then `failure` says why (`tooLarge` for the second).
    static std::optional<std::string> readScript(const std::string& path, ReadFailure& failure);

    // Calls the global function of that name with no arguments, leaving
    // `results` values on the stack on success. Nothing on success, else the
    // error message (a missing function fails like calling nil). The stack is
    // as before the call on failure.
    std::optional<std::string> callGlobal(const std::string& name, int results = 0);

    // Charges library work to the running script's budget, ending the script
    // with the budget's error when it does not fit. Outside a run: nothing.
    static void chargeWork(lua_State* L, double steps);
    static size_t memoryLimitOf(lua_State* L);

private:
    // The function and `args` arguments on the top of the stack are called
    // in protected mode under the budget.
    std::optional<std::string> protectedCall(int args, int results);

    bool chargeFromAllocator(double work);
    void trackString(void* block, size_t bytes);
    void forgetString(void* block);

    void lockMetatables();
    void lockMetatable(int index);
    void overBudget(lua_State* thread);
    std::string budgetMessage() const;

    static void* allocate(void* ud, void* ptr, size_t oldSize, size_t newSize);
    static void countHook(lua_State* L, lua_Debug* ar);

    lua_State* L = nullptr;
    uint64_t instructionLimit = kDefaultInstructionLimit;
    uint64_t instructionsUsed = 0;
    size_t memoryLimit = kDefaultMemoryLimit;
    size_t memoryUsed = 0;
    bool running = false;  // script code may run: limits apply
    uint32_t startTicks = 0;  // when the current run began (SDL's clock)
    // The live strings of at least kLongString bytes, and their sizes.
    std::unordered_map<void*, size_t> longStrings;
    std::multiset<size_t> longSizes;
};
