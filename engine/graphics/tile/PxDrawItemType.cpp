/*
 * Registers the draw item kinds with reflection under their names.
 */
#include "engine/graphics/tile/PxDrawItemType.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxDrawItemType, "engine.graphics.tile.PxDrawItemType", "TILES", "TRIANGLES")
