#include "llua/lua_glue.h"

#include <lua.hpp>

#include <cstring>
#include <exception>

#include "llua/ScriptBudget.h"

namespace lua_glue {

namespace {

CallbackHandler callbackHandler = nullptr;
PrintHandler printHandler = nullptr;

// The C function behind every registered name. Game exceptions become Lua errors here, outside
// any scope that holds C++ objects, so no C++ exception crosses a Lua frame.
int trampoline(lua_State* l) {
    size_t len = 0;
    const char* name = lua_tolstring(l, lua_upvalueindex(1), &len);
    if (!callbackHandler || !name) return 0;
    int results = 0;
    bool failed = false;
    llua::ScriptBudget::enterNative();
    {
        // A Lua error raised inside (a value pushed with no memory left) unwinds through here:
        // the native depth still drops, or the script's own pcall would leave it counted.
        struct Unwound {
            bool returned = false;
            ~Unwound() {
                if (!returned) llua::ScriptBudget::leaveNative();
            }
        } unwound;
        try {
            results = callbackHandler(l, std::string_view(name, len));
        } catch (const std::exception& e) {
            lua_pushstring(l, e.what());
            failed = true;
        }
        unwound.returned = true;
    }
    if (!llua::ScriptBudget::leaveNative()) {
        lua_pushstring(l, llua::ScriptBudget::kTimeMessage);
        failed = true;
    }
    if (failed) return lua_error(l);
    return results;
}

int nativePrint(lua_State* l) {
    const int n = lua_gettop(l);
    luaL_Buffer line;
    lua_getglobal(l, "tostring");
    luaL_buffinit(l, &line);
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(l, n + 1);
        lua_pushvalue(l, i);
        lua_call(l, 1, 1);
        if (!lua_isstring(l, -1)) return luaL_error(l, "'tostring' must return a string to 'print'");
        if (i > 1) luaL_addchar(&line, '\t');
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    size_t len = 0;
    const char* text = lua_tolstring(l, -1, &len);
    const std::string_view joined(text, strnlen(text, len));
    // A print of one state's own (register_print with a handler) or the process-wide one.
    if (auto* own = reinterpret_cast<StatePrintHandler>(lua_touserdata(l, lua_upvalueindex(1)))) own(l, joined);
    else if (printHandler) printHandler(std::string(joined));
    return 0;
}

}  // namespace

// Raw stores: these run outside any protected call, where a metamethod a script gave its globals
// table could raise an error that ends the program.
void add_callback(lua_State* l, const std::string& name) {
    lua_pushstring(l, name.c_str());
    lua_pushstring(l, name.c_str());
    lua_pushcclosure(l, &trampoline, 1);
    lua_rawset(l, LUA_GLOBALSINDEX);
}

void remove_callback(lua_State* l, const std::string& name) {
    lua_pushstring(l, name.c_str());
    lua_pushnil(l);
    lua_rawset(l, LUA_GLOBALSINDEX);
}

void set_callback_handler(CallbackHandler handler) { callbackHandler = handler; }
void set_print_handler(PrintHandler handler) { printHandler = handler; }

void register_print(lua_State* l, StatePrintHandler handler) {
    lua_pushlightuserdata(l, reinterpret_cast<void*>(handler));
    lua_pushcclosure(l, &nativePrint, 1);
    lua_setfield(l, LUA_GLOBALSINDEX, "print");
}

void register_print(lua_State* l) {
    static const luaL_Reg kPrint[] = {{"print", &nativePrint}, {nullptr, nullptr}};
    lua_getglobal(l, "_G");
    luaL_register(l, nullptr, kPrint);
    lua_pop(l, 1);
}

std::optional<std::string> tostring(lua_State* l, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(l, index, &len);
    if (!s) return std::nullopt;
    return std::string(s, strnlen(s, len));
}

}  // namespace lua_glue
