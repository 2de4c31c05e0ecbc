#include "engine/addons/transition/GraphicTransTileSquare.h"

#include "engine/addons/transition/TransitionTileStrip.h"
#include "engine/system/PxAssets.h"

#include <memory>
#include <vector>

std::string GraphicTransTileSquare::resourceName = "__ASSET__:bitmap_engine_addons_transition_GraphicTransTileSquare";

namespace {
const rt::ClassInfo* const registered = GraphicTransTileSquare::bitmapClass();
}

GraphicTransTileSquare::GraphicTransTileSquare(int, int, bool, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    std::vector<uint32_t> copy = TransitionTileStrip::pixels(TileShape::SQUARE);
    adoptPixels(TransitionTileStrip::WIDTH, TransitionTileStrip::FRAME, std::move(copy));
}

const rt::ClassInfo* GraphicTransTileSquare::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransTileSquare), "engine.addons.transition.GraphicTransTileSquare",
                                      [] { return std::make_shared<GraphicTransTileSquare>(); });
    return cls;
}
