#include "engine/math/PxAngle.h"

#include "engine/util/PxDirectionFlags.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int32_t kLeft = PxDirectionFlags::LEFT;
constexpr int32_t kRight = PxDirectionFlags::RIGHT;
constexpr int32_t kUp = PxDirectionFlags::UP;
constexpr int32_t kDown = PxDirectionFlags::DOWN;
}  // namespace

double PxAngle::get_TO_DEG() { return 180 / kPi; }
double PxAngle::get_TO_RAD() { return kPi / 180; }

double PxAngle::wrapAngle(double angle) {
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    return angle;
}

double PxAngle::asDegrees(double radians) { return radians * (180 / kPi); }
double PxAngle::asRadians(double degrees) { return degrees * (kPi / 180); }

double PxAngle::angleFromFacing(int32_t facing, bool asDegrees) {
    double degrees;
    switch (facing) {
        case kLeft: degrees = 180; break;
        case kRight: degrees = 0; break;
        case kUp: degrees = -90; break;
        case kDown: degrees = 90; break;
        case kUp | kLeft: degrees = -135; break;
        case kUp | kRight: degrees = -45; break;
        case kDown | kLeft: degrees = 135; break;
        case kDown | kRight: degrees = 45; break;
        default: degrees = 0; break;
    }
    return asDegrees ? degrees : degrees * (kPi / 180);
}

PxPointPtr PxAngle::getCartesianCoords(double radius, double angle, PxPointPtr point) {
    if (!point) point = PxPoint::get();
    double a = angle * (kPi / 180);
    point->set(std::cos(a) * radius, std::sin(a) * radius);
    return point;
}

PxPointPtr PxAngle::getPolarCoords(double x, double y, PxPointPtr point) {
    if (!point) point = PxPoint::get();
    point->set(std::sqrt(x * x + y * y), std::atan2(y, x) * (180 / kPi));
    return point;
}

RT_REGISTER_CLASS(PxAngle)

void PxAngle::describe(rt::ClassBuilder<PxAngle>& c) {
    c.name("engine.math.PxAngle").parent<rt::Object>();
    c.staticProperty("TO_DEG", &PxAngle::get_TO_DEG);
    c.staticProperty("TO_RAD", &PxAngle::get_TO_RAD);
    c.staticFunction("get_TO_DEG", &PxAngle::get_TO_DEG);
    c.staticFunction("get_TO_RAD", &PxAngle::get_TO_RAD);
    c.staticFunction("wrapAngle", &PxAngle::wrapAngle);
    c.staticFunction("asDegrees", &PxAngle::asDegrees);
    c.staticFunction("asRadians", &PxAngle::asRadians);
    c.staticFunction("angleFromFacing", &PxAngle::angleFromFacing);
    c.staticFunction("getCartesianCoords", &PxAngle::getCartesianCoords);
    c.staticFunction("getPolarCoords", &PxAngle::getPolarCoords);
}
