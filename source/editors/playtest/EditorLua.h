#pragma once
// The chart play-test's script host: runs one note type's script in the same sandbox and under
// the same time and memory budgets as the game's scripts (source/scripting/ScriptSandbox.h),
// publishes the song's timing, the screen size and two settings, gives it nine functions that
// read and change the running play-test's objects by name (plus changePresence), and calls its
// "onCreate". The play-test stops it a moment later.
//
// A script that cannot be loaded or whose top-level code fails gives the alert "Error on .LUA
// script!" and the trace line "Error on .LUA script! <error>"; its state is closed at once and
// the host answers every call with Function_Continue. A hook that is missing or fails answers
// Function_Continue silently. A call past a budget closes the host with the same alert.

#include "llua/Lua_helper.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "source/scripting/ScriptSandbox.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct lua_State;

class EditorLua : public rt::Object {
    RT_CLASS(EditorLua)

public:
    static int32_t Function_Stop;      // 1
    static int32_t Function_Continue;  // 0

    // An empty host: no state, no script.
    EditorLua() = default;
    // Loads and runs the script at the path ("mods/..." or "assets/...").
    explicit EditorLua(const std::string& script);
    ~EditorLua() override;
    EditorLua(const EditorLua&) = delete;
    EditorLua& operator=(const EditorLua&) = delete;

    // The script's global function `name` called with the arguments, its answer converted;
    // Function_Continue without a state, for a missing or failing function, or an answer that
    // cannot cross (a function, userdata, a thread).
    rt::Dynamic call(const std::string& name, const std::vector<rt::Dynamic>& args = {});
    // Sets a script global (nothing without a state).
    void set(const std::string& name, const rt::Dynamic& value);
    // True only when the global reads as true or "true"; false without a state.
    bool getBool(const std::string& name);
    // Closes the state; harmless twice.
    void stop();
    // True for nil, booleans, numbers, strings and tables.
    static bool resultIsAllowed(lua_State* l, int index);

    lua_State* state() const noexcept { return lua; }

    // Shows the load-failure alert (title, text); tests replace it.
    static std::function<void(const std::string&, const std::string&)> alert;

private:
    lua_State* lua = nullptr;
    std::string script_;
    llua::CallbackTable callbacks_;
    bool lost_ = false;  // left from compiled code: the state may only be closed
    ScriptLog log_;
    void fail(const std::string& error);
    void publishGlobals();
    void registerCallbacks();
    int protectedCall(int nargs, int nresults);
    // After a call: when the state went past a budget, says so and closes it; true then.
    bool closeForBudget(const std::string& what, int base);
};
