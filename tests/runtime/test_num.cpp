/*
 * Pins down the number rules of the runtime with tables of inputs and expected results: narrowing
 * a double to 32 bits, wrapping arithmetic, division, number text, and the integer, float and hex
 * parsers. The parsers differ on purpose in how they treat bad or oversized input, so a change to
 * one should be checked against its neighbours' tables. The tests are independent and keep no
 * state.
 */
#include "runtime/Num.h"

#include <gtest/gtest.h>

#include "tests/support/Numbers.h"

#include <cmath>
#include <limits>

namespace {

using namespace testsupport::numbers;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(Num, ToIntTruncatesAndWraps) {
    struct Case { double in; int32_t out; };
    // The fraction is cut off first and the rest is taken modulo 2^32, so 3e9 becomes 3000000000 -
    // 4294967296 = -1294967296. 1e300 is a multiple of 2^32 and gives 0. The infinities also give
    // 0, but NaN gives kMin.
    const Case cases[] = {
        {0.0, 0}, {-0.0, 0}, {1.9, 1}, {-1.9, -1}, {0.5, 0}, {-0.5, 0},
        {2147483647.0, kMax}, {2147483647.9, kMax}, {-2147483648.0, kMin},
        {2147483648.0, kMin}, {3e9, -1294967296}, {-3e9, 1294967296},
        {4294967296.0, 0}, {4294967297.5, 1}, {-4294967297.0, -1},
        {1e19, -1981284352},  // low 32 bits of 10^19
        {1e300, 0}, {kInf, 0}, {-kInf, 0}, {kNaN, kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::toInt(c.in), c.out) << c.in;
}

TEST(Num, WrappingArithmetic) {
    EXPECT_EQ(rt::addInt(kMax, 1), kMin);
    EXPECT_EQ(rt::addInt(kMin, -1), kMax);
    EXPECT_EQ(rt::subInt(kMin, 1), kMax);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(rt::mulInt(65536, 65536), 0);
    EXPECT_EQ(rt::mulInt(kMax, 2), -2);
    EXPECT_EQ(rt::mulInt(-7, 6), -42);
    // 2^31 does not fit, so negating kMin, or taking its absolute value, gives kMin back.
    EXPECT_EQ(rt::negInt(kMin), kMin);
    EXPECT_EQ(rt::absInt(kMin), kMin);
    EXPECT_EQ(rt::absInt(-5), 5);
}

TEST(Num, DivisionAndRemainder) {
    struct Case { int32_t a, b, div, mod; };
    // Quotients round toward zero and remainders take the sign of the dividend: -7 / 2 is -3 with
    // -1 left, since -3 * 2 - 1 = -7. kMin / -1 does not fit 32 bits and has to wrap to kMin.
    const Case cases[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
        {-1, 5, 0, -1}, {kMin, -1, kMin, 0}, {kMax, -1, -kMax, 0}, {0, 3, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::divInt(c.a, c.b), c.div) << c.a << "/" << c.b;
        EXPECT_EQ(rt::modInt(c.a, c.b), c.mod) << c.a << "%" << c.b;
    }
    // Dividing by zero does not throw. The results match what toInt gives for an infinity (0) and
    // for NaN (kMin). The remainder below does throw.
    EXPECT_EQ(rt::divInt(5, 0), 0);
    EXPECT_EQ(rt::divInt(-5, 0), 0);
    EXPECT_EQ(rt::divInt(0, 0), kMin);
    try {
        rt::modInt(3, 0);
        FAIL() << "no error";
    } catch (const rt::NumError& e) {
        EXPECT_STREQ(e.what(), "Mod by 0 Error.");
    }
    EXPECT_DOUBLE_EQ(rt::modFloat(-370.0, 360.0), -10.0);
    EXPECT_DOUBLE_EQ(rt::modFloat(370.0, 360.0), 10.0);
}

TEST(Num, SmallWholeInt) {
    EXPECT_EQ(rt::smallWholeInt(1.0), 1);
    EXPECT_EQ(rt::smallWholeInt(-1.0), -1);
    EXPECT_EQ(rt::smallWholeInt(255.0), 255);
    EXPECT_EQ(rt::smallWholeInt(-0.0), 0);
    // Whole numbers from -1 to 255 are the ones accepted, so 256 and -2 lie just outside on either
    // side.
    for (double v : {256.0, -2.0, 0.5, 1000.0, kNaN, kInf, -kInf})
        EXPECT_FALSE(rt::smallWholeInt(v).has_value()) << v;
    EXPECT_TRUE(rt::isInt32(-2147483648.0));
    EXPECT_FALSE(rt::isInt32(2147483648.0));
    EXPECT_FALSE(rt::isInt32(1.5));
    EXPECT_FALSE(rt::isInt32(kNaN));
}

TEST(Num, NumberToText) {
    struct Case { double in; const char* out; };
    // Text has at most 15 significant digits, which turns 0.1 + 0.2 into "0.3". Exponents start at
    // 1e+15 and below 0.0001, and have at least two digits.
    const Case cases[] = {
        {5.0, "5"}, {0.0, "0"}, {-1.5, "-1.5"}, {0.25, "0.25"}, {1000.0, "1000"},
        {1e-7, "1e-07"}, {1.5e-5, "1.5e-05"}, {0.0001, "0.0001"}, {1e14, "100000000000000"},
        {1e15, "1e+15"}, {1e21, "1e+21"}, {0.1 + 0.2, "0.3"}, {1.0 / 3.0, "0.333333333333333"},
        {123456789012345678.0, "1.23456789012346e+17"}, {-2.5e-300, "-2.5e-300"},
        {kNaN, "NaN"}, {kInf, "Infinity"}, {-kInf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::floatToText(c.in), c.out);
    EXPECT_EQ(rt::intToText(kMin), "-2147483648");
    EXPECT_EQ(rt::intToText(0), "0");
    EXPECT_EQ(rt::boolToText(true), "true");
    EXPECT_EQ(rt::boolToText(false), "false");
    std::string key = "10x10:";
    rt::appendInt(key, -1);
    key += '_';
    rt::appendFloat(key, 1.5);
    EXPECT_EQ(key, "10x10:-1_1.5");
}

TEST(Num, ParseInt) {
    struct Case { const char* in; std::optional<int32_t> out; };
    // Reading stops at the first character that does not fit, so "12px" is 12 and "1.9" is 1.
    // Eight hex digits fill all 32 bits, which makes 0xFFFFFFFF equal -1. No value comes back
    // unless a digit follows the sign or the 0x.
    const Case cases[] = {
        {"12", 12}, {"12px", 12}, {"  \t\n-42", -42}, {"+7", 7}, {"0x10", 16}, {"0XfF", 255},
        {"-0x10", -16}, {"0xFFFFFFFF", -1}, {"0xFF000000", int32_t(0xFF000000u)},
        {"007", 7}, {"1.9", 1}, {"2147483648", kMin}, {"-2147483648", kMin},
        {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt},
        {"0x", std::nullopt}, {"0xg", std::nullopt}, {"- 5", std::nullopt}, {"x12", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::parseInt(c.in), c.out) << '"' << c.in << '"';
}

TEST(Num, ParseIntClamped) {
    struct Case { const char* in; int32_t out; };
    // Values out of range stop at the nearest limit, so "0xffffffff" is kMax here but -1 with
    // parseInt. Unreadable text gives 0, which a caller cannot tell from a real zero.
    const Case cases[] = {
        {"6", 6}, {" -11", -11}, {"99999999999", kMax}, {"-99999999999", kMin},
        {"0x7fffffff", kMax}, {"0xffffffff", kMax}, {"junk", 0}, {"", 0}, {"12,", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::parseIntClamped(c.in), c.out) << '"' << c.in << '"';
}

TEST(Num, ParseFloat) {
    struct Case { const char* in; double out; };
    // An exponent without digits is ignored, so "1e+" is 1. Hex is not read: "0x10" stops at the x
    // and gives 0.
    const Case cases[] = {
        {"12.5abc", 12.5}, {"  -3", -3.0}, {"+.5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0},
        {"1e", 1.0}, {"1e+", 1.0}, {"2E-2x", 0.02}, {"0x10", 0.0}, {"1,5", 1.0},
        {"1e400", kInf}, {"-1e400", -kInf}, {"1e-400", 0.0}, {"007.25", 7.25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(rt::parseFloat(c.in), c.out) << '"' << c.in << '"';
    for (const char* bad : {"", " ", "abc", "-", ".", "-.", "e5", "inf", "nan", "Infinity", "NaN"})
        EXPECT_TRUE(std::isnan(rt::parseFloat(bad))) << '"' << bad << '"';
}

TEST(Num, ParseHex) {
    EXPECT_EQ(rt::parseHex("0xFF00FF"), 0xFF00FFu);
    EXPECT_EQ(rt::parseHex("#80ff0000"), 0x80FF0000u);
    EXPECT_EQ(rt::parseHex("ffffffff"), 0xFFFFFFFFu);
    // Unlike parseInt, this refuses the whole text for one stray character, even a trailing space,
    // and for more than eight digits.
    for (const char* bad : {"", "0x", "#", "0x123456789", "0xGG", "12 ", "-1"})
        EXPECT_FALSE(rt::parseHex(bad).has_value()) << bad;
}

}  // namespace
