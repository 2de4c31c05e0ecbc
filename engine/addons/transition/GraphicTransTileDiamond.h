#pragma once
// The diamond strip of the tile transition, a bitmap class (see TransitionTileBitmap).

#include "engine/addons/transition/TransitionTileBitmap.h"

#include <string>

class GraphicTransTileDiamond : public TransitionTileBitmap {
public:
    static std::string resourceName;

    explicit GraphicTransTileDiamond(int = 0, int = 0, bool = true, uint32_t fillColor = 0xFFFFFFFF)
        : TransitionTileBitmap(TileShape::DIAMOND, fillColor) {}

    static const rt::ClassInfo* bitmapClass();
};
