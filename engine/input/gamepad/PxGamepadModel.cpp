/*
 * Gives the reflection runtime the enum's names, listed in the same order as the enumerators they
 * stand for.
 */
#include "engine/input/gamepad/PxGamepadModel.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxGamepadModel, "engine.input.gamepad.PxGamepadModel", "LOGITECH", "OUYA", "PS4", "PSVITA", "XINPUT",
                 "MAYFLASH_WII_REMOTE", "WII_REMOTE", "MFI", "SWITCH_PRO", "SWITCH_JOYCON_LEFT", "SWITCH_JOYCON_RIGHT",
                 "UNKNOWN")
