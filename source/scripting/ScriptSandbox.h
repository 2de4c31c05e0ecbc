#pragma once
// The sandbox every script host runs mod scripts in: a budgeted state (llua/ScriptBudget.h) with
// only base (no dofile, loadfile or newproxy; load and loadstring take text only), string, table,
// math, bit and an os with clock, time and date; a script file read from the assets or mods trees
// and loaded as text (bytecode is refused); and global access that runs inside a protected call,
// since a script may give its globals table metamethods that raise errors.

#include <optional>
#include <string>

struct lua_State;

class ScriptSandbox {
public:
    ScriptSandbox() = delete;

    // A new budgeted state with the safe libraries open; null when no memory is left for one.
    static lua_State* open();

    // Reads the script at `path` ("mods/..." or "assets/...") and pushes it as a text chunk. Gives
    // the error text (and pushes nothing) for a path outside the two trees, a missing file, a
    // precompiled chunk or a syntax error.
    static std::optional<std::string> loadFile(lua_State* l, const std::string& path);

    // The message for a state past a budget ("" when within both): "<script>: <what> ran past ...".
    static std::string overBudget(lua_State* l, const std::string& script, const std::string& what);

    // The text of the error value at the index; a value that is no text (a table, whatever its
    // metatable says) gives "(error object is a <type> value)".
    static std::string errorText(lua_State* l, int index);

    // Whether the value at the index is one a host takes back: nil, a boolean, number, string or table.
    static bool resultIsAllowed(lua_State* l, int index);

    // Protected-call bodies: (name) -> the global; (name, value) -> sets it; (name, args...) ->
    // calls the global function of that name with one result, where a nil global gives a light
    // userdata (an answer no host takes back).
    static int getGlobal(lua_State* l);
    static int setGlobal(lua_State* l);
    static int callGlobal(lua_State* l);
};
