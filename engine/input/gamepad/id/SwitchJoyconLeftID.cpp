/*
 * Builds the left Joy-Con's one stick record at program start and publishes that record, but not
 * the button numbers, to reflection.
 */
#include "engine/input/gamepad/id/SwitchJoyconLeftID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

PxGamepadAnalogStickPtr SwitchJoyconLeftID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 22, 23, 24, 25);

RT_REGISTER_CLASS(SwitchJoyconLeftID)

void SwitchJoyconLeftID::describe(rt::ClassBuilder<SwitchJoyconLeftID>& c) {
    c.name("engine.input.gamepad.id.SwitchJoyconLeftID").parent<rt::Object>();
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
}
