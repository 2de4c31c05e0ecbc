/*
 * Checks a pooled 2D point and its variant that runs callbacks on writes, first by direct calls
 * and then by name through reflection. Points come from one static pool shared by all tests, so
 * tests that count pooled points clear it first. A weak point handed to a consuming operation goes
 * back to that pool, which the tests see through its flags and the pool's length. The expected
 * angles and rotations are those of fast approximations, so exact trigonometry would fail some of
 * the checks.
 */
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class PxPointTest : public ::testing::Test {
protected:
    void SetUp() override { PxPoint::get_pool().clear(); }
    static int poolLength() { return PxPoint::get_pool().length(); }
};

TEST_F(PxPointTest, GetAndWeakFlags) {
    PxPointPtr p = PxPoint::get();
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    EXPECT_FALSE(p->_inPool);
    EXPECT_FALSE(p->_weak);
    PxPointPtr w = PxPoint::weak(1, 2);
    EXPECT_TRUE(w->_weak);
    EXPECT_FALSE(w->_inPool);
    EXPECT_EQ(w->y, 2);
}

TEST_F(PxPointTest, ConsumingOperationsReleaseWeakArguments) {
    // Each operation takes a weak (3, 4) from a point at (1, 1).
    struct Case {
        const char* name;
        void (*run)(PxPoint& a, const PxPointPtr& w);
        double x, y;
    };
    const Case cases[] = {
        {"addPoint", [](PxPoint& a, const PxPointPtr& w) { a.addPoint(w); }, 4, 5},
        {"subtractPoint", [](PxPoint& a, const PxPointPtr& w) { a.subtractPoint(w); }, -2, -3},
        {"copyFrom", [](PxPoint& a, const PxPointPtr& w) { a.copyFrom(w); }, 3, 4},
        {"distanceTo", [](PxPoint& a, const PxPointPtr& w) { a.distanceTo(w); }, 1, 1},
        {"angleBetween", [](PxPoint& a, const PxPointPtr& w) { a.angleBetween(w); }, 1, 1},
        {"equals", [](PxPoint& a, const PxPointPtr& w) { a.equals(w); }, 1, 1},
        {"rotate by 0", [](PxPoint& a, const PxPointPtr& w) { a.rotate(w, 0); }, 1, 1},
    };
    for (const auto& c : cases) {
        PxPoint::get_pool().clear();
        PxPointPtr a = PxPoint::get(1, 1);
        PxPointPtr w = PxPoint::weak(3, 4);
        c.run(*a, w);
        EXPECT_NEAR(a->x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(a->y, c.y, 1e-9) << c.name;
        EXPECT_TRUE(w->_inPool) << c.name;
        EXPECT_FALSE(w->_weak) << c.name;
        // The pool was emptied before the two points were made, so its single entry is the
        // released argument. The second put below must add nothing: stored twice, one point could
        // be handed out to two owners.
        EXPECT_EQ(poolLength(), 1) << c.name;
        w->put();
        EXPECT_EQ(poolLength(), 1) << c.name;
    }
}

TEST_F(PxPointTest, WeakTwinsAndCopyToReleaseNothing) {
    PxPointPtr a = PxPoint::get(1, 1);
    PxPointPtr w = PxPoint::weak(2, 3);
    a->addPointWeak(w);
    EXPECT_EQ(a->x, 3);
    a->subtractPointWeak(w);
    EXPECT_EQ(a->y, 1);
    a->copyTo(w);
    EXPECT_EQ(w->x, 1);
    EXPECT_FALSE(w->_inPool);
    EXPECT_TRUE(w->_weak);
    EXPECT_EQ(poolLength(), 0);
}

TEST_F(PxPointTest, CopyToWithoutTargetMakesAPooledCopy) {
    PxPoint::get_pool().preAllocate(1);
    PxPointPtr a = PxPoint::get(7, 8);  // takes the preallocated point
    PxPointPtr spare = std::make_shared<PxPoint>();
    // The preallocated point is already in use as a, so the spare is the only one in the pool.
    // Getting that very pointer back shows that copyTo takes its copy from the pool.
    spare->put();
    PxPointPtr copy = a->copyTo();
    EXPECT_EQ(copy, spare);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->x, 7);
    EXPECT_EQ(copy->y, 8);
    EXPECT_FALSE(copy->_inPool);
}

TEST_F(PxPointTest, DistanceAndEquality) {
    EXPECT_DOUBLE_EQ(PxPoint::get(0, 0)->distanceTo(PxPoint::weak(3, 4)), 5);
    EXPECT_TRUE(PxPoint::get(1, 1)->equals(PxPoint::weak(1 + 5e-8, 1)));
    EXPECT_FALSE(PxPoint::get(1, 1)->equals(PxPoint::weak(1.001, 1)));
    EXPECT_FALSE(PxPoint::get(1, 1)->equals(PxPoint::weak(1, 1.001)));
}

TEST_F(PxPointTest, AngleBetweenIsAFastClockwiseBearingFromUp) {
    struct Case { double x, y, degrees, tolerance; };
    // Toward the axes and the tested diagonal the bearing is exact, but in between it drifts: the
    // true values for (3, 4) and (2, -1) are about 143.13 and 63.43. The tolerances are tight
    // enough to reject those.
    const Case cases[] = {
        {0, 0, 0, 0},       {0, -1, 0, 1e-9},   {1, 0, 90, 1e-9},  {0, 1, 180, 1e-9},
        {-1, 0, -90, 1e-9}, {3, 4, 141.43, 0.01}, {2, -1, 60, 1e-9}, {-1, -1, -45, 1e-9},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PxPoint::get()->angleBetween(PxPoint::weak(c.x, c.y)), c.degrees, c.tolerance)
            << "toward (" << c.x << ", " << c.y << ")";
}

TEST_F(PxPointTest, RotateUsesTheFastSineAboutThePivot) {
    struct Case { double degrees, x, y, tolerance; };
    // The true cosines are about 0.70711 for 45 degrees and 0.86603 for 30, so these rows pin the
    // approximation's own error. A positive angle turns from the x axis towards positive y.
    const Case cases[] = {
        {45, 0.7078125, 0.7078125, 1e-6}, {30, 0.8666667, 0.5, 1e-6}, {90, 0, 1, 1e-9},
        {0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        PxPointPtr p = PxPoint::get(1, 0);
        p->rotate(PxPoint::weak(0, 0), c.degrees);
        EXPECT_NEAR(p->x, c.x, c.tolerance) << c.degrees;
        EXPECT_NEAR(p->y, c.y, c.tolerance) << c.degrees;
    }
    PxPointPtr p = PxPoint::get(11, 10);
    p->rotate(PxPoint::weak(10, 10), 90);
    EXPECT_NEAR(p->x, 10, 1e-9);
    EXPECT_NEAR(p->y, 11, 1e-9);
}

TEST_F(PxPointTest, RoundingGoesThroughThirtyTwoBitIntegers) {
    struct Case {
        double x, y;
        PxPoint& (PxPoint::*op)();
        double ex, ey;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round upwards, so -2.5 becomes -2. A value too large for 32 bits wraps: 3e9 -
    // 4294967296 = -1294967296. Infinity and NaN have fixed results as well, 0 and the lowest
    // integer.
    const Case cases[] = {
        {1.7, -1.2, &PxPoint::floor, 1, -2},
        {1.7, -1.2, &PxPoint::ceil, 2, -1},
        {2.5, -2.5, &PxPoint::round, 3, -2},
        {3e9, -0.5, &PxPoint::floor, -1294967296, -1},
        {std::numeric_limits<double>::infinity(), nan, &PxPoint::floor, 0, -2147483648.0},
    };
    for (const auto& c : cases) {
        PxPointPtr p = PxPoint::get(c.x, c.y);
        ((*p).*c.op)();
        EXPECT_EQ(p->x, c.ex) << c.x;
        EXPECT_EQ(p->y, c.ey) << c.y;
    }
}

TEST_F(PxPointTest, TransformUsesOldCoordinates) {
    PxPointPtr p = PxPoint::get(1, 2);
    p->transform(platform::Matrix(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(p->x, 11);
    EXPECT_EQ(p->y, 22);
    PxPointPtr q = PxPoint::get(1, 2);
    // x becomes -2 and y becomes the old x, 1. Computing y from the new x would give -2 instead.
    q->transform(platform::Matrix(0, 1, -1, 0, 0, 0));  // a quarter turn
    EXPECT_EQ(q->x, -2);
    EXPECT_EQ(q->y, 1);
}

TEST_F(PxPointTest, FlashPointInterop) {
    PxPointPtr p = PxPoint::get(2, 3);
    platform::Point fp(10, 20);
    p->addToFlash(fp);
    EXPECT_EQ(fp.x, 12);
    EXPECT_EQ(fp.y, 23);
    p->subtractFromFlash(fp);
    EXPECT_EQ(fp.x, 10);
    p->copyFromFlash(platform::Point(-1, -2));
    EXPECT_EQ(p->y, -2);
    platform::Point made = p->copyToFlash();
    EXPECT_EQ(made.x, -1);
}

TEST_F(PxPointTest, ContainmentCountsEdges) {
    PxPointPtr p = PxPoint::get(10, 5);
    EXPECT_TRUE(p->inCoords(0, 0, 10, 5));
    EXPECT_FALSE(p->inCoords(0, 0, 9.99, 5));
    PxRectPtr weakRect = PxRect::weak(0, 0, 10, 5);
    EXPECT_TRUE(p->inRect(*weakRect));
    EXPECT_FALSE(weakRect->_inPool);  // inRect releases nothing
}

TEST_F(PxPointTest, ToStringRoundsToThreeDecimals) {
    EXPECT_EQ(PxPoint::get(1.5, 2)->toString(), "(x: 1.5 | y: 2)");
    EXPECT_EQ(PxPoint::get(1.0 / 3, 2)->toString(), "(x: 0.333 | y: 2)");
    // A small negative value must print as 0 without a minus sign, and a large one without an
    // exponent.
    EXPECT_EQ(PxPoint::get(-0.0004, 1e6)->toString(), "(x: 0 | y: 1000000)");
}

TEST_F(PxPointTest, ToVectorIsANewPooledCopy) {
    PxPointPtr p = PxPoint::get(4, 5);
    PxPointPtr v = p->toVector();
    EXPECT_NE(v, p);
    EXPECT_EQ(v->x, 4);
    EXPECT_FALSE(v->_weak);
}

struct CallLog {
    int x = 0, y = 0, xy = 0;
};

TEST(PxCallbackPoint, SingleCallbackStandsForAllThree) {
    int calls = 0;
    auto p = std::make_shared<PxCallbackPoint>([&](PxPoint&) { ++calls; });
    EXPECT_EQ(calls, 0);  // construction fires nothing
    p->set(1, 2);
    // set runs the x, y and xy callbacks, and here all three are the same function. add, below,
    // counts 2 because it goes through the x and y setters without the xy callback, while
    // transform counts all three.
    EXPECT_EQ(calls, 3);
    calls = 0;
    p->add(1, 1);
    EXPECT_EQ(calls, 2);
    calls = 0;
    p->transform(platform::Matrix());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(p->x, 2);
    EXPECT_EQ(p->y, 3);
}

TEST(PxCallbackPoint, SeparateCallbacksSeeTheirOwnWrites) {
    CallLog log;
    auto p = std::make_shared<PxCallbackPoint>([&](PxPoint&) { ++log.x; },
                                               [&](PxPoint&) { ++log.y; },
                                               [&](PxPoint&) { ++log.xy; });
    p->set_y(5);
    EXPECT_EQ(log.x, 0);
    EXPECT_EQ(log.y, 1);
    EXPECT_EQ(log.xy, 0);
    p->set(1, 1);
    EXPECT_EQ(log.x, 1);
    EXPECT_EQ(log.y, 2);
    EXPECT_EQ(log.xy, 1);
    // copyTo a callback point runs its x and y callbacks but not the xy one.
    PxPoint::get(3, 3)->copyTo(p);
    EXPECT_EQ(log.x, 2);
    EXPECT_EQ(log.y, 3);
    EXPECT_EQ(log.xy, 1);
}

TEST(PxCallbackPoint, NeverPooledAndSilentAfterDestroy) {
    PxPoint::get_pool().clear();
    int calls = 0;
    auto p = std::make_shared<PxCallbackPoint>([&](PxPoint&) { ++calls; });
    // put has no effect on a callback point, so a later get cannot hand out a point that still
    // carries someone's callbacks.
    p->put();
    EXPECT_EQ(PxPoint::get_pool().length(), 0);
    EXPECT_FALSE(p->_inPool);
    p->destroy();
    p->set(4, 4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->x, 4);
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxPointByName, ConstructReadWriteAndCall) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxPoint");
    ASSERT_NE(cls, nullptr);
    const rt::Dynamic args[] = {3, 4.5};
    rt::Dynamic p(cls->create(args));
    EXPECT_EQ(p.field("x").asFloat(), 3);
    EXPECT_EQ(p.field("y").asFloat(), 4.5);
    // Fields written by name keep their declared type: an integer is converted to a float, while a
    // string is refused with an error.
    p.setField("x", 10);  // an Int widens
    EXPECT_EQ(p.asObject<PxPoint>()->x, 10);
    EXPECT_THROW(p.setField("x", "ten"), rt::Error);

    rt::Dynamic weak = cls->getStatic("weak").call(1, 1);
    const rt::Dynamic callArgs[] = {weak};
    // Releasing a weak argument works the same through a call by name: (1, 1) is added to (10,
    // 4.5), then the argument goes back to the pool.
    rt::callMethod(p, "addPoint", callArgs);
    EXPECT_EQ(p.asObject<PxPoint>()->y, 5.5);
    EXPECT_TRUE(weak.asObject<PxPoint>()->_inPool);
    EXPECT_EQ(rt::callMethod(p, "toString").asString(), "(x: 11 | y: 5.5)");
    // A null point argument is an error, not a crash.
    const rt::Dynamic nullArg[] = {rt::Dynamic()};
    EXPECT_THROW(rt::callMethod(p, "distanceTo", nullArg), rt::Error);
}

TEST(PxPointByName, WritesToACallbackPointRunItsSetter) {
    auto p = std::make_shared<PxCallbackPoint>();
    int calls = 0;
    rt::Dynamic dp(p);
    // Just the x callback is set, so the count shows that a write by name goes through the
    // overriding setter and not straight to the field. The later write to y finds no callback and
    // still succeeds.
    dp.setField("_setXCallback", rt::func([&calls](PxPointPtr) { ++calls; }));
    dp.setField("x", 2.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->x, 2);
    dp.setField("y", 2.0);  // no y callback
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rt::isOf(dp, rt::findClass("engine.math.PxPoint")));
}

}  // namespace
