// Distances, angles and steering between sprites, points, the mouse and touches.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouch.h"
#include "engine/math/PxAngle.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/math/PxVelocity.h"
#include "engine/util/PxDirectionFlags.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

#include "tests/engine/GfxTestSupport.h"
#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {


// Checks the static helpers of PxMath, PxAngle and PxVelocity against hand-computed results for
// sprites, points, the mouse and touches. SetUp puts a fresh camera and a null mouse into the PxG
// globals, and TearDown puts the previous ones back. Tests build their inputs with sprite(),
// mouseAt() and touchAt(), call a helper and compare the returned number or the sprite's motion
// fields. Mouse helpers take no mouse argument, so mouseAt() must run before them in a test that
// expects a result. Mouse and touch inputs carry different world and screen positions, which makes
// reading the wrong pair change the result.
struct ObjectMathTest : gfxtest::GfxTest {
    PxCameraPtr camera, oldCamera;
    std::shared_ptr<PxMouse> oldMouse;

    void SetUp() override {
        GfxTest::SetUp();
        testsupport::resetDrawGlobals(640, 480);
        camera = std::make_shared<PxCamera>();
        oldCamera = PxG::camera;
        PxG::camera = camera;
        oldMouse = PxG::mouse;
        // Tests start without a mouse; the null rectangle check and the missing mouse test depend
        // on this.
        PxG::mouse = nullptr;
    }
    void TearDown() override {
        // The globals go back before the camera is destroyed, so PxG::camera is not left on a
        // destroyed camera.
        PxG::mouse = oldMouse;
        PxG::camera = oldCamera;
        camera->destroy();
        GfxTest::TearDown();
    }
    // Distances are measured from position plus origin: sprite(10, 10, 5, 5) stands for the point
    // (15, 15).
    static std::shared_ptr<PxSprite> sprite(double x, double y, double ox = 0, double oy = 0) {
        auto s = std::make_shared<PxSprite>(x, y);
        s->origin->set(ox, oy);
        return s;
    }
    // A mouse whose world and screen positions differ, so a test shows which one was read.
    std::shared_ptr<PxMouse> mouseAt(int32_t screenX, int32_t screenY, int32_t worldX, int32_t worldY) {
        auto m = std::make_shared<PxMouse>(nullptr, nullptr);
        m->screenX = screenX;
        m->screenY = screenY;
        m->x = worldX;
        m->y = worldY;
        // The helpers find the mouse through this global. A second call in the same test replaces
        // the first mouse.
        PxG::mouse = m;
        return m;
    }
    static std::shared_ptr<PxTouch> touchAt(int32_t screenX, int32_t screenY) {
        auto t = std::make_shared<PxTouch>();
        t->screenX = screenX;
        t->screenY = screenY;
        // The world position lies far from the screen positions in use, so a helper that read it
        // would miss the expected value clearly.
        t->x = -1000;
        t->y = -1000;
        return t;
    }
};

TEST_F(ObjectMathTest, DistancesBetweenSpritesMeasureFromOriginsAndTruncate) {
    struct Case {
        double ax, ay, aox, aoy, bx, by, box, boy;
        int32_t distance;
    };
    // The fraction is cut, not rounded: 3.9 gives 3 and 7.5 gives 7. In the third row both sprites
    // stand at (10, 10), but their origin points are (15, 15) and (15, 55), hence 40 where the
    // positions alone would give 0.
    const Case cases[] = {
        {0, 0, 0, 0, 3.9, 0, 0, 0, 3},
        {0, 0, 0, 0, 3, 4, 0, 0, 5},
        {10, 10, 5, 5, 10, 10, 5, 45, 40},      // origins, not positions
        {0, 0, 2, 0, 0, 0, 0, 0, 2},
        {-7.5, 0, 0, 0, 0, 0, 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        auto a = sprite(c.ax, c.ay, c.aox, c.aoy);
        auto b = sprite(c.bx, c.by, c.box, c.boy);
        EXPECT_EQ(PxMath::distanceBetween(a, b), c.distance);
        // Swapping the two sprites must not change the distance.
        EXPECT_EQ(PxMath::distanceBetween(b, a), c.distance);
    }
}

TEST_F(ObjectMathTest, WithinTestsCompareSquaredLengthsStrictlyUnlessEqualIsIncluded) {
    auto a = sprite(0, 0);
    auto b = sprite(3, 4);
    struct Case {
        double distance;
        bool includeEqual, within;
    };
    // The sprites are 3 and 4 apart, so the squared distance is 25. A limit of 5 also squares to
    // 25 and passes only with includeEqual; 5.01 squares to 25.1001 and passes without it; 4.99
    // squares to 24.9001 and fails even with it.
    const Case cases[] = {{5, false, false}, {5, true, true}, {5.01, false, true}, {4.99, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(PxMath::isDistanceWithin(a, b, c.distance, c.includeEqual), c.within);
        EXPECT_EQ(PxMath::isDistanceToPointWithin(a, PxPoint::get(3, 4), c.distance, c.includeEqual), c.within);
        EXPECT_EQ(PxMath::isDistanceToTouchWithin(a, touchAt(3, 4), c.distance, c.includeEqual), c.within);
    }
    // The world position is about 141 away, so the true result with includeEqual can come only
    // from the screen position.
    mouseAt(3, 4, 100, 100);
    EXPECT_FALSE(PxMath::isDistanceToMouseWithin(a, 5));
    EXPECT_TRUE(PxMath::isDistanceToMouseWithin(a, 5, true));
}

TEST_F(ObjectMathTest, WeakTargetsGoBackToThePoolAndOthersStayWithTheCaller) {
    auto s = sprite(0, 0);
    auto weak = PxPoint::weak(6, 8);
    EXPECT_EQ(PxMath::distanceToPoint(s, weak), 10);
    // The helper itself returned the weak point to the pool. The variable still refers to it,
    // which lets the flag be read, but its coordinates should no longer be relied on.
    EXPECT_TRUE(weak->_inPool);

    auto kept = PxPoint::get(6, 8);
    EXPECT_EQ(PxMath::distanceToPoint(s, kept), 10);
    // A point from get() outlives the call, so it can serve the next check too; the caller ends
    // its use with put().
    EXPECT_FALSE(kept->_inPool);
    EXPECT_FALSE(PxMath::isDistanceToPointWithin(s, kept, 10));
    EXPECT_FALSE(kept->_inPool);
    kept->put();

    auto weakAngle = PxPoint::weak(0, 5);
    EXPECT_DOUBLE_EQ(PxAngle::angleBetweenPoint(s, weakAngle, true), 90);
    EXPECT_TRUE(weakAngle->_inPool);
}

TEST_F(ObjectMathTest, MouseAndTouchDistancesUseScreenPositions) {
    auto s = sprite(10, 10, 2, 2);
    mouseAt(12, 32, 500, 500);
    // The sprite's origin point is (12, 12). The mouse on screen is 20 below it, and the touch in
    // the next check is 30 to its right.
    EXPECT_EQ(PxMath::distanceToMouse(s), 20);
    EXPECT_EQ(PxMath::distanceToTouch(s, touchAt(42, 12)), 30);
}

TEST_F(ObjectMathTest, MouseInRectPicksWorldOrScreenPosition) {
    EXPECT_TRUE(PxMath::mouseInPxRect(false, nullptr));  // no mouse exists here, and none is read
    mouseAt(5, 5, 50, 50);
    auto rect = PxRect::get(40, 40, 20, 20);
    // The rectangle spans 40 to 60 on both axes, so it holds the world position (50, 50) but not
    // the screen position (5, 5). The later 0 to 5 rectangle turns both answers round.
    EXPECT_TRUE(PxMath::mouseInPxRect(true, rect));
    EXPECT_FALSE(PxMath::mouseInPxRect(false, rect));
    rect->set(0, 0, 5, 5);  // both edges count
    EXPECT_TRUE(PxMath::mouseInPxRect(false, rect));
    EXPECT_FALSE(PxMath::mouseInPxRect(true, rect));
    rect->put();
}

TEST_F(ObjectMathTest, AnglesRunFromSourceToTargetClockwiseFromPlusX) {
    struct Case {
        double bx, by;
        double degrees;
    };
    // Y grows downwards, so a target below gives +90 and one above gives -90, not 270. Straight
    // left gives +180.
    const Case cases[] = {{10, 0, 0}, {0, 10, 90}, {-10, 0, 180}, {0, -10, -90}, {10, 10, 45}};
    auto a = sprite(-5, -5, 5, 5);  // origin point at (0, 0)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto b = sprite(c.bx, c.by);
        EXPECT_NEAR(PxAngle::angleBetween(a, b, true), c.degrees, 1e-9);
        EXPECT_NEAR(PxAngle::angleBetween(a, b), c.degrees * std::numbers::pi / 180, 1e-12);
        // The weak point is made anew for each call because the helper hands it back to the pool.
        EXPECT_NEAR(PxAngle::angleBetweenPoint(a, PxPoint::weak(c.bx, c.by), true), c.degrees, 1e-9);
    }
}

TEST_F(ObjectMathTest, PointerAnglesStartAtTheObjectsScreenPosition) {
    // A null object gives 0 even though no mouse is set, while a real sprite without a mouse
    // throws, as a later test shows. The object is therefore checked before the mouse is needed.
    EXPECT_EQ(PxAngle::angleBetweenMouse(nullptr), 0);
    EXPECT_EQ(PxAngle::angleBetweenMouse(nullptr, true), 0);

    // The origin is ignored here and the camera's scroll is not: world (110, 50) is screen (10, 50).
    auto s = sprite(110, 50, 30, 30);
    camera->scroll->set(100, 0);
    // The mouse is 10 below the sprite's screen position (10, 50), hence 90 degrees. The touches
    // that follow lie 10 to its left and 10 to its right, giving 180 and 0.
    mouseAt(10, 60, 0, 0);
    EXPECT_NEAR(PxAngle::angleBetweenMouse(s, true), 90, 1e-9);
    EXPECT_NEAR(PxAngle::angleBetweenTouch(s, touchAt(0, 50), true), 180, 1e-9);
    EXPECT_NEAR(PxAngle::angleBetweenTouch(s, touchAt(20, 50)), 0, 1e-12);
}

TEST_F(ObjectMathTest, MoveTowardsPointSetsVelocityFromSpeedOrMaxTime) {
    struct Case {
        double tx, ty, speed;
        int32_t maxTime;
        double vx, vy;
    };
    // maxTime is in milliseconds, and a positive value overrides the speed. 250.7 is cut to 250
    // and divided by 1 second; 100 / 0.3 is 333.33 and is cut to 333. In the last row the length
    // is 50, so speed 10 splits by -0.6 and -0.8 into -6 and -8.
    const Case cases[] = {
        {100, 0, 60, 0, 60, 0},        // maxTime 0 keeps the speed
        {0, 250.7, 60, 1000, 0, 250},  // the truncated distance per second
        {100, 0, 60, 300, 333, 0},     // trunc(100 / 0.3)
        {-30, -40, 10, 0, -6, -8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxTime);
        auto s = sprite(0, 0);
        s->acceleration->set(7, 7);
        auto target = PxPoint::weak(c.tx, c.ty);
        PxVelocity::moveTowardsPoint(s, target, c.speed, c.maxTime);
        EXPECT_NEAR(s->velocity->x, c.vx, 1e-9);
        EXPECT_NEAR(s->velocity->y, c.vy, 1e-9);
        EXPECT_TRUE(target->_inPool);
        EXPECT_EQ(s->acceleration->x, 7);  // only the velocity changes
    }
}

TEST_F(ObjectMathTest, MoveTowardsObjectMouseAndTouch) {
    auto s = sprite(0, 0);
    // 50 pixels in 500 ms need 100 per second; the given speed of 60 plays no part.
    PxVelocity::moveTowardsObject(s, sprite(0, 50), 60, 500);
    EXPECT_NEAR(s->velocity->x, 0, 1e-9);
    EXPECT_NEAR(s->velocity->y, 100, 1e-9);

    mouseAt(-20, 0, 999, 999);
    PxVelocity::moveTowardsMouse(s, 15);
    EXPECT_NEAR(s->velocity->x, -15, 1e-9);
    EXPECT_NEAR(s->velocity->y, 0, 1e-9);

    // The distance 50 over 2 seconds is 25, split 0.6 and 0.8 into 15 and 20. The -15 from the
    // mouse call is replaced, not added to.
    PxVelocity::moveTowardsTouch(s, touchAt(30, 40), 60, 2000);
    EXPECT_NEAR(s->velocity->x, 25 * 0.6, 1e-9);
    EXPECT_NEAR(s->velocity->y, 25 * 0.8, 1e-9);
}

TEST_F(ObjectMathTest, AccelerateFromAngleSplitsAccelerationAndMaximum) {
    struct Case {
        double radians, acceleration, maxSpeed;
        bool reset;
        double ax, ay, mx, my, vx;
    };
    // The acceleration keeps its sign while the maximum is stored as a magnitude: at pi the x
    // acceleration is -10 but the x limit 100, and a maximum of -200 becomes 200. With reset the
    // starting x velocity 3 becomes 0; without it the 3 stays.
    const Case cases[] = {
        {0, 50, 200, true, 50, 0, 200, 0, 0},
        {0, 50, -200, true, 50, 0, 200, 0, 0},
        {std::numbers::pi, 10, 100, false, -10, 0, 100, 0, 3},
        {std::numbers::pi / 2, 10, 100, true, 0, 10, 0, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radians);
        auto s = sprite(0, 0);
        s->velocity->set(3, 4);
        PxVelocity::accelerateFromAngle(s, c.radians, c.acceleration, c.maxSpeed, c.reset);
        EXPECT_NEAR(s->acceleration->x, c.ax, 1e-9);
        EXPECT_NEAR(s->acceleration->y, c.ay, 1e-9);
        EXPECT_NEAR(s->maxVelocity->x, c.mx, 1e-9);
        EXPECT_NEAR(s->maxVelocity->y, c.my, 1e-9);
        EXPECT_EQ(s->velocity->x, c.vx);
    }
}

TEST_F(ObjectMathTest, AccelerateTowardsTargetsResetsVelocity) {
    auto s = sprite(0, 0);
    s->velocity->set(9, 9);
    auto weak = PxPoint::weak(0, -10);
    // No reset argument is passed, so the cleared velocity shows that resetting is the default
    // here. The target lies above, which makes the acceleration negative and the limit positive.
    PxVelocity::accelerateTowardsPoint(s, weak, 20, 40);
    EXPECT_TRUE(weak->_inPool);
    EXPECT_EQ(s->velocity->x, 0);
    EXPECT_NEAR(s->acceleration->y, -20, 1e-9);
    EXPECT_NEAR(s->maxVelocity->y, 40, 1e-9);

    PxVelocity::accelerateTowardsObject(s, sprite(-10, 0), 20, 40);
    EXPECT_NEAR(s->acceleration->x, -20, 1e-9);
    EXPECT_NEAR(s->maxVelocity->x, 40, 1e-9);

    // The x acceleration was -20 from the call before; a result of 5 shows it is assigned, not
    // accumulated.
    PxVelocity::accelerateTowardsTouch(s, touchAt(10, 0), 5, 6);
    EXPECT_NEAR(s->acceleration->x, 5, 1e-9);
    // The world position equals the sprite's own, so only the screen position can produce a
    // downward pull.
    mouseAt(0, 10, 0, 0);
    PxVelocity::accelerateTowardsMouse(s, 5, 6);
    EXPECT_NEAR(s->acceleration->y, 5, 1e-9);
}

TEST_F(ObjectMathTest, VelocityFromFacingFollowsTheFacingDirection) {
    struct Case {
        int32_t facing;
        double vx, vy;
    };
    const Case cases[] = {{PxDirectionFlags::RIGHT, 10, 0},
                          {PxDirectionFlags::LEFT, -10, 0},
                          {PxDirectionFlags::UP, 0, -10},
                          {PxDirectionFlags::DOWN, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        auto s = sprite(0, 0);
        s->facing = c.facing;
        auto v = PxVelocity::velocityFromFacing(s, 10);
        EXPECT_NEAR(v->x, c.vx, 1e-9);
        EXPECT_NEAR(v->y, c.vy, 1e-9);
        // The returned point is out of the pool and belongs to the caller, who must put it back.
        EXPECT_FALSE(v->_inPool);
        v->put();
    }
}

TEST_F(ObjectMathTest, MouseHelpersRefuseAMissingMouse) {
    auto s = sprite(0, 0);
    EXPECT_THROW(PxMath::distanceToMouse(s), rt::Error);
    EXPECT_THROW(PxAngle::angleBetweenMouse(s), rt::Error);
    EXPECT_THROW(PxMath::distanceBetween(s, nullptr), rt::Error);
}

TEST_F(ObjectMathTest, ReachableByName) {
    auto a = sprite(0, 0);
    auto b = sprite(0, 7.5);
    // Looks up a static function by class and member name and calls it with boxed arguments.
    // Checks inside use EXPECT because the ASSERT macros need a function returning void; the early
    // return avoids using a null class.
    auto call = [](const char* cls, const char* name, std::vector<rt::Dynamic> args) {
        const rt::ClassInfo* info = rt::findClass(cls);
        EXPECT_NE(info, nullptr) << cls;
        if (!info) return rt::Dynamic();
        const rt::Dynamic fn = info->getStatic(name);
        EXPECT_TRUE(fn.isFunction()) << name;
        return fn.callWith(args);
    };
    EXPECT_EQ(call("engine.math.PxMath", "distanceBetween", {rt::Dynamic(a), rt::Dynamic(b)}), rt::Dynamic(7));
    // The unrounded distance 7.5 is compared here, although distanceBetween reports 7. Leaving out
    // includeEqual gives the strict comparison, so optional arguments also work through a call by
    // name.
    EXPECT_EQ(call("engine.math.PxMath", "isDistanceWithin", {rt::Dynamic(a), rt::Dynamic(b), 7.5}), rt::Dynamic(false));
    EXPECT_EQ(call("engine.math.PxMath", "isDistanceWithin", {rt::Dynamic(a), rt::Dynamic(b), 7.5, true}),
              rt::Dynamic(true));
    EXPECT_NEAR(call("engine.math.PxAngle", "angleBetween", {rt::Dynamic(a), rt::Dynamic(b), true}).asFloat(), 90, 1e-9);
    // Speed and time are left out; the expected 60 is the default speed, all of it on y because b
    // is straight below a.
    call("engine.math.PxVelocity", "moveTowardsObject", {rt::Dynamic(a), rt::Dynamic(b)});
    EXPECT_NEAR(a->velocity->y, 60, 1e-9);
}

}  // namespace
