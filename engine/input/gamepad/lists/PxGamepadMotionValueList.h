#pragma once
// Tilt readings of a gamepad; 0 on models whose mapping reports no motion support.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadMotionValueList : public rt::Object {
    RT_CLASS(PxGamepadMotionValueList)

public:
    explicit PxGamepadMotionValueList(PxGamepad* gamepad) : gamepad(gamepad) {}

    double getAxis(int32_t id) const;
    bool get_isSupported() const;
    double get_TILT_PITCH() const;
    double get_TILT_ROLL() const;

    std::shared_ptr<PxGamepad> get_gamepad() const;
    void set_gamepad(std::shared_ptr<PxGamepad> value);

    PxGamepad* gamepad = nullptr;

private:
    PxGamepad* pad() const { return heldByName_ && heldGamepad_.expired() ? nullptr : gamepad; }
    std::weak_ptr<PxGamepad> heldGamepad_;
    bool heldByName_ = false;
};
