/*
 * Checks the velocity, angle and matrix arithmetic against values worked out by hand, mostly as
 * tables of input and expected result. The matrix tests also play operations against each other,
 * undoing a quarter turn with its opposite or comparing a trigonometric rotation with the
 * dedicated turn. The last two tests reach the same functions through reflection, where default
 * arguments and static members have to be resolved by name.
 */
#include "engine/math/PxAngle.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxVelocity.h"

#include <gtest/gtest.h>

#include <numbers>
#include <cmath>

namespace {


TEST(PxVelocity, ComputeVelocity) {
    struct Case { double velocity, acceleration, drag, max, elapsed, expected; };
    // Acceleration takes precedence over drag: 100 + 10 * 1 is 110 despite a drag of 1000. Drag
    // removes drag * elapsed, here 50 * 0.5 = 25, and stops at zero, so 10 ends at 0 and not at
    // -15. The maximum limits both directions, and a maximum of 0 means no limit.
    const Case cases[] = {
        {100, 0, 50, 0, 0.5, 75},    {10, 0, 50, 0, 0.5, 0},     {-10, 0, 50, 0, 0.5, 0},
        {-100, 0, 50, 0, 0.5, -75},  {100, 10, 1000, 0, 1, 110}, {300, 0, 0, 200, 1, 200},
        {-300, 0, 0, 200, 1, -200},  {300, 0, 0, 0, 1, 300},     {0, -50, 0, 20, 1, -20},
        {25, 0, 50, 0, 0.5, 0},      // exactly reaching zero
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PxVelocity::computeVelocity(c.velocity, c.acceleration, c.drag, c.max,
                                                     c.elapsed),
                         c.expected)
            << c.velocity << " " << c.acceleration << " " << c.drag << " " << c.max;
}

TEST(PxVelocity, VelocityFromAnglePointsDownAtNinety) {
    PxPointPtr v = PxVelocity::velocityFromAngle(90, 100);
    // The cosine of pi / 2 is not exactly zero in doubles, so x comes out as a tiny remainder
    // scaled by the speed of 100.
    EXPECT_NEAR(v->x, 6.1e-15, 1e-15);
    EXPECT_DOUBLE_EQ(v->y, 100);
    EXPECT_FALSE(v->_weak);
}

TEST(PxAngle, AngleFromFacing) {
    struct Case { int facing; double degrees; };
    // The four flags give 180, 0, -90 and 90, and two neighbouring ones give the angle between
    // them, such as -135 for 0x0101. Opposite pairs, all four together and no flag at all fall
    // back to 0.
    const Case cases[] = {
        {0x0001, 180}, {0x0010, 0},    {0x0100, -90}, {0x1000, 90},   {0x0101, -135},
        {0x0110, -45}, {0x1001, 135},  {0x1010, 45},  {0x1100, 0},    {0x1111, 0},
        {0, 0},        {0x0011, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PxAngle::angleFromFacing(c.facing, true), c.degrees) << c.facing;
        // Without the second argument the result is in radians.
        EXPECT_DOUBLE_EQ(PxAngle::angleFromFacing(c.facing), c.degrees * (std::numbers::pi / 180)) << c.facing;
    }
}

TEST(PxAngle, WrapAngleKeepsBothEnds) {
    struct Case { double in, out; };
    // Both 180 and -180 are legal results, and the sign of the input picks the end: 540 - 360
    // stays at 180, while -540 + 360 stays at -180.
    const Case cases[] = {{181, -179}, {-180, -180}, {180, 180}, {720, 0},
                          {540, 180},  {-540, -180}, {-181, 179}, {45, 45}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PxAngle::wrapAngle(c.in), c.out) << c.in;
}

TEST(PxAngle, PolarAndCartesian) {
    // Polar results reuse a point: x carries the radius and y the angle in degrees.
    PxPointPtr polar = PxAngle::getPolarCoords(0, -1);
    EXPECT_DOUBLE_EQ(polar->x, 1);
    EXPECT_DOUBLE_EQ(polar->y, -90);
    PxPointPtr cart = PxAngle::getCartesianCoords(2, 90);
    EXPECT_NEAR(cart->x, 1.2e-16, 1e-16);
    EXPECT_DOUBLE_EQ(cart->y, 2);
    PxPointPtr target = PxPoint::get(9, 9);
    // A target that is passed in is filled and returned itself, so the caller gets no second
    // point.
    EXPECT_EQ(PxAngle::getCartesianCoords(1, 180, target), target);
    EXPECT_DOUBLE_EQ(target->x, -1);
    EXPECT_DOUBLE_EQ(PxAngle::asDegrees(std::numbers::pi), 180);
    EXPECT_DOUBLE_EQ(PxAngle::asRadians(90), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(PxAngle::get_TO_DEG() * PxAngle::get_TO_RAD(), 1);
}

// Exact comparison is fine for callers whose matrices hold small integers that are merely swapped
// and negated.
void expectMatrix(const platform::Matrix& m, double a, double b, double c, double d, double tx,
                  double ty) {
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

TEST(PxMatrix, QuarterTurns) {
    PxMatrix m(1, 2, 3, 4, 5, 6);
    // A positive quarter turn sends each pair (p, q) to (-q, p), so (1, 2) becomes (-2, 1); the
    // translation (5, 6) turns along with the axes.
    m.rotateByPositive90();
    expectMatrix(m, -2, 1, -4, 3, -6, 5);
    m.rotateByNegative90();
    expectMatrix(m, 1, 2, 3, 4, 5, 6);
    m.rotateByNegative90();
    expectMatrix(m, 2, -1, 4, -3, 6, -5);
    m.rotateByPositive90();
    m.rotateBy180();
    expectMatrix(m, -1, -2, -3, -4, -5, -6);
    m.rotateBy180();
    expectMatrix(m, 1, 2, 3, 4, 5, 6);
}

TEST(PxMatrix, RotateWithTrigMatchesTheQuarterTurns) {
    struct Case { double cos, sin; void (*turn)(PxMatrix&); };
    const Case cases[] = {
        {0, 1, [](PxMatrix& m) { m.rotateByPositive90(); }},
        {0, -1, [](PxMatrix& m) { m.rotateByNegative90(); }},
        {-1, 0, [](PxMatrix& m) { m.rotateBy180(); }},
    };
    for (const auto& c : cases) {
        // These entries are exact in binary and the factors are 0, 1 or -1, so both routes can be
        // compared without a tolerance.
        PxMatrix byTrig(1.5, -2, 0.25, 3, 7, -8), byTurn(1.5, -2, 0.25, 3, 7, -8);
        byTrig.rotateWithTrig(c.cos, c.sin);
        c.turn(byTurn);
        // Equal up to signed zeros, which == ignores.
        EXPECT_TRUE(byTrig.a == byTurn.a && byTrig.b == byTurn.b && byTrig.c == byTurn.c &&
                    byTrig.d == byTurn.d && byTrig.tx == byTurn.tx && byTrig.ty == byTurn.ty)
            << c.cos << ", " << c.sin;
    }
}

TEST(PxMatrix, RotateWithTrigUsesOldValues) {
    PxMatrix m(1, 0, 0, 1, 2, 0);
    const double c = std::cos(0.3), s = std::sin(0.3);
    // Both members of a pair need the old a. If b were computed after a had been overwritten, it
    // would be cos * sin here and not sin.
    m.rotateWithTrig(c, s);
    EXPECT_DOUBLE_EQ(m.a, c);
    EXPECT_DOUBLE_EQ(m.b, s);
    EXPECT_DOUBLE_EQ(m.c, -s);
    EXPECT_DOUBLE_EQ(m.d, c);
    EXPECT_DOUBLE_EQ(m.tx, 2 * c);
    EXPECT_DOUBLE_EQ(m.ty, 2 * s);
}

TEST(PxMatrix, SingleCoordinateTransforms) {
    PxMatrix identity;
    EXPECT_EQ(identity.transformX(1, 0), 1);
    PxMatrix m(2, 3, 4, 5, 6, 7);
    // x uses a, c and tx: 2 + 40 + 6 = 48. y uses b, d and ty: 3 + 50 + 7 = 60.
    EXPECT_EQ(m.transformX(1, 10), 1 * 2 + 10 * 4 + 6);
    EXPECT_EQ(m.transformY(1, 10), 1 * 3 + 10 * 5 + 7);
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxMatrixByName, SixArgumentsWithDefaults) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxMatrix");
    ASSERT_NE(cls, nullptr);
    // Four of six arguments are given, so the translation has to come from the defaults.
    const rt::Dynamic some[] = {2, 0, 0, 3};
    rt::Dynamic m(cls->create(some));
    EXPECT_EQ(m.field("a").asFloat(), 2);
    EXPECT_EQ(m.field("d").asFloat(), 3);
    EXPECT_EQ(m.field("tx").asFloat(), 0);
    rt::callMethod(m, "rotateBy180");
    EXPECT_EQ(m.field("a").asFloat(), -2);
    const rt::Dynamic point[] = {1, 1};
    EXPECT_EQ(rt::callMethod(m, "transformX", point).asFloat(), -2);
    // No arguments at all must produce the identity, not a zero matrix.
    rt::Dynamic identity(cls->create());
    EXPECT_EQ(identity.field("a").asFloat(), 1);
}

TEST(PxAngleByName, ClassWideValues) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxAngle");
    ASSERT_NE(cls, nullptr);
    EXPECT_DOUBLE_EQ(cls->getStatic("TO_DEG").asFloat(), 180 / std::numbers::pi);
    // getStatic hands out functions as well as values, and a function fetched this way is called
    // through the Dynamic.
    EXPECT_EQ(cls->getStatic("angleFromFacing").call(0x0100, true).asFloat(), -90);
    rt::Dynamic p = cls->getStatic("getPolarCoords").call(0, -1);
    EXPECT_EQ(p.field("x").asFloat(), 1);
    const rt::ClassInfo* vel = rt::findClass("engine.math.PxVelocity");
    ASSERT_NE(vel, nullptr);
    // The maximum is given as 0, so this is the plain drag case: 100 - 25 = 75.
    EXPECT_EQ(vel->getStatic("computeVelocity").call(100, 0, 50, 0, 0.5).asFloat(), 75);
}

}  // namespace
