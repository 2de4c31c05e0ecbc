#pragma once
// How a load turns a solid/empty grid into wall shapes: not at all, 16 edge tiles, 16 tiles with
// inner corners, or the 47-tile set.

enum class PxTilemapAutoTiling { OFF, AUTO, ALT, FULL };
