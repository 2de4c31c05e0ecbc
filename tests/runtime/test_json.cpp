/*
 * Checks the JSON reader and writer through parse and stringify: which kind each number becomes,
 * key order, escapes, the wording and position of errors, the depth limit, and compact and
 * indented output. Tests of refused text go through parseError, which turns the thrown rt::Error
 * into a string to compare. The round-trip test joins both halves by parsing text, writing it, and
 * parsing the indented form again. The tests share no state, so they can run in any order.
 */
#include "runtime/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/Error.h"
#include "runtime/Function.h"

namespace {

using rt::Dynamic;
namespace json = rt::json;

// The placeholder returned on success contains none of the expected messages, so text that is
// wrongly accepted fails the caller's check. Exceptions other than rt::Error pass through and fail
// the test.
std::string parseError(const std::string& text) {
    try {
        json::parse(text);
    } catch (const rt::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Json, NumbersKeepIntAndFloatApart) {
    struct Case { const char* text; rt::Type type; double value; };
    // A number is an Int only when it is written without a point or exponent and fits 32 bits.
    // 2147483647 is an Int, 2147483648 is one too many and becomes a Float, and 1.0 stays a Float
    // although it is whole.
    const Case cases[] = {
        {"0", rt::Type::Int, 0}, {"-7", rt::Type::Int, -7}, {"2147483647", rt::Type::Int, 2147483647.0},
        {"-2147483648", rt::Type::Int, -2147483648.0}, {"2147483648", rt::Type::Float, 2147483648.0},
        {"-2147483649", rt::Type::Float, -2147483649.0}, {"18446744073709551615", rt::Type::Float, 18446744073709551615.0},
        {"1.0", rt::Type::Float, 1.0}, {"1e2", rt::Type::Float, 100.0}, {"-0.5", rt::Type::Float, -0.5},
    };
    for (const auto& c : cases) {
        Dynamic d = json::parse(c.text);
        EXPECT_EQ(d.type(), c.type) << c.text;
        EXPECT_DOUBLE_EQ(d.toNumber(), c.value) << c.text;
    }
}

TEST(Json, ObjectsKeepKeyOrderAndNesting) {
    Dynamic d = json::parse(R"({"zeta": 1, "alpha": [true, null, "x"], "mid": {"b": 2, "a": 3}, "zeta": 9})");
    ASSERT_TRUE(d.isRecord());
    EXPECT_EQ(d.asRecord()->keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(d.field("zeta"), Dynamic(9));  // the last duplicate wins, in the first one's place
    Dynamic a = d.field("alpha");
    ASSERT_TRUE(a.isArray());
    ASSERT_EQ(a.asArray()->size(), 3u);
    EXPECT_TRUE(a.at(0).isBool());
    EXPECT_TRUE(a.at(1).isNull());
    EXPECT_EQ(a.at(2).asString(), "x");
    EXPECT_EQ(d.field("mid").asRecord()->keys(), (std::vector<std::string>{"b", "a"}));
}

TEST(Json, StringEscapes) {
    EXPECT_EQ(json::parse(R"("a\"b\\c\/d\n\t\u00e9\ud83d\ude00")").asString(),
              "a\"b\\c/d\n\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(json::stringify(Dynamic(std::string("q\"b\\s\n\r\t\b\f\x01\x7F\xC3\xA9"))),
              "\"q\\\"b\\\\s\\n\\r\\t\\b\\f\\u0001\x7F\xC3\xA9\"");
    // A byte that is not valid UTF-8 is replaced by U+FFFD (EF BF BD), so the output stays valid.
    // The literals are split because a following b would be read as another hex digit of the
    // escape.
    EXPECT_EQ(json::stringify(Dynamic(std::string("a\xFF" "b"))), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(Json, ErrorsGiveLineAndColumn) {
    struct Case { const char* text; const char* where; };
    // Columns count from 1 and point at the character where reading failed: in the first case the
    // closing brace in column 10, where "tru" breaks off. When the text ends too soon, the column
    // is one past its end, so "[1, 2" gives 6.
    const Case cases[] = {
        {"{\"a\": tru}", "line 1, column 10"},
        {"{\n  \"a\": 1,\n  \"b\": }", "line 3, column 8"},
        {"[1, 2", "line 1, column 6"},
        {"", "line 1, column 1"},
        {"{} x", "line 1, column 4"},
        {"\"\xFF\"", "line 1, column 2"},
    };
    for (const auto& c : cases) {
        std::string msg = parseError(c.text);
        EXPECT_NE(msg.find("Invalid JSON at "), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.where), std::string::npos) << c.text << " -> " << msg;
    }
}

TEST(Json, DeepNestingIsRefused) {
    std::string deep(json::kMaxDepth + 1, '[');
    deep += std::string(json::kMaxDepth + 1, ']');
    EXPECT_NE(parseError(deep).find("nested deeper"), std::string::npos);
    // Where: the bracket that opens one level too many, past brackets inside strings.
    const std::string where = "{\"a\": \"[[{\\\"\",\n \"b\": " + std::string(json::kMaxDepth, '[');
    EXPECT_NE(parseError(where).find("Invalid JSON at line 2, column " + std::to_string(7 + json::kMaxDepth - 1) +
                                     ": nested deeper than 512 levels"),
              std::string::npos)
        << parseError(where);
    // Exactly kMaxDepth levels must still be accepted, so the limit is inclusive.
    std::string ok(json::kMaxDepth, '[');
    ok += std::string(json::kMaxDepth, ']');
    EXPECT_TRUE(json::parse(ok).isArray());
    // No bracket is ever closed here, yet the depth error must come first, long before the end of
    // the text is reached.
    std::string huge(200000, '[');
    EXPECT_NE(parseError(huge).find("nested deeper"), std::string::npos);
}

// A NUL byte would end the text for the parser, which would take what comes before it: the text
// is refused, saying where. Text in UTF-16 or UTF-32, with or without a byte-order mark, is
// named as such rather than reported as a bad literal.
TEST(Json, NulBytesAndWideTextsAreRefusedSayingWhy) {
    using namespace std::string_literals;
    struct Case {
        std::string text, message;
    };
    // Widens each character to a unit of the given width by padding with zero bytes, which is
    // right for ASCII only. With width 2, '{' becomes 7B 00, or 00 7B when big is set.
    const auto wide = [](const std::string& ascii, int width, bool big, const std::string& mark) {
        std::string out = mark;
        for (char c : ascii) {
            std::string unit(std::size_t(width), '\0');
            unit[big ? std::size_t(width - 1) : 0] = c;
            out += unit;
        }
        return out;
    };
    const std::string object = R"({"song": {"bpm": 100}})";
    // The s suffix keeps the bytes after an embedded NUL, which a plain literal converted to
    // std::string would lose. The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16
    // mark FF FE, so the longer one has to be recognised first.
    const Case cases[] = {
        {"123\0"s, "Invalid JSON at line 1, column 4: a NUL byte"},
        {"123\0garbage"s, "Invalid JSON at line 1, column 4: a NUL byte"},
        {"{\"a\":\n \"b\0c\"}"s, "Invalid JSON at line 2, column 4: a NUL byte"},
        {wide(object, 2, false, "\xFF\xFE"), "Invalid JSON: the text is UTF-16, not UTF-8"},
        {wide(object, 2, true, "\xFE\xFF"), "Invalid JSON: the text is UTF-16, not UTF-8"},
        {wide(object, 2, false, ""), "Invalid JSON: the text is UTF-16, not UTF-8"},
        {wide(object, 2, true, ""), "Invalid JSON: the text is UTF-16, not UTF-8"},
        {"\xFF\xFE", "Invalid JSON: the text is UTF-16, not UTF-8"},
        {wide(object, 4, false, "\xFF\xFE\0\0"s), "Invalid JSON: the text is UTF-32, not UTF-8"},
        {wide(object, 4, true, "\0\0\xFE\xFF"s), "Invalid JSON: the text is UTF-32, not UTF-8"},
        {wide(object, 4, false, ""), "Invalid JSON: the text is UTF-32, not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(parseError(c.text), c.message);
    }
    // A UTF-8 mark is fine, and so is a zero written as an escape.
    EXPECT_EQ(json::parse("\xEF\xBB\xBF[1]").toString(), "[1]");
    EXPECT_EQ(json::parse(R"("a\u0000b")").asString(), "a\0b"s);
}

TEST(Json, CompactWriting) {
    auto rec = rt::makeRecord({{"b", 1}, {"a", rt::makeArray({1.5, "x", Dynamic(), true})}, {"e", rt::makeRecord()}});
    EXPECT_EQ(json::stringify(Dynamic(rec)), R"({"b":1,"a":[1.5,"x",null,true],"e":{}})");
    struct Case { Dynamic v; const char* out; };
    // A whole Float loses its point, so 5.0 is written as "5" and would read back as an Int. NaN
    // and the infinities have no JSON form and become null, as does a function on its own.
    const Case cases[] = {
        {Dynamic(5.0), "5"}, {Dynamic(1e-7), "1e-07"}, {Dynamic(0.1), "0.1"},
        {Dynamic(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Dynamic(std::numeric_limits<double>::infinity()), "null"},
        {Dynamic(-std::numeric_limits<double>::infinity()), "null"},
        {Dynamic(-2147483647 - 1), "-2147483648"}, {Dynamic(rt::makeArray()), "[]"},
        {Dynamic(rt::func([] { return 1; })), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::stringify(c.v), c.out);
}

TEST(Json, PrettyWritingWithTabs) {
    // The function under "f" is left out together with its key, while the null under "n" is kept.
    // Empty arrays and records stay on one line even when indenting.
    auto rec = rt::makeRecord({{"song", rt::makeRecord({{"notes", rt::makeArray({rt::makeArray({0, 1.5})})},
                                                        {"empty", rt::makeArray()},
                                                        {"obj", rt::makeRecord()}})},
                               {"f", rt::func([] {})}, {"n", Dynamic()}});
    const char* expected =
        "{\n"
        "\t\"song\": {\n"
        "\t\t\"notes\": [\n"
        "\t\t\t[\n"
        "\t\t\t\t0,\n"
        "\t\t\t\t1.5\n"
        "\t\t\t]\n"
        "\t\t],\n"
        "\t\t\"empty\": [],\n"
        "\t\t\"obj\": {}\n"
        "\t},\n"
        "\t\"n\": null\n"
        "}";
    EXPECT_EQ(json::stringify(Dynamic(rec), "\t"), expected);
}

TEST(Json, RoundTripPreservesKindsAndOrder) {
    const std::string text = R"({"k":[1,-2.25,"s",false,null,{"y":[],"x":{}}],"big":3000000000,"u":"\u00e9"})";
    Dynamic d = json::parse(text);
    EXPECT_EQ(json::stringify(d), "{\"k\":[1,-2.25,\"s\",false,null,{\"y\":[],\"x\":{}}],\"big\":3000000000,\"u\":\"\xC3\xA9\"}");
    // Indentation must not change the content, so the indented text, parsed and written compactly
    // again, has to match the first compact text.
    Dynamic again = json::parse(json::stringify(d, "  "));
    EXPECT_EQ(json::stringify(again), json::stringify(d));
}

TEST(Json, ReplacerSeesKeysAndCanSubstitute) {
    auto rec = rt::makeRecord({{"keep", 1}, {"drop", rt::makeArray({10, 20})}});
    std::vector<std::string> seen;
    // The replacer sees the root first, under an empty key, then each container before its
    // contents, with array indices passed as keys. What it returns is written in place of the
    // value, so 20 comes out as "twenty".
    std::string out = json::stringify(Dynamic(rec), {}, [&](const Dynamic& key, const Dynamic& v) -> Dynamic {
        seen.push_back(key.toString());
        if (v.isInt() && v.asInt() == 20) return Dynamic("twenty");
        return v;
    });
    EXPECT_EQ(out, R"({"keep":1,"drop":[10,"twenty"]})");
    EXPECT_EQ(seen, (std::vector<std::string>{"", "keep", "drop", "0", "1"}));
}

TEST(Json, CyclesEndWithAnError) {
    auto rec = rt::makeRecord();
    rec->set("self", Dynamic(rec));
    EXPECT_THROW(json::stringify(Dynamic(rec)), rt::Error);
    rec->clear();  // break the cycle so the test does not leak
}

}  // namespace
