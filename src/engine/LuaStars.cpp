// The star scripts: a small vector and matrix library "glm" for Lua, the
// global "addPoint", and the run of an art pack's "stars.lua".
#include "engine/StarScape.h"

#include <cstdio>
#include <new>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/LuaSandbox.h"
#include "engine/SimplexNoise.h"

namespace {

// A script may add no more points than this (the generated sky has some
// tens of thousands).
constexpr size_t kMaxScriptPoints = 1'000'000;

template <class T> struct GlmName;
template <> struct GlmName<glm::vec2> { static constexpr const char* value = "GLM.vec2"; };
template <> struct GlmName<glm::vec3> { static constexpr const char* value = "GLM.vec3"; };
template <> struct GlmName<glm::vec4> { static constexpr const char* value = "GLM.vec4"; };
template <> struct GlmName<glm::mat3> { static constexpr const char* value = "GLM.mat3"; };
template <> struct GlmName<glm::mat4> { static constexpr const char* value = "GLM.mat4"; };

// Values are full userdata holding the raw floats, never changed in place:
// every operation pushes a new one.
template <class T> int pushValue(lua_State* L, const T& value)
{
    new (lua_newuserdata(L, sizeof(T))) T(value);  // Lua aligns userdata for any type
    luaL_setmetatable(L, GlmName<T>::value);
    return 1;
}

// The value at idx when it is a T, else nothing.
template <class T> bool testValue(lua_State* L, int idx, T& out)
{
    const void* block = luaL_testudata(L, idx, GlmName<T>::value);
    if (!block)
        return false;
    out = *static_cast<const T*>(block);
    return true;
}

// The value at idx, or Lua's standard argument error.
template <class T> T checkValue(lua_State* L, int idx)
{
    return *static_cast<const T*>(luaL_checkudata(L, idx, GlmName<T>::value));
}

float checkFloat(lua_State* L, int idx)
{
    return static_cast<float>(luaL_checknumber(L, idx));
}

int wrongCount(lua_State* L)
{
    return luaL_argerror(L, 1, "wrong number of arguments");
}

int vec2(lua_State* L)
{
    switch (lua_gettop(L)) {
    case 0: return pushValue(L, glm::vec2(0));
    case 1: return pushValue(L, glm::vec2(checkFloat(L, 1)));
    case 2: return pushValue(L, glm::vec2(checkFloat(L, 1), checkFloat(L, 2)));
    default: return wrongCount(L);
    }
}

int vec3(lua_State* L)
{
    switch (lua_gettop(L)) {
    case 0: return pushValue(L, glm::vec3(0));
    case 1:
        if (lua_type(L, 1) == LUA_TUSERDATA)
            return pushValue(L, glm::vec3(checkValue<glm::vec4>(L, 1)));
        return pushValue(L, glm::vec3(checkFloat(L, 1)));
    case 3: return pushValue(L, glm::vec3(checkFloat(L, 1), checkFloat(L, 2), checkFloat(L, 3)));
    default: return wrongCount(L);
    }
}

int vec4(lua_State* L)
{
    switch (lua_gettop(L)) {
    case 0: return pushValue(L, glm::vec4(0));
    case 1: return pushValue(L, glm::vec4(checkFloat(L, 1)));
    case 2: return pushValue(L, glm::vec4(checkValue<glm::vec3>(L, 1), checkFloat(L, 2)));
    case 4:
        return pushValue(L, glm::vec4(checkFloat(L, 1), checkFloat(L, 2), checkFloat(L, 3),
                                      checkFloat(L, 4)));
    default: return wrongCount(L);
    }
}

int mat3(lua_State* L)
{
    return lua_gettop(L) == 0 ? pushValue(L, glm::mat3(1.0f)) : wrongCount(L);
}

int mat4(lua_State* L)
{
    return lua_gettop(L) == 0 ? pushValue(L, glm::mat4(1.0f)) : wrongCount(L);
}

int rotate(lua_State* L)
{
    const glm::mat4 m = checkValue<glm::mat4>(L, 1);
    const float angle = checkFloat(L, 2);
    return pushValue(L, glm::rotate(m, angle, checkValue<glm::vec3>(L, 3)));
}

int translate(lua_State* L)
{
    const glm::mat4 m = checkValue<glm::mat4>(L, 1);
    return pushValue(L, glm::translate(m, checkValue<glm::vec3>(L, 2)));
}

int scale(lua_State* L)
{
    const glm::mat4 m = checkValue<glm::mat4>(L, 1);
    return pushValue(L, glm::scale(m, checkValue<glm::vec3>(L, 2)));
}

// The noise has no seed, so only the arguments count.
int simNoise(lua_State* L)
{
    const SimplexNoise noise;
    switch (lua_gettop(L)) {
    case 2:
        lua_pushnumber(L, noise.noise(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
        return 1;
    case 3:
        lua_pushnumber(L, noise.noise(luaL_checknumber(L, 1), luaL_checknumber(L, 2),
                                      luaL_checknumber(L, 3)));
        return 1;
    case 4:
        lua_pushnumber(L, noise.noise(luaL_checknumber(L, 1), luaL_checknumber(L, 2),
                                      luaL_checknumber(L, 3), luaL_checknumber(L, 4)));
        return 1;
    default:
        std::fprintf(stderr, "wrong num of arguments! in function simNoise\n");
        lua_pushnil(L);
        return 1;
    }
}

template <class T> bool addSame(lua_State* L, const char* mismatch)
{
    T a, b;
    if (!testValue(L, 1, a))
        return false;
    if (!testValue(L, 2, b))
        luaL_argerror(L, 1, mismatch);
    pushValue(L, a + b);
    return true;
}

int vecAdd(lua_State* L)
{
    if (addSame<glm::vec2>(L, "argument mismatch, expected vec2") ||
        addSame<glm::vec3>(L, "argument mismatch, expected vec3") ||
        addSame<glm::vec4>(L, "argument mismatch, expected vec4"))
        return 1;
    return luaL_argerror(L, 1, "argument mismatch, expected a vector");
}

template <class T> bool scaleBy(lua_State* L, float n)
{
    T v;
    if (!testValue(L, 1, v))
        return false;
    pushValue(L, v * n);
    return true;
}

int vecMul(lua_State* L)
{
    const float n = checkFloat(L, 2);
    if (scaleBy<glm::vec2>(L, n) || scaleBy<glm::vec3>(L, n) || scaleBy<glm::vec4>(L, n))
        return 1;
    return luaL_argerror(L, 1, "argument mismatch, expected a vector and a number");
}

// A matrix times a matrix or a vector of its size.
template <class M, class V> bool multiply(lua_State* L, const char* mismatch)
{
    M m, other;
    V v;
    if (!testValue(L, 1, m))
        return false;
    if (testValue(L, 2, other))
        pushValue(L, m * other);
    else if (testValue(L, 2, v))
        pushValue(L, m * v);
    else
        luaL_argerror(L, 1, mismatch);
    return true;
}

int matMul(lua_State* L)
{
    if (multiply<glm::mat3, glm::vec3>(L, "argument mismatch, expected a vec3 or mat3") ||
        multiply<glm::mat4, glm::vec4>(L, "argument mismatch, expected a vec4 or mat4"))
        return 1;
    return luaL_argerror(L, 1, "argument mismatch, expected a matrix");
}

const luaL_Reg vecMeth[] = {{"__add", vecAdd}, {"__mul", vecMul}, {nullptr, nullptr}};
const luaL_Reg matMeth[] = {{"__mul", matMul}, {nullptr, nullptr}};

const luaL_Reg libInits[] = {
    {"vec2", vec2},     {"vec3", vec3},           {"vec4", vec4},   {"mat3", mat3},
    {"mat4", mat4},     {"rotate", rotate},       {"translate", translate},
    {"scale", scale},   {"simNoise", simNoise},   {nullptr, nullptr},
};

void registerType(lua_State* L, const char* name, const luaL_Reg* methods)
{
    luaL_newmetatable(L, name);
    luaL_setfuncs(L, methods, 0);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void openLGLM(lua_State* L)
{
    registerType(L, "GLM.vec2", vecMeth);
    registerType(L, "GLM.vec3", vecMeth);
    registerType(L, "GLM.vec4", vecMeth);
    registerType(L, "GLM.mat3", matMeth);
    registerType(L, "GLM.mat4", matMeth);
    luaL_newlib(L, libInits);
    lua_setglobal(L, "glm");
}

// Where "addPoint" puts its points; both null except while "generate" runs.
struct PointSink {
    std::vector<glm::vec4>* positions = nullptr;
    std::vector<glm::vec4>* colours = nullptr;
};

int addPoint(lua_State* L)
{
    auto* sink = static_cast<PointSink*>(lua_touserdata(L, lua_upvalueindex(1)));
    const glm::vec4 position = checkValue<glm::vec4>(L, 1);
    const glm::vec3 colour = checkValue<glm::vec3>(L, 2);
    if (!sink->positions)
        return luaL_error(L, "addPoint may only be called while generate runs");
    if (sink->positions->size() >= kMaxScriptPoints)
        return luaL_error(L, "too many points (at most %d)", static_cast<int>(kMaxScriptPoints));
    sink->positions->push_back(position);
    sink->colours->push_back(glm::vec4(colour, 1.0f));
    return 0;
}

} // namespace

void StarScape::loadLuaStars(std::vector<glm::vec4>& positions, std::vector<glm::vec4>& colours,
                             const std::string& path)
{
    LuaSandbox sandbox;
    lua_State* L = sandbox.state();
    openLGLM(L);
    PointSink sink;
    lua_pushlightuserdata(L, &sink);
    sandbox.setFunction("addPoint", addPoint, 1);

    if (const auto error = sandbox.runFile(path)) {
        std::fprintf(stderr, "cannot load script: %s\n", error->c_str());
        return;
    }
    sink = {&positions, &colours};
    if (const auto error = sandbox.callGlobal("generate"))
        std::fprintf(stderr, "%s: error: %s\n", path.c_str(), error->c_str());
    sink = {};
}
