/*
 * Fills a bitmap with cells of two alternating colours and either wraps it in a new sprite or
 * blends it over an existing sprite's pixels. Both entry points first pass their sizes through
 * gridFits, which resolves defaults and rejects unusable ones, and then let createGrid do the
 * painting. createGrid can also be called directly, but there a width or height of -1 is not
 * replaced by the game's size.
 */
#include "engine/addons/display/PxGridOverlay.h"

#include "engine/PxG.h"
#include "platform/display/BitmapData.h"

#include <algorithm>

RT_REGISTER_CLASS(PxGridOverlay)

namespace {
// Width and height are in-out: -1 is replaced by the game's size, and the caller goes on with the
// resolved values. They may change even when the answer is false.
bool gridFits(int32_t cellWidth, int32_t cellHeight, int32_t& width, int32_t& height) {
    if (width == -1) width = PxG::width;
    if (height == -1) height = PxG::height;
    return cellWidth >= 1 && cellHeight >= 1 && width >= cellWidth && height >= cellHeight &&
           width <= platform::BitmapData::kMaxSide && height <= platform::BitmapData::kMaxSide;
}
}  // namespace

PxGridOverlay::BitmapDataPtr PxGridOverlay::createGrid(int32_t cellWidth, int32_t cellHeight, int32_t width,
                                                       int32_t height, bool alternate, int32_t color1,
                                                       int32_t color2) {
    auto bitmap = platform::BitmapData::create(std::max(width, 0), std::max(height, 0), true);
    // Cells of no pixels would never advance.
    if (cellWidth < 1 || cellHeight < 1 || !bitmap->valid()) return bitmap;
    int32_t colour = color1;
    int32_t rowStart = color1;
    bool firstRow = true;
    for (int64_t y = 0; y <= height; y += cellHeight) {
        if (!firstRow) {
            // The colour left over from the last row depends on how many cells it had. With width
            // 20 and cells of 10 the loop runs at x = 0, 10 and 20, so it ends on the other
            // colour: a checkerboard keeps that, while stripes (alternate false) flip it back to
            // start like the row above.
            const bool same = colour == rowStart;
            if (alternate == same) colour = colour == color1 ? color2 : color1;
        }
        firstRow = false;
        rowStart = colour;
        for (int64_t x = 0; x <= width; x += cellWidth) {
            bitmap->fillRect(platform::Rectangle(double(x), double(y), cellWidth, cellHeight), uint32_t(colour));
            colour = colour == color1 ? color2 : color1;
        }
    }
    return bitmap;
}

PxSpritePtr PxGridOverlay::create(int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height,
                                  bool alternate, int32_t color1, int32_t color2) {
    if (!gridFits(cellWidth, cellHeight, width, height)) return nullptr;
    auto sprite = std::make_shared<PxSprite>(0, 0);
    sprite->set_pixels(createGrid(cellWidth, cellHeight, width, height, alternate, color1, color2));
    sprite->dirty = true;
    return sprite;
}

PxSpritePtr PxGridOverlay::overlay(const PxSpritePtr& sprite, int32_t cellWidth, int32_t cellHeight, int32_t width,
                                   int32_t height, bool alternate, int32_t color1, int32_t color2) {
    if (!sprite || !gridFits(cellWidth, cellHeight, width, height)) return nullptr;
    auto pixels = sprite->get_pixels();
    if (!pixels) return nullptr;
    auto grid = createGrid(cellWidth, cellHeight, width, height, alternate, color1, color2);
    // The last argument merges by alpha, so translucent cells tint the picture instead of
    // replacing it. The default size is the game's, not the sprite's.
    pixels->copyPixels(*grid, platform::Rectangle(0, 0, width, height), platform::Point(), nullptr, nullptr, true);
    return sprite;
}

void PxGridOverlay::describe(rt::ClassBuilder<PxGridOverlay>& c) {
    using OptI = std::optional<int32_t>;
    using OptB = std::optional<bool>;
    c.name("engine.addons.display.PxGridOverlay").parent<rt::Object>();
    c.staticFunction("create", [](int32_t cw, int32_t ch, OptI w, OptI h, OptB alt, OptI c1, OptI c2) {
        return create(cw, ch, w.value_or(-1), h.value_or(-1), alt.value_or(true),
                      c1.value_or(static_cast<int32_t>(0xFFE7E6E6u)), c2.value_or(static_cast<int32_t>(0xFFD9D5D5u)));
    });
    c.staticFunction("overlay", [](PxSpritePtr s, int32_t cw, int32_t ch, OptI w, OptI h, OptB alt, OptI c1, OptI c2) {
        return overlay(s, cw, ch, w.value_or(-1), h.value_or(-1), alt.value_or(true),
                       c1.value_or(static_cast<int32_t>(0x88E7E6E6u)), c2.value_or(static_cast<int32_t>(0x88D9D5D5u)));
    });
}
