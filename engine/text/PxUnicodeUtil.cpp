/*
 * Measures, compares, cuts and builds UTF-8 strings by character, converting to byte offsets only
 * to cut.
 */
#include "engine/text/PxUnicodeUtil.h"

#include "runtime/Str.h"

#include <algorithm>

int32_t PxUnicodeUtil::uLength(std::string_view s) {
    return static_cast<int32_t>(rt::str::length(s));
}

bool PxUnicodeUtil::uEquals(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

std::string PxUnicodeUtil::uSub(std::string_view s, int32_t pos, int32_t len) {
    const int32_t n = uLength(s);
    if (pos < 0) pos = std::max(0, n + pos);
    // A negative len is added to the whole length, whatever pos is: "hello" with pos 1 and len -2
    // takes 3 characters, "ell".
    if (len < 0) len = n + len;
    if (len <= 0 || pos >= n) return {};
    const size_t begin = rt::str::byteOffset(s, static_cast<size_t>(pos));
    // The 64-bit sum keeps a huge len from overflowing before it is cut to n.
    const size_t end = rt::str::byteOffset(s, static_cast<size_t>(std::min<int64_t>(int64_t(pos) + len, n)));
    return std::string(s.substr(begin, end - begin));
}

std::optional<int32_t> PxUnicodeUtil::uCharCodeAt(std::string_view s, int32_t index) {
    return rt::str::charCodeAt(s, index);
}

UnicodeBuffer& UnicodeBuffer::addChar(int32_t codePoint) {
    rt::str::appendUtf8(s_, static_cast<char32_t>(codePoint));
    return *this;
}
