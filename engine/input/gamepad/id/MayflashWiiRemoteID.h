/*
 * Holds constants and shared stick records for one adapter whose raw numbers change meaning with
 * the layout in use. A number can therefore be read back to a control only when the layout is
 * known as well.
 */
#pragma once
// Raw numbers of a Wii remote behind a Mayflash adapter in its three layouts, and its stick
// records. The adapter has no raw controls for the classic controller's 1 and 2 buttons.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

// A forward declaration is enough for the shared pointers below; the source file that builds the
// records includes the full type.
class PxGamepadAnalogStick;

class MayflashWiiRemoteID : public rt::Object {
    RT_CLASS(MayflashWiiRemoteID)

public:
    // No instance can be made, as all members are static.
    MayflashWiiRemoteID() = delete;

    // The three layouts reuse numbers: 8 is REMOTE_ONE, NUNCHUK_ONE and CLASSIC_Y at once. Names
    // from different layouts cannot be mixed in one switch, because equal case labels do not
    // compile.
    static constexpr int32_t REMOTE_ONE = 8;
    static constexpr int32_t REMOTE_TWO = 9;
    static constexpr int32_t REMOTE_A = 10;
    static constexpr int32_t REMOTE_B = 11;
    static constexpr int32_t REMOTE_MINUS = 12;
    static constexpr int32_t REMOTE_PLUS = 13;
    static constexpr int32_t REMOTE_HOME = 19;
    static constexpr int32_t NUNCHUK_Z = 14;
    static constexpr int32_t NUNCHUK_C = 15;
    static constexpr int32_t NUNCHUK_DPAD_UP = 4;
    static constexpr int32_t NUNCHUK_DPAD_DOWN = 5;
    static constexpr int32_t NUNCHUK_DPAD_LEFT = 6;
    static constexpr int32_t NUNCHUK_DPAD_RIGHT = 7;
    static constexpr int32_t NUNCHUK_MINUS = 12;
    static constexpr int32_t NUNCHUK_PLUS = 13;
    static constexpr int32_t NUNCHUK_HOME = 19;
    static constexpr int32_t NUNCHUK_A = 10;
    static constexpr int32_t NUNCHUK_B = 11;
    static constexpr int32_t NUNCHUK_ONE = 8;
    static constexpr int32_t NUNCHUK_TWO = 9;
    static constexpr int32_t CLASSIC_Y = 8;
    static constexpr int32_t CLASSIC_X = 9;
    static constexpr int32_t CLASSIC_B = 10;
    static constexpr int32_t CLASSIC_A = 11;
    static constexpr int32_t CLASSIC_L = 12;
    static constexpr int32_t CLASSIC_R = 13;
    static constexpr int32_t CLASSIC_ZL = 14;
    static constexpr int32_t CLASSIC_ZR = 15;
    static constexpr int32_t CLASSIC_SELECT = 16;
    static constexpr int32_t CLASSIC_START = 17;
    static constexpr int32_t CLASSIC_HOME = 19;
    // Both absent buttons share -1, so that value cannot tell them apart and must not be used as
    // an index.
    static constexpr int32_t CLASSIC_ONE = -1;
    static constexpr int32_t CLASSIC_TWO = -1;
    static constexpr int32_t CLASSIC_DPAD_UP = 4;
    static constexpr int32_t CLASSIC_DPAD_DOWN = 5;
    static constexpr int32_t CLASSIC_DPAD_LEFT = 6;
    static constexpr int32_t CLASSIC_DPAD_RIGHT = 7;
    // The pointer uses axes 2 and 3, the same pair as RIGHT_ANALOG_STICK.
    static constexpr int32_t NUNCHUK_POINTER_X = 2;
    static constexpr int32_t NUNCHUK_POINTER_Y = 3;
    static constexpr int32_t LEFT_TRIGGER_FAKE = 4;
    static constexpr int32_t RIGHT_TRIGGER_FAKE = 5;
    // These repeat the direction codes given to REMOTE_DPAD, so both places must change together.
    static constexpr int32_t REMOTE_DPAD_UP = 22;
    static constexpr int32_t REMOTE_DPAD_DOWN = 23;
    static constexpr int32_t REMOTE_DPAD_LEFT = 24;
    static constexpr int32_t REMOTE_DPAD_RIGHT = 25;

    static std::shared_ptr<PxGamepadAnalogStick> REMOTE_DPAD;
    static std::shared_ptr<PxGamepadAnalogStick> LEFT_ANALOG_STICK;
    static std::shared_ptr<PxGamepadAnalogStick> RIGHT_ANALOG_STICK;
};
