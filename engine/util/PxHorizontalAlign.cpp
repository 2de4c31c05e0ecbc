/*
 * Registers the alignment values by name, listed in the enum's declaration order.
 */
#include "engine/util/PxHorizontalAlign.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxHorizontalAlign, "engine.util.PxHorizontalAlign", "LEFT", "CENTER", "RIGHT")
