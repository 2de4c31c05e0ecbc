/*
 * Registers the three modes for reflection, names in declaration order.
 */
#include "engine/addons/effects/chainable/PxWaveMode.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxWaveMode, "engine.addons.effects.chainable.PxWaveMode", "ALL", "START", "END")
