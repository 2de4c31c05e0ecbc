/*
 * Holds the tile sizes, counts, colours and rounding rules as public fields, which resize hands
 * back to makeTiles; changing a field alone does not redraw the sprite.
 */
#pragma once
// A toolkit sprite showing a small two-colour pattern of square tiles, one pixel per tile scaled up.

#include "engine/addons/ui/PxUISprite.h"

class PxUITileTest : public PxUISprite {
    RT_CLASS(PxUITileTest)

public:
    PxUITileTest(double x, double y, int32_t tileWidth, int32_t tileHeight, int32_t tilesWide, int32_t tilesTall,
                 int32_t color1 = 0x808080, int32_t color2 = 0xC4C4C4, bool floorToEven = false);

    void makeTiles(int32_t tileWidth, int32_t tileHeight, int32_t tilesWide, int32_t tilesTall,
                   int32_t color1 = static_cast<int32_t>(0xFF808080u),
                   int32_t color2 = static_cast<int32_t>(0xFFC4C4C4u));
    PxPointPtr constrain(double width, double height) const;
    void resize(double width, double height) override;
    int32_t get_widthInTiles() const { return _tilesWide; }
    int32_t get_heightInTiles() const { return _tilesTall; }

    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t _tilesWide = 2;
    int32_t _tilesTall = 2;
    int32_t _color1 = 0;
    int32_t _color2 = 0;
    bool floorToEven = false;
    // Above 0, constrain cuts the tile side down to a multiple of this; -1 or 0 turns that step
    // off.
    int32_t baseTileSize = -1;
};
