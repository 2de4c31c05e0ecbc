/*
 * Checks the base game object: how an update moves it, how contact flags roll over between frames,
 * and how position, camera, path, pooling and access by name behave. An update first keeps the old
 * position in last and then integrates velocity in two halves around the move, so the distance
 * covered is the mean velocity times the elapsed time. Contact flags shift from touching to
 * wasTouching in the same call, so collision results belong after the update. Tests that change
 * PxG globals save them first and put them back at the end, because other tests share them.
 */
#include "engine/PxG.h"
#include "engine/PxCamera.h"
#include "engine/PxObject.h"
#include "engine/math/PxVelocity.h"
#include "engine/util/PxPath.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

PxObjectPtr object(double x = 0, double y = 0, double w = 0, double h = 0) {
    return std::make_shared<PxObject>(x, y, w, h);
}

// The four hex digits of 0x1111 hold one collision direction each, so a new object collides on its
// four sides.
TEST(PxObject, NewObjectDefaults) {
    auto o = object();
    EXPECT_EQ(o->engineType, PxBasic::TYPE_OBJECT);
    EXPECT_EQ(o->x, 0);
    EXPECT_EQ(o->get_width(), 0);
    EXPECT_EQ(o->last->x, 0);
    EXPECT_EQ(o->scrollFactor->x, 1);
    EXPECT_EQ(o->scrollFactor->y, 1);
    EXPECT_EQ(o->maxVelocity->x, 10000);
    EXPECT_EQ(o->maxVelocity->y, 10000);
    EXPECT_EQ(o->maxAngular, 10000);
    EXPECT_EQ(o->mass, 1);
    EXPECT_EQ(o->health, 1);
    EXPECT_EQ(o->elasticity, 0);
    EXPECT_EQ(o->allowCollisions, 0x1111);
    EXPECT_TRUE(o->get_solid());
    EXPECT_TRUE(o->moves);
    EXPECT_FALSE(o->immovable);
    EXPECT_TRUE(o->collisonXDrag);
    EXPECT_FALSE(o->pixelPerfectPosition);
    EXPECT_FALSE(o->pixelPerfectRender.has_value());
    // last starts at the constructor's position rather than at 0, so an object placed at (3, 4)
    // does not seem to have travelled there.
    auto p = object(3, 4, 5, 6);
    EXPECT_EQ(p->last->x, 3);
    EXPECT_EQ(p->last->y, 4);
    EXPECT_EQ(p->get_height(), 6);
}

// One update brings the velocity to its new value and moves by the mean of old and new. For the
// capped row 0 + 1000 is held to 50, so the object moves (0 + 50) / 2 = 25. A limit of 0 switches
// the cap off, and drag is ignored while there is acceleration.
TEST(PxObject, OneMotionStepMovesByTheMeanVelocity) {
    struct Case {
        const char* name;
        double velocity, acceleration, drag, max, elapsed;
        double endVelocity, moved;
    };
    // The last two rows pin down the sign of drag times time. With -10 * 1 or 10 * -1 the product
    // is -10, and taking that away from a velocity of 0 gives 10. The mean is 5, so the move is 5
    // forwards in time and -5 backwards.
    const Case cases[] = {
        {"accelerate", 0, 100, 0, 10000, 0.1, 10, 0.5},
        {"capped", 0, 1000, 0, 50, 1, 50, 25},
        {"no limit at 0", 0, 20000, 0, 0, 1, 20000, 10000},
        {"drag slows", 100, 0, 50, 10000, 1, 50, 75},
        {"drag stops at 0", 10, 0, 50, 10000, 1, 0, 5},
        {"acceleration beats drag", 0, 100, 1000, 10000, 1, 100, 50},
        {"steady", 30, 0, 0, 10000, 0.5, 30, 15},
        {"still", 0, 0, 50, 10000, 1, 0, 0},
        {"negative drag starts a still object", 0, 0, -10, 10000, 1, 10, 5},
        {"drag over backward time starts a still object", 0, 0, 10, 10000, -1, 10, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int axis = 0; axis < 2; ++axis) {
            auto o = object(7, 9);
            PxPoint* v = o->velocity.get();
            // Returns a reference into the point, so one loop body can write and read either axis.
            auto pick = [axis](PxPoint& p) -> double& { return axis == 0 ? p.x : p.y; };
            pick(*v) = c.velocity;
            pick(*o->acceleration) = c.acceleration;
            pick(*o->drag) = c.drag;
            pick(*o->maxVelocity) = c.max;
            o->update(c.elapsed);
            EXPECT_DOUBLE_EQ(pick(*v), c.endVelocity);
            EXPECT_DOUBLE_EQ(axis == 0 ? o->x - 7 : o->y - 9, c.moved);
            EXPECT_DOUBLE_EQ(axis == 0 ? o->y : o->x, axis == 0 ? 9 : 7);  // the other axis rests
            EXPECT_EQ(o->last->x, 7);
        }
    }
}

// An acceleration of 60 over a sixtieth of a second adds 1 to the velocity per step. The sum 0.5 +
// 1.5 + 2.5 = 4.5 is then scaled by the step length, hence 4.5 / 60.
TEST(PxObject, FixedStepsIntegrateByHalfSteps) {
    auto o = object();
    o->acceleration->x = 60;
    const double step = 1.0 / 60;
    for (int i = 0; i < 3; ++i) o->update(step);
    // Velocity 1, 2, 3; the position uses 0.5, 1.5, 2.5 (not 1, 2, 3 nor 0, 1, 2).
    EXPECT_NEAR(o->velocity->x, 3, 1e-12);
    EXPECT_NEAR(o->x, 4.5 / 60, 1e-12);
}

TEST(PxObject, AngularMotionFollowsTheSameRule) {
    auto o = object();
    o->angularAcceleration = 90;
    o->update(1);
    EXPECT_DOUBLE_EQ(o->angularVelocity, 90);
    EXPECT_DOUBLE_EQ(o->angle, 45);
    o->angularAcceleration = 0;
    o->angularDrag = 30;
    // The cap applies to the new velocity after drag, not to the old one. 90 - 30 = 60 is under
    // 80, and the mean still uses the full 90: (90 + 60) / 2 = 75.
    o->maxAngular = 80;
    o->update(1);
    EXPECT_DOUBLE_EQ(o->angularVelocity, 60);
    EXPECT_DOUBLE_EQ(o->angle, 45 + 75);
}

// The angular step equals the general rule bit for bit, NaN and infinities included, whichever
// shortcut it takes.
TEST(PxObject, AngularStepIsTheVelocityRuleBitForBit) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        double velocity, acceleration, drag, max, elapsed;
    };
    const Case cases[] = {
        {350, 0, 0, 10000, 0.02},  {-350, 0, 0, 10000, 0.02}, {20000, 0, 0, 10000, 0.02},
        {-20000, 0, 0, 10000, 0.5}, {3, 0, 0, 0, 0.5},         {inf, 0, 0, 10000, 0.5},
        {inf, 0, 0, 0, 0.5},       {-inf, 0, 0, inf, 0.5},     {nan, 0, 0, 10000, 0.5},
        {5, 0, 0, -3, 0.5},        {5, 0, 0, nan, 0.5},        {3, 0, 0, 10000, -0.5},
        {3, 0, 2, 10000, 0.5},     {3, 1, 0, 10000, 0.5},      {-0.0, 0, 0, 10000, 0.5},
        {0, 0, -2, 10000, 0.5},    {1e308, 0, 0, inf, 2},
    };
    // Compares the raw bits because == is too weak here: it finds NaN unequal to itself and cannot
    // tell -0.0 from +0.0.
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity << " " << c.acceleration << " " << c.drag << " " << c.max
                                        << " " << c.elapsed);
        auto o = object();
        o->set_angle(10);
        o->angularVelocity = c.velocity;
        o->angularAcceleration = c.acceleration;
        o->angularDrag = c.drag;
        o->maxAngular = c.max;
        o->update(c.elapsed);
        // Half of the velocity change is added before the move and half after it. For 20000 with a
        // cap of 10000, d is -5000, the move uses 15000 and the final velocity is 10000. The
        // expected value must repeat these operations in the same order, as another grouping could
        // round differently.
        const double d =
            0.5 * (PxVelocity::computeVelocity(c.velocity, c.acceleration, c.drag, c.max, c.elapsed) - c.velocity);
        const double v1 = c.velocity + d;
        EXPECT_EQ(bits(o->angle), bits(10 + v1 * c.elapsed));
        EXPECT_EQ(bits(o->angularVelocity), bits(v1 + d));
    }
}

// Plain points are written directly; a callback point as velocity or last still hears every
// write of every step, standing still or not.
TEST(PxObject, MotionStepsReachCallbackPointsAndSetters) {
    // Clearing _plainPosition makes the motion go through the virtual setters. A subclass that
    // overrides set_x or set_angle needs this, or direct writes could bypass it.
    struct Counting : PxObject {
        Counting() { _plainPosition = false; }
        int xs = 0, angles = 0;
        double set_x(double v) override { ++xs; return PxObject::set_x(v); }
        double set_angle(double v) override { ++angles; return PxObject::set_angle(v); }
    };
    auto o = std::make_shared<Counting>();
    int vx = 0, vy = 0, lastSets = 0;
    o->velocity = std::make_shared<PxCallbackPoint>([&](PxPoint&) { ++vx; }, [&](PxPoint&) { ++vy; }, nullptr);
    o->last = std::make_shared<PxCallbackPoint>(nullptr, nullptr, [&](PxPoint&) { ++lastSets; });
    o->update(0.5);  // standing still on every axis
    // Two writes per axis, one for the half change before the move and one for the half after it,
    // even when both are zero.
    EXPECT_EQ(vx, 2);
    EXPECT_EQ(vy, 2);
    EXPECT_EQ(lastSets, 1);
    EXPECT_EQ(o->xs, 1);
    EXPECT_EQ(o->angles, 1);
    // Assigning the field itself does not run the callback: the count goes from 2 to 4, and both
    // new calls come from the update.
    o->velocity->x = 10;
    o->angularVelocity = 4;
    o->update(0.5);
    EXPECT_EQ(vx, 4);
    EXPECT_EQ(o->xs, 2);
    EXPECT_EQ(o->angles, 2);
    EXPECT_DOUBLE_EQ(o->x, 5);
    EXPECT_DOUBLE_EQ(o->angle, 2);
    EXPECT_EQ(lastSets, 2);
    // With a plain velocity the overridden setters still see each step.
    o->velocity = std::make_shared<PxPoint>(10, 0);
    o->update(0.5);
    EXPECT_EQ(o->xs, 3);
    EXPECT_DOUBLE_EQ(o->x, 10);
}

// With moves off, the velocity of 100 has no effect, but the bookkeeping still runs. If last
// stayed behind at 1, the jump to 4 would look like movement in later frames too.
TEST(PxObject, UpdateWithoutMovesStillRollsLastAndContacts) {
    auto o = object(1, 2);
    o->velocity->x = 100;
    o->set_moves(false);
    o->x = 4;
    o->touching = PxObject::FLOOR;
    o->update(1);
    EXPECT_EQ(o->x, 4);
    EXPECT_EQ(o->last->x, 4);
    EXPECT_EQ(o->wasTouching, PxObject::FLOOR);
    EXPECT_EQ(o->touching, PxObject::NONE);
}

TEST(PxObject, JustTouchedOnlyInTheFirstFrameOfContact) {
    auto o = object();
    const bool expected[] = {true, false, false};
    for (bool e : expected) {
        // The update must come before the new contact is added: it moves the last frame's flags
        // into wasTouching and clears touching. In the first round wasTouching is empty, so the
        // contact is new; from the second on it already holds FLOOR.
        o->update(0);
        o->touching |= PxObject::FLOOR;  // what this frame's collision found
        EXPECT_TRUE(o->isTouching(PxObject::FLOOR));
        EXPECT_EQ(o->justTouched(PxObject::FLOOR), e);
        EXPECT_FALSE(o->isTouching(PxObject::CEILING));
    }
}

// Solid is not stored separately. It reads as true when at least one direction bit is set, and
// writing it replaces the full set, so the LEFT chosen before is lost.
TEST(PxObject, SolidIsAViewOfAllowCollisions) {
    auto o = object();
    o->set_allowCollisions(PxObject::LEFT);
    EXPECT_TRUE(o->get_solid());
    o->set_solid(true);
    EXPECT_EQ(o->allowCollisions, 0x1111);
    o->set_solid(false);
    EXPECT_EQ(o->allowCollisions, 0);
    EXPECT_FALSE(o->get_solid());
    o->set_allowCollisions(0x10000);  // no direction bit
    EXPECT_FALSE(o->get_solid());
}

// Health starts at 1, so the second hurt of 0.5 brings it to exactly 0 and kills. An object
// revived by reset therefore lives with a health of 0 until someone sets it again.
TEST(PxObject, HurtKillsAtZeroAndResetRevives) {
    auto o = object(1, 1);
    o->hurt(0.5);
    EXPECT_TRUE(o->alive);
    o->hurt(0.5);
    EXPECT_FALSE(o->alive);
    EXPECT_FALSE(o->exists);

    // Dirty values show what reset clears: velocity and contact flags go back to 0, while
    // acceleration is kept and goes on acting after the revival.
    o->velocity->set(10, 20);
    o->acceleration->set(3, 4);
    o->touching = o->wasTouching = PxObject::ANY;
    o->reset(5, 6);
    EXPECT_EQ(o->x, 5);
    EXPECT_EQ(o->y, 6);
    EXPECT_EQ(o->last->x, 5);
    EXPECT_EQ(o->last->y, 6);
    EXPECT_EQ(o->velocity->x, 0);
    EXPECT_EQ(o->velocity->y, 0);
    EXPECT_EQ(o->acceleration->x, 3);
    EXPECT_EQ(o->touching, 0);
    EXPECT_EQ(o->wasTouching, 0);
    EXPECT_TRUE(o->alive && o->exists);
    EXPECT_EQ(o->health, 0);  // reset leaves health alone
}

TEST(PxObject, ScreenCenterUsesTheGameSize) {
    const int32_t w = PxG::width, h = PxG::height;
    PxG::width = 1280;
    PxG::height = 720;
    auto o = object(3, 4, 100, 20);
    // (1280 - 100) / 2 = 590 across and (720 - 20) / 2 = 350 down. The axis not named keeps its
    // value, so y is still 4 after the first call.
    o->screenCenter(PxAxes::X);
    EXPECT_EQ(o->x, 590);
    EXPECT_EQ(o->y, 4);
    o->screenCenter(PxAxes::Y);
    EXPECT_EQ(o->y, 350);
    PxG::width = w;
    PxG::height = h;
}

// The bounds run from -10 to 1290 and from -10 to 730. An object counts as inside when it overlaps
// them by more than an edge: at x = 1290 it merely touches, while a right edge at -20 + 10.5 =
// -9.5 reaches in.
TEST(PxObject, WorldBoundsTestIsStrict) {
    const PxRectPtr saved = PxG::worldBounds;
    PxG::worldBounds = PxRect::get(-10, -10, 1300, 740);
    struct Case {
        double x, y, w, h;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, 10, 10, true},      {-20, 0, 10, 10, false},  // right edge touches the left bound
        {-20, 0, 10.5, 10, true},  {1290, 0, 10, 10, false}, {0, 730, 5, 5, false}, {0, -15, 5, 5.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(object(c.x, c.y, c.w, c.h)->inWorldBounds(), c.inside);
    }
    PxG::worldBounds = saved;
}

TEST(PxObject, PositionQueriesFillTheGivenOrAPooledValue) {
    auto o = object(10.7, 20.2, 4, 6);
    auto p = PxPoint::get(99, 99);
    // A point that is passed in is filled and returned, its old 99s overwritten; without one the
    // method supplies the result itself.
    EXPECT_EQ(o->getMidpoint(p), p);
    EXPECT_DOUBLE_EQ(p->x, 12.7);
    EXPECT_DOUBLE_EQ(p->y, 23.2);
    auto hb = o->getHitbox();
    EXPECT_DOUBLE_EQ(hb->width, 4);
    EXPECT_DOUBLE_EQ(hb->x, 10.7);

    // Without a camera the screen is the world; pixel-perfect positions floor first.
    auto s = o->getScreenPosition();
    EXPECT_DOUBLE_EQ(s->x, 10.7);
    o->pixelPerfectPosition = true;
    o->getScreenPosition(s);
    EXPECT_EQ(s->x, 10);
    EXPECT_EQ(s->y, 20);

    auto r = o->getRotatedBounds();
    EXPECT_DOUBLE_EQ(r->width, 4);
    // A quarter turn swaps the sides, 4 by 6 becoming 6 by 4. The tolerance is there because the
    // sine and cosine of 90 degrees are not exact in floating point.
    o->set_angle(90);
    o->getRotatedBounds(r);
    EXPECT_NEAR(r->width, 6, 1e-9);
    EXPECT_NEAR(r->height, 4, 1e-9);
    o->pixelPerfectRender = true;
    EXPECT_TRUE(o->isPixelPerfectRender());
}

TEST(PxObject, ScreenTestsFollowTheCamera) {
    const PxCameraPtr saved = PxG::camera;
    auto cam = std::make_shared<PxCamera>(0, 0, 100, 80, 1);
    PxG::camera = cam;
    cam->scroll->set(30.5, 10);
    // A scroll factor of 0.5 makes the object follow half of the camera's scroll: 40 - 30.5 * 0.5
    // = 24.75. On y the factor is 1, so the full 10 comes off.
    auto o = object(40, 20, 10, 10);
    o->scrollFactor->set(0.5, 1);
    auto s = o->getScreenPosition();
    EXPECT_DOUBLE_EQ(s->x, 40 - 30.5 * 0.5);
    EXPECT_DOUBLE_EQ(s->y, 10);
    o->pixelPerfectPosition = true;
    o->x = 40.9;
    o->getScreenPosition(s);
    EXPECT_DOUBLE_EQ(s->x, 40 - 15.25) << "floored before the scroll";

    EXPECT_TRUE(o->isOnScreen());
    // 200 - 15.25 = 184.75 lies past the camera's width of 100.
    o->x = 200;
    EXPECT_FALSE(o->isOnScreen());
    o->x = 40;
    cam->pixelPerfectRender = true;
    EXPECT_TRUE(o->isPixelPerfectRender()) << "unset: the camera decides";
    o->pixelPerfectRender = false;
    EXPECT_FALSE(o->isPixelPerfectRender());
    PxG::camera = saved;
}

// Object and path point at each other, so set_path has to clear the old path's link as well as set
// the new one. Otherwise two paths would steer the same object.
TEST(PxObject, PathIsHandedOverAndSteersTheUpdate) {
    auto o = object(0, 0);
    auto first = std::make_shared<PxPath>();
    auto second = std::make_shared<PxPath>();
    EXPECT_EQ(o->set_path(first), first);
    EXPECT_EQ(first->get_object(), o);
    o->set_path(second);
    EXPECT_EQ(first->get_object(), nullptr) << "the old path lets go";
    EXPECT_EQ(second->get_object(), o);

    auto nodes = std::make_shared<std::vector<PxPointPtr>>();
    nodes->push_back(PxPoint::get(100, 0));
    second->autoCenter = false;
    second->start(nodes, 50);
    // The path's update runs inside the object's and before the motion, so the new speed counts in
    // the same frame: 50 * 0.5 = 25.
    o->update(0.5);
    EXPECT_DOUBLE_EQ(o->velocity->x, 50) << "the path set the velocity before the motion";
    EXPECT_DOUBLE_EQ(o->x, 25);
    o->destroy();
    EXPECT_EQ(o->path, second) << "destroy leaves the path alone";
}

TEST(PxObject, DestroyReturnsItsPointsOnce) {
    auto o = object(1, 2, 3, 4);
    // This extra reference keeps the point reachable after the object has let go of it, so its
    // pool flag can be read.
    PxPointPtr velocity = o->velocity;
    o->destroy();
    EXPECT_FALSE(o->exists);
    EXPECT_EQ(o->velocity, nullptr);
    EXPECT_EQ(o->last, nullptr);
    EXPECT_EQ(o->_rect, nullptr);
    EXPECT_TRUE(velocity->_inPool);
    // A point put back twice could later be handed to two owners at once, so the second destroy
    // must leave the pool's length unchanged.
    const int32_t free = PxPoint::get_pool().length();
    o->destroy();  // nothing left to give back
    EXPECT_EQ(PxPoint::get_pool().length(), free);
}

struct CountingObject : PxObject {
    CountingObject() { _plainPosition = false; }
    int xWrites = 0;
    double set_x(double v) override {
        ++xWrites;
        return PxObject::set_x(v);
    }
};

// Access by name must take the same route as a call in code: writing x goes through the overridden
// set_x, and writing solid changes allowCollisions.
TEST(PxObject, ByNameAccessRunsSettersAndConstructs) {
    auto o = std::make_shared<CountingObject>();
    // The value holds a base class pointer, yet the object's own fields are found, so the lookup
    // goes by the real type.
    rt::Dynamic d(std::static_pointer_cast<PxBasic>(o));
    d.setField("x", 12.5);
    EXPECT_EQ(o->xWrites, 1);
    EXPECT_EQ(o->x, 12.5);
    d.setField("solid", false);
    EXPECT_EQ(o->allowCollisions, 0);
    EXPECT_EQ(d.field("width").asFloat(), 0);
    o->update(0);  // motion moves through set_x as well
    // One more write even though no time passed and nothing moved.
    EXPECT_EQ(o->xWrites, 2);

    const rt::ClassInfo* cls = rt::findClass("engine.PxObject");
    ASSERT_NE(cls, nullptr);
    // The arguments go to the constructor in order, x, y, width, height, so the height is the
    // fourth value.
    const rt::Dynamic args[] = {1.0, 2.0, 3.0, 4.0};
    auto made = std::dynamic_pointer_cast<PxObject>(cls->create(args));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->get_height(), 4);
    EXPECT_EQ(rt::findClass("engine.PxObject")->getStatic("SEPARATE_BIAS").asFloat(), 4);
}

// Numbers are shown with at most three decimals and without padding: 1 / 3 becomes 0.333, while 2
// stays 2.
TEST(PxObject, DebugText) {
    auto o = object(1.5, 2, 1.0 / 3, 4);
    o->velocity->set(5, 0);
    EXPECT_EQ(o->toString(), "(x: 1.5 | y: 2 | w: 0.333 | h: 4 | visible: true | velocity: (x: 5 | y: 0))");
}

}  // namespace
