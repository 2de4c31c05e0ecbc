/*
 * Registers the dead zone modes by name, strings in enumerator order.
 */
#include "engine/input/gamepad/lists/PxGamepadDeadZoneMode.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxGamepadDeadZoneMode, "engine.input.gamepad.lists.PxGamepadDeadZoneMode", "INDEPENDENT_AXES",
                 "CIRCULAR")
