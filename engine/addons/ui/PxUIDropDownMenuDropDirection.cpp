/*
 * Registers the drop direction enum for reflection, its names in declaration order.
 */
#include "engine/addons/ui/PxUIDropDownMenuDropDirection.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(pxui::PxUIDropDownMenuDropDirection, "engine.addons.ui.PxUIDropDownMenuDropDirection", "Automatic",
                 "Down", "Up")
