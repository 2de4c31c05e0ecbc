/*
 * Registers the PxAxes value names with the runtime, in declaration order.
 */
#include "engine/util/PxAxes.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxAxes, "engine.util.PxAxes", "X", "Y", "XY")
