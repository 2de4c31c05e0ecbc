/*
 * Registers the axis enum with the runtime, giving its names in declaration order.
 */
#include "engine/addons/ui/XY.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(XY, "engine.addons.ui.XY", "X", "Y")
