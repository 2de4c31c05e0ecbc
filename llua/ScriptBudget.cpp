#include "llua/ScriptBudget.h"

#include <lua.hpp>

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace llua {

const char* const ScriptBudget::kTimeMessage = "script ran past its time budget";
const char* const ScriptBudget::kFrameMessage = "the scripts of this frame ran past their time budget";

namespace {

// What one budgeted state holds and which budget it went past, and LuaJIT's own allocator, which
// does the allocating (it is quicker with Lua's many small blocks than the C library's).
struct BudgetAccount {
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    int64_t used = 0;  // blocks made before the account was set up are freed through it too
    volatile sig_atomic_t overTime = 0;
    bool overMemory = false;
    // What the state's outermost calls took of the frame numbered `frame`.
    uint64_t frame = 0;
    int64_t frameTime = 0;
    // What it took of the hitches (frames all scripts held past half the budget) of the run
    // numbered `hitchRun`.
    uint64_t hitchRun = 0;
    int64_t hitchTime = 0;
    // What it took in each slot of the load window (budgetLoad).
    int64_t slotId[ScriptBudget::kLoadSlots];
    int64_t slotTime[ScriptBudget::kLoadSlots] = {};
    // Stopped for holding frames rather than for one call: Hitch or Load.
    ScriptBudget::Exceeded overLoad = ScriptBudget::Exceeded::None;

    BudgetAccount() { std::fill(std::begin(slotId), std::end(slotId), -1); }
};

size_t budgetMemoryLimit = ScriptBudget::kDefaultMemory;
int64_t budgetMemoryUsed = 0;
std::atomic<int64_t> budgetTimeLimit{ScriptBudget::kDefaultTimeMs};

// The clock; replaced ones stay alive, since the watchdog may be reading one as it is replaced.
std::atomic<ScriptBudget::Clock*> budgetClock{nullptr};
std::mutex budgetClockMutex;
std::vector<std::unique_ptr<ScriptBudget::Clock>> budgetRetiredClocks;
// Read by the script thread only.
ScriptBudget::FrameSource budgetFrames_;
// Time all states' outermost calls have taken in the frame numbered budgetFrame, on both clocks.
uint64_t budgetFrame = 0;
int64_t budgetFrameWall = 0;
int64_t budgetFrameCpu = 0;
// Every budgeted state's account: the costliest of them is the one a slow song stops.
std::vector<BudgetAccount*> budgetAccounts;

// What the scripts took of the game's time over the last few seconds, in slots of a twelfth of
// the window each: their time, the frames begun, and the time of states closed since (their time
// is taken out, and the game's time is as much shorter without them).
struct BudgetLoadSlot {
    int64_t id = -1;
    int64_t scripts = 0;
    int64_t gone = 0;
    int64_t frames = 0;
};
struct BudgetLoad {
    BudgetLoadSlot slots[ScriptBudget::kLoadSlots];
    int64_t since = -1;        // when the window began to fill (-1: not yet)
    bool heavy = false;        // the scripts held the game over the window when this frame began
    // The run of hitches: its number, how many so far, when the last one ended, whether budgetFrame is one.
    uint64_t hitchRun = 0;
    int hitches = 0;
    int64_t hitchAt = 0;
    bool frameHitch = false;
};
BudgetLoad budgetLoad;

// One pcall() on the stack of the script thread. Only that thread and its signal handler touch
// these.
struct BudgetFrame {
    lua_State* state;
    BudgetAccount* account;
    int native;  // native depth when the call began
    sigjmp_buf escape;
};
constexpr int kBudgetFrames = 512;
BudgetFrame budgetFrames[kBudgetFrames];
volatile sig_atomic_t budgetFrameCount = 0;
volatile sig_atomic_t budgetNative = 0;
volatile sig_atomic_t budgetExpired = 0;
// Set while LuaJIT's allocator runs: its arena is not to be left half changed.
volatile sig_atomic_t budgetAllocating = 0;

// How a pcall() was left from inside: the time budget's signal, or the memory budget.
constexpr int kEscapeTime = 1;
constexpr int kEscapeMemory = 2;

// The innermost call runs this state with no native code between: leaving it for its pcall()
// skips no C++ frame, and no outer call stands on the state.
bool budgetCanLeave(const BudgetAccount* account) {
    if (budgetFrameCount == 0) return false;
    const BudgetFrame& top = budgetFrames[budgetFrameCount - 1];
    if (top.native != budgetNative || top.account != account) return false;
    for (int i = 0; i + 1 < budgetFrameCount; ++i)
        if (budgetFrames[i].state == top.state) return false;
    return true;
}

// Only the running script's code is held to the limit: what the game pushes between calls (names,
// arguments), or into another state from a callback, must not fail, as an error outside a
// protected call ends the program.
// LuaJIT's compiled code does not survive an allocation failing under it (it faults a few
// allocations later), so a script past the limit is left at once through its pcall(), which
// gives kLost; only where native code stands between (a callback pushing its result) does the
// allocation fail, for LuaJIT to raise "not enough memory" from the interpreter.
void* budgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* account = static_cast<BudgetAccount*>(ud);
    const int64_t old = ptr ? int64_t(osize) : 0;
    const int64_t grow = int64_t(nsize) - old;
    if (budgetFrameCount > 0 && grow > 0 && budgetFrames[budgetFrameCount - 1].account == account &&
        (nsize > budgetMemoryLimit || budgetMemoryUsed + grow > int64_t(budgetMemoryLimit))) {
        account->overMemory = true;
        if (budgetCanLeave(account)) siglongjmp(budgetFrames[budgetFrameCount - 1].escape, kEscapeMemory);
        return nullptr;
    }
    budgetAllocating = 1;
    void* block = account->inner(account->innerData, ptr, osize, nsize);
    budgetAllocating = 0;
    if (!block && nsize > 0) {
        account->overMemory = account->overMemory || grow > 0;
        return nullptr;
    }
    account->used += grow;
    budgetMemoryUsed += grow;
    return block;
}

BudgetAccount* budgetAccountOf(lua_State* l) {
    void* ud = nullptr;
    return lua_getallocf(l, &ud) == &budgetAlloc ? static_cast<BudgetAccount*>(ud) : nullptr;
}

// Odd while an outermost call runs; the watchdog tags its signal with it, so a late signal never
// hits a later call.
std::atomic<uint64_t> budgetGeneration{0};
std::atomic<int64_t> budgetStart{0};
// The script thread: set by it at each outermost call, read by the watchdog to signal it.
std::atomic<pthread_t> budgetThread{};
// The script thread's own CPU clock and its reading at the start of the outermost call.
std::atomic<clockid_t> budgetCpuClock{CLOCK_THREAD_CPUTIME_ID};
std::atomic<int64_t> budgetCpuStart{0};

int64_t budgetMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool budgetClockDriven() { return budgetClock.load(std::memory_order_acquire) != nullptr; }

int64_t budgetCpuNow() { return budgetMs(budgetCpuClock.load(std::memory_order_relaxed)); }

// The budget is spent once the call has run past the limit on the budget's clock and, unless a
// test drives that clock, also in the script thread's own CPU time: time the thread spent
// waiting (a machine busy with other work, a callback reading a file) holds no script to account.
// What a callback does counts in full: a frame is held as long by the game's work a script asks
// for as by the script's own.
// The cheap clock is read first, so a call within its budget costs no CPU clock read.
bool budgetSpent() {
    const int64_t limit = budgetTimeLimit.load(std::memory_order_relaxed);
    if (ScriptBudget::now() - budgetStart.load(std::memory_order_relaxed) <= limit) return false;
    if (budgetClockDriven()) return true;
    return budgetCpuNow() - budgetCpuStart.load(std::memory_order_relaxed) > limit;
}

// Code a script may be left from: executable memory no file backs (LuaJIT's machine code) and
// LuaJIT's own library (its library functions: a string pattern can backtrack for hours inside
// one). The watchdog fills this from /proc/self/maps before it signals.
constexpr int kBudgetRanges = 64;
std::atomic<uintptr_t> budgetCodeLow[kBudgetRanges];
std::atomic<uintptr_t> budgetCodeHigh[kBudgetRanges];
std::atomic<int> budgetCodeCount{0};

void budgetReadCodeRanges() {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return;
    char line[512];
    int n = 0;
    while (n < kBudgetRanges && std::fgets(line, sizeof line, maps)) {
        unsigned long low = 0, high = 0, inode = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %n", &low, &high, perms, &inode, &pathAt) < 4) continue;
        const bool named = pathAt > 0 && line[pathAt] != '\n' && line[pathAt] != '\0';
        const bool luajit = named && std::strstr(line + pathAt, "/libluajit") != nullptr;
        if (perms[2] != 'x' || (!luajit && (inode != 0 || named))) continue;
        budgetCodeLow[n].store(low, std::memory_order_relaxed);
        budgetCodeHigh[n].store(high, std::memory_order_relaxed);
        ++n;
    }
    std::fclose(maps);
    budgetCodeCount.store(n, std::memory_order_release);
}

bool budgetInCompiledCode(uintptr_t pc) {
    const int n = budgetCodeCount.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (pc >= budgetCodeLow[i].load(std::memory_order_relaxed) && pc < budgetCodeHigh[i].load(std::memory_order_relaxed))
            return true;
    return false;
}

void budgetHook(lua_State* l, lua_Debug*) {
    lua_pushstring(l, ScriptBudget::kTimeMessage);
    lua_error(l);
}

// The budget is spent: every state on the stack fails from its next instruction on.
// Runs on the script thread (its signal handler included).
void budgetExpire() {
    budgetExpired = 1;
    for (int i = 0; i < budgetFrameCount; ++i) {
        if (budgetFrames[i].account) budgetFrames[i].account->overTime = 1;
        lua_sethook(budgetFrames[i].state, &budgetHook, LUA_MASKCOUNT, 1);
    }
}

void budgetOnSignal(int, siginfo_t* info, void* context) {
    const auto generation = uint64_t(reinterpret_cast<uintptr_t>(info->si_value.sival_ptr));
    if (budgetFrameCount == 0 || generation != budgetGeneration.load(std::memory_order_relaxed)) return;
    if (!budgetExpired) {
        budgetExpire();
        return;
    }
    // Still running after the hooks were set: perhaps in a compiled loop no hook reaches.
    BudgetFrame& top = budgetFrames[budgetFrameCount - 1];
    if (top.native != budgetNative) return;
    // A state an outer call also runs would be left under that call's feet.
    for (int i = 0; i + 1 < budgetFrameCount; ++i)
        if (budgetFrames[i].state == top.state) return;
    const auto pc = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    if (!budgetAllocating && budgetInCompiledCode(pc)) siglongjmp(top.escape, kEscapeTime);
}

int budgetSignal() { return SIGRTMIN + 5; }

void budgetWatch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const uint64_t generation = budgetGeneration.load(std::memory_order_acquire);
        if ((generation & 1) == 0) continue;
        if (!budgetSpent()) continue;
        if (budgetGeneration.load(std::memory_order_acquire) != generation) continue;
        budgetReadCodeRanges();
        sigval value;
        value.sival_ptr = reinterpret_cast<void*>(uintptr_t(generation));
        pthread_sigqueue(budgetThread.load(std::memory_order_acquire), budgetSignal(), value);
    }
}

void budgetStartWatchdog() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = &budgetOnSignal;
        // No deferral: the handler may leave by siglongjmp to a point saved without the mask.
        action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(budgetSignal(), &action, nullptr);
        std::thread(&budgetWatch).detach();
    });
}

int64_t budgetLimit() { return budgetTimeLimit.load(std::memory_order_relaxed); }

// What the scripts took of budgetFrame so far: on a driven clock its time, else the lesser of the
// wall and CPU times (time the thread spent waiting holds no script to account).
int64_t budgetFrameTime() { return budgetClockDriven() ? budgetFrameWall : std::min(budgetFrameWall, budgetFrameCpu); }

int64_t budgetSlotMs() { return std::max<int64_t>(1, ScriptBudget::kLoadWindow * budgetLimit() / ScriptBudget::kLoadSlots); }
int64_t budgetSlotId(int64_t now) { return std::max<int64_t>(0, now) / budgetSlotMs(); }
int budgetSlotIndex(int64_t id) { return int(id % ScriptBudget::kLoadSlots); }
// A slot numbered `id` is among the newest `count` slots at `now`.
bool budgetSlotRecent(int64_t id, int64_t now, int count) {
    const int64_t current = budgetSlotId(now);
    return id >= 0 && id <= current && id > current - count;
}

BudgetLoadSlot& budgetLoadSlot(int64_t now) {
    const int64_t id = budgetSlotId(now);
    BudgetLoadSlot& slot = budgetLoad.slots[budgetSlotIndex(id)];
    if (slot.id != id) slot = BudgetLoadSlot{id, 0, 0, 0};
    return slot;
}

int64_t budgetAccountWindow(const BudgetAccount& account, int64_t now) {
    int64_t sum = 0;
    for (int i = 0; i < ScriptBudget::kLoadSlots; ++i)
        if (budgetSlotRecent(account.slotId[i], now, ScriptBudget::kLoadSlots)) sum += account.slotTime[i];
    return sum;
}

// The state will not run again: its time leaves the window, and the frames it was in are as much
// shorter, so the others are judged as if it had never run.
void budgetLoadForget(BudgetAccount& account) {
    for (int i = 0; i < ScriptBudget::kLoadSlots; ++i) {
        BudgetLoadSlot& slot = budgetLoad.slots[i];
        if (slot.id == account.slotId[i]) {
            slot.scripts -= account.slotTime[i];
            slot.gone += account.slotTime[i];
        }
        account.slotTime[i] = 0;
    }
    account.hitchTime = 0;
}

// The newest `count` slots of the window: the scripts took more than half of the game's time
// (without the states closed since) and its frames were longer than 1/kLoadFramePart of the
// budget on average.
bool budgetLoadHeavy(int64_t now, int count) {
    const int64_t first = (budgetSlotId(now) - count + 1) * budgetSlotMs();
    int64_t scripts = 0, gone = 0, frames = 0;
    for (const BudgetLoadSlot& slot : budgetLoad.slots)
        if (budgetSlotRecent(slot.id, now, count)) {
            scripts += slot.scripts;
            gone += slot.gone;
            frames += slot.frames;
        }
    const int64_t game = now - std::max(first, budgetLoad.since) - gone;
    return game > 0 && scripts * 2 > game && game * ScriptBudget::kLoadFramePart > budgetLimit() * std::max<int64_t>(frames, 1);
}

// A new frame begins: the one before counts as begun in the window, and the window says whether
// the scripts held the game in all of it and in its newest third (a burst of work that is over,
// as a mod's loading, stops nothing).
void budgetFrameBegins(uint64_t frame) {
    const int64_t now = ScriptBudget::now();
    budgetLoad.heavy = false;
    budgetLoad.frameHitch = false;
    if (frame == 0) return;
    if (budgetLoad.since < 0) budgetLoad.since = now;
    budgetLoadSlot(now).frames += budgetFrame != 0 && frame > budgetFrame ? int64_t(frame - budgetFrame) : 1;
    if (now - budgetLoad.since < ScriptBudget::kLoadWindow * budgetLimit()) return;
    budgetLoad.heavy = budgetLoadHeavy(now, ScriptBudget::kLoadSlots) && budgetLoadHeavy(now, ScriptBudget::kLoadSlots / 3);
}

// What all states have already spent of this frame's budget, on the wall and CPU clocks (none
// outside frames: the call has a budget of its own).
void budgetFrameSpent(int64_t& wall, int64_t& cpu) {
    const uint64_t frame = budgetFrames_ ? budgetFrames_() : 0;
    if (budgetFrame != frame) {
        budgetFrameBegins(frame);
        budgetFrame = frame;
        budgetFrameWall = budgetFrameCpu = 0;
    }
    wall = budgetFrameWall;
    cpu = budgetFrameCpu;
}

void budgetHitchAdd(BudgetAccount& account, int64_t time) {
    if (account.hitchRun != budgetLoad.hitchRun) {
        account.hitchRun = budgetLoad.hitchRun;
        account.hitchTime = 0;
    }
    account.hitchTime += time;
}

// A frame all scripts together hold past half the budget is a hitch; in a run of them, each
// within kHitchApart budgets' time of the one before, what each state took of them is counted.
void budgetCountHitch(BudgetAccount& account, int64_t now, int64_t time) {
    if (budgetLoad.frameHitch) {
        budgetHitchAdd(account, time);
        return;
    }
    if (budgetFrameTime() * 2 <= budgetLimit()) return;
    budgetLoad.frameHitch = true;
    const int64_t apart = now - budgetLoad.hitchAt;
    if (budgetLoad.hitches == 0 || apart < 0 || apart > ScriptBudget::kHitchApart * budgetLimit()) {
        ++budgetLoad.hitchRun;
        budgetLoad.hitches = 0;
    }
    ++budgetLoad.hitches;
    budgetLoad.hitchAt = now;
    for (BudgetAccount* other : budgetAccounts)
        if (other->frame == budgetFrame) budgetHitchAdd(*other, other->frameTime);
}

// The state still running that cost most: of the hitches of this run, or of the load window.
BudgetAccount* budgetCostliest(ScriptBudget::Exceeded why, int64_t now) {
    BudgetAccount* costliest = nullptr;
    int64_t most = 0;
    for (BudgetAccount* account : budgetAccounts) {
        if (account->overTime || account->overMemory || account->overLoad != ScriptBudget::Exceeded::None) continue;
        const int64_t cost = why == ScriptBudget::Exceeded::Hitch
                                 ? (account->hitchRun == budgetLoad.hitchRun ? account->hitchTime : 0)
                                 : budgetAccountWindow(*account, now);
        if (cost > most) {
            most = cost;
            costliest = account;
        }
    }
    return costliest;
}

// The scripts hold the song: the costliest is stopped once a call of it that took time returns
// (the line then names what made it slow, not a global the game set), one at a time, and the rest
// are judged again from the next frame on, without it.
void budgetStopCostliest(BudgetAccount& account, int64_t now) {
    ScriptBudget::Exceeded why = ScriptBudget::Exceeded::None;
    if (budgetLoad.hitches >= ScriptBudget::kHitchFrames && now - budgetLoad.hitchAt <= ScriptBudget::kHitchApart * budgetLimit())
        why = ScriptBudget::Exceeded::Hitch;
    else if (budgetLoad.heavy)
        why = ScriptBudget::Exceeded::Load;
    if (why == ScriptBudget::Exceeded::None || budgetCostliest(why, now) != &account) return;
    account.overLoad = why;
    budgetLoadForget(account);
    // A slow song of many scripts: as many more of the costliest as the rest need to fit go with it,
    // rather than one a frame while the player waits (their next calls are refused).
    if (why == ScriptBudget::Exceeded::Load)
        while (budgetLoadHeavy(now, ScriptBudget::kLoadSlots) && budgetLoadHeavy(now, ScriptBudget::kLoadSlots / 3)) {
            BudgetAccount* next = budgetCostliest(why, now);
            if (!next) break;
            next->overLoad = why;
            budgetLoadForget(*next);
        }
    budgetLoad.heavy = false;
    budgetLoad.hitches = 0;
    ++budgetLoad.hitchRun;
}

// The outermost call ends: what the budget counted of it is added to the frame's spending, to its
// state's and to the load window, and a state that holds the song is stopped.
void budgetFrameRecord(BudgetAccount* account) {
    if (budgetFrame == 0) return;
    const int64_t now = ScriptBudget::now();
    const int64_t wall = std::max<int64_t>(0, now - budgetStart.load(std::memory_order_relaxed));
    const int64_t cpu =
        budgetClockDriven() ? 0 : std::max<int64_t>(0, budgetCpuNow() - budgetCpuStart.load(std::memory_order_relaxed));
    const int64_t time = std::max<int64_t>(
        0, budgetClockDriven() ? wall - budgetFrameWall : std::min(wall - budgetFrameWall, cpu - budgetFrameCpu));
    budgetFrameWall = wall;
    budgetFrameCpu = cpu;
    if (!account) return;
    if (account->frame != budgetFrame) {
        account->frame = budgetFrame;
        account->frameTime = 0;
    }
    account->frameTime += time;
    budgetLoadSlot(now).scripts += time;
    const int64_t id = budgetSlotId(now);
    const int at = budgetSlotIndex(id);
    if (account->slotId[at] != id) {
        account->slotId[at] = id;
        account->slotTime[at] = 0;
    }
    account->slotTime[at] += time;
    budgetCountHitch(*account, now, time);
    if (time > 0 && account->overLoad == ScriptBudget::Exceeded::None && !account->overTime && !account->overMemory)
        budgetStopCostliest(*account, now);
}

// A new clock or limit: what was counted on the old one means nothing on it.
void budgetLoadReset() {
    budgetLoad = BudgetLoad{};
    for (BudgetAccount* account : budgetAccounts) {
        account->frame = 0;
        account->frameTime = account->hitchTime = 0;
        account->hitchRun = 0;
        for (int i = 0; i < ScriptBudget::kLoadSlots; ++i) account->slotId[i] = -1;
    }
}

// The clocks of an outermost call (or work) start where the frame's spending stands.
void budgetStartClocks() {
    int64_t spentWall = 0, spentCpu = 0;
    budgetFrameSpent(spentWall, spentCpu);
    budgetStart.store(ScriptBudget::now() - spentWall, std::memory_order_relaxed);
    if (!budgetClockDriven()) {
        clockid_t cpu = CLOCK_THREAD_CPUTIME_ID;
        if (pthread_getcpuclockid(budgetThread.load(std::memory_order_relaxed), &cpu) != 0) cpu = CLOCK_MONOTONIC_COARSE;
        budgetCpuClock.store(cpu, std::memory_order_relaxed);
        budgetCpuStart.store(budgetMs(cpu) - spentCpu, std::memory_order_relaxed);
    }
}

void budgetArm() {
    budgetStartWatchdog();
    budgetThread.store(pthread_self(), std::memory_order_release);
    budgetExpired = 0;
    budgetStartClocks();
    budgetGeneration.fetch_add(1, std::memory_order_release);
}

// Work (ScriptBudget::Work) is being timed.
bool budgetWorking = false;

void budgetDisarm() {
    budgetGeneration.fetch_add(1, std::memory_order_release);
    budgetExpired = 0;
}

// Replaces the call's function and arguments with an error message.
int budgetRefuse(lua_State* l, int nargs, const char* message, int status) {
    lua_pop(l, nargs + 1);
    lua_pushstring(l, message);
    return status;
}

}  // namespace

void ScriptBudget::setClock(Clock clock) {
    std::lock_guard lock(budgetClockMutex);
    Clock* fresh = clock ? new Clock(std::move(clock)) : nullptr;
    if (fresh) budgetRetiredClocks.emplace_back(fresh);
    budgetClock.store(fresh, std::memory_order_release);
    // What the frame has spent was read on the clock before: on this one it means nothing.
    budgetFrame = 0;
    budgetFrameWall = budgetFrameCpu = 0;
    budgetLoadReset();
}

void ScriptBudget::setFrameSource(FrameSource frames) { budgetFrames_ = std::move(frames); }

int64_t ScriptBudget::now() {
    if (Clock* clock = budgetClock.load(std::memory_order_acquire)) return (*clock)();
    // The coarse clock is read without entering the kernel; its few milliseconds of resolution
    // are nothing beside the budget.
    return budgetMs(CLOCK_MONOTONIC_COARSE);
}

void ScriptBudget::setTimeLimit(int64_t ms) {
    budgetTimeLimit.store(ms > 0 ? ms : kDefaultTimeMs);
    // The window's slots are parts of the limit.
    budgetLoadReset();
}
int64_t ScriptBudget::timeLimit() { return budgetTimeLimit.load(); }
void ScriptBudget::setMemoryLimit(size_t bytes) { budgetMemoryLimit = bytes > 0 ? bytes : kDefaultMemory; }
size_t ScriptBudget::memoryLimit() { return budgetMemoryLimit; }
size_t ScriptBudget::memoryInUse() { return size_t(std::max<int64_t>(budgetMemoryUsed, 0)); }

lua_State* ScriptBudget::newState() {
    lua_State* l = luaL_newstate();
    if (!l) return nullptr;
    auto* account = new BudgetAccount;
    account->inner = lua_getallocf(l, &account->innerData);
    lua_setallocf(l, &budgetAlloc, account);
    budgetAccounts.push_back(account);
    return l;
}

void ScriptBudget::closeState(lua_State* l) {
    if (!l) return;
    BudgetAccount* account = budgetAccountOf(l);
    // LuaJIT releases its allocator's arena whole only when it is the state's allocator.
    if (account) {
        lua_setallocf(l, account->inner, account->innerData);
        budgetMemoryUsed -= account->used;
        budgetLoadForget(*account);
        budgetAccounts.erase(std::find(budgetAccounts.begin(), budgetAccounts.end(), account));
    }
    lua_close(l);
    delete account;
}

uint64_t ScriptBudget::frame() { return budgetFrames_ ? budgetFrames_() : 0; }

bool ScriptBudget::frameSpent() {
    // Nested calls share the budget of the call they run in.
    if (budgetFrameCount > 0) return budgetExpired != 0;
    int64_t wall = 0, cpu = 0;
    budgetFrameSpent(wall, cpu);
    if (budgetFrame == 0) return false;
    const int64_t limit = budgetTimeLimit.load(std::memory_order_relaxed);
    return wall >= limit && (budgetClockDriven() || cpu >= limit);
}

ScriptBudget::Exceeded ScriptBudget::exceeded(lua_State* l) {
    const BudgetAccount* account = l ? budgetAccountOf(l) : nullptr;
    if (!account) return Exceeded::None;
    if (account->overTime) return Exceeded::Time;
    if (account->overLoad != Exceeded::None) return account->overLoad;
    return account->overMemory ? Exceeded::Memory : Exceeded::None;
}

int ScriptBudget::pcall(lua_State* l, int nargs, int nresults) {
    BudgetAccount* account = budgetAccountOf(l);
    if (account && (account->overTime || account->overLoad != Exceeded::None)) return budgetRefuse(l, nargs, kTimeMessage, LUA_ERRRUN);
    if (account && account->overMemory) return budgetRefuse(l, nargs, "not enough memory", LUA_ERRMEM);
    if (budgetFrameCount >= kBudgetFrames) return budgetRefuse(l, nargs, "script calls nested too deep", LUA_ERRRUN);
    if (budgetFrameCount == 0) {
        if (frameSpent()) return budgetRefuse(l, nargs, kFrameMessage, kSkipped);
        budgetArm();
    } else if (budgetExpired) {
        if (account) account->overTime = 1;
        return budgetRefuse(l, nargs, kTimeMessage, LUA_ERRRUN);
    }
    BudgetFrame& frame = budgetFrames[budgetFrameCount];
    frame.state = l;
    frame.account = account;
    frame.native = budgetNative;
    if (const int escape = sigsetjmp(frame.escape, 0); escape != 0) {
        // Left from inside the script: the state's stack and frames are not to be trusted.
        budgetNative = frame.native;
        budgetFrameCount = budgetFrameCount - 1;
        if (budgetFrameCount == 0) budgetDisarm();
        if (account && escape == kEscapeTime) account->overTime = 1;
        return kLost;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    budgetFrameCount = budgetFrameCount + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int status = lua_pcall(l, nargs, nresults, 0);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // An error raised inside a callback (its result found no memory) skipped its leaveNative().
    budgetNative = frame.native;
    budgetFrameCount = budgetFrameCount - 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (budgetExpired) {
        // This call is over: its state keeps the hook only while an outer call still runs it.
        bool outer = false;
        for (int i = 0; i < budgetFrameCount; ++i) outer = outer || budgetFrames[i].state == l;
        if (!outer) lua_sethook(l, nullptr, 0, 0);
    }
    if (budgetFrameCount == 0) {
        budgetFrameRecord(account);
        budgetDisarm();
    }
    return status;
}

ScriptBudget::Work::Work(lua_State* l) : state_(l) {
    // Inside a call the work is the call's own, and counted with it.
    if (budgetFrameCount > 0) {
        may_ = !budgetExpired;
        return;
    }
    const BudgetAccount* account = l ? budgetAccountOf(l) : nullptr;
    if (account && (account->overTime || account->overMemory || account->overLoad != Exceeded::None)) return;
    if (budgetWorking || frameSpent()) return;
    budgetThread.store(pthread_self(), std::memory_order_release);
    budgetStartClocks();
    budgetWorking = true;
    may_ = timed_ = true;
}

ScriptBudget::Work::~Work() {
    if (!timed_) return;
    budgetWorking = false;
    BudgetAccount* account = state_ ? budgetAccountOf(state_) : nullptr;
    const bool spent = budgetFrame != 0 && budgetSpent();
    budgetFrameRecord(account);
    if (spent && account && account->overLoad == Exceeded::None) account->overTime = 1;
}

void ScriptBudget::enterNative() noexcept { budgetNative = budgetNative + 1; }

bool ScriptBudget::leaveNative() noexcept {
    budgetNative = budgetNative - 1;
    if (budgetFrameCount == 0) return true;
    if (!budgetExpired && budgetSpent()) budgetExpire();
    return !budgetExpired;
}

}  // namespace llua
