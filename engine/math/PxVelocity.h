#pragma once
// The per-axis motion rule every object applies each step, and velocity from an angle.

#include "engine/math/PxPoint.h"
#include "runtime/Reflect.h"

class PxVelocity : public rt::Object {
    RT_CLASS(PxVelocity)

public:
    PxVelocity() = delete;

    // Acceleration wins over drag; drag stops at 0; a max of 0 means no limit.
    static double computeVelocity(double velocity, double acceleration, double drag, double max,
                                  double elapsed);
    // A new pooled point; angle in degrees.
    static PxPointPtr velocityFromAngle(double angle, double speed);
};
