/*
 * Builds the stick records of the common layout and describes its numbers and sticks to
 * reflection. The string names are what reflection sees, so renaming a C++ member alone leaves the
 * published name unchanged.
 */
#include "engine/input/gamepad/id/XInputID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// The order is x axis, y axis, up, down, left, right. Codes 21 to 28 across both sticks begin just
// above DPAD_RIGHT, 20, so they overlap no button.
PxGamepadAnalogStickPtr XInputID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 21, 22, 23, 24);
PxGamepadAnalogStickPtr XInputID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 25, 26, 27, 28);

RT_REGISTER_CLASS(XInputID)

void XInputID::describe(rt::ClassBuilder<XInputID>& c) {
    c.name("engine.input.gamepad.id.XInputID").parent<rt::Object>();
    c.constant("A", A);
    c.constant("B", B);
    c.constant("X", X);
    c.constant("Y", Y);
    c.constant("BACK", BACK);
    c.constant("GUIDE", GUIDE);
    c.constant("START", START);
    c.constant("LEFT_STICK_CLICK", LEFT_STICK_CLICK);
    c.constant("RIGHT_STICK_CLICK", RIGHT_STICK_CLICK);
    c.constant("LB", LB);
    c.constant("RB", RB);
    c.constant("DPAD_UP", DPAD_UP);
    c.constant("DPAD_DOWN", DPAD_DOWN);
    c.constant("DPAD_LEFT", DPAD_LEFT);
    c.constant("DPAD_RIGHT", DPAD_RIGHT);
    c.constant("LEFT_TRIGGER", LEFT_TRIGGER);
    c.constant("RIGHT_TRIGGER", RIGHT_TRIGGER);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
