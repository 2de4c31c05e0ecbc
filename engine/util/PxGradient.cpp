/*
 * Turns a list of colours into fill parameters, draws them into a bitmap, and derives the other
 * results from that bitmap. createGradientBitmapData is the centre: the column of colours, the
 * sprite and the overlays all go through it, directly or by way of the sprite. The overlays first
 * shrink the requested size to their target and release the temporary gradient once it is painted.
 * Scripts reach the column and the sprite, with colours passed as signed integers.
 */
#include "engine/util/PxGradient.h"

#include "engine/PxSprite.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "runtime/Containers.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <numbers>

RT_REGISTER_CLASS(PxGradient)

namespace {

int32_t atLeastOne(int32_t v) { return std::max(v, 1); }

}  // namespace

PxGradient::GradientFillRecord PxGradient::createGradientMatrix(int32_t width, int32_t height, const Colors& colors,
                                                                int32_t chunkSize, int32_t rotation) {
    GradientFillRecord record;
    const double angle = std::numbers::pi / 180.0 * rotation;
    // The box spans one squeezed band, not the full height, because the bitmap code draws the
    // gradient small and stretches it: height 100 with chunkSize 4 gives a box 25 high. Raising
    // the divisor to at least 1 avoids a division by zero.
    record.matrix.createGradientBox(width, double(height) / atLeastOne(chunkSize), angle, 0, 0);
    // The top byte is the alpha, so 0x80FF0000 gives 128 / 255, about 0.502.
    for (uint32_t c : colors) record.alpha.push_back(double((c >> 24) & 0xFFu) / 255.0);
    const std::size_t n = colors.size();
    record.ratio.push_back(0);
    if (n > 2) {
        // Integer division spaces the inner colours, and the last one is pinned to 255 below. Four
        // colours give 0, 85, 170, 255; five give 0, 63, 126, 189, 255, where the final step takes
        // up the rounding.
        const int32_t spread = int32_t(255 / (n - 1));
        for (std::size_t i = 1; i + 1 < n; ++i) record.ratio.push_back(spread * int32_t(i));
    }
    record.ratio.push_back(255);
    return record;
}

platform::BitmapDataPtr PxGradient::createGradientBitmapData(int32_t width, int32_t height, const Colors& colors,
                                                             int32_t chunkSize, int32_t rotation, bool interpolate) {
    // Clamped before anything is derived from them, so the band division and the bitmap size below
    // work with values of at least 1.
    width = atLeastOne(width);
    height = atLeastOne(height);
    chunkSize = atLeastOne(chunkSize);
    const GradientFillRecord gradient = createGradientMatrix(width, height, colors, chunkSize, rotation);
    // Kept fractional here for the drawn rectangle; the band bitmap further down uses the whole
    // rows only.
    const double bandHeight = double(height) / chunkSize;

    platform::Shape shape;
    const std::vector<double> ratios(gradient.ratio.begin(), gradient.ratio.end());
    shape.graphics().beginGradientFill(platform::GradientType::LINEAR, colors, gradient.alpha, ratios,
                                       &gradient.matrix, platform::SpreadMethod::PAD,
                                       interpolate ? platform::InterpolationMethod::RGB
                                                   : platform::InterpolationMethod::LINEAR_RGB,
                                       0);
    shape.graphics().drawRect(0, 0, width, bandHeight);

    platform::BitmapDataPtr data = platform::BitmapData::create(width, height, true, 0);
    if (chunkSize == 1) {
        data->draw(shape);
        return data;
    }
    // Drawn at 1 / chunkSize of the height, then stretched so the colour steps every chunkSize rows.
    const int32_t bandRows = int32_t(bandHeight);
    platform::BitmapDataPtr band = platform::BitmapData::create(width, bandRows, true, 0);
    band->draw(shape);
    platform::Matrix scaling;
    scaling.scale(1, chunkSize);
    data->draw(*band, &scaling);
    // Rows that the whole bands don't cover are filled with the last colour. Height 10 with
    // chunkSize 4 has a band of 2 rows, which stretches to 8, so rows 8 and 9 are filled. When the
    // height divides evenly the rectangle has no height. Without colours the fill is transparent.
    const int32_t shown = bandRows * chunkSize;
    data->fillRect(platform::Rectangle(0, shown, width, height - shown), colors.empty() ? 0u : colors.back());
    return data;
}

std::vector<uint32_t> PxGradient::createGradientArray(int32_t width, int32_t height, const Colors& colors,
                                                      int32_t chunkSize, int32_t rotation, bool interpolate) {
    // The loop runs to the bitmap's own height, since a requested height below 1 was raised to 1.
    // Only column 0 is read, so a gradient running across the width (rotation 0) doesn't show its
    // progress here.
    const platform::BitmapDataPtr data = createGradientBitmapData(width, height, colors, chunkSize, rotation, interpolate);
    std::vector<uint32_t> column;
    column.reserve(std::size_t(data->height()));
    for (int32_t row = 0; row < data->height(); ++row) column.push_back(data->getPixel32(0, row));
    return column;
}

std::shared_ptr<PxSprite> PxGradient::createGradientPxSprite(int32_t width, int32_t height, const Colors& colors,
                                                             int32_t chunkSize, int32_t rotation, bool interpolate) {
    auto sprite = std::make_shared<PxSprite>();
    sprite->set_pixels(createGradientBitmapData(width, height, colors, chunkSize, rotation, interpolate));
    return sprite;
}

platform::BitmapData& PxGradient::overlayGradientOnBitmapData(platform::BitmapData& dest, int32_t width,
                                                              int32_t height, const Colors& colors, int32_t destX,
                                                              int32_t destY, int32_t chunkSize, int32_t rotation,
                                                              bool interpolate) {
    // Only the size is limited, without regard to destX and destY: a width of 100 on a bitmap 64
    // wide becomes 64, even if the offset then pushes part of it past the edge.
    width = std::min(width, dest.width());
    height = std::min(height, dest.height());
    const platform::BitmapDataPtr source =
        createGradientBitmapData(width, height, colors, chunkSize, rotation, interpolate);
    // The final true merges alpha, so translucent gradient colours blend with the pixels of dest
    // instead of replacing them.
    dest.copyPixels(*source, platform::Rectangle(0, 0, source->width(), source->height()),
                    platform::Point(destX, destY), nullptr, nullptr, true);
    source->dispose();
    return dest;
}

std::shared_ptr<PxSprite> PxGradient::overlayGradientOnPxSprite(const std::shared_ptr<PxSprite>& dest, int32_t width,
                                                                int32_t height, const Colors& colors, int32_t destX,
                                                                int32_t destY, int32_t chunkSize, int32_t rotation,
                                                                bool interpolate) {
    // A null sprite is handed straight back, before its size is read.
    if (!dest) return dest;
    if (dest->get_width() < width) width = rt::toInt(dest->get_width());
    if (dest->get_height() < height) height = rt::toInt(dest->get_height());
    const std::shared_ptr<PxSprite> gradient =
        createGradientPxSprite(width, height, colors, chunkSize, rotation, interpolate);
    // The temporary sprite must live until stamp has painted it, and is destroyed right after.
    dest->stamp(gradient, destX, destY);
    gradient->destroy();
    return dest;
}

void PxGradient::describe(rt::ClassBuilder<PxGradient>& c) {
    c.name("engine.util.PxGradient").parent<rt::Object>();
    // Bitmaps are not script values; the column of colours and the sprite are.
    c.staticFunction("createGradientArray", [](int32_t w, int32_t h, std::vector<int32_t> colors,
                                               std::optional<int32_t> chunk, std::optional<int32_t> rotation,
                                               std::optional<bool> interpolate) {
        // Script integers are signed, and the conversion keeps their bits: -65536 becomes
        // 0xFFFF0000, opaque red. The result is converted back the same way.
        const Colors argb(colors.begin(), colors.end());
        const std::vector<uint32_t> column = createGradientArray(w, h, argb, chunk.value_or(1), rotation.value_or(90),
                                                                 interpolate.value_or(true));
        return std::vector<int32_t>(column.begin(), column.end());
    });
    c.staticFunction("createGradientPxSprite", [](int32_t w, int32_t h, std::vector<int32_t> colors,
                                                  std::optional<int32_t> chunk, std::optional<int32_t> rotation,
                                                  std::optional<bool> interpolate) {
        const Colors argb(colors.begin(), colors.end());
        return createGradientPxSprite(w, h, argb, chunk.value_or(1), rotation.value_or(90), interpolate.value_or(true));
    });
}
