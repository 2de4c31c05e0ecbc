/*
 * Makes the button constructible by name, with ID 0 as default, and exposes its value.
 */
#include "engine/input/gamepad/PxGamepadButton.h"

RT_REGISTER_CLASS(PxGamepadButton)

void PxGamepadButton::describe(rt::ClassBuilder<PxGamepadButton>& c) {
    c.name("engine.input.gamepad.PxGamepadButton").parent<PxInput>();
    c.constructor<int32_t>({"ID"}, {0});
    c.field("value", &PxGamepadButton::value);
}
