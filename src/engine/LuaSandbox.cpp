#include "engine/LuaSandbox.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <SDL.h>

#include "engine/FileSystem.h"

namespace {

// Instructions between two looks at the budget.
constexpr int kHookInterval = 1000;

constexpr const char* kBudgetFormat = "script ended: it ran past its limit of %d million instructions";

LuaSandbox* sandboxOf(lua_State* L)
{
    LuaSandbox* sandbox = nullptr;
    // Coroutines copy the main thread's extra space when they are created.
    std::memcpy(&sandbox, lua_getextraspace(L), sizeof sandbox);
    return sandbox;
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to text.
int loadText(lua_State* L)
{
    const int args = lua_gettop(L);
    if (args < 3)
        lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Calls the wrapped library function (upvalue 1) with the arguments as given.
int callWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// setmetatable that refuses metatables with a finalizer. The look-up is raw:
// an __index on the metatable could add the field after a plain look-up.
int setMetatableNoGc(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool hasGc = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (hasGc)
            return luaL_error(L, "finalizers (__gc) are not available to scripts");
    }
    return callWrapped(L);
}

// ---- bounded library functions -------------------------------------------
// Lua's pattern matcher backtracks without a step limit and without reaching
// the instruction hook, so each call is charged its worst case up front and
// refused when that would outlast the run's budget.

constexpr size_t kMaxPatternLength = 4096;

// Skips one character class starting at p[i]; returns the index after it.
size_t skipClass(std::string_view p, size_t i)
{
    if (p[i] == '%')
        return std::min(i + 2, p.size());
    if (p[i] != '[')
        return i + 1;
    ++i;
    if (i < p.size() && p[i] == '^')
        ++i;
    // The first character of a set may be ']' itself.
    do {
        if (i >= p.size())
            return p.size();
        if (p[i] == '%')
            ++i;
        ++i;
    } while (i < p.size() && p[i] != ']');
    return std::min(i + 1, p.size());
}

// Whether the byte matches the class of the letter after a '%' (Lua's
// classes; an upper-case letter is the complement, anything else itself).
bool matchesEscape(unsigned char c, unsigned char cl)
{
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// Whether the byte matches the single-character class p (".", "%a", "[...]"
// or a plain character), as the matcher reads it.
bool matchesClass(unsigned char c, std::string_view p)
{
    if (p == ".")
        return true;
    if (p.size() == 2 && p[0] == '%')
        return matchesEscape(c, static_cast<unsigned char>(p[1]));
    if (p.size() < 2 || p[0] != '[')
        return !p.empty() && static_cast<unsigned char>(p[0]) == c;
    size_t i = 1;
    const bool negate = p[i] == '^';
    if (negate)
        ++i;
    const size_t end = p.size() - 1;  // the closing ']'
    bool found = false;
    while (i < end) {
        const auto a = static_cast<unsigned char>(p[i]);
        if (a == '%' && i + 1 < end) {
            found = found || matchesEscape(c, static_cast<unsigned char>(p[i + 1]));
            i += 2;
        } else if (i + 2 < end && p[i + 1] == '-') {
            found = found || (a <= c && c <= static_cast<unsigned char>(p[i + 2]));
            i += 3;
        } else {
            found = found || a == c;
            ++i;
        }
    }
    return negate ? !found : found;
}

// The longest run of subject bytes the class matches: the most one
// repetition item can take from any position.
size_t longestRun(std::string_view subject, std::string_view cls)
{
    size_t best = 0, run = 0;
    for (char c : subject) {
        run = matchesClass(static_cast<unsigned char>(c), cls) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// An upper bound of the matcher's steps on the subject: each repetition item
// tries at most one more way than the longest run its class matches, a
// balance or back-reference may try each position, '?' two ways, and an
// unanchored pattern is tried at every start.
double patternWork(std::string_view subject, std::string_view p, bool mayAnchor)
{
    const double positions = double(subject.size()) + 1;
    double work = 1;
    size_t i = 0;
    const bool anchored = mayAnchor && !p.empty() && p[0] == '^';
    if (anchored)
        i = 1;
    while (i < p.size() && work < 1e18) {
        const char c = p[i];
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < p.size()) {
            const char e = p[i + 1];
            if (e == 'b') {
                work *= positions;
                i += 4;
                continue;
            }
            if (e == 'f') {
                i = i + 2 < p.size() ? skipClass(p, i + 2) : p.size();
                continue;
            }
            if (e >= '0' && e <= '9') {
                work *= positions;
                i += 2;
                continue;
            }
        }
        const size_t start = i;
        i = skipClass(p, i);
        if (i < p.size()) {
            const char q = p[i];
            if (q == '*' || q == '+' || q == '-') {
                work *= double(longestRun(subject, p.substr(start, i - start))) + 1;
                ++i;
            } else if (q == '?') {
                work *= 2;
                ++i;
            }
        }
    }
    return (anchored ? 1 : positions) * work;
}

// The most bytes one class of the pattern takes to test.
size_t longestClass(std::string_view p)
{
    size_t longest = 1;
    for (size_t i = 0; i < p.size();) {
        const size_t next = skipClass(p, i);
        longest = std::max(longest, next - i);
        i = std::max(next, i + 1);
    }
    return longest;
}

bool hasPatternSpecials(std::string_view p)
{
    return p.find_first_of("^$*+?.([%-") != std::string_view::npos;
}

// find, match, gmatch, gsub: the subject is argument 1, the pattern 2.
// gmatch takes a leading '^' as a plain character.
int boundedPattern(lua_State* L, bool mayBePlain, bool mayAnchor)
{
    size_t n = 0, plen = 0;
    const char* subject = luaL_checklstring(L, 1, &n);
    const char* pattern = luaL_checklstring(L, 2, &plen);
    luaL_argcheck(L, plen <= kMaxPatternLength, 2, "pattern too long");
    const std::string_view p(pattern, plen);
    const bool plain = mayBePlain && (lua_toboolean(L, 4) || !hasPatternSpecials(p));
    if (plain) {
        LuaSandbox::chargeWork(L, double(n) + double(plen));
        return callWrapped(L);
    }
    // Each step of the matcher tests one class, which may be a set as long
    // as the pattern: charged subject x pattern before the classes' runs are
    // measured (that measuring costs as much), then the steps times the
    // longest class.
    LuaSandbox::chargeWork(L, (double(n) + 1) * double(plen));
    LuaSandbox::chargeWork(L, patternWork(std::string_view(subject, n), p, mayAnchor) * double(longestClass(p)));
    return callWrapped(L);
}

int boundedFind(lua_State* L) { return boundedPattern(L, true, true); }
int boundedMatch(lua_State* L) { return boundedPattern(L, false, true); }
int boundedGmatch(lua_State* L) { return boundedPattern(L, false, false); }

// string.rep: the result must fit the memory limit, and its copies are
// charged as one instruction per 16 (a copy costs far less than an
// instruction), so that even copies of nothing end within the budget.
int boundedRep(lua_State* L)
{
    size_t len = 0, sepLen = 0;
    luaL_checklstring(L, 1, &len);
    const lua_Integer count = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &sepLen);
    if (count > 0) {
        const double bytes = double(count) * double(len + sepLen);
        if (bytes > double(LuaSandbox::memoryLimitOf(L)))
            return luaL_error(L, "resulting string too large");
        LuaSandbox::chargeWork(L, double(count) / 16);
    }
    return callWrapped(L);
}

// table.move(a1, f, e, t [, a2]): one step per element moved.
int boundedMove(lua_State* L)
{
    const lua_Integer first = luaL_checkinteger(L, 2);
    const lua_Integer last = luaL_checkinteger(L, 3);
    if (last >= first)
        LuaSandbox::chargeWork(L, double(last) - double(first) + 1);
    return callWrapped(L);
}

// table.insert(t, [pos,] v) and table.remove(t [, pos]) shift the elements
// above pos: one step per element moved.
int boundedInsert(lua_State* L)
{
    if (lua_gettop(L) == 3) {
        const lua_Integer n = luaL_len(L, 1);
        const lua_Integer at = luaL_checkinteger(L, 2);
        if (at <= n)
            LuaSandbox::chargeWork(L, double(n) - double(at) + 1);
    }
    return callWrapped(L);
}

int boundedRemove(lua_State* L)
{
    if (lua_gettop(L) >= 2) {
        const lua_Integer n = luaL_len(L, 1);
        const lua_Integer at = luaL_checkinteger(L, 2);
        if (at < n)
            LuaSandbox::chargeWork(L, double(n) - double(at));
    }
    return callWrapped(L);
}

// table.sort: n log n comparisons and moves, charged before it starts (a
// comparison function's own instructions count as well).
int boundedSort(lua_State* L)
{
    const double n = double(luaL_len(L, 1));
    if (n > 1)
        LuaSandbox::chargeWork(L, 2 * n * std::log2(n));
    return callWrapped(L);
}

// table.concat(t [, sep [, i [, j]]]): a step per element, and the result's
// bytes as string.rep charges them.
int boundedConcat(lua_State* L)
{
    const lua_Integer first = luaL_optinteger(L, 3, 1);
    const lua_Integer last = lua_isnoneornil(L, 4) ? luaL_len(L, 1) : luaL_checkinteger(L, 4);
    if (last >= first)
        LuaSandbox::chargeWork(L, double(last) - double(first) + 1);
    const int results = callWrapped(L);
    size_t bytes = 0;
    lua_tolstring(L, -1, &bytes);
    LuaSandbox::chargeWork(L, double(bytes) / 16);
    return results;
}

void wrapField(lua_State* L, const char* table, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(L, table);
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

int callNamedGlobal(lua_State* L)
{
    const int results = static_cast<int>(lua_tointeger(L, 2));
    lua_getglobal(L, lua_tostring(L, 1));
    lua_call(L, 0, results);
    return results;
}

// Reached only by an error outside any protected call, which is our bug.
int panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua error outside a protected call: %s\n", text ? text : "?");
    return 0;  // Lua aborts
}

void wrapGlobal(lua_State* L, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(L, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setglobal(L, name);
}

} // namespace

LuaSandbox::LuaSandbox()
{
    L = lua_newstate(&LuaSandbox::allocate, this);
    if (!L)
        std::abort();  // out of memory before any script ran
    lua_atpanic(L, panic);
    LuaSandbox* self = this;
    std::memcpy(lua_getextraspace(L), &self, sizeof self);

    const luaL_Reg libraries[] = {
        {"_G", luaopen_base},           {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_TABLIBNAME, luaopen_table}, {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8},
    };
    for (const luaL_Reg& lib : libraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    for (const char* name : {"dofile", "loadfile", "require"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    wrapGlobal(L, "load", loadText);
    wrapGlobal(L, "setmetatable", setMetatableNoGc);
    wrapField(L, LUA_STRLIBNAME, "find", boundedFind);
    wrapField(L, LUA_STRLIBNAME, "match", boundedMatch);
    wrapField(L, LUA_STRLIBNAME, "gmatch", boundedGmatch);
    wrapField(L, LUA_STRLIBNAME, "gsub", boundedMatch);
    wrapField(L, LUA_STRLIBNAME, "rep", boundedRep);
    wrapField(L, LUA_TABLIBNAME, "move", boundedMove);
    wrapField(L, LUA_TABLIBNAME, "insert", boundedInsert);
    wrapField(L, LUA_TABLIBNAME, "remove", boundedRemove);
    wrapField(L, LUA_TABLIBNAME, "sort", boundedSort);
    wrapField(L, LUA_TABLIBNAME, "concat", boundedConcat);

    lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, kHookInterval);
}

LuaSandbox::~LuaSandbox()
{
    // Whatever the last script left runs under the memory limit while the
    // state closes (scripts cannot place finalizers, see setMetatableNoGc).
    running = true;
    lua_close(L);
}

void LuaSandbox::lockMetatables()
{
    // Every metatable made with luaL_newmetatable is in the registry under
    // its type name and carries "__name".
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE) {
            const int mt = lua_gettop(L);
            lua_pushliteral(L, "__name");
            const bool isType = lua_rawget(L, mt) == LUA_TSTRING;
            lua_pop(L, 1);
            lua_pushliteral(L, "__metatable");
            const bool locked = lua_rawget(L, mt) != LUA_TNIL;
            lua_pop(L, 1);
            if (isType && !locked)
                lockMetatable(mt);
        }
        lua_pop(L, 1);
    }
}

void LuaSandbox::lockMetatable(int mt)
{
    // A metatable that is its own __index would hand itself out as v.__index:
    // give it a copy of its fields to look methods up in instead.
    lua_pushliteral(L, "__index");
    lua_rawget(L, mt);
    const bool selfIndex = lua_rawequal(L, -1, mt);
    lua_pop(L, 1);
    if (selfIndex) {
        lua_newtable(L);
        lua_pushnil(L);
        while (lua_next(L, mt)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
        lua_pushliteral(L, "__index");
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pushliteral(L, "__index");
        lua_insert(L, -2);
        lua_rawset(L, mt);
    }
    lua_pushliteral(L, "__metatable");
    lua_pushliteral(L, "locked");
    lua_rawset(L, mt);
}

void LuaSandbox::chargeWork(lua_State* L, double steps)
{
    LuaSandbox* self = sandboxOf(L);
    if (!self->running)
        return;
    const double left = double(self->instructionLimit) - double(self->instructionsUsed);
    if (steps <= left) {
        self->instructionsUsed += static_cast<uint64_t>(steps);
        return;
    }
    self->instructionsUsed = self->instructionLimit + 1;
    self->overBudget(L);
}

size_t LuaSandbox::memoryLimitOf(lua_State* L)
{
    return sandboxOf(L)->memoryLimit;
}

void LuaSandbox::overBudget(lua_State* thread)
{
    // From now on every instruction fails, so a script that catches the error
    // with pcall cannot go on looping.
    lua_sethook(thread, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
    // No C++ object may live across the error's jump.
    luaL_error(thread, kBudgetFormat, static_cast<int>(instructionLimit / 1'000'000));
}

std::string LuaSandbox::budgetMessage() const
{
    char text[128];
    std::snprintf(text, sizeof text, kBudgetFormat, static_cast<int>(instructionLimit / 1'000'000));
    return text;
}

void LuaSandbox::setFunction(const char* name, lua_CFunction fn, int upvalues)
{
    lua_pushcclosure(L, fn, upvalues);
    lua_setglobal(L, name);
}

std::optional<std::string> LuaSandbox::runFile(const std::string& path)
{
    ReadFailure failure;
    const auto text = readScript(path, failure);
    if (!text)
        return failure.tooLarge ? path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB"
                                : "cannot open " + path + ": " + failure.why;
    const std::string chunkName = "@" + path;
    if (luaL_loadbufferx(L, text->data(), text->size(), chunkName.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown error";
        lua_pop(L, 1);
        return message;
    }
    return protectedCall(0, 0);
}

std::optional<std::string> LuaSandbox::readScript(const std::string& path, ReadFailure& failure)
{
    // Capped while it reads, so a file that is too large is never held
    // whole; a folder, a pipe or a device is no script.
    return readFile(path, &failure, kMaxScriptBytes);
}

std::optional<std::string> LuaSandbox::callGlobal(const std::string& name, int results)
{
    // The look-up runs protected too: a script may give _G an __index.
    lua_pushcfunction(L, callNamedGlobal);
    lua_pushstring(L, name.c_str());
    lua_pushinteger(L, results);
    return protectedCall(2, results);
}

std::optional<std::string> LuaSandbox::protectedCall(int args, int results)
{
    lockMetatables();
    instructionsUsed = 0;
    startTicks = SDL_GetTicks();
    lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, kHookInterval);
    running = true;
    const int status = lua_pcall(L, args, results, 0);
    running = false;
    if (status == LUA_OK)
        return std::nullopt;
    const char* text = lua_tostring(L, -1);
    std::string message = text ? text : "error object is not a string";
    lua_pop(L, 1);
    // A string the budget could not pay for was refused as a memory error.
    if (status == LUA_ERRMEM && instructionsUsed > instructionLimit)
        message = budgetMessage();
    return message;
}

void* LuaSandbox::allocate(void* ud, void* ptr, size_t oldSize, size_t newSize)
{
    auto* self = static_cast<LuaSandbox*>(ud);
    const size_t held = ptr ? oldSize : 0;
    if (newSize == 0) {
        if (held >= kLongString)
            self->forgetString(ptr);
        std::free(ptr);
        self->memoryUsed -= held;
        return nullptr;
    }
    // Outside script code the host's own pushes are never refused: a failed
    // allocation there would end the process.
    if (self->running && newSize > held && self->memoryUsed - held + newSize > self->memoryLimit)
        return nullptr;
    // A new string (Lua passes the type as the old size): its bytes are
    // charged, and a long one is also paid for ahead for the rest of the
    // current count window, as each instruction may now compare it.
    const bool newString = !ptr && oldSize == LUA_TSTRING;
    if (newString && self->running) {
        const double bytes = double(newSize) / kStringBytesPerStep;
        const double work = bytes + (newSize >= kLongString ? double(kHookInterval) * bytes : 0);
        if (!self->chargeFromAllocator(work))
            return nullptr;
    }
    void* block = std::realloc(ptr, newSize);
    if (!block)
        return nullptr;
    self->memoryUsed = self->memoryUsed - held + newSize;
    if (newString && newSize >= kLongString)
        self->trackString(block, newSize);
    return block;
}

bool LuaSandbox::chargeFromAllocator(double work)
{
    // The allocator cannot raise the budget's error; it refuses the block
    // (a memory error) and the next count hook ends the run.
    const double left = double(instructionLimit) - double(instructionsUsed);
    if (work <= left) {
        instructionsUsed += static_cast<uint64_t>(work);
        return true;
    }
    instructionsUsed = instructionLimit + 1;
    return false;
}

void LuaSandbox::trackString(void* block, size_t bytes)
{
    longStrings.emplace(block, bytes);
    longSizes.insert(bytes);
}

void LuaSandbox::forgetString(void* block)
{
    const auto it = longStrings.find(block);
    if (it == longStrings.end())
        return;
    longSizes.erase(longSizes.find(it->second));
    longStrings.erase(it);
}

void LuaSandbox::countHook(lua_State* L, lua_Debug*)
{
    LuaSandbox* self = sandboxOf(L);
    if (!self->running)
        return;
    // An instruction may compare the longest string the state holds, which
    // costs by its length (with NUL bytes a comparison is a library call per
    // byte).
    const uint64_t weight = self->longSizes.empty() ? 1 : 1 + *self->longSizes.rbegin() / kStringBytesPerStep;
    self->instructionsUsed += static_cast<uint64_t>(lua_gethookcount(L)) * weight;
    if (self->instructionsUsed > self->instructionLimit)
        self->overBudget(L);
    // The budget counts what scripts can be charged for; a run that still
    // takes this long in wall time is ended all the same.
    if (SDL_GetTicks() - self->startTicks > kTimeLimitMs) {
        lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
        luaL_error(L, "script ended: it ran past %d seconds", static_cast<int>(kTimeLimitMs / 1000));
    }
}
