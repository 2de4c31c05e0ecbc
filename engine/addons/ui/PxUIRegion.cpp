/*
 * Makes a sprite from one transparent pixel and gives it its extent through set_width() and
 * set_height(), at construction and again in resize().
 */
#include "engine/addons/ui/PxUIRegion.h"

#include <algorithm>

RT_REGISTER_CLASS(PxUIRegion)

PxUIRegion::PxUIRegion(double x, double y, double width, double height) : PxUIWidgetFace<PxSprite>(x, y) {
    makeGraphic(1, 1, 0x00000000);
    // Sizes under 1 are raised to 1 here; resize() passes its values on unchanged.
    set_width(std::max(1.0, width));
    set_height(std::max(1.0, height));
}

void PxUIRegion::resize(double width, double height) {
    set_width(width);
    set_height(height);
}

void PxUIRegion::describe(rt::ClassBuilder<PxUIRegion>& c) {
    c.name("engine.addons.ui.PxUIRegion").parent<PxSprite>();
    c.constructor<double, double, double, double>({"x", "y", "width", "height"}, {0.0, 0.0, 16.0, 16.0});
    c.field<bool>("broadcastToPxUI", &PxUIRegion::broadcastToPxUI);
    c.field<std::optional<std::string>>("name", &PxUIRegion::name);
    c.method("resize", &PxUIRegion::resize);
}
