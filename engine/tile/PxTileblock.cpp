/*
 * Fills a sprite's own picture with tiles stamped from a second sprite that serves as a brush.
 * loadTiles cuts a graphic into tile frames and hands them to loadFrames, which sets up the brush,
 * fits the block to whole tiles and stamps a random frame into each cell that the draw does not
 * leave empty. setTile later stamps single cells with the same brush, so it has an effect only
 * after a load.
 */
#include "engine/tile/PxTileblock.h"

#include "engine/util/PxSpriteUtil.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/PxDestroyUtil.h"
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <cmath>

PxTileblock::PxTileblock(int32_t px, int32_t py, int32_t pwidth, int32_t pheight) : PxSprite(px, py) {
    makeGraphic(pwidth, pheight, 0, true);
    set_active(false);
    set_immovable(true);
    set_moves(false);
}

// The brush belongs to the block and goes before the base sprite's state. With tileSprite null, a
// later setTile returns at once.
void PxTileblock::destroy() {
    tileSprite = PxDestroyUtil::destroy(tileSprite);
    tileSprite = nullptr;
    PxSprite::destroy();
}

PxTileblock& PxTileblock::loadTiles(const PxGraphicAsset& tileGraphic, int32_t tileWidth, int32_t tileHeight,
                                    int32_t empties) {
    if (tileGraphic.isNull()) return *this;
    const PxGraphicPtr graph = PxG::bitmap().add(tileGraphic);
    if (!graph) return *this;
    if (tileWidth == 0) tileWidth = std::min(graph->width, graph->height);
    // Uses the width settled just above, so the order matters: a 64 x 16 sheet with no sizes gives
    // 16 x 16 tiles, and a given width of 8 gives 8 x 8.
    if (tileHeight == 0) tileHeight = std::min(tileWidth, graph->height);
    return loadFrames(PxTileFrames::fromGraphic(graph, PxPoint::get(tileWidth, tileHeight)), empties);
}

PxTileblock& PxTileblock::loadFrames(const std::shared_ptr<PxTileFrames>& tileFrames, int32_t empties) {
    if (!tileFrames) return *this;
    // The brush is kept between loads; a second load only swaps its frames.
    if (!tileSprite) tileSprite = std::make_shared<PxSprite>();
    tileSprite->set_frames(tileFrames);
    const double brushWidth = tileSprite->get_width(), brushHeight = tileSprite->get_height();
    const int32_t tileWidth = int32_t(brushWidth), tileHeight = int32_t(brushHeight);
    // A tile smaller than a pixel would leave no whole cell to fill.
    if (tileWidth < 1 || tileHeight < 1) return *this;
    // Summed as double, so a huge empties cannot overflow int32_t. With 4 frames and empties 1 the
    // total is 5, and a draw up to 0.2 leaves its cell blank.
    const double total = double(tileSprite->numFrames) + empties;

    double w = get_width(), h = get_height();
    bool resized = false;
    // A size that is no multiple rounds up: 100 pixels with 16-pixel tiles become (6 + 1) * 16 =
    // 112, while 96 stays.
    if (std::fmod(w, brushWidth) != 0) {
        w = (std::trunc(w / tileWidth) + 1) * tileWidth;
        resized = true;
    }
    if (std::fmod(h, brushHeight) != 0) {
        h = (std::trunc(h / tileHeight) + 1) * tileHeight;
        resized = true;
    }
    if (resized) {
        makeGraphic(int32_t(w), int32_t(h), 0, true);
    } else if (auto self = std::static_pointer_cast<PxSprite>(weak_from_this().lock())) {
        // The size already fits and the old picture is kept, so it must be cleared, or tiles of an
        // earlier load would show through the empty cells.
        PxSpriteUtil::fill(self, 0);
        dirty = true;
    } else if (const BitmapDataPtr pixels = get_pixels()) {
        pixels->fillRect(pixels->rect(), 0);  // still being made: no shared owner yet
        dirty = true;
    }

    const int32_t columns = int32_t(std::trunc(w / tileWidth));
    const int32_t rows = int32_t(std::trunc(h / tileHeight));
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            if (PxG::random->float_() * total <= empties) continue;
            tileSprite->animation->randomFrame();
            tileSprite->drawFrame();
            stamp(tileSprite, column * tileWidth, row * tileHeight);
        }
    }
    dirty = true;
    return *this;
}

void PxTileblock::setTile(int32_t px, int32_t py, int32_t frameIndex) {
    if (!tileSprite) return;
    tileSprite->animation->set_frameIndex(frameIndex);
    stamp(tileSprite, px * int32_t(tileSprite->get_width()), py * int32_t(tileSprite->get_height()));
    dirty = true;
}

RT_REGISTER_CLASS(PxTileblock)

void PxTileblock::describe(rt::ClassBuilder<PxTileblock>& c) {
    c.name("engine.tile.PxTileblock").parent<PxSprite>();
    c.constructor<int32_t, int32_t, int32_t, int32_t>({"x", "y", "width", "height"}, {0, 0, 0, 0});
    c.field("tileSprite", &PxTileblock::tileSprite);
    c.method("loadTiles", [](PxTileblock& b, rt::Dynamic graphic, int32_t tw, int32_t th, int32_t empties) {
        b.loadTiles(PxGraphicAsset::fromDynamic(graphic), tw, th, empties);
        // shared_from_this needs a shared owner, which a block still under construction does not
        // have.
        return std::static_pointer_cast<PxTileblock>(b.shared_from_this());
    });
    c.method("setTile", [](PxTileblock& b, int32_t x, int32_t y, int32_t frame) { b.setTile(x, y, frame); });
}
