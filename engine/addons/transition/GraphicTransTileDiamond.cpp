/*
 * Makes the diamond strip available as a bitmap class, registered once during static
 * initialisation; bitmapClass() hands out that one class info afterwards.
 */
#include "engine/addons/transition/GraphicTransTileDiamond.h"

std::string GraphicTransTileDiamond::resourceName = "__ASSET__:bitmap_engine_addons_transition_GraphicTransTileDiamond";

const rt::ClassInfo* GraphicTransTileDiamond::bitmapClass() {
    static const rt::ClassInfo* const cls =
        registerStrip<GraphicTransTileDiamond>("engine.addons.transition.GraphicTransTileDiamond");
    return cls;
}

namespace {
const rt::ClassInfo* const registeredDiamond = GraphicTransTileDiamond::bitmapClass();
}
