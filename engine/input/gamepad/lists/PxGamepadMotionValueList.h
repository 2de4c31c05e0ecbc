#pragma once
// Tilt readings of a gamepad; 0 on models whose mapping reports no motion support.

#include "engine/input/gamepad/lists/PxGamepadListLink.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadMotionValueList : public rt::Object, public PxGamepadListLink {
    RT_CLASS(PxGamepadMotionValueList)

public:
    explicit PxGamepadMotionValueList(PxGamepad* gamepad) : PxGamepadListLink(gamepad) {}

    double getAxis(int32_t id) const;
    bool get_isSupported() const;
    double get_TILT_PITCH() const;
    double get_TILT_ROLL() const;



};
