/*
 * Blends two packed colours by the base tween's scale and passes the result to a target as a
 * colour and a separate alpha fraction. Each update advances the base tween, blends from the two
 * fixed end colours and then writes, so rounding does not build up from step to step. Without a
 * target the colour is still kept in the tween.
 */
#include "engine/tweens/misc/ColorTween.h"

#include "runtime/Num.h"

#include <algorithm>
#include <cmath>

ColorTween::ColorTween(rt::Record options, const PxTweenManagerPtr& manager)
    : PxTween(std::move(options), manager) {}

ColorTween* ColorTween::tween(double tweenDuration, int32_t fromColor, int32_t toColor, const rt::ObjectPtr& target) {
    duration = tweenDuration;
    color = startColor = fromColor;
    endColor = toColor;
    sprite = target;
    // Nothing is written to the sprite here, unlike in AngleTween; it first changes in update.
    start();
    return this;
}

int32_t ColorTween::blend(int32_t fromColor, int32_t toColor, double progress) {
    // Unsigned copies keep the shifts free of sign extension when the top alpha bit is set.
    const uint32_t s = static_cast<uint32_t>(fromColor);
    const uint32_t e = static_cast<uint32_t>(toColor);
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double a = static_cast<double>((s >> shift) & 0xFF);
        const double b = static_cast<double>((e >> shift) & 0xFF);
        // Progress outside 0..1 can push a channel out of range: 0 to 200 at 1.5 mixes to 300, is
        // held to 256 before the integer conversion, which is undefined for doubles that do not
        // fit, and ends as 255. In range, 0 to 255 at 0.5 gives 127.5 and truncates to 127.
        const double mixed = (b - a) * progress + a;
        // NaN progress falls to 0 rather than through the integer conversion's NaN rule.
        const int32_t channel = std::isnan(mixed) ? 0 : std::clamp(static_cast<int32_t>(std::clamp(mixed, -1.0, 256.0)), 0, 255);
        out |= static_cast<uint32_t>(channel) << shift;
    }
    return static_cast<int32_t>(out);
}

void ColorTween::update(double elapsed) {
    PxTween::update(elapsed);
    color = blend(startColor, endColor, scale);
    if (!sprite) return;
    const rt::Dynamic target(sprite);
    target.setField("color", color);
    target.setField("alpha", static_cast<double>((static_cast<uint32_t>(color) >> 24) & 0xFF) / 255.0);
}

bool ColorTween::isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const {
    if (!sprite || !object.isObject() || object.asObject() != sprite) return false;
    return field.isNull() || (field.isString() && field.asString() == "color");
}

void ColorTween::destroy() {
    PxTween::destroy();
    sprite = nullptr;
}

RT_REGISTER_CLASS(ColorTween)

void ColorTween::describe(rt::ClassBuilder<ColorTween>& c) {
    c.name("engine.tweens.misc.ColorTween").parent<PxTween>();
    c.field("color", &ColorTween::color);
    c.field("startColor", &ColorTween::startColor);
    c.field("endColor", &ColorTween::endColor);
    c.field("sprite", &ColorTween::sprite);
    c.method("tween", [](ColorTween& t, double d, int32_t a, int32_t b, rt::ObjectPtr s) {
        t.tween(d, a, b, s);
        return std::static_pointer_cast<ColorTween>(t.shared_from_this());
    });
}
