/*
 * Exercises the UTF-8 string helpers with literal inputs and expected outputs. Lengths and
 * positions count code points, and one mixed text with two-byte letters and a four-byte emoji is
 * reused because byte offsets would give wrong answers on it. The tests share only that constant,
 * so their order does not matter. Edge rows cover broken bytes, positions outside the text and
 * empty arguments.
 */
#include "runtime/Str.h"

#include <gtest/gtest.h>

namespace {

namespace str = rt::str;

// "héllo wörld 😀": é and ö are two bytes, the emoji four.
const std::string kMixed = "h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x98\x80";

// In kMixed é is character 1, the first two l are 2 and 3, ö is 7, the third l is 9 and the emoji
// is 12, which makes 13 characters in 18 bytes. Later tests rely on these positions.
TEST(Str, LengthCountsCodePoints) {
    struct Case { std::string in; size_t len; };
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {kMixed, 13}, {"\xE2\x82\xAC", 1},
        {"\xFF\xFE", 2},                 // stray bytes count one each
        {"a\xC3", 2},                    // truncated sequence
        {"\xE0\x80\x80", 3},             // overlong
        {"\xED\xA0\x80", 3},             // encoded surrogate
        {"\xF4\x90\x80\x80", 4},         // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(str::length(c.in), c.len) << c.in;
}

TEST(Str, CharAccess) {
    EXPECT_EQ(str::charAt(kMixed, 1), "\xC3\xA9");
    EXPECT_EQ(str::charAt(kMixed, 12), "\xF0\x9F\x98\x80");
    EXPECT_EQ(str::charAt(kMixed, 13), "");
    EXPECT_EQ(str::charAt(kMixed, -1), "");
    EXPECT_EQ(str::charCodeAt(kMixed, 1), 0xE9);
    EXPECT_EQ(str::charCodeAt(kMixed, 12), 0x1F600);
    EXPECT_EQ(str::charCodeAt(kMixed, 13), std::nullopt);
    EXPECT_EQ(str::charCodeAt(kMixed, -1), std::nullopt);
    // The code of a broken byte reads as U+FFFD, while charAt hands back the byte itself.
    EXPECT_EQ(str::charCodeAt("\xFF", 0), 0xFFFD);
    EXPECT_EQ(str::charAt("a\xFF" "b", 1), "\xFF");
}

TEST(Str, Utf8RoundTrip) {
    EXPECT_EQ(str::fromUtf32(str::toUtf32(kMixed)), kMixed);
    EXPECT_EQ(str::fromCharCode(0x41), "A");
    EXPECT_EQ(str::fromCharCode(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(str::fromCharCode(0x10FFFF), "\xF4\x8F\xBF\xBF");
    for (int32_t bad : {-1, 0xD800, 0x110000})
        EXPECT_EQ(str::fromCharCode(bad), "\xEF\xBF\xBD") << bad;
    EXPECT_TRUE(str::isValidUtf8(kMixed));
    EXPECT_FALSE(str::isValidUtf8("\xC0\xAF"));
}

TEST(Str, Substr) {
    struct Case { int32_t pos; std::optional<int32_t> len; const char* out; };
    // A negative position counts from the end and stops at 0, so -10 starts at a. A negative
    // length has the text's length added: from position 4, -5 becomes 1 and gives e, while -3
    // becomes 3 and is cut to the two characters left.
    const Case cases[] = {
        {0, std::nullopt, "abcdef"}, {2, std::nullopt, "cdef"}, {2, 2, "cd"},
        {-2, std::nullopt, "ef"}, {-10, 2, "ab"}, {1, -1, "bcdef"}, {4, -3, "ef"}, {4, -5, "e"},
        {6, 1, ""}, {10, 1, ""}, {3, 100, "def"}, {0, 0, ""}, {0, -6, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str::substr("abcdef", c.pos, c.len), c.out) << c.pos << "," << c.len.value_or(999);
    EXPECT_EQ(str::substr(kMixed, 1, 4), "\xC3\xA9llo");
    EXPECT_EQ(str::substr(kMixed, -1), "\xF0\x9F\x98\x80");
}

TEST(Str, Substring) {
    struct Case { int32_t a; std::optional<int32_t> b; const char* out; };
    // Here the second number is an end index, not a length. Negative values become 0, values past
    // the end become 6, and a start after the end is swapped, so 3,1 equals 1,3.
    const Case cases[] = {
        {1, 3, "bc"}, {3, 1, "bc"}, {-5, 2, "ab"}, {4, std::nullopt, "ef"},
        {2, 100, "cdef"}, {7, 9, ""}, {2, 2, ""}, {0, -1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(str::substring("abcdef", c.a, c.b), c.out) << c.a;
    EXPECT_EQ(str::substring(kMixed, 7, 9), "\xC3\xB6r");
}

TEST(Str, Search) {
    EXPECT_EQ(str::indexOf(kMixed, "l"), 2);
    EXPECT_EQ(str::indexOf(kMixed, "l", 4), 9);
    EXPECT_EQ(str::indexOf(kMixed, "\xF0\x9F\x98\x80"), 12);
    EXPECT_EQ(str::indexOf(kMixed, "zz"), -1);
    EXPECT_EQ(str::indexOf("abc", "", 1), 1);
    EXPECT_EQ(str::indexOf("abc", "a", 50), -1);
    EXPECT_EQ(str::lastIndexOf(kMixed, "l"), 9);
    // The start is the last place a match may begin, so searching back from 8 skips the l at 9.
    EXPECT_EQ(str::lastIndexOf(kMixed, "l", 8), 3);
    EXPECT_EQ(str::lastIndexOf("a%b%", "%"), 3);
    EXPECT_EQ(str::lastIndexOf("abc", "a", -1), -1);
    EXPECT_EQ(str::lastIndexOf("abc", "x"), -1);
    EXPECT_TRUE(str::contains("stretch:12", "stretch:"));
    EXPECT_TRUE(str::startsWith("raw:x", "raw:"));
    EXPECT_FALSE(str::startsWith("ra", "raw:"));
    EXPECT_TRUE(str::endsWith("a.json", ".json"));
    EXPECT_FALSE(str::endsWith("json", ".json"));
}

TEST(Str, SplitJoinReplace) {
    using V = std::vector<std::string>;
    EXPECT_EQ(str::split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(str::split("", ","), (V{""}));
    EXPECT_EQ(str::split(",", ","), (V{"", ""}));
    EXPECT_EQ(str::split("a<>b<>", "<>"), (V{"a", "b", ""}));
    EXPECT_EQ(str::split("h\xC3\xA9", ""), (V{"h", "\xC3\xA9"}));
    EXPECT_EQ(str::join({"x", "y", "z"}, ", "), "x, y, z");
    EXPECT_EQ(str::replace("a b c", " ", "-"), "a-b-c");
    EXPECT_EQ(str::replace("%v of %v", "%v", "10"), "10 of 10");
    EXPECT_EQ(str::replace("aaa", "aa", "b"), "ba");
    // An empty search text inserts between characters but not at the ends, unlike the regex
    // replace.
    EXPECT_EQ(str::replace("abc", "", "-"), "a-b-c");
    EXPECT_EQ(str::replace("abc", "x", "y"), "abc");
}

TEST(Str, CaseMapping) {
    struct Case { const char* in; const char* up; const char* low; };
    // ÷ and × lie among the letters exactly 0x20 apart, as é and É do, so a plain shift would swap
    // them. Other pairs need another step: ł and Ł differ by 1, ё and Ё by 0x50.
    const Case cases[] = {
        {"Hello, World 1", "HELLO, WORLD 1", "hello, world 1"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},        // été
        {"\xC3\x9F", "\xC3\x9F", "\xC3\x9F"},                                     // ß unchanged
        {"\xC3\xB7\xC3\x97", "\xC3\xB7\xC3\x97", "\xC3\xB7\xC3\x97"},             // ÷ × unchanged
        {"\xC5\x82\xC5\xBC", "\xC5\x81\xC5\xBB", "\xC5\x82\xC5\xBC"},             // łż
        {"\xCE\xB1\xCF\x89", "\xCE\x91\xCE\xA9", "\xCE\xB1\xCF\x89"},             // αω
        {"\xD0\xB4\xD1\x91", "\xD0\x94\xD0\x81", "\xD0\xB4\xD1\x91"},             // дё
        {"a\xFF" "b", "A\xFF" "B", "a\xFF" "b"},                                 // bad byte kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str::toUpperCase(c.in), c.up) << c.in;
        // Lowers the upper-case column, so each row also has to survive the way back.
        EXPECT_EQ(str::toLowerCase(c.up), c.low) << c.up;
    }
}

TEST(Str, Trim) {
    const std::string ws = "\t\n\v\f\r ";
    EXPECT_EQ(str::trim(ws + "a b" + ws), "a b");
    EXPECT_EQ(str::ltrim(ws + "a "), "a ");
    EXPECT_EQ(str::rtrim(" a" + ws), " a");
    EXPECT_EQ(str::trim(ws), "");
    EXPECT_EQ(str::trim("\xC2\xA0x"), "\xC2\xA0x");  // no-break space is not trimmed
    // The length is given because building from a plain literal would stop at the zero byte, which
    // is not trimmed.
    EXPECT_EQ(str::trim(std::string("\0x", 2)), std::string("\0x", 2));
}

TEST(Str, Pad) {
    EXPECT_EQ(str::lpad("7", "0", 3), "007");
    EXPECT_EQ(str::lpad("1234", "0", 3), "1234");
    // Whole copies of the pad are added until the length is reached, so the result can overshoot:
    // two ab give 5 characters, not 4.
    EXPECT_EQ(str::lpad("x", "ab", 4), "ababx");
    EXPECT_EQ(str::rpad("x", " ", 3), "x  ");
    EXPECT_EQ(str::lpad("x", "", 10), "x");
    EXPECT_EQ(str::lpad("\xC3\xA9", "-", 2), "-\xC3\xA9");
}

TEST(Str, UrlEncoding) {
    struct Case { std::string plain; const char* enc; };
    const Case cases[] = {
        {"a b", "a%20b"}, {"volume", "volume"}, {"-_.!*'()", "-_.!*'()"},
        {"~+/:%", "%7E%2B%2F%3A%25"}, {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\xFF", 2), "%00%FF"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str::urlEncode(c.plain), c.enc);
        EXPECT_EQ(str::urlDecode(c.enc), c.plain);
    }
    EXPECT_EQ(str::urlDecode("%c3%a9"), "\xC3\xA9");
    EXPECT_EQ(str::urlDecode("100%"), "100%");
    EXPECT_EQ(str::urlDecode("%4"), "%4");
    // A bad escape is kept as it stands and decoding goes on behind it.
    EXPECT_EQ(str::urlDecode("%zz%41"), "%zzA");
    EXPECT_EQ(str::urlDecode("a+b"), "a+b");
}

TEST(Str, Hex) {
    EXPECT_EQ(str::hex(255), "FF");
    // The second argument is a minimum width, filled with zeros on the left.
    EXPECT_EQ(str::hex(255, 6), "0000FF");
    EXPECT_EQ(str::hex(0), "0");
    EXPECT_EQ(str::hex(0xFF00FF00u, 8), "FF00FF00");
}

}  // namespace
