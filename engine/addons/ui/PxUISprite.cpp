/*
 * A sprite that is resized by loading a newly scaled image, not by stretching the one it shows.
 * loadGraphic() records the key of the source image, and resize() asks for a scaled version of
 * that key, so repeated resizes start from the source and do not build on each other. An optional
 * ratio corrects the requested size first, and an optional anchor point then shifts the position.
 */
#include "engine/addons/ui/PxUISprite.h"

#include "engine/util/PxFactoryArgs.h"
#include "engine/addons/ui/U.h"
#include "engine/graphics/PxGraphic.h"

#include <cmath>
#include <span>

RT_REGISTER_CLASS(PxUISprite)

PxUISprite::PxUISprite(double x, double y, const PxGraphicAsset& simpleGraphic)
    : PxUIWidgetFace<PxSprite>(x, y, simpleGraphic) {}

void PxUISprite::destroy() {
    ptr_owner = {};
    PxSprite::destroy();
}

PxSprite& PxUISprite::loadGraphic(const PxGraphicAsset& graphic, bool animated, int32_t frameWidth,
                                  int32_t frameHeight, bool unique, Key key) {
    PxSprite::loadGraphic(graphic, animated, frameWidth, frameHeight, unique, key);
    // The assets key is preferred, then the graphic's own key. With neither, the stored key is
    // empty and resize() loads no image.
    if (this->graphic) _originalKey = this->graphic->assetsKey.value_or(this->graphic->key.value_or(""));
    return *this;
}

PxSprite& PxUISprite::loadFromScaledGraphic(const PxGraphicAsset& graphic, bool animated, int32_t frameWidth,
                                            int32_t frameHeight, bool unique, Key key) {
    // Goes straight to the base class so that _originalKey keeps naming the source image, not the
    // scaled one.
    return PxSprite::loadGraphic(graphic, animated, frameWidth, frameHeight, unique, key);
}

PxSprite& PxUISprite::loadGraphicAtScale(const PxGraphicAsset& graphic, double width, double height) {
    // Must come first: it records the key that resize() scales from.
    loadGraphic(graphic);
    resize(width, height);
    return *this;
}

void PxUISprite::recycle(const rt::Dynamic&) { recycled = true; }

void PxUISprite::resize(double w, double h) {
    const double oldWidth = get_width(), oldHeight = get_height();
    // The ratio is width over height, and zero or less turns it off. For 100 by 100 at ratio 2,
    // RESIZE_RATIO_Y makes the height 50; any other axis setting makes the width 200.
    if (resize_ratio > 0 && std::abs(w / h - resize_ratio) > 0.0001) {
        if (resize_ratio_axis == RESIZE_RATIO_Y)
            h = w / resize_ratio;
        else
            w = h * resize_ratio;
    }
    if (!_originalKey.empty()) {
        auto key = U::loadScaledImage(_originalKey, w, h);
        // The base load leaves _originalKey alone. If no scaled image comes back, the current
        // graphic stays.
        if (key && !key->empty()) PxSprite::loadGraphic(*key);
    }
    keepResizePoint(oldWidth, oldHeight);
}

// Works from the size actually reached, not the one requested. Growing from 100 to 140 wide with a
// point x of 0.5 moves the sprite 20 to the left, which keeps its middle in place; 0 keeps the
// left edge and 1 the right.
void PxUISprite::keepResizePoint(double oldWidth, double oldHeight) {
    if (!resize_point) return;
    const double dw = get_width() - oldWidth, dh = get_height() - oldHeight;
    set_x(x - dw * resize_point->x);
    set_y(y - dh * resize_point->y);
}

double PxUISprite::set_resize_ratio(double value) { return resize_ratio = value; }

PxPointPtr PxUISprite::set_resize_point(const PxPointPtr& point) {
    // Takes the coordinates, not the caller's point, so the caller may go on using its own. Null
    // leaves the present anchor in place, so it cannot be cleared this way.
    if (point) resize_point = PxPoint::get(point->x, point->y);
    return resize_point;
}

void PxUISprite::describe(rt::ClassBuilder<PxUISprite>& c) {
    c.name("engine.addons.ui.PxUISprite").parent<PxSprite>();
    c.factory({"x", "y", "simpleGraphic"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<PxUISprite>(argOr(args, 0, 0.0), argOr(args, 1, 0.0),
                                            PxGraphicAsset::fromDynamic(argOr<rt::Dynamic>(args, 2, {})));
    });
    c.field<bool>("broadcastToPxUI", &PxUISprite::broadcastToPxUI);
    c.field<std::optional<std::string>>("name", &PxUISprite::name);
    c.field("ptr_owner", &PxUISprite::ptr_owner);
    c.field("recycled", &PxUISprite::recycled);
    c.property("resize_ratio", &PxUISprite::resize_ratio, &PxUISprite::set_resize_ratio);
    c.field("resize_ratio_axis", &PxUISprite::resize_ratio_axis);
    c.property("resize_point", &PxUISprite::resize_point, &PxUISprite::set_resize_point);
    c.field("_originalKey", &PxUISprite::_originalKey);
    c.constant("RESIZE_RATIO_X", RESIZE_RATIO_X);
    c.constant("RESIZE_RATIO_Y", RESIZE_RATIO_Y);
    c.constant("RESIZE_RATIO_UNKNOWN", RESIZE_RATIO_UNKNOWN);
    c.method("resize", &PxUISprite::resize);
    c.method("recycle", &PxUISprite::recycle);
    c.method("set_resize_ratio", &PxUISprite::set_resize_ratio);
    c.method("set_resize_point", &PxUISprite::set_resize_point);
    c.method("loadGraphicAtScale", [](PxUISprite& s, rt::Dynamic g, double w, double h) {
        s.loadGraphicAtScale(PxGraphicAsset::fromDynamic(g), w, h);
        return s.selfSprite();
    });
    c.method("loadFromScaledGraphic", [](PxUISprite& s, rt::Dynamic g, std::optional<bool> animated,
                                         std::optional<int32_t> fw, std::optional<int32_t> fh,
                                         std::optional<bool> unique, Key key) {
        // Arguments left out become false or 0 before the call.
        s.loadFromScaledGraphic(PxGraphicAsset::fromDynamic(g), animated.value_or(false), fw.value_or(0),
                                fh.value_or(0), unique.value_or(false), key);
        return s.selfSprite();
    });
}
