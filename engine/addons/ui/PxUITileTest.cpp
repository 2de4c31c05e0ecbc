/*
 * Draws a two-colour pattern into a tiny bitmap and enlarges the sprite until each pixel has the
 * size of a tile. makeTiles does the work and asks constrain for the tile side; the constructor
 * and resize both end in it, passing on the tile settings.
 */
#include "engine/addons/ui/PxUITileTest.h"

#include "platform/display/BitmapData.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PxUITileTest)

namespace {
// At least one tile each way: the tile size is divided by the counts.
int32_t tileCount(int32_t n) { return std::clamp(n, 1, platform::BitmapData::kMaxSide); }
}  // namespace

PxUITileTest::PxUITileTest(double x, double y, int32_t tw, int32_t th, int32_t wide, int32_t tall, int32_t c1,
                           int32_t c2, bool toEven)
    : PxUISprite(x, y) {
    // The fields come before makeTiles because constrain reads the tile counts and floorToEven
    // from them, not from arguments.
    tileWidth = tw;
    tileHeight = th;
    _tilesWide = tileCount(wide);
    _tilesTall = tileCount(tall);
    _color1 = c1;
    _color2 = c2;
    floorToEven = toEven;
    makeTiles(tw, th, wide, tall, c1, c2);
}

// Gives the side of the largest whole square tile with which all columns and rows fit the box. For
// 95 by 64 and 3 by 2 tiles that is min(31, 32) = 31; floorToEven makes it 30, and a baseTileSize
// of 8 then makes it 24. A side below baseTileSize ends as 0.
PxPointPtr PxUITileTest::constrain(double width, double height) const {
    int32_t size = std::min(rt::toInt(std::trunc(width / _tilesWide)), rt::toInt(std::trunc(height / _tilesTall)));
    if (floorToEven && size > 0 && size % 2 == 1) size -= 1;
    if (baseTileSize > 0) size = (size / baseTileSize) * baseTileSize;
    return std::make_shared<PxPoint>(size, size);
}

void PxUITileTest::makeTiles(int32_t tw, int32_t th, int32_t wide, int32_t tall, int32_t color1, int32_t color2) {
    wide = tileCount(wide);
    tall = tileCount(tall);
    // constrain divides by the same stored counts, so they cancel out: the side comes from the
    // smaller of tw and th, then the rounding rules apply.
    auto size = constrain(double(tw) * _tilesWide, double(th) * _tilesTall);
    const double sx = std::trunc(size->x), sy = std::trunc(size->y);
    makeGraphic(wide, tall, color1);
    auto bitmap = get_pixels();
    if (bitmap) {
        int counter = 0;
        for (int32_t cx = 0; cx < wide; ++cx) {
            for (int32_t cy = 0; cy < tall; ++cy) {
                if (counter % 2 == 0) bitmap->setPixel(cx, cy, uint32_t(color2));
                ++counter;
            }
            if (wide % 2 == 1) ++counter;
        }
        set_pixels(bitmap);
    }
    scale->set(sx, sy);
    updateHitbox();
}

// Draws again from the stored fields, which is how a changed tileWidth, colour or baseTileSize
// takes effect; the requested box plays no part.
void PxUITileTest::resize(double, double) { makeTiles(tileWidth, tileHeight, _tilesWide, _tilesTall, _color1, _color2); }

void PxUITileTest::describe(rt::ClassBuilder<PxUITileTest>& c) {
    c.name("engine.addons.ui.PxUITileTest").parent<PxUISprite>();
    c.constructor<double, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool>(
        {"x", "y", "tileWidth", "tileHeight", "tilesWide", "tilesTall", "color1", "color2", "floorToEven"},
        {0x808080, 0xC4C4C4, false});
    c.property("widthInTiles", &PxUITileTest::get_widthInTiles);
    c.property("heightInTiles", &PxUITileTest::get_heightInTiles);
    c.field("tileWidth", &PxUITileTest::tileWidth);
    c.field("tileHeight", &PxUITileTest::tileHeight);
    c.field("_tilesWide", &PxUITileTest::_tilesWide);
    c.field("_tilesTall", &PxUITileTest::_tilesTall);
    c.field("_color1", &PxUITileTest::_color1);
    c.field("_color2", &PxUITileTest::_color2);
    c.field("floorToEven", &PxUITileTest::floorToEven);
    c.field("baseTileSize", &PxUITileTest::baseTileSize);
    c.method("makeTiles", &PxUITileTest::makeTiles);
    c.method("constrain", &PxUITileTest::constrain);
    c.method("get_widthInTiles", &PxUITileTest::get_widthInTiles);
    c.method("get_heightInTiles", &PxUITileTest::get_heightInTiles);
}
