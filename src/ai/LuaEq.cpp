#include "ai/LuaEq.h"

#include <iostream>

#include "ai/AnswerInt.h"

namespace {

// getVar(name): the published value of that name, else the variable, else 0.
// A number argument is looked up in its text form; anything else raises
// Lua's argument error in the script.
int getVar(lua_State* L)
{
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    const auto* equate = static_cast<const Equate*>(lua_touserdata(L, lua_upvalueindex(1)));
    const float* found = equate->published(std::string_view(name, length));
    lua_pushnumber(L, found ? *found : 0.0f);
    return 1;
}

} // namespace

LuaEq::LuaEq()
{
    lua_pushlightuserdata(lua.state(), static_cast<Equate*>(this));
    lua.setFunction("getVar", getVar, 1);
    lua.setInstructionLimit(kQueryInstructionLimit);
}

void LuaEq::load(const std::string& name)
{
    lua.setInstructionLimit(LuaSandbox::kDefaultInstructionLimit);
    const auto failure = lua.runFile("ai/" + name + ".lua");
    lua.setInstructionLimit(kQueryInstructionLimit);
    if (failure) {
        std::cerr << "cannot load script: " << *failure << '\n';
        return;
    }
    // A raw look-up: no script code runs outside the sandbox's protected calls.
    lua_State* L = lua.state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "debug");
    lua_rawget(L, -2);
    debug = !lua_isnil(L, -1);
    lua_pop(L, 2);
}

float LuaEq::eval(const std::string& name)
{
    lua_State* L = lua.state();
    if (const auto failure = lua.callGlobal(name, 1)) {
        std::cerr << name << " error: " << *failure << '\n';
        // A numeric error value is an answer.
        if (lua_stringtonumber(L, failure->c_str()) != 0) {
            const float answer = narrowAnswer(lua_tonumber(L, -1));
            lua_pop(L, 1);
            return answer;
        }
    } else {
        int isNumber = 0;
        const lua_Number number = lua_tonumberx(L, -1, &isNumber);
        lua_pop(L, 1);
        if (isNumber)
            return narrowAnswer(number);
    }
    std::cerr << name << " no number returned!\n";
    return 0;
}
