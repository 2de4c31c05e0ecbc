/*
 * Registers the enum's value names, listed in the order of its declaration.
 */
#include "engine/input/gamepad/PxAnalogToDigitalMode.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxAnalogToDigitalMode, "engine.input.gamepad.PxAnalogToDigitalMode", "BOTH", "ONLY_DIGITAL",
                 "ONLY_ANALOG")
