#pragma once
// A grid of equal tiles cut from a graphic, a region of it or one frame of another collection;
// also one-row collections of existing frames and several tile sets packed into one image.
//
// The collection keeps its own copies of the region, tile size and spacing it is given (the
// caller's values are floored in place as well), so destroying it never hands a shared value
// back to a pool. Frames borrowed from another collection are not destroyed with it.

#include "engine/graphics/PxGraphicAsset.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFramesCollection.h"

#include <string>
#include <vector>

class PxTileFrames;
using PxTileFramesPtr = std::shared_ptr<PxTileFrames>;

class PxTileFrames : public PxFramesCollection {
    RT_CLASS(PxTileFrames)

public:
    explicit PxTileFrames(const PxGraphicPtr& parent = nullptr, PxPointPtr border = nullptr);

    static PxTileFramesPtr fromGraphic(const PxGraphicPtr& graphic, const PxPointPtr& tileSize,
                                       const PxRectPtr& region = nullptr, const PxPointPtr& tileSpacing = nullptr);
    static PxTileFramesPtr fromRectangle(const PxGraphicAsset& source, const PxPointPtr& tileSize,
                                         const PxRectPtr& region = nullptr, const PxPointPtr& tileSpacing = nullptr);
    static PxTileFramesPtr fromFrame(const PxFramePtr& frame, const PxPointPtr& tileSize,
                                     const PxPointPtr& tileSpacing = nullptr);
    static PxTileFramesPtr fromFrames(const std::vector<PxFramePtr>& frames);
    // Tiles of a copy of the source with spacing between tiles and each tile's edge pixels
    // repeated outward by border (no bleeding of neighbours when scaled); the copy is cached.
    static PxTileFramesPtr fromBitmapAddSpacesAndBorders(const PxGraphicAsset& source, const PxPointPtr& tileSize,
                                                         const PxPointPtr& tileSpacing,
                                                         const PxPointPtr& tileBorder = nullptr,
                                                         const PxRectPtr& region = nullptr);
    static PxTileFramesPtr fromFrameAddSpacesAndBorders(const PxFramePtr& frame, const PxPointPtr& tileSize,
                                                        const PxPointPtr& tileSpacing,
                                                        const PxPointPtr& tileBorder = nullptr);
    static PxTileFramesPtr fromAtlasByPrefix(const PxAtlasFramesPtr& atlas, const std::string& prefix);
    static PxTileFramesPtr combineTileFrames(const std::vector<PxTileFramesPtr>& tileSets,
                                             const PxPointPtr& spacing = nullptr, const PxPointPtr& border = nullptr);
    static PxTileFramesPtr combineTileSets(const std::vector<PxGraphicAsset>& sources, const PxPointPtr& tileSize,
                                           const PxPointPtr& spacing = nullptr, const PxPointPtr& border = nullptr);
    static PxTileFramesPtr findFrame(const PxGraphicPtr& graphic, const PxPointPtr& tileSize,
                                     const PxRectPtr& region = nullptr, const PxFramePtr& atlasFrame = nullptr,
                                     const PxPointPtr& tileSpacing = nullptr, const PxPointPtr& border = nullptr);

    bool equals(const PxPointPtr& tileSize, const PxRectPtr& region = nullptr, const PxFramePtr& atlasFrame = nullptr,
                const PxPointPtr& tileSpacing = nullptr, const PxPointPtr& border = nullptr) const;
    PxFramePtr getByTilePosition(int column, int row) const;
    PxFramesCollectionPtr addBorder(const PxPointPtr& border) override;
    void destroy() override;

    PxFramePtr atlasFrame;
    PxRectPtr region;
    PxPointPtr tileSize;
    PxPointPtr tileSpacing;
    int numRows = 0;
    int numCols = 0;
    // False when the frames belong to another collection (fromFrames, fromAtlasByPrefix).
    bool ownsFrames = true;
};
