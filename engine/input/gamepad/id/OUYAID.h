/*
 * Holds the OUYA pad's numbers as compile-time constants, while the sticks are objects built at
 * program start.
 */
#pragma once
// Raw control numbers of the OUYA controller, and its two stick records.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepadAnalogStick;

class OUYAID : public rt::Object {
    RT_CLASS(OUYAID)

public:
    OUYAID() = delete;

    // The face buttons fill 6 to 9 in the order O, A, U, Y, which is not the order of declaration.
    static constexpr int32_t O = 6;
    static constexpr int32_t U = 8;
    static constexpr int32_t Y = 9;
    static constexpr int32_t A = 7;
    static constexpr int32_t LB = 15;
    static constexpr int32_t RB = 16;
    static constexpr int32_t LEFT_STICK_CLICK = 13;
    static constexpr int32_t RIGHT_STICK_CLICK = 14;
    // This lies far above the other numbers, so a table indexed directly by raw number cannot
    // reasonably cover it.
    static constexpr int32_t HOME = 16777234;
    static constexpr int32_t LEFT_TRIGGER = 4;
    static constexpr int32_t RIGHT_TRIGGER = 5;
    static constexpr int32_t DPAD_LEFT = 19;
    static constexpr int32_t DPAD_RIGHT = 20;
    static constexpr int32_t DPAD_DOWN = 18;
    static constexpr int32_t DPAD_UP = 17;

    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
    static std::shared_ptr<PxGamepadAnalogStick> RIGHT_ANALOG_STICK;
};
