/*
 * Registers the attachment kinds for by-name use, listed in enumerator order.
 */
#include "engine/input/gamepad/PxGamepadAttachment.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxGamepadAttachment, "engine.input.gamepad.PxGamepadAttachment", "WII_NUNCHUCK",
                 "WII_CLASSIC_CONTROLLER", "NONE")
