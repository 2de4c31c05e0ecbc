/*
 * Registers the tiling modes with reflection, in the enum's declared order.
 */
#include "engine/tile/PxTilemapAutoTiling.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxTilemapAutoTiling, "engine.tile.PxTilemapAutoTiling", "OFF", "AUTO", "ALT", "FULL")
