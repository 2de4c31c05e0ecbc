/*
 * Turns an angle into the index of a baked rotation copy and hands that index to the controller.
 * The constructor derives the number of copies from the baked step; set_angle wraps the angle into
 * one turn, rounds it to the nearest copy and calls set_curIndex only when the copy changes.
 */
#include "engine/animation/PxPrerotatedAnimation.h"

#include "engine/animation/PxAnimationController.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <cmath>

const std::string PxPrerotatedAnimation::PREROTATED = "prerotated_animation";

namespace {
// Out-of-range or non-positive baked angles give 0 copies, refused at the first angle.
int32_t rotationsFor(double baked) {
    // Rounds to the nearest whole count: 22.5 gives 16, 50 gives 7. The range test must precede
    // the cast, since converting infinity or NaN to int32_t is undefined.
    const double r = std::floor(360.0 / baked + 0.5);
    return (baked > 0 && r >= 1 && r <= 1e6) ? int32_t(r) : 0;
}
}  // namespace

PxPrerotatedAnimation::PxPrerotatedAnimation(PxAnimationController* parent, double baked)
    : PxBaseAnimation(parent, PREROTATED), rotations(rotationsFor(baked)), baked(baked) {}

double PxPrerotatedAnimation::set_angle(double value) {
    if (std::isnan(value)) throw rt::Error("angle must not be NaN");
    if (rotations < 1) throw rt::NumError("Mod by 0 Error.");
    // Infinite angles have no remainder; they read as 0 degrees.
    double a = std::isfinite(value) ? std::floor(std::fmod(value, 360.0)) : 0.0;
    // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
    if (a < 0) a += 360;
    // With a step of 22.5 and 16 copies, 270 picks copy 12, while 350 rounds up to 16 and wraps to
    // copy 0.
    const int32_t i = rt::modInt(rt::toInt(std::floor(a / baked + 0.5)), rotations);
    if (i != curIndex) set_curIndex(i);
    angle = value;
    return value;
}

int32_t PxPrerotatedAnimation::set_curIndex(int32_t value) {
    curIndex = value;
    if (parent) parent->set_frameIndex(value);
    return value;
}

PxBaseAnimationPtr PxPrerotatedAnimation::clone(PxAnimationController* newParent) {
    return std::make_shared<PxPrerotatedAnimation>(newParent, baked);
}

RT_REGISTER_CLASS(PxPrerotatedAnimation)

void PxPrerotatedAnimation::describe(rt::ClassBuilder<PxPrerotatedAnimation>& c) {
    c.name("engine.animation.PxPrerotatedAnimation").parent<PxBaseAnimation>();
    c.constant("PREROTATED", rt::Dynamic(PREROTATED));
    c.field("rotations", &PxPrerotatedAnimation::rotations);
    c.field("baked", &PxPrerotatedAnimation::baked);
    c.property("angle", &PxPrerotatedAnimation::angle, &PxPrerotatedAnimation::set_angle);
    c.method("set_angle", &PxPrerotatedAnimation::set_angle);
    c.method("set_curIndex", &PxPrerotatedAnimation::set_curIndex);
}
