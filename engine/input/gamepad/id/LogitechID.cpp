/*
 * Builds the stick records of Logitech pads at program start and describes the button numbers and
 * sticks to the reflection runtime.
 */
#include "engine/input/gamepad/id/LogitechID.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"

// The numbers are the x axis, the y axis, then the codes for up, down, left and right. Codes 24 to
// 31 on the two sticks stay clear of the button numbers, which end at 19.
PxGamepadAnalogStickPtr LogitechID::LEFT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(0, 1, 24, 25, 26, 27);
PxGamepadAnalogStickPtr LogitechID::RIGHT_ANALOG_STICK = PxGamepadAnalogStick::withDirections(2, 3, 28, 29, 30, 31);

RT_REGISTER_CLASS(LogitechID)

void LogitechID::describe(rt::ClassBuilder<LogitechID>& c) {
    c.name("engine.input.gamepad.id.LogitechID").parent<rt::Object>();
    c.constant("ONE", ONE);
    c.constant("TWO", TWO);
    c.constant("THREE", THREE);
    c.constant("FOUR", FOUR);
    c.constant("FIVE", FIVE);
    c.constant("SIX", SIX);
    c.constant("SEVEN", SEVEN);
    c.constant("EIGHT", EIGHT);
    c.constant("NINE", NINE);
    c.constant("TEN", TEN);
    c.constant("LEFT_STICK_CLICK", LEFT_STICK_CLICK);
    c.constant("RIGHT_STICK_CLICK", RIGHT_STICK_CLICK);
    c.constant("DPAD_UP", DPAD_UP);
    c.constant("DPAD_DOWN", DPAD_DOWN);
    c.constant("DPAD_LEFT", DPAD_LEFT);
    c.constant("DPAD_RIGHT", DPAD_RIGHT);
    c.constant("LOGITECH", LOGITECH);
    c.staticField("LEFT_ANALOG_STICK", &LEFT_ANALOG_STICK);
    c.staticField("RIGHT_ANALOG_STICK", &RIGHT_ANALOG_STICK);
}
