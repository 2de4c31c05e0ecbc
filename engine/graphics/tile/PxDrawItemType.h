#pragma once
// The two kinds of draw item: quads drawn through the sprite shader, and free triangle meshes.

enum class PxDrawItemType { TILES, TRIANGLES };
