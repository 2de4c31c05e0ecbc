/*
 * Registers the Manufacturer enum for reflection, with its value names in declaration order.
 */
#include "engine/input/gamepad/mappings/Manufacturer.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(Manufacturer, "engine.input.gamepad.mappings.Manufacturer", "GooglePepper", "AdobeWindows", "Unknown")
