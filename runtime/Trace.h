// Trace lines: "File.cpp:42: message" on standard output (file = base name of the source file).
//   RT_TRACE(value, more...)   values are joined with ","
//   rt::trace(file, line, text)
// A sink can take the lines instead (tests, an in-game console).
// Lines carry mods' text, so control characters are written escaped (rt::str::escapeControls),
// but for line breaks at the end of the text, which are left off; a mod's text is quoted in a
// line through traceQuote, so a line stays a line's worth and shows where the text ends.
// A line written again within kRepeatMs of when it was last shown is counted, not written: one
// line a kRepeatMs at most says how many times it came ("... [repeated N more times]"), so a
// flood of one line costs the log a line a second. The first time a line comes it is written.
// Lines of one place (file, line and source) that differ only in their numbers are counted the
// same way once kNumberVariants of them were written within kRepeatMs: the count comes with the
// last of them in full ("... 10.5 [N more with other numbers; this is the last]").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/Dynamic.h"

namespace rt {

using TraceSink = std::function<void(const std::string& line)>;
// Milliseconds, only ever compared with each other.
using TraceClock = std::function<int64_t()>;

// How long repeats of a line are counted before the count is written.
inline constexpr int64_t kRepeatMs = 1000;
// Distinct lines whose repeats are counted at once; a line past them is written as it comes.
inline constexpr std::size_t kRepeatLines = 256;
// Bytes of the line a count of its repeats quotes.
inline constexpr std::size_t kRepeatQuote = 160;
// Distinct lines of one place that differ only in their numbers written within kRepeatMs before
// the rest are counted. The game names up to ten things of one kind one by one (the unusable
// events of a chart) and a script printing a value a few times a second stays under it; a flood
// costs these ten once, then a line a second.
inline constexpr std::size_t kNumberVariants = 10;

// Bytes of a mod's text (a name, a value) a line quotes: a longer one is cut, with its length.
inline constexpr std::size_t kQuoteBytes = 200;
// The text as a line quotes it, in double quotes: whole when it fits kQuoteBytes, else its start
// (never cut inside a character) and "...", with its length after the quotes:
// "abcd..." (102400 bytes). A mod's text may be megabytes.
std::string traceQuote(std::string_view text);
// The same without the quotes (abcd... (102400 bytes)): for the text inside a path the line
// names, or a line that is the text alone.
std::string traceCut(std::string_view text);
// A value a file gave, of any kind: a string quoted (traceQuote), anything else's text cut bare,
// so a line tells the number 0 from the text "0".
std::string traceValue(const Dynamic& value);

// The line without its newline: "<base name of file>:<line>: <text>".
std::string traceLine(std::string_view file, int line, std::string_view text);
// Writes the line, escaped, unless it is counted (then false): a repeat, or one more of its
// place's lines that differ in their numbers. `source` names
// what the line is from where its text does not (the script a printed line is from): the same
// line from two sources is counted apart.
bool trace(std::string_view file, int line, std::string_view text, std::string_view source = {});
// Writes the counts of repeats whose time has come; the game calls it every frame, so a flood
// that stops is still counted within a second. With `all`, every count now, and every line is
// forgotten (the next of each is written in full).
void flushTraceRepeats(bool all = false);
// Installs a sink (an empty one restores standard output); gives the previous one. Counts due
// go to the old output; the new one starts with no line counted.
TraceSink setTraceSink(TraceSink sink);
// The clock repeats are counted on (an empty one: the steady clock); gives the previous one.
TraceClock setTraceClock(TraceClock clock);

// Writes the line, escaped, and a newline to `to` (standard output or error) straight away:
// for what the game writes to a terminal besides its trace lines.
void writeLogLine(std::FILE* to, std::string_view line);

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
