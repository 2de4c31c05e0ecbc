/*
 * Runs a Lua script inside its own state and carries values between it and the game. load opens
 * the state, runs the top-level code, then publishes globals and callbacks and sends the first
 * hook. After that call, set and getBool share one path: refuse if closed, count themselves on the
 * stack with KelvorLuaRun, run a sandbox helper through protectedCall, check the budget, and only
 * then read the Lua stack. That order matters, because a state marked lost_ may only be closed. A
 * stop asked for in the middle of a call is carried out when the outermost KelvorLuaRun ends.
 */
#include "source/scripting/KelvorLua.h"

#include <lua.hpp>

#include "engine/PxG.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "llua/Convert.h"
#include "llua/ScriptBudget.h"
#include "llua/lua_glue.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/presence/DiscordClient.h"
#include "source/play/GameOverSubstate.h"
#include "source/scripting/LuaCallbacks.h"
#include "source/scripting/LuaLibrary.h"
#include "source/scripting/ScriptSandbox.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/scripting/ScriptSoundCallbacks.h"
#include "source/scripting/ScriptTextCallbacks.h"
#include "source/content/WeekData.h"

RT_REGISTER_CLASS(KelvorLua)

int32_t KelvorLua::Function_Stop = 1;
int32_t KelvorLua::Function_Continue = 0;
std::function<void(const std::string&, const std::string&)> KelvorLua::alert = &ScriptSandbox::alert;

namespace {

// Only the address of this byte matters: it is a registry key that no other code in the process
// can share by accident. Its value is not read.
const char kKelvorLuaHostKey = 0;

rt::Dynamic kelvorLuaPlayState() {
    if (!PlayState::instance) return rt::Dynamic();
    // Locking the weak pointer gives null for a play state that no shared_ptr owns, where
    // shared_from_this would throw.
    return rt::Dynamic(std::static_pointer_cast<rt::Object>(PlayState::instance->weak_from_this().lock()));
}

rt::Dynamic kelvorLuaChart(const char* field) { return PlayState::SONG.field(field); }

}  // namespace

// Counts this host's code on the stack for the length of one call, and keeps the host alive.
struct KelvorLuaRun {
    static inline int nesting = 0;  // over all hosts
    KelvorLua& host;
    std::shared_ptr<rt::Object> keep;
    // keep stays null while the host is still being constructed, since no shared_ptr owns it yet.
    // The run that load makes from the constructor therefore counts the call but does not own the
    // host.
    explicit KelvorLuaRun(KelvorLua& h) : host(h), keep(h.weak_from_this().lock()) {
        ++host.running_;
        ++nesting;
    }
    ~KelvorLuaRun() {
        --nesting;
        // keep is released only after this body ends, so closeNow still works on a live host even
        // when keep is its last owner.
        if (--host.running_ == 0 && host.closeAsked_) host.closeNow();
    }
};

KelvorLua::KelvorLua(const std::string& script) { load(script); }

KelvorLua::~KelvorLua() {
    if (lua) {
        // The callback table is a member of this host, so the state is detached from it before
        // closing. A lost state skips this step because it may only be closed.
        if (!lost_) llua::Lua_helper::attach(lua, nullptr);
        llua::ScriptBudget::closeState(lua);
        lua = nullptr;
    }
}

KelvorLua* KelvorLua::fromState(lua_State* l) {
    if (!l) return nullptr;
    lua_pushlightuserdata(l, const_cast<char*>(&kKelvorLuaHostKey));
    lua_rawget(l, LUA_REGISTRYINDEX);
    // A state without the key yields nil here, and lua_touserdata turns nil into a null pointer.
    auto* host = static_cast<KelvorLua*>(lua_touserdata(l, -1));
    lua_pop(l, 1);
    return host;
}

void KelvorLua::reportLoadError(const std::string& error) {
    std::string shown = error;
    log_.cut(shown);
    alert("Error on .LUA script!", shown);
    log_.write("Error on .LUA script! " + shown);
    // Closes at once even if load's KelvorLuaRun is still counting: the protected call has already
    // returned. closeAsked_ is left false, so the end of that run does not close a second time.
    closeNow();
}

void KelvorLua::load(const std::string& script) {
    log_ = ScriptLog(script);
    lua = ScriptSandbox::open();
    if (!lua) {
        reportLoadError("not enough memory for a Lua state");
        return;
    }
    ScriptSandbox::attachLog(lua, &log_);
    // The host pointer is stored before any script code runs, so fromState already works during
    // the top-level code.
    lua_pushlightuserdata(lua, const_cast<char*>(&kKelvorLuaHostKey));
    lua_pushlightuserdata(lua, this);
    lua_rawset(lua, LUA_REGISTRYINDEX);
    llua::Lua_helper::attach(lua, &callbacks_);
    lua_glue::set_callback_handler(&llua::Lua_helper::callback_handler);

    {
        KelvorLuaRun run(*this);
        if (const std::optional<std::string> error = ScriptSandbox::loadFile(lua, script)) {
            reportLoadError(*error);
            return;
        }
        const int status = protectedCall(0, LUA_MULTRET);
        if (status == llua::ScriptBudget::kSkipped) {
            reportLoadError(ScriptSandbox::skipped(script, "its top-level code"));
            return;
        }
        // Checked before the error value is read, because a state lost to the budget must not have
        // its stack touched.
        if (const std::string over = overBudget(script, "its top-level code"); !over.empty()) {
            reportLoadError(over);
            return;
        }
        // Whatever the error value is (a table, one whose __tostring fails), the load failed.
        std::string error = status != 0 ? ScriptSandbox::errorText(lua, -1) : std::string();
        // Drops whatever the chunk returned. The error text has to be copied out first, since this
        // pops it as well.
        lua_settop(lua, 0);
        if (status != 0) {
            // Adds the path only when the message does not already start with it. For the script
            // "mods/a.lua", "boom" becomes "mods/a.lua: boom", while "mods/a.lua:3: boom" stays as
            // it is.
            if (error.rfind(script, 0) != 0) error = script + ": " + error;
            reportLoadError(error);
            return;
        }
    }
    // A stop asked for while the chunk ran takes effect when the run above leaves its scope, so
    // the state may be gone by now.
    if (!lua) return;
    scriptName = script;
    RT_TRACE("Lua file loaded succesfully:" + script);
    accessedProps = std::make_shared<rt::StringMap>();
    // The top-level code has already run, so it sees neither these globals nor the callbacks
    // registered below; they are there from onCreate on. A global of the same name that the script
    // assigned at top level is overwritten.
    publishGlobals();
    registerLuaLibrary(*this);
    registerScriptTextCallbacks(*this);
    registerScriptSoundCallbacks(*this);
    // Last, so its "changePresence" is the one the script gets.
    DiscordClient::addLuaCallbacks(*this);
    call("onCreate");
}

void KelvorLua::publishGlobals() {
    set("Function_Stop", Function_Stop);
    set("Function_Continue", Function_Continue);
    set("luaDebugMode", false);
    set("luaDeprecatedWarnings", true);
    set("inChartEditor", false);
    set("curBpm", Conductor::bpm);
    set("bpm", kelvorLuaChart("bpm"));
    set("scrollSpeed", kelvorLuaChart("speed"));
    set("crochet", Conductor::crochet);
    set("stepCrochet", Conductor::stepCrochet);
    // No music yet (a script started before any track loaded): 0.
    set("songLength", PxG::sound && PxG::sound->music ? PxG::sound->music->get_length() : 0.0);
    set("songName", kelvorLuaChart("song"));
    set("startedCountdown", false);
    set("isStoryMode", PlayState::isStoryMode);
    set("difficulty", PlayState::storyDifficulty);
    set("weekRaw", PlayState::storyWeek);
    // week is the list entry at this index, while weekRaw is the index itself. The sign is tested
    // before the cast to size_t, and an index outside the list gives nil.
    const int32_t week = PlayState::storyWeek;
    set("week", week >= 0 && size_t(week) < WeekData::weeksList.size() ? rt::Dynamic(WeekData::weeksList[size_t(week)])
                                                                        : rt::Dynamic());
    set("seenCutscene", PlayState::seenCutscene);
    for (const char* name : {"cameraX", "cameraY"}) set(name, 0);
    set("screenWidth", PxG::width);
    set("screenHeight", PxG::height);
    for (const char* name : {"curBeat", "curStep", "score", "misses", "hits", "rating"}) set(name, 0);
    set("ratingName", "");
    set("ratingFC", "");
    const rt::Dynamic version = rt::Dynamic(rt::resolveClass("MainMenuState")).field("orvelEngineVersion");
    set("version", version.isString() ? rt::Dynamic(rt::str::trim(version.asString())) : rt::Dynamic());
    for (const char* name : {"inGameOver", "mustHitSection", "altAnim", "gfSection"}) set(name, false);
    // What the play state set before it started its scripts (nil without one).
    const PlayState* ps = PlayState::instance;
    // Takes a pointer to member, so numbers and booleans go through one helper and each keeps its
    // own type.
    const auto fromPlay = [ps](auto member) { return ps ? rt::Dynamic(ps->*member) : rt::Dynamic(); };
    set("healthGainMult", fromPlay(&PlayState::healthGain));
    set("healthLossMult", fromPlay(&PlayState::healthLoss));
    set("instakillOnMiss", fromPlay(&PlayState::instakillOnMiss));
    set("botPlay", fromPlay(&PlayState::cpuControlled));
    set("practice", fromPlay(&PlayState::practiceMode));
    // Makes 16 globals, from defaultPlayerStrumX0 to defaultOpponentStrumY3, so a script reads 0
    // rather than nil until something sets them.
    for (int i = 0; i < 4; ++i) {
        for (const char* name : {"defaultPlayerStrumX", "defaultPlayerStrumY", "defaultOpponentStrumX",
                                 "defaultOpponentStrumY"})
            set(name + std::to_string(i), 0);
    }
    set("defaultBoyfriendX", fromPlay(&PlayState::BF_X));
    set("defaultBoyfriendY", fromPlay(&PlayState::BF_Y));
    set("defaultOpponentX", fromPlay(&PlayState::DAD_X));
    set("defaultOpponentY", fromPlay(&PlayState::DAD_Y));
    set("defaultGirlfriendX", fromPlay(&PlayState::GF_X));
    set("defaultGirlfriendY", fromPlay(&PlayState::GF_Y));
    set("boyfriendName", kelvorLuaChart("player1"));
    set("dadName", kelvorLuaChart("player2"));
    set("gfName", kelvorLuaChart("player3"));
    set("downscroll", ClientPrefs::downScroll);
    set("middlescroll", ClientPrefs::middleScroll);
    set("framerate", ClientPrefs::framerate);
    set("ghostTapping", ClientPrefs::ghostTapping);
    set("hideHud", ClientPrefs::hideHud);
    set("timeBarType", ClientPrefs::timeBarType);
    set("scoreZoom", ClientPrefs::scoreZoom);
    set("cameraZoomOnBeat", ClientPrefs::camZooms);
    set("flashingLights", ClientPrefs::flashing);
    set("noteOffset", ClientPrefs::noteOffset);
    set("healthBarAlpha", ClientPrefs::healthBarAlpha);
    set("noResetButton", ClientPrefs::noReset);
    set("lowQuality", ClientPrefs::lowQuality);
}

// The script's function is not called directly: ScriptSandbox::callGlobal is pushed with the hook
// name and the arguments, so the lookup of the global also happens inside the protected call.
rt::Dynamic KelvorLua::call(const std::string& event, const std::vector<rt::Dynamic>& args) {
    if (closed()) return Function_Continue;
    // Runs of set, getBool and load raise the same counter, though only hooks are refused by it.
    // With 199 runs on the stack a hook still goes through; with 200 it does not.
    if (KelvorLuaRun::nesting >= kMaxNesting) {
        log_.write("Hook " + event + " not sent: hooks nested too deep in " + scriptName);
        return Function_Continue;
    }
    if (closeIfOverBudget()) return Function_Continue;
    // Held until this method returns. If the script stops its own host during the hook, the close
    // is only noted, so l stays open for the answer to be read below.
    KelvorLuaRun run(*this);
    lua_State* l = lua;
    const int base = lua_gettop(l);
    // Room for the helper, the name and the arguments, plus two spare slots: two arguments push
    // four values and six slots are asked for.
    if (!lua_checkstack(l, int(args.size()) + 4)) return Function_Continue;
    lua_pushcfunction(l, &ScriptSandbox::callGlobal);
    lua_pushstring(l, event.c_str());
    for (const rt::Dynamic& arg : args) llua::Convert::pushOrNil(l, arg);
    // The hook name is itself an argument of callGlobal, hence the extra one.
    const int status = protectedCall(int(args.size()) + 1, 1);
    if (closeForBudget("hook \"" + event + "\"", base)) return Function_Continue;
    rt::Dynamic answer = Function_Continue;
    if (status == llua::ScriptBudget::kSkipped) {
        log_.skipped("hook \"" + event + "\"");
    } else if (status != 0) {
        lastHook_.assign(event);
        reportHookError(event);
    } else {
        // lastHook_ skips hooks the script does not define, so a later budget message names one
        // that really ran.
        if (!ScriptSandbox::noHook(l, -1)) lastHook_.assign(event);
        // A string answer equal to Lua's own message for calling nil counts as no answer, as does
        // a type that cannot cross. The Function_Continue set above then stands.
        if (resultIsAllowed(l, -1) &&
            !(lua_type(l, -1) == LUA_TSTRING && lua_glue::tostring(l, -1) == "attempt to call a nil value"))
            answer = llua::Convert::fromLua(l, -1);
    }
    lua_settop(l, base);
    return answer;
}

// Goes through a protected call because a script can put metamethods on its global table, and
// assigning a global may then run script code that fails or takes long.
void KelvorLua::set(const std::string& variable, const rt::Dynamic& data) {
    if (closed() || closeIfOverBudget()) return;
    const int base = lua_gettop(lua);
    KelvorLuaRun run(*this);
    lua_pushcfunction(lua, &ScriptSandbox::setGlobal);
    lua_pushstring(lua, variable.c_str());
    llua::Convert::pushOrNil(lua, data);
    const int status = protectedCall(2, 0);
    if (closeForBudget("setting the global \"" + variable + "\"", base)) return;
    lua_settop(lua, base);
    // The game's values still reach a script whose call this frame would be skipped.
    if (status == llua::ScriptBudget::kSkipped) ScriptSandbox::rawSetGlobal(lua, variable, data);
}

void KelvorLua::stop() {
    if (!lua) return;
    // Closing now would free the state under the Lua frames still using it. From here on closed()
    // is true, so new calls are refused while the old ones unwind.
    if (running_ > 0) {
        closeAsked_ = true;
        return;
    }
    closeNow();
}

void KelvorLua::closeNow() {
    closeAsked_ = false;
    // accessedProps is null when loading failed, because load creates it only after the top-level
    // code succeeds.
    if (accessedProps) accessedProps->clear();
    if (!lua) return;
    if (!lost_) llua::Lua_helper::attach(lua, nullptr);
    llua::ScriptBudget::closeState(lua);
    lua = nullptr;
}

bool KelvorLua::getBool(const std::string& variable) {
    if (closed() || closeIfOverBudget()) return false;
    KelvorLuaRun run(*this);
    const int base = lua_gettop(lua);
    lua_pushcfunction(lua, &ScriptSandbox::getGlobal);
    lua_pushstring(lua, variable.c_str());
    const int status = protectedCall(1, 1);
    if (closeForBudget("reading the global \"" + variable + "\"", base)) return false;
    rt::Dynamic value;
    if (status == 0) value = llua::Convert::fromLua(lua, -1);
    lua_settop(lua, base);
    // A skipped call never ran the getter, so the stored value is read directly once the stack is
    // back at base.
    if (status == llua::ScriptBudget::kSkipped) value = ScriptSandbox::rawGetGlobal(lua, variable);
    // Compares text, so the boolean true and the string "true" both pass, while the number 1, nil
    // or a failed read gives false.
    return value.toString() == "true";
}

int KelvorLua::protectedCall(int nargs, int nresults) {
    const int status = llua::ScriptBudget::pcall(lua, nargs, nresults);
    // Nothing sets lost_ back to false: once lost, the state is skipped by every step that would
    // touch its stack, until it is closed.
    if (status == llua::ScriptBudget::kLost) lost_ = true;
    return status;
}

std::string KelvorLua::overBudget(const std::string& script, const std::string& what) const {
    return ScriptSandbox::overBudget(lua, script, what);
}

bool KelvorLua::closeForBudget(const std::string& what, int base) {
    const std::string over = overBudget(scriptName, what);
    if (over.empty()) return false;
    stoppedByBudget_ = true;
    // A host already waiting to close gets no second alert when an outer call of the same script
    // reaches this check.
    if (!closeAsked_) {
        alert("Error on .LUA script!", over);
        log_.write("Error on .LUA script! " + over);
    }
    // A lost state's stack is not to be touched; the state closes once no code of this host runs.
    if (!lost_) lua_settop(lua, base);
    // Called from inside a run, this only marks the host for closing; called between calls, it
    // closes the state at once.
    stop();
    lualib::cancelMadeBy(keeps_);
    return true;
}

bool KelvorLua::closeIfOverBudget(const std::string& what) {
    if (closed() || llua::ScriptBudget::exceeded(lua) == llua::ScriptBudget::Exceeded::None) return false;
    // Names the work to blame: the caller's text if given, else the last hook, as in hook
    // "onUpdate", else the top-level code when no hook has run yet.
    const std::string done = !what.empty()         ? what
                             : lastHook_.empty() ? std::string("its top-level code")
                                                 : "hook \"" + lastHook_ + "\"";
    // The stack top of a lost state may not be read. The 0 passed instead is never used, since
    // closeForBudget skips its settop for such a state.
    return closeForBudget(done, lost_ ? 0 : lua_gettop(lua));
}

void KelvorLua::reportHookError(const std::string& event) {
    // insert reports false for a name already in the set, so a hook failing every frame is written
    // once. The error is read from the top of the stack, so this must run before the caller resets
    // it.
    if (!reportedHooks_.insert(event).second) return;
    log_.write("Script " + scriptName + ": hook \"" + event + "\" failed: " + ScriptSandbox::errorText(lua, -1));
}

void KelvorLua::luaTrace(const std::string& text, bool ignoreCheck, bool deprecated) {
    if (!ignoreCheck && !getBool("luaDebugMode")) return;
    // ignoreCheck does not lift this test: a deprecation message still needs
    // luaDeprecatedWarnings.
    if (deprecated && !getBool("luaDeprecatedWarnings")) return;
    // The screen's line is laid out whole: it gets what the log gets.
    std::string line = text;
    if (!log_.admit(line)) return;
    if (PlayState::instance) PlayState::instance->addTextToDebug(line);
    log_.trace(line);
}

void KelvorLua::addCallback(const std::string& name, std::vector<llua::Arg> args, rt::Function fn) {
    // Once a stop has been asked for, args and fn are dropped even though the state may still be
    // open.
    if (closed()) return;
    llua::Lua_helper::add_callback(lua, name, llua::Callback{std::move(args), std::move(fn), true});
}

void KelvorLua::removeCallback(const std::string& name) {
    if (!closed()) llua::Lua_helper::remove_callback(lua, name);
}

rt::Dynamic KelvorLua::getInstance() {
    if (PlayState::instance && PlayState::instance->isDead) return rt::Dynamic(GameOverSubstate::instance);
    return kelvorLuaPlayState();
}

std::shared_ptr<rt::StringMap> KelvorLua::playStateMap(std::string_view field) {
    // Without a play state the field is looked up on an empty value, and the isObject test turns
    // the result into null.
    const rt::Dynamic map = kelvorLuaPlayState().field(field);
    return map.isObject() ? map.asObject<rt::StringMap>() : nullptr;
}

std::shared_ptr<PxText> KelvorLua::getTextObject(const std::string& name) {
    rt::Dynamic found;
    // A tag hides a play state property of the same name. The existence of the tag decides, so a
    // tag whose value is no text does not fall back to the property.
    if (auto texts = playStateMap("modchartTexts"); texts && texts->exists(name)) found = texts->get(name);
    else found = kelvorLuaPlayState().field(name);
    return found.isObject() ? found.asObject<PxText>() : nullptr;
}

bool KelvorLua::resultIsAllowed(lua_State* l, int index) { return ScriptSandbox::resultIsAllowed(l, index); }

void KelvorLua::resetTextTag(const std::string& tag) { ScriptTexts::reset(tag); }

void KelvorLua::describe(rt::ClassBuilder<KelvorLua>& c) {
    c.name("KelvorLua").parent<rt::Object>();
    c.constructor<std::string>({"script"});
    c.staticField("Function_Stop", &Function_Stop);
    c.staticField("Function_Continue", &Function_Continue);
    c.field("scriptName", &KelvorLua::scriptName);
    c.field("gonnaClose", &KelvorLua::gonnaClose);
    c.field("accessedProps", &KelvorLua::accessedProps);
    // A wrapper is needed because reflection passes the arguments as an rt::Array, which may be
    // null; null becomes an empty list.
    c.method("call", [](KelvorLua& host, std::string event, rt::Array args) {
        return host.call(event, args ? *args : std::vector<rt::Dynamic>());
    });
    c.method("set", &KelvorLua::set);
    c.method("stop", &KelvorLua::stop);
    c.method("getBool", &KelvorLua::getBool);
    // The two values stand in for ignoreCheck and deprecated when a reflected call omits them,
    // matching the defaults in the declaration.
    c.method("luaTrace", &KelvorLua::luaTrace, {false, false});
    c.staticFunction("getInstance", &KelvorLua::getInstance);
    c.staticFunction("getTextObject", &KelvorLua::getTextObject);
    c.staticFunction("resetTextTag", &KelvorLua::resetTextTag);
}
