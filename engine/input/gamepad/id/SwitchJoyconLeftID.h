/*
 * Keeps the left Joy-Con's numbers as constants beside one shared stick record.
 */
#pragma once
// Raw control numbers of a single left Joy-Con held sideways, and its stick record.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepadAnalogStick;

class SwitchJoyconLeftID : public rt::Object {
    RT_CLASS(SwitchJoyconLeftID)

public:
    SwitchJoyconLeftID() = delete;

    static constexpr int32_t ZL = 4;
    // These four run down, right, left, up, unlike the up, down, left, right order of the stick
    // codes, so a direction cannot be found by a common offset.
    static constexpr int32_t DOWN = 6;
    static constexpr int32_t RIGHT = 7;
    static constexpr int32_t LEFT = 8;
    static constexpr int32_t UP = 9;
    static constexpr int32_t L = 10;
    static constexpr int32_t MINUS = 12;
    static constexpr int32_t LEFT_STICK_CLICK = 13;
    static constexpr int32_t SL = 15;
    static constexpr int32_t SR = 16;
    // Sits just below 22, the stick's first direction code.
    static constexpr int32_t CAPTURE = 21;

    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
};
