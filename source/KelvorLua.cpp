/*
 * Hosts one Lua script per KelvorLua object, from a restricted set of libraries to the events the
 * game sends in. Construction runs load, which builds the state, checks the path and source, runs
 * the chunk, then publishes globals, registers the callbacks and fires onCreate. After that, call
 * and set carry values across through llua::Convert, while fromState leads from a lua_State back
 * to its host. Closing has to wait for running code: KelvorLuaRun counts nested runs, stop only
 * leaves a request while the count is above zero, and the last run to end carries it out.
 */
#include "source/KelvorLua.h"

#include <lua.hpp>

#include <fstream>
#include <iterator>

#include "engine/PxG.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "llua/Convert.h"
#include "llua/lua_glue.h"
#include "platform/app/Application.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/ClientPrefs.h"
#include "source/Conductor.h"
#include "source/LuaLibrary.h"
#include "source/Paths.h"
#include "source/PlayState.h"
#include "source/ScriptSoundCallbacks.h"
#include "source/ScriptTextCallbacks.h"
#include "source/WeekData.h"

RT_REGISTER_CLASS(KelvorLua)

int32_t KelvorLua::Function_Stop = 1;
int32_t KelvorLua::Function_Continue = 0;
std::function<void(const std::string&, const std::string&)> KelvorLua::alert = &platform::Application::alert;

namespace {

// Only the address matters: it is the registry key under which load stores the host pointer, and
// no other object can share it.
const char kKelvorLuaHostKey = 0;

// load and loadstring with the mode forced to text: a script cannot run bytecode it made or
// was given (LuaJIT does not verify bytecode).
int kelvorLuaTextLoad(lua_State* l) {
    const int n = lua_gettop(l);
    lua_pushvalue(l, lua_upvalueindex(1));
    lua_pushvalue(l, 1);
    if (n >= 2) lua_pushvalue(l, 2);
    else lua_pushnil(l);
    lua_pushliteral(l, "t");
    int args = 3;
    // The environment is passed on only when the script gave one, so a missing argument stays
    // missing instead of turning into nil.
    if (n >= 4) {
        lua_pushvalue(l, 4);
        ++args;
    }
    lua_call(l, args, LUA_MULTRET);
    // Everything above the original arguments is a result. With one argument and a failed compile
    // the stack ends at 3, nil and the message on top, so 2 are returned.
    return lua_gettop(l) - n;
}

void kelvorLuaWrapLoad(lua_State* l, const char* name) {
    lua_getglobal(l, name);
    lua_pushcclosure(l, &kelvorLuaTextLoad, 1);
    lua_setglobal(l, name);
}

// Mod scripts are downloaded code: only the libraries that cannot reach files, processes,
// memory or the loader.
void kelvorLuaOpenSafeLibraries(lua_State* l) {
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
    for (const char* name : {"dofile", "loadfile"}) {
        lua_pushnil(l);
        lua_setglobal(l, name);
    }
    kelvorLuaWrapLoad(l, "load");
    kelvorLuaWrapLoad(l, "loadstring");
    // The os table is swapped for a new one with three time functions, which leaves execute,
    // remove, rename and getenv out. Inside the loop the old table sits at -2 for lua_getfield;
    // once the value is pushed, the new table is at -2 for lua_setfield.
    lua_getglobal(l, LUA_OSLIBNAME);
    lua_createtable(l, 0, 3);
    for (const char* name : {"clock", "time", "date"}) {
        lua_getfield(l, -2, name);
        lua_setfield(l, -2, name);
    }
    lua_setglobal(l, LUA_OSLIBNAME);
    lua_pop(l, 1);
}

bool kelvorLuaInsideTrees(const std::string& path) {
    return Paths::isSafeKey(path) && (path.starts_with("mods/") || path.starts_with("assets/"));
}

// Null while no play state exists. Otherwise the value shares ownership, so the play state stays
// alive as long as a caller holds it.
rt::Dynamic kelvorLuaPlayState() {
    if (!PlayState::instance) return rt::Dynamic();
    return rt::Dynamic(std::static_pointer_cast<rt::Object>(PlayState::instance->weak_from_this().lock()));
}

rt::Dynamic kelvorLuaChart(const char* field) { return PlayState::SONG.field(field); }

}  // namespace

// Counts this host's code on the stack for the length of one call, and keeps the host alive.
struct KelvorLuaRun {
    KelvorLua& host;
    std::shared_ptr<rt::Object> keep;
    // During construction no shared owner exists yet, so keep is empty for the run inside load,
    // and the code constructing the host holds it instead.
    explicit KelvorLuaRun(KelvorLua& h) : host(h), keep(h.weak_from_this().lock()) { ++host.running_; }
    ~KelvorLuaRun() {
        // Members are destroyed after this body, so keep still holds the host while closeNow works
        // on it. Only the outermost run gets to zero.
        if (--host.running_ == 0 && host.closeAsked_) host.closeNow();
    }
};

KelvorLua::KelvorLua(const std::string& script) { load(script); }

KelvorLua::~KelvorLua() {
    if (lua) {
        // Detached before lua_close, because callbacks_ is a member of this object and must not be
        // used by the helper any more.
        llua::Lua_helper::attach(lua, nullptr);
        lua_close(lua);
        lua = nullptr;
    }
}

// Works from a coroutine's lua_State too, since all threads of a state share one registry. A state
// without a host gives null: lua_touserdata turns the missing entry into it.
KelvorLua* KelvorLua::fromState(lua_State* l) {
    if (!l) return nullptr;
    lua_pushlightuserdata(l, const_cast<char*>(&kKelvorLuaHostKey));
    lua_rawget(l, LUA_REGISTRYINDEX);
    auto* host = static_cast<KelvorLua*>(lua_touserdata(l, -1));
    lua_pop(l, 1);
    return host;
}

void KelvorLua::reportLoadError(const std::string& error) {
    alert("Error on .LUA script!", error);
    RT_TRACE("Error on .LUA script! " + error);
    closeNow();
}

void KelvorLua::load(const std::string& script) {
    lua = luaL_newstate();
    if (!lua) {
        reportLoadError("not enough memory for a Lua state");
        return;
    }
    kelvorLuaOpenSafeLibraries(lua);
    lua_pushlightuserdata(lua, const_cast<char*>(&kKelvorLuaHostKey));
    lua_pushlightuserdata(lua, this);
    lua_rawset(lua, LUA_REGISTRYINDEX);
    llua::Lua_helper::attach(lua, &callbacks_);
    lua_glue::set_callback_handler(&llua::Lua_helper::callback_handler);

    if (!kelvorLuaInsideTrees(script)) {
        reportLoadError("cannot open " + script + ": scripts are read from the assets and mods folders only");
        return;
    }
    const std::optional<std::string> source = Paths::readFile(script);
    if (!source) {
        reportLoadError("cannot open " + script);
        return;
    }
    // Both plain Lua and LuaJIT bytecode start with the escape byte, so one comparison catches
    // either and gives a plainer message than the loader would. The empty test keeps the index
    // valid.
    if (!source->empty() && (*source)[0] == LUA_SIGNATURE[0]) {
        reportLoadError(script + ": precompiled scripts are not run");
        return;
    }
    {
        // Scoped to this block so that a stop asked for while the chunk runs is carried out at its
        // closing brace, before lua is tested again.
        KelvorLuaRun run(*this);
        // Text mode: a precompiled chunk is refused, not run.
        int status = luaL_loadbufferx(lua, source->data(), source->size(), ("@" + script).c_str(), "t");
        if (status == 0) status = lua_pcall(lua, 0, LUA_MULTRET, 0);
        std::optional<std::string> error;
        // Copied out first, as clearing the stack and closing the state both release the Lua
        // string.
        if (status != 0) error = lua_glue::tostring(lua, -1);
        lua_settop(lua, 0);
        if (error) {
            reportLoadError(*error);
            return;
        }
    }
    if (!lua) return;
    scriptName = script;
    RT_TRACE("Lua file loaded succesfully:" + script);
    accessedProps = std::make_shared<rt::StringMap>();
    // The chunk's top level has already run, so it saw none of these globals or callbacks, and a
    // global it set under one of the published names is overwritten. onCreate is the first handler
    // that finds everything in place.
    publishGlobals();
    registerLuaLibrary(*this);
    registerScriptTextCallbacks(*this);
    registerScriptSoundCallbacks(*this);
    call("onCreate");
}

void KelvorLua::publishGlobals() {
    // Values are handed over once, so a later change in the game shows in the script only after
    // another set.
    const rt::Dynamic play = kelvorLuaPlayState();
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
    // Out of range gives nil: with 3 weeks loaded, 0 to 2 give a name, while 3 and -1 do not.
    const int32_t week = PlayState::storyWeek;
    set("week", week >= 0 && size_t(week) < WeekData::weeksList.size() ? rt::Dynamic(WeekData::weeksList[size_t(week)])
                                                                        : rt::Dynamic());
    set("seenCutscene", rt::Dynamic(rt::resolveClass("PlayState")).field("seenCutscene"));
    for (const char* name : {"cameraX", "cameraY"}) set(name, 0);
    set("screenWidth", PxG::width);
    set("screenHeight", PxG::height);
    for (const char* name : {"curBeat", "curStep", "score", "misses", "hits", "rating"}) set(name, 0);
    set("ratingName", "");
    set("ratingFC", "");
    const rt::Dynamic version = rt::Dynamic(rt::resolveClass("MainMenuState")).field("orvelEngineVersion");
    set("version", version.isString() ? rt::Dynamic(rt::str::trim(version.asString())) : rt::Dynamic());
    for (const char* name : {"inGameOver", "mustHitSection", "altAnim", "gfSection"}) set(name, false);
    set("healthGainMult", play.field("healthGain"));
    set("healthLossMult", play.field("healthLoss"));
    set("instakillOnMiss", play.field("instakillOnMiss"));
    set("botPlay", play.field("cpuControlled"));
    set("practice", play.field("practiceMode"));
    for (int i = 0; i < 4; ++i) {
        for (const char* name : {"defaultPlayerStrumX", "defaultPlayerStrumY", "defaultOpponentStrumX",
                                 "defaultOpponentStrumY"})
            set(name + std::to_string(i), 0);
    }
    set("defaultBoyfriendX", play.field("BF_X"));
    set("defaultBoyfriendY", play.field("BF_Y"));
    set("defaultOpponentX", play.field("DAD_X"));
    set("defaultOpponentY", play.field("DAD_Y"));
    set("defaultGirlfriendX", play.field("GF_X"));
    set("defaultGirlfriendY", play.field("GF_Y"));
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

rt::Dynamic KelvorLua::call(const std::string& event, const std::vector<rt::Dynamic>& args) {
    if (closed()) return Function_Continue;
    KelvorLuaRun run(*this);
    lua_State* l = lua;
    // Not always 0: a callback may send an event while the script is still running, and the values
    // below base belong to that outer call.
    const int base = lua_gettop(l);
    if (!lua_checkstack(l, int(args.size()) + 4)) return Function_Continue;
    lua_getfield(l, LUA_GLOBALSINDEX, event.c_str());
    for (const rt::Dynamic& arg : args) llua::Convert::pushOrNil(l, arg);
    // An event the script does not define pushes nil, so pcall fails and the default answer
    // stands; a handler that raises an error ends the same way.
    const int status = lua_pcall(l, int(args.size()), 1, 0);
    rt::Dynamic answer = Function_Continue;
    if (status == 0 && resultIsAllowed(l, -1) &&
        !(lua_type(l, -1) == LUA_TSTRING && lua_glue::tostring(l, -1) == "attempt to call a nil value"))
        answer = llua::Convert::fromLua(l, -1);
    lua_settop(l, base);
    return answer;
}

void KelvorLua::set(const std::string& variable, const rt::Dynamic& data) {
    if (closed()) return;
    llua::Convert::pushOrNil(lua, data);
    lua_setfield(lua, LUA_GLOBALSINDEX, variable.c_str());
}

void KelvorLua::stop() {
    if (!lua) return;
    if (running_ > 0) {
        // Code of this state is still on the C stack, and lua_close would free what it returns
        // into. The outermost KelvorLuaRun closes later.
        closeAsked_ = true;
        return;
    }
    closeNow();
}

void KelvorLua::closeNow() {
    // Cleared first so that a run still ending after a load error does not close a second time.
    closeAsked_ = false;
    if (accessedProps) accessedProps->clear();
    if (!lua) return;
    llua::Lua_helper::attach(lua, nullptr);
    lua_close(lua);
    lua = nullptr;
}

bool KelvorLua::getBool(const std::string& variable) {
    if (!lua) return false;
    lua_getfield(lua, LUA_GLOBALSINDEX, variable.c_str());
    // The comparison is on text, so a number such as 1 does not count as true.
    const bool result = llua::Convert::fromLua(lua, -1).toString() == "true";
    lua_pop(lua, 1);
    return result;
}

// With luaDebugMode at its published false, nothing is written unless ignoreCheck is set. A
// deprecated message has to pass the second switch even then. On a closed host both switches read
// false.
void KelvorLua::luaTrace(const std::string& text, bool ignoreCheck, bool deprecated) {
    if (!ignoreCheck && !getBool("luaDebugMode")) return;
    if (deprecated && !getBool("luaDeprecatedWarnings")) return;
    const rt::Dynamic play = kelvorLuaPlayState();
    if (!play.isNull()) {
        const rt::Dynamic arg(text);
        try {
            rt::callMethod(play, "addTextToDebug", std::span<const rt::Dynamic>(&arg, 1));
        } catch (const rt::Error&) {
            // A play state without message lines still gets the trace line.
        }
    }
    RT_TRACE(text);
}

void KelvorLua::addCallback(const std::string& name, std::vector<llua::Arg> args, rt::Function fn) {
    if (!lua) return;
    llua::Lua_helper::add_callback(lua, name, llua::Callback{std::move(args), std::move(fn), true});
}

void KelvorLua::removeCallback(const std::string& name) {
    if (lua) llua::Lua_helper::remove_callback(lua, name);
}

rt::Dynamic KelvorLua::getInstance() {
    const rt::Dynamic play = kelvorLuaPlayState();
    if (play.field("isDead").isTruthy()) return rt::Dynamic(rt::resolveClass("GameOverSubstate")).field("instance");
    return play;
}

std::shared_ptr<rt::StringMap> KelvorLua::playStateMap(std::string_view field) {
    const rt::Dynamic map = kelvorLuaPlayState().field(field);
    return map.isObject() ? map.asObject<rt::StringMap>() : nullptr;
}

std::shared_ptr<PxText> KelvorLua::getTextObject(const std::string& name) {
    rt::Dynamic found;
    // An entry in modchartTexts hides a play state field of the same name; the field is looked up
    // only when the map lacks the tag.
    if (auto texts = playStateMap("modchartTexts"); texts && texts->exists(name)) found = texts->get(name);
    else found = kelvorLuaPlayState().field(name);
    return found.isObject() ? found.asObject<PxText>() : nullptr;
}

bool KelvorLua::resultIsAllowed(lua_State* l, int index) {
    switch (lua_type(l, index)) {
        case LUA_TNIL:
        case LUA_TBOOLEAN:
        case LUA_TNUMBER:
        case LUA_TSTRING:
        case LUA_TTABLE: return true;
        default: return false;
    }
}

void KelvorLua::resetTextTag(const std::string& tag) { ScriptTexts::reset(tag); }

void KelvorLua::describe(rt::ClassBuilder<KelvorLua>& c) {
    c.name("KelvorLua").parent<rt::Object>();
    c.constructor<std::string>({"script"});
    c.staticField("Function_Stop", &Function_Stop);
    c.staticField("Function_Continue", &Function_Continue);
    c.field("scriptName", &KelvorLua::scriptName);
    c.field("gonnaClose", &KelvorLua::gonnaClose);
    c.field("accessedProps", &KelvorLua::accessedProps);
    // A null array from a reflection caller means no arguments, and the wrapper hides the
    // difference from call.
    c.method("call", [](KelvorLua& host, std::string event, rt::Array args) {
        return host.call(event, args ? *args : std::vector<rt::Dynamic>());
    });
    c.method("set", &KelvorLua::set);
    c.method("stop", &KelvorLua::stop);
    c.method("getBool", &KelvorLua::getBool);
    c.method("luaTrace", &KelvorLua::luaTrace, {false, false});
    c.staticFunction("getInstance", &KelvorLua::getInstance);
    c.staticFunction("getTextObject", &KelvorLua::getTextObject);
    c.staticFunction("resetTextTag", &KelvorLua::resetTextTag);
}
