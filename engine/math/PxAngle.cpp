/*
 * Converts between angle units, facings and coordinate forms, and measures the direction from one
 * thing to another. The angleBetween family reduces its arguments to two positions and passes them
 * to bearing, which does the trigonometry. Sprites are measured from their origin in world
 * coordinates, whereas the mouse and touch variants compare screen positions. Directions follow a
 * y axis that grows downwards, so up is -90 degrees and down is 90.
 */
#include "engine/math/PxAngle.h"
#include "engine/math/NullArgument.h"

#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouch.h"
#include "engine/util/PxDirectionFlags.h"
#include "runtime/Error.h"

#include <numbers>
#include <cmath>
#include <optional>

namespace {
constexpr int32_t kLeft = PxDirectionFlags::LEFT;
constexpr int32_t kRight = PxDirectionFlags::RIGHT;
constexpr int32_t kUp = PxDirectionFlags::UP;
constexpr int32_t kDown = PxDirectionFlags::DOWN;
}  // namespace

double PxAngle::get_TO_DEG() { return 180 / std::numbers::pi; }
double PxAngle::get_TO_RAD() { return std::numbers::pi / 180; }

// Whole turns are removed until the angle lies from -180 to 180, with both ends kept: 190 becomes
// -170 and 540 becomes 180, but -540 becomes -180. NaN fails both tests and is returned unchanged.
double PxAngle::wrapAngle(double angle) {
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    return angle;
}

double PxAngle::asDegrees(double radians) { return radians * (180 / std::numbers::pi); }
double PxAngle::asRadians(double degrees) { return degrees * (std::numbers::pi / 180); }

double PxAngle::angleFromFacing(int32_t facing, bool asDegrees) {
    double degrees;
    switch (facing) {
        case kLeft: degrees = 180; break;
        case kRight: degrees = 0; break;
        case kUp: degrees = -90; break;
        case kDown: degrees = 90; break;
        case kUp | kLeft: degrees = -135; break;
        case kUp | kRight: degrees = -45; break;
        case kDown | kLeft: degrees = 135; break;
        case kDown | kRight: degrees = 45; break;
        // Combinations without a direction of their own, such as left with right, or no flag, give
        // 0, the same as facing right.
        default: degrees = 0; break;
    }
    // The parameter hides the asDegrees function inside this method, and the conversion to radians
    // is written out.
    return asDegrees ? degrees : degrees * (std::numbers::pi / 180);
}

// The angle is in degrees. A given point is overwritten and returned, otherwise one is obtained
// from PxPoint::get; radius 10 at angle 90 gives about (0, 10).
PxPointPtr PxAngle::getCartesianCoords(double radius, double angle, PxPointPtr point) {
    if (!point) point = PxPoint::get();
    double a = angle * (std::numbers::pi / 180);
    point->set(std::cos(a) * radius, std::sin(a) * radius);
    return point;
}

PxPointPtr PxAngle::getPolarCoords(double x, double y, PxPointPtr point) {
    if (!point) point = PxPoint::get();
    // The result holds the radius in x and the angle in degrees in y, so (0, 10) becomes (10, 90).
    // The zero vector gives (0, 0).
    point->set(std::sqrt(x * x + y * y), std::atan2(y, x) * (180 / std::numbers::pi));
    return point;
}

// ---- objects and pointers ----

namespace {

double bearing(double fromX, double fromY, double toX, double toY, bool asDegrees) {
    // atan2 takes y first and covers all four quadrants: from (0, 0) to (0, 5) is 90 degrees, to
    // (-5, 0) is 180. Equal positions give 0.
    const double a = std::atan2(toY - fromY, toX - fromX);
    return asDegrees ? a * (180 / std::numbers::pi) : a;
}

// A sprite at x 100 with an origin of 16 is measured from 116; one without an origin is measured
// from its position.
double originX(const PxSprite& s) { return s.x + (s.origin ? s.origin->x : 0); }
double originY(const PxSprite& s) { return s.y + (s.origin ? s.origin->y : 0); }

// From the object's screen position (a pooled point, released once read) to (x, y).
double fromScreenPosition(PxObject& object, double x, double y, bool asDegrees) {
    const PxPointPtr at = object.getScreenPosition();
    // Both coordinates are copied before the point is put back, since a pooled point may be reused
    // for something else.
    const double px = at->x, py = at->y;
    at->put();
    return bearing(px, py, x, y, asDegrees);
}

}  // namespace

double PxAngle::angleBetween(const std::shared_ptr<PxSprite>& spriteA, const std::shared_ptr<PxSprite>& spriteB,
                             bool asDegrees) {
    const PxSprite& a = (*requireArgument(spriteA, "sprite"));
    const PxSprite& b = (*requireArgument(spriteB, "sprite"));
    return bearing(originX(a), originY(a), originX(b), originY(b), asDegrees);
}

double PxAngle::angleBetweenPoint(const std::shared_ptr<PxSprite>& sprite, const PxPointPtr& target, bool asDegrees) {
    const PxSprite& s = (*requireArgument(sprite, "sprite"));
    if (!target) throw rt::Error("Null argument: target");
    // The target is read before putWeak and not touched afterwards. A missing sprite throws
    // earlier, leaving the target unreleased.
    const double tx = target->x, ty = target->y;
    target->putWeak();
    return bearing(originX(s), originY(s), tx, ty, asDegrees);
}

double PxAngle::angleBetweenMouse(const std::shared_ptr<PxObject>& object, bool asDegrees) {
    // A null object gives 0 here even when no mouse exists, because this test comes first;
    // angleBetweenTouch throws for one instead.
    if (!object) return 0;
    if (!PxG::mouse) throw rt::Error("The mouse does not exist yet.");
    return fromScreenPosition(*object, PxG::mouse->screenX, PxG::mouse->screenY, asDegrees);
}

double PxAngle::angleBetweenTouch(const std::shared_ptr<PxObject>& object, const std::shared_ptr<PxTouch>& touch,
                                  bool asDegrees) {
    if (!object) throw rt::Error("Null argument: object");
    if (!touch) throw rt::Error("Null argument: touch");
    return fromScreenPosition(*object, touch->screenX, touch->screenY, asDegrees);
}

RT_REGISTER_CLASS(PxAngle)

void PxAngle::describe(rt::ClassBuilder<PxAngle>& c) {
    c.name("engine.math.PxAngle").parent<rt::Object>();
    c.staticProperty("TO_DEG", &PxAngle::get_TO_DEG);
    c.staticProperty("TO_RAD", &PxAngle::get_TO_RAD);
    c.staticFunction("get_TO_DEG", &PxAngle::get_TO_DEG);
    c.staticFunction("get_TO_RAD", &PxAngle::get_TO_RAD);
    c.staticFunction("wrapAngle", &PxAngle::wrapAngle);
    c.staticFunction("asDegrees", &PxAngle::asDegrees);
    c.staticFunction("asRadians", &PxAngle::asRadians);
    c.staticFunction("angleFromFacing", &PxAngle::angleFromFacing);
    c.staticFunction("getCartesianCoords", &PxAngle::getCartesianCoords);
    c.staticFunction("getPolarCoords", &PxAngle::getPolarCoords);
    using B = std::optional<bool>;
    using SpritePtr = std::shared_ptr<PxSprite>;
    // The degrees flag is optional for callers through reflection, and leaving it out gives
    // radians.
    c.staticFunction("angleBetween", [](SpritePtr a, SpritePtr b, B deg) { return angleBetween(a, b, deg.value_or(false)); });
    c.staticFunction("angleBetweenPoint", [](SpritePtr s, PxPointPtr p, B deg) {
        return angleBetweenPoint(s, p, deg.value_or(false));
    });
    c.staticFunction("angleBetweenMouse", [](std::shared_ptr<PxObject> o, B deg) {
        return angleBetweenMouse(o, deg.value_or(false));
    });
    c.staticFunction("angleBetweenTouch", [](std::shared_ptr<PxObject> o, std::shared_ptr<PxTouch> t, B deg) {
        return angleBetweenTouch(o, t, deg.value_or(false));
    });
}
