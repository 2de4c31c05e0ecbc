/*
 * Does the motion arithmetic for one axis and steers sprites by angle. The moveTowards functions
 * take a direction in radians from PxAngle, use the given speed or derive one from a PxMath
 * distance, and set the sprite's velocity. The accelerateTowards functions hand the same kind of
 * angle to accelerateFromAngle, which sets acceleration and a per-axis maximum instead. Nothing
 * here follows the target afterwards, so a moving target needs a new call.
 */
#include "engine/math/PxVelocity.h"
#include "engine/math/NullArgument.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouch.h"
#include "engine/math/PxAngle.h"
#include "engine/math/PxMath.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <cmath>
#include <optional>

// Each call handles one axis for one step. Drag is ignored while an acceleration is set, so the
// two do not work against each other in the same step.
double PxVelocity::computeVelocity(double velocity, double acceleration, double drag, double max,
                                   double elapsed) {
    if (acceleration != 0) {
        velocity += acceleration * elapsed;
    } else if (drag != 0) {
        double d = drag * elapsed;
        // Drag moves the velocity towards 0 from either side without crossing it. With d = 5, a
        // velocity of 100 becomes 95 and -100 becomes -95, while 3 passes neither test and becomes
        // 0 instead of swinging to -2.
        if (velocity - d > 0)
            velocity -= d;
        else if (velocity + d < 0)
            velocity += d;
        else
            velocity = 0;
    }
    if (velocity != 0 && max != 0) {
        if (velocity > max)
            velocity = max;
        else if (velocity < -max)
            velocity = -max;
    }
    return velocity;
}

// Converts degrees to radians before splitting the speed: 180 degrees at speed 100 gives about
// (-100, 0).
PxPointPtr PxVelocity::velocityFromAngle(double angle, double speed) {
    double a = angle * (3.141592653589793 / 180);
    return PxPoint::get(std::cos(a) * speed, std::sin(a) * speed);
}

// ---- steering a sprite ----

namespace {

// maxTime > 0 replaces the speed by the whole speed that covers the truncated distance in it.
double speedFor(double speed, int32_t maxTime, int32_t distance) {
    // maxTime is in milliseconds, and dividing by 1000.0 keeps the fraction: 100 pixels in 300 ms
    // is 100 / 0.3, so 333 pixels per second.
    if (maxTime > 0) return rt::toInt(distance / (maxTime / 1000.0));
    return speed;
}

void setVelocity(PxSprite& source, double radians, double speed) {
    source.velocity->set_x(std::cos(radians) * speed);
    source.velocity->set_y(std::sin(radians) * speed);
}

}  // namespace

// The angle is read once, at the call. The distance is measured just when maxTime is above 0,
// because otherwise speed alone decides.
void PxVelocity::moveTowardsObject(const std::shared_ptr<PxSprite>& source, const std::shared_ptr<PxSprite>& dest,
                                   double speed, int32_t maxTime) {
    PxSprite& s = (*requireArgument(source, "source"));
    const double a = PxAngle::angleBetween(source, dest);
    setVelocity(s, a, maxTime > 0 ? speedFor(speed, maxTime, PxMath::distanceBetween(source, dest)) : speed);
}

void PxVelocity::moveTowardsMouse(const std::shared_ptr<PxSprite>& source, double speed, int32_t maxTime) {
    PxSprite& s = (*requireArgument(source, "source"));
    const double a = PxAngle::angleBetweenMouse(source);
    setVelocity(s, a, maxTime > 0 ? speedFor(speed, maxTime, PxMath::distanceToMouse(source)) : speed);
}

void PxVelocity::moveTowardsPoint(const std::shared_ptr<PxSprite>& source, const PxPointPtr& target, double speed,
                                  int32_t maxTime) {
    PxSprite& s = (*requireArgument(source, "source"));
    if (!target) throw rt::Error("Null argument: target");
    // Both measures read the target before it goes back to its pool.
    const bool weak = target->_weak;
    // Clearing the weak flag keeps the point out of the pool while two helpers receive it in turn;
    // otherwise the first could release it before the second reads its coordinates.
    target->_weak = false;
    const double a = PxAngle::angleBetweenPoint(source, target);
    const int32_t distance = maxTime > 0 ? PxMath::distanceToPoint(source, target) : 0;
    // The flag goes back to what the caller passed, so putWeak then treats the point as the caller
    // intended.
    target->_weak = weak;
    target->putWeak();
    setVelocity(s, a, speedFor(speed, maxTime, distance));
}

void PxVelocity::moveTowardsTouch(const std::shared_ptr<PxSprite>& source, const std::shared_ptr<PxTouch>& touch,
                                  double speed, int32_t maxTime) {
    PxSprite& s = (*requireArgument(source, "source"));
    const double a = PxAngle::angleBetweenTouch(source, touch);
    setVelocity(s, a, maxTime > 0 ? speedFor(speed, maxTime, PxMath::distanceToTouch(source, touch)) : speed);
}

void PxVelocity::accelerateFromAngle(const std::shared_ptr<PxSprite>& source, double radians, double acceleration,
                                     double maxSpeed, bool resetVelocity) {
    PxSprite& s = (*requireArgument(source, "source"));
    const double sn = std::sin(radians), cs = std::cos(radians);
    if (resetVelocity) s.velocity->set(0, 0);
    s.acceleration->set(cs * acceleration, sn * acceleration);
    // Cosine and sine are negative in parts of the circle, but computeVelocity compares against
    // both max and -max, so a limit must not be negative. An angle of pi with maxSpeed 200 gives
    // an x limit of 200, not -200.
    s.maxVelocity->set(std::abs(cs * maxSpeed), std::abs(sn * maxSpeed));
}

void PxVelocity::accelerateTowardsObject(const std::shared_ptr<PxSprite>& source,
                                         const std::shared_ptr<PxSprite>& dest, double acceleration, double maxSpeed) {
    accelerateFromAngle(source, PxAngle::angleBetween(source, dest), acceleration, maxSpeed, true);
}

void PxVelocity::accelerateTowardsMouse(const std::shared_ptr<PxSprite>& source, double acceleration,
                                        double maxSpeed) {
    (*requireArgument(source, "source"));
    // The angle is worked out before accelerateFromAngle runs its own check, so source is checked
    // ahead of it here.
    accelerateFromAngle(source, PxAngle::angleBetweenMouse(source), acceleration, maxSpeed, true);
}

void PxVelocity::accelerateTowardsPoint(const std::shared_ptr<PxSprite>& source, const PxPointPtr& target,
                                        double acceleration, double maxSpeed) {
    (*requireArgument(source, "source"));
    accelerateFromAngle(source, PxAngle::angleBetweenPoint(source, target), acceleration, maxSpeed, true);
}

void PxVelocity::accelerateTowardsTouch(const std::shared_ptr<PxSprite>& source,
                                        const std::shared_ptr<PxTouch>& touch, double acceleration, double maxSpeed) {
    (*requireArgument(source, "source"));
    accelerateFromAngle(source, PxAngle::angleBetweenTouch(source, touch), acceleration, maxSpeed, true);
}

PxPointPtr PxVelocity::velocityFromFacing(const std::shared_ptr<PxSprite>& sprite, double speed) {
    if (!sprite) throw rt::Error("Null argument: sprite");
    // This angle is used as radians and needs no conversion, unlike the one velocityFromAngle
    // takes.
    const double a = PxAngle::angleFromFacing(sprite->facing);
    return PxPoint::get(std::cos(a) * speed, std::sin(a) * speed);
}

RT_REGISTER_CLASS(PxVelocity)

void PxVelocity::describe(rt::ClassBuilder<PxVelocity>& c) {
    c.name("engine.math.PxVelocity").parent<rt::Object>();
    c.staticFunction("computeVelocity", &PxVelocity::computeVelocity);
    c.staticFunction("velocityFromAngle", &PxVelocity::velocityFromAngle);
    using SpritePtr = std::shared_ptr<PxSprite>;
    using TouchPtr = std::shared_ptr<PxTouch>;
    using Opt = std::optional<double>;
    using OptInt = std::optional<int32_t>;
    // Default arguments are not part of a function's address, so these lambdas repeat the 60 and 0
    // declared in the header. Change both places together.
    c.staticFunction("moveTowardsObject", [](SpritePtr s, SpritePtr d, Opt speed, OptInt maxTime) {
        moveTowardsObject(s, d, speed.value_or(60), maxTime.value_or(0));
    });
    c.staticFunction("moveTowardsMouse", [](SpritePtr s, Opt speed, OptInt maxTime) {
        moveTowardsMouse(s, speed.value_or(60), maxTime.value_or(0));
    });
    c.staticFunction("moveTowardsPoint", [](SpritePtr s, PxPointPtr p, Opt speed, OptInt maxTime) {
        moveTowardsPoint(s, p, speed.value_or(60), maxTime.value_or(0));
    });
    c.staticFunction("moveTowardsTouch", [](SpritePtr s, TouchPtr t, Opt speed, OptInt maxTime) {
        moveTowardsTouch(s, t, speed.value_or(60), maxTime.value_or(0));
    });
    c.staticFunction("accelerateFromAngle", [](SpritePtr s, double radians, double acc, double max,
                                               std::optional<bool> reset) {
        accelerateFromAngle(s, radians, acc, max, reset.value_or(true));
    });
    c.staticFunction("accelerateTowardsObject", &PxVelocity::accelerateTowardsObject);
    c.staticFunction("accelerateTowardsMouse", &PxVelocity::accelerateTowardsMouse);
    c.staticFunction("accelerateTowardsPoint", &PxVelocity::accelerateTowardsPoint);
    c.staticFunction("accelerateTowardsTouch", &PxVelocity::accelerateTowardsTouch);
    c.staticFunction("velocityFromFacing", &PxVelocity::velocityFromFacing);
}
