/*
 * Registers the square strip once, when the constant at the end is initialised, and returns the
 * stored class info on later calls.
 */
#include "engine/addons/transition/GraphicTransTileSquare.h"

std::string GraphicTransTileSquare::resourceName = "__ASSET__:bitmap_engine_addons_transition_GraphicTransTileSquare";

const rt::ClassInfo* GraphicTransTileSquare::bitmapClass() {
    static const rt::ClassInfo* const cls =
        registerStrip<GraphicTransTileSquare>("engine.addons.transition.GraphicTransTileSquare");
    return cls;
}

namespace {
const rt::ClassInfo* const registeredGraphicTransTileSquare = GraphicTransTileSquare::bitmapClass();
}
