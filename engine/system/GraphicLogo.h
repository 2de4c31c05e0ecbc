#pragma once
// The engine logo as a 100 by 100 bitmap: a bitmap class, so its image whatever size is asked.

#include "platform/display/BitmapData.h"
#include "runtime/Class.h"

#include <cstdint>
#include <string>

class GraphicLogo : public platform::BitmapData {
public:
    static const std::string resourceName;

    // The size arguments are ignored: the bitmap always has the image's size.
    explicit GraphicLogo(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);

    // The class value ("engine.system.GraphicLogo") the graphic cache and the asset helpers take.
    static const rt::ClassInfo* bitmapClass();
};
