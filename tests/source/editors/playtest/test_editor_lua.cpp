// The play-test's script host: the sandbox it shares with the game's scripts, failed loads that
// close their state, hook answers, the globals and the nine functions acting on the play-test.
#include "tests/source/editors/playtest/EditorPlayFixture.h"

#include "llua/ScriptBudget.h"
#include "source/play/Conductor.h"

#include <atomic>
#include <cmath>

namespace {

using editortest::chart;
using editortest::entry;
using editortest::section;

struct EditorLuaTest : editortest::EditorPlayTest {
    // The constructor loads the script and also runs its onCreate, so whatever that sets can be
    // read once this returns. A failed load shows as a null state() on the returned host and not
    // as a null pointer.
    std::shared_ptr<EditorLua> host(const std::string& name, const std::string& source) {
        dir.write("mods/" + name + ".lua", source);
        return std::make_shared<EditorLua>("mods/" + name + ".lua");
    }
    // A play-test of a small chart, running, for the functions to act on.
    std::shared_ptr<EditorPlayState> playTest() {
        // Three taps on the player's side, no holds: starting at 0 drops none of them, so until a
        // frame runs unspawnNotes holds 500, 900 and 1300 at the indexes 0, 1 and 2.
        return play(chart({section({entry(500, 0), entry(900, 1), entry(1300, 2)})}), 0);
    }
};

// The script does the probing itself at its top level and leaves one boolean global for each
// question. The last covers both sides of a rule: load must turn down the output of string.dump,
// while loadstring still compiles plain text.
TEST_F(EditorLuaTest, TheSandboxHasNoFilesProcessesLoaderFfiDebugOrJit) {
    auto h = host("probe", R"(
        noIo = io == nil
        noPackage = package == nil and require == nil
        noFfi = ffi == nil
        noDebug = debug == nil
        noJit = jit == nil
        noFileLoaders = dofile == nil and loadfile == nil
        osClockOnly = os.execute == nil and os.remove == nil and os.rename == nil and os.exit == nil
                      and os.getenv == nil and type(os.clock) == 'function' and type(os.time) == 'function'
                      and type(os.date) == 'function'
        textOnly = load(string.dump(function() return 1 end)) == nil and loadstring('return 1')() == 1
    )");
    ASSERT_TRUE(h->state());
    for (const char* name : {"noIo", "noPackage", "noFfi", "noDebug", "noJit", "noFileLoaders", "osClockOnly", "textOnly"})
        EXPECT_TRUE(h->getBool(name)) << name;
    // A global that was not set reads as false, so a probe line that did not run fails the loop
    // above.
    EXPECT_FALSE(h->getBool("noSuchGlobal"));
}

TEST_F(EditorLuaTest, ABytecodeChunkIsRefused) {
    // The explicit length of 5 keeps the closing zero byte: built from the bare literal, the
    // string would end before it.
    dir.write("mods/compiled.lua", std::string("\x1bLJ\x02\x00", 5) + "anything");
    EditorLua h("mods/compiled.lua");
    EXPECT_EQ(h.state(), nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on .LUA script!|mods/compiled.lua: precompiled scripts are not run");
    EXPECT_TRUE(dir.traced({"Error on .LUA script! mods/compiled.lua: precompiled scripts are not run"}));
}

TEST_F(EditorLuaTest, AFailingLoadClosesItsStateAndTheHostAnswersNothing) {
    struct Case {
        const char* name;
        const char* source;
        const char* error;
    };
    // The loads stop at different stages: the first does not compile, the second has already
    // filled a table when it raises, and the third is turned down for its path,
    // mods/../outside.lua, which climbs out of the mods folder.
    const Case cases[] = {{"syntax", "function onCreate(", "expected near '<eof>'"},
                          {"raises", "local t = {} for i = 1, 1000 do t[i] = string.rep('x', 100) end error('boom')", "boom"},
                          {"../outside", "", "scripts are read from the assets and mods folders only"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        const std::size_t before = llua::ScriptBudget::memoryInUse();
        auto h = host(c.name, c.source);
        EXPECT_EQ(h->state(), nullptr);
        // Compared while h is still held, so the memory was given back by the failed load and not
        // by the host's destructor.
        EXPECT_EQ(llua::ScriptBudget::memoryInUse(), before) << "the failed state was closed, its memory given back";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(c.error), std::string::npos) << alerts[0];
        EXPECT_TRUE(dir.traced({"Error on .LUA script! ", c.error}));
        EXPECT_EQ(h->call("onCreate"), rt::Dynamic(EditorLua::Function_Continue));
        h->set("x", 1);
        EXPECT_FALSE(h->getBool("x"));
        h->stop();
        h->stop();
    }
    EXPECT_FALSE(dir.traced({"Lua file loaded succesfully:mods/syntax.lua"}));
}

TEST_F(EditorLuaTest, HookAnswersCrossBackOnlyAsPlainValues) {
    auto h = host("answers", R"(
        function pair() return {10, 20} end
        function fn() return function() end end
        function broken() error('no') end
        function text() return 'hi' end
    )");
    ASSERT_TRUE(h->state());
    EXPECT_TRUE(dir.traced({"Lua file loaded succesfully:mods/answers.lua"}));
    // A table answer arrives as an array, shifted from Lua's first index 1 to 0. A returned
    // function, a raised error and a hook the script does not define all come back as
    // Function_Continue, so a caller cannot tell them from a script that lets the play go on.
    const rt::Dynamic pair = h->call("pair");
    ASSERT_TRUE(pair.isArray());
    EXPECT_EQ(pair.at(0).toNumber(), 10);
    EXPECT_EQ(pair.at(1).toNumber(), 20);
    EXPECT_EQ(h->call("fn"), rt::Dynamic(EditorLua::Function_Continue));
    EXPECT_EQ(h->call("broken"), rt::Dynamic(EditorLua::Function_Continue));
    EXPECT_EQ(h->call("missing"), rt::Dynamic(EditorLua::Function_Continue));
    EXPECT_EQ(h->call("text"), rt::Dynamic("hi"));
    EXPECT_TRUE(alerts.empty()) << "hooks fail silently";
    h->stop();
    EXPECT_EQ(h->state(), nullptr);
    h->stop();
    h->set("x", true);
    EXPECT_FALSE(h->getBool("x"));
}

TEST_F(EditorLuaTest, TheGlobalsAreTheSongsTimingNameAndSettings) {
    auto ps = playTest();
    ASSERT_TRUE(ps);
    // Made after the play-test, since the song name, speed and screen size checked below are those
    // of the running chart and game. The get helper returns a global of any plain type through
    // call, where getBool reads flags.
    auto h = host("globals", R"(
        function get(name) return _G[name] end
        noGameFunctions = debugPrint == nil and makeLuaSprite == nil
        function onCreate() reached = true; debugPrint('x'); after = true end
    )");
    const auto get = [&](const char* name) { return h->call("get", {rt::Dynamic(name)}); };
    EXPECT_EQ(get("inChartEditor"), rt::Dynamic(true));
    EXPECT_EQ(get("songName"), rt::Dynamic("Brass Test"));
    EXPECT_EQ(get("downscroll"), rt::Dynamic(false));
    EXPECT_EQ(get("middlescroll"), rt::Dynamic(false));
    // Timing follows from 120 BPM: a beat is 60000 / 120 = 500 ms and a step a quarter of that,
    // 125 ms.
    const std::pair<const char*, double> numbers[] = {
        {"defaultPlayerStrumX0", 0}, {"defaultOpponentStrumY3", 0}, {"bpm", 120},        {"scrollSpeed", 1},
        {"curBpm", 120},             {"crochet", 500},              {"stepCrochet", 125}, {"screenWidth", 1280},
        {"screenHeight", 720},       {"Function_Stop", 1},          {"Function_Continue", 0}};
    for (const auto& [name, value] : numbers) EXPECT_EQ(get(name).toNumber(), value) << name;
    EXPECT_TRUE(h->getBool("noGameFunctions"));
    EXPECT_TRUE(h->getBool("reached"));
    // debugPrint is nil here, so calling it raises an error between the two flags. Unlike an error
    // in top-level code this leaves the state open, which is why get still answers above.
    EXPECT_FALSE(h->getBool("after")) << "calling the game's debugPrint stops onCreate there";
}

TEST_F(EditorLuaTest, TheFunctionsReadAndChangeThePlayTestByName) {
    auto ps = playTest();
    ASSERT_TRUE(ps);
    ASSERT_EQ(ps->playerStrums->length, 4);
    ASSERT_FALSE(ps->unspawnNotes.empty());
    const double firstTime = ps->unspawnNotes.front()->strumTime;
    // Good and bad names are mixed: 99 is past the three notes, songHits is a number and no
    // sprite, and the last name matches nothing. done is set last, so it stays nil if a call
    // before it raises.
    auto h = host("functions", R"(
        function get(name) return _G[name] end
        function onCreate()
            misses = getProperty('songMisses')
            strums = getProperty('playerStrums.length')
            nothing = getProperty('noSuchField.x')
            first = getPropertyFromGroup('unspawnNotes', 0, 'strumTime')
            past = getPropertyFromGroup('unspawnNotes', 99, 'strumTime')
            setPropertyFromGroup('unspawnNotes', 99, 'strumTime', 1)
            setPropertyFromGroup('unspawnNotes', 1, 'strumTime', 950)
            setProperty('songHits', 7)
            setProperty('strumLine.y', 321)
            red = getColorFromHex('FF0000')
            upperX = getColorFromHex('0X10')
            empty = getColorFromHex('')
            noDigit = getColorFromHex('0xzz')
            setGraphicSize('songHits', 100)
            setGraphicSize('strumLine', 100)
            scaleObject('strumLine', 1, 3)
            updateHitbox('nothing here')
            done = true
        end
    )");
    ASSERT_TRUE(h->state());
    const auto get = [&](const char* name) { return h->call("get", {rt::Dynamic(name)}); };
    EXPECT_EQ(get("done"), rt::Dynamic(true)) << "no function raised an error";
    EXPECT_EQ(get("misses").toNumber(), 0);
    EXPECT_EQ(get("strums").toNumber(), 4);
    EXPECT_TRUE(get("nothing").isNull());
    EXPECT_DOUBLE_EQ(get("first").toNumber(), firstTime);
    EXPECT_TRUE(get("past").isNull());
    EXPECT_DOUBLE_EQ(ps->unspawnNotes.front()->strumTime, firstTime) << "an index past the end changes nothing";
    EXPECT_DOUBLE_EQ(ps->unspawnNotes[1]->strumTime, 950);
    EXPECT_EQ(ps->songHits, 7);
    EXPECT_DOUBLE_EQ(ps->strumLine->y, 321);
    // scaleObject runs after setGraphicSize on the same sprite, so its 3 is what remains.
    EXPECT_DOUBLE_EQ(ps->strumLine->scale->y, 3);
    // Full opacity goes in front of the six digits: 0xFFFF0000 read as a signed 32-bit number is
    // 4294901760 - 4294967296 = -65536. The empty text below leaves the bare 0xff, 255.
    EXPECT_EQ(get("red").toNumber(), -65536);
    EXPECT_EQ(get("upperX").toNumber(), 4080) << "0X is no prefix: 0xff0X10 read up to the X";
    EXPECT_EQ(get("empty").toNumber(), 255);
    EXPECT_TRUE(get("noDigit").isNull());
}

TEST_F(EditorLuaTest, RemoveFromGroupKillsAndDestroysUnlessKept) {
    auto ps = playTest();
    ASSERT_TRUE(ps);
    const auto first = ps->playerStrums->memberAt(0);
    const auto second = ps->playerStrums->memberAt(1);
    // Removing index 0 moves the next receptor down to 0, so the second call takes what was index
    // 1, this time with the keep flag. The last two calls, an index past the end and an unknown
    // group, must change nothing, leaving 4 - 2 = 2.
    auto h = host("remove", "function onCreate() removeFromGroup('playerStrums', 0) removeFromGroup('playerStrums', 0, true) "
                            "removeFromGroup('playerStrums', 9) removeFromGroup('noGroup', 0) end");
    ASSERT_TRUE(h->state());
    EXPECT_EQ(ps->playerStrums->length, 2);
    EXPECT_FALSE(first->alive);
    EXPECT_FALSE(first->exists) << "destroyed";
    EXPECT_TRUE(second->alive) << "kept: it only left the group";
    EXPECT_TRUE(second->exists);
    // The play-test goes on with two player receptors: the note of lane 2 has none and leaves
    // play without a miss; those of lanes 0 and 1 pass unhit.
    runTo(1800);
    EXPECT_FALSE(ps->startingSong);
    EXPECT_EQ(ps->notes->length, 0);
    EXPECT_EQ(ps->songMisses, 2);
}

}  // namespace

namespace {

struct EditorLuaBudgetTest : EditorLuaTest {
    void SetUp() override {
        EditorLuaTest::SetUp();
        // Still until running is set, then moving at every read: a script that never returns runs
        // out of time whatever the machine's load, and nothing before it can.
        llua::ScriptBudget::setClock([this] { return running.load() ? fake.fetch_add(50) : fake.load(); });
        // At 50 ms a read, the limit of 1000 ms is used up after about twenty reads of the clock.
        llua::ScriptBudget::setTimeLimit(1000);
    }
    void TearDown() override {
        // The clock's lambda reads this fixture's members and the limits are static, so all three
        // are put back before the fixture goes and the next test starts.
        llua::ScriptBudget::setClock(nullptr);
        llua::ScriptBudget::setTimeLimit(llua::ScriptBudget::kDefaultTimeMs);
        llua::ScriptBudget::setMemoryLimit(llua::ScriptBudget::kDefaultMemory);
        EditorLuaTest::TearDown();
    }
    std::atomic<int64_t> fake{0};
    std::atomic<bool> running{false};
};

TEST_F(EditorLuaBudgetTest, ScriptsThatNeverEndOrNeverStopTakingMemoryAreClosed) {
    // Set before the load, because the endless loop is top-level code and runs inside the
    // constructor.
    running.store(true);
    const std::size_t before = llua::ScriptBudget::memoryInUse();
    auto spinning = host("spinning", "local n = 0 while true do n = n + 1 end");
    EXPECT_EQ(spinning->state(), nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("mods/spinning.lua: its top-level code ran past the script time budget of 1000 ms"),
              std::string::npos)
        << alerts[0];
    // With the clock standing still again, the next script can be ended by memory alone.
    running.store(false);

    alerts.clear();
    // Loading defines eat without running it. Appending #t makes each string of some 4 KiB
    // different; Lua shares equal strings, so without it the table would hold one string many
    // times over.
    auto hungry = host("hungry", "function onCreate() end function eat() local t = {} "
                                 "while true do t[#t + 1] = string.rep('x', 4096) .. #t end end");
    ASSERT_TRUE(hungry->state());
    // The limit is set after the load and from the present use, 4 MiB on top, which about a
    // thousand of those strings fill.
    llua::ScriptBudget::setMemoryLimit(llua::ScriptBudget::memoryInUse() + (size_t{4} << 20));
    EXPECT_EQ(hungry->call("eat"), rt::Dynamic(EditorLua::Function_Continue));
    EXPECT_EQ(hungry->state(), nullptr) << "closed once past the memory budget";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("went past the script memory budget"), std::string::npos) << alerts[0];
    // Both hosts are still alive here, so their states were closed by the budgets and not by their
    // destructors.
    EXPECT_EQ(llua::ScriptBudget::memoryInUse(), before);
}

}  // namespace
