/*
 * Registers the line directions with the runtime under their script names.
 */
#include "engine/addons/ui/LineAxis.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(LineAxis, "engine.addons.ui.LineAxis", "HORIZONTAL", "VERTICAL")
