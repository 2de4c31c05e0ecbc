#include "engine/math/PxVelocity.h"

#include <cmath>

double PxVelocity::computeVelocity(double velocity, double acceleration, double drag, double max,
                                   double elapsed) {
    if (acceleration != 0) {
        velocity += acceleration * elapsed;
    } else if (drag != 0) {
        double d = drag * elapsed;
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

PxPointPtr PxVelocity::velocityFromAngle(double angle, double speed) {
    double a = angle * (3.141592653589793 / 180);
    return PxPoint::get(std::cos(a) * speed, std::sin(a) * speed);
}

RT_REGISTER_CLASS(PxVelocity)

void PxVelocity::describe(rt::ClassBuilder<PxVelocity>& c) {
    c.name("engine.math.PxVelocity").parent<rt::Object>();
    c.staticFunction("computeVelocity", &PxVelocity::computeVelocity);
    c.staticFunction("velocityFromAngle", &PxVelocity::velocityFromAngle);
}
