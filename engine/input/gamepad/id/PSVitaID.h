/*
 * Keeps the PS Vita's control numbers as constants and its sticks as shared records.
 */
#pragma once
// Raw control numbers of the PS Vita, and its two stick records.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepadAnalogStick;

class PSVitaID : public rt::Object {
    RT_CLASS(PSVitaID)

public:
    PSVitaID() = delete;

    // The numbering has gaps at 11, 13 and 14. XInputID uses 13 and 14 for stick clicks, which
    // have no entry here, so code must not assume a contiguous range.
    static constexpr int32_t X = 6;
    static constexpr int32_t CIRCLE = 7;
    static constexpr int32_t SQUARE = 8;
    static constexpr int32_t TRIANGLE = 9;
    static constexpr int32_t SELECT = 10;
    static constexpr int32_t START = 12;
    static constexpr int32_t L = 15;
    static constexpr int32_t R = 16;
    static constexpr int32_t DPAD_UP = 17;
    static constexpr int32_t DPAD_DOWN = 18;
    static constexpr int32_t DPAD_LEFT = 19;
    static constexpr int32_t DPAD_RIGHT = 20;

    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
    static std::shared_ptr<PxGamepadAnalogStick> RIGHT_ANALOG_STICK;
};
