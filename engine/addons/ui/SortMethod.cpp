/*
 * Registers the two list orders by name with the runtime.
 */
#include "engine/addons/ui/SortMethod.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(SortMethod, "engine.addons.ui.SortMethod", "XY", "ID")
