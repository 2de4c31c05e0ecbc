#include "source/scripting/ScriptSandbox.h"

#include <lua.hpp>

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "llua/ScriptBudget.h"
#include "source/content/Paths.h"

#include <cstring>
#include <mutex>

namespace {

// load and loadstring with the mode forced to text: a script cannot run bytecode it made or
// was given (LuaJIT does not verify bytecode).
int scriptSandboxTextLoad(lua_State* l) {
    const int n = lua_gettop(l);
    lua_pushvalue(l, lua_upvalueindex(1));
    lua_pushvalue(l, 1);
    if (n >= 2) lua_pushvalue(l, 2);
    else lua_pushnil(l);
    lua_pushliteral(l, "t");
    int args = 3;
    if (n >= 4) {
        lua_pushvalue(l, 4);
        ++args;
    }
    lua_call(l, args, LUA_MULTRET);
    return lua_gettop(l) - n;
}

void scriptSandboxWrapLoad(lua_State* l, const char* name) {
    lua_getglobal(l, name);
    lua_pushcclosure(l, &scriptSandboxTextLoad, 1);
    lua_setglobal(l, name);
}

// Stands for the answer of a hook the script does not define.
const char kScriptSandboxNoHook = 0;

}  // namespace

lua_State* ScriptSandbox::open() {
    // A script's calls share one budget per frame of the running game (none without a game).
    static std::once_flag frames;
    std::call_once(frames, [] {
        llua::ScriptBudget::setFrameSource([]() -> uint64_t { return PxG::game ? PxG::game->frames + 1 : 0; });
    });
    lua_State* l = llua::ScriptBudget::newState();
    if (!l) return nullptr;
    // Mod scripts are downloaded code: only the libraries that cannot reach files, processes,
    // memory or the loader.
    const luaL_Reg libs[] = {{"", &luaopen_base},           {LUA_TABLIBNAME, &luaopen_table},
                             {LUA_STRLIBNAME, &luaopen_string}, {LUA_MATHLIBNAME, &luaopen_math},
                             {LUA_BITLIBNAME, &luaopen_bit},    {LUA_OSLIBNAME, &luaopen_os},
                             {LUA_JITLIBNAME, &luaopen_jit}};
    for (const luaL_Reg& lib : libs) {
        lua_pushcfunction(l, lib.func);
        lua_pushstring(l, lib.name);
        lua_call(l, 1, 0);
    }
    // The compiler stays on; its control library is not for scripts.
    lua_pushnil(l);
    lua_setglobal(l, LUA_JITLIBNAME);
    // newproxy makes userdata with finalizers, and LuaJIT runs finalizers with hooks off: one
    // that never returned could not be stopped.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        lua_pushnil(l);
        lua_setglobal(l, name);
    }
    scriptSandboxWrapLoad(l, "load");
    scriptSandboxWrapLoad(l, "loadstring");
    lua_getglobal(l, LUA_OSLIBNAME);
    lua_createtable(l, 0, 3);
    for (const char* name : {"clock", "time", "date"}) {
        lua_getfield(l, -2, name);
        lua_setfield(l, -2, name);
    }
    lua_setglobal(l, LUA_OSLIBNAME);
    lua_pop(l, 1);
    return l;
}

std::optional<std::string> ScriptSandbox::loadFile(lua_State* l, const std::string& path) {
    if (!Paths::isSafeKey(path) || !(path.starts_with("mods/") || path.starts_with("assets/")))
        return "cannot open " + path + ": scripts are read from the assets and mods folders only";
    const std::optional<std::string> source = Paths::readFile(path);
    if (!source) return "cannot open " + path;
    if (!source->empty() && (*source)[0] == LUA_SIGNATURE[0]) return path + ": precompiled scripts are not run";
    // Text mode: a precompiled chunk is refused, not run.
    if (luaL_loadbufferx(l, source->data(), source->size(), ("@" + path).c_str(), "t") == 0) return std::nullopt;
    std::string error = lua_isstring(l, -1) ? lua_tostring(l, -1) : "cannot load " + path;
    lua_pop(l, 1);
    return error;
}

std::string ScriptSandbox::errorText(lua_State* l, int index) {
    size_t len = 0;
    if (lua_type(l, index) == LUA_TSTRING || lua_type(l, index) == LUA_TNUMBER) {
        const char* text = lua_tolstring(l, index, &len);
        return std::string(text, strnlen(text, len));
    }
    return std::string("(error object is a ") + luaL_typename(l, index) + " value)";
}

std::string ScriptSandbox::overBudget(lua_State* l, const std::string& script, const std::string& what) {
    switch (llua::ScriptBudget::exceeded(l)) {
        case llua::ScriptBudget::Exceeded::Time:
            return script + ": " + what + " ran past the script time budget of " +
                   std::to_string(llua::ScriptBudget::timeLimit()) + " ms";
        case llua::ScriptBudget::Exceeded::Memory:
            return script + ": " + what + " went past the script memory budget of " +
                   std::to_string(llua::ScriptBudget::memoryLimit() >> 20) + " MB";
        case llua::ScriptBudget::Exceeded::None: break;
    }
    return {};
}

int ScriptSandbox::getGlobal(lua_State* l) {
    lua_getfield(l, LUA_GLOBALSINDEX, lua_tostring(l, 1));
    return 1;
}

int ScriptSandbox::setGlobal(lua_State* l) {
    lua_settop(l, 2);
    lua_setfield(l, LUA_GLOBALSINDEX, lua_tostring(l, 1));
    return 0;
}

int ScriptSandbox::callGlobal(lua_State* l) {
    lua_getfield(l, LUA_GLOBALSINDEX, lua_tostring(l, 1));
    if (lua_isnil(l, -1)) {
        lua_pushlightuserdata(l, const_cast<char*>(&kScriptSandboxNoHook));
        return 1;
    }
    lua_replace(l, 1);
    lua_call(l, lua_gettop(l) - 1, 1);
    return 1;
}

bool ScriptSandbox::resultIsAllowed(lua_State* l, int index) {
    switch (lua_type(l, index)) {
        case LUA_TNIL:
        case LUA_TBOOLEAN:
        case LUA_TNUMBER:
        case LUA_TSTRING:
        case LUA_TTABLE: return true;
        default: return false;
    }
}
