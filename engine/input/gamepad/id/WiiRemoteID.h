/*
 * Groups raw numbers by layout, with the stick records at the end shared by whichever code handles
 * the remote. The same number stands for different controls in different layouts, so the
 * attachment has to be known before a raw number is interpreted.
 */
#pragma once
// Raw numbers of a Wii remote in its three layouts (alone, nunchuk, classic controller), and
// its stick records: the remote's cross pad read as a stick, and the attachments' sticks.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

// Declared here so that the header need not include the full stick type.
class PxGamepadAnalogStick;

class WiiRemoteID : public rt::Object {
    RT_CLASS(WiiRemoteID)

public:
    WiiRemoteID() = delete;

    // Raw 9 is REMOTE_ONE alone, NUNCHUK_A with a nunchuk and CLASSIC_A with a classic controller;
    // a lookup in the wrong layout still finds a button, just another one.
    static constexpr int32_t REMOTE_ONE = 9;
    static constexpr int32_t REMOTE_TWO = 10;
    static constexpr int32_t REMOTE_A = 11;
    static constexpr int32_t REMOTE_B = 12;
    static constexpr int32_t REMOTE_PLUS = 13;
    static constexpr int32_t REMOTE_MINUS = 14;
    static constexpr int32_t REMOTE_HOME = 15;
    static constexpr int32_t NUNCHUK_A = 9;
    static constexpr int32_t NUNCHUK_B = 10;
    static constexpr int32_t NUNCHUK_C = 11;
    static constexpr int32_t NUNCHUK_Z = 12;
    static constexpr int32_t NUNCHUK_ONE = 13;
    static constexpr int32_t NUNCHUK_TWO = 14;
    static constexpr int32_t NUNCHUK_PLUS = 15;
    static constexpr int32_t NUNCHUK_MINUS = 16;
    static constexpr int32_t NUNCHUK_HOME = 17;
    // With an attachment the cross pad reports as 5 to 8, while the remote alone uses the
    // direction codes 22 to 25 further down.
    static constexpr int32_t NUNCHUK_DPAD_UP = 5;
    static constexpr int32_t NUNCHUK_DPAD_DOWN = 6;
    static constexpr int32_t NUNCHUK_DPAD_LEFT = 7;
    static constexpr int32_t NUNCHUK_DPAD_RIGHT = 8;
    static constexpr int32_t CLASSIC_A = 9;
    static constexpr int32_t CLASSIC_B = 10;
    static constexpr int32_t CLASSIC_Y = 11;
    static constexpr int32_t CLASSIC_X = 12;
    static constexpr int32_t CLASSIC_L = 13;
    static constexpr int32_t CLASSIC_R = 14;
    static constexpr int32_t CLASSIC_ZL = 15;
    static constexpr int32_t CLASSIC_ZR = 16;
    static constexpr int32_t CLASSIC_START = 17;
    static constexpr int32_t CLASSIC_SELECT = 18;
    static constexpr int32_t CLASSIC_HOME = 19;
    static constexpr int32_t CLASSIC_ONE = 20;
    static constexpr int32_t CLASSIC_TWO = 21;
    static constexpr int32_t CLASSIC_DPAD_UP = 5;
    static constexpr int32_t CLASSIC_DPAD_DOWN = 6;
    static constexpr int32_t CLASSIC_DPAD_LEFT = 7;
    static constexpr int32_t CLASSIC_DPAD_RIGHT = 8;
    // The two tilt axes swap between layouts: pitch is 2 and roll 3 on the remote alone, but pitch
    // is 3 and roll 2 with the nunchuk.
    static constexpr int32_t REMOTE_TILT_PITCH = 2;
    static constexpr int32_t REMOTE_TILT_ROLL = 3;
    static constexpr int32_t NUNCHUK_TILT_PITCH = 3;
    static constexpr int32_t NUNCHUK_TILT_ROLL = 2;
    // Both null axes share 4 with LEFT_TRIGGER_FAKE.
    static constexpr int32_t REMOTE_NULL_AXIS = 4;
    static constexpr int32_t NUNCHUK_NULL_AXIS = 4;
    static constexpr int32_t LEFT_TRIGGER_FAKE = 4;
    static constexpr int32_t RIGHT_TRIGGER_FAKE = 5;
    // Must match the codes passed when REMOTE_DPAD is built.
    static constexpr int32_t REMOTE_DPAD_UP = 22;
    static constexpr int32_t REMOTE_DPAD_DOWN = 23;
    static constexpr int32_t REMOTE_DPAD_LEFT = 24;
    static constexpr int32_t REMOTE_DPAD_RIGHT = 25;
    // 26 and 27 fill the space between the cross pad's codes, which end at 25, and the left
    // stick's, which start at 28.
    static constexpr int32_t REMOTE_DPAD_X = 26;
    static constexpr int32_t REMOTE_DPAD_Y = 27;

    static std::shared_ptr<PxGamepadAnalogStick> REMOTE_DPAD;
    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
    static std::shared_ptr<PxGamepadAnalogStick> RIGHT_ANALOG_STICK;
};
