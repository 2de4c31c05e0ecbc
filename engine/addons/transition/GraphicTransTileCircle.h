#pragma once
// The circle tile strip of the tile transition (see TransitionTileStrip): a bitmap class, so its
// 544 by 32 image whatever size is asked.

#include "platform/display/BitmapData.h"
#include "runtime/Class.h"

#include <cstdint>
#include <string>

class GraphicTransTileCircle : public platform::BitmapData {
public:
    static std::string resourceName;

    // The size arguments are ignored.
    explicit GraphicTransTileCircle(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);

    static const rt::ClassInfo* bitmapClass();
};
