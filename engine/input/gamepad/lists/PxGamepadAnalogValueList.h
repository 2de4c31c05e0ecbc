#pragma once
// Current values of a gamepad's sticks, triggers and pointer axes, dead zone applied.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadAnalogValueList : public rt::Object {
    RT_CLASS(PxGamepadAnalogValueList)

public:
    explicit PxGamepadAnalogValueList(PxGamepad* gamepad) : gamepad(gamepad) {}

    double getXAxis(int32_t id) const;
    double getYAxis(int32_t id) const;
    double getAxis(int32_t id) const;

    double get_LEFT_STICK_X() const;
    double get_LEFT_STICK_Y() const;
    double get_RIGHT_STICK_X() const;
    double get_RIGHT_STICK_Y() const;
    double get_LEFT_TRIGGER() const;
    double get_RIGHT_TRIGGER() const;
    double get_POINTER_X() const;
    double get_POINTER_Y() const;

    std::shared_ptr<PxGamepad> get_gamepad() const;
    void set_gamepad(std::shared_ptr<PxGamepad> value);

    PxGamepad* gamepad = nullptr;

private:
    PxGamepad* pad() const { return heldByName_ && heldGamepad_.expired() ? nullptr : gamepad; }
    std::weak_ptr<PxGamepad> heldGamepad_;
    bool heldByName_ = false;
};
