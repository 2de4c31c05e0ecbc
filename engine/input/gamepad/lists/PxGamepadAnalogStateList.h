#pragma once
// Whether a stick, or one of its axes, has just left or just returned to rest (one list per
// status).

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadAnalogStateList : public rt::Object {
    RT_CLASS(PxGamepadAnalogStateList)

public:
    PxGamepadAnalogStateList(int32_t status, PxGamepad* gamepad) : gamepad(gamepad), status(status) {}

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

    std::shared_ptr<PxGamepad> get_gamepad() const;
    void set_gamepad(std::shared_ptr<PxGamepad> value);

    PxGamepad* gamepad = nullptr;
    int32_t status = 0;

private:
    PxGamepad* pad() const { return heldByName_ && heldGamepad_.expired() ? nullptr : gamepad; }
    bool checkAxis(int32_t stickID, bool xAxis) const;
    std::weak_ptr<PxGamepad> heldGamepad_;
    bool heldByName_ = false;
};
