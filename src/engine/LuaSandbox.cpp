#include "engine/LuaSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Instructions between two looks at the budget.
constexpr int kHookInterval = 1000;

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

// setmetatable that refuses metatables with a finalizer.
int setMetatableNoGc(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_getfield(L, 2, "__gc");
        const bool hasGc = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (hasGc)
            return luaL_error(L, "finalizers (__gc) are not available to scripts");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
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

    lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, kHookInterval);
}

LuaSandbox::~LuaSandbox()
{
    lua_close(L);
}

void LuaSandbox::setFunction(const char* name, lua_CFunction fn, int upvalues)
{
    lua_pushcclosure(L, fn, upvalues);
    lua_setglobal(L, name);
}

std::optional<std::string> LuaSandbox::runFile(const std::string& path)
{
    if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown error";
        lua_pop(L, 1);
        return message;
    }
    return protectedCall(0, 0);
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
    instructionsUsed = 0;
    lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, kHookInterval);
    running = true;
    const int status = lua_pcall(L, args, results, 0);
    running = false;
    if (status == LUA_OK)
        return std::nullopt;
    const char* text = lua_tostring(L, -1);
    std::string message = text ? text : "error object is not a string";
    lua_pop(L, 1);
    return message;
}

void* LuaSandbox::allocate(void* ud, void* ptr, size_t oldSize, size_t newSize)
{
    auto* self = static_cast<LuaSandbox*>(ud);
    const size_t held = ptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(ptr);
        self->memoryUsed -= held;
        return nullptr;
    }
    // Outside script code the host's own pushes are never refused: a failed
    // allocation there would end the process.
    if (self->running && newSize > held && self->memoryUsed - held + newSize > self->memoryLimit)
        return nullptr;
    void* block = std::realloc(ptr, newSize);
    if (block)
        self->memoryUsed = self->memoryUsed - held + newSize;
    return block;
}

void LuaSandbox::countHook(lua_State* L, lua_Debug*)
{
    LuaSandbox* self = sandboxOf(L);
    if (!self->running)
        return;
    self->instructionsUsed += static_cast<uint64_t>(lua_gethookcount(L));
    if (self->instructionsUsed <= self->instructionLimit)
        return;
    // From now on every instruction fails, so a script that catches the error
    // with pcall cannot go on looping.
    lua_sethook(L, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "script ended: it ran past its limit of %d million instructions",
               static_cast<int>(self->instructionLimit / 1'000'000));
}
