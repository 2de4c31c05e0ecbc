#include "engine/addons/transition/GraphicTransTileDiamond.h"

#include "engine/addons/transition/TransitionTileStrip.h"
#include "engine/system/PxAssets.h"

#include <memory>
#include <vector>

std::string GraphicTransTileDiamond::resourceName = "__ASSET__:bitmap_engine_addons_transition_GraphicTransTileDiamond";

namespace {
const rt::ClassInfo* const registered = GraphicTransTileDiamond::bitmapClass();
}

GraphicTransTileDiamond::GraphicTransTileDiamond(int, int, bool, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    std::vector<uint32_t> copy = TransitionTileStrip::pixels(TileShape::DIAMOND);
    adoptPixels(TransitionTileStrip::WIDTH, TransitionTileStrip::FRAME, std::move(copy));
}

const rt::ClassInfo* GraphicTransTileDiamond::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransTileDiamond), "engine.addons.transition.GraphicTransTileDiamond",
                                      [] { return std::make_shared<GraphicTransTileDiamond>(); });
    return cls;
}
