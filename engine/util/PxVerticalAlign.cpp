/*
 * Registers the vertical placements with the runtime's reflection, names in enum order.
 */
#include "engine/util/PxVerticalAlign.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxVerticalAlign, "engine.util.PxVerticalAlign", "TOP", "CENTER", "BOTTOM")
