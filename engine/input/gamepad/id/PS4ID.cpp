/*
 * Sets up the PlayStation 4 stick records and describes the class to the reflection runtime.
 * Buttons go in as constant values, whereas the sticks go in by address because they are variables
 * filled at program start.
 */
#include "engine/input/gamepad/id/PS4ID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// The direction codes run up, down, left, right: 22 to 25 here and 26 to 29 for the right stick.
// They end just below TOUCHPAD_CLICK, 30, so a shift upwards would collide with it.
PxGamepadAnalogStickPtr PS4ID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 22, 23, 24, 25);
PxGamepadAnalogStickPtr PS4ID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 26, 27, 28, 29);

RT_REGISTER_CLASS(PS4ID)

void PS4ID::describe(rt::ClassBuilder<PS4ID>& c) {
    c.name("engine.input.gamepad.id.PS4ID").parent<rt::Object>();
    c.constant("X", X);
    c.constant("CIRCLE", CIRCLE);
    c.constant("SQUARE", SQUARE);
    c.constant("TRIANGLE", TRIANGLE);
    c.constant("PS", PS);
    c.constant("OPTIONS", OPTIONS);
    c.constant("LEFT_STICK_CLICK", LEFT_STICK_CLICK);
    c.constant("RIGHT_STICK_CLICK", RIGHT_STICK_CLICK);
    c.constant("L1", L1);
    c.constant("R1", R1);
    c.constant("SHARE", SHARE);
    c.constant("TOUCHPAD_CLICK", TOUCHPAD_CLICK);
    c.constant("L2", L2);
    c.constant("R2", R2);
    c.constant("DPAD_UP", DPAD_UP);
    c.constant("DPAD_DOWN", DPAD_DOWN);
    c.constant("DPAD_LEFT", DPAD_LEFT);
    c.constant("DPAD_RIGHT", DPAD_RIGHT);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
