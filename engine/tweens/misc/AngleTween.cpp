/*
 * Turns the base tween's progress into an angle and writes it by name into a target, if there is
 * one. The base update has to run first, because the angle is derived from the scale it leaves
 * behind.
 */
#include "engine/tweens/misc/AngleTween.h"

#include <cmath>

AngleTween::AngleTween(rt::Record options, const PxTweenManagerPtr& manager)
    : PxTween(std::move(options), manager) {}

AngleTween* AngleTween::tween(double fromAngle, double toAngle, double tweenDuration, const rt::ObjectPtr& target) {
    angle = _start = fromAngle;
    // The difference is taken as given, with no shortest way round: 350 to 370 turns 20 degrees
    // forward, 350 to 10 turns 340 back.
    _range = toAngle - fromAngle;
    duration = tweenDuration;
    sprite = target;
    if (sprite) writeAngle();
    start();
    return this;
}

// fmod keeps the sign, so 370 is written as 10 and -370 as -10.
void AngleTween::writeAngle() { rt::Dynamic(sprite).setField("angle", std::fmod(angle, 360.0)); }

void AngleTween::update(double elapsed) {
    PxTween::update(elapsed);
    angle = _start + _range * scale;
    if (sprite) writeAngle();
}

bool AngleTween::isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const {
    if (!sprite || !object.isObject() || object.asObject() != sprite) return false;
    return field.isNull() || (field.isString() && field.asString() == "angle");
}

void AngleTween::destroy() {
    PxTween::destroy();
    sprite = nullptr;
}

RT_REGISTER_CLASS(AngleTween)

void AngleTween::describe(rt::ClassBuilder<AngleTween>& c) {
    c.name("engine.tweens.misc.AngleTween").parent<PxTween>();
    c.field("angle", &AngleTween::angle);
    c.field("sprite", &AngleTween::sprite);
    c.method("tween", [](AngleTween& t, double a, double b, double d, rt::ObjectPtr s) {
        t.tween(a, b, d, s);
        return std::static_pointer_cast<AngleTween>(t.shared_from_this());
    });
}
