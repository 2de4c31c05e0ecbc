/*
 * Ties a display object to one Graphics that is made in the constructor and kept until
 * destruction, so the accessors can rely on it.
 */
#pragma once
// A non-interactive object with a vector/batched drawing surface.

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

class Shape : public DisplayObject {
public:
    Shape();
    ~Shape() override;
    static std::shared_ptr<Shape> create() { return std::make_shared<Shape>(); }

    // The reference is good only while the shape lives.
    Graphics& graphics() const { return *graphics_; }
    Graphics* contentGraphics() const override { return graphics_.get(); }
    bool contentBounds(Rectangle& out) const override;
    bool hitContent(double lx, double ly, bool shapeFlag) const override;

private:
    std::unique_ptr<Graphics> graphics_;
};

using ShapePtr = std::shared_ptr<Shape>;

} // namespace platform
