/*
 * Defines the layout whose numbers most of the button range of other pads can be compared with:
 * axes first, then buttons, then stick directions.
 */
#pragma once
// Raw control numbers of the common twin-stick layout, and its two stick records.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepadAnalogStick;

class XInputID : public rt::Object {
    RT_CLASS(XInputID)

public:
    XInputID() = delete;

    static constexpr int32_t A = 6;
    static constexpr int32_t B = 7;
    static constexpr int32_t X = 8;
    static constexpr int32_t Y = 9;
    static constexpr int32_t BACK = 10;
    // The negative value lies outside the other controls' range, and 11 is left unused between
    // BACK and START. Code that indexes by raw number has to exclude it first.
    static constexpr int32_t GUIDE = -1;
    static constexpr int32_t START = 12;
    static constexpr int32_t LEFT_STICK_CLICK = 13;
    static constexpr int32_t RIGHT_STICK_CLICK = 14;
    static constexpr int32_t LB = 15;
    static constexpr int32_t RB = 16;
    static constexpr int32_t DPAD_UP = 17;
    static constexpr int32_t DPAD_DOWN = 18;
    static constexpr int32_t DPAD_LEFT = 19;
    static constexpr int32_t DPAD_RIGHT = 20;
    // The triggers take 4 and 5, after the four stick axes and below the first button.
    static constexpr int32_t LEFT_TRIGGER = 4;
    static constexpr int32_t RIGHT_TRIGGER = 5;

    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
    static std::shared_ptr<PxGamepadAnalogStick> RIGHT_ANALOG_STICK;
};
