/*
 * Builds the stick records for the remote's cross pad and for its attachments, then publishes
 * those three to reflection without the button numbers.
 */
#include "engine/input/gamepad/id/WiiRemoteID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// The cross pad shares axes 0 and 1 with the left stick below, but has its own direction codes and
// is marked ONLY_DIGITAL.
PxGamepadAnalogStickPtr WiiRemoteID::REMOTE_DPAD = PxGamepadAnalogStick::withDirections(0, 1, 22, 23, 24, 25, PxAnalogToDigitalMode::ONLY_DIGITAL);
PxGamepadAnalogStickPtr WiiRemoteID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 28, 29, 30, 31);
PxGamepadAnalogStickPtr WiiRemoteID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 32, 33, 34, 35);

RT_REGISTER_CLASS(WiiRemoteID)

void WiiRemoteID::describe(rt::ClassBuilder<WiiRemoteID>& c) {
    c.name("engine.input.gamepad.id.WiiRemoteID").parent<rt::Object>();
    c.staticField("REMOTE_DPAD", &REMOTE_DPAD);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
