/*
 * Checks the rectangle's edge setters, unions, intersections, rotation and rounding, along with
 * its pooling. Rectangles and points come from static pools: get hands out one the caller keeps,
 * while a weak one goes back to the pool as soon as an operation has used it. That is why so many
 * tests end by reading _inPool through a pointer they still hold. The fixture empties both pools
 * before its tests so that lengths can be compared exactly. Two further groups compare the angle
 * wrapping and whole-part helpers bit by bit with the standard library, and the last test goes
 * through by-name access.
 */
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/math/PxWhole.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The default tolerance of 0 demands exact values. A NaN in any field fails at every tolerance,
// since comparisons with NaN are false.
void expectRect(const PxRect& r, double x, double y, double w, double h, double tol = 0) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

class PxRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this, objects returned by an earlier test would still be counted, and a check
        // that the pool holds exactly one rectangle would fail.
        PxRect::get_pool().clear();
        PxPoint::get_pool().clear();
    }
};

TEST_F(PxRectTest, GetWeakAndEmpty) {
    PxRectPtr r = PxRect::get();
    expectRect(*r, 0, 0, 0, 0);
    EXPECT_TRUE(r->get_isEmpty());
    EXPECT_FALSE(r->_weak);
    PxRectPtr w = PxRect::weak(1, 2, 3, 4);
    EXPECT_TRUE(w->_weak);
    EXPECT_FALSE(w->_inPool);
    EXPECT_TRUE(PxRect::get(0, 0, 0, 5)->get_isEmpty());
    // Only a zero size counts as empty; a negative width does not.
    EXPECT_FALSE(PxRect::get(0, 0, -1, 5)->get_isEmpty());
}

TEST_F(PxRectTest, EdgeSettersKeepTheOppositeEdge) {
    PxRectPtr r = PxRect::get(0, 0, 10, 10);
    // Moving one edge changes the size and leaves the opposite edge in place. Left from 0 to 2
    // cuts the width from 10 to 8, so the right edge stays at 10.
    r->set_left(2);
    expectRect(*r, 2, 0, 8, 10);
    r->set_right(4);
    expectRect(*r, 2, 0, 2, 10);
    r->set_bottom(5);
    EXPECT_EQ(r->height, 5);
    r->set_top(1);
    expectRect(*r, 2, 1, 2, 4);
    EXPECT_EQ(r->get_bottom(), 5);
    EXPECT_EQ(r->get_right(), 4);
}

TEST_F(PxRectTest, UnionsAndTwoPoints) {
    PxRectPtr a = PxRect::get(0, 0, 1, 1);
    PxRectPtr b = PxRect::weak(5, 5, 1, 1);
    // The union runs from 0 to the far edge at 5 + 1 = 6 on both axes, gap included.
    a->union_(b);
    expectRect(*a, 0, 0, 6, 6);
    EXPECT_TRUE(b->_inPool);

    PxPointPtr p1 = PxPoint::weak(5, 1), p2 = PxPoint::weak(2, 4);
    PxRectPtr c = PxRect::get();
    // The points can come in any corner order: (5, 1) and (2, 4) give the lower corner (2, 1) and
    // a size of 3 by 3. Both weak points are released.
    c->fromTwoPoints(p1, p2);
    expectRect(*c, 2, 1, 3, 3);
    EXPECT_TRUE(p1->_inPool);
    EXPECT_TRUE(p2->_inPool);

    PxRectPtr d = PxRect::get(0, 0, 2, 2);
    d->unionWithPoint(PxPoint::weak(-1, 5));
    expectRect(*d, -1, 0, 3, 5);

    PxRectPtr e = PxRect::get(0, 0, 2, 2);
    // NaN has to spread into the result. A plain comparison could silently drop it, because NaN
    // compares false with everything.
    e->union_(PxRect::weak(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1));
    EXPECT_TRUE(std::isnan(e->x));
}

TEST_F(PxRectTest, IntersectionKeepsResultWhenEmpty) {
    struct Case { double x, y, w, h; bool empty; double ex, ey, ew, eh; };
    const Case cases[] = {
        {5, 5, 10, 10, false, 5, 5, 5, 5},
        {10, 0, 5, 5, true, 0, 0, 0, 0},   // touching only
        {0, 10, 5, 5, true, 0, 0, 0, 0},
        {2, 3, 1, 1, false, 2, 3, 1, 1},   // inside
    };
    for (const auto& c : cases) {
        PxRectPtr base = PxRect::get(0, 0, 10, 10);
        PxRectPtr other = PxRect::weak(c.x, c.y, c.w, c.h);
        // With no result passed in, an empty intersection gives a zero rectangle. With one
        // supplied, an empty intersection leaves its old values alone, so a caller reusing a
        // rectangle cannot tell from its contents that nothing overlapped.
        PxRectPtr result = base->intersection(other);
        expectRect(*result, c.ex, c.ey, c.ew, c.eh);
        EXPECT_TRUE(other->_inPool);
        PxRectPtr supplied = PxRect::get(9, 9, 9, 9);
        base->intersection(PxRect::weak(c.x, c.y, c.w, c.h), supplied);
        if (c.empty)
            expectRect(*supplied, 9, 9, 9, 9);
        else
            expectRect(*supplied, c.ex, c.ey, c.ew, c.eh);
    }
}

TEST_F(PxRectTest, OverlapsIsStrict) {
    PxRectPtr a = PxRect::get(0, 0, 10, 10);
    // Rectangles that only share an edge do not overlap, in line with the intersection cases that
    // merely touch.
    EXPECT_FALSE(a->overlaps(PxRect::weak(10, 0, 5, 5)));
    EXPECT_TRUE(a->overlaps(PxRect::weak(9.5, 0, 5, 5)));
    EXPECT_FALSE(a->overlaps(PxRect::weak(0, -5, 5, 5)));
    PxRectPtr w = PxRect::weak(100, 100, 1, 1);
    // The result is ignored here. The point is that the weak argument is released even when the
    // answer is no.
    a->overlaps(w);
    EXPECT_TRUE(w->_inPool);
}

TEST_F(PxRectTest, ContainsPointCountsEdgesAndReleases) {
    PxRectPtr a = PxRect::get(0, 0, 10, 10);
    PxPointPtr w = PxPoint::weak(10, 10);
    // The far corner (10, 10) counts as inside, unlike in overlaps, where a shared edge is not
    // enough.
    EXPECT_TRUE(a->containsPoint(w));
    EXPECT_TRUE(w->_inPool);
    EXPECT_FALSE(a->containsPoint(PxPoint::weak(10.001, 5)));
    EXPECT_TRUE(PxMath::pointInPxRect(0, 0, *a));
}

TEST_F(PxRectTest, RotatedBounds) {
    struct Case { double degrees; double x, y, w, h; };
    const Case cases[] = {
        {90, -20, 0, 20, 10},
        {-90, 0, -10, 20, 10},
        {270, 0, -10, 20, 10},
        {45, -14.1421356, 0, 21.2132034, 21.2132034},
        {720, 0, 0, 10, 20},
        {180, -10, -20, 10, 20},
    };
    for (const auto& c : cases) {
        PxRectPtr r = PxRect::get(0, 0, 10, 20);
        // A turn by 90 degrees sends (x, y) to (-y, x), so a 10 by 20 box covers x from -20 to 0
        // and y from 0 to 10. At 45 degrees the side is (10 + 20) * 0.7071 = 21.213. The source
        // must stay unchanged.
        PxRectPtr b = r->getRotatedBounds(c.degrees);
        expectRect(*b, c.x, c.y, c.w, c.h, 1e-6);
        expectRect(*r, 0, 0, 10, 20);
    }
    PxRectPtr r = PxRect::get(100, 50, 10, 20);
    PxPointPtr origin = PxPoint::weak(5, 10);
    // The origin is relative to the rectangle's corner: (5, 10) is the centre of a 10 by 20 box,
    // so half a turn lands on the same spot.
    PxRectPtr b = r->getRotatedBounds(180, origin);
    expectRect(*b, 100, 50, 10, 20, 1e-9);
    EXPECT_TRUE(origin->_inPool);
}

TEST_F(PxRectTest, RotatedBoundsIntoItself) {
    PxRectPtr a = PxRect::get(3, 4, 10, 20);
    // Computed first and into another rectangle, because the next call overwrites the source. When
    // the result is the source itself, all inputs must be read before the first field is written.
    PxRectPtr separate = a->getRotatedBounds(30, nullptr);
    PxRectPtr same = a->getRotatedBounds(30, nullptr, a);
    EXPECT_EQ(same, a);
    expectRect(*a, separate->x, separate->y, separate->width, separate->height, 1e-12);
}

TEST_F(PxRectTest, RotatedBoundsReleasesOriginEvenForZeroTurn) {
    PxRectPtr a = PxRect::get(0, 0, 1, 1);
    PxPointPtr origin = PxPoint::weak(1, 1);
    // 360 degrees wraps to no turn at all, and even then the weak origin has to be released.
    a->getRotatedBounds(360, origin);
    EXPECT_TRUE(origin->_inPool);
}

TEST_F(PxRectTest, CopyToReleasesItsDestination) {
    PxRectPtr a = PxRect::get(1, 2, 3, 4);
    PxRectPtr b = PxRect::weak();
    // A weak destination is filled, released and still returned. Its values can be read here
    // because nothing has taken it from the pool since.
    PxRectPtr r = a->copyTo(b);
    EXPECT_EQ(r, b);
    expectRect(*b, 1, 2, 3, 4);
    EXPECT_TRUE(b->_inPool);

    PxRectPtr c = PxRect::get();
    PxRectPtr w = PxRect::weak(5, 6, 7, 8);
    c->copyFrom(w);
    expectRect(*c, 5, 6, 7, 8);
    EXPECT_TRUE(w->_inPool);
}

TEST_F(PxRectTest, EqualsAndRounding) {
    // Equality allows a small tolerance: a difference of 5e-8 passes and 0.01 does not.
    EXPECT_TRUE(PxRect::get(0, 0, 1, 1)->equals(PxRect::weak(0, 0, 1 + 5e-8, 1)));
    EXPECT_FALSE(PxRect::get(0, 0, 1, 1)->equals(PxRect::weak(0, 0, 1, 1.01)));
    PxRectPtr r = PxRect::get(0.5, -0.5, 2.5, 1.49);
    // Halves round upwards, so 0.5 becomes 1 but -0.5 becomes 0.
    r->round();
    expectRect(*r, 1, 0, 3, 1);
    PxRectPtr f = PxRect::get(1.7, -1.2, 3e9, std::numeric_limits<double>::quiet_NaN());
    // The results are 32-bit integers. 3e9 wraps to 3000000000 - 4294967296 = -1294967296, and NaN
    // becomes the lowest int.
    f->floor();
    expectRect(*f, 1, -2, -1294967296, -2147483648.0);
    PxRectPtr c = PxRect::get(1.2, -1.7, 0.1, -0.1);
    c->ceil();
    expectRect(*c, 2, -1, 1, 0);
}

TEST_F(PxRectTest, FlashRectangleInterop) {
    PxRectPtr r = PxRect::get();
    r->copyFromFlash(platform::Rectangle(1, 2, 3, 4));
    expectRect(*r, 1, 2, 3, 4);
    platform::Rectangle out;
    r->copyToFlash(out);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(r->copyToFlash().height, 4);
}

TEST_F(PxRectTest, ToString) {
    EXPECT_EQ(PxRect::get(1, 2, 3.5, 4)->toString(), "(x: 1 | y: 2 | w: 3.5 | h: 4)");
    EXPECT_EQ(PxRect::get(0.12345, 0, 0, -2)->toString(), "(x: 0.123 | y: 0 | w: 0 | h: -2)");
}

TEST_F(PxRectTest, PutIsIdempotentThroughTheFlag) {
    PxRectPtr r = PxRect::get();
    r->put();
    // The second put is ignored because the rectangle is already marked as pooled. Storing it
    // twice would let two callers receive the same object.
    r->put();
    EXPECT_EQ(PxRect::get_pool().length(), 1);
    r->putWeak();
    EXPECT_EQ(PxRect::get_pool().length(), 1);
}

// The reference answer. fmod keeps the sign of its input, so negative remainders are raised by
// 360. A tiny negative angle such as -1e-20 then rounds to exactly 360, and the tested function
// has to reproduce that too.
double rectTurnByFmod(double degrees) {
    if (degrees >= 0 && degrees < 360) return degrees;
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360 : degrees;
}

TEST(RectTurn, TurnWithinRevolutionIsFmodsTurn) {
    // Edge cases: both zeros, neighbours of whole revolutions, the smallest doubles and very large
    // angles.
    std::vector<double> angles = {0.0, -0.0, 359.99999999999994, 360, 360.5, 719.9999999999999, 720, 1e6 + 0.1,
                                  -1e-20, -360, -720, -359.5, -0.5, 3.9999999999999e15, 4.0e15, 1e16, -1e16,
                                  1e300, std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(), 1079.9999999999998, 1080.0000000000002};
    // A fixed walk over many magnitudes, positive and negative.
    uint64_t seed = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The shift keeps 53 bits, and dividing by 2^53 gives a value from 0 up to but not
        // including 1. The magnitude then runs from 10^-2 to 10^14, with the sign alternating.
        const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
        const double magnitude = std::pow(10.0, (i % 17) - 2);
        angles.push_back((i % 2 ? -1 : 1) * unit * magnitude * 360);
    }
    for (double a : angles) {
        const double want = rectTurnByFmod(a), got = PxRect::turnWithinRevolution(a);
        // Comparing bits also tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << "angle " << a;
    }
    for (double a : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(std::isnan(PxRect::turnWithinRevolution(a))) << a;
}

TEST(RectTurn, WholePartsAreTheLibrarys) {
    const double inf = std::numeric_limits<double>::infinity();
    // From 4503599627370496, or 2^52, doubles have no fractional part, so the values on either
    // side test that boundary. The last two lie just outside the 32-bit integer range, where going
    // through an int would fail.
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5, 1e-300, -1e-300, 123456.75, -123456.75,
                             4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 9.3e18, -9.3e18, 1e300,
                             -1e300, inf, -inf, 2147483647.9, -2147483648.1};
    for (double v : values) {
        EXPECT_EQ(std::bit_cast<uint64_t>(PxWhole::trunc(v)), std::bit_cast<uint64_t>(std::trunc(v))) << v;
        EXPECT_EQ(std::bit_cast<uint64_t>(PxWhole::floor(v)), std::bit_cast<uint64_t>(std::floor(v))) << v;
    }
    // NaN is checked apart from the table because its bit pattern may differ between two correct
    // results.
    EXPECT_TRUE(std::isnan(PxWhole::trunc(std::nan(""))));
    EXPECT_TRUE(std::isnan(PxWhole::floor(std::nan(""))));
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxRectByName, EdgesAndOperations) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxRect");
    ASSERT_NE(cls, nullptr);
    const rt::Dynamic args[] = {0, 0, 10, 10};
    rt::Dynamic r(cls->create(args));
    // Setting "left" by name runs the edge setter and not a plain store, so the width drops to 8.
    r.setField("left", 2);
    EXPECT_EQ(r.field("width").asFloat(), 8);
    EXPECT_FALSE(r.field("isEmpty").asBool());
    // isEmpty is derived from the size and can only be read.
    EXPECT_THROW(r.setField("isEmpty", true), rt::Error);
    rt::Dynamic other = cls->getStatic("weak").call(20, 20, 1, 1);
    const rt::Dynamic unionArgs[] = {other};
    rt::callMethod(r, "union", unionArgs);
    // The box started at 2 with its right edge at 10, and the added one ends at 20 + 1 = 21. The
    // weak argument is released on this path as well.
    EXPECT_EQ(r.field("right").asFloat(), 21);
    EXPECT_TRUE(other.asObject<PxRect>()->_inPool);
}

}  // namespace
