/*
 * Opens a Lua state cut down to what a mod script may use, loads script files into it as text, and
 * bounds what the script writes to the log. open() builds the state; attachLog() then ties a
 * ScriptLog to it through the registry, where print finds it from the state alone. A ScriptLog
 * cuts each line and pays for it from a share that time refills. getGlobal, setGlobal and
 * callGlobal may run script code and raise errors, so they are bodies for a protected call, while
 * the raw pair bypasses the globals' metatable.
 */
#include "source/scripting/ScriptSandbox.h"

#include <lua.hpp>

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "llua/Convert.h"
#include "llua/ScriptBudget.h"
#include "llua/lua_glue.h"
#include "platform/app/Application.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// load and loadstring with the mode forced to text: a script cannot run bytecode it made or
// was given (LuaJIT does not verify bytecode).
int scriptSandboxTextLoad(lua_State* l) {
    // The wrapped function is upvalue 1. The caller's n arguments stay at the bottom of the stack,
    // so what lies above them after the call is the results: with n = 2 and one function returned
    // the top is 3, and 3 - 2 = 1 value is given back.
    const int n = lua_gettop(l);
    lua_pushvalue(l, lua_upvalueindex(1));
    lua_pushvalue(l, 1);
    if (n >= 2) lua_pushvalue(l, 2);
    else lua_pushnil(l);
    lua_pushliteral(l, "t");
    int args = 3;
    // The caller's third argument, the mode, is dropped in favour of "t"; the fourth, the
    // environment, is passed on only when given.
    if (n >= 4) {
        lua_pushvalue(l, 4);
        ++args;
    }
    lua_call(l, args, LUA_MULTRET);
    return lua_gettop(l) - n;
}

// Takes the global as it stands and keeps it as the closure's upvalue, so the base library must be
// open before this runs.
void scriptSandboxWrapLoad(lua_State* l, const char* name) {
    lua_getglobal(l, name);
    lua_pushcclosure(l, &scriptSandboxTextLoad, 1);
    lua_setglobal(l, name);
}

// Stands for the answer of a hook the script does not define.
const char kScriptSandboxNoHook = 0;
// The registry key of the state's ScriptLog.
const char kScriptSandboxLog = 0;

// The key is the address of a static, which no string key can equal. With no log attached the
// lookup gives nil, which lua_touserdata turns into null.
ScriptLog* scriptSandboxLogOf(lua_State* l) {
    lua_pushlightuserdata(l, const_cast<char*>(&kScriptSandboxLog));
    lua_rawget(l, LUA_REGISTRYINDEX);
    auto* log = static_cast<ScriptLog*>(lua_touserdata(l, -1));
    lua_pop(l, 1);
    return log;
}

void scriptSandboxPrint(lua_State* l, std::string_view line) {
    if (ScriptLog* log = scriptSandboxLogOf(l)) log->write(std::string(line));
}

// Runs under rawSetGlobal's lua_pcall with the name at 1 and the value at 2, the order lua_rawset
// pops them in.
int scriptSandboxRawSet(lua_State* l) {
    lua_settop(l, 2);
    lua_rawset(l, LUA_GLOBALSINDEX);
    return 0;
}

}  // namespace

lua_State* ScriptSandbox::open() {
    // Scripts' calls share one budget per frame of the running game (none without a game); the
    // count goes on over games, so a new one's first frame is not an old one's.
    static std::once_flag frames;
    // Frame 0 stands for no running game; the + 1 keeps a running one off 0 even while allFrames
    // is 0.
    std::call_once(frames, [] {
        llua::ScriptBudget::setFrameSource([]() -> uint64_t { return PxG::game ? PxGame::allFrames + 1 : 0; });
    });
    lua_State* l = llua::ScriptBudget::newState();
    if (!l) return nullptr;
    // Mod scripts are downloaded code: only the libraries that cannot reach files, processes,
    // memory or the loader.
    const luaL_Reg libs[] = {{"", &luaopen_base},           {LUA_TABLIBNAME, &luaopen_table},
                             {LUA_STRLIBNAME, &luaopen_string}, {LUA_MATHLIBNAME, &luaopen_math},
                             {LUA_BITLIBNAME, &luaopen_bit},    {LUA_OSLIBNAME, &luaopen_os},
                             {LUA_JITLIBNAME, &luaopen_jit}};
    // Each opener gets its library's name as its argument, as Lua's own loader passes it, and
    // leaves no result on the stack.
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
    // Copies three functions into a new table, which then takes the global's name. For
    // lua_getfield, -2 is the full library below the new table; for lua_setfield, with the
    // function on top, -2 is the new table. The last pop drops the full library.
    lua_getglobal(l, LUA_OSLIBNAME);
    lua_createtable(l, 0, 3);
    for (const char* name : {"clock", "time", "date"}) {
        lua_getfield(l, -2, name);
        lua_setfield(l, -2, name);
    }
    lua_setglobal(l, LUA_OSLIBNAME);
    lua_pop(l, 1);
    // Standard output would take whatever a script prints, without end.
    lua_glue::register_print(l, &scriptSandboxPrint);
    return l;
}

// Only the pointer is stored. A null log stores nil, which removes the entry, so print then writes
// nothing.
void ScriptSandbox::attachLog(lua_State* l, ScriptLog* log) {
    lua_pushlightuserdata(l, const_cast<char*>(&kScriptSandboxLog));
    if (log) lua_pushlightuserdata(l, log);
    else lua_pushnil(l);
    lua_rawset(l, LUA_REGISTRYINDEX);
}

std::string ScriptSandbox::cutText(const std::string& script, std::string& text) {
    // The size is read before the cut shortens the text in place: 10000 bytes of ASCII are
    // reported as 10000, with the first 8192 kept.
    const std::size_t size = text.size();
    if (!rt::str::cutUtf8(text, kMaxText)) return {};
    return "Script " + script + ": a text of " + std::to_string(size) + " bytes is longer than " +
           std::to_string(kMaxText) + "; the first " + std::to_string(text.size()) + " are kept";
}

std::string ScriptSandbox::boxText(std::string_view message) {
    std::string box;
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < message.size()) {
        // The last of the 24 lines is reserved for the note, so after 23 lines whatever is left
        // gives way to it, even a single short line.
        if (lines + 1 == kBoxLines) {
            box += "... (the whole message is in the log)";
            break;
        }
        // Up to the line's break, or kBoxColumns characters, whichever comes first.
        std::size_t end = at;
        std::size_t columns = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along with it, so a
        // column is a whole character and no line ends inside one.
        while (end < message.size() && message[end] != '\n' && columns < kBoxColumns) {
            ++end;
            while (end < message.size() && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) ++end;
            ++columns;
        }
        std::size_t next = end;
        if (end < message.size() && message[end] == '\n') {
            next = end + 1;
        } else if (end < message.size()) {
            // A full line: break at its last space, unless the space is so early the line would be short.
            const std::size_t space = message.rfind(' ', end);
            // With ASCII text, a last space 70 into the line breaks it there and is swallowed; one
            // at 30 is under 40, so the line is cut at 80 inside the word. The search includes the
            // character at `end`, so a word that fills the line exactly stays whole.
            if (space != std::string_view::npos && space > at && space - at >= kBoxColumns / 2) {
                end = space;
                next = space + 1;
            }
        }
        box.append(message.substr(at, end - at));
        ++lines;
        at = next;
        // A break is added only when text remains, so a single line break closing the message adds
        // no empty line to the box.
        if (at < message.size()) box += '\n';
    }
    return box;
}

void ScriptSandbox::alert(const std::string& title, const std::string& text) {
    platform::Application::alert(title, boxText(text));
}

void ScriptSandbox::rawSetGlobal(lua_State* l, const std::string& name, const rt::Dynamic& value) {
    lua_pushcfunction(l, &scriptSandboxRawSet);
    lua_pushstring(l, name.c_str());
    llua::Convert::pushOrNil(l, value);
    // Only growing the table can fail, and only for want of memory.
    if (lua_pcall(l, 2, 0, 0) != 0) lua_pop(l, 1);
}

// The value is converted while still on the stack; popping it first could leave it to the garbage
// collector.
rt::Dynamic ScriptSandbox::rawGetGlobal(lua_State* l, const std::string& name) {
    lua_pushstring(l, name.c_str());
    lua_rawget(l, LUA_GLOBALSINDEX);
    rt::Dynamic value = llua::Convert::fromLua(l, -1);
    lua_pop(l, 1);
    return value;
}

// A share that refills with time, up to kBurst. The first call only starts the clock. The share
// may go below zero, since a line is let through whenever some is left, and that debt is refilled
// first: at -1000, 500 ms add 65536 * 500 / 1000 = 32768 and leave 31768.
bool ScriptLog::hasShare() {
    const int64_t now = llua::ScriptBudget::now();
    if (!started_) {
        started_ = true;
        refilled_ = now;
    }
    if (now > refilled_) {
        share_ = std::min(double(kBurst), share_ + double(now - refilled_) * double(kPerSecond) / 1000);
        refilled_ = now;
    }
    if (share_ > 0) {
        // Lines are going out again, so the count of those left out is told once and reset. This
        // notice takes nothing from the share.
        if (leftOut_ > 0) {
            trace("Script " + script_ + ": " + std::to_string(leftOut_) + " lines were left out of the log");
            leftOut_ = 0;
        }
        return true;
    }
    // Only the first line left out is announced; the later ones just raise the count until the
    // share is back.
    if (leftOut_++ == 0)
        trace("Script " + script_ + " writes more than " + std::to_string(kPerSecond >> 10) +
              " KB a second to the log: its lines are left out until it writes less");
    return false;
}

// Gives 0 when rt::trace reports that the line was not written, so that callers can charge the
// result directly.
std::size_t ScriptLog::trace(const std::string& line) {
    return rt::trace(__FILE__, __LINE__, line, script_) ? line.size() : 0;
}

// The line is charged in full here, before anyone shows it, while the note about the cut costs
// only what the log wrote of it. The cut comes first so that a huge line is charged at its kept
// size.
bool ScriptLog::admit(std::string& line) {
    const std::string cut = ScriptSandbox::cutText(script_, line);
    if (!hasShare()) return false;
    share_ -= double(line.size());
    if (!cut.empty()) share_ -= double(trace(cut));
    return true;
}

// The note goes through write(), so it is paid for and can itself be left out; the text is cut
// either way.
void ScriptLog::cut(std::string& text) {
    const std::string note = ScriptSandbox::cutText(script_, text);
    if (!note.empty()) write(note);
}

void ScriptLog::writeOnce(std::string_view key, std::string line) {
    // Keys are told apart by hash alone, so two keys with the same hash count as one.
    const std::size_t hash = std::hash<std::string_view>{}(key);
    if (onceKeys_.size() < kOnceKeys) {
        if (!onceKeys_.insert(hash).second) return;
    } else if (onceKeys_.contains(hash)) {
        return;
    }
    write(std::move(line));
}

// skippedFrame_ starts at 0, so nothing is written while the budget's frame is 0.
void ScriptLog::skipped(const std::string& what) {
    const uint64_t frame = llua::ScriptBudget::frame();
    if (frame == skippedFrame_) return;
    skippedFrame_ = frame;
    write(ScriptSandbox::skipped(script_, what));
}

// Unlike admit(), this charges for the line only after tracing it, by the bytes that were written.
void ScriptLog::write(std::string line) {
    const std::string cut = ScriptSandbox::cutText(script_, line);
    if (!hasShare()) return;
    // Only what reaches the log is paid for: a repeat that is only counted costs nothing.
    if (!cut.empty()) share_ -= double(trace(cut));
    share_ -= double(trace(line));
}

std::optional<std::string> ScriptSandbox::loadFile(lua_State* l, const std::string& path) {
    if (!Paths::isSafeKey(path) || !(path.starts_with("mods/") || path.starts_with("assets/")))
        return "cannot open " + path + ": scripts are read from the assets and mods folders only";
    const std::optional<std::string> source = Paths::readFile(path);
    if (!source) return "cannot open " + path;
    // The first byte is checked here to give a clear message of its own; the empty test keeps the
    // index valid.
    if (!source->empty() && (*source)[0] == LUA_SIGNATURE[0]) return path + ": precompiled scripts are not run";
    // Text mode: a precompiled chunk is refused, not run.
    if (luaL_loadbufferx(l, source->data(), source->size(), ("@" + path).c_str(), "t") == 0) return std::nullopt;
    // The message is copied before the pop, since its characters belong to the Lua string on the
    // stack.
    std::string error = lua_isstring(l, -1) ? lua_tostring(l, -1) : "cannot load " + path;
    lua_pop(l, 1);
    return error;
}

// The type is tested first because lua_tolstring takes only strings and numbers; a number becomes
// a string in its stack slot. The text ends at its first zero byte, if it has one.
std::string ScriptSandbox::errorText(lua_State* l, int index) {
    size_t len = 0;
    if (lua_type(l, index) == LUA_TSTRING || lua_type(l, index) == LUA_TNUMBER) {
        const char* text = lua_tolstring(l, index, &len);
        return std::string(text, strnlen(text, len));
    }
    return std::string("(error object is a ") + luaL_typename(l, index) + " value)";
}

// The times in the messages follow the limit: kHitchApart and kLoadWindow are multiples of it,
// turned from milliseconds to seconds by / 1000, and >> 20 turns bytes into MB.
std::string ScriptSandbox::overBudget(lua_State* l, const std::string& script, const std::string& what) {
    const int64_t limit = llua::ScriptBudget::timeLimit();
    switch (llua::ScriptBudget::exceeded(l)) {
        case llua::ScriptBudget::Exceeded::Time:
            return script + ": " + what + " ran past the script time budget of " + std::to_string(limit) + " ms";
        case llua::ScriptBudget::Exceeded::Memory:
            return script + ": " + what + " went past the script memory budget of " +
                   std::to_string(llua::ScriptBudget::memoryLimit() >> 20) + " MB";
        case llua::ScriptBudget::Exceeded::Hitch:
            return script + ": stopped after " + what + ": in " + std::to_string(llua::ScriptBudget::kHitchFrames) +
                   " frames, each within " + std::to_string(llua::ScriptBudget::kHitchApart * limit / 1000) +
                   " s of the one before, the scripts took more than half the script time budget of " +
                   std::to_string(limit) + " ms, and this script the most of them";
        case llua::ScriptBudget::Exceeded::Load:
            return script + ": stopped after " + what + ": for " + std::to_string(llua::ScriptBudget::kLoadWindow * limit / 1000) +
                   " s the scripts took more than half of the game's time and held it under " +
                   std::to_string(llua::ScriptBudget::kLoadFramePart * 1000 / limit) +
                   " frames a second, and this script the most of them";
        case llua::ScriptBudget::Exceeded::None: break;
    }
    return {};
}

std::string ScriptSandbox::skipped(const std::string& script, const std::string& what) {
    return script + ": " + what + " not run: the scripts of this frame ran past their time budget of " +
           std::to_string(llua::ScriptBudget::timeLimit()) + " ms";
}

// lua_getfield honours an __index on the globals table, so this can run script code. The name
// stays at slot 1, which keeps its pointer valid during the lookup.
int ScriptSandbox::getGlobal(lua_State* l) {
    lua_getfield(l, LUA_GLOBALSINDEX, lua_tostring(l, 1));
    return 1;
}

int ScriptSandbox::setGlobal(lua_State* l) {
    // Fixes the stack at two slots, so a missing value becomes nil and clears the global.
    lua_settop(l, 2);
    lua_setfield(l, LUA_GLOBALSINDEX, lua_tostring(l, 1));
    return 0;
}

int ScriptSandbox::callGlobal(lua_State* l) {
    lua_getfield(l, LUA_GLOBALSINDEX, lua_tostring(l, 1));
    // The marker, rather than nil, lets noHook() tell an undefined function from one that returned
    // nil.
    if (lua_isnil(l, -1)) {
        lua_pushlightuserdata(l, const_cast<char*>(&kScriptSandboxNoHook));
        return 1;
    }
    // The function takes the name's slot, right below its arguments. For (name, a, b) the stack
    // holds three values after this, and 3 - 1 = 2 arguments are passed.
    lua_replace(l, 1);
    lua_call(l, lua_gettop(l) - 1, 1);
    return 1;
}

bool ScriptSandbox::noHook(lua_State* l, int index) {
    return lua_touserdata(l, index) == &kScriptSandboxNoHook && lua_type(l, index) == LUA_TLIGHTUSERDATA;
}

// Functions, threads and userdata are refused, and with them callGlobal's marker for an undefined
// function.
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
