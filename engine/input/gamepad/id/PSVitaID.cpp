/*
 * Builds the PS Vita stick records at program start and hands the button numbers and sticks to
 * reflection under their C++ names.
 */
#include "engine/input/gamepad/id/PSVitaID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// After the two axes come up, down, left and right. The left stick takes 21 to 24 and the right 25
// to 28, directly above DPAD_RIGHT at 20.
PxGamepadAnalogStickPtr PSVitaID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 21, 22, 23, 24);
PxGamepadAnalogStickPtr PSVitaID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 25, 26, 27, 28);

RT_REGISTER_CLASS(PSVitaID)

void PSVitaID::describe(rt::ClassBuilder<PSVitaID>& c) {
    c.name("engine.input.gamepad.id.PSVitaID").parent<rt::Object>();
    c.constant("X", X);
    c.constant("CIRCLE", CIRCLE);
    c.constant("SQUARE", SQUARE);
    c.constant("TRIANGLE", TRIANGLE);
    c.constant("SELECT", SELECT);
    c.constant("START", START);
    c.constant("L", L);
    c.constant("R", R);
    c.constant("DPAD_UP", DPAD_UP);
    c.constant("DPAD_DOWN", DPAD_DOWN);
    c.constant("DPAD_LEFT", DPAD_LEFT);
    c.constant("DPAD_RIGHT", DPAD_RIGHT);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
