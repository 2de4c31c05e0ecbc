/*
 * Registers the circle strip as a bitmap class during static initialisation; the function's static
 * makes repeated calls return the same class info.
 */
#include "engine/addons/transition/GraphicTransTileCircle.h"

std::string GraphicTransTileCircle::resourceName = "__ASSET__:bitmap_engine_addons_transition_GraphicTransTileCircle";

const rt::ClassInfo* GraphicTransTileCircle::bitmapClass() {
    static const rt::ClassInfo* const cls =
        registerStrip<GraphicTransTileCircle>("engine.addons.transition.GraphicTransTileCircle");
    return cls;
}

namespace {
const rt::ClassInfo* const registeredCircle = GraphicTransTileCircle::bitmapClass();
}
