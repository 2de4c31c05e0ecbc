#pragma once
// Moves an angle in degrees, unwrapped, and writes it (modulo 360) into a sprite's `angle`.

#include "engine/tweens/PxTween.h"

class AngleTween : public PxTween {
    RT_CLASS(AngleTween)

public:
    explicit AngleTween(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    AngleTween* tween(double fromAngle, double toAngle, double duration, const rt::ObjectPtr& sprite = nullptr);
    void update(double elapsed) override;
    bool isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const override;
    void destroy() override;

    double angle = 0;
    // Written by name, so any object with an `angle` property (through its setter) takes it.
    rt::ObjectPtr sprite;
    double _start = 0;
    double _range = 0;

private:
    void writeAngle();
};
