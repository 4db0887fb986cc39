#pragma once

#include <string>

#include "engine/LuaSandbox.h"

/**
 * Scripts a hostile modder might ship, for every loader that runs scripts.
 * Each body runs inside the loader's entry function and must end with a Lua
 * error holding `error` (or, where `error` is empty, simply end) while the
 * game goes on. The star backdrop's "glm" library is used for a host type.
 */
struct HostileScript {
    const char* name;
    const char* body;
    const char* error;
};

inline constexpr HostileScript kHostileScripts[] = {
    {"finaliser on a host metatable",
     "getmetatable(glm.vec3()).__gc = function() while true do end end", "attempt to index"},
    {"host metatable reached through __index",
     "glm.vec3().__index.__gc = function() while true do end end", "attempt to index a nil value"},
    {"metatable swap on a host type", "setmetatable(glm.vec3(), {})", "table expected, got GLM.vec3"},
    {"host metamethod replaced", "getmetatable(glm.vec3()).__add = function() while true do end end",
     "attempt to index"},
    {"finaliser added while setmetatable looks",
     "local mt = {} setmetatable(mt, {__index = function() rawset(mt, '__gc', function() while true do end end) end})\n"
     "setmetatable({}, mt) setmetatable({}, mt)",
     ""},
    {"backtracking pattern", "string.rep('a', 400):find(string.rep('a-', 5) .. 'b')",
     "limit of 50 million instructions"},
    {"backtracking gmatch", "for _ in string.rep('a', 300):gmatch('a*a*a*b') do end",
     "limit of 50 million instructions"},
    {"huge string.rep", "string.rep('x', 2^30)", "resulting string too large"},
    {"string.rep of nothing", "string.rep('', 2^40)", "limit of 50 million instructions"},
    {"table.move of nothing", "table.move({}, 1, 2^40, 2)", "limit of 50 million instructions"},
    {"gsub with a function that recurses",
     "local function f(s) return (s:gsub('.', f)) end f('ab')", "stack overflow"},
    {"endless loop in pcall in a coroutine",
     "coroutine.wrap(function() pcall(function() while true do end end) while true do end end)()",
     "limit of 50 million instructions"},
    {"memory bomb of tables", "local t = {} while true do t[#t + 1] = {} end", "not enough memory"},
    {"memory bomb of strings", "local t, s = {}, 'x' while true do s = s .. s t[#t + 1] = s end",
     "limit of 50 million instructions"},
    // Library work the instruction count does not see: a set as long as the
    // pattern tested at every position, elements shifted at the front of a
    // long table, a sort of millions, comparisons of strings of NUL bytes.
    {"long set in a pattern", "string.rep('b', 200000):find('[' .. string.rep('a', 4000) .. ']')",
     "limit of 50 million instructions"},
    {"insert and remove at the front",
     "local t = {} for i = 1, 1000000 do t[i] = i end\n"
     "while true do table.insert(t, 1, 0) table.remove(t, 1) end",
     "limit of 50 million instructions"},
    {"sort of millions", "local t = {} for i = 1, 2000000 do t[i] = -i end table.sort(t)",
     "limit of 50 million instructions"},
    {"comparing long strings",
     "local a = string.rep('\\0', 40000000) local b = a .. '' while true do local _ = a < b end",
     "limit of 50 million instructions"},
};

// The end the sandbox prints for a run that outlasts its wall-clock limit
// within its budget: work the budget did not see. Each script above ends by
// its own limit long before.
inline std::string wallClockEnd()
{
    return "ran past " + std::to_string(LuaSandbox::kTimeLimitMs / 1000) + " seconds";
}
