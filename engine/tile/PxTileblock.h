#pragma once
// A solid, motionless sprite whose picture is filled with tiles picked at random from a tile
// sheet, with an adjustable share of empty cells: quick walls and floors. Without tiles it is a
// transparent solid (camera walls are made that way).

#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphicAsset.h"

#include <cstdint>
#include <memory>

class PxTileFrames;
class PxTileblock;
using PxTileblockPtr = std::shared_ptr<PxTileblock>;

class PxTileblock : public PxSprite {
    RT_CLASS(PxTileblock)

public:
    PxTileblock(int32_t x = 0, int32_t y = 0, int32_t width = 0, int32_t height = 0);

    void destroy() override;

    // A tile size of 0 takes the sheet's smaller side (the height then at most the width).
    PxTileblock& loadTiles(const PxGraphicAsset& tileGraphic, int32_t tileWidth = 0, int32_t tileHeight = 0,
                           int32_t empties = 0);
    // Each cell shows a tile with the chance frames / (frames + empties). The block grows to
    // whole tiles.
    PxTileblock& loadFrames(const std::shared_ptr<PxTileFrames>& tileFrames, int32_t empties = 0);
    // Stamps one frame at a cell (cell coordinates); nothing before tiles are loaded.
    void setTile(int32_t x, int32_t y, int32_t frameIndex);

    // The brush holding the tile frames; none until tiles are loaded.
    PxSpritePtr tileSprite;
};
