#pragma once
// Pointer readings of a gamepad; 0 on models whose mapping reports no pointer support.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadPointerValueList : public rt::Object {
    RT_CLASS(PxGamepadPointerValueList)

public:
    explicit PxGamepadPointerValueList(PxGamepad* gamepad) : gamepad(gamepad) {}

    double getAxis(int32_t id) const;
    bool get_isSupported() const;
    double get_X() const;
    double get_Y() const;

    std::shared_ptr<PxGamepad> get_gamepad() const;
    void set_gamepad(std::shared_ptr<PxGamepad> value);

    PxGamepad* gamepad = nullptr;

private:
    PxGamepad* pad() const { return heldByName_ && heldGamepad_.expired() ? nullptr : gamepad; }
    std::weak_ptr<PxGamepad> heldGamepad_;
    bool heldByName_ = false;
};
