/*
 * Hands bounds and precise hit tests to the Graphics the shape owns, and leaves the coarse hit
 * test to the DisplayObject base.
 */
#include "platform/display/Shape.h"

#include "platform/display/Graphics.h"

namespace platform {

Shape::Shape() : graphics_(std::make_unique<Graphics>()) {}
Shape::~Shape() = default;

bool Shape::contentBounds(Rectangle& out) const { return graphics_->bounds(out); }

bool Shape::hitContent(double lx, double ly, bool shapeFlag) const {
    return shapeFlag ? graphics_->hitTest(lx, ly) : DisplayObject::hitContent(lx, ly, false);
}

} // namespace platform
