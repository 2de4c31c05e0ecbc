/*
 * Registers the two directions for reflection, names in declaration order.
 */
#include "engine/addons/effects/chainable/PxWaveDirection.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxWaveDirection, "engine.addons.effects.chainable.PxWaveDirection", "HORIZONTAL", "VERTICAL")
