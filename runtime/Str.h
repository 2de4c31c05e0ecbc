// Text helpers over UTF-8 strings. Positions and lengths count code points,
// as the game counts characters; a byte that is not valid UTF-8 counts as one
// character of its own, so broken text never throws or crashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::str {

// Decodes the code point at byte offset i and advances i; invalid or truncated
// sequences (overlongs, surrogates, > U+10FFFF) yield U+FFFD and advance one byte.
char32_t decodeNext(std::string_view s, size_t& i) noexcept;
// Appends the UTF-8 form of c; surrogates and values beyond U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t c);
std::string fromCharCode(int32_t code);
std::u32string toUtf32(std::string_view s);
std::string fromUtf32(std::u32string_view s);
bool isValidUtf8(std::string_view s) noexcept;
// Cuts s to at most maxBytes, never inside a character; true when it cut.
bool cutUtf8(std::string& s, size_t maxBytes);
// The text with what a terminal would act on shown instead: a line break as \n or \r, another
// control character (C0 but the tab, DEL) as \xNN, a C1 one or a mark that reorders the text
// around it or breaks its line (U+061C, U+200E, U+200F, U+2028, U+2029, U+202A to U+202E,
// U+2066 to U+2069) as \uNNNN, and a byte that is not valid UTF-8 as \xNN. Valid text, tabs
// included, stays as it is.
std::string escapeControls(std::string_view s);

size_t length(std::string_view s) noexcept;
// Byte offset of code point index cp (clamped to the end).
size_t byteOffset(std::string_view s, size_t cp) noexcept;
// Code point index of byte offset b (b clamped to the end).
size_t charIndex(std::string_view s, size_t b) noexcept;

std::string charAt(std::string_view s, int32_t index);                 // "" out of range
std::optional<int32_t> charCodeAt(std::string_view s, int32_t index) noexcept;  // null out of range
// At most len characters from pos; a negative pos counts from the end (not
// below 0), a negative len is length + len; no len means to the end.
std::string substr(std::string_view s, int32_t pos, std::optional<int32_t> len = std::nullopt);
// Characters from start up to end (exclusive); negatives become 0, both are
// clamped to the length and swapped when start > end.
std::string substring(std::string_view s, int32_t start, std::optional<int32_t> end = std::nullopt);
// -1 when absent; startIndex counts characters.
int32_t indexOf(std::string_view s, std::string_view sub, int32_t startIndex = 0) noexcept;
// Searches backwards from startIndex (default: the end).
int32_t lastIndexOf(std::string_view s, std::string_view sub,
                    std::optional<int32_t> startIndex = std::nullopt) noexcept;
bool contains(std::string_view s, std::string_view sub) noexcept;
bool startsWith(std::string_view s, std::string_view prefix) noexcept;
bool endsWith(std::string_view s, std::string_view suffix) noexcept;

// An empty delimiter splits into single characters.
std::vector<std::string> split(std::string_view s, std::string_view delim);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// Replaces every occurrence; an empty `from` puts `to` between all characters.
std::string replace(std::string_view s, std::string_view from, std::string_view to);

// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters change case.
std::string toUpperCase(std::string_view s);
std::string toLowerCase(std::string_view s);

// Whitespace here means codes 9-13 and 32.
bool isSpace(std::string_view s, size_t byteIndex) noexcept;
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
std::string trim(std::string_view s);

// Repeats c in front of (behind) s while s is shorter than l characters; an empty c
// leaves s unchanged.
std::string lpad(std::string_view s, std::string_view c, int32_t l);
std::string rpad(std::string_view s, std::string_view c, int32_t l);

// UTF-8 bytes; every byte but ASCII letters, digits and -_.!*'() becomes %XX
// (upper-case hex).
std::string urlEncode(std::string_view s);
void appendUrlEncoded(std::string& out, std::string_view s);
// %XX sequences become bytes; a malformed % stays as it is; '+' is kept.
std::string urlDecode(std::string_view s);

// Upper-case hex of n, at least `digits` long.
std::string hex(uint32_t n, int digits = 0);

}  // namespace rt::str
