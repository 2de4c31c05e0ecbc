#pragma once
// Whether a stick, or one of its axes, has just left or just returned to rest (one list per
// status).

#include "engine/input/gamepad/lists/PxGamepadListLink.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadAnalogStateList : public rt::Object, public PxGamepadListLink {
    RT_CLASS(PxGamepadAnalogStateList)

public:
    PxGamepadAnalogStateList(int32_t status, PxGamepad* gamepad) : PxGamepadListLink(gamepad), status(status) {}

    bool checkXY(int32_t stickID) const;
    bool checkX(int32_t stickID) const;
    bool checkY(int32_t stickID) const;
    bool checkRaw(int32_t rawID, int32_t status) const;

    bool get_LEFT_STICK() const;
    bool get_LEFT_STICK_X() const;
    bool get_LEFT_STICK_Y() const;
    bool get_RIGHT_STICK() const;
    bool get_RIGHT_STICK_X() const;
    bool get_RIGHT_STICK_Y() const;

    int32_t status = 0;

private:
    bool checkAxis(int32_t stickID, bool xAxis) const;
};
