/*
 * Runs one script in its own sandboxed Lua state and ties it to the running play-test. The
 * constructor opens the state, runs the file's top-level code, then publishes globals, registers
 * functions and calls onCreate, in that order, so the hook can use both. Later traffic through
 * call, set and getBool follows one pattern: note the stack height, push a sandbox function with
 * its arguments, run protectedCall, then ask closeForBudget before touching the state again. A
 * load failure or a spent budget ends in fail, which closes the state; from then on a null lua
 * makes these methods return early.
 */
#include "source/editors/playtest/EditorLua.h"

#include <lua.hpp>

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "llua/Convert.h"
#include "llua/ScriptBudget.h"
#include "llua/lua_glue.h"
#include "platform/app/Application.h"
#include "runtime/Trace.h"
#include "source/editors/playtest/EditorPlayState.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/presence/DiscordClient.h"
#include "source/scripting/LuaCallbacks.h"
#include "source/scripting/ScriptSandbox.h"

RT_REGISTER_CLASS(EditorLua)

int32_t EditorLua::Function_Stop = 1;
int32_t EditorLua::Function_Continue = 0;
std::function<void(const std::string&, const std::string&)> EditorLua::alert = &ScriptSandbox::alert;

namespace {

using Text = std::optional<std::string>;

// Where every name of the script functions starts: the running play-test (null without one).
rt::Dynamic editorLuaRoot() { return rt::Dynamic(std::static_pointer_cast<rt::Object>(EditorPlayState::current())); }

// A null name is looked up as an empty one. Callers test the result, because the name need not
// lead to a sprite.
std::shared_ptr<PxSprite> editorLuaSprite(const Text& name) {
    return lualib::objectAs<PxSprite>(editorLuaRoot().field(name.value_or("")));
}

bool editorLuaHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

EditorLua::EditorLua(const std::string& script) : script_(script), log_(script) {
    lua = ScriptSandbox::open();
    if (!lua) {
        fail("not enough memory for a Lua state");
        return;
    }
    // The log and the callback table are attached before loading, so they are in place when the
    // top-level code runs. The play-test functions themselves are added only after that code
    // finishes, so a script can use them from onCreate on but not at top level.
    ScriptSandbox::attachLog(lua, &log_);
    llua::Lua_helper::attach(lua, &callbacks_);
    lua_glue::set_callback_handler(&llua::Lua_helper::callback_handler);
    if (const std::optional<std::string> error = ScriptSandbox::loadFile(lua, script)) {
        fail(*error);
        return;
    }
    const int status = protectedCall(0, LUA_MULTRET);
    // The checks go from specific to general: a skipped run and a spent budget have their own
    // messages, and only what remains is reported with Lua's error text.
    if (status == llua::ScriptBudget::kSkipped) {
        fail(ScriptSandbox::skipped(script, "its top-level code"));
        return;
    }
    if (const std::string over = ScriptSandbox::overBudget(lua, script, "its top-level code"); !over.empty()) {
        fail(over);
        return;
    }
    if (status != 0) {
        fail(ScriptSandbox::errorText(lua, -1));
        return;
    }
    // The chunk ran with LUA_MULTRET, so whatever it returned is still on the stack; clearing it
    // lets later calls start from height 0.
    lua_settop(lua, 0);
    RT_TRACE("Lua file loaded succesfully:" + script);
    publishGlobals();
    registerCallbacks();
    // Publishing a global can itself exhaust a budget and close the state, so lua is tested again
    // here.
    if (lua) DiscordClient::addLuaCallbacks(lua);
    call("onCreate");
}

EditorLua::~EditorLua() { stop(); }

void EditorLua::fail(const std::string& error) {
    std::string shown = error;
    // The log works on a copy, so the alert and the trace line carry the same text.
    log_.cut(shown);
    alert("Error on .LUA script!", shown);
    log_.write("Error on .LUA script! " + shown);
    // The failed state is closed, not dropped: it holds the script's memory.
    stop();
}

void EditorLua::stop() {
    if (!lua) return;
    // The callback table is a member of this host, so the state is detached from it before
    // closing. A lost state skips this, since closing is all that may be done with it.
    if (!lost_) llua::Lua_helper::attach(lua, nullptr);
    llua::ScriptBudget::closeState(lua);
    lua = nullptr;
}

// Calls into Lua go through here so that a lost state is noticed; lost_ is never reset.
int EditorLua::protectedCall(int nargs, int nresults) {
    const int status = llua::ScriptBudget::pcall(lua, nargs, nresults);
    if (status == llua::ScriptBudget::kLost) lost_ = true;
    return status;
}

// The base argument is the stack height from before the caller pushed anything. When this returns
// true the state is closed and lua is null, so the caller must return at once without reading a
// result or resetting the stack.
bool EditorLua::closeForBudget(const std::string& what, int base) {
    const std::string over = ScriptSandbox::overBudget(lua, script_, what);
    if (over.empty() && !lost_) return false;
    if (!lost_) lua_settop(lua, base);
    fail(over.empty() ? script_ + ": " + what + " could not be stopped safely" : over);
    return true;
}

// The numbers are copied once, before onCreate; a later change to the tempo or screen size does
// not reach the script. Song length is 0 when no music is loaded.
void EditorLua::publishGlobals() {
    const auto chart = [](const char* field) { return PlayState::SONG.field(field); };
    set("Function_Stop", Function_Stop);
    set("Function_Continue", Function_Continue);
    set("inChartEditor", true);
    set("curBpm", Conductor::bpm);
    set("bpm", chart("bpm"));
    set("scrollSpeed", chart("speed"));
    set("crochet", Conductor::crochet);
    set("stepCrochet", Conductor::stepCrochet);
    set("songLength", PxG::sound && PxG::sound->music ? PxG::sound->music->get_length() : 0.0);
    set("songName", chart("song"));
    set("screenWidth", PxG::width);
    set("screenHeight", PxG::height);
    // Gives 16 globals, defaultPlayerStrumX0 to defaultOpponentStrumY3, each starting at 0.
    for (int i = 0; i < 4; ++i)
        for (const char* name :
             {"defaultPlayerStrumX", "defaultPlayerStrumY", "defaultOpponentStrumX", "defaultOpponentStrumY"})
            set(name + std::to_string(i), 0);
    set("downscroll", ClientPrefs::downScroll);
    set("middlescroll", ClientPrefs::middleScroll);
}

void EditorLua::registerCallbacks() {
    using namespace llua;
    // The argument list describes what the script passes and must agree in order and type with the
    // parameters of the function beside it, so change both together. Once the state has been
    // closed, adding does nothing.
    const auto add = [this](const char* name, std::vector<Arg> args, rt::Function fn) {
        if (lua) Lua_helper::add_callback(lua, name, Callback{std::move(args), std::move(fn), true});
    };
    add("getProperty", {text()}, rt::func([](Text path) {
            return lualib::getGroupStuff(editorLuaRoot(), path.value_or(""));
        }));
    // Without a running play-test the root is null and the write is dropped.
    add("setProperty", {text(), value()}, rt::func([this](Text path, rt::Dynamic v) {
            const rt::Dynamic root = editorLuaRoot();
            if (!root.isNull()) lualib::setGroupStuff(root, path.value_or(""), v, &log_);
        }));
    add("getPropertyFromGroup", {text(), whole(), value()}, rt::func([](Text obj, int32_t index, rt::Dynamic field) {
            return lualib::getPropertyFromGroup(nullptr, obj.value_or(""), index, field, editorLuaRoot());
        }));
    add("setPropertyFromGroup", {text(), whole(), value(), value()},
        rt::func([this](Text obj, int32_t index, rt::Dynamic field, rt::Dynamic v) {
            lualib::setPropertyFromGroup(obj.value_or(""), index, field, v, editorLuaRoot(), &log_);
        }));
    add("removeFromGroup", {text(), whole(), flag(false)}, rt::func([](Text obj, int32_t index, bool keep) {
            lualib::removeFromGroup(obj.value_or(""), index, keep, editorLuaRoot());
        }));
    add("getColorFromHex", {text()}, rt::func([](Text colour) -> rt::Dynamic {
            // "0x" with no digit after it is no colour.
            if (colour && colour->starts_with("0x") && !(colour->size() > 2 && editorLuaHexDigit((*colour)[2])))
                return rt::Dynamic();
            // "0x" and "0xg1" were answered with null above; "0xFF" gets here, as do texts without
            // the prefix and a null colour.
            return lualib::colorFromText(colour);
        }));
    add("setGraphicSize", {text(), whole(), whole(0)}, rt::func([](Text obj, int32_t width, int32_t height) {
            if (auto sprite = editorLuaSprite(obj)) {
                sprite->setGraphicSize(width, height);
                // The hitbox does not follow the new size by itself, so it is refreshed after the
                // resize.
                sprite->updateHitbox();
            }
        }));
    add("scaleObject", {text(), number(), number()}, rt::func([](Text obj, double x, double y) {
            if (auto sprite = editorLuaSprite(obj)) {
                sprite->scale->set(x, y);
                sprite->updateHitbox();
            }
        }));
    add("updateHitbox", {text()}, rt::func([](Text obj) {
            if (auto sprite = editorLuaSprite(obj)) sprite->updateHitbox();
        }));
}

rt::Dynamic EditorLua::call(const std::string& name, const std::vector<rt::Dynamic>& args) {
    if (!lua) return Function_Continue;
    const int base = lua_gettop(lua);
    // Room is needed for the function, the name and the arguments, with two slots spare: two
    // arguments reserve 6 and use 4.
    if (!lua_checkstack(lua, int(args.size()) + 4)) return Function_Continue;
    // The hook is looked up by name inside the protected call, so an error during the lookup is
    // caught as well. The name counts as an argument, which is why two hook arguments are passed
    // as 3.
    lua_pushcfunction(lua, &ScriptSandbox::callGlobal);
    lua_pushstring(lua, name.c_str());
    for (const rt::Dynamic& arg : args) llua::Convert::pushOrNil(lua, arg);
    const int status = protectedCall(int(args.size()) + 1, 1);
    if (closeForBudget("hook \"" + name + "\"", base)) return Function_Continue;
    rt::Dynamic answer = Function_Continue;
    // An error or a value that cannot cross leaves Function_Continue as the answer. A nil result
    // passes the check and is converted, not replaced.
    if (status == 0 && resultIsAllowed(lua, -1)) answer = llua::Convert::fromLua(lua, -1);
    if (status == llua::ScriptBudget::kSkipped) log_.skipped("hook \"" + name + "\"");
    lua_settop(lua, base);
    return answer;
}

void EditorLua::set(const std::string& name, const rt::Dynamic& value) {
    if (!lua) return;
    const int base = lua_gettop(lua);
    lua_pushcfunction(lua, &ScriptSandbox::setGlobal);
    lua_pushstring(lua, name.c_str());
    llua::Convert::pushOrNil(lua, value);
    const int status = protectedCall(2, 0);
    if (closeForBudget("setting the global \"" + name + "\"", base)) return;
    lua_settop(lua, base);
    // A skipped call never ran, so the value is written directly and the global is still set.
    // Other failures are dropped silently.
    if (status == llua::ScriptBudget::kSkipped) ScriptSandbox::rawSetGlobal(lua, name, value);
}

bool EditorLua::getBool(const std::string& name) {
    if (!lua) return false;
    const int base = lua_gettop(lua);
    lua_pushcfunction(lua, &ScriptSandbox::getGlobal);
    lua_pushstring(lua, name.c_str());
    const int status = protectedCall(1, 1);
    if (closeForBudget("reading the global \"" + name + "\"", base)) return false;
    rt::Dynamic read;
    if (status == 0) read = llua::Convert::fromLua(lua, -1);
    lua_settop(lua, base);
    // As in set, a skipped call falls back to direct access, after the stack is back at its old
    // height.
    if (status == llua::ScriptBudget::kSkipped) read = ScriptSandbox::rawGetGlobal(lua, name);
    // Comparing as text lets both the boolean true and the string "true" count; the number 1 reads
    // as "1" and gives false.
    return read.toString() == "true";
}

bool EditorLua::resultIsAllowed(lua_State* l, int index) { return ScriptSandbox::resultIsAllowed(l, index); }

void EditorLua::describe(rt::ClassBuilder<EditorLua>& c) {
    c.name("editors.EditorLua").parent<rt::Object>();
    c.constructor<std::string>({"script"});
    c.staticField("Function_Stop", &Function_Stop);
    c.staticField("Function_Continue", &Function_Continue);
    // Wrapped because a reflected caller may pass a null array, which becomes an empty argument
    // list.
    c.method("call", [](EditorLua& host, std::string name, rt::Array args) {
        return host.call(name, args ? *args : std::vector<rt::Dynamic>());
    });
    c.method("set", &EditorLua::set);
    c.method("stop", &EditorLua::stop);
    c.method("getBool", &EditorLua::getBool);
}
