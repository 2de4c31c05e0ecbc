/*
 * Implements the number rules as small functions that share no mutable state. Integer arithmetic
 * runs in uint32_t, where overflow is defined, and goes back through wrap(), so sums, products and
 * negations keep their low 32 bits. The text readers move an index over the input: sign first,
 * then a possible hex prefix, then digits up to the first character that does not fit. The text
 * writers format into a stack buffer and append, and the functions returning a string are built on
 * them.
 */
#include "runtime/Num.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

int32_t wrap(uint32_t u) noexcept {
    // Two's-complement reinterpretation, defined since C++20.
    return static_cast<int32_t>(u);
}

bool isBlank(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The -1 for a non-digit is what ends the digit loops below, so it must stay negative.
int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Skips blanks and an optional sign; returns true for a minus sign.
bool readSign(std::string_view s, size_t& i) noexcept {
    while (i < s.size() && isBlank(s[i])) ++i;
    // Either sign is consumed, but only a minus gives true; "+5" leaves i at the 5.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) return s[i++] == '-';
    return false;
}

bool hexPrefixAt(std::string_view s, size_t i) noexcept {
    return i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
}

}  // namespace

int32_t toInt(double v) noexcept {
    if (std::isnan(v)) return kMin;
    // fmod of an infinity is NaN, and casting that to an integer is undefined, so infinities leave
    // here.
    if (std::isinf(v)) return 0;
    double t = std::trunc(v);
    // Beyond 2^63 the double is a multiple of 2^32 once reduced mod 2^64, so
    // reducing with fmod first keeps exactly the low 32 bits.
    double r = std::fmod(t, 4294967296.0);
    // Casting a negative double to unsigned is undefined, so the remainder is first shifted into
    // 0..2^32-1. For -1.5: trunc gives -1, the shift 4294967295, and wrap() gives -1 again.
    if (r < 0) r += 4294967296.0;
    return wrap(static_cast<uint32_t>(r));
}

int32_t addInt(int32_t a, int32_t b) noexcept {
    return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t subInt(int32_t a, int32_t b) noexcept {
    return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t mulInt(int32_t a, int32_t b) noexcept {
    return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t negInt(int32_t a) noexcept { return wrap(0u - static_cast<uint32_t>(a)); }
int32_t absInt(int32_t a) noexcept { return a < 0 ? negInt(a) : a; }

int32_t divInt(int32_t a, int32_t b) noexcept {
    if (b == 0) return toInt(static_cast<double>(a) / 0.0);
    // INT32_MIN / -1 overflows and is undefined in C++; negInt wraps it back to INT32_MIN and
    // gives the ordinary quotient for other dividends.
    if (b == -1) return negInt(a);
    return a / b;
}

int32_t modInt(int32_t a, int32_t b) {
    if (b == 0) throw NumError("Mod by 0 Error.");
    // INT32_MIN % -1 is undefined as well, although the remainder by -1 is 0 for every dividend.
    if (b == -1) return 0;
    return a % b;
}

double modFloat(double a, double b) noexcept { return std::fmod(a, b); }

std::optional<int32_t> smallWholeInt(double v) noexcept {
    // NaN fails the comparisons and ends as nullopt, so the cast sees only values from -1 to 255.
    if (v >= -1.0 && v <= 255.0 && std::trunc(v) == v) return static_cast<int32_t>(v);
    return std::nullopt;
}

bool isInt32(double v) noexcept {
    // Both limits are exact as doubles, so no rounding blurs the edges; NaN fails the first
    // comparison.
    return v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v;
}

void appendInt(std::string& out, int32_t v) {
    // The longest text, "-2147483648", has 11 characters, so to_chars cannot run out of room. It
    // writes no terminator, hence the append up to r.ptr.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendFloat(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // to_chars general with precision 15 is "%.15g" without the locale.
    char buf[40];
    // Fifteen digits hide binary rounding (0.1 + 0.2 gives "0.3"), so the text does not always
    // read back to the same double.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

std::string intToText(int32_t v) {
    std::string s;
    appendInt(s, v);
    return s;
}

std::string floatToText(double v) {
    std::string s;
    appendFloat(s, v);
    return s;
}

std::string boolToText(bool v) { return v ? "true" : "false"; }

std::optional<int32_t> parseInt(std::string_view s) noexcept {
    size_t i = 0;
    bool neg = readSign(s, i);
    uint32_t acc = 0;
    size_t start;
    if (hexPrefixAt(s, i)) {
        i += 2;
        start = i;
        for (int d; i < s.size() && (d = hexValue(s[i])) >= 0; ++i) acc = acc * 16u + uint32_t(d);
    } else {
        start = i;
        for (; i < s.size() && isDigit(s[i]); ++i) acc = acc * 10u + uint32_t(s[i] - '0');
    }
    // No digit was read. This also covers a bare "0x", which gives nullopt and not the 0 before
    // the x.
    if (i == start) return std::nullopt;
    return wrap(neg ? 0u - acc : acc);
}

int32_t parseIntClamped(std::string_view s) noexcept {
    size_t i = 0;
    bool neg = readSign(s, i);
    int base = 10;
    if (hexPrefixAt(s, i)) {
        i += 2;
        base = 16;
    }
    // The negative limit is 2147483648, one more than int32 can hold, hence the 64-bit type.
    const int64_t limit = neg ? -int64_t(kMin) : int64_t(kMax);
    int64_t acc = 0;
    // Hex letters have values of 10 and up, so d < base ends a decimal number at them: "12ab"
    // gives 12.
    for (int d; i < s.size() && (d = hexValue(s[i])) >= 0 && d < base; ++i) {
        acc = acc * base + d;
        // Clamping at each digit keeps acc at 2^31 or less, so the next acc * base + d stays far
        // inside 64 bits.
        if (acc > limit) acc = limit;  // saturate, keep reading digits
    }
    return static_cast<int32_t>(neg ? -acc : acc);
}

double parseFloat(std::string_view s) noexcept {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool neg = false;
    // The sign is kept apart because from_chars does not accept a leading plus.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    const size_t mantStart = i;
    size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        size_t frac = 0;
        for (; j < s.size() && isDigit(s[j]); ++j) ++frac;
        // A dot counts only with a digit on at least one side: "5." and ".5" are read, "." alone
        // gives NaN.
        if (digits + frac > 0) {
            i = j;
            digits += frac;
        }
    }
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        size_t expStart = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        // An exponent without digits is left out, so "1e+" reads as 1.
        if (j > expStart) i = j;
    }
    double v = 0;
    auto r = std::from_chars(s.data() + mantStart, s.data() + i, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched on range errors: overflow -> inf, underflow -> 0.
        size_t e = s.find_first_of("eE", mantStart);
        bool negExp = e != std::string_view::npos && e + 1 < i && s[e + 1] == '-';
        v = negExp ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Negating last keeps the sign of zero: "-0" gives -0.0.
    return neg ? -v : v;
}

std::optional<uint32_t> parseHex(std::string_view s) noexcept {
    if (s.size() >= 2 && hexPrefixAt(s, 0))
        s.remove_prefix(2);
    else if (!s.empty() && s[0] == '#')
        s.remove_prefix(1);
    // Eight hex digits fill 32 bits exactly, so acc cannot overflow. A prefix with nothing after
    // it is refused here.
    if (s.empty() || s.size() > 8) return std::nullopt;
    uint32_t acc = 0;
    for (char c : s) {
        int d = hexValue(c);
        // Unlike parseInt, one foreign character refuses the whole text, blanks and signs
        // included: "#ff8000" gives 16744448, "#ff 80" nothing.
        if (d < 0) return std::nullopt;
        acc = acc * 16u + uint32_t(d);
    }
    return acc;
}

}  // namespace rt
