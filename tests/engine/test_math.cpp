/*
 * Pins down the edge behaviour of the PxMath helpers: rounding, limits, wrapping, comparison,
 * tolerance and the fast sine. The tests call static functions directly with small tables of
 * inputs and share no state, so they can run in any order. A last group calls some of the same
 * functions through reflection, where left-out arguments must take the same defaults and errors
 * must still reach the caller.
 */
#include "engine/math/PxMath.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Num.h"

#include <gtest/gtest.h>

#include "tests/support/Numbers.h"

#include <numbers>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace testsupport::numbers;


struct RoundCase {
    double value;
    int precision;
    double expected;
};

// Halves go up, not away from zero, so -2.5 gives -2 and -1.25 at one place gives -1.2. The
// product with the power of ten is itself rounded: 2.675 * 100 comes out as 267.5 and so gives
// 2.68. A negative precision acts like 0 here, as 1234.5678 at -3 gives 1235.
TEST(PxMath, RoundDecimalRoundsHalfUpInDoubleArithmetic) {
    const RoundCase cases[] = {
        {2.5, 0, 3},     {-2.5, 0, -2},   {-1.25, 1, -1.2}, {7.5, 0, 8},
        {1.005, 2, 1.0},  // 1.005 * 100 is 100.49999999999999
        {1234.5678, -3, 1235}, {0.3333333, 3, 0.333}, {2.675, 2, 2.68},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PxMath::roundDecimal(c.value, c.precision), c.expected)
            << c.value << " at " << c.precision;
}

// When the limits cross, max wins because it is applied last: 5 is raised to 10 and then cut to 0.
// A missing limit is skipped, and NaN passes through.
TEST(PxMath, BoundAppliesMinThenMax) {
    EXPECT_EQ(PxMath::bound(5, 10, 0), 0);
    EXPECT_EQ(PxMath::bound(5), 5);
    EXPECT_EQ(PxMath::bound(-3, 0, std::nullopt), 0);
    EXPECT_EQ(PxMath::bound(30, std::nullopt, 20), 20);
    EXPECT_TRUE(std::isnan(PxMath::bound(kNaN, 0, 1)));
}

TEST(PxMath, InBoundsIsInclusive) {
    EXPECT_TRUE(PxMath::inBounds(10, 0, 10));
    EXPECT_TRUE(PxMath::inBounds(0, 0, 10));
    EXPECT_FALSE(PxMath::inBounds(10.0001, 0, 10));
    EXPECT_FALSE(PxMath::inBounds(-1, 0, std::nullopt));
    EXPECT_TRUE(PxMath::inBounds(1e300));
}

// The fraction is dropped before the test, so -2.9 counts as -2 and is even, while 3.99 counts as
// 3 and is odd.
TEST(PxMath, ParityTruncatesTowardZero) {
    struct Case { double n; bool even; };
    const Case cases[] = {{2.5, true}, {-3, false}, {-2.9, true}, {3.99, false}, {0, true},
                          {-1.5, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PxMath::isEven(c.n), c.even) << c.n;
        EXPECT_EQ(PxMath::isOdd(c.n), !c.even) << c.n;
    }
}

// NaN is neither less nor greater than 1, so it compares as equal.
TEST(PxMath, NumericComparison) {
    EXPECT_EQ(PxMath::numericComparison(1, 2), -1);
    EXPECT_EQ(PxMath::numericComparison(2, 1), 1);
    EXPECT_EQ(PxMath::numericComparison(1, 1), 0);
    EXPECT_EQ(PxMath::numericComparison(kNaN, 1), 0);
}

TEST(PxMath, PointInRectangleCountsEdgesInside) {
    platform::Rectangle r(0, 0, 10, 5);
    EXPECT_TRUE(PxMath::pointInRectangle(10, 5, r));
    EXPECT_TRUE(PxMath::pointInRectangle(0, 0, r));
    EXPECT_FALSE(PxMath::pointInRectangle(10.1, 2, r));
    EXPECT_FALSE(PxMath::pointInCoordinates(1, -0.1, 0, 0, 10, 5));
}

// The sum is clamped, not the value: -3 + 2 is -1 and becomes 0. A sum past the int range turns
// negative and therefore lands on min, not on max.
TEST(PxMath, MaxAdd) {
    struct Case { int value, amount, max, min, expected; };
    const Case cases[] = {{8, 5, 10, 0, 10}, {-3, 2, 10, 0, 0}, {3, 2, 10, 5, 5}, {3, 3, 10, 5, 6},
                          {2147483647, 1, 10, 0, 0}};  // the sum wraps to a negative value
    for (const auto& c : cases)
        EXPECT_EQ(PxMath::maxAdd(c.value, c.amount, c.max, c.min), c.expected)
            << c.value << "+" << c.amount;
}

// Both ends belong to the range, so its size is max - min + 1: from 0 to 9 that is 10, and 11
// becomes 1. From -5 to -1 the size is 5, and -7 becomes -2.
TEST(PxMath, WrapStaysInRange) {
    struct Case { int value, min, max, expected; };
    const Case cases[] = {{11, 0, 9, 1},  {-1, 0, 9, 9}, {-11, 0, 9, 9}, {10, 0, 9, 0},
                          {-10, 0, 9, 0}, {5, 0, 9, 5},  {0, 3, 5, 3},   {-7, -5, -1, -2},
                          {4, 4, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(PxMath::wrap(c.value, c.min, c.max), c.expected)
            << "wrap(" << c.value << ", " << c.min << ", " << c.max << ")";
}

// From 5 to 4 the size is 4 - 5 + 1 = 0, so the remainder has no divisor and an error is raised
// whatever the value.
TEST(PxMath, WrapOfEmptyRangeRaisesModByZero) {
    for (int x : {0, 3, -7}) {
        try {
            PxMath::wrap(x, 5, 4);
            FAIL() << "no error for " << x;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Mod by 0 Error.");
        }
    }
}

// 15 lies one and a half times along 0 to 10, so on 100 to 0 it gives 100 - 150 = -50. A source
// range of no width gives infinity instead of an error.
TEST(PxMath, RemapToRangeIsNotClamped) {
    EXPECT_DOUBLE_EQ(PxMath::remapToRange(5, 0, 10, 0, 100), 50);
    EXPECT_DOUBLE_EQ(PxMath::remapToRange(15, 0, 10, 100, 0), -50);
    EXPECT_TRUE(std::isinf(PxMath::remapToRange(1, 2, 2, 0, 1)));
}

// The count is of characters after the point in the printed number. 0.1 + 0.2 prints as 0.3 and
// gives 1. An exponent is counted too: 1.5e-07 has five characters after its point, while 1e-07
// has no point and gives 0.
TEST(PxMath, GetDecimalsCountsDigitsOfTheTextForm) {
    struct Case { double n; int expected; };
    const Case cases[] = {{0.25, 2}, {3.0, 0}, {0.1 + 0.2, 1}, {1e-7, 0}, {1.5e-7, 5}, {-2.125, 3},
                          {100, 0}};
    for (const auto& c : cases) EXPECT_EQ(PxMath::getDecimals(c.n), c.expected) << c.n;
}

// The default tolerance is 1e-7. As doubles, 1.0000001 - 1 is slightly more than that, so it
// fails; 0.5, 0.75 and 0.25 are exact and test the limit itself.
TEST(PxMath, EqualUsesInclusiveTolerance) {
    EXPECT_TRUE(PxMath::equal(1, 1.00000005));
    EXPECT_FALSE(PxMath::equal(1, 1.0000001));
    EXPECT_TRUE(PxMath::equal(1, 1.001, 0.01));
    EXPECT_TRUE(PxMath::equal(0.5, 0.75, 0.25));
}

TEST(PxMath, SignTreatsZeroAsPositive) {
    EXPECT_EQ(PxMath::signOf(0), 1);
    EXPECT_EQ(PxMath::signOf(-0.0), 1);
    EXPECT_EQ(PxMath::signOf(kNaN), 1);
    EXPECT_EQ(PxMath::signOf(-1e-300), -1);
    EXPECT_TRUE(PxMath::sameSign(0, 5));
    EXPECT_FALSE(PxMath::sameSign(0, -5));
}

// The angle is divided by pi and folded into -1 to 1 before the polynomial. At pi / 4 the expected
// 0.7078125 is the polynomial's own value; the true sine is about 0.7071.
TEST(PxMath, FastSinAndCosFollowThePolynomial) {
    struct Case { double n; double sin; double tolerance; };
    const Case cases[] = {
        {0, 0, 0},
        {std::numbers::pi, 0, 1e-9},
        {std::numbers::pi / 2, 1, 1e-9},
        {3 * std::numbers::pi / 2, -1, 1e-9},  // folds 1.5 to -0.5
        {std::numbers::pi / 4, 0.7078125, 1e-7},
        {10, -0.54422, 1e-5},     // folds 3.18 to -0.82
        {-10, 0.54422, 1e-5},
    };
    for (const auto& c : cases) EXPECT_NEAR(PxMath::fastSin(c.n), c.sin, c.tolerance) << c.n;
    EXPECT_DOUBLE_EQ(PxMath::fastCos(0), PxMath::fastSin(1.570796327));
    EXPECT_NEAR(PxMath::fastCos(0), 1, 1e-9);
    EXPECT_NEAR(PxMath::fastCos(std::numbers::pi), -1, 1e-9);
    // The approximation stays within about 0.0011 of the true sine over a period.
    for (double n = -2 * std::numbers::pi; n <= 2 * std::numbers::pi; n += 0.01)
        EXPECT_NEAR(PxMath::fastSin(n), std::sin(n), 0.0012) << n;
}

TEST(PxMath, IntegerHelpers) {
    // The lowest int has no positive counterpart, so absInt returns it unchanged. MIN_VALUE_INT is
    // one above it, which keeps it the exact negative of MAX_VALUE_INT.
    EXPECT_EQ(PxMath::absInt(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(PxMath::absInt(-5), 5);
    EXPECT_EQ(PxMath::maxInt(3, 7), 7);
    EXPECT_EQ(PxMath::minInt(3, 7), 3);
    EXPECT_EQ(PxMath::MIN_VALUE_INT, -PxMath::MAX_VALUE_INT);
    EXPECT_DOUBLE_EQ(PxMath::sinh(1), (std::exp(1.0) - std::exp(-1.0)) / 2);
    EXPECT_DOUBLE_EQ(PxMath::lerp(2, 4, 1.5), 5);
    EXPECT_DOUBLE_EQ(PxMath::vectorLength(3, 4), 5);
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

// Calls by name must fill in left-out arguments: bound with one argument has no limits, and equal
// uses the 1e-7 tolerance. The error of an empty wrap range passes through the reflected call.
TEST(PxMathByName, DefaultsAndErrors) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxMath");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->getStatic("bound").call(5).asFloat(), 5);
    EXPECT_EQ(cls->getStatic("bound").call(5, 10, 0).asFloat(), 0);
    EXPECT_TRUE(cls->getStatic("equal").call(1, 1.00000005).asBool());
    EXPECT_FALSE(cls->getStatic("equal").call(1, 1.0000001).asBool());
    EXPECT_EQ(cls->getStatic("wrap").call(11, 0, 9).asInt(), 1);
    EXPECT_THROW(cls->getStatic("wrap").call(1, 5, 4), std::exception);
    EXPECT_EQ(cls->getStatic("EPSILON").asFloat(), 1e-7);
    EXPECT_EQ(cls->getStatic("MIN_VALUE_INT").asInt(), -2147483647);
}

}  // namespace
