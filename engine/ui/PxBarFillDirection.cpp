/*
 * Registers the fill directions with runtime reflection, listing their names in the enum's
 * declaration order.
 */
#include "engine/ui/PxBarFillDirection.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxBarFillDirection, "engine.ui.PxBarFillDirection", "LEFT_TO_RIGHT", "RIGHT_TO_LEFT", "TOP_TO_BOTTOM",
                 "BOTTOM_TO_TOP", "HORIZONTAL_INSIDE_OUT", "HORIZONTAL_OUTSIDE_IN", "VERTICAL_INSIDE_OUT",
                 "VERTICAL_OUTSIDE_IN")
