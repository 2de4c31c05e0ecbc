/*
 * Builds the Switch Pro stick records and publishes them to reflection, leaving the button numbers
 * to C++ callers.
 */
#include "engine/input/gamepad/id/SwitchProID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// Left directions start at 22, right after CAPTURE at 21, and the right stick's follow on from 26.
PxGamepadAnalogStickPtr SwitchProID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 22, 23, 24, 25);
PxGamepadAnalogStickPtr SwitchProID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 26, 27, 28, 29);

RT_REGISTER_CLASS(SwitchProID)

void SwitchProID::describe(rt::ClassBuilder<SwitchProID>& c) {
    c.name("engine.input.gamepad.id.SwitchProID").parent<rt::Object>();
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
