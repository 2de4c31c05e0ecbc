/*
 * Maps the base tween's scale onto a number range and reports the number through an optional
 * callback. The value is stored before the callback runs, so both the field and the argument hold
 * the new number.
 */
#include "engine/tweens/misc/NumTween.h"

NumTween::NumTween(rt::Record options, const PxTweenManagerPtr& manager) : PxTween(std::move(options), manager) {}

NumTween* NumTween::tween(double fromValue, double toValue, double tweenDuration, rt::Function tweenFunction) {
    _tweenFunction = std::move(tweenFunction);
    value = _start = fromValue;
    _range = toValue - fromValue;
    duration = tweenDuration;
    start();
    return this;
}

void NumTween::update(double elapsed) {
    PxTween::update(elapsed);
    value = _start + _range * scale;
    if (_tweenFunction) {
        // The callback may destroy this tween, which empties _tweenFunction; the local copy keeps
        // the function alive until the call returns.
        const rt::Function keep = _tweenFunction;
        keep(value);
    }
}

void NumTween::destroy() {
    PxTween::destroy();
    _tweenFunction = {};
}

RT_REGISTER_CLASS(NumTween)

void NumTween::describe(rt::ClassBuilder<NumTween>& c) {
    c.name("engine.tweens.misc.NumTween").parent<PxTween>();
    c.field("value", &NumTween::value);
    c.method("tween", [](NumTween& t, double a, double b, double d, rt::Function f) {
        t.tween(a, b, d, f);
        return std::static_pointer_cast<NumTween>(t.shared_from_this());
    });
}
