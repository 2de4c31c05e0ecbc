/*
 * Joins a container of children to a drawing surface that the sprite owns from construction to
 * destruction. Bounds of the content come from that surface alone, while hit tests also consult
 * the container base.
 */
#pragma once
// A container with its own vector/batched drawing surface.

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace platform {

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;
    static std::shared_ptr<Sprite> create() { return std::make_shared<Sprite>(); }

    Graphics& graphics() const { return *graphics_; }
    bool buttonMode() const { return buttonMode_; }
    // This and the hand cursor setter only store a flag; no event is sent.
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }

    Graphics* contentGraphics() const override { return graphics_.get(); }
    bool contentBounds(Rectangle& out) const override;
    bool hitContent(double lx, double ly, bool shapeFlag) const override;

private:
    std::unique_ptr<Graphics> graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace platform
