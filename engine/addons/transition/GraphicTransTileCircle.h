#pragma once
// The circle strip of the tile transition, a bitmap class (see TransitionTileBitmap).

#include "engine/addons/transition/TransitionTileBitmap.h"

#include <string>

class GraphicTransTileCircle : public TransitionTileBitmap {
public:
    static std::string resourceName;

    explicit GraphicTransTileCircle(int = 0, int = 0, bool = true, uint32_t fillColor = 0xFFFFFFFF)
        : TransitionTileBitmap(TileShape::CIRCLE, fillColor) {}

    static const rt::ClassInfo* bitmapClass();
};
