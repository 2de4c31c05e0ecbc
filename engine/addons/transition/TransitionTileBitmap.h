#pragma once
// The animation strips of the tile transition: 17 frames of 32 by 32 side by side, a white shape
// growing from nothing (frame 0) to the full tile (frame 16). The three strip classes differ only
// in their shape; this holds the pixels and the registration they share.

#include "engine/system/PxAssets.h"
#include "platform/display/BitmapData.h"
#include "runtime/Class.h"

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

enum class TileShape { SQUARE, CIRCLE, DIAMOND };

class TransitionTileBitmap : public platform::BitmapData {
public:
    static constexpr int FRAME = 32;
    static constexpr int FRAMES = 17;
    static constexpr int WIDTH = FRAME * FRAMES;

    // The image brings its own size and alpha, whatever is asked.
    TransitionTileBitmap(TileShape shape, uint32_t fillColor);

    // Straight ARGB, row-major, WIDTH by FRAME; made once per shape.
    static const std::vector<uint32_t>& pixels(TileShape shape);
    // Whether the pixel (x, y) of frame k (0 to 16) is covered.
    static bool covers(TileShape shape, int k, int x, int y);

    // The class value of a strip class, registered once under its full name.
    template <class T>
    static const rt::ClassInfo* registerStrip(const char* fullName) {
        return PxAssets::registerBitmapClass(typeid(T), fullName, [] { return std::make_shared<T>(); });
    }
};
