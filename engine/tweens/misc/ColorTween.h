#pragma once
// Blends two ARGB colours channel by channel and writes the colour and its alpha into a sprite.

#include "engine/tweens/PxTween.h"

#include <cstdint>

class ColorTween : public PxTween {
    RT_CLASS(ColorTween)

public:
    explicit ColorTween(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    ColorTween* tween(double duration, int32_t fromColor, int32_t toColor, const rt::ObjectPtr& sprite = nullptr);
    void update(double elapsed) override;
    bool isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const override;
    void destroy() override;

    // The blend of two colours at a progress; channels truncate and stay within 0..255.
    static int32_t blend(int32_t fromColor, int32_t toColor, double progress);

    int32_t color = 0;
    int32_t startColor = 0;
    int32_t endColor = 0;
    // Written by name: `color`, then `alpha`, each through its setter.
    rt::ObjectPtr sprite;
};
