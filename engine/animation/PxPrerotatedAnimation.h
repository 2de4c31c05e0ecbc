#pragma once
// Picks, from an angle, which of a sprite's baked rotation copies it shows.

#include "engine/animation/PxBaseAnimation.h"

class PxPrerotatedAnimation;
using PxPrerotatedAnimationPtr = std::shared_ptr<PxPrerotatedAnimation>;

class PxPrerotatedAnimation : public PxBaseAnimation {
    RT_CLASS(PxPrerotatedAnimation)

public:
    static const std::string PREROTATED;

    PxPrerotatedAnimation(PxAnimationController* parent, double baked);

    // Throws rt::Error for NaN, and when the baked angle gives no whole copy in a turn.
    double set_angle(double value);
    // Reaches the controller whether or not it has a current animation.
    int32_t set_curIndex(int32_t value) override;
    PxBaseAnimationPtr clone(PxAnimationController* parent) override;

    int32_t rotations = 0;
    double baked = 0;
    double angle = 0;
};
