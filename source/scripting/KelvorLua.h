#pragma once
// The host of one running Lua script: its own Lua state, its globals, its callbacks, and the hooks
// the play state sends it.
//
// Construction runs the script: the file is read and loaded as text (bytecode is refused) in a
// state that has only base (no dofile or loadfile; load and loadstring take text only), string,
// table, math, bit and an os with clock, time and date; then the script globals are published,
// the callback library registered (registerLuaLibrary, then the text and sound callbacks, then
// the presence service's), and "onCreate" called. A path outside the assets and mods trees, a
// missing file, a syntax error or a failing main chunk gives the alert "Error on .LUA script!"
// and the trace line "Error on .LUA script! <error>"; that host stays closed and answers every
// call with Function_Continue.
//
// Budgets (llua/ScriptBudget.h): the top-level run, every hook and every global read or write is
// one call under the script time budget, and all states share the memory budget. A call past
// either fails and closes the host with the alert "Error on .LUA script!" and the trace line
// "Error on .LUA script! <script>: <hook> ran past ..." (or "went past the script memory budget").
// All scripts' calls in one frame share the time budget; a call that would begin once it is spent
// is skipped (a hook answers Function_Continue, a global is stored or read as it is, without the
// script's metamethods), with one trace line "<script>: <what> not run: ..." a frame. While the
// scripts hold the song (hitch after hitch, or most of the game's time for seconds), the costliest
// is closed as one past the budget once a call of it returns, with "<script>: stopped after
// <what>: ..."; those stopped with it (the load of many scripts) at their next call, naming the
// last hook they ran. The layout of the texts a script made counts as its work (ModchartText).
// What a script writes to the log goes through its ScriptLog (print included).
// A hook that fails otherwise answers Function_Continue and writes one trace line
// "Script <script>: hook "<hook>" failed: <error>" per script and hook; a hook the script does
// not define stays silent.
//
// Callbacks run on the host whose script called them: each host has its own callback table.
//
// Registering a callback (what the callback library does for each of its names):
//   host.addCallback("setScore", {llua::whole(0)}, [](int32_t value) { ... });
//   host.addCallback("getTextString", {llua::text()},
//                    [](std::optional<std::string> tag) -> rt::Dynamic { ... });
// Argument kinds, defaults and the dispatch rules are in llua/Lua_helper.h. A callback that uses
// its host captures it (`&host`): a host lives at least as long as its state can run code.
//
// Lifetime: stop() closes the state; while the host's own code is on the stack (a hook, or a
// callback that led back to this host) the close waits until the outermost of those calls
// returns. Keep hosts in std::shared_ptr (as the play state does): a host dropped while its code
// runs then lives until that call ends.
#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "llua/Lua_helper.h"
#include "runtime/Containers.h"
#include "source/scripting/ScriptKeeps.h"
#include "source/scripting/ScriptSandbox.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

struct lua_State;
class PxText;

class KelvorLua : public rt::Object {
    RT_CLASS(KelvorLua)

public:
    // The two hook answers; also published to every script under these names.
    static int32_t Function_Stop;      // 1: skip the default action
    static int32_t Function_Continue;  // 0: let it run

    // Hook calls nested through the game (a hook whose callback sends a hook...) at most this deep,
    // over all hosts; a deeper one answers Function_Continue, so the C stack cannot overflow.
    static constexpr int kMaxNesting = 200;

    // Builds the host and runs the script at the path ("mods/..." or "assets/...").
    explicit KelvorLua(const std::string& script);
    ~KelvorLua() override;
    KelvorLua(const KelvorLua&) = delete;
    KelvorLua& operator=(const KelvorLua&) = delete;

    // Calls the script's global function `event` with the arguments and gives its first answer
    // converted (null when it returned nothing); Function_Continue when the host is closed, the
    // function is missing or fails, or its answer cannot cross (a function, userdata, a thread).
    rt::Dynamic call(const std::string& event, const std::vector<rt::Dynamic>& args = {});
    // Sets a global of the script (nothing when closed).
    void set(const std::string& variable, const rt::Dynamic& data);
    // Closes the state (deferred while this host's code is on the stack); harmless twice.
    void stop();
    // True only when the global reads as true or "true"; false on a closed host.
    bool getBool(const std::string& variable);
    // Shows a script message on screen and in the trace: only while the script's luaDebugMode is
    // true unless `ignoreCheck`; a deprecation message also only while luaDeprecatedWarnings is.
    void luaTrace(const std::string& text, bool ignoreCheck = false, bool deprecated = false);

    // Adds (or replaces) a callback of this host's script (see the top of this file).
    void addCallback(const std::string& name, std::vector<llua::Arg> args, rt::Function fn);
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, rt::Function>)
    void addCallback(const std::string& name, std::vector<llua::Arg> args, F&& fn) {
        addCallback(name, std::move(args), rt::func(std::forward<F>(fn)));
    }
    void removeCallback(const std::string& name);
    const llua::CallbackTable& callbacks() const { return callbacks_; }

    // When the state went past a budget outside this host's calls (stopped with costlier scripts,
    // or by the layout of its texts), says so naming `what` (by default the last hook it ran) and
    // closes the host; true then.
    bool closeIfOverBudget(const std::string& what = {});
    // Closed for going past a budget (its texts then keep what they show).
    bool stoppedByBudget() const noexcept { return stoppedByBudget_; }

    // No state: never loaded, or stopped (a pending stop counts once asked for).
    bool closed() const noexcept { return lua == nullptr || closeAsked_; }
    // The raw state (null when closed); for the binding and tests.
    lua_State* state() const noexcept { return lua; }
    // The host whose state this is (null for a state no host made).
    static KelvorLua* fromState(lua_State* l);

    // The object property paths start from: the game-over screen while the player is dead, else
    // the running play state (null when there is none).
    static rt::Dynamic getInstance();
    // The script text under the tag, else the play state's property of that name when it is a
    // text; null otherwise.
    static std::shared_ptr<PxText> getTextObject(const std::string& name);
    // True for nil, booleans, numbers, strings and tables.
    static bool resultIsAllowed(lua_State* l, int index);
    // A tag map of the running play state by field name ("modchartTexts", "modchartSounds");
    // null without a play state or map.
    static std::shared_ptr<rt::StringMap> playStateMap(std::string_view field);
    // Ends the script text under the tag (killed, taken out of the play state, destroyed, tag
    // removed); nothing for an unknown tag.
    static void resetTextTag(const std::string& tag);

    // What the script writes to the log (ScriptLog: each line cut, a share of bytes a second).
    ScriptLog& log() noexcept { return log_; }
    // What the script keeps alive in the song (its tweens, timers, sprites and texts), bounded.
    // A script stopped for going past its time or memory budget has its tweens and timers
    // cancelled; one that closes itself leaves them running. (A failed load stops a script before
    // it has any callbacks, so before it can make any.)
    ScriptKeeps& keeps() noexcept { return keeps_; }

    // Shows the load-failure alert (title, text); tests replace it.
    static std::function<void(const std::string&, const std::string&)> alert;

    std::string scriptName;
    bool gonnaClose = false;
    std::shared_ptr<rt::StringMap> accessedProps;

private:
    lua_State* lua = nullptr;
    llua::CallbackTable callbacks_;
    int running_ = 0;          // calls of this host's code now on the stack
    bool closeAsked_ = false;  // stop() asked while running_
    void load(const std::string& script);
    void publishGlobals();
    void closeNow();
    void reportLoadError(const std::string& error);
    // Runs a protected call under the script budgets.
    int protectedCall(int nargs, int nresults);
    // The message for a state past a budget ("" when within both).
    std::string overBudget(const std::string& script, const std::string& what) const;
    // After a call: when the state went past a budget, says so and closes the host; true then.
    bool closeForBudget(const std::string& what, int base);
    // One trace line per failing hook (not for hooks the script does not define).
    void reportHookError(const std::string& event);
    bool lost_ = false;  // left from compiled code: the state may only be closed
    std::string lastHook_;  // the last hook that ran, which a stop between calls names
    bool stoppedByBudget_ = false;
    ScriptLog log_;
    ScriptKeeps keeps_;
    std::unordered_set<std::string> reportedHooks_;
    friend struct KelvorLuaRun;
};
