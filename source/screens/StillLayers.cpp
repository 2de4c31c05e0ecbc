/*
 * Bakes a row of matching image sprites into one bitmap and decides, at each layer's draw, whether
 * that bitmap may stand in for them. flatten checks the layers, measures their joint rectangle,
 * paints them into the picture and records a Look of each. From then on a layer's draw goes
 * through the stack, which compares fresh Looks with the recorded ones. The layers own the stack
 * by shared pointer while the stack holds them weakly, so no ownership cycle forms.
 */
#include "source/screens/StillLayers.h"

#include "engine/graphics/frames/PxFrame.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Matrix.h"

#include <algorithm>
#include <cmath>

namespace {

// The layer's drawn rectangle with no camera scroll: where PxSprite's matrix puts its frame
// (from its position, floored to whole units unless it asks for fractions).
struct Placed {
    double x, y, w, h;
};
// Scaling happens about the origin, so the corner shifts by origin * (1 - scale). With x 100, no
// offset, origin 50, scale 2 and an image 100 wide, the left edge is 100 + 50 * (1 - 2) = 50 and
// the width 200, which keeps the centre at 150.
Placed placed(const PxSprite& s, const platform::BitmapData& pixels) {
    const double x = s.pixelPerfectPosition ? std::floor(s.x) : s.x, y = s.pixelPerfectPosition ? std::floor(s.y) : s.y;
    return {x - s.offset->x + s.origin->x * (1 - s.scale->x), y - s.offset->y + s.origin->y * (1 - s.scale->y),
            pixels.width() * s.scale->x, pixels.height() * s.scale->y};
}

// A sprite showing a whole image as it is: what a picture of it can hold.
bool plainImage(const PxSprite& s) {
    const auto pixels = s.get_pixels();
    const PxFrame* f = s._frame.get();
    if (!pixels || !pixels->valid() || !f || !f->frame || f->angle != 0 || f->flipX || f->flipY) return false;
    // The frame must cover the entire bitmap, because flatten paints the whole bitmap and not a
    // part of it.
    if (f->frame->x != 0 || f->frame->y != 0 || f->frame->width != pixels->width() || f->frame->height != pixels->height())
        return false;
    if (f->offset && (f->offset->x != 0 || f->offset->y != 0)) return false;
    const bool tinted = s.colorTransform && !s.colorTransform->isIdentity();
    return s.visible && s.exists && s.alpha == 1 && s.angle == 0 && !s.flipX && !s.flipY && !tinted && !s.blend &&
           !s.shader && !s.clipRect && s.scale->x > 0 && s.scale->y > 0 && std::isfinite(s.x) && std::isfinite(s.y);
}

}  // namespace

void StillLayer::draw() {
    if (stack_) stack_->draw(*this);
    else PxSprite::draw();
}

// Moving the pointer out first leaves this layer without a stack. The others keep theirs, but with
// the picture gone current() is false and they draw themselves.
void StillLayer::destroy() {
    // The picture holds its graphic in use: it goes with the first layer destroyed.
    if (auto stack = std::move(stack_)) stack->release();
    PxSprite::destroy();
}

// Pointers are kept only to be compared, never followed. The version tells apart two states of the
// same bitmap, which the pointer alone would not.
StillLayers::Look StillLayers::lookOf(const PxSprite& s) {
    Look k;
    k.sprite = &s;
    const auto pixels = s.get_pixels();
    k.pixels = pixels.get();
    k.version = pixels ? pixels->version() : 0;
    k.frame = s._frame.get();
    k.cameras = s._cameras.get();
    k.x = s.x;
    k.y = s.y;
    k.offsetX = s.offset->x;
    k.offsetY = s.offset->y;
    k.originX = s.origin->x;
    k.originY = s.origin->y;
    k.scaleX = s.scale->x;
    k.scaleY = s.scale->y;
    k.scrollX = s.scrollFactor->x;
    k.scrollY = s.scrollFactor->y;
    k.angle = s.angle;
    k.alpha = s.alpha;
    k.color = s.color;
    k.visible = s.visible;
    k.exists = s.exists;
    k.antialiasing = s.antialiasing;
    k.flipX = s.flipX;
    k.flipY = s.flipY;
    k.wholePosition = s.pixelPerfectPosition;
    k.blend = s.blend.has_value();
    k.shader = s.shader != nullptr;
    k.clip = s.clipRect != nullptr;
    k.tint = s.colorTransform && !s.colorTransform->isIdentity();
    return k;
}

std::shared_ptr<StillLayers> StillLayers::flatten(const std::vector<std::shared_ptr<StillLayer>>& layers) {
    if (layers.size() < 2) return nullptr;
    const StillLayer& first = *layers.front();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const StillLayer& s = *layers[i];
        if (!plainImage(s) || s.scrollFactor->x != first.scrollFactor->x || s.scrollFactor->y != first.scrollFactor->y ||
            s._cameras != first._cameras || s.antialiasing != first.antialiasing)
            return nullptr;
        const Placed p = placed(s, *s.get_pixels());
        x0 = i ? std::min(x0, p.x) : p.x;
        y0 = i ? std::min(y0, p.y) : p.y;
        x1 = i ? std::max(x1, p.x + p.w) : p.x + p.w;
        y1 = i ? std::max(y1, p.y + p.h) : p.y + p.h;
    }
    // Whole world units: the picture's texels fall on the grid the camera draws the world on.
    x0 = std::floor(x0);
    // Rounding outward keeps partly covered edges: a span from -10.5 to 100.2 becomes -11 to 101,
    // so 112 wide. The negated test below also turns away a NaN size.
    y0 = std::floor(y0);
    const double w = std::ceil(x1) - x0, h = std::ceil(y1) - y0;
    if (!(w >= 1 && h >= 1) || w * h > static_cast<double>(kMaxTexels)) return nullptr;

    auto picture = std::make_shared<platform::BitmapData>(static_cast<int>(w), static_cast<int>(h), true, 0);
    if (!picture->valid()) return nullptr;
    for (const auto& layer : layers) {
        const auto pixels = layer->get_pixels();
        const Placed p = placed(*layer, *pixels);
        // Scales the image and moves it from world units into the picture, whose top left corner
        // is (x0, y0).
        const platform::Matrix m(layer->scale->x, 0, 0, layer->scale->y, p.x - x0, p.y - y0);
        picture->draw(*pixels, &m, nullptr, platform::BlendMode::NORMAL, nullptr, layer->antialiasing);
    }

    auto stack = std::shared_ptr<StillLayers>(new StillLayers());
    auto sprite = std::make_shared<PxSprite>(x0, y0);
    sprite->loadGraphic(picture);
    sprite->scrollFactor->set(first.scrollFactor->x, first.scrollFactor->y);
    sprite->set_cameras(first._cameras);
    sprite->set_antialiasing(first.antialiasing);
    picture->prepareTexture();
    stack->picture_ = std::move(sprite);
    // layers_ and looks_ are filled together, so one index serves both; current() relies on that.
    for (const auto& layer : layers) {
        stack->layers_.push_back(layer);
        stack->looks_.push_back(lookOf(*layer));
        layer->stack_ = stack;
    }
    return stack;
}

bool StillLayers::current() const {
    if (!picture_) return false;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const auto layer = layers_[i].lock();
        if (!layer || !(lookOf(*layer) == looks_[i])) return false;
    }
    return true;
}

// The check is repeated for each layer. The fallback names PxSprite::draw outright, since the
// layer's own draw would come straight back here.
void StillLayers::draw(StillLayer& layer) {
    if (!current()) {
        layer.PxSprite::draw();
        return;
    }
    // The group draws the layers in a row: the picture goes where the first one was.
    if (!layers_.empty() && layers_.front().lock().get() == &layer) picture_->draw();
}

// May be called more than once: after the first call there is no picture left to destroy.
void StillLayers::release() {
    if (picture_) picture_->destroy();
    picture_ = nullptr;
}
