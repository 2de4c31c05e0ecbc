/*
 * Registers the border styles and their names for runtime reflection.
 */
#include "engine/text/PxTextBorderStyle.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxTextBorderStyle, "engine.text.PxTextBorderStyle", "NONE", "SHADOW", "OUTLINE", "OUTLINE_FAST")
