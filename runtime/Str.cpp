/*
 * Treats byte strings as UTF-8 and provides searching, slicing, padding, case mapping, escaping
 * and URL coding, with positions and lengths counted in characters. sequenceLength decides what a
 * valid character is, and stepBytes builds on it to count an invalid byte as one character.
 * byteOffset and charIndex convert between character indexes and byte offsets, so searches run on
 * raw bytes and convert only at their edges. Both conversions walk from the start of the text, so
 * calling charAt for each index in turn takes quadratic time. No function keeps state between
 * calls.
 */
#include "runtime/Str.h"

#include <algorithm>

namespace rt::str {

namespace {

// Stands in for whatever cannot be decoded or encoded.
constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the form 10xxxxxx.
bool isCont(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// Byte length of the well-formed sequence at i, or 0 when it is not one.
size_t sequenceLength(std::string_view s, size_t i) noexcept {
    // Reads s[i] without a check, so i must be below s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    size_t n;
    // Only the second byte ever has a narrower range than 80 to BF, and only after the lead bytes
    // E0, ED, F0 and F4. E0 80 80, for example, fails because 80 is below A0.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;       // no overlongs
        if (b0 == 0xED) hi = 0x9F;       // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;       // <= U+10FFFF
    } else {
        // Continuation bytes, C0 and C1, which could only start overlong forms, and F5 to FF
        // cannot begin a character.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this test must come before the reads
    // below.
    if (i + n > s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (!isCont(static_cast<unsigned char>(s[i + k]))) return 0;
    return n;
}

// Never returns 0, so each loop that advances by it ends, even on broken text.
size_t stepBytes(std::string_view s, size_t i) noexcept {
    size_t n = sequenceLength(s, i);
    return n ? n : 1;
}

// Positions are returned as int32_t; larger ones stick at the maximum instead of turning negative.
int32_t clampLen(size_t n) noexcept {
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

// Besides the blank this covers codes 9 to 13: tab, line feed, vertical tab, form feed and
// carriage return.
bool isAsciiSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Maps one code point to one code point, for ASCII, Latin-1, Latin Extended-A, basic Greek and
// Cyrillic. Anything else comes back unchanged, as does a letter like U+00DF whose capital form is
// two letters.
char32_t upper(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // U+00F7 is the division sign, which sits among the letters. U+00FF is handled apart because
    // its capital lies outside Latin-1, at U+0178.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower, except the shifted runs.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
        // These have no partner next to them in the table, so the even/odd rule would turn them
        // into unrelated letters.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    // Final sigma shares its capital with the ordinary sigma. lower() turns that capital into
    // U+03C3, so a final sigma does not survive going up and down again.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

char32_t lower(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // U+00D7 is the multiplication sign, not a letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    // U+03A2 is an unassigned gap in the capitals, opposite the final sigma.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Maps code points, passing invalid bytes through untouched.
template <class F>
std::string mapChars(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            // ASCII skips decoding. The cast to char needs f to map ASCII to ASCII, as upper and
            // lower do; another f would lose bits here.
            out += static_cast<char>(f(b));
            ++i;
            continue;
        }
        size_t n = sequenceLength(s, i);
        if (n == 0) {
            out += s[i++];
            continue;
        }
        // decodeNext moves the index it is given, so it gets a copy and i advances by n below.
        size_t j = i;
        appendUtf8(out, f(decodeNext(s, j)));
        i += n;
    }
    return out;
}

// Substring of characters [from, from + count) given as clamped indexes.
std::string sliceChars(std::string_view s, size_t from, size_t count) {
    // A from past the end gives b == s.size() and so an empty result. The loop stops at the end of
    // the text too, so count may be too large.
    size_t b = byteOffset(s, from);
    size_t e = b;
    for (size_t k = 0; k < count && e < s.size(); ++k) e += stepBytes(s, e);
    return std::string(s.substr(b, e - b));
}

}  // namespace

// Reads the character at i and moves i behind it. An invalid byte gives U+FFFD and moves i by one;
// at the end of the text the result is U+FFFD as well, but i stays put, so loops must test the end
// themselves.
char32_t decodeNext(std::string_view s, size_t& i) noexcept {
    if (i >= s.size()) return kReplacement;
    size_t n = sequenceLength(s, i);
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (n == 0) {
        ++i;
        return kReplacement;
    }
    // The lead byte gives its low 5, 4 or 3 bits and each further byte adds six. For C3 A9, 3 << 6
    // | 0x29 gives 0xE9.
    char32_t c;
    switch (n) {
        case 1: c = b0; break;
        case 2: c = b0 & 0x1F; break;
        case 3: c = b0 & 0x0F; break;
        default: c = b0 & 0x07; break;
    }
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values above U+10FFFF have no UTF-8 form; replacing them first keeps the
    // output valid.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A negative code gives U+FFFD, as do surrogates and codes that are too large, through appendUtf8.
std::string fromCharCode(int32_t code) {
    std::string out;
    appendUtf8(out, code < 0 ? kReplacement : static_cast<char32_t>(code));
    return out;
}

// Each invalid byte becomes one U+FFFD, so the result has length(s) elements, but converting it
// back does not restore such bytes.
std::u32string toUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out += decodeNext(s, i);
    return out;
}

std::string fromUtf32(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

namespace {
// A C1 control, or a mark that reorders the text around it or breaks its line in a viewer:
// U+061C, U+200E, U+200F, U+2028, U+2029, U+202A to U+202E and U+2066 to U+2069. `n` is the
// length of the valid sequence at i.
bool isShownAsCodePoint(std::string_view s, size_t i, size_t n) noexcept {
    // n may also be 0 or 1, which gives false. Bytes after the first are read only once n shows
    // that they exist.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (n == 2) {
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        return (b0 == 0xC2 && b1 < 0xA0) || (b0 == 0xD8 && b1 == 0x9C);
    }
    if (n != 3 || b0 != 0xE2) return false;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (b1 == 0x80) return b2 == 0x8E || b2 == 0x8F || (b2 >= 0xA8 && b2 <= 0xAE);
    return b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9;
}
}  // namespace

// Returns whether anything was cut. The result may be shorter than maxBytes, since a character
// crossing the limit is dropped whole: "a" followed by C3 A9, cut to 2 bytes, leaves "a".
bool cutUtf8(std::string& s, size_t maxBytes) {
    if (s.size() <= maxBytes) return false;
    // s[end] is the first byte to be dropped. While it is a continuation byte the cut would split
    // a character, so the cut moves back to that character's lead byte.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return true;
}

std::string escapeControls(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = sequenceLength(s, i);
        if (n == 1 && b != 0x7F && (b >= 0x20 || b == '\t')) {
            out += s[i++];
        } else if (b == '\n' || b == '\r') {
            out += b == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (isShownAsCodePoint(s, i, n)) {
            // Its code point, as \uNNNN.
            const char32_t c = decodeNext(s, i);
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
        } else if (n == 0 || n == 1) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view s) noexcept {
    for (size_t i = 0; i < s.size();) {
        size_t n = sequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Counts characters by walking the whole text, so its cost grows with the text.
size_t length(std::string_view s) noexcept {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += stepBytes(s, i)) ++n;
    return n;
}

// Returns s.size() when the text has cp characters or fewer.
size_t byteOffset(std::string_view s, size_t cp) noexcept {
    size_t i = 0;
    for (size_t k = 0; k < cp && i < s.size(); ++k) i += stepBytes(s, i);
    return i;
}

// Counts the characters that start before byte b, so a b inside a character counts that character
// too.
size_t charIndex(std::string_view s, size_t b) noexcept {
    size_t n = 0;
    for (size_t i = 0; i < s.size() && i < b; i += stepBytes(s, i)) ++n;
    return n;
}

// Gives an empty string for an index outside the text, and a single raw byte where the text is
// invalid.
std::string charAt(std::string_view s, int32_t index) {
    if (index < 0) return {};
    return sliceChars(s, static_cast<size_t>(index), 1);
}

std::optional<int32_t> charCodeAt(std::string_view s, int32_t index) noexcept {
    if (index < 0) return std::nullopt;
    // byteOffset stops at s.size(), so an index past the last character shows up as b >= s.size().
    size_t b = byteOffset(s, static_cast<size_t>(index));
    if (b >= s.size()) return std::nullopt;
    return static_cast<int32_t>(decodeNext(s, b));
}

std::string substr(std::string_view s, int32_t pos, std::optional<int32_t> len) {
    const int64_t n = static_cast<int64_t>(length(s));
    int64_t p = pos;
    // A negative pos counts from the end, and one before the start is moved to 0: with 5
    // characters, -2 becomes 3 and -9 becomes 0.
    if (p < 0) p = std::max<int64_t>(0, n + p);
    if (p >= n) return {};
    int64_t l = len ? *len : n;
    // A negative len becomes n + len and is then used as a count from pos, not as an end position.
    // For "hello" with pos 1 and len -2 the count is 3, giving "ell".
    if (l < 0) l = n + l;
    if (l <= 0) return {};
    l = std::min(l, n - p);
    return sliceChars(s, static_cast<size_t>(p), static_cast<size_t>(l));
}

// Both ends are limited to 0..n and swapped when they are out of order, so (4, 1) selects the same
// characters as (1, 4), and a negative end means 0.
std::string substring(std::string_view s, int32_t start, std::optional<int32_t> end) {
    const int64_t n = static_cast<int64_t>(length(s));
    int64_t a = std::clamp<int64_t>(start, 0, n);
    int64_t b = end ? std::clamp<int64_t>(*end, 0, n) : n;
    if (a > b) std::swap(a, b);
    return sliceChars(s, static_cast<size_t>(a), static_cast<size_t>(b - a));
}

int32_t indexOf(std::string_view s, std::string_view sub, int32_t startIndex) noexcept {
    // A negative start counts as 0. One past the end becomes s.size(), where only an empty sub can
    // match.
    size_t from = byteOffset(s, static_cast<size_t>(std::max(0, startIndex)));
    if (from > s.size()) return -1;
    size_t at = s.find(sub, from);
    return at == std::string_view::npos ? -1 : clampLen(charIndex(s, at));
}

// Finds the last match that starts at or before startIndex; the match itself may reach beyond it.
// Without a startIndex the whole text is searched.
int32_t lastIndexOf(std::string_view s, std::string_view sub, std::optional<int32_t> startIndex) noexcept {
    size_t from = std::string_view::npos;
    if (startIndex) {
        if (*startIndex < 0) return -1;
        from = byteOffset(s, static_cast<size_t>(*startIndex));
    }
    size_t at = s.rfind(sub, from);
    return at == std::string_view::npos ? -1 : clampLen(charIndex(s, at));
}

bool contains(std::string_view s, std::string_view sub) noexcept {
    return s.find(sub) != std::string_view::npos;
}
bool startsWith(std::string_view s, std::string_view prefix) noexcept { return s.starts_with(prefix); }
bool endsWith(std::string_view s, std::string_view suffix) noexcept { return s.ends_with(suffix); }

std::vector<std::string> split(std::string_view s, std::string_view delim) {
    std::vector<std::string> out;
    // An empty delimiter splits into characters, and an empty text then gives no parts at all.
    // With a real delimiter there is always at least one part, an empty one for an empty text.
    if (delim.empty()) {
        for (size_t i = 0; i < s.size();) {
            size_t n = stepBytes(s, i);
            out.emplace_back(s.substr(i, n));
            i += n;
        }
        return out;
    }
    size_t from = 0;
    for (size_t at; (at = s.find(delim, from)) != std::string_view::npos; from = at + delim.size())
        out.emplace_back(s.substr(from, at - from));
    // The piece after the last delimiter is kept even when it is empty: "a," split at "," gives
    // "a" and "".
    out.emplace_back(s.substr(from));
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

std::string replace(std::string_view s, std::string_view from, std::string_view to) {
    // An empty from puts to between the characters but not at the ends: "abc" with "-" gives
    // "a-b-c". It also keeps the search below from finding empty matches without advancing.
    if (from.empty()) return join(split(s, ""), to);
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    // The search goes on behind the match in s and never looks at inserted text, so a to that
    // contains from cannot loop.
    for (size_t at; (at = s.find(from, pos)) != std::string_view::npos; pos = at + from.size()) {
        out.append(s.substr(pos, at - pos));
        out.append(to);
    }
    out.append(s.substr(pos));
    return out;
}

std::string toUpperCase(std::string_view s) { return mapChars(s, upper); }
std::string toLowerCase(std::string_view s) { return mapChars(s, lower); }

// Takes a byte offset, not a character index, and is false past the end.
bool isSpace(std::string_view s, size_t byteIndex) noexcept {
    return byteIndex < s.size() && isAsciiSpace(s[byteIndex]);
}

std::string ltrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && isAsciiSpace(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string rtrim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && isAsciiSpace(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isAsciiSpace(s[b])) ++b;
    while (e > b && isAsciiSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Adds whole copies of c until at least l characters are reached, so a longer c can overshoot: "7"
// padded with "ab" to 4 becomes "abab7", five characters.
std::string lpad(std::string_view s, std::string_view c, int32_t l) {
    // An empty pad would add nothing on each round, and the loop would never end.
    if (c.empty()) return std::string(s);
    std::string pad;
    const int64_t target = l;
    int64_t have = static_cast<int64_t>(length(s));
    const int64_t step = static_cast<int64_t>(length(c));
    while (have < target) {
        pad += c;
        have += step;
    }
    return pad + std::string(s);
}

// Works like lpad, with the copies of c after the text.
std::string rpad(std::string_view s, std::string_view c, int32_t l) {
    std::string out(s);
    if (c.empty()) return out;
    int64_t have = static_cast<int64_t>(length(s));
    const int64_t step = static_cast<int64_t>(length(c));
    while (have < l) {
        out += c;
        have += step;
    }
    return out;
}

// Works byte by byte, so a character beyond ASCII becomes several escapes: C3 A9 gives "%C3%A9". A
// blank becomes "%20", not '+'. Colons and percent signs are escaped as well.
void appendUrlEncoded(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                           b == '-' || b == '_' || b == '.' || b == '!' || b == '*' || b == '\'' ||
                           b == '(' || b == ')';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

std::string urlEncode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    appendUrlEncoded(out, s);
    return out;
}

// Undoes urlEncode and accepts hex digits of either case. A '%' without two hex digits after it is
// copied as it stands, and '+' stays a plus sign. The decoded bytes need not be valid UTF-8.
std::string urlDecode(std::string_view s) {
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// digits is a minimum, not a limit. The digits are produced lowest first and reversed at the end:
// 255 with 4 digits builds "FF00" and returns "00FF".
std::string hex(uint32_t n, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The body runs once even for n == 0, so zero gives "0" instead of an empty string.
    do {
        out += kHex[n & 15];
        n >>= 4;
    } while (n);
    while (static_cast<int>(out.size()) < digits) out += '0';
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace rt::str
