/*
 * Runs the motion tweens that move an object along lines, curves and circles. A PxTweenManager
 * creates each motion and drives it through update. The motion computes its own position, and the
 * object receives the position computed in the update before, except at the end. While a motion
 * owns an object it keeps it immovable, so the tests also follow when that flag is given back.
 */
#include "engine/PxObject.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/QuadMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Gives each test a fresh manager, also set as the global one, and one object to move.
class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_shared<PxTweenManager>();
        PxTween::globalManager = manager;
        object = std::make_shared<PxObject>();
    }
    // globalManager is static and would outlast the test, so it is emptied here; otherwise it
    // would keep this manager alive into the next one.
    void TearDown() override {
        manager->clear();
        PxTween::globalManager = nullptr;
    }
    std::shared_ptr<PxTweenManager> manager;
    std::shared_ptr<PxObject> object;
};

// The flag after the speed or duration says which of the two it is: true for a duration, false for
// a speed. The line from 0,0 to 300,400 is 500 long and takes 2 at speed 250; a circle of radius
// 50 is 100 pi round and takes pi at speed 100.
TEST_F(MotionTest, LengthsAndDurationsOfTheSpeedForms) {
    auto line = manager->linearMotion(object, 0, 0, 300, 400, 250, false);
    EXPECT_DOUBLE_EQ(line->get_distance(), 500);
    EXPECT_DOUBLE_EQ(line->duration, 2);

    auto curve = manager->quadMotion(object, 0, 0, 50, 100, 100, 0, 1, true);
    EXPECT_NEAR(curve->get_distance(), 147.894, 0.0005);
    auto flat = manager->quadMotion(object, 0, 0, 10, 0, 100, 0, 1, true);
    EXPECT_NEAR(flat->get_distance(), 100, 1e-9);

    auto circle = manager->circularMotion(object, 0, 0, 50, 0, true, 100, false);
    EXPECT_NEAR(circle->duration, std::numbers::pi, 1e-12);
}

TEST_F(MotionTest, DegenerateSpeedFormsNeverRunAndWriteNoNaN) {
    // Control point at the chord's midpoint: the closed form divides by zero.
    auto straight = manager->quadMotion(object, 0, 0, 50, 0, 100, 0, 50, false);
    EXPECT_NEAR(straight->get_distance(), 100, 1e-6);
    EXPECT_NEAR(straight->duration, 2, 1e-6);

    struct Row {
        double speed;
        double length;
    };
    // Zero speed, negative speed and zero length give no usable duration, so the motion stays
    // inactive and the object keeps its place at 7, 8. It has still been made immovable.
    const Row rows[] = {{0, 100}, {-5, 100}, {10, 0}};
    for (const Row& r : rows) {
        auto o = std::make_shared<PxObject>(7, 8);
        auto t = manager->linearMotion(o, 0, 0, r.length, 0, r.speed, false);
        EXPECT_FALSE(t->active) << r.speed << "/" << r.length;
        manager->update(0.5);
        EXPECT_EQ(o->x, 7);
        EXPECT_EQ(o->y, 8);
        EXPECT_TRUE(o->immovable);
    }
}

TEST_F(MotionTest, ObjectTrailsTheMotionByOneUpdateAndLandsOnTheEnd) {
    object->immovable = false;
    auto line = manager->linearMotion(object, 0, 0, 100, 0, 1, true);
    EXPECT_TRUE(object->immovable);
    manager->update(0.25);
    EXPECT_DOUBLE_EQ(object->x, 0);  // placed where the previous update computed
    EXPECT_DOUBLE_EQ(line->x, 25);
    manager->update(0.25);
    EXPECT_DOUBLE_EQ(object->x, 25);
    // On the update that finishes the motion the object is put on the end point at once, going
    // from 25 to 100 without the usual lag.
    manager->update(0.5);
    EXPECT_DOUBLE_EQ(object->x, 100);
    EXPECT_FALSE(object->immovable);  // given back when the motion ended
}

// Halfway, the weights of a quadratic curve are 1, 2, 1 over 4 and those of a cubic 1, 3, 3, 1
// over 8, so quad is at x 45 and cubic at x 50. The motions are read instead of the objects, which
// lag one update behind.
TEST_F(MotionTest, CurvesAtTheirMidpoint) {
    auto quad = manager->quadMotion(object, 0, 0, 40, 80, 100, 20, 1, true);
    auto cubic = manager->cubicMotion(std::make_shared<PxObject>(), 0, 0, 10, 50, 90, 60, 100, 0, 1);
    manager->update(0.5);
    EXPECT_DOUBLE_EQ(quad->x, (0 + 2 * 40 + 100) / 4.0);
    EXPECT_DOUBLE_EQ(quad->y, (0 + 2 * 80 + 20) / 4.0);
    EXPECT_DOUBLE_EQ(cubic->x, (0 + 3 * 10 + 3 * 90 + 100) / 8.0);
    EXPECT_DOUBLE_EQ(cubic->y, (0 + 3 * 50 + 3 * 60 + 0) / 8.0);
}

// y grows downwards, so the start at 100, 50 is above the centre 100, 100. The position is known
// before the first update. A quarter turn then ends at x 150 clockwise or x 50 the other way.
TEST_F(MotionTest, CircleStartsAboveTheCentreAtNinetyDegreesAndTurnsBothWays) {
    struct Row {
        bool clockwise;
        double quarterX;  // where a quarter turn from the top lands
    };
    const Row rows[] = {{true, 150}, {false, 50}};
    for (const Row& r : rows) {
        auto circle = manager->circularMotion(object, 100, 100, 50, 90, r.clockwise, 1, true);
        EXPECT_NEAR(circle->x, 100, 1e-9);
        EXPECT_NEAR(circle->y, 50, 1e-9);
        manager->update(0.25);
        EXPECT_NEAR(circle->x, r.quarterX, 1e-9) << r.clockwise;
        EXPECT_NEAR(circle->y, 100, 1e-9);
        // The next row moves the same object, so the old motion has to go first.
        manager->clear();
    }
}

// During the delay the object is already held at the start point, not left where it was.
TEST_F(MotionTest, StartDelayKeepsTheObjectOnTheStartPoint) {
    manager->linearMotion(object, 10, 20, 100, 0, 1, true, rt::makeRecord({{"startDelay", 1}}));
    manager->update(0.5);
    EXPECT_DOUBLE_EQ(object->x, 10);
    EXPECT_DOUBLE_EQ(object->y, 20);
}

TEST_F(MotionTest, TweensOfTheObjectAreFoundByField) {
    auto line = manager->linearMotion(object, 0, 0, 1, 1, 1, true);
    EXPECT_TRUE(line->isTweenOf(object, nullptr));
    EXPECT_TRUE(line->isTweenOf(object, "y"));
    EXPECT_FALSE(line->isTweenOf(object, "angle"));
    // A motion sets x and y together, so cancelling by x alone removes it whole. Cancelling also
    // gives back the immovable flag, unlike a plain remove.
    manager->cancelTweensOf(object, {"x"});
    EXPECT_TRUE(manager->tweens().empty());
    EXPECT_FALSE(object->immovable);
}

// remove takes the motion away without cancelling it, so the flag is not restored. Code that
// removes a motion this way has to reset immovable itself.
TEST_F(MotionTest, DestroyWithoutCancelLeavesTheObjectImmovable) {
    auto line = manager->linearMotion(object, 0, 0, 1, 1, 1, true);
    manager->remove(line);
    EXPECT_TRUE(object->immovable);
}

}  // namespace
