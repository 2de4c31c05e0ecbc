#pragma once
// The native layer under the callback registry: trampolines as Lua C closures, and the two
// process-wide handler pointers they call.
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace lua_glue {

// Gives the number of results it pushed.
using CallbackHandler = int (*)(lua_State* l, std::string_view name);
using PrintHandler = int (*)(const std::string& line);
using StatePrintHandler = void (*)(lua_State* l, std::string_view line);

// Installs the trampoline for the name as the global of that name.
void add_callback(lua_State* l, const std::string& name);
void remove_callback(lua_State* l, const std::string& name);
void set_callback_handler(CallbackHandler handler);
void set_print_handler(PrintHandler handler);
// Replaces "print" in _G with one that joins its arguments' tostring texts with tabs and hands the
// line to the print handler.
void register_print(lua_State* l);
// The same print with a handler of this state's own, which gets the state too.
void register_print(lua_State* l, StatePrintHandler handler);
// The text of a string or number at the index, cut at its first zero byte; none for other kinds.
std::optional<std::string> tostring(lua_State* l, int index);

}  // namespace lua_glue
