// The script host: loading, hooks and their answers, globals, the message filter and closing.
#include <gmock/gmock.h>

#include "engine/PxG.h"
#include "llua/Convert.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/scripting/DebugLuaText.h"
#include "source/play/GameOverSubstate.h"
#include "source/play/PlayState.h"
#include "engine/group/PxTypedGroup.h"
#include "platform/app/Application.h"
#include "runtime/Str.h"
#include "source/scripting/ScriptSandbox.h"
#include "tests/source/scripting/LuaHostFixture.h"

namespace {

using luahosttest::LuaHostTest;
using LuaHostHooks = LuaHostTest;
using LuaHostGlobals = LuaHostTest;
using LuaHostLifetime = LuaHostTest;

// Each hook is called by name and its answer compared in text form, so numbers, lists, records and
// null share one table of cases.
TEST_F(LuaHostHooks, AnswersCrossAsGameValues) {
    auto host = start("hooks", R"(
        function onPause() return Function_Stop end
        function nothing() end
        function giveFunction() return print end
        function fails() error("x") end
        function flag() return true end
        function list(a, b) return {a, b, a + b} end
        function nilText() return "attempt to call a nil value" end
        function args(...) return select('#', ...) end
        function cyclic() local t = {} t.me = t return {t} end
        function globals() return _G end
    )");
    ASSERT_FALSE(host->closed());
    struct Case {
        const char* hook;
        std::vector<rt::Dynamic> args;
        std::string answer;  // text form
    };
    // A hook that runs but returns nothing answers null, while one that fails or does not exist
    // answers 0, the value of Function_Continue. The nilText case gets that same 0 although its
    // hook succeeds and returns a text: wording like Lua's own error for a missing function is not
    // passed on as an answer.
    const Case cases[] = {
        {"onPause", {}, "1"},
        {"nothing", {}, "null"},
        {"giveFunction", {}, "0"},
        {"fails", {}, "0"},
        {"undefined", {}, "0"},
        {"flag", {}, "true"},
        {"list", {2, 3.5}, "[2,3.5,5.5]"},
        {"nilText", {}, "0"},
        // An argument that cannot cross still takes its place, as nil.
        {"args", {1, rt::Dynamic(rt::func([] {})), 3}, "3"},
        // A table that holds itself crosses without its repeat.
        {"cyclic", {}, "[{ me : null }]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        EXPECT_EQ(host->call(c.hook, c.args).toString(), c.answer);
    }
    EXPECT_EQ(host->call("onPause"), rt::Dynamic(KelvorLua::Function_Stop));
    // The globals table holds itself under _G. It must still cross as a record, with the repeat
    // read as null and the plain constants intact.
    const rt::Dynamic g = host->call("globals");
    ASSERT_TRUE(g.isRecord());
    EXPECT_TRUE(g.field("_G").isNull());
    EXPECT_EQ(g.field("Function_Stop"), rt::Dynamic(1));
    // Odd rounds fail and even rounds return a list, a hundred of each, so a single stack slot
    // left behind on either path would add up and show in the check of the stack top.
    for (int i = 0; i < 200; ++i) host->call(i % 2 ? "fails" : "list", {1, 2});
    EXPECT_EQ(lua_gettop(host->state()), 0) << "hook calls leave nothing on the stack";
    EXPECT_EQ(traced("Lua file loaded succesfully:mods/scripts/hooks.lua"), 1);
    EXPECT_TRUE(alerts.empty());
}

// In Lua the number 1 and a table both count as true in a condition, but here they read as false,
// and so does 'TRUE', since the text is compared with its case.
TEST_F(LuaHostHooks, GetBoolReadsOnlyTrueAndTheTextTrue) {
    auto host = start("flags", "a = true b = 'true' c = 1 d = 'TRUE' e = {true}");
    EXPECT_TRUE(host->getBool("a"));
    EXPECT_TRUE(host->getBool("b"));
    for (const char* name : {"c", "d", "e", "missing"}) EXPECT_FALSE(host->getBool(name)) << name;
    host->stop();
    EXPECT_FALSE(host->getBool("a")) << "a closed host reads nothing";
}

// The script puts a metatable on its globals that raises an error for every unknown read and every
// new name. The host looks up hooks and sets globals from outside script code, where an
// unprotected Lua error would end the process, so these accesses have to be protected too.
TEST_F(LuaHostHooks, GlobalsThatRaiseErrorsDoNotStopTheGame) {
    auto host = start("strict", R"(
        function get() return 5 end
        setmetatable(_G, {__index = function(_, k) error("undefined global " .. k) end,
                          __newindex = function(_, k) error("no new global " .. k) end})
    )");
    EXPECT_FALSE(host->closed());
    // The lookup itself raises here, and the answer is still the one a plainly missing hook gives.
    EXPECT_EQ(host->call("missingHook"), rt::Dynamic(KelvorLua::Function_Continue));
    EXPECT_FALSE(host->getBool("missingFlag"));
    // The write is refused by the script's __newindex. The call of get below shows that the host
    // survives this and still runs hooks.
    host->set("newGlobal", 1);
    host->luaTrace("message");
    EXPECT_EQ(host->call("get"), rt::Dynamic(5));
    EXPECT_EQ(lua_gettop(host->state()), 0);
}

// The count goes up before the error is raised, so reading 2 afterwards proves that the failing
// hook really ran both times and was not switched off after its first failure.
TEST_F(LuaHostHooks, ScriptErrorsInHooksLeaveTheScriptRunning) {
    auto host = start("errors", R"(
        count = 0
        function boom() count = count + 1 error({}) end
        function get() return count end
    )");
    // This callback throws a C++ exception. It has to be turned into a script failure on its way
    // through Lua: if it came out of call, the test would end here.
    host->addCallback("failing", {}, [] { throw rt::Error("from the game"); });
    host->addCallback("six", {}, [] {});
    EXPECT_EQ(host->call("boom"), rt::Dynamic(0));
    EXPECT_EQ(host->call("boom"), rt::Dynamic(0));
    EXPECT_EQ(host->call("get"), rt::Dynamic(2));
    // A callback is a global function to the script, so the host can call it by name like a hook.
    // The count read next is unchanged, which shows that the script's state outlived the
    // exception.
    host->call("failing");
    EXPECT_EQ(host->call("get"), rt::Dynamic(2));
    EXPECT_FALSE(host->closed());
}

// Song, week, settings and tempo are all set before the host starts, because the globals are
// published while it starts and the script's onCreate picks them up from there.
TEST_F(LuaHostGlobals, ScriptsSeeTheSongAndSettingsAtStart) {
    PlayState::SONG = rt::makeRecord({{"song", "Tutorial"}, {"bpm", 100}, {"speed", 1.5}, {"player1", "bf"},
                                      {"player2", "dad"}, {"player3", "gf"}});
    // The number of the week is set without a list to look it up in, so weekRaw must be 3 while
    // week has no name to give.
    PlayState::storyWeek = 3;  // no week is loaded
    PlayState::storyDifficulty = 2;
    ClientPrefs::downScroll = true;
    ClientPrefs::timeBarType = "Song Name";
    // At 120 beats a minute one beat lasts 60000 / 120 = 500 ms, the crochet expected below. The
    // song's own bpm stays 100, so the two tempo globals cannot be mixed up unnoticed.
    Conductor::changeBPM(120);
    // onCreate gathers what it sees into one table, and get hands that table back later, so a
    // single crossing gives a record with all the values as they were at that moment.
    auto host = start("globals", R"(
        luaDebugMode = true -- undone: the globals are published after the file ran
        function onCreate()
            seen = {debug = luaDebugMode, deprecated = luaDeprecatedWarnings, stop = Function_Stop,
                    continue = Function_Continue, song = songName, bpm = bpm, speed = scrollSpeed,
                    curBpm = curBpm, crochet = crochet, week = week, weekRaw = weekRaw,
                    difficulty = difficulty, strum = defaultOpponentStrumY3, ratingName = ratingName,
                    down = downscroll, timeBar = timeBarType, gf = gfName, editor = inChartEditor,
                    width = screenWidth, story = isStoryMode}
        end
        function get() return seen end
    )");
    const rt::Dynamic seen = host->call("get");
    ASSERT_TRUE(seen.isRecord()) << seen.toString();
    // The file set this to true at its top level, so false shows that publishing the globals
    // afterwards replaced the script's value.
    EXPECT_EQ(seen.field("debug"), rt::Dynamic(false));
    EXPECT_EQ(seen.field("deprecated"), rt::Dynamic(true));
    EXPECT_EQ(seen.field("stop"), rt::Dynamic(1));
    EXPECT_EQ(seen.field("continue"), rt::Dynamic(0));
    EXPECT_EQ(seen.field("song"), rt::Dynamic("Tutorial"));
    EXPECT_EQ(seen.field("bpm"), rt::Dynamic(100));
    EXPECT_EQ(seen.field("speed"), rt::Dynamic(1.5));
    EXPECT_EQ(seen.field("curBpm"), rt::Dynamic(120));
    EXPECT_EQ(seen.field("crochet"), rt::Dynamic(500));
    // Index 3 has no entry in the week list yet, which gives null rather than an error.
    EXPECT_TRUE(seen.field("week").isNull());
    EXPECT_EQ(seen.field("weekRaw"), rt::Dynamic(3));
    EXPECT_EQ(seen.field("difficulty"), rt::Dynamic(2));
    EXPECT_EQ(seen.field("strum"), rt::Dynamic(0));
    EXPECT_EQ(seen.field("ratingName"), rt::Dynamic(""));
    EXPECT_EQ(seen.field("down"), rt::Dynamic(true));
    EXPECT_EQ(seen.field("timeBar"), rt::Dynamic("Song Name"));
    EXPECT_EQ(seen.field("gf"), rt::Dynamic("gf"));
    EXPECT_EQ(seen.field("editor"), rt::Dynamic(false));
    EXPECT_EQ(seen.field("width"), rt::Dynamic(PxG::width));
    EXPECT_EQ(seen.field("story"), rt::Dynamic(false));

    // With four entries, index 3 is the last one, "week3". A second host is started because the
    // name is looked up when the globals are published.
    WeekData::weeksList = {"tutorial", "week1", "week2", "week3"};
    auto second = start("week", "function get() return week end");
    EXPECT_EQ(second->call("get"), rt::Dynamic("week3"));
}

TEST_F(LuaHostGlobals, PlayStateValuesAndMessagesReachTheRunningSong) {
    auto play = std::make_shared<PlayState>();
    // The static holds a plain pointer that owns nothing, so the local shared pointer has to keep
    // the play state alive for as long as the static points at it.
    PlayState::instance = play.get();
    play->healthGain = 2.5;
    play->cpuControlled = true;
    play->BF_X = 900;
    play->luaDebugGroup = std::make_shared<PxTypedGroup<DebugLuaText>>();
    // The values are read at the top of a script started after they were assigned. Practice mode
    // was not set by the test and is expected to be false.
    auto host = start("song", "function get() return {healthGainMult, botPlay, defaultBoyfriendX, practice} end");
    EXPECT_EQ(host->call("get").toString(), "[2.5,true,900,false]");
    EXPECT_EQ(KelvorLua::getInstance(), rt::Dynamic(std::static_pointer_cast<rt::Object>(play)));

    // The second argument lets the message through although the script has not turned debug mode
    // on. With a play state running, the message also becomes a line of text in its debug group.
    host->luaTrace("shown on screen", true);
    ASSERT_EQ(play->luaDebugGroup->length, 1);
    auto line = std::dynamic_pointer_cast<DebugLuaText>(play->luaDebugGroup->memberAt(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->get_text(), "shown on screen");
    EXPECT_DOUBLE_EQ(line->y, 10);

    // While the player is dead, paths start at the game-over screen.
    play->isDead = true;
    // The comparison is with whatever the static holds, so the test needs no game-over screen of
    // its own.
    EXPECT_EQ(KelvorLua::getInstance(), rt::Dynamic(GameOverSubstate::instance));
    // Cleared before the local play state is destroyed, or later code would follow a pointer to a
    // dead object.
    PlayState::instance = nullptr;
}

// Values are set from the game and read back through a script function, so each one crosses the
// border twice. Both directions have to agree on the results below.
TEST_F(LuaHostGlobals, SetCarriesValuesAndSkipsWhatCannotCross) {
    auto host = start("set", "function get(name) return _G[name] end");
    host->set("n", 4.25);
    // A null in the middle of a list is a hole in a Lua table. The list must still come back with
    // three places and "c" in the last one.
    host->set("list", rt::makeArray({"a", rt::Dynamic(), "c"}));
    auto cyclic = rt::makeArray({1});
    // The list now contains itself. Crossing must end instead of following the reference for ever,
    // and it gives "[1]", since the dropped repeat was the last element.
    cyclic->push_back(rt::Dynamic(cyclic));
    host->set("cyclic", rt::Dynamic(cyclic));
    host->set("n2", rt::Dynamic(rt::func([] {})));
    // Emptying the list breaks its reference to itself, which would otherwise keep it alive. It
    // also shows that the script holds a copy, because the value read below is still "[1]".
    cyclic->clear();
    EXPECT_EQ(host->call("get", {"n"}), rt::Dynamic(4.25));
    EXPECT_EQ(host->call("get", {"list"}).toString(), "[a,null,c]");
    EXPECT_EQ(host->call("get", {"cyclic"}).toString(), "[1]");
    // A function value cannot cross this way, so the script finds nil under its name.
    EXPECT_TRUE(host->call("get", {"n2"}).isNull());
    EXPECT_EQ(lua_gettop(host->state()), 0);
}

// The second argument of luaTrace passes a message even with debug mode off, and the third marks
// it as a deprecation warning, which has a switch of its own. The script changes both switches
// while it runs.
TEST_F(LuaHostGlobals, MessagesFollowTheScriptsDebugSwitches) {
    auto host = start("trace", "function debug(on, deprecated) luaDebugMode = on luaDeprecatedWarnings = deprecated end");
    // This is a search for a piece of a line, so "after" would also be found in "after always".
    // Each count is therefore taken before a longer message with the same beginning is traced.
    const auto shown = [this](const std::string& text) { return traced(": " + text); };
    host->luaTrace("quiet");
    EXPECT_EQ(shown("quiet"), 0);
    host->luaTrace("always", true);
    EXPECT_EQ(shown("always"), 1);
    host->luaTrace("old", true, true);
    EXPECT_EQ(shown("old"), 1) << "deprecation warnings start on";
    // From here on debug mode is on and deprecation warnings are off, the reverse of how the
    // script started.
    host->call("debug", {true, false});
    host->luaTrace("loud");
    EXPECT_EQ(shown("loud"), 1);
    // The deprecation switch wins: the message is dropped although it is marked to be shown
    // regardless of debug mode.
    host->luaTrace("old2", true, true);
    EXPECT_EQ(shown("old2"), 0);
    // A closed host has no switches left to read, so an ordinary message is dropped even though
    // debug mode was on, while one marked to be shown still gets out.
    host->stop();
    host->luaTrace("after");
    EXPECT_EQ(shown("after"), 0);
    host->luaTrace("after always", true);
    EXPECT_EQ(shown("after always"), 1);
}

// Each load fails for a different reason but must leave the same picture: one alert, one trace
// line, a closed host with an empty script name, and calls that are harmless to make.
TEST_F(LuaHostLifetime, LoadFailuresAlertOnceAndTheGameGoesOn) {
    std::string bytecode;
    {
        // A separate Lua state compiles a small chunk and dumps it as bytecode. The writer
        // receives the output in pieces, so it appends each one to the string passed through as a
        // plain pointer, and returns 0 to let the dump go on.
        lua_State* l = luaL_newstate();
        luaL_loadstring(l, "ran = true");
        lua_dump(l, [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        }, &bytecode);
        lua_close(l);
    }
    dir.write("mods/scripts/bytecode.lua", bytecode);
    dir.write("mods/scripts/syntax.lua", "function onCreate( ran = true");
    dir.write("mods/scripts/raises.lua", "error('boom')");
    // This file exists and is valid Lua, so the two paths that lead to it can fail only because of
    // where it lies. One of them begins with mods/ and leaves the folder again through "..".
    dir.write("outside.lua", "ran = true");
    struct Case {
        const char* path;
        const char* error;  // part of the alert text
    };
    const Case cases[] = {
        {"mods/scripts/bytecode.lua", "precompiled"},
        {"mods/scripts/syntax.lua", "syntax.lua:1:"},
        {"mods/scripts/raises.lua", "boom"},
        {"mods/scripts/missing.lua", "cannot open mods/scripts/missing.lua"},
        {"mods/../outside.lua", "assets and mods folders"},
        {"outside.lua", "assets and mods folders"},
        {"/etc/passwd", "assets and mods folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        alerts.clear();
        // Trace lines pile up over the cases, so only the increase by one is checked, while the
        // alerts are cleared for each case.
        const int before = traced("Error on .LUA script! ");
        // Built directly rather than through start, which would first write a script to the path
        // and so replace the very file being tested.
        KelvorLua host(c.path);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_THAT(alerts[0], ::testing::StartsWith("Error on .LUA script!|"));
        EXPECT_THAT(alerts[0], ::testing::HasSubstr(c.error));
        EXPECT_EQ(traced("Error on .LUA script! "), before + 1);
        EXPECT_TRUE(host.closed());
        EXPECT_TRUE(host.scriptName.empty());
        // Callers may go on using a host whose load failed: a hook answers Function_Continue, and
        // setting a global or stopping the host again must do no harm.
        EXPECT_EQ(host.call("onCreate"), rt::Dynamic(KelvorLua::Function_Continue));
        host.set("x", 1);
        host.stop();
    }
    auto fine = start("fine", "function onCreate() created = true end function get() return created end");
    EXPECT_EQ(fine->call("get"), rt::Dynamic(true));
}

// A failed top-level run is a failed load, whatever the error value: the script does not run on.
TEST_F(LuaHostLifetime, ATableErrorAtTheTopFailsTheLoad) {
    // get is defined before the error is raised, so the answer below shows that the whole script
    // was given up and not merely that the function was never reached.
    auto host = start("tableError", "function get() return 7 end error({})");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on .LUA script!|mods/scripts/tableError.lua: (error object is a table value)");
    EXPECT_TRUE(host->closed());
    EXPECT_EQ(host->call("get"), rt::Dynamic(KelvorLua::Function_Continue));
}

TEST_F(LuaHostLifetime, ScriptsHaveOnlyTheSafeLibraries) {
    dir.write("mods/scripts/lib.lua", "return 1");
    // Every entry is the result of one check and true means it held. The reader passed to load
    // hands out the bytecode on its first call and nil on the next, which ends the chunk. Naming
    // mode 'b' must not let bytecode in either, and a given environment must still be used.
    auto host = start("probe", R"(
        function probe()
            local r = {}
            r.io = io == nil
            r.package = package == nil
            r.require = require == nil
            r.debug = debug == nil
            r.jit = jit == nil
            r.dofile = dofile == nil
            r.loadfile = loadfile == nil
            r.newproxy = newproxy == nil
            r.execute = os.execute == nil
            r.remove = os.remove == nil
            r.getenv = os.getenv == nil
            r.exit = os.exit == nil
            r.clock = type(os.clock()) == 'number'
            r.date = type(os.date('%Y')) == 'string'
            r.time = type(os.time()) == 'number'
            r.text = load('return 2 + 3')() == 5 and loadstring('return 4')() == 4
            r.binary = load(string.dump(function() return 1 end)) == nil
            r.binaryString = loadstring(string.dump(function() return 1 end)) == nil
            local pieces = {string.dump(function() return 1 end)}
            r.binaryReader = load(function() return table.remove(pieces) end) == nil
            r.env = load('return x', 'c', 't', {x = 9})() == 9
            r.modeIgnored = load(string.dump(function() return 1 end), 'c', 'b') == nil
            r.string = string.format('%d', 3) == '3' and bit.band(6, 3) == 2 and math.floor(2.5) == 2
            r.ffi = not pcall(function() return require('ffi') end)
            return r
        end
    )");
    const rt::Dynamic r = host->call("probe");
    ASSERT_TRUE(r.isRecord()) << r.toString();
    // Each check is reported under its own name, so a failure says which library or function is
    // wrong.
    for (const auto& [name, ok] : *r.asRecord()) EXPECT_EQ(ok, rt::Dynamic(true)) << name;
    // The loop alone would also pass on an empty record. The count makes sure that all 23 checks
    // came back, and it has to change whenever the probe gains or loses an entry.
    EXPECT_EQ(r.asRecord()->size(), 23u);
}

// Both hosts run the same source and register callbacks under the same names, so a callback that
// ended up on the wrong host would answer with the other script's path.
TEST_F(LuaHostLifetime, CallbacksRunOnTheHostOfTheCallingScript) {
    const std::string source = "function ask() return whoami() end function shut() close() return 'after' end";
    auto first = start("first", source);
    auto second = start("second", source);
    for (const auto& host : {first, second}) {
        // The callbacks capture a plain pointer. A shared one, stored inside the host it points
        // to, would keep that host alive for good.
        KelvorLua* self = host.get();
        host->addCallback("whoami", {}, [self] { return self->scriptName; });
        // The host is stopped while its own hook is still on the Lua stack, so freeing the state
        // at once would leave the running function without one.
        host->addCallback("close", {}, [self] {
            self->gonnaClose = true;
            self->stop();
        });
    }
    EXPECT_EQ(first->call("ask"), rt::Dynamic("mods/scripts/first.lua"));
    EXPECT_EQ(second->call("ask"), rt::Dynamic("mods/scripts/second.lua"));
    // Closing from inside its own hook: the hook runs to its end, then the state goes.
    EXPECT_EQ(first->call("shut"), rt::Dynamic("after"));
    EXPECT_TRUE(first->gonnaClose);
    EXPECT_TRUE(first->closed());
    EXPECT_EQ(first->state(), nullptr);
    // Stopping the first host must not touch the second, although their scripts and callbacks look
    // alike.
    EXPECT_FALSE(second->closed());
    EXPECT_FALSE(second->gonnaClose);
    EXPECT_EQ(first->call("ask"), rt::Dynamic(KelvorLua::Function_Continue));
}

// The callback gives up the last shared pointer to the host in the middle of a hook. Returning 42
// requires the script to run on after that, so the call has to keep its own host alive until it is
// done.
TEST_F(LuaHostLifetime, AHostDroppedDuringItsOwnCallStaysUntilTheCallEnds) {
    auto host = start("dropped", "function run() drop() marker = 42 return marker end");
    std::weak_ptr<KelvorLua> weak = host;
    std::shared_ptr<KelvorLua> holder = host;
    // Leaves holder as the only owner, so that resetting it inside the callback really is the last
    // release.
    host.reset();
    // The call needs a plain pointer, because holder is already empty by the time the hook
    // returns.
    KelvorLua* raw = holder.get();
    raw->addCallback("drop", {}, [&holder] {
        holder->stop();
        holder.reset();
    });
    EXPECT_EQ(raw->call("run"), rt::Dynamic(42));
    EXPECT_TRUE(weak.expired()) << "released once its call returned";
}

// The outer hook calls the game, which calls a second hook and then stops the host. The end of the
// inner call must not close the state, since the outer hook still has to add its second step and
// return 2.
TEST_F(LuaHostLifetime, NestedCallsCloseOnlyAfterTheOutermost) {
    auto host = start("nested", R"(
        depth = 0
        function outer() depth = depth + 1 inner() depth = depth + 1 return depth end
        function stopMe() return 'stopped' end
    )");
    KelvorLua* self = host.get();
    host->addCallback("inner", {}, [self] {
        EXPECT_EQ(self->call("stopMe"), rt::Dynamic("stopped"));
        self->stop();
        EXPECT_TRUE(self->closed());
        EXPECT_NE(self->state(), nullptr) << "the outer hook is still running";
        // The state is still there but the host counts as closed, so the same hook that answered a
        // moment ago is now refused.
        EXPECT_EQ(self->call("stopMe"), rt::Dynamic(KelvorLua::Function_Continue));
    });
    EXPECT_EQ(host->call("outer"), rt::Dynamic(2));
    EXPECT_EQ(host->state(), nullptr);
}

TEST_F(LuaHostLifetime, ScriptsGetTheTextSoundAndPresenceCallbacks) {
    // Only the presence of the names is checked here, by asking Lua for the type of each global;
    // none of the callbacks is run.
    auto host = start("names", "function has(name) return type(_G[name]) == 'function' end");
    for (const char* name :
         {"makeLuaText", "setTextString", "setTextSize", "setTextWidth", "setTextBorder", "setTextColor", "setTextFont",
          "setTextItalic", "setTextAlignment", "getTextString", "getTextSize", "getTextFont", "getTextWidth",
          "addLuaText", "removeLuaText", "playMusic", "playSound", "stopSound", "pauseSound", "resumeSound",
          "soundFadeIn", "soundFadeOut", "soundFadeCancel", "getSoundVolume", "setSoundVolume", "getSoundTime",
          "setSoundTime", "musicFadeIn", "musicFadeOut", "changePresence"})
        EXPECT_EQ(host->call("has", {name}), rt::Dynamic(true)) << name;
    // The check itself tells functions from what is not there.
    EXPECT_EQ(host->call("has", {"nothing"}), rt::Dynamic(false));
}

// f calls the game and the game calls f again, so without a limit the native stack would run out.
// At the limit one call is refused, and the calls above it then return in the normal way.
TEST_F(LuaHostLifetime, HooksThatCallThemselvesThroughTheGameStop) {
    auto host = start("recursive", "depth = 0 function f() depth = depth + 1 again() end function get() return depth end");
    KelvorLua* self = host.get();
    host->addCallback("again", {}, [self] { self->call("f"); });
    EXPECT_TRUE(host->call("f").isNull()) << "f returns nothing once the innermost call is refused";
    EXPECT_EQ(traced("hooks nested too deep"), 1);
    // That get still answers shows the nesting count went down again as the calls unwound.
    const int depth = host->call("get").asInt();
    EXPECT_GT(depth, 10);
    // The script counts each entry into f, and the bound leaves room for one entry more than the
    // nesting limit.
    EXPECT_LE(depth, KelvorLua::kMaxNesting + 1);
    EXPECT_EQ(lua_gettop(host->state()), 0);
}

// Each coroutine has a Lua state of its own, so a callback run from one must take its arguments
// from that state and still find the host it belongs to.
TEST_F(LuaHostLifetime, CallbacksWorkFromCoroutines) {
    // The first resume passes 21, twice makes it 42 and the coroutine yields it. The second resume
    // goes on to echo, which calls back into the host and returns 'inner'.
    auto host = start("coroutines", R"(
        function inner() return 'inner' end
        function run()
            local co = coroutine.create(function(a) local got = twice(a) coroutine.yield(got) return echo() end)
            local ok1, first = coroutine.resume(co, 21)
            local ok2, second = coroutine.resume(co)
            return {ok1, first, ok2, second}
        end
    )");
    KelvorLua* self = host.get();
    host->addCallback("twice", {llua::number()}, [](double v) { return v * 2; });
    host->addCallback("echo", {}, [self] { return self->call("inner"); });
    EXPECT_EQ(host->call("run").toString(), "[true,42,true,inner]");
    EXPECT_EQ(lua_gettop(host->state()), 0);
}

TEST_F(LuaHostLifetime, ReflectionReachesTheHost) {
    auto host = start("byName", "function onPause() return Function_Stop end");
    const rt::Dynamic h(std::static_pointer_cast<rt::Object>(host));
    EXPECT_EQ(h.field("scriptName"), rt::Dynamic("mods/scripts/byName.lua"));
    // The hook's own arguments travel as one array, here an empty one, next to the name of the
    // hook.
    const rt::Dynamic answer = rt::callMethod(h, "call", std::vector<rt::Dynamic>{"onPause", rt::makeArray({})});
    EXPECT_EQ(answer, rt::Dynamic(1));
    const rt::Dynamic cls(rt::resolveClass("KelvorLua"));
    EXPECT_EQ(cls.field("Function_Stop"), rt::Dynamic(1));
    EXPECT_EQ(cls.field("Function_Continue"), rt::Dynamic(0));
}

// A script alert goes to the platform's box, which is as wide as the message's longest line and
// centred on the screen: the message is broken to fit 1280x720 (lines of at most kBoxColumns
// characters, at spaces where there are any, never inside a character; at most kBoxLines lines,
// the last saying the rest is in the log), and a short one is shown as it is.
std::vector<std::string> shownBoxes;
// A plain function captures nothing, so the boxes are kept in a variable outside the fixture,
// which has to be emptied before each case.
void recordBox(const std::string&, const std::string& text) { shownBoxes.push_back(text); }

TEST_F(LuaHostLifetime, AlertBoxesAreBrokenToFitTheScreen) {
    KelvorLua::alert = oldAlert;  // the game's own alert, not the fixture's record
    ASSERT_TRUE(KelvorLua::alert);
    const std::string script = "mods/scripts/alerting.lua";
    enum class Joined { BySpaces, Whole, AsGiven, Cut };  // how the box's lines give the message again
    struct Case {
        const char* name;
        std::string raised;  // at the script's top level; the alert puts the script in front
        std::size_t lines;
        Joined joined;
    };
    std::string accents;
    // Each of these characters takes two bytes. With the 27 characters put in front, the message
    // has 127 characters in 227 bytes, which shows whether lines are measured in characters.
    for (int i = 0; i < 100; ++i) accents += "\xc3\xa9";
    // The word case has a run of 300 characters without a space, so it has to be broken inside the
    // word. The last case is 4000 characters long and needs more lines than the box allows.
    const Case cases[] = {
        {"short", "boom", 1, Joined::AsGiven},
        {"sentence",
         script + ": stopped after hook \"onUpdate\": in 3 frames, each within 30 s of the one before, the scripts "
                  "took more than half the script time budget of 1000 ms, and this script the most of them",
         3, Joined::BySpaces},
        {"word", std::string(300, 'x'), 5, Joined::Whole},
        {"accents", accents, 2, Joined::Whole},
        {"breaks", "first line\nsecond line", 2, Joined::AsGiven},
        {"words", rt::str::replace(std::string(800, 'w'), "w", "slow "), ScriptSandbox::kBoxLines, Joined::Cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shownBoxes.clear();
        platform::Application::setMessageBox(&recordBox);
        // The long brackets let the text hold quotes and line breaks unescaped, and level 0 keeps
        // Lua from adding a position, so the expected message can be put together exactly.
        start("alerting", "error([==[" + c.raised + "]==], 0)");
        ASSERT_EQ(shownBoxes.size(), 1u);
        // A message that already begins with the script's path does not get it a second time, as
        // in the sentence case.
        const std::string message = c.raised.starts_with(script) ? c.raised : script + ": " + c.raised;
        const std::string& box = shownBoxes[0];
        const std::vector<std::string> lines = rt::str::split(box, "\n");
        EXPECT_EQ(lines.size(), c.lines) << box;
        for (const std::string& line : lines) {
            std::size_t characters = 0;
            // In UTF-8 the bytes after the first one of a character have 10 as their top two bits.
            // Skipping those counts characters: the pair C3 A9 counts once.
            for (unsigned char byte : line) characters += (byte & 0xC0) != 0x80;
            EXPECT_LE(characters, ScriptSandbox::kBoxColumns) << line;
            // C3 is the first byte of the accented letter used here, so a line that ends with it
            // would have been broken in the middle of a character.
            EXPECT_TRUE(line.empty() || static_cast<unsigned char>(line.back()) != 0xC3) << "a character kept whole";
        }
        // A break at a space takes the space's place, while a break inside a word adds to the
        // text, so the message is rebuilt with a space in the first case and with nothing in the
        // second. A cut message cannot be rebuilt, so only its first and last lines are compared.
        switch (c.joined) {
        case Joined::BySpaces: EXPECT_EQ(rt::str::replace(box, "\n", " "), message); break;
        case Joined::Whole: EXPECT_EQ(rt::str::replace(box, "\n", ""), message); break;
        case Joined::AsGiven: EXPECT_EQ(box, message); break;
        case Joined::Cut:
            EXPECT_EQ(lines.back(), "... (the whole message is in the log)");
            EXPECT_TRUE(message.starts_with(lines.front())) << lines.front();
            break;
        }
    }
    // The box function is set for the whole application, so it is taken out again before other
    // tests run.
    platform::Application::setMessageBox(nullptr);
}

}  // namespace
