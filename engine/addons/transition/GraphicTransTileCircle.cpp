#include "engine/addons/transition/GraphicTransTileCircle.h"

#include "engine/addons/transition/TransitionTileStrip.h"
#include "engine/system/PxAssets.h"

#include <memory>
#include <vector>

std::string GraphicTransTileCircle::resourceName = "__ASSET__:bitmap_engine_addons_transition_GraphicTransTileCircle";

namespace {
const rt::ClassInfo* const registered = GraphicTransTileCircle::bitmapClass();
}

GraphicTransTileCircle::GraphicTransTileCircle(int, int, bool, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    std::vector<uint32_t> copy = TransitionTileStrip::pixels(TileShape::CIRCLE);
    adoptPixels(TransitionTileStrip::WIDTH, TransitionTileStrip::FRAME, std::move(copy));
}

const rt::ClassInfo* GraphicTransTileCircle::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransTileCircle), "engine.addons.transition.GraphicTransTileCircle",
                                      [] { return std::make_shared<GraphicTransTileCircle>(); });
    return cls;
}
