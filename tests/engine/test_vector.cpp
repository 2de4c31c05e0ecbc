/*
 * Checks vector maths offered as static functions that work on a PxPoint passed in, first through
 * direct C++ calls and at the end through reflection by class name. Points come from a shared
 * pool, which the fixture clears before each of its tests. Arguments made with weak are handed
 * back to the pool by the ordinary operations checked here, while the Weak variants leave them
 * with the caller. Several cases pin down edges: near-zero vectors, parallel lines and segment end
 * points.
 */
#include "engine/math/PxVector.h"
#include "platform/geom/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = PxVector;

class PxVectorTest : public ::testing::Test {
protected:
    // The pool outlives a single test, so clearing it keeps points released by one test from being
    // handed out in the next.
    void SetUp() override { PxPoint::get_pool().clear(); }
};

// A tolerance of 0 demands exact equality, which the near-zero cases use to prove a vector was
// left untouched.
void expectXY(const PxPoint& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

void expectNaN(const PxPoint& p) {
    EXPECT_TRUE(std::isnan(p.x));
    EXPECT_TRUE(std::isnan(p.y));
}

TEST_F(PxVectorTest, DerivedProperties) {
    PxPointPtr v = V::get(3, 4);
    EXPECT_DOUBLE_EQ(V::get_length(*v), 5);
    EXPECT_DOUBLE_EQ(V::get_lengthSquared(*v), 25);
    EXPECT_DOUBLE_EQ(V::get_dx(*v), 0.6);
    EXPECT_DOUBLE_EQ(V::get_dy(*v), 0.8);
    // The right normal is (-y, x) and the left normal is (y, -x), so (3, 4) gives (-4, 3) and (4,
    // -3).
    EXPECT_EQ(V::get_rx(*v), -4);
    EXPECT_EQ(V::get_ry(*v), 3);
    EXPECT_EQ(V::get_lx(*v), 4);
    EXPECT_EQ(V::get_ly(*v), -3);
    EXPECT_DOUBLE_EQ(V::get_degrees(*V::get(0, 2)), 90);
}

TEST_F(PxVectorTest, ZeroTestGuardsNormalisingAndLength) {
    // The squared length is 2.5e-15, below EPSILON_SQUARED at about 1e-14, so the vector counts as
    // zero and scaling leaves it alone. The 2e-7 vector further down squares to 4e-14 and is
    // normalised as usual.
    PxPointPtr tiny = V::get(0, 5e-8);
    EXPECT_TRUE(V::isZero(*tiny));
    V::normalize(*tiny);
    expectXY(*tiny, 0, 5e-8, 0);
    EXPECT_EQ(V::get_radians(*tiny), 0);
    EXPECT_EQ(V::get_dx(*tiny), 0);
    V::set_length(*tiny, 10);
    expectXY(*tiny, 0, 5e-8, 0);

    PxPointPtr small = V::get(0, 2e-7);
    EXPECT_FALSE(V::isZero(*small));
    V::normalize(*small);
    expectXY(*small, 0, 1);
}

TEST_F(PxVectorTest, LengthAndTruncate) {
    PxPointPtr v = V::get(3, 4);
    V::set_length(*v, 10);
    expectXY(*v, 6, 8, 1e-12);
    PxPointPtr t = V::get(3, 4);
    V::truncate(*t, 2);
    EXPECT_NEAR(V::get_length(*t), 2, 1e-12);
    EXPECT_NEAR(t->y / t->x, 4.0 / 3.0, 1e-12);
    // Truncating only shortens: a limit of 10 leaves the length at 5.
    PxPointPtr u = V::get(3, 4);
    V::truncate(*u, 10);
    EXPECT_NEAR(V::get_length(*u), 5, 1e-12);
}

TEST_F(PxVectorTest, Tests) {
    EXPECT_TRUE(V::isNormalized(*V::get(0.6, 0.8)));
    // The squared length is 0.36 + 0.6561 = 1.0161, too far from 1 to pass.
    EXPECT_FALSE(V::isNormalized(*V::get(0.6, 0.81)));
    EXPECT_TRUE(V::isParallel(*V::get(1, 2), V::weak(2, 4)));
    EXPECT_FALSE(V::isParallel(*V::get(1, 2), V::weak(2, 4.1)));
    EXPECT_TRUE(V::isPerpendicular(*V::get(1, 2), V::weak(-2, 1)));
    EXPECT_FALSE(V::isPerpendicular(*V::get(1, 2), V::weak(2, 1)));
    EXPECT_TRUE(V::isValid(*V::get(1, 2)));
    EXPECT_FALSE(V::isValid(*V::get(INFINITY, 2)));
    EXPECT_FALSE(V::isValid(*V::get(1, NAN)));
}

TEST_F(PxVectorTest, Rotations) {
    PxPointPtr a = V::get(1, 0);
    V::rotateWithTrig(*a, 1, 0);  // sine 1, cosine 0
    expectXY(*a, 0, 1);
    PxPointPtr b = V::get(1, 0);
    V::rotateByDegrees(*b, 90);
    expectXY(*b, 0, 1, 1e-15);
    PxPointPtr c = V::get(2, 1);
    V::rotateByRadians(*c, M_PI);
    expectXY(*c, -2, -1, 1e-15);
    PxPointPtr d = V::get();
    V::setPolarDegrees(*d, 2, -90);
    expectXY(*d, 0, -2, 1e-15);
}

TEST_F(PxVectorTest, FindIntersection) {
    // Each line is a start and a direction. The first runs from (0, 0) along (1, 0), the second
    // from (0.5, -1) along (0, 1), and they cross at (0.5, 0).
    PxPointPtr dir = V::get(1, 0);
    PxPointPtr hit = V::findIntersection(*dir, V::weak(0, 0), V::weak(0.5, -1), V::weak(0, 1));
    expectXY(*hit, 0.5, 0);
    // The target starts at (7, 7) to show that a failed search overwrites it with NaN and still
    // returns the same point.
    PxPointPtr target = V::get(7, 7);
    EXPECT_EQ(V::findIntersection(*dir, V::weak(0, 0), V::weak(0, 3), V::weak(2, 0), target),
              target);
    expectNaN(*target);  // parallel lines
    EXPECT_TRUE(std::isnan(V::ratio(*dir, V::weak(0, 0), V::weak(0, 3), V::weak(2, 0))));
}

TEST_F(PxVectorTest, FindIntersectionInBoundsCountsEndPointsOnly) {
    struct Case { double bx, by; bool hit; };
    // The second segment spans one unit down from its start, so it must reach y = 0. Ending there
    // counts as a hit, starting there does not, and -2 stops short. On the first segment x = 1
    // still counts, while 1.5 is past the end.
    const Case cases[] = {{0.5, -1, true}, {0.5, 0, false}, {0.5, -2, false}, {1, -1, true},
                          {1.5, -1, false}};
    PxPointPtr dir = V::get(1, 0);
    for (const auto& c : cases) {
        PxPointPtr r = V::findIntersectionInBounds(*dir, V::weak(0, 0), V::weak(c.bx, c.by),
                                                   V::weak(0, 1));
        if (c.hit)
            expectXY(*r, c.bx, 0);
        else
            expectNaN(*r);
    }
}

TEST_F(PxVectorTest, LineOperationsReleaseTheirArguments) {
    PxPointPtr dir = V::get(1, 0);
    PxPointPtr a = V::weak(0, 0), b = V::weak(0.5, -1), v = V::weak(0, 1);
    V::findIntersectionInBounds(*dir, a, b, v);
    EXPECT_TRUE(a->_inPool && b->_inPool && v->_inPool);
    // ratioWeak keeps its arguments out of the pool, so the caller must release them.
    PxPointPtr a2 = V::weak(0, 0), b2 = V::weak(0.5, -1), v2 = V::weak(0, 1);
    EXPECT_DOUBLE_EQ(V::ratioWeak(*dir, *a2, *b2, *v2), 0.5);
    EXPECT_FALSE(a2->_inPool || b2->_inPool || v2->_inPool);
}

TEST_F(PxVectorTest, Bounces) {
    PxPointPtr a = V::get(1, -1);
    V::bounce(*a, V::weak(0, 1));
    expectXY(*a, 1, 1);
    PxPointPtr b = V::get(1, -1);
    V::bounceWithFriction(*b, V::weak(0, 1));
    expectXY(*b, 0, 1);
    PxPointPtr c = V::get(1, -1);
    V::bounceWithFriction(*c, V::weak(0, 1), 1, 1);
    expectXY(*c, 1, 1);
    // The normal part is reversed and scaled by the bounce, -4 to 2. The last argument is the
    // share of the tangential part that is kept, 2 * 0.25 = 0.5, so its default of 0 stops sliding
    // entirely.
    PxPointPtr d = V::get(2, -4);
    V::bounceWithFriction(*d, V::weak(0, 1), 0.5, 0.25);
    expectXY(*d, 0.5, 2);
    PxPointPtr e = V::get(3, -2);
    V::bounce(*e, V::weak(0, 1), 0);  // removes the normal part only
    expectXY(*e, 3, 0);
}

TEST_F(PxVectorTest, Sign) {
    PxPointPtr o = V::get(0, 0);
    // The result is the sign of the cross product of the two points as seen from the first one, so
    // swapping them negates it and points in line give 0.
    EXPECT_EQ(V::sign(*o, V::weak(1, 0), V::weak(0, 1)), 1);
    EXPECT_EQ(V::sign(*o, V::weak(0, 1), V::weak(1, 0)), -1);
    EXPECT_EQ(V::sign(*o, V::weak(1, 1), V::weak(2, 2)), 0);
}

TEST_F(PxVectorTest, ProductsAndWeakTwins) {
    PxPointPtr v = V::get(2, 3);
    // The weak call must come first: it leaves w usable, while dotProduct returns it to the pool.
    PxPointPtr w = V::weak(4, -1);
    EXPECT_EQ(V::dotProductWeak(*v, *w), 5);
    EXPECT_FALSE(w->_inPool);
    EXPECT_EQ(V::dotProduct(*v, w), 5);
    EXPECT_TRUE(w->_inPool);
    EXPECT_EQ(V::crossProductLength(*v, V::weak(4, -1)), -14);
    // This is the dot product with the left normal (3, -2): 3 * 4 + 2 = 14, the negative of
    // crossProductLength.
    EXPECT_EQ(V::perpProduct(*v, V::weak(4, -1)), 14);
    EXPECT_DOUBLE_EQ(V::dotProdWithNormalizing(*v, V::weak(0, 10)), 3);
    EXPECT_DOUBLE_EQ(V::degreesBetween(*V::get(1, 0), V::weak(0, 5)), 90);
    EXPECT_DOUBLE_EQ(V::dist(*V::get(0, 0), V::weak(3, 4)), 5);
    EXPECT_DOUBLE_EQ(V::distSquared(*V::get(1, 1), V::weak(4, 5)), 25);
}

TEST_F(PxVectorTest, NewPointsAndProjections) {
    PxPointPtr v = V::get(3, 4);
    PxPointPtr sum = V::addNew(*v, V::weak(1, 1));
    expectXY(*sum, 4, 5);
    expectXY(*v, 3, 4);
    expectXY(*V::subtractNew(*v, V::weak(1, 1)), 2, 3);
    expectXY(*V::scaleNew(*v, 2), 6, 8);
    expectXY(*V::negateNew(*v), -3, -4);
    expectXY(*V::rightNormal(*v), -4, 3);
    expectXY(*V::leftNormal(*v), 4, -3);
    expectXY(*V::projectTo(*v, V::weak(10, 0)), 3, 0);
    // The axis must already have unit length here, unlike for projectTo.
    expectXY(*V::projectToNormalized(*v, V::weak(0, 1)), 0, 4);
    PxPointPtr clone = V::clone(*v);
    EXPECT_NE(clone, v);
    expectXY(*clone, 3, 4);
    PxPointPtr outside = V::_new(1, 2);
    EXPECT_FALSE(outside->_inPool);
}

TEST_F(PxVectorTest, InPlaceArithmeticAndTransform) {
    PxPointPtr v = V::get(1, 2);
    V::add(*v, 1, 1);
    V::subtract(*v, 0.5, 0);
    V::negate(*v);
    expectXY(*v, -1.5, -3);
    // Halves go towards positive infinity, so -1.5 becomes -1.
    V::round(*v);
    expectXY(*v, -1, -3);
    // x becomes -1 * -3 + 10 = 13 and y becomes the old x, -1.
    V::transform(*v, platform::Matrix(0, 1, -1, 0, 10, 0));
    expectXY(*v, 13, -1);
    V::zero(*v);
    expectXY(*v, 0, 0);
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxVectorByName, FunctionsTakeTheVectorFirst) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxVector");
    ASSERT_NE(cls, nullptr);
    rt::Dynamic v = cls->getStatic("get").call(3, 4);
    EXPECT_EQ(cls->getStatic("get_length").call(v).asFloat(), 5);
    // The dynamic value refers to the point itself, so normalising in place shows up in its x
    // field.
    cls->getStatic("normalize").call(v);
    EXPECT_DOUBLE_EQ(v.field("x").asFloat(), 0.6);
    rt::Dynamic n = cls->getStatic("weak").call(0, 1);
    rt::Dynamic b = cls->getStatic("get").call(1, -1);
    cls->getStatic("bounce").call(b, n);
    EXPECT_EQ(b.field("y").asFloat(), 1);
    EXPECT_TRUE(n.asObject<PxPoint>()->_inPool);
    EXPECT_THROW(cls->getStatic("get_length").call(rt::Dynamic()), rt::Error);
    EXPECT_DOUBLE_EQ(cls->getStatic("EPSILON_SQUARED").asFloat(), 9.999999999999998e-15);
}

}  // namespace
