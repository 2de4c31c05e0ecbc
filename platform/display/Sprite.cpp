/*
 * Combines the sprite's own drawing with what its container base offers.
 */
#include "platform/display/Sprite.h"

#include "platform/display/Graphics.h"

namespace platform {

Sprite::Sprite() : graphics_(std::make_unique<Graphics>()) {}
Sprite::~Sprite() = default;

bool Sprite::contentBounds(Rectangle& out) const { return graphics_->bounds(out); }

bool Sprite::hitContent(double lx, double ly, bool shapeFlag) const {
    // The container's test runs only when the sprite's own drawing misses, in either mode.
    if (shapeFlag ? graphics_->hitTest(lx, ly) : DisplayObject::hitContent(lx, ly, false)) return true;
    return DisplayObjectContainer::hitContent(lx, ly, shapeFlag);
}

} // namespace platform
