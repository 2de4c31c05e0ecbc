/*
 * Builds the right Joy-Con's stick record on axes 0 and 1, with direction codes 22 to 25, and
 * publishes it to reflection.
 */
#include "engine/input/gamepad/id/SwitchJoyconRightID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

PxGamepadAnalogStickPtr SwitchJoyconRightID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 22, 23, 24, 25);

RT_REGISTER_CLASS(SwitchJoyconRightID)

void SwitchJoyconRightID::describe(rt::ClassBuilder<SwitchJoyconRightID>& c) {
    c.name("engine.input.gamepad.id.SwitchJoyconRightID").parent<rt::Object>();
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
}
