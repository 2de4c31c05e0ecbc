/*
 * Computes easing curves: each takes a progress t, meant to run from 0 to 1, and returns the eased
 * fraction. The functions are stateless apart from the shared static constants, which the sine,
 * bounce and elastic curves read on every call, so changing one alters later results. A single
 * name table feeds both byName and the reflection setup, so a curve added there becomes available
 * through both. Nothing clamps t.
 */
#include "engine/tweens/PxEase.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {
// With this value backIn dips to about -0.1 near t = 0.42 before it rises. The next constant must
// stay exactly 1 larger, since backIn(1) is their difference.
constexpr double kOvershoot = 1.70158;
constexpr double kOvershootPlusOne = 2.70158;
// This is 2.75 squared, so the first bounce arc reaches exactly 1 at t = 1 / 2.75, which is B1.
constexpr double kBounce = 7.5625;

double pow2(double e) { return std::pow(2.0, e); }

using EaseFn = double (*)(double);
// One table for the by-name lookups, kept in the order the names sort.
const std::pair<const char*, EaseFn> kEases[] = {
    {"backIn", &PxEase::backIn},
    {"backInOut", &PxEase::backInOut},
    {"backOut", &PxEase::backOut},
    {"bounceIn", &PxEase::bounceIn},
    {"bounceInOut", &PxEase::bounceInOut},
    {"bounceOut", &PxEase::bounceOut},
    {"circIn", &PxEase::circIn},
    {"circInOut", &PxEase::circInOut},
    {"circOut", &PxEase::circOut},
    {"cubeIn", &PxEase::cubeIn},
    {"cubeInOut", &PxEase::cubeInOut},
    {"cubeOut", &PxEase::cubeOut},
    {"elasticIn", &PxEase::elasticIn},
    {"elasticInOut", &PxEase::elasticInOut},
    {"elasticOut", &PxEase::elasticOut},
    {"expoIn", &PxEase::expoIn},
    {"expoInOut", &PxEase::expoInOut},
    {"expoOut", &PxEase::expoOut},
    {"linear", &PxEase::linear},
    {"quadIn", &PxEase::quadIn},
    {"quadInOut", &PxEase::quadInOut},
    {"quadOut", &PxEase::quadOut},
    {"quartIn", &PxEase::quartIn},
    {"quartInOut", &PxEase::quartInOut},
    {"quartOut", &PxEase::quartOut},
    {"quintIn", &PxEase::quintIn},
    {"quintInOut", &PxEase::quintInOut},
    {"quintOut", &PxEase::quintOut},
    {"sineIn", &PxEase::sineIn},
    {"sineInOut", &PxEase::sineInOut},
    {"sineOut", &PxEase::sineOut},
    {"smoothStepIn", &PxEase::smoothStepIn},
    {"smoothStepInOut", &PxEase::smoothStepInOut},
    {"smoothStepOut", &PxEase::smoothStepOut},
    {"smootherStepIn", &PxEase::smootherStepIn},
    {"smootherStepInOut", &PxEase::smootherStepInOut},
    {"smootherStepOut", &PxEase::smootherStepOut},
};
}  // namespace

double PxEase::PI2 = std::numbers::pi / 2;
// B1, B2 and B4 are the times where bounceOut changes arc; B3, B5 and B6 are the centres of the
// second, third and fourth arcs. They fit kBounce and the heights in bounceOut, so changing one
// alone makes the curve jump.
double PxEase::B1 = 1 / 2.75;
double PxEase::B2 = 2 / 2.75;
double PxEase::B3 = 1.5 / 2.75;
double PxEase::B4 = 2.5 / 2.75;
double PxEase::B5 = 2.25 / 2.75;
double PxEase::B6 = 2.625 / 2.75;
// The magnitude must be at least 1, because asin(1 / amplitude) is NaN otherwise. The period is a
// divisor and must not be 0.
double PxEase::ELASTIC_AMPLITUDE = 1;
double PxEase::ELASTIC_PERIOD = 0.4;

double PxEase::linear(double t) { return t; }
double PxEase::quadIn(double t) { return t * t; }
double PxEase::quadOut(double t) { return -t * (t - 2); }
double PxEase::quadInOut(double t) { return t <= 0.5 ? t * t * 2 : 1 - (t - 1) * (t - 1) * 2; }
double PxEase::cubeIn(double t) { return t * t * t; }
double PxEase::cubeOut(double t) { return 1 + (t - 1) * (t - 1) * (t - 1); }
// The factor 4 makes both halves meet at 0.5: 0.125 * 4 on the left and 1 - 0.125 * 4 on the
// right. The quad and quart versions use 2 and 8 for the same reason.
double PxEase::cubeInOut(double t) {
    return t <= 0.5 ? t * t * t * 4 : 1 + (t - 1) * (t - 1) * (t - 1) * 4;
}
double PxEase::quartIn(double t) { return t * t * t * t; }
double PxEase::quartOut(double t) { return 1 - (t - 1) * (t - 1) * (t - 1) * (t - 1); }
double PxEase::quartInOut(double t) {
    if (t <= 0.5) return t * t * t * t * 8;
    const double u = t * 2 - 2;
    return (1 - u * u * u * u) / 2 + 0.5;
}
double PxEase::quintIn(double t) { return t * t * t * t * t; }
double PxEase::quintOut(double t) {
    const double u = t - 1;
    return u * u * u * u * u + 1;
}
// Each half runs on doubled time. For t = 0.75, u is 1.5 and w is -0.5, giving (-0.03125 + 2) / 2
// = 0.984375.
double PxEase::quintInOut(double t) {
    const double u = t * 2;
    if (u < 1) return u * u * u * u * u / 2;
    const double w = u - 2;
    return (w * w * w * w * w + 2) / 2;
}
double PxEase::smoothStepInOut(double t) { return t * t * (t * -2 + 3); }
// The In and Out versions each stretch one half of the S-curve to the full range: In at 0.5 is 2 *
// 0.15625 = 0.3125, Out at 0.5 is 2 * 0.84375 - 1 = 0.6875.
double PxEase::smoothStepIn(double t) { return 2 * smoothStepInOut(t / 2); }
double PxEase::smoothStepOut(double t) { return 2 * smoothStepInOut(t / 2 + 0.5) - 1; }
// Both slope and curvature are 0 at the two ends, whereas smoothStepInOut only flattens the slope.
double PxEase::smootherStepInOut(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double PxEase::smootherStepIn(double t) { return 2 * smootherStepInOut(t / 2); }
double PxEase::smootherStepOut(double t) { return 2 * smootherStepInOut(t / 2 + 0.5) - 1; }
double PxEase::sineIn(double t) { return -std::cos(PI2 * t) + 1; }
double PxEase::sineOut(double t) { return std::sin(PI2 * t); }
double PxEase::sineInOut(double t) { return -std::cos(std::numbers::pi * t) / 2 + 0.5; }
double PxEase::bounceIn(double t) { return 1 - bounceOut(1 - t); }
double PxEase::bounceOut(double t) {
    if (t < B1) return kBounce * t * t;
    // Each later arc starts and ends at 1 and dips to its added constant. Here the edges lie 0.5 /
    // 2.75 from the centre, so the square adds 0.25 to 0.75; the next two arcs add 0.0625 and
    // 0.015625.
    if (t < B2) return kBounce * (t - B3) * (t - B3) + 0.75;
    if (t < B4) return kBounce * (t - B5) * (t - B5) + 0.9375;
    return kBounce * (t - B6) * (t - B6) + 0.984375;
}
double PxEase::bounceInOut(double t) {
    return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) / 2 : bounceOut(2 * t - 1) / 2 + 0.5;
}
// The circular curves take a square root that turns NaN once t leaves the range, so callers must
// keep t within 0 to 1.
double PxEase::circIn(double t) { return -(std::sqrt(1 - t * t) - 1); }
double PxEase::circOut(double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
double PxEase::circInOut(double t) {
    return t <= 0.5 ? (std::sqrt(1 - t * t * 4) - 1) / -2 : (std::sqrt(1 - (t * 2 - 2) * (t * 2 - 2)) + 1) / 2;
}
// The exponential never reaches 0: at t = 0 this returns 2^-10, about 0.001, and expoOut mirrors
// it with about 0.999 at t = 1.
double PxEase::expoIn(double t) { return pow2(10 * (t - 1)); }
double PxEase::expoOut(double t) { return -pow2(-10 * t) + 1; }
double PxEase::expoInOut(double t) {
    return t < 0.5 ? pow2(10 * (t * 2 - 1)) / 2 : (-pow2(-10 * (t * 2 - 1)) + 2) / 2;
}
double PxEase::backIn(double t) { return t * t * (kOvershootPlusOne * t - kOvershoot); }
// Equals 1 - backIn(1 - t), so it overshoots to about 1.1 near t = 0.58 and settles at 1.
double PxEase::backOut(double t) {
    const double u = t - 1;
    return 1 - u * u * (-kOvershootPlusOne * u - kOvershoot);
}
double PxEase::backInOut(double t) {
    const double u = t * 2;
    if (u < 1) return u * u * (kOvershootPlusOne * u - kOvershoot) / 2;
    const double w = u - 2;
    return (1 - w * w * (-kOvershootPlusOne * w - kOvershoot)) / 2 + 0.5;
}
double PxEase::elasticIn(double t) {
    // s shifts the sine so that the curve ends exactly on 1. With amplitude 1 and period 0.4 it is
    // 0.1, and at t = 1 the sine of -pi / 2 gives 1.
    const double s = std::asin(1 / ELASTIC_AMPLITUDE) * ELASTIC_PERIOD / (2 * std::numbers::pi);
    const double u = t - 1;
    return -(ELASTIC_AMPLITUDE * pow2(10 * u) * std::sin((u - s) * (2 * std::numbers::pi) / ELASTIC_PERIOD));
}
double PxEase::elasticOut(double t) {
    const double s = std::asin(1 / ELASTIC_AMPLITUDE) * ELASTIC_PERIOD / (2 * std::numbers::pi);
    return ELASTIC_AMPLITUDE * pow2(-10 * t) * std::sin((t - s) * (2 * std::numbers::pi) / ELASTIC_PERIOD) + 1;
}
double PxEase::elasticInOut(double t) {
    const double u = t - 0.5;
    // A quarter period is the shift that amplitude 1 would give, so only ELASTIC_PERIOD shapes
    // this curve. At t = 0.5 the angle is -pi / 2 and both branches meet at 0.5.
    const double angle = (u - ELASTIC_PERIOD / 4) * (2 * std::numbers::pi) / ELASTIC_PERIOD;
    if (t < 0.5) return -0.5 * (pow2(10 * u) * std::sin(angle));
    return pow2(-10 * u) * std::sin(angle) * 0.5 + 1;
}

// Compares the name exactly, case included, in a linear scan. An unknown name yields an empty
// function, so callers must test the result before calling it.
rt::Function PxEase::byName(std::string_view name) {
    for (const auto& [easeName, fn] : kEases)
        if (name == easeName) return rt::staticFunction(fn);
    return {};
}

RT_REGISTER_CLASS(PxEase)

void PxEase::describe(rt::ClassBuilder<PxEase>& c) {
    c.name("engine.tweens.PxEase").parent<rt::Object>();
    c.staticField("PI2", &PI2);
    c.staticField("B1", &B1);
    c.staticField("B2", &B2);
    c.staticField("B3", &B3);
    c.staticField("B4", &B4);
    c.staticField("B5", &B5);
    c.staticField("B6", &B6);
    c.staticField("ELASTIC_AMPLITUDE", &ELASTIC_AMPLITUDE);
    c.staticField("ELASTIC_PERIOD", &ELASTIC_PERIOD);
    for (const auto& [easeName, fn] : kEases) c.staticFunction(easeName, fn);
}
