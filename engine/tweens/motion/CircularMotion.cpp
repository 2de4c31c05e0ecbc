/*
 * Turns the base tween's scale into an angle and the angle into a point on a circle. setMotion
 * fixes the centre, radius, start angle and a signed full turn, and places the point before
 * starting; each update recomputes it from these, so no drift builds up.
 */
#include "engine/tweens/motion/CircularMotion.h"

#include <cmath>
#include <numbers>

CircularMotion::CircularMotion(rt::Record options, const PxTweenManagerPtr& manager)
    : Motion(std::move(options), manager) {}

CircularMotion* CircularMotion::setMotion(double centerX, double centerY, double radius, double startAngle,
                                          bool clockwise, double durationOrSpeed, bool useDuration) {
    constexpr double kPi = std::numbers::pi;
    _centerX = centerX;
    _centerY = centerY;
    _radius = radius;
    // The sign is flipped because y grows downward on the screen: 90 degrees becomes -pi/2, whose
    // sine of -1 puts the point above the centre.
    angle = _angleStart = startAngle * kPi / -180;
    _angleFinish = clockwise ? 2 * kPi : -2 * kPi;
    // The circumference is computed from _radius, so the radius must be stored before this line.
    duration = useDuration ? durationOrSpeed : durationFromSpeed(get_circumference(), durationOrSpeed);
    x = _centerX + std::cos(_angleStart) * _radius;
    y = _centerY + std::sin(_angleStart) * _radius;
    start();
    return this;
}

void CircularMotion::update(double elapsed) {
    Motion::update(elapsed);
    angle = _angleStart + _angleFinish * scale;
    x = _centerX + std::cos(angle) * _radius;
    y = _centerY + std::sin(angle) * _radius;
    // The end position is set before this call, so postUpdate runs with the final x and y.
    if (finished) postUpdate();
}

double CircularMotion::get_circumference() const { return 2 * std::numbers::pi * _radius; }

RT_REGISTER_CLASS(CircularMotion)

void CircularMotion::describe(rt::ClassBuilder<CircularMotion>& c) {
    c.name("engine.tweens.motion.CircularMotion").parent<Motion>();
    c.field("angle", &CircularMotion::angle);
    c.property("circumference", &CircularMotion::get_circumference);
    c.method("setMotion", [](CircularMotion& m, double cx, double cy, double r, double a, bool cw, double d,
                             std::optional<bool> use) {
        m.setMotion(cx, cy, r, a, cw, d, use.value_or(true));
        return std::static_pointer_cast<CircularMotion>(m.shared_from_this());
    });
}
