// Trace lines: "File.cpp:42: message" on standard output (file = base name of the source file).
//   RT_TRACE(value, more...)   values are joined with ","
//   rt::trace(file, line, text)
// A sink can take the lines instead (tests, an in-game console).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/Dynamic.h"

namespace rt {

using TraceSink = std::function<void(const std::string& line)>;

// The line without its newline: "<base name of file>:<line>: <text>".
std::string traceLine(std::string_view file, int line, std::string_view text);
void trace(std::string_view file, int line, std::string_view text);
// Installs a sink (an empty one restores standard output); gives the previous one.
TraceSink setTraceSink(TraceSink sink);

namespace detail {
template <class... A>
std::string joinTrace(const A&... values) {
    std::string out;
    bool first = true;
    ((out += (first ? "" : ","), first = false, Dynamic(values).appendTo(out)), ...);
    return out;
}
}  // namespace detail

}  // namespace rt

#define RT_TRACE(...) ::rt::trace(__FILE__, __LINE__, ::rt::detail::joinTrace(__VA_ARGS__))
