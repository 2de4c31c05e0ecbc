#pragma once
// The square strip of the tile transition, a bitmap class (see TransitionTileBitmap).

#include "engine/addons/transition/TransitionTileBitmap.h"

#include <string>

class GraphicTransTileSquare : public TransitionTileBitmap {
public:
    static std::string resourceName;

    explicit GraphicTransTileSquare(int = 0, int = 0, bool = true, uint32_t fillColor = 0xFFFFFFFF)
        : TransitionTileBitmap(TileShape::SQUARE, fillColor) {}

    static const rt::ClassInfo* bitmapClass();
};
