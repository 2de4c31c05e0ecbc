/*
 * Connects script calls to game functions by name. Registration stores a callback in the table
 * bound to the Lua state and then installs a global for it; a call through that global comes back
 * to the dispatcher, which finds the table again through the state's registry, converts the
 * arguments, invokes the function and pushes one result. The table is only borrowed through a raw
 * pointer, while the print and callback handlers are handed to the glue layer as plain static
 * functions.
 */
#include "llua/Lua_helper.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <limits>

#include "llua/Convert.h"
#include "llua/lua_glue.h"
#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"

namespace llua {

namespace {

// The registry key under which a state keeps its callback table.
const char kTableKey = 0;

double numberOf(const rt::Dynamic& v) {
    if (v.isNumber() || v.isBool()) return v.toNumber();
    if (v.isString()) {
        // Text that does not parse counts as 0, so NaN from a failed parse never reaches the
        // function.
        const double parsed = rt::parseFloat(v.asString());
        return std::isnan(parsed) ? 0 : parsed;
    }
    return 0;
}

// A name argument that is a script string with a zero byte: the callback does not run, since
// every reader past this point would stop at that byte.
void refuseZeroByte(lua_State* l, std::string_view callback, int index) {
    // The type check comes first because lua_tolstring would change a number on the stack into a
    // string.
    if (lua_type(l, index) != LUA_TSTRING) return;
    size_t len = 0;
    const char* s = lua_tolstring(l, index, &len);
    if (!s || !std::memchr(s, 0, len)) return;
    std::string shown;
    // Zero bytes are shown as a visible \0, and the text is cut at about 200 characters to keep
    // the message short.
    for (size_t i = 0; i < len && shown.size() < 200; ++i) shown += s[i] == '\0' ? std::string("\\0") : std::string(1, s[i]);
    throw rt::Error(std::string(callback) + ": argument " + std::to_string(index) + " (\"" + shown +
                    "\") is a name with a NUL byte in it");
}

}  // namespace

int32_t Lua_helper::wholeNumber(double v) noexcept {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast.
    // Otherwise 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(v)) return 0;
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

void CallbackTable::set(std::string_view name, Callback callback) {
    // The lookup works on the view itself; a string is built only when a new entry is added.
    auto it = map_.find(name);
    if (it != map_.end()) it->second = std::move(callback);
    else map_.emplace(std::string(name), std::move(callback));
}

bool CallbackTable::remove(std::string_view name) {
    auto it = map_.find(name);
    if (it == map_.end()) return false;
    map_.erase(it);
    return true;
}

const Callback* CallbackTable::find(std::string_view name) const {
    auto it = map_.find(name);
    // The pointer stays valid until the entry is erased, and replacing the callback changes what
    // it points to.
    return it == map_.end() ? nullptr : &it->second;
}

std::function<void(const std::string&)> Lua_helper::trace = [](const std::string& text) {
    rt::trace(__FILE__, __LINE__, text);
};

void Lua_helper::attach(lua_State* l, CallbackTable* table) {
    // The key is the variable's address, not its content, so it cannot clash with string keys in
    // the registry.
    lua_pushlightuserdata(l, const_cast<char*>(&kTableKey));
    if (table) lua_pushlightuserdata(l, table);
    else lua_pushnil(l);
    lua_rawset(l, LUA_REGISTRYINDEX);
}

CallbackTable* Lua_helper::tableOf(lua_State* l) {
    lua_pushlightuserdata(l, const_cast<char*>(&kTableKey));
    lua_rawget(l, LUA_REGISTRYINDEX);
    // lua_touserdata gives null for nil, so a state that was never bound or was unbound yields a
    // null table.
    auto* table = static_cast<CallbackTable*>(lua_touserdata(l, -1));
    lua_pop(l, 1);
    return table;
}

bool Lua_helper::add_callback(lua_State* l, const std::string& name, Callback callback) {
    CallbackTable* table = l ? tableOf(l) : nullptr;
    if (!table) return false;
    table->set(name, std::move(callback));
    lua_glue::set_callback_handler(&Lua_helper::callback_handler);
    lua_glue::add_callback(l, name);
    return true;
}

bool Lua_helper::add_callback(lua_State* l, const std::string& name, rt::Function fn) {
    return add_callback(l, name, Callback{{}, std::move(fn), false});
}

bool Lua_helper::remove_callback(lua_State* l, const std::string& name) {
    CallbackTable* table = l ? tableOf(l) : nullptr;
    if (!table) return false;
    // The result is ignored: removing an unknown name still clears the global and gives true.
    table->remove(name);
    lua_glue::remove_callback(l, name);
    return true;
}

rt::Dynamic Lua_helper::convertArg(const Arg& arg, const rt::Dynamic& raw) {
    // The default is put in before the conversion and so takes the declared kind as well: an Int
    // default of 1 for a Number arrives as Float 1.0.
    const rt::Dynamic& v = raw.isNull() ? arg.fallback : raw;
    switch (arg.kind) {
        case ArgKind::Text:
            if (v.isNull() || v.isString()) return v;
            return rt::Dynamic(v.toString());
        case ArgKind::Number: return rt::Dynamic(numberOf(v));
        case ArgKind::Whole: return rt::Dynamic(v.isInt() ? v.asInt() : wholeNumber(numberOf(v)));
        case ArgKind::Flag:
            if (v.isBool()) return v;
            // Truncation decides, so 0.5 is false and -1 is true; the text "true" is false, as it
            // is not a number.
            return rt::Dynamic(v.isNumber() && wholeNumber(v.toNumber()) != 0);
        case ArgKind::Value: break;
    }
    return v;
}

int Lua_helper::callback_handler(lua_State* l, std::string_view name) {
    CallbackTable* table = tableOf(l);
    const Callback* found = table ? table->find(name) : nullptr;
    if (!found) return 0;
    const Callback callback = *found;  // the call may replace the entry
    const int n = lua_gettop(l);
    std::vector<rt::Dynamic> raw;
    raw.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) raw.push_back(Convert::fromLua(l, i));
    if (n > kMaxArgs) throw rt::Error("> 5 arguments is not supported");
    rt::Dynamic result;
    if (callback.declared) {
        // Looks at the stack rather than at raw, where the strings have already been cut at their
        // zero byte.
        for (size_t i = 0; i < callback.args.size() && int(i) < n; ++i)
            if (callback.args[i].name) refuseZeroByte(l, name, int(i) + 1);
        // Sized by the declaration: with three declared and one passed, the last two start as null
        // and take their default or the kind's reading of null.
        std::vector<rt::Dynamic> args(callback.args.size());
        for (size_t i = 0; i < args.size(); ++i)
            args[i] = convertArg(callback.args[i], i < raw.size() ? raw[i] : rt::Dynamic());
        result = callback.fn.invoke(args);
    } else {
        result = callback.fn.invoke(raw);
    }
    // The result lands above the arguments; returning 1 tells Lua to take only that top value.
    Convert::pushOrNil(l, result);
    return 1;
}

int Lua_helper::print_function(const std::string& text) {
    // An empty trace function is skipped, since calling it would throw.
    if (trace) trace(text);
    return 0;
}

void Lua_helper::register_qrtrace(lua_State* l) {
    lua_glue::set_print_handler(&Lua_helper::print_function);
    lua_glue::register_print(l);
}

}  // namespace llua
