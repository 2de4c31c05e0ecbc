/*
 * Turns a start and an end into an offset that update scales by the tween's progress, with the
 * duration given directly or worked out from a speed and the line's length.
 */
#include "engine/tweens/motion/LinearMotion.h"

#include <cmath>

LinearMotion::LinearMotion(rt::Record options, const PxTweenManagerPtr& manager) : Motion(std::move(options), manager) {}

LinearMotion* LinearMotion::setMotion(double fromX, double fromY, double toX, double toY, double durationOrSpeed,
                                      bool useDuration) {
    // Drops the cached length first, because the speed form below asks for the length of the new
    // line. From (0, 0) to (3, 4) at speed 10 the length is 5 and the duration 0.5.
    _distance = -1;
    x = _fromX = fromX;
    y = _fromY = fromY;
    _moveX = toX - fromX;
    _moveY = toY - fromY;
    duration = useDuration ? durationOrSpeed : durationFromSpeed(get_distance(), durationOrSpeed);
    start();
    return this;
}

void LinearMotion::update(double elapsed) {
    Motion::update(elapsed);
    x = _fromX + _moveX * scale;
    y = _fromY + _moveY * scale;
    // At scale 1 both sides are the same sum, so exact equality holds. The time test is needed
    // because a motion of length 0 matches at any scale.
    if (x == _fromX + _moveX && y == _fromY + _moveY && active && _secondsSinceStart >= duration) finished = true;
    if (finished) postUpdate();
}

double LinearMotion::get_distance() const {
    // A length of 0 counts as cached too; only a negative value asks for the square root.
    if (_distance >= 0) return _distance;
    return _distance = std::sqrt(_moveX * _moveX + _moveY * _moveY);
}

RT_REGISTER_CLASS(LinearMotion)

void LinearMotion::describe(rt::ClassBuilder<LinearMotion>& c) {
    c.name("engine.tweens.motion.LinearMotion").parent<Motion>();
    c.property("distance", &LinearMotion::get_distance);
    c.method("setMotion", [](LinearMotion& m, double fx, double fy, double tx, double ty, double d, std::optional<bool> use) {
        m.setMotion(fx, fy, tx, ty, d, use.value_or(true));
        return std::static_pointer_cast<LinearMotion>(m.shared_from_this());
    });
}
