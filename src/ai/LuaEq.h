#pragma once

#include <cstdint>
#include <string>

#include "ai/Equate.h"
#include "engine/LuaSandbox.h"

/**
 * A tuning file written as a Lua script, "ai/<name>.lua": each query is a
 * global function of the script, called without arguments, whose number is
 * the answer. The script reads the published numbers through the one global
 * "getVar(name)". It runs in the game's sandbox; getVar holds this object as
 * an upvalue of its own closure, where scripts cannot reach it.
 *
 * Every query has its own instruction budget, far below the sandbox's
 * default, so an endless loop costs a bounded time per tick and answers 0.
 * Every query leaves the Lua stack as it found it.
 */
class LuaEq : public Equate {
public:
    static constexpr uint64_t kQueryInstructionLimit = 1'000'000;

    LuaEq();

    // Runs the script once under the sandbox's default budget; failure
    // prints "cannot load script: <message>" on standard error and leaves the
    // debug flag as it was. Otherwise the flag says whether the global
    // "debug" is defined.
    void load(const std::string& name) override;
    // The query function's number (a numeric string counts; so does a
    // numeric error value); anything else prints its line on standard error
    // and answers 0.
    float eval(const std::string& name) override;
    // The script's optional "init", its answer ignored.
    void init() override { eval("init"); }

    const LuaSandbox& sandbox() const { return lua; }

private:
    LuaSandbox lua;
};
