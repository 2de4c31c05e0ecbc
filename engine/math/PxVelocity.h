#pragma once
// The per-axis motion rule every object applies each step, and velocity from an angle.

#include "engine/math/PxPoint.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxSprite;
class PxTouch;

class PxVelocity : public rt::Object {
    RT_CLASS(PxVelocity)

public:
    PxVelocity() = delete;

    // Acceleration wins over drag; drag stops at 0; a max of 0 means no limit.
    static double computeVelocity(double velocity, double acceleration, double drag, double max,
                                  double elapsed);
    // A new pooled point; angle in degrees.
    static PxPointPtr velocityFromAngle(double angle, double speed);

    // ---- steering a sprite ----
    // Sets the velocity towards the target at speed pixels per second; a maxTime (ms) above 0
    // picks the whole speed that covers the distance in that time instead.
    static void moveTowardsObject(const std::shared_ptr<PxSprite>& source, const std::shared_ptr<PxSprite>& dest,
                                  double speed = 60, int32_t maxTime = 0);
    static void moveTowardsMouse(const std::shared_ptr<PxSprite>& source, double speed = 60, int32_t maxTime = 0);
    static void moveTowardsPoint(const std::shared_ptr<PxSprite>& source, const PxPointPtr& target,
                                 double speed = 60, int32_t maxTime = 0);
    static void moveTowardsTouch(const std::shared_ptr<PxSprite>& source, const std::shared_ptr<PxTouch>& touch,
                                 double speed = 60, int32_t maxTime = 0);
    // Acceleration along the angle, the maximum velocity split over the axes.
    static void accelerateFromAngle(const std::shared_ptr<PxSprite>& source, double radians, double acceleration,
                                    double maxSpeed, bool resetVelocity = true);
    static void accelerateTowardsObject(const std::shared_ptr<PxSprite>& source, const std::shared_ptr<PxSprite>& dest,
                                        double acceleration, double maxSpeed);
    static void accelerateTowardsMouse(const std::shared_ptr<PxSprite>& source, double acceleration, double maxSpeed);
    static void accelerateTowardsPoint(const std::shared_ptr<PxSprite>& source, const PxPointPtr& target,
                                       double acceleration, double maxSpeed);
    static void accelerateTowardsTouch(const std::shared_ptr<PxSprite>& source, const std::shared_ptr<PxTouch>& touch,
                                       double acceleration, double maxSpeed);
    // A new pooled point along the sprite's facing.
    static PxPointPtr velocityFromFacing(const std::shared_ptr<PxSprite>& sprite, double speed);
};
