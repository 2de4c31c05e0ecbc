/*
 * Builds the adapter's three stick records and publishes them to reflection; the button numbers
 * are not registered and are reachable from C++ alone.
 */
#include "engine/input/gamepad/id/MayflashWiiRemoteID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// Codes 22 to 25 must equal REMOTE_DPAD_UP, DOWN, LEFT and RIGHT in the header, since they name
// the same four directions.
PxGamepadAnalogStickPtr MayflashWiiRemoteID::REMOTE_DPAD =
    PxGamepadAnalogStick::withDirections(0, 1, 22, 23, 24, 25, PxAnalogToDigitalMode::ONLY_DIGITAL);
PxGamepadAnalogStickPtr MayflashWiiRemoteID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 26, 27, 28, 29);
PxGamepadAnalogStickPtr MayflashWiiRemoteID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 26, 27, 28, 29);

RT_REGISTER_CLASS(MayflashWiiRemoteID)

void MayflashWiiRemoteID::describe(rt::ClassBuilder<MayflashWiiRemoteID>& c) {
    c.name("engine.input.gamepad.id.MayflashWiiRemoteID").parent<rt::Object>();
    c.staticField("REMOTE_DPAD", &REMOTE_DPAD);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
