#pragma once
// Time and memory budgets for script states: a script cannot hold the game's frame or take the
// machine's memory.
//
// Memory: every state made by newState() allocates through a counting allocator (coroutines
// share their state's); all of them together may hold at most memoryLimit() bytes while script
// code runs. A script that asks for more is marked exceeded and left at once through the
// innermost pcall(), which gives kLost (LuaJIT's compiled code does not survive an allocation
// failing under it); where a callback stands between, the allocation fails instead and the
// script gets LuaJIT's "not enough memory" error. (What the game pushes between calls, or into
// another state from a callback, is never refused: an error outside a protected call would end
// the program.)
//
// Time: pcall() runs a protected call; the outermost one on the stack starts the clock, and calls
// nested inside it (a callback that sends another script a hook) share its budget. A watchdog
// thread looks at the clock every few milliseconds; once the budget is spent it signals the
// script thread, whose handler puts a count hook on every state on the stack that raises an error
// at the next instruction (again at every instruction, so a script's own pcall cannot swallow it).
// LuaJIT never runs hooks inside compiled traces, and a loop such as `while true do end` runs in
// one trace for good; when the signal finds the thread inside trace code with no native callback
// between it and the innermost pcall(), the handler jumps back to that pcall(), which gives
// kLost: the state is then unusable except for closeState(). (Not when an outer call runs the
// same state: that one would be left broken under its caller; there only the hook stops it.) Native callbacks (enterNative/leaveNative) also
// check the clock when they return to the script, so a loop of callbacks stops at the callback
// that went past the budget, however the watchdog is scheduled.
// The budget is spent when the call is past the limit both on the wall clock and in the script
// thread's own CPU time (a driven test clock decides alone), so a loaded machine or a callback
// waiting on a file stops no script. What a callback does counts in full: the game's work a
// script asks for holds the frame as long as the script's own. Nothing of this runs while a
// script keeps within its budget except two clock reads per callback and two per outermost call.
// All outermost calls within one frame (setFrameSource), of every state, share one budget: scripts
// whose hooks each keep within the limit cannot hold the frame past it together. The call that
// goes past it is stopped; a call that would begin after it is skipped (kSkipped) and its state
// left as it was, to run again in the next frame. Without a frame source, or while it gives 0,
// every call has a budget of its own.
// Scripts that each keep within the budget can still hold the song: the state whose calls come
// first in a frame never goes past it, however much of it they take; many states can each take a
// little of every frame; one can hold a frame now and then. So all states' time is counted
// together, per frame and over a window of kLoadWindow budgets' time, and while the scripts hold
// the game the costliest state still running is stopped once a call of it that took time returns
// (Exceeded::Hitch or Load; its later calls are refused as a state past the budget's), and the
// rest are judged again as if it had never run:
// - Exceeded::Hitch: kHitchFrames frames each of which the scripts together held past half the
//   budget, each within kHitchApart budgets' time of the one before; the costliest is the one
//   that took most of those frames.
// - Exceeded::Load: over the window and over its newest third, the scripts took more than half
//   the game's time and its frames were longer than 1/kLoadFramePart of the budget on average
//   (under 30 a second at the default); the costliest is the one that took most of the window,
//   and with it, at once, as many of the next costliest as the rest need to fit the rule.
// - Hitch stops one at a time, judging the rest from the next frame on.
// A script only a little slow (a few milliseconds a frame, one long frame, a second or two of
// loading) is never stopped.
#include "platform/system/Sanitizer.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct lua_State;


namespace llua {

class ScriptBudget {
public:
    // The sanitizers make native code several times slower; the budget is about frames, not them.
    static constexpr int64_t kDefaultTimeMs = KELVOR_SANITIZED ? 4000 : 1000;
    static constexpr size_t kDefaultMemory = size_t{512} << 20;
    // What pcall() gives (besides LuaJIT's own statuses) when the state had to be left from inside
    // (compiled code past the time budget, a script past the memory budget): nothing on its stack
    // is valid any more.
    static constexpr int kLost = -1;
    // What pcall() gives for an outermost call that begins once the frame's budget is spent: the
    // call did not run (the function and arguments are replaced by kFrameMessage).
    static constexpr int kSkipped = -2;
    // Bounds of the song's load (above); times in budgets (the time limit) each.
    static constexpr int kHitchFrames = 3;
    static constexpr int64_t kHitchApart = 30;
    static constexpr int64_t kLoadWindow = 3;
    static constexpr int kLoadSlots = 12;  // the window is counted in twelfths
    static constexpr int64_t kLoadFramePart = 30;

    enum class Exceeded : uint8_t { None, Time, Memory, Hitch, Load };

    // Milliseconds from any fixed point, never going back; called from the watchdog thread too.
    using Clock = std::function<int64_t()>;
    // Null restores the steady clock.
    static void setClock(Clock clock);
    static int64_t now();
    // The number of the frame now running (0: none), read by the script thread at each
    // outermost call. Null: no frames.
    using FrameSource = std::function<uint64_t()>;
    static void setFrameSource(FrameSource frames);
    static uint64_t frame();
    // True when a call begun now would be skipped: this frame's budget is spent.
    static bool frameSpent();
    static void setTimeLimit(int64_t ms);
    static int64_t timeLimit();
    static void setMemoryLimit(size_t bytes);
    static size_t memoryLimit();
    // Bytes held by all budgeted states together.
    static size_t memoryInUse();

    // A state (LuaJIT's own allocator and panic handler underneath) whose memory counts against
    // the budget; null when none can be had.
    static lua_State* newState();
    // Closes a state made by newState() (a lost one too).
    static void closeState(lua_State* l);
    // Which budget the state went past (None for a state newState() did not make).
    static Exceeded exceeded(lua_State* l);

    // lua_pcall(l, nargs, nresults, 0) under the time budget; a state already past a budget is not
    // run (the function and arguments are replaced by an error message). Gives the status, kLost or
    // kSkipped.
    static int pcall(lua_State* l, int nargs, int nresults);

    // Work the game does for a state outside its calls (laying out the texts a script made, at
    // draw time), for as long as it lives: timed as one of the state's outermost calls, so it
    // spends the frame's budget, counts in the song's load, and puts the state past the budget
    // (Exceeded::Time) when it ends past the frame's (the work itself is never cut short). It ends
    // however the work is left, a throw included. False when the work should wait for a later
    // frame: the frame's budget is spent, the state is past a budget, or other work is being timed.
    // A null state's work spends the frame's budget only. Work begun inside a call is the call's own.
    class Work {
    public:
        explicit Work(lua_State* l);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        explicit operator bool() const noexcept { return may_; }

    private:
        lua_State* state_;
        bool may_ = false;    // the work may run now
        bool timed_ = false;  // timed here (not inside a call)
    };

    // Brackets native code called from a script: the script cannot be left from inside it.
    // leaveNative() gives false when the budget ran out meanwhile (the caller raises kTimeMessage).
    static void enterNative() noexcept;
    static bool leaveNative() noexcept;
    // The error text of a call stopped by the time budget.
    static const char* const kTimeMessage;
    static const char* const kFrameMessage;
};

}  // namespace llua
