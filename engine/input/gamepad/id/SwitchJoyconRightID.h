#pragma once
// Raw control numbers of a single right Joy-Con held sideways; its only stick is recorded as
// the left stick.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepadAnalogStick;

class SwitchJoyconRightID : public rt::Object {
    RT_CLASS(SwitchJoyconRightID)

public:
    SwitchJoyconRightID() = delete;

    static constexpr int32_t ZR = 5;
    static constexpr int32_t A = 6;
    static constexpr int32_t X = 7;
    static constexpr int32_t B = 8;
    static constexpr int32_t Y = 9;
    static constexpr int32_t R = 10;
    static constexpr int32_t HOME = 11;
    static constexpr int32_t PLUS = 12;
    static constexpr int32_t LEFT_STICK_CLICK = 13;
    static constexpr int32_t SL = 15;
    static constexpr int32_t SR = 16;

    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
};
