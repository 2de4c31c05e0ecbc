/*
 * Registers the layout names for reflection, in the enum's declared order.
 */
#include "engine/system/debug/PxDebuggerLayout.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxDebuggerLayout, "engine.system.debug.PxDebuggerLayout", "STANDARD", "MICRO", "BIG", "TOP", "LEFT",
                 "RIGHT")
