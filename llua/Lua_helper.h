#pragma once
// The callback registry and dispatcher of the Lua binding: named game functions that scripts call
// as Lua globals.
//
// Each Lua state has its own CallbackTable (attached by its script host). Registering a name
// stores the callback in the table of the state and installs, as the Lua global of that name, a C
// closure (the trampoline) whose one upvalue is the name. When a script calls it, the dispatcher
// (callback_handler):
//   1. looks the name up in the calling state's own table (no table or no entry: no result);
//   2. converts every argument with Convert::fromLua (before the count is checked);
//   3. refuses more than five arguments with the Lua error "> 5 arguments is not supported";
//   4. converts argument i to the kind of the callback's declared argument i (below); a missing
//      argument reads as nil, arguments beyond the declared ones are dropped, and a declared
//      default replaces nil;
//   5. calls the function with the declared number of values and pushes its result with
//      Convert::toLua (null, or a result that cannot cross, gives nil): the script always receives
//      exactly one value.
// A game exception (rt::Error or any std::exception) thrown by the function becomes a Lua error
// with its text, which the script can catch with pcall.
//
// Argument kinds (what the function receives, as an rt::Dynamic):
//   Text    a String; a number or boolean arrives as its text form (3 -> "3", true -> "true"),
//           a table as its text form; nil stays null. Text arguments name things (paths, tags,
//           files): a script string holding a zero byte is refused with a Lua error, where any
//           other crossing would cut it there and name something else.
//           words() declares a Text that is only shown (a message, a caption): cut at a zero
//           byte, as any other text crossing from a script is.
//   Number  a Float; nil counts as 0; a text that spells a number reads as it, any other text or
//           a table as 0; booleans as 1 / 0.
//   Whole   an Int: a number truncated toward zero and saturated at the 32-bit limits (NaN 0);
//           nil counts as 0; texts and tables as for Number.
//   Flag    a Bool: true for the boolean true and for a number whose truncation is not 0; false
//           for everything else.
//   Value   passed on unchanged, nil included; fieldKey() declares one whose text names a field,
//           refused with a zero byte as Text is.
//
// Example (a host registers its callbacks through KelvorLua::addCallback, which uses add_callback
// on its own state):
//   using namespace llua;
//   host.addCallback("playSound", {text(), number(1.0), text()},
//       [](std::optional<std::string> key, double volume, std::optional<std::string> tag) { ... });
//   host.addCallback("getTextSize", {text()}, [](std::optional<std::string> tag) -> int32_t { ... });
// The function's C++ parameters convert from the kinds through rt::Convert (a Text that may be
// nil is best taken as std::optional<std::string>; std::string reads nil as ""); its C++ result
// converts back (void gives nil).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/Function.h"

struct lua_State;

namespace llua {

enum class ArgKind : uint8_t { Text, Number, Whole, Flag, Value };

// One declared argument: its kind, the default that replaces nil (null: none) and whether a
// script string holding a zero byte is refused (a name) rather than cut.
struct Arg {
    ArgKind kind = ArgKind::Value;
    rt::Dynamic fallback;
    bool name = false;
};
inline Arg text(rt::Dynamic fallback = {}) { return {ArgKind::Text, std::move(fallback), true}; }
inline Arg words(rt::Dynamic fallback = {}) { return {ArgKind::Text, std::move(fallback)}; }
inline Arg fieldKey(rt::Dynamic fallback = {}) { return {ArgKind::Value, std::move(fallback), true}; }
inline Arg number(rt::Dynamic fallback = {}) { return {ArgKind::Number, std::move(fallback)}; }
inline Arg whole(rt::Dynamic fallback = {}) { return {ArgKind::Whole, std::move(fallback)}; }
inline Arg flag(rt::Dynamic fallback = {}) { return {ArgKind::Flag, std::move(fallback)}; }
inline Arg value(rt::Dynamic fallback = {}) { return {ArgKind::Value, std::move(fallback)}; }

// A registered callback. Without declared arguments the function gets the script's values as
// they are (as many as the script passed, up to five).
struct Callback {
    std::vector<Arg> args;
    rt::Function fn;
    bool declared = false;  // args holds the declared list (an empty one means "no arguments")
};

// The callbacks of one Lua state, by name.
class CallbackTable {
public:
    void set(std::string_view name, Callback callback);
    bool remove(std::string_view name);
    const Callback* find(std::string_view name) const;
    std::size_t size() const noexcept { return map_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Callback, Hash, std::equal_to<>> map_;
};

class Lua_helper {
public:
    static constexpr int kMaxArgs = 5;

    // Binds a table to the state (kept in the state's registry; null unbinds). The table must
    // outlive the state or be unbound first.
    static void attach(lua_State* l, CallbackTable* table);
    static CallbackTable* tableOf(lua_State* l);

    // Stores the callback in the state's table (replacing an entry of that name) and installs its
    // trampoline global; false when the state has no table.
    static bool add_callback(lua_State* l, const std::string& name, Callback callback);
    // A function that takes the script's values as they are.
    static bool add_callback(lua_State* l, const std::string& name, rt::Function fn);
    // Removes the entry and sets the global to nil.
    static bool remove_callback(lua_State* l, const std::string& name);

    // The dispatcher behind every trampoline: gives the number of results (0 or 1). Throws
    // rt::Error for more than five arguments or when the function throws; the trampoline turns
    // that into a Lua error.
    static int callback_handler(lua_State* l, std::string_view name);

    // Converts one script value to a declared argument's kind, the default replacing nil.
    static rt::Dynamic convertArg(const Arg& arg, const rt::Dynamic& raw);
    // A script number as a whole number: truncated toward zero, saturated at the 32-bit limits,
    // NaN as 0 (a plain cast of such a value is undefined).
    static int32_t wholeNumber(double v) noexcept;

    // The print replacement: each printed line goes to trace (default: a trace line).
    static std::function<void(const std::string&)> trace;
    static int print_function(const std::string& text);
    // Installs the print replacement in the state (the script host does not).
    static void register_qrtrace(lua_State* l);
};

}  // namespace llua
