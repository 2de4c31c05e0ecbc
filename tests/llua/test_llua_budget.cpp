// The time and memory budgets of script states. Time comes from clocks the tests drive: one that
// moves only when a script's callback says so, one that moves at every read.
#include <lua.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>
#include <chrono>
#include <thread>

#include <time.h>
#include <string>

#include "llua/Lua_helper.h"
#include "llua/ScriptBudget.h"

namespace {

using llua::ScriptBudget;

struct BudgetTest : ::testing::Test {
    void SetUp() override {
        fake.store(0);
        ScriptBudget::setClock([this] { return fake.load(); });
        ScriptBudget::setTimeLimit(1000);
        L = ScriptBudget::newState();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        llua::Lua_helper::attach(L, &table);
        // tick(): the clock moves 100 ms; counts its calls.
        llua::Lua_helper::add_callback(L, "tick", rt::func([this] {
                                           ++ticks;
                                           fake.fetch_add(100);
                                       }));
    }
    void TearDown() override {
        if (L) ScriptBudget::closeState(L);
        ScriptBudget::setClock(nullptr);
        ScriptBudget::setTimeLimit(ScriptBudget::kDefaultTimeMs);
        ScriptBudget::setMemoryLimit(ScriptBudget::kDefaultMemory);
    }
    int run(const std::string& chunk) {
        if (luaL_loadstring(L, chunk.c_str()) != 0) return -100;
        return ScriptBudget::pcall(L, 0, 1);
    }
    std::string top() const { return lua_isstring(L, -1) ? lua_tostring(L, -1) : ""; }

    std::atomic<int64_t> fake{0};
    llua::CallbackTable table;
    lua_State* L = nullptr;
    int ticks = 0;
};

TEST_F(BudgetTest, CallbacksRunToTheLimitAndTheOneBeyondItFails) {
    ASSERT_EQ(run("for i = 1, 10 do tick() end return 'done'"), 0) << top();
    EXPECT_EQ(top(), "done");
    EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::None);
    lua_settop(L, 0);

    // Each call has its own budget; the script's own pcall cannot swallow the stop.
    ticks = 0;
    ASSERT_EQ(run("local ok = pcall(function() for i = 1, 20 do tick() end end) "
                  "for i = 1, 5 do tick() end return 'went on'"),
              LUA_ERRRUN);
    EXPECT_EQ(ticks, 11);
    EXPECT_NE(top().find(ScriptBudget::kTimeMessage), std::string::npos) << top();
    EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::Time);
    lua_settop(L, 0);

    // A state past its budget is not run again.
    lua_pushnil(L);
    EXPECT_EQ(ScriptBudget::pcall(L, 0, 1), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 1);
}

// Loops LuaJIT compiles into traces never reach a hook: the watchdog stops them anyway.
TEST_F(BudgetTest, EndlessLoopsStopCompiledOrNot) {
    ScriptBudget::setClock([this] { return fake.fetch_add(50); });
    const char* loops[] = {
        "while true do end",
        "local x = 0 while true do x = x + 1 end",
        "local t = {} local i = 0 while true do i = i + 1 t[i % 64 + 1] = {i} end",
        "while true do pcall(function() while true do end end) end",
        "local s = 'a' while true do s = tostring(#s) end",
        "repeat local n = select('#', 1, 2) until false",
        "return string.find(string.rep('a', 60), string.rep('a*', 30) .. 'b')",
        "local t = {} for i = 1, 1e4 do t[i] = i end while true do table.sort(t, function(a, b) return a > b end) end",
        "local t = setmetatable({}, {__index = function(t, k) return t[k + 1] end}) return t[1]",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        ScriptBudget::closeState(L);
        L = ScriptBudget::newState();
        luaL_openlibs(L);
        const int status = run(loop);
        EXPECT_TRUE(status == ScriptBudget::kLost || status != 0);
        // A deep recursion can fail on its own before the budget; an endless loop cannot.
        if (std::string(loop).find("__index") == std::string::npos)
            EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::Time);
    }
    // Compiled code still runs in a new state afterwards.
    ScriptBudget::closeState(L);
    L = ScriptBudget::newState();
    luaL_openlibs(L);
    ScriptBudget::setClock([this] { return fake.load(); });
    ASSERT_EQ(run("local x = 0 for i = 1, 1000000 do x = x + i end return x"), 0) << top();
    EXPECT_EQ(lua_tonumber(L, -1), 500000500000.0);
}

// All calls in one frame share the budget, of whichever state: the call that goes past it stops,
// and a call that would begin after it is skipped without marking its state, which runs again in
// the next frame. No frames at all (frame 0) gives each call a budget of its own.
TEST_F(BudgetTest, CallsOfAllStatesShareTheBudgetOfTheirFrame) {
    uint64_t frameNumber = 0;
    ScriptBudget::setFrameSource([&] { return frameNumber; });
    lua_State* other = ScriptBudget::newState();
    lua_State* third = ScriptBudget::newState();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(third, nullptr);
    for (lua_State* l : {other, third}) {
        luaL_openlibs(l);
        llua::Lua_helper::attach(l, &table);
        llua::Lua_helper::add_callback(l, "tick", rt::func([this] { fake.fetch_add(100); }));
    }
    struct Call {
        uint64_t frame;
        lua_State* state;
        int ticks;   // of 100 ms each
        int status;  // what pcall gives
        bool stopped;
    };
    const Call calls[] = {
        {0, L, 6, 0, false},     {0, L, 6, 0, false},                     // no frames: each call alone
        {1, L, 6, 0, false},     {1, other, 6, LUA_ERRRUN, true},         // two states in a frame: 1200 ms
        {1, third, 1, ScriptBudget::kSkipped, false},                     // begun past the budget
        {1, L, 1, ScriptBudget::kSkipped, false},
        {2, third, 6, 0, false}, {2, L, 4, 0, false},                     // 1000 ms: just within
        {2, L, 1, ScriptBudget::kSkipped, false},
        {3, L, 6, 0, false},     {3, L, 6, LUA_ERRRUN, true},             // one state twice in a frame
    };
    // Frame 3 comes long after the first two: three frames held past half the budget close
    // together would stop the costliest state (the next test).
    const int64_t pause = (ScriptBudget::kHitchApart + 1) * 1000;
    int i = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(i++);
        if (c.frame == 3 && frameNumber != 3) fake.fetch_add(pause);
        frameNumber = c.frame;
        const std::string chunk = "for i = 1, " + std::to_string(c.ticks) + " do tick() end return 'done'";
        ASSERT_EQ(luaL_loadstring(c.state, chunk.c_str()), 0);
        const int64_t before = fake.load();
        const int status = ScriptBudget::pcall(c.state, 0, 1);
        EXPECT_EQ(status, c.status) << (lua_isstring(c.state, -1) ? lua_tostring(c.state, -1) : "");
        EXPECT_EQ(ScriptBudget::exceeded(c.state), c.stopped ? ScriptBudget::Exceeded::Time : ScriptBudget::Exceeded::None);
        if (c.status == ScriptBudget::kSkipped) {
            EXPECT_EQ(fake.load(), before) << "a skipped call runs nothing";
            ASSERT_EQ(lua_gettop(c.state), 1);
            EXPECT_STREQ(lua_tostring(c.state, -1), ScriptBudget::kFrameMessage);
        }
        lua_settop(c.state, 0);
    }
    // The stop came at the first tick past the limit: the second call of frame 1 ran 5 of its 6.
    EXPECT_EQ(fake.load(), pause + 100 * (6 * 2 + 6 + 5 + 6 + 4 + 6 + 5));
    ScriptBudget::setFrameSource(nullptr);
    ScriptBudget::closeState(other);
    ScriptBudget::closeState(third);
}

// Scripts that each keep within the budget but hold the song, frame after frame of a game that
// itself takes 17 ms a frame on the budget clock: the costliest is stopped once its call returns,
// and for the load of the window as many of the next costliest with it as the rest need to fit
// (their next calls are refused); a script only a little slow is never stopped, nor one slow only
// while it loads. A shape gives the milliseconds each state's call takes in a frame.
TEST_F(BudgetTest, ScriptsThatHoldTheSongAreStoppedCostliestFirstUntilTheRestFit) {
    using Shape = std::function<int32_t(int state, uint64_t frame, int64_t now)>;
    using E = ScriptBudget::Exceeded;
    struct Case {
        const char* name;
        int states;
        Shape shape;
        E stoppedBy;       // Load: Hitch too, when each frame is held past half the budget
        int stopped;       // how many are stopped: the first ones, in their order
        int64_t notBefore;  // on the budget clock
        int64_t by;
    };
    const Case cases[] = {
        {"470 ms every frame", 1, [](int, uint64_t, int64_t) { return 470; }, E::Load, 1, 3000, 4000},
        {"six of 160 ms every frame", 6, [](int, uint64_t, int64_t) { return 160; }, E::Load, 6, 1500, 8000},
        {"300, 200 and 100 ms every frame", 3, [](int state, uint64_t, int64_t) { return 300 - 100 * state; }, E::Load,
         3, 1500, 8000},
        {"300 ms beside a small one", 2, [](int state, uint64_t, int64_t) { return state == 0 ? 300 : 3; }, E::Load, 1,
         3000, 4000},
        {"300 ms every 4th frame", 1, [](int, uint64_t frame, int64_t) { return frame % 4 == 0 ? 300 : 0; }, E::Load, 1,
         3000, 5000},
        // A hitch every 400 frames: every 7.7 s; stopped at the third, not the second.
        {"900 ms every 7.7 s", 1, [](int, uint64_t frame, int64_t) { return frame % 400 == 0 ? 900 : 0; }, E::Hitch, 1,
         2 * 7700, 3 * 7700 + 100},
        // The costliest's call came before the third hitch was one: it is stopped after its next
        // call that takes time, the fourth.
        {"three of 300 ms together every 7.7 s", 3, [](int state, uint64_t frame, int64_t) {
             return frame % 400 == 0 ? 302 - state : 0;
         }, E::Hitch, 1, 3 * 7700 + 100, 4 * 7700 + 100},
        {"3 ms every frame", 1, [](int, uint64_t, int64_t) { return 3; }, E::None, 0, 0, 0},
        {"200 ms once", 1, [](int, uint64_t frame, int64_t) { return frame == 30 ? 200 : 0; }, E::None, 0, 0, 0},
        {"400 ms a frame for 2 s of loading", 1, [](int, uint64_t, int64_t now) { return now < 2000 ? 400 : 2; },
         E::None, 0, 0, 0},
        // Together they hold every frame at 617 ms: the hitches stop the first, the window's load
        // the rest at once, within a few seconds rather than one a frame.
        {"thirty of 20 ms every frame", 30, [](int, uint64_t, int64_t) { return 20; }, E::Load, 30, 1000, 4500},
        // Only the costliest go: the five of 3 ms and the game fit once the ten of 30 ms are gone.
        {"ten of 30 ms beside five of 3 ms", 15, [](int state, uint64_t, int64_t) { return state < 10 ? 30 : 3; },
         E::Load, 10, 1000, 4500},
    };
    uint64_t frameNumber = 0;
    ScriptBudget::setFrameSource([&] { return frameNumber; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.store(0);
        ScriptBudget::setClock([this] { return fake.load(); });
        frameNumber = 0;
        std::vector<lua_State*> states;
        for (int i = 0; i < c.states; ++i) {
            lua_State* l = ScriptBudget::newState();
            ASSERT_NE(l, nullptr);
            luaL_openlibs(l);
            llua::Lua_helper::attach(l, &table);
            llua::Lua_helper::add_callback(
                l, "spend", llua::Callback{{llua::whole()}, rt::func([this](int32_t ms) { fake.fetch_add(ms); }), true});
            ASSERT_EQ(luaL_dostring(l, "function onUpdate(ms) spend(ms) end"), 0);
            states.push_back(l);
        }
        std::vector<int64_t> stoppedAt(states.size(), -1);
        uint64_t lastStop = 0;  // the frame in which a call returned and stopped its state
        // The song plays 40 s of the budget clock; each frame every state still running gets its hook.
        while (fake.load() < 40000) {
            ++frameNumber;
            fake.fetch_add(17);
            int stops = 0;
            for (std::size_t i = 0; i < states.size(); ++i) {
                lua_State* l = states[i];
                if (stoppedAt[i] >= 0) continue;
                const bool stoppedBefore = ScriptBudget::exceeded(l) != E::None;
                lua_getglobal(l, "onUpdate");
                lua_pushinteger(l, c.shape(int(i), frameNumber, fake.load()));
                const int64_t before = fake.load();
                const int status = ScriptBudget::pcall(l, 1, 0);
                lua_settop(l, 0);
                if (ScriptBudget::exceeded(l) == E::None) {
                    ASSERT_EQ(status, 0);
                    continue;
                }
                if (stoppedBefore) {
                    // Stopped with the costliest, in this frame or (coming before it) the one before.
                    EXPECT_EQ(ScriptBudget::exceeded(l), E::Load) << i;
                    EXPECT_EQ(status, LUA_ERRRUN) << i;
                    EXPECT_EQ(fake.load(), before) << "a refused call runs nothing";
                    EXPECT_LE(frameNumber - lastStop, 1u) << i;
                    stoppedAt[i] = fake.load();
                    continue;
                }
                EXPECT_EQ(status, 0) << "stopped once its call returned";
                lastStop = frameNumber;
                // Frames each held past half the budget stop at the third of them; the rest of a
                // slow song at the window's end.
                const E by = ScriptBudget::exceeded(l);
                EXPECT_TRUE(by == c.stoppedBy || (c.stoppedBy == E::Load && by == E::Hitch)) << i << " " << int(by);
                stoppedAt[i] = fake.load();
                ++stops;
                // Its next call is refused.
                lua_getglobal(l, "onUpdate");
                lua_pushinteger(l, 0);
                EXPECT_EQ(ScriptBudget::pcall(l, 1, 0), LUA_ERRRUN);
                lua_settop(l, 0);
            }
            EXPECT_LE(stops, 1) << "one at a time, frame " << frameNumber;
        }
        for (int i = 0; i < int(states.size()); ++i) {
            if (i < c.stopped) {
                EXPECT_GE(stoppedAt[i], c.notBefore) << i;
                EXPECT_LE(stoppedAt[i], c.by) << i;
                // Of states that cost the same, any may be the one whose call stops the rest.
                if (i > 0 && c.shape(i - 1, 1, 0) > c.shape(i, 1, 0))
                    EXPECT_GE(stoppedAt[i], stoppedAt[i - 1]) << "the costliest first";
            } else {
                EXPECT_EQ(stoppedAt[i], -1) << i << " fits and runs on";
            }
        }
        for (lua_State* l : states) ScriptBudget::closeState(l);
    }
    ScriptBudget::setFrameSource(nullptr);
}

// A frame's spending was counted on its clock: a new clock (a test's own, or the real ones back)
// starts the frame's budget again, even within the same frame number.
TEST_F(BudgetTest, ANewClockStartsTheFramesBudgetAgain) {
    ScriptBudget::setFrameSource([] { return uint64_t(7); });
    ASSERT_EQ(run("for i = 1, 6 do tick() end return 'done'"), 0) << top();
    lua_settop(L, 0);
    fake.store(0);
    ScriptBudget::setClock([this] { return fake.load(); });
    // 600 ms counted on the old clock would leave 400 of this one's budget: the call would stop.
    EXPECT_EQ(run("for i = 1, 6 do tick() end return 'done'"), 0) << top();
    EXPECT_EQ(ticks, 12);
    ScriptBudget::setFrameSource(nullptr);
}

// On the real clocks only the script thread's own CPU time counts: a callback that waits (a file
// read, a machine busy with other work) stops no script, while a loop that spins still stops.
TEST_F(BudgetTest, OnTheRealClocksWaitingIsNotSpendingButSpinningIs) {
    ScriptBudget::setClock(nullptr);
    ScriptBudget::setTimeLimit(50);
    llua::Lua_helper::add_callback(L, "wait", rt::func([] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }));
    ASSERT_EQ(run("wait() wait() return 'done'"), 0) << top();
    EXPECT_EQ(top(), "done");
    EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::None);
    lua_settop(L, 0);

    const int status = run("local x = 0 while true do x = x + 1 end");
    EXPECT_TRUE(status == ScriptBudget::kLost || status != 0);
    EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::Time);
}

// What a callback does counts in full on the real clocks too: a callback that works past the
// budget stops its script as it returns, and a loop of shorter ones stops once they add up.
TEST_F(BudgetTest, OnTheRealClocksACallbacksOwnWorkCountsInFull) {
    ScriptBudget::setClock(nullptr);
    ScriptBudget::setTimeLimit(100);
    // Burns `ms` of this thread's own CPU time, however loaded the machine is.
    const auto spin = [](int ms) {
        const auto cpuMs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
        };
        const int64_t until = cpuMs() + ms;
        while (cpuMs() < until) {
        }
    };
    int loads = 0;
    llua::Lua_helper::add_callback(L, "load", rt::func([&] { spin(150); ++loads; }));
    llua::Lua_helper::add_callback(L, "step", rt::func([&] { spin(20); ++ticks; }));
    EXPECT_EQ(run("load() load() return 'loaded'"), LUA_ERRRUN);
    EXPECT_EQ(loads, 1) << "stopped as the first load returned";
    EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::Time);

    ScriptBudget::closeState(L);
    L = ScriptBudget::newState();
    luaL_openlibs(L);
    llua::Lua_helper::attach(L, &table);
    llua::Lua_helper::add_callback(L, "step", rt::func([&] { spin(20); ++ticks; }));
    EXPECT_NE(run("while true do step() end"), 0);
    EXPECT_EQ(ScriptBudget::exceeded(L), ScriptBudget::Exceeded::Time);
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 8) << "each step counted whole";
}

TEST_F(BudgetTest, AllocationsPastTheMemoryLimitFailAndCloseGivesItBack) {
    const size_t before = ScriptBudget::memoryInUse();
    ScriptBudget::setMemoryLimit(before + (size_t{32} << 20));
    const char* hogs[] = {
        "local t = {} for i = 1, 1e6 do t[i] = string.rep('x', 1048576) .. i end",
        "return #string.rep('x', 2^30)",
        "local t = {} for i = 1, 1e9 do t[i] = i end",
        "local s = 'x' while true do s = s .. s end",
    };
    for (const char* hog : hogs) {
        SCOPED_TRACE(hog);
        lua_State* hungry = ScriptBudget::newState();
        ASSERT_NE(hungry, nullptr);
        luaL_openlibs(hungry);
        ASSERT_EQ(luaL_loadstring(hungry, hog), 0);
        EXPECT_EQ(ScriptBudget::pcall(hungry, 0, 1), ScriptBudget::kLost) << "left at once, not through LuaJIT's error";
        EXPECT_EQ(ScriptBudget::exceeded(hungry), ScriptBudget::Exceeded::Memory);
        EXPECT_LE(ScriptBudget::memoryInUse(), ScriptBudget::memoryLimit());
        ScriptBudget::closeState(hungry);
        EXPECT_EQ(ScriptBudget::memoryInUse(), before);
    }
    // The budget counts every state: the one already open still gets what is left.
    ASSERT_EQ(run("local t = {} for i = 1, 1000 do t[i] = {} end return #t"), 0) << top();
    EXPECT_EQ(lua_tonumber(L, -1), 1000);
}

}  // namespace
