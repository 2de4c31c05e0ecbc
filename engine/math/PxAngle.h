#pragma once
// Angle conversions: degrees and radians, facings, polar and cartesian coordinates.
// Angles are radians unless named degrees; 0 points right and positive angles turn clockwise
// on screen (y grows downward).

#include "engine/math/PxPoint.h"

#include <cstdint>
#include <memory>

#include "runtime/Reflect.h"

class PxObject;
class PxSprite;
class PxTouch;

class PxAngle : public rt::Object {
    RT_CLASS(PxAngle)

public:
    PxAngle() = delete;

    static double get_TO_DEG();
    static double get_TO_RAD();

    // The same direction in [-180, 180]; both ends are kept as given.
    static double wrapAngle(double angle);
    static double asDegrees(double radians);
    static double asRadians(double degrees);
    // Facing direction flags to an angle; unknown combinations give 0.
    static double angleFromFacing(int32_t facing, bool asDegrees = false);
    // (cos(a) * radius, sin(a) * radius) for angle a in degrees, into point or a pooled point.
    static PxPointPtr getCartesianCoords(double radius, double angle, PxPointPtr point = nullptr);
    // Radius in x, angle in degrees in y.
    static PxPointPtr getPolarCoords(double x, double y, PxPointPtr point = nullptr);

    // ---- objects and pointers ----
    // From a sprite's origin point, or from an object's screen position for the pointer forms,
    // to the target; a weak target point goes back to its pool. A null object gives 0.
    static double angleBetween(const std::shared_ptr<PxSprite>& spriteA, const std::shared_ptr<PxSprite>& spriteB,
                               bool asDegrees = false);
    static double angleBetweenPoint(const std::shared_ptr<PxSprite>& sprite, const PxPointPtr& target,
                                    bool asDegrees = false);
    static double angleBetweenMouse(const std::shared_ptr<PxObject>& object, bool asDegrees = false);
    static double angleBetweenTouch(const std::shared_ptr<PxObject>& object, const std::shared_ptr<PxTouch>& touch,
                                    bool asDegrees = false);
};
