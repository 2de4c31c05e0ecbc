#pragma once
// Moves one number from a start to an end value and hands every new value to a function.

#include "engine/tweens/PxTween.h"

class NumTween : public PxTween {
    RT_CLASS(NumTween)

public:
    explicit NumTween(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    NumTween* tween(double fromValue, double toValue, double duration, rt::Function tweenFunction = {});
    void update(double elapsed) override;
    void destroy() override;

    double value = 0;
    rt::Function _tweenFunction;
    double _start = 0;
    double _range = 0;
};
