#pragma once
// Grid images: a bitmap of cells in two alternating colours, as a checkerboard or as stripes,
// made as a new sprite or painted over a sprite's own bitmap.

#include "engine/PxSprite.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGridOverlay : public rt::Object {
    RT_CLASS(PxGridOverlay)

public:
    PxGridOverlay() = delete;
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;

    // Null when the size is smaller than one cell (or a cell is smaller than a pixel).
    static PxSpritePtr create(int32_t cellWidth, int32_t cellHeight, int32_t width = -1, int32_t height = -1,
                              bool alternate = true, int32_t color1 = static_cast<int32_t>(0xFFE7E6E6u),
                              int32_t color2 = static_cast<int32_t>(0xFFD9D5D5u));
    static BitmapDataPtr createGrid(int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height,
                                    bool alternate, int32_t color1, int32_t color2);
    static PxSpritePtr overlay(const PxSpritePtr& sprite, int32_t cellWidth, int32_t cellHeight, int32_t width = -1,
                               int32_t height = -1, bool alternate = true,
                               int32_t color1 = static_cast<int32_t>(0x88E7E6E6u),
                               int32_t color2 = static_cast<int32_t>(0x88D9D5D5u));
};
