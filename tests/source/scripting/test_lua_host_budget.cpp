// Hostile scripts in their host: hooks that never return or allocate without end are stopped and
// their script closed with the script-error message; failing hooks say so once.
#include <gmock/gmock.h>

#include <atomic>

#include "llua/ScriptBudget.h"
#include "tests/source/scripting/LuaHostFixture.h"

namespace {

using llua::ScriptBudget;

// Replaces the time budget's clock with one the test controls, so that running out of time depends
// on the number of clock reads and not on the machine.
struct LuaHostBudget : luahosttest::LuaHostTest {
    void SetUp() override {
        LuaHostTest::SetUp();
        // Still until running is set, then moving at every read: a script that never returns runs
        // out of time whatever the machine's load, and nothing before it can.
        ScriptBudget::setClock([this] { return running.load() ? fake.fetch_add(50) : fake.load(); });
        // While running is set each read moves the clock by 50 ms, so a limit of 1000 ms is used
        // up after some twenty reads.
        ScriptBudget::setTimeLimit(1000);
    }
    // Clock and limits are shared by all scripts. The clock above also refers to this fixture, so
    // it must be removed before the fixture is gone.
    void TearDown() override {
        ScriptBudget::setClock(nullptr);
        ScriptBudget::setTimeLimit(ScriptBudget::kDefaultTimeMs);
        ScriptBudget::setMemoryLimit(ScriptBudget::kDefaultMemory);
        LuaHostTest::TearDown();
    }
    // go() starts the clock.
    void addGo(KelvorLua& host) {
        host.addCallback("go", {}, [this] { running.store(true); });
    }
    // The time in milliseconds. Callbacks may also add to it directly, which lets a test spend an
    // exact amount of the budget.
    std::atomic<int64_t> fake{0};
    std::atomic<bool> running{false};
};

TEST_F(LuaHostBudget, FailingHooksAreTracedOnceEachAndMissingOnesStaySilent) {
    auto host = start("failing", R"(
        function onUpdate() error("update broke") end
        function onBeatHit() local t = nil return t.x end
        function onStepHit() error({}) end
        notAHook = 3
    )");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host->call("onUpdate", {0.016}), rt::Dynamic(KelvorLua::Function_Continue));
        EXPECT_EQ(host->call("onBeatHit"), rt::Dynamic(KelvorLua::Function_Continue));
        EXPECT_EQ(host->call("onStepHit"), rt::Dynamic(KelvorLua::Function_Continue));
        EXPECT_EQ(host->call("onPause"), rt::Dynamic(KelvorLua::Function_Continue));
        // A global that exists but is not a function counts as a failing hook, unlike onPause,
        // which is not there at all and stays silent.
        host->call("notAHook");
    }
    const std::string script = "mods/scripts/failing.lua";
    EXPECT_EQ(traced("hook \"onUpdate\" failed: " + script + ":2: update broke"), 1);
    EXPECT_EQ(traced("hook \"onBeatHit\" failed: " + script + ":3: attempt to index"), 1);
    EXPECT_EQ(traced("hook \"onStepHit\" failed: (error object is a table value)"), 1);
    EXPECT_EQ(traced("hook \"notAHook\" failed"), 1);
    EXPECT_EQ(traced("onPause"), 0);
    // Four names failed in each of three rounds, and four lines rather than twelve show that each
    // name is reported only once.
    EXPECT_EQ(traced("failed:"), 4);
    EXPECT_FALSE(host->closed());
    // Another script's failures are its own.
    auto other = start("other", "function onUpdate() error('mine') end");
    // The same hook name has already failed in the first script, so a line for this one shows that
    // the record of reported failures is kept per host.
    other->call("onUpdate");
    EXPECT_EQ(traced("Script mods/scripts/other.lua: hook \"onUpdate\" failed"), 1);
}

// A failed top-level run is reported as failed, naming the script, whatever the error value is.
TEST_F(LuaHostBudget, AFailedLoadIsReportedWhateverTheErrorValue) {
    // Lua adds a position only to text errors, and not at level 0, so the script's path has to be
    // put in front of the others. The two tables with a broken __tostring check that describing
    // the error cannot itself fail: only the type is named.
    const struct {
        const char* name;
        const char* source;
        const char* reported;
    } cases[] = {
        {"text", "error('plain')", "mods/scripts/text.lua:1: plain"},
        {"number", "error(42, 0)", "mods/scripts/number.lua: 42"},
        {"table", "error({})", "mods/scripts/table.lua: (error object is a table value)"},
        {"badtostring", "error(setmetatable({}, {__tostring = function() error('no text either') end}))",
         "mods/scripts/badtostring.lua: (error object is a table value)"},
        {"nontext", "error(setmetatable({}, {__tostring = function() return {} end}))",
         "mods/scripts/nontext.lua: (error object is a table value)"},
        {"nothing", "error()", "mods/scripts/nothing.lua: (error object is a nil value)"},
        {"fn", "error(print)", "mods/scripts/fn.lua: (error object is a function value)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        // Cleared with the alerts so that the counts below belong to this case alone.
        dir.traces.clear();
        auto host = start(c.name, c.source);
        EXPECT_TRUE(host->closed());
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], std::string("Error on .LUA script!|") + c.reported);
        EXPECT_EQ(traced(std::string("Error on .LUA script! ") + c.reported), 1);
        EXPECT_EQ(traced("loaded succesfully"), 0);
    }
}

TEST_F(LuaHostBudget, EndlessCodeIsStoppedAndItsScriptClosed) {
    // The top-level code is the host's first call: the clock may run from the start.
    running.store(true);
    // No callback can be registered before the top-level code runs, so this script cannot call go
    // itself and the clock is started for it.
    auto top = start("top", "while true do end");
    EXPECT_TRUE(top->closed());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on .LUA script!|mods/scripts/top.lua: its top-level code ran past the script time "
                         "budget of 1000 ms");
    EXPECT_EQ(traced("Error on .LUA script! mods/scripts/top.lua: its top-level code ran past"), 1);
    EXPECT_EQ(top->call("onUpdate", {0.016}), rt::Dynamic(KelvorLua::Function_Continue));

    // The cases differ in what could keep the loop alive: a pcall that catches the stop again and
    // again, a __tostring that calls itself, a pattern search that spends its time inside one
    // library call, and a metamethod run by the host's own write of a global.
    struct Case {
        const char* name;
        const char* source;
        const char* hook;  // what the message names
    } cases[] = {
        {"plain", "function onUpdate() go() local x = 0 while true do x = x + 1 end end", "hook \"onUpdate\""},
        {"caught", "function onUpdate(e) go() while true do pcall(function() while true do end end) end end",
         "hook \"onUpdate\""},
        {"text", "t = setmetatable({}, {__tostring = function(s) return tostring(s) .. '' end}) "
                 "function onUpdate() go() while true do local ok = pcall(tostring, t) end end",
         "hook \"onUpdate\""},
        {"pattern", "function onUpdate() go() return string.find(string.rep('a', 60), string.rep('a*', 30) .. 'b') end",
         "hook \"onUpdate\""},
        {"global", "function onCreate() setmetatable(_G, {__newindex = function() go() while true do end end}) end",
         "setting the global \"freshGlobal\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still while the script loads, so no time is used before the script
        // calls go.
        running.store(false);
        alerts.clear();
        auto host = start(c.name, c.source);
        ASSERT_FALSE(host->closed());
        addGo(*host);
        host->call("onCreate");
        host->call("onUpdate", {0.016});
        // In each case just one of these steps trips the budget: onUpdate in the first four, this
        // write in the last. Once the host has closed, the steps that follow must add no second
        // alert.
        host->set("freshGlobal", 1);
        EXPECT_TRUE(host->closed());
        const std::string message = "mods/scripts/" + std::string(c.name) + ".lua: " + c.hook +
                                    " ran past the script time budget of 1000 ms";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], "Error on .LUA script!|" + message);
        EXPECT_EQ(traced("Error on .LUA script! " + message), 1);
        EXPECT_EQ(host->call("onUpdate", {0.016}), rt::Dynamic(KelvorLua::Function_Continue));
    }
    // The game goes on: a new script runs its compiled loops to the end.
    running.store(false);
    // The sum of 1 to 1000000 is 1000000 * 1000001 / 2 = 500000500000. With the clock still, even
    // a long loop is within its time.
    auto fine = start("fine", "function sum() local x = 0 for i = 1, 1000000 do x = x + i end return x end");
    EXPECT_EQ(fine->call("sum"), rt::Dynamic(500000500000.0));
}

// The clock is not set running here, so time passes only in the callback, 100 ms for each tick.
TEST_F(LuaHostBudget, TheBudgetCountsTheWholeHookCallbacksIncluded) {
    auto host = start("ticks", R"(
        function run(n) for i = 1, n do tick() end return n end
    )");
    int ticks = 0;
    host->addCallback("tick", {}, [&] {
        ++ticks;
        fake.fetch_add(100);
    });
    // Ten ticks make exactly 1000 ms, which is not yet past the limit.
    EXPECT_EQ(host->call("run", {10}), rt::Dynamic(10));
    EXPECT_FALSE(host->closed());
    ticks = 0;
    EXPECT_EQ(host->call("run", {20}), rt::Dynamic(KelvorLua::Function_Continue));
    // The eleventh tick brings the hook to 1100 ms and it is stopped there. That it got so far
    // after the first call had used 1000 ms shows that each hook starts with a fresh budget.
    EXPECT_EQ(ticks, 11);
    EXPECT_TRUE(host->closed());
    EXPECT_EQ(traced("ticks.lua: hook \"run\" ran past the script time budget"), 1);
}

TEST_F(LuaHostBudget, AScriptPastTheMemoryBudgetIsClosedAndOthersGoOn) {
    // The limit is set 96 MiB above what is already in use, so the test does not depend on what
    // other scripts hold at that moment.
    ScriptBudget::setMemoryLimit(ScriptBudget::memoryInUse() + (size_t{96} << 20));
    auto keeper = start("keeper", "kept = {} function grow() kept[#kept + 1] = string.rep('k', 1000) .. #kept return #kept end");
    // Lua stores equal strings only once, so the number added at the end makes every 1 MiB string
    // a new one that really takes memory.
    auto hog = start("hog", R"(
        function onUpdate() local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 1048576) .. i end end
        function onBeatHit() return #string.rep('x', 2^30) end
    )");
    ASSERT_FALSE(hog->closed());
    EXPECT_EQ(hog->call("onUpdate", {0.016}), rt::Dynamic(KelvorLua::Function_Continue));
    EXPECT_TRUE(hog->closed());
    EXPECT_EQ(traced("Error on .LUA script! mods/scripts/hog.lua: hook \"onUpdate\" went past the script memory budget"), 1);
    ASSERT_EQ(alerts.size(), 1u);
    // Closed, it gives its memory back: the other script still grows.
    EXPECT_EQ(keeper->call("grow"), rt::Dynamic(1));
    EXPECT_FALSE(keeper->closed());

    // Here a single request for 2^30 bytes goes past the limit in one step, where the script
    // before grew piece by piece. It needs a new host because the other one is closed.
    auto rep = start("rep", "function onBeatHit() return #string.rep('x', 2^30) end");
    rep->call("onBeatHit");
    EXPECT_TRUE(rep->closed());
    EXPECT_EQ(traced("rep.lua: hook \"onBeatHit\" went past the script memory budget"), 1);
}

}  // namespace
