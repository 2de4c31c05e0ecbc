// Tweens along point lists: the route shared out by length, the cursor over the pieces in both
// directions, the speed form, the set-up errors and the degenerate routes.
#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadPath.h"

#include "engine/PxObject.h"
#include "engine/tweens/PxTweenManager.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<PxPointPtr> pts(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<PxPointPtr> out;
    for (auto [x, y] : xy) out.push_back(PxPoint::get(x, y));
    return out;
}

rt::Record typeOption(int32_t type) { return rt::makeRecord({{"type", type}}); }

// Turns a raised rt::Error into its message, so one comparison catches both a wrong message and a
// missing error. Other exception types pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::Error& e) {
        return e.what();
    }
    return "";
}

struct PathMotionTest : ::testing::Test {
    PxTweenManagerPtr manager = std::make_shared<PxTweenManager>();
    std::shared_ptr<PxObject> object = std::make_shared<PxObject>();

    // Builds a path for the fixture's object and adds it to the manager, whose update then drives
    // it. d is a duration in seconds, or a speed in units per second when useDuration is false.
    template <class P>
    std::shared_ptr<P> make(std::initializer_list<std::pair<double, double>> xy, double d, bool useDuration = true,
                            rt::Record options = nullptr) {
        return manager->add(P::build(manager, object, pts(xy), d, useDuration, std::move(options)));
    }
};

// ---------------------------------------------------------------- linear

TEST_F(PathMotionTest, LinearRouteIsSharedOutByLength) {
    auto p = make<LinearPath>({{0, 0}, {30, 40}, {30, 100}}, 4);
    EXPECT_DOUBLE_EQ(p->distance, 110);
    // The pieces measure 50 (a 3-4-5 triangle) and 60. _pointD holds the distance from the start
    // to each point, and _pointT the same as a share of 110, so progress maps to equal distances
    // and not to equal time per piece.
    EXPECT_EQ(p->_pointD, (std::vector<double>{0, 50, 110}));
    EXPECT_EQ(p->_pointT, (std::vector<double>{0, 50.0 / 110, 1}));
    EXPECT_TRUE(object->immovable);
    struct Sample { double x, y; };
    // One second per step of 4: progress 0.25, 0.5, 0.75, then the end.
    const Sample want[] = {{16.5, 22}, {30, 45}, {30, 72.5}, {30, 100}};
    for (const Sample& s : want) {
        manager->update(1);
        EXPECT_NEAR(p->x, s.x, 1e-9);
        EXPECT_NEAR(p->y, s.y, 1e-9);
        // The object is placed where the path is, in the same update.
        EXPECT_NEAR(object->x, s.x, 1e-9);
        EXPECT_NEAR(object->y, s.y, 1e-9);
    }
    EXPECT_FALSE(object->immovable) << "the end gives the flag back";
    EXPECT_TRUE(manager->tweens().empty());
}

TEST_F(PathMotionTest, LinearBackwardRunsFromTheLastPoint) {
    auto p = make<LinearPath>({{0, 0}, {30, 40}, {30, 100}}, 4, true, typeOption(PxTween::PERSIST | PxTween::BACKWARD));
    // Running backward, the cursor starts on the last point. The samples are the forward ones in
    // reverse: after one second the object is where a forward run would be after three.
    EXPECT_EQ(p->_index, 2);
    struct Sample { double x, y; };
    const Sample want[] = {{30, 72.5}, {30, 45}, {16.5, 22}, {0, 0}};
    for (const Sample& s : want) {
        manager->update(1);
        EXPECT_NEAR(object->x, s.x, 1e-9);
        EXPECT_NEAR(object->y, s.y, 1e-9);
    }
}

TEST_F(PathMotionTest, LoopingRunsStartAgainFromTheFirstPiece) {
    auto p = make<LinearPath>({{0, 0}, {30, 40}, {30, 100}}, 2, true, typeOption(PxTween::LOOPING));
    manager->update(1.5);  // progress 0.75: on the second piece
    EXPECT_EQ(p->_index, 1);
    manager->update(0.5);  // end of the run, which starts the next
    manager->update(0.5);  // progress 0.25 of the second run
    // The new run has to bring the cursor back to the first piece. Left on the second, progress
    // 0.25 would be extended backwards along the vertical piece and give (30, 17.5) instead of
    // (16.5, 22).
    EXPECT_EQ(p->_index, 0);
    EXPECT_NEAR(object->x, 16.5, 1e-9);
    EXPECT_NEAR(object->y, 22, 1e-9);
}

TEST_F(PathMotionTest, SpeedFormTakesItsDurationFromTheLength) {
    auto linear = make<LinearPath>({{0, 0}, {30, 40}, {30, 100}}, 55, false);
    // The length over the speed gives the time: 110 / 55 here, and 100 / 50 for the quadratic
    // below, whose three points lie on one straight line.
    EXPECT_DOUBLE_EQ(linear->duration, 2);
    auto quad = make<QuadPath>({{0, 0}, {10, 0}, {100, 0}}, 50, false);
    EXPECT_NEAR(quad->duration, 2, 1e-9);
    // A route of length 0 in speed form never runs.
    auto still = make<LinearPath>({{5, 5}, {5, 5}}, 10, false);
    EXPECT_DOUBLE_EQ(still->duration, 0);
    EXPECT_FALSE(still->active);
}

TEST_F(PathMotionTest, OvershootingEaseExtrapolatesAlongTheEndPieces) {
    // The ease leaves the range 0 to 1 at both ends. A value of -0.1 is 11 units before the start,
    // which is -0.22 of the first piece: (-6.6, -8.8). A value of 1.1 is 121 units, 71 of them
    // along the second piece, so y is 40 + 71 = 111.
    rt::Record options = rt::makeRecord({{"ease", rt::func([](double t) { return t < 0.5 ? -0.1 : 1.1; })}});
    auto p = make<LinearPath>({{0, 0}, {30, 40}, {30, 100}}, 1, true, options);
    p->update(0.25);
    const double d0 = -0.1 / (50.0 / 110);
    EXPECT_NEAR(p->x, 30 * d0, 1e-9);
    EXPECT_NEAR(p->y, 40 * d0, 1e-9);
    p->update(0.5);
    EXPECT_NEAR(p->x, 30, 1e-9);
    EXPECT_NEAR(p->y, 40 + 60 * (1.1 - 50.0 / 110) / (60.0 / 110), 1e-9);
}

// Shares come from dividing by the total length, and the place within a piece from dividing by
// that piece's share. Either can be 0 here, and 0 / 0 would put NaN into the object's position.
TEST_F(PathMotionTest, DegenerateLinearRoutesStayFinite) {
    // All points in one place, in duration form: the object sits on that place.
    auto still = make<LinearPath>({{5, 5}, {5, 5}, {5, 5}}, 1);
    still->update(0.5);
    EXPECT_DOUBLE_EQ(object->x, 5);
    EXPECT_DOUBLE_EQ(object->y, 5);
    // A repeated point and progress 0 (a start delay holds the progress there).
    auto object2 = std::make_shared<PxObject>();
    auto p = LinearPath::build(manager, object2, pts({{0, 0}, {0, 0}, {10, 0}}), 1, true,
                               rt::makeRecord({{"startDelay", 1.0}}));
    p->update(0.5);
    EXPECT_TRUE(std::isfinite(object2->x));
    EXPECT_DOUBLE_EQ(object2->x, 0);
}

TEST_F(PathMotionTest, PointsAddedWhileRunningWaitForTheNextSetUp) {
    auto p = make<LinearPath>({{0, 0}, {10, 0}}, 1);
    p->addPoint(10, 50);
    p->update(0.5);
    EXPECT_NEAR(object->x, 5, 1e-9);
    EXPECT_NEAR(object->y, 0, 1e-9);
    // Setting up again measures the route with the new point, 10 + 50, and starts the time over.
    // With the earlier half second kept, the 0.75 below would already be past the end.
    p->setMotion(1);
    EXPECT_DOUBLE_EQ(p->distance, 60);
    p->update(0.75);  // 45 of 60: on the new piece
    EXPECT_NEAR(object->x, 10, 1e-9);
    EXPECT_NEAR(object->y, 35, 1e-9);
}

// ---------------------------------------------------------------- quadratic

TEST_F(PathMotionTest, QuadRouteMarksAndPositions) {
    auto one = make<QuadPath>({{0, 0}, {50, 100}, {100, 0}}, 1);
    EXPECT_EQ(one->_numSegs, 1);
    EXPECT_EQ(one->_curveT, (std::vector<double>{0, 1}));
    EXPECT_NEAR(one->_distance, 147.894, 5e-4);

    // The first path is still in the manager and goes on moving its own object, so the second one
    // gets a fresh object to keep the samples apart.
    object = std::make_shared<PxObject>();
    auto two = make<QuadPath>({{0, 0}, {50, 100}, {100, 0}, {150, -100}, {200, 0}}, 4);
    EXPECT_EQ(two->_numSegs, 2);
    ASSERT_EQ(two->_curveD.size(), 2u);
    EXPECT_NEAR(two->_curveD[0], 147.894, 5e-4);
    EXPECT_NEAR(two->_curveD[1], 147.894, 5e-4);
    EXPECT_NEAR(two->_distance, 295.789, 5e-4);
    ASSERT_EQ(two->_curveT.size(), 3u);
    EXPECT_DOUBLE_EQ(two->_curveT[0], 0);
    EXPECT_NEAR(two->_curveT[1], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(two->_curveT[2], 1);
    struct Sample { double x, y; int index; };
    // Halfway through each curve its point is (start + 2 control + end) / 4.
    const Sample want[] = {{50, 50, 0}, {100, 0, 0}, {150, -50, 1}, {200, 0, 1}};
    for (const Sample& s : want) {
        manager->update(1);
        EXPECT_NEAR(object->x, s.x, 1e-9);
        EXPECT_NEAR(object->y, s.y, 1e-9);
        EXPECT_EQ(two->_index, s.index);
    }
}

TEST_F(PathMotionTest, QuadBackwardRunsFromTheLastPoint) {
    auto p = make<QuadPath>({{0, 0}, {50, 100}, {100, 0}, {150, -100}, {200, 0}}, 4, true,
                            typeOption(PxTween::PERSIST | PxTween::BACKWARD));
    // The cursor counts curves here, not points, so the last of the two is 1, where the linear
    // path of three points starts at 2.
    EXPECT_EQ(p->_index, 1);
    struct Sample { double x, y; };
    const Sample want[] = {{150, -50}, {100, 0}, {50, 50}, {0, 0}};
    for (const Sample& s : want) {
        manager->update(1);
        EXPECT_NEAR(object->x, s.x, 1e-9);
        EXPECT_NEAR(object->y, s.y, 1e-9);
    }
}

TEST_F(PathMotionTest, CurveLengthsOfUnusualCurves) {
    QuadPath q;
    struct Case { const char* what; double p[6]; double length; };
    // Points on one line are the awkward inputs. In the case that turns back, x = 30t^2 - 20t
    // falls to -10/3 at t = 1/3 and then rises to 10, so the length is 10/3 + 10/3 + 10 = 50/3 and
    // not the chord's 10.
    const Case cases[] = {
        {"control at the chord's midpoint", {0, 0, 50, 0, 100, 0}, 100},
        {"all three points equal", {7, 7, 7, 7, 7, 7}, 0},
        {"control off to one side", {0, 0, 10, 0, 100, 0}, 100},
        {"turning back on itself", {0, 0, -10, 0, 10, 0}, 50.0 / 3},
        {"symmetric arch", {0, 0, 50, 100, 100, 0}, 147.8942858},
    };
    for (const Case& k : cases) {
        const auto a = PxPoint::get(k.p[0], k.p[1]), b = PxPoint::get(k.p[2], k.p[3]), c = PxPoint::get(k.p[4], k.p[5]);
        EXPECT_NEAR(q.getCurveLength(*a, *b, *c), k.length, 1e-4) << k.what;
    }
}

TEST_F(PathMotionTest, DegenerateQuadRouteStaysFinite) {
    auto p = make<QuadPath>({{3, 4}, {3, 4}, {3, 4}}, 1);
    EXPECT_DOUBLE_EQ(p->_distance, 0);
    p->update(0.5);
    EXPECT_DOUBLE_EQ(object->x, 3);
    EXPECT_DOUBLE_EQ(object->y, 4);
}

// ---------------------------------------------------------------- errors and points

TEST_F(PathMotionTest, SetUpRefusesTooFewOrEvenPoints) {
    const std::string linearMessage = "A LinearPath must have at least 2 points to operate.";
    const std::string quadMessage =
        "A QuadPath must have at least 3 points to operate and number of points must be a odd.";
    struct Case { bool quad; int points; std::string message; };
    // Each quadratic curve after the first adds a control point and an end point, so an even count
    // leaves a control point without an end. That is why 4 points are refused although they are
    // more than 3.
    const Case cases[] = {
        {false, 0, linearMessage}, {false, 1, linearMessage}, {true, 1, quadMessage},
        {true, 2, quadMessage},    {true, 4, quadMessage},
    };
    for (const Case& k : cases) {
        std::vector<PxPointPtr> points;
        for (int i = 0; i < k.points; ++i) points.push_back(PxPoint::get(i * 10, 0));
        auto target = std::make_shared<PxObject>();
        const std::string got = errorOf([&] {
            if (k.quad) QuadPath::build(manager, target, points, 1);
            else LinearPath::build(manager, target, points, 1);
        });
        EXPECT_EQ(got, k.message) << k.quad << " " << k.points;
        EXPECT_FALSE(target->immovable) << "a refused path leaves the object alone";
    }
    // setMotion itself raises before touching the duration.
    LinearPath lone;
    lone.addPoint(1, 1);
    lone.duration = 7;
    EXPECT_EQ(errorOf([&] { lone.setMotion(3); }), linearMessage);
    EXPECT_DOUBLE_EQ(lone.duration, 7);
    EXPECT_FALSE(lone.active);
}

TEST_F(PathMotionTest, GetPointWrapsAndRefusesNegativeIndexes) {
    const std::string empty = "No points have been added to the path yet.";
    LinearPath linear;
    QuadPath quad;
    EXPECT_EQ(errorOf([&] { linear.getPoint(0); }), empty);
    EXPECT_EQ(errorOf([&] { quad.getPoint(0); }), empty);
    for (int i = 0; i < 3; ++i) {
        linear.addPoint(i, 0);
        quad.addPoint(i, 0);
    }
    struct Case { int32_t index; double x; };
    // An index past the end wraps by the number of points: with three, 4 and 7 both give point 1.
    // Negative indexes do not wrap but return null.
    const Case cases[] = {{0, 0}, {2, 2}, {4, 1}, {7, 1}};
    for (const Case& k : cases) {
        ASSERT_TRUE(linear.getPoint(k.index));
        EXPECT_DOUBLE_EQ(linear.getPoint(k.index)->x, k.x) << k.index;
        EXPECT_DOUBLE_EQ(quad.getPoint(k.index)->x, k.x) << k.index;
    }
    EXPECT_EQ(linear.getPoint(-1), nullptr);
    EXPECT_EQ(quad.getPoint(-1), nullptr);
}

TEST_F(PathMotionTest, DestroyReturnsThePointsToThePool) {
    auto linear = make<LinearPath>({{0, 0}, {10, 0}}, 1);
    auto quad = make<QuadPath>({{0, 0}, {5, 5}, {10, 0}}, 1);
    // The pointers are copied first because destroy empties the paths' own lists. Both paths are
    // then run half way, so destroy is tried on paths in mid-run.
    std::vector<PxPointPtr> held = linear->points;
    held.insert(held.end(), quad->_points.begin(), quad->_points.end());
    linear->update(0.5);
    quad->update(0.5);
    linear->destroy();
    quad->destroy();
    for (const auto& p : held) EXPECT_TRUE(p->_inPool);
    EXPECT_TRUE(linear->points.empty());
    EXPECT_EQ(linear->_last, nullptr);
    EXPECT_EQ(linear->_prevPoint, nullptr);
    EXPECT_EQ(quad->_a, nullptr);
    EXPECT_EQ(linear->get_object(), nullptr);
}

} // namespace
