/*
 * Creates the OUYA stick records during static initialisation and lists the control numbers and
 * sticks for reflection. Until that step has run the pointers are null, so static initialisers in
 * other source files cannot rely on them.
 */
#include "engine/input/gamepad/id/OUYAID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// Axes 0 and 1 come first, then up 23, down 24, left 25 and right 26; the right stick carries on
// at 27.
PxGamepadAnalogStickPtr OUYAID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 23, 24, 25, 26);
PxGamepadAnalogStickPtr OUYAID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 27, 28, 29, 30);

RT_REGISTER_CLASS(OUYAID)

void OUYAID::describe(rt::ClassBuilder<OUYAID>& c) {
    c.name("engine.input.gamepad.id.OUYAID").parent<rt::Object>();
    c.constant("O", O);
    c.constant("U", U);
    c.constant("Y", Y);
    c.constant("A", A);
    c.constant("LB", LB);
    c.constant("RB", RB);
    c.constant("LEFT_STICK_CLICK", LEFT_STICK_CLICK);
    c.constant("RIGHT_STICK_CLICK", RIGHT_STICK_CLICK);
    c.constant("HOME", HOME);
    c.constant("LEFT_TRIGGER", LEFT_TRIGGER);
    c.constant("RIGHT_TRIGGER", RIGHT_TRIGGER);
    c.constant("DPAD_LEFT", DPAD_LEFT);
    c.constant("DPAD_RIGHT", DPAD_RIGHT);
    c.constant("DPAD_DOWN", DPAD_DOWN);
    c.constant("DPAD_UP", DPAD_UP);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
