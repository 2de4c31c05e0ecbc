#pragma once
// The diagonal fade's cover: a 128 by 128 grey image whose brightness falls with x + y from
// white (top-left) to black (bottom-right). A bitmap class, so its image whatever size is asked.

#include "platform/display/BitmapData.h"
#include "runtime/Class.h"

#include <cstdint>
#include <string>

class GraphicDiagonalGradient : public platform::BitmapData {
public:
    static std::string resourceName;
    static constexpr int SIZE = 128;

    // The size arguments are ignored.
    explicit GraphicDiagonalGradient(int width = 0, int height = 0, bool transparent = true,
                                     uint32_t fillColor = 0xFFFFFFFF);

    // Brightness (0 to 255) on the line x + y = sum.
    static int brightnessAt(int sum);
    static const rt::ClassInfo* bitmapClass();
};
