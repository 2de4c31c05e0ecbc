#pragma once
// Linear colour gradients through evenly spaced colours (each with its own alpha), at a rotation
// in degrees (90: top to bottom), optionally in bands of chunkSize pixels: as gradient-fill
// parameters, as a bitmap, as a sprite, as the colours down one column, or painted over a bitmap
// or a sprite. Sizes and chunk sizes below 1 count as 1.

#include "platform/display/BitmapData.h"
#include "platform/geom/Matrix.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <vector>

class PxSprite;

class PxGradient : public rt::Object {
    RT_CLASS(PxGradient)

public:
    using Colors = std::vector<uint32_t>;   // 0xAARRGGBB

    struct GradientFillRecord {
        platform::Matrix matrix;     // the gradient box
        std::vector<double> alpha;   // per colour, its alpha byte / 255
        std::vector<int32_t> ratio;  // per colour, its place along the gradient, 0 to 255
    };

    PxGradient() = delete;

    static GradientFillRecord createGradientMatrix(int32_t width, int32_t height, const Colors& colors,
                                                   int32_t chunkSize = 1, int32_t rotation = 90);
    // The colour of column 0 of every row of the gradient bitmap, top to bottom.
    static std::vector<uint32_t> createGradientArray(int32_t width, int32_t height, const Colors& colors,
                                                     int32_t chunkSize = 1, int32_t rotation = 90,
                                                     bool interpolate = true);
    static std::shared_ptr<PxSprite> createGradientPxSprite(int32_t width, int32_t height, const Colors& colors,
                                                            int32_t chunkSize = 1, int32_t rotation = 90,
                                                            bool interpolate = true);
    // interpolate false blends in linear light rather than plain RGB.
    static platform::BitmapDataPtr createGradientBitmapData(int32_t width, int32_t height, const Colors& colors,
                                                            int32_t chunkSize = 1, int32_t rotation = 90,
                                                            bool interpolate = true);
    // Stamps the gradient (no larger than the sprite) onto the sprite's graphic; throws rt::Error
    // when the sprite has no graphic.
    static std::shared_ptr<PxSprite> overlayGradientOnPxSprite(const std::shared_ptr<PxSprite>& dest, int32_t width,
                                                               int32_t height, const Colors& colors, int32_t destX = 0,
                                                               int32_t destY = 0, int32_t chunkSize = 1,
                                                               int32_t rotation = 90, bool interpolate = true);
    // Blends the gradient (no larger than dest) over dest at (destX, destY).
    static platform::BitmapData& overlayGradientOnBitmapData(platform::BitmapData& dest, int32_t width, int32_t height,
                                                             const Colors& colors, int32_t destX = 0, int32_t destY = 0,
                                                             int32_t chunkSize = 1, int32_t rotation = 90,
                                                             bool interpolate = true);
};
