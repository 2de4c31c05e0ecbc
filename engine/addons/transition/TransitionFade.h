#pragma once
// The fade transition: one sprite in the description's colour that fades in or out, or, given
// a direction, slides across the screen with a soft gradient edge leading.

#include "engine/addons/transition/TransitionEffect.h"

#include <memory>
#include <string>

class PxTween;

class TransitionFade : public TransitionEffect {
    RT_CLASS(TransitionFade)

public:
    explicit TransitionFade(TransitionDataPtr data);

    void destroy() override;
    void start(int32_t status) override;
    void finishTween(const std::shared_ptr<PxTween>& tween);

    PxSpritePtr makeSprite(double dx, double dy, const PxRectPtr& region);
    // The diagonal cover at three times the game's size; its lower-right part fades out.
    std::shared_ptr<platform::BitmapData> getGradient();
    void setTweenValues(int32_t status, double dx, double dy);

    PxSpritePtr back;
    std::string tweenStr;
    std::string tweenStr2;
    double tweenValStart = 0;
    double tweenValStart2 = 0;
    double tweenValEnd = 0;
    double tweenValEnd2 = 0;
};
