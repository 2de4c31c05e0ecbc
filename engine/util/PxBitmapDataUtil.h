#pragma once
// Static operations on bitmaps: weighted blending, difference images, exact colour replacement,
// tile sheets rebuilt with gaps and repeated edge pixels, and sheets of rotated copies.
// Every bitmap made here is transparent and starts as transparent black.

#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "platform/display/BitmapData.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

class PxBitmapDataUtil : public rt::Object {
    RT_CLASS(PxBitmapDataUtil)

public:
    PxBitmapDataUtil() = delete;

    // compare(): 0 when equal, kDifferentWidth / kDifferentHeight, or the difference image.
    static constexpr int32_t kDifferentWidth = -3;
    static constexpr int32_t kDifferentHeight = -4;
    using CompareResult = std::variant<int32_t, platform::BitmapDataPtr>;

    // The working transform of generateRotations; reset before each use, so it carries nothing.
    static PxMatrix& matrix();

    // Blends sourceRect of source into dest at destPoint with per-channel weights out of 256.
    // The rectangle and point are clipped in place; writes past dest's edges change nothing.
    static void merge(const platform::BitmapData& sourceBitmapData, platform::Rectangle& sourceRect,
                      platform::BitmapData& destBitmapData, platform::Point& destPoint, int32_t redMultiplier,
                      int32_t greenMultiplier, int32_t blueMultiplier, int32_t alphaMultiplier);
    static int32_t mergeColorComponent(int32_t source, int32_t dest, int32_t multiplier);

    // Pixels that match stay transparent black in the difference image; an alpha-only
    // difference shows as white with the alpha difference.
    static CompareResult compare(const platform::BitmapData& bitmap1, const platform::BitmapData& bitmap2);
    // a - b wrapped into 0..255 (for channel values).
    static int32_t getDiff(int32_t value1, int32_t value2);

    // Replaces every pixel equal to color in all 32 bits. With fetchPositions: the pooled points
    // replaced, in scan order (possibly none). Without: none when nothing matched, else an empty
    // list. The scan area is rect (whole parts) clipped to the bitmap.
    static std::optional<std::vector<PxPointPtr>> replaceColor(platform::BitmapData& bitmapData, uint32_t color,
                                                               uint32_t newColor, bool fetchPositions = false,
                                                               const PxRectPtr& rect = nullptr);

    // A copy of region (whole bitmap when null) cut into frameSize tiles (one tile when null),
    // spaced by spacing and each ringed by border pixels that repeat its edges. Throws rt::Error
    // for a frame size below 1, negative spacing or border, or a result too large for a bitmap.
    static platform::BitmapDataPtr addSpacesAndBorders(const platform::BitmapData& bitmapData,
                                                       const PxPointPtr& frameSize = nullptr,
                                                       const PxPointPtr& spacing = nullptr,
                                                       const PxPointPtr& border = nullptr,
                                                       const PxRectPtr& region = nullptr);
    // Fills each tile's border by repeating its outer columns, then its outer rows over the full
    // width (so corners repeat the tile's corner pixels). Returns the same bitmap.
    static platform::BitmapData& copyBorderPixels(platform::BitmapData& bitmapData, int32_t frameWidth,
                                                  int32_t frameHeight, int32_t spaceX, int32_t spaceY,
                                                  int32_t borderX, int32_t borderY, int32_t horizontalFrames,
                                                  int32_t verticalFrames);

    // A grid of frames copies of brush, each turned 360 / frames degrees more than the last, in
    // square cells of the brush's larger side (1.5 times that with autoBuffer). Throws rt::Error
    // for frames below 1, a brush without pixels or a sheet too large for a bitmap.
    static platform::BitmapDataPtr generateRotations(const platform::BitmapData& brush, int32_t frames = 16,
                                                     bool antiAliasing = false, bool autoBuffer = false);

    static double getMemorySize(const platform::BitmapData& bitmapData);
};
