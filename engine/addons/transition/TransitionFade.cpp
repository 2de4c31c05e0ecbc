/*
 * Covers or uncovers the screen with one sprite, either by fading its alpha or by sliding it along
 * one or both axes. The constructor builds the sprite for the description's direction; start works
 * out the start and end values for the same direction, puts the sprite at the start and gives the
 * end to a tween. The tween's completion leads through finishTween to the base class's delay and
 * callback. Sprite layout and tween values depend on each other: the solid part of the picture
 * must lie over the screen when the cover is complete.
 */
#include "engine/addons/transition/TransitionFade.h"

#include "engine/PxG.h"
#include "engine/addons/transition/EffectStatus.h"
#include "engine/addons/transition/GraphicDiagonalGradient.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxGradient.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Matrix.h"
#include "runtime/Num.h"

#include <cmath>

namespace {
enum class Sweep { NONE, HORIZONTAL, VERTICAL, DIAGONAL, INVALID };

// Sorts a direction by which components are non-zero; their size does not matter, so (5, 0) and
// (0.1, 0) are both HORIZONTAL. makeSprite and setTweenValues both use it, which keeps picture and
// movement matched.
Sweep sweepOf(double dx, double dy) {
    if (dx == 0 && dy == 0) return Sweep::NONE;
    if (std::abs(dx) > 0 && dy == 0) return Sweep::HORIZONTAL;
    if (dx == 0 && std::abs(dy) > 0) return Sweep::VERTICAL;
    if (std::abs(dx) > 0 && std::abs(dy) > 0) return Sweep::DIAGONAL;
    return Sweep::INVALID;  // NaN components
}

double dirX(const TransitionDataPtr& d) { return d && d->direction ? d->direction->x : 0; }
double dirY(const TransitionDataPtr& d) { return d && d->direction ? d->direction->y : 0; }

// Other names are ignored, which lets start pass tweenStr2 when only one property is tweened.
void setByName(PxSprite& s, const std::string& name, double v) {
    if (name == "alpha")
        s.set_alpha(v);
    else if (name == "x")
        s.set_x(v);
    else if (name == "y")
        s.set_y(v);
}

// Start and end of one swept axis: from off-screen before the region to over it (IN), or back.
// `far` is the share of the sprite's size left on screen when it leaves towards the low side.
void sweepValues(bool in, double d, double size, double screen, double far, double& start, double& end) {
    if (d > 0) {
        // With size 1280, IN runs from -1280 to 0 and leaves the sprite's low half over a 640 wide
        // screen; OUT runs back from 0 to -1280.
        start = in ? -size : 0;
        end = in ? 0 : -size;
    } else {
        // With size 1280, screen 640 and far 0.5, IN runs from 640 to -640, so the sprite's high
        // half ends over the screen; OUT is the reverse.
        start = in ? screen : -far * size;
        end = in ? -far * size : screen;
    }
}
}  // namespace

// The data must not be null: the region and colour are read from it without a test.
TransitionFade::TransitionFade(TransitionDataPtr data) : TransitionEffect(std::move(data)) {
    back = makeSprite(dirX(_data), dirY(_data), _data->region);
    add(back);
    // After adding: a member takes the group's scroll factor, and the cover must stay fixed.
    back->scrollFactor->set(0, 0);
}

PxSpritePtr TransitionFade::makeSprite(double dx, double dy, const PxRectPtr& region) {
    const double rx = region ? region->x : 0, ry = region ? region->y : 0;
    const double rw = region ? region->width : PxG::width, rh = region ? region->height : PxG::height;
    auto sprite = std::make_shared<PxSprite>(rx, ry);
    const int32_t color = _data->color;
    switch (sweepOf(dx, dy)) {
        case Sweep::NONE: sprite->makeGraphic(rt::toInt(rw), rt::toInt(rh), color); break;
        case Sweep::VERTICAL:
        case Sweep::HORIZONTAL: {
            // The sprite is twice the region long, half solid and half gradient, and one pixel
            // thick until it is scaled.
            const bool vertical = sweepOf(dx, dy) == Sweep::VERTICAL;
            // Its own bitmap: the gradient is painted into it, which must not reach a shared one.
            if (vertical)
                sprite->makeGraphic(1, rt::toInt(2 * rh), color, true);
            else
                sprite->makeGraphic(rt::toInt(2 * rw), 1, color, true);
            const int32_t rotation = vertical ? (dy > 0 ? 90 : 270) : (dx > 0 ? 0 : 180);
            const std::shared_ptr<platform::BitmapData> strip = PxGradient::createGradientBitmapData(
                vertical ? 1 : rt::toInt(rw), vertical ? rt::toInt(rh) : 1,
                {static_cast<uint32_t>(color), 0x00000000u}, 1, rotation);
            std::shared_ptr<platform::BitmapData> pixels = sprite->get_pixels();
            if (pixels && strip) {
                const bool forward = vertical ? dy > 0 : dx > 0;
                // The gradient goes on the leading half: for a 640 wide region and dx > 0 it fills
                // 640 to 1280 and the solid half stays at 0 to 640. For dx < 0 the halves change
                // places.
                const platform::Point at(vertical ? 0 : (forward ? rw : 0), vertical ? (forward ? rh : 0) : 0);
                pixels->copyPixels(*strip, platform::Rectangle(0, 0, strip->width(), strip->height()), at);
                sprite->set_pixels(pixels);
            }
            // Stretches the one-pixel thickness across the region: a 1280 by 1 strip with rh 480
            // covers 1280 by 480. updateHitbox must follow, so that the sprite's size, which
            // setTweenValues reads, matches the scaled picture.
            sprite->scale->set(vertical ? rw : 1, vertical ? 1 : rh);
            sprite->updateHitbox();
            break;
        }
        case Sweep::DIAGONAL:
            // The gradient is drawn for movement to the right and down; the flips turn its solid
            // corner round for the other directions. Its size comes from the game, not from the
            // region.
            sprite->loadGraphic(getGradient());
            sprite->set_flipX(dx < 0);
            sprite->set_flipY(dy < 0);
            break;
        case Sweep::INVALID: break;
    }
    return sprite;
}

std::shared_ptr<platform::BitmapData> TransitionFade::getGradient() {
    const int32_t gw = PxG::width, gh = PxG::height;
    auto raw = std::make_shared<GraphicDiagonalGradient>();
    auto scaled = platform::BitmapData::create(2 * gw, 2 * gh, true);
    platform::Matrix m;
    // Stretches the gradient to twice the game's size on each axis, whatever size it starts with.
    m.scale(2.0 * gw / raw->width(), 2.0 * gh / raw->height());
    scaled->draw(*raw, &m, nullptr, platform::BlendMode::NORMAL, nullptr, true);
    auto big = platform::BitmapData::create(3 * gw, 3 * gh, true, static_cast<uint32_t>(_data->color));
    // The gradient's red becomes the cover's alpha, so red 255 is opaque and 0 is clear, while the
    // colour stays. For a 640 by 480 game the cover is 1920 by 1440 and the gradient starts at
    // (640, 480), leaving a solid screen-sized area at the top left.
    big->copyChannel(*scaled, platform::Rectangle(0, 0, scaled->width(), scaled->height()),
                     platform::Point(big->width() - scaled->width(), big->height() - scaled->height()),
                     platform::BitmapDataChannel::RED, platform::BitmapDataChannel::ALPHA);
    raw->dispose();
    scaled->dispose();
    return big;
}

void TransitionFade::setTweenValues(int32_t status, double dx, double dy) {
    // Any status other than IN gets the uncovering values.
    const bool in = status == EffectStatus::IN;
    const double bw = back ? back->get_width() : 0, bh = back ? back->get_height() : 0;
    const double gw = PxG::width, gh = PxG::height;
    switch (sweepOf(dx, dy)) {
        case Sweep::NONE:
            tweenStr = "alpha";
            tweenValStart = in ? 0 : 1;
            tweenValEnd = in ? 1 : 0;
            break;
        case Sweep::HORIZONTAL:
            tweenStr = "x";
            sweepValues(in, dx, bw, gw, 0.5, tweenValStart, tweenValEnd);
            break;
        case Sweep::VERTICAL:
            tweenStr = "y";
            sweepValues(in, dy, bh, gh, 0.5, tweenValStart, tweenValEnd);
            break;
        case Sweep::DIAGONAL:
            tweenStr = "x";
            tweenStr2 = "y";
            // The solid part is one third of the cover here, so the far offset is two thirds: a
            // width of 1920 ends at -1280, which puts the last 640 pixels over the screen.
            sweepValues(in, dx, bw, gw, 0.6666666666666666, tweenValStart, tweenValEnd);
            sweepValues(in, dy, bh, gh, 0.6666666666666666, tweenValStart2, tweenValEnd2);
            break;
        case Sweep::INVALID: break;
    }
}

void TransitionFade::start(int32_t status) {
    TransitionEffect::start(status);
    setTweenValues(status, dirX(_data), dirY(_data));
    // The tween is given only end values, so the sprite has to stand at the start values before it
    // is created.
    setByName(*back, tweenStr, tweenValStart);
    setByName(*back, tweenStr2, tweenValStart2);
    rt::Record targets = rt::makeRecord();
    if (!tweenStr.empty()) targets->set(tweenStr, tweenValEnd);
    if (!tweenStr2.empty()) targets->set(tweenStr2, tweenValEnd2);
    if (!_data->tweenOptions) _data->tweenOptions = rt::makeRecord();
    // Replaces any completion handler in the description's options; other entries, such as "ease",
    // are kept and reach the tween.
    _data->tweenOptions->set(
        "onComplete", rt::method(std::static_pointer_cast<TransitionFade>(shared_from_this()), &TransitionFade::finishTween));
    PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(back)), rt::Dynamic(targets), _data->duration,
                   _data->tweenOptions);
}

void TransitionFade::finishTween(const std::shared_ptr<PxTween>&) { delayThenFinish(); }

void TransitionFade::destroy() {
    TransitionEffect::destroy();
    // start uses back without a test, so it must not be called after this.
    back = nullptr;
}

RT_REGISTER_CLASS(TransitionFade)

void TransitionFade::describe(rt::ClassBuilder<TransitionFade>& c) {
    c.name("engine.addons.transition.TransitionFade").parent<TransitionEffect>();
    c.constructor<TransitionDataPtr>({"data"});
    c.field("back", &TransitionFade::back);
    c.field("tweenStr", &TransitionFade::tweenStr);
    c.field("tweenStr2", &TransitionFade::tweenStr2);
    c.field("tweenValStart", &TransitionFade::tweenValStart);
    c.field("tweenValStart2", &TransitionFade::tweenValStart2);
    c.field("tweenValEnd", &TransitionFade::tweenValEnd);
    c.field("tweenValEnd2", &TransitionFade::tweenValEnd2);
    c.method("makeSprite", &TransitionFade::makeSprite);
    c.method("setTweenValues", &TransitionFade::setTweenValues);
    c.method("finishTween", &TransitionFade::finishTween);
    c.method("start", &TransitionFade::start);
    c.method("destroy", &TransitionFade::destroy);
}
