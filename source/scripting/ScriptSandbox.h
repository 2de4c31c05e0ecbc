#pragma once
// The sandbox every script host runs mod scripts in: a budgeted state (llua/ScriptBudget.h) with
// only base (no dofile, loadfile or newproxy; load and loadstring take text only), string, table,
// math, bit and an os with clock, time and date; a script file read from the assets or mods trees
// and loaded as text (bytecode is refused); and global access that runs inside a protected call,
// since a script may give its globals table metamethods that raise errors.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "runtime/Dynamic.h"

struct lua_State;

// What one script writes to the log: what it prints, its messages and its errors. A line keeps
// its first ScriptSandbox::kMaxText bytes, with a trace saying so; and the script may write
// kBurst bytes at once and kPerSecond more each second (on the script budget's clock): past that
// its lines are left out, which the first one left out and the first one written again say.
// The script is the lines' source for the log's count of repeats (rt::trace): a repeat that is
// only counted takes nothing from the share, so a flood of one line leaves room for the next.
class ScriptLog {
public:
    static constexpr std::size_t kBurst = std::size_t{1} << 20;
    static constexpr std::size_t kPerSecond = std::size_t{64} << 10;

    explicit ScriptLog(std::string script = {}) : script_(std::move(script)) {}
    const std::string& script() const noexcept { return script_; }

    // Cuts the line and takes its bytes from the script's share; false (and the line untouched
    // beyond the cut) when the share is spent and the line is to be left out. For a line shown
    // on screen as well, which is paid for whether or not the log counts it as a repeat.
    bool admit(std::string& line);
    // The line in the log from this script (counted when it is a repeat); the bytes written.
    std::size_t trace(const std::string& line);
    // admit(), then the line as a trace line.
    void write(std::string line);
    // Cuts a text the script shows elsewhere (a script text); the trace saying so is a line of its log.
    void cut(std::string& text);
    // write(), but only the first time the script gives this key (a path it names, a callback): a
    // mistake made every frame is one line. Once kOnceKeys keys are kept, the lines of a key not
    // among them are written every time: the share still bounds them, and none goes unsaid.
    void writeOnce(std::string_view key, std::string line);
    static constexpr std::size_t kOnceKeys = 256;
    // Says that the script's call (what) was skipped, once a frame (ScriptSandbox::skipped).
    void skipped(const std::string& what);

private:
    // Whether some share is left (a line may then spend past it); says when lines start or stop
    // being left out.
    bool hasShare();
    std::string script_;
    double share_ = double(kBurst);
    int64_t refilled_ = 0;
    bool started_ = false;
    std::size_t leftOut_ = 0;
    uint64_t skippedFrame_ = 0;
    // Hashes of the writeOnce keys (a key may be a text of megabytes).
    std::unordered_set<std::size_t> onceKeys_;
};

class ScriptSandbox {
public:
    ScriptSandbox() = delete;

    // Bytes of one text a script puts on screen or in the log (a script text, a message, a
    // printed line); a text field lays out and indexes every line of its text.
    static constexpr std::size_t kMaxText = 8192;

    // A new budgeted state with the safe libraries open and print writing to the state's log
    // (nothing until attachLog); null when no memory is left for one.
    static lua_State* open();
    // The log print writes to (null: none); it must outlive the state or be detached first.
    static void attachLog(lua_State* l, ScriptLog* log);

    // Cuts the text to kMaxText bytes (never half a character); gives the trace line that says so
    // for the script, or "" when the text fits.
    static std::string cutText(const std::string& script, std::string& text);

    // A script alert's text as its box shows it. The system's box is as wide as the text's longest
    // line and centred on the screen, so a long message ran off both sides of 1280 px: lines are
    // broken at spaces (inside a word longer than a line where there is none) to at most
    // kBoxColumns characters (about 7 px each in the box's font, about 12 for the widest), and past
    // kBoxLines lines (about 16 px each) the rest is left to the log, which the last line says.
    static constexpr std::size_t kBoxColumns = 80;
    static constexpr std::size_t kBoxLines = 24;
    static std::string boxText(std::string_view message);
    // The platform's alert with boxText: what the script hosts show unless a test replaces it.
    static void alert(const std::string& title, const std::string& text);

    // Reads the script at `path` ("mods/..." or "assets/...") and pushes it as a text chunk. Gives
    // the error text (and pushes nothing) for a path outside the two trees, a missing file, a
    // precompiled chunk or a syntax error.
    static std::optional<std::string> loadFile(lua_State* l, const std::string& path);

    // The message for a state past a budget ("" when within both): "<script>: <what> ran past ...".
    static std::string overBudget(lua_State* l, const std::string& script, const std::string& what);
    // The message for a call skipped because the frame's budget is spent (ScriptBudget::kSkipped).
    static std::string skipped(const std::string& script, const std::string& what);

    // The text of the error value at the index; a value that is no text (a table, whatever its
    // metatable says) gives "(error object is a <type> value)".
    static std::string errorText(lua_State* l, int index);

    // Whether the value at the index is one a host takes back: nil, a boolean, number, string or table.
    static bool resultIsAllowed(lua_State* l, int index);

    // Protected-call bodies: (name) -> the global; (name, value) -> sets it; (name, args...) ->
    // calls the global function of that name with one result, where a nil global gives a light
    // userdata (an answer no host takes back).
    static int getGlobal(lua_State* l);
    static int setGlobal(lua_State* l);
    static int callGlobal(lua_State* l);
    // Whether callGlobal's answer at the index says the script has no such function.
    static bool noHook(lua_State* l, int index);

    // A global stored or read without running any of the script's code (a metamethod of its
    // globals table), so without the time budget: for a frame whose budget is spent.
    static void rawSetGlobal(lua_State* l, const std::string& name, const rt::Dynamic& value);
    static rt::Dynamic rawGetGlobal(lua_State* l, const std::string& name);
};
