/*
 * Shows a target sprite's current frame after passing it through a chain of bitmap effects. On
 * each draw the frame is copied, each active effect turns the previous result into the next, and
 * the final bitmap becomes this sprite's pixels. The target's own frame is not handed to the
 * effects. The offsets of the effects are summed during draw and added in getScreenPosition, so
 * the position reflects the latest draw.
 */
#include "engine/addons/effects/chainable/PxEffectSprite.h"

#include "engine/util/PxFactoryArgs.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "platform/display/BitmapData.h"

#include <span>

RT_REGISTER_CLASS(PxEffectSprite)

PxEffectSprite::PxEffectSprite(PxSpritePtr targetSprite, std::optional<std::vector<IPxEffectPtr>> list)
    : PxSprite(0, 0), target(std::move(targetSprite)), effects(list ? std::move(list) : std::vector<IPxEffectPtr>()),
      _effectOffset(PxPoint::get()) {
    _plainScreenPosition = false;
}

// The effects are destroyed along with the sprite, so one effect object should not be shared
// between sprites.
void PxEffectSprite::destroy() {
    if (effects)
        for (auto& e : *effects)
            if (e) e->destroy();
    effects.reset();
    if (_effectOffset) _effectOffset->put();
    _effectOffset = nullptr;
    target = nullptr;
    _frameCopy = nullptr;
    _shown = nullptr;
    PxSprite::destroy();
}

void PxEffectSprite::update(double elapsed) {
    // Advances the target's animation without calling its update; its movement is left to whoever
    // updates it.
    if (target && updateTargetAnimation && target->animation && target->get_numFrames() > 1)
        target->updateAnimation(elapsed);
    if (effectsEnabled && effects)
        for (auto& e : *effects)
            if (e && e->active) e->update(elapsed);
    PxSprite::update(elapsed);
}

void PxEffectSprite::draw() {
    if (!target) return;
    // Brings framePixels up to date before it is copied below.
    if (target->dirty) target->drawFrame(true);
    const BitmapDataPtr frameBitmap = target->framePixels;
    if (!frameBitmap || !frameBitmap->valid()) {
        PxSprite::draw();
        return;
    }
    if (_frameCopy && _frameCopy->width() == frameBitmap->width() && _frameCopy->height() == frameBitmap->height()) {
        // Drawing blends over what is there, so without clearing, the previous frame would show
        // through transparent parts.
        _frameCopy->fillRect(_frameCopy->rect(), 0);
        _frameCopy->draw(*frameBitmap);
    } else {
        _frameCopy = frameBitmap->clone();
    }
    _effectOffset->set(0, 0);
    BitmapDataPtr result = _frameCopy;
    if (effectsEnabled && effects) {
        for (auto& e : *effects) {
            if (!e || !e->active) continue;
            // Effects may dispose what they are given; the frame copy is kept for the next draw.
            result = e->apply(result == _frameCopy ? _frameCopy->clone() : result);
            // Offsets add up along the chain: -5, 0 and 2, 3 give -3, 3. The sum is reset above,
            // or it would grow with every draw.
            if (e->offset) _effectOffset->add(e->offset->x, e->offset->y);
        }
    }
    if (!result) result = _frameCopy;
    // A result of the same size is copied into the bitmap already on show, which saves replacing
    // the graphic.
    if (_shown && _shown->width() == result->width() && _shown->height() == result->height() && graphic &&
        graphic->bitmap == _shown) {
        _shown->copyPixels(*result, result->rect(), platform::Point());
    } else {
        // With no effect applied the result is the frame copy itself. It has to be cloned, because
        // the next draw clears that copy.
        _shown = result == _frameCopy ? _frameCopy->clone() : result;
        set_pixels(_shown);
    }
    // A result that was copied into _shown is disposed here, so an effect must not return a bitmap
    // it still needs.
    if (result != _frameCopy && result != _shown) result->dispose();
    _flashRect = _shown->rect();
    dirty = true;
    PxSprite::draw();
}

PxPointPtr PxEffectSprite::getScreenPosition(PxPointPtr point, const PxCameraPtr& camera) {
    PxPointPtr p = PxSprite::getScreenPosition(std::move(point), camera);
    if (_effectOffset) p->add(_effectOffset->x, _effectOffset->y);
    return p;
}

void PxEffectSprite::describe(rt::ClassBuilder<PxEffectSprite>& c) {
    c.name("engine.addons.effects.chainable.PxEffectSprite").parent<PxSprite>();
    c.factory({"target", "effects"}, [](std::span<const rt::Dynamic> a) {
        using PxFactoryArgs::argOr;
        auto target = argOr<PxSpritePtr>(a, 0, nullptr);
        // The constructor allows a null target, for which draw shows nothing; creation by name
        // refuses it.
        if (!target) throw rt::Error("PxEffectSprite needs a target sprite");
        return std::make_shared<PxEffectSprite>(target, argOr<std::optional<std::vector<IPxEffectPtr>>>(a, 1, {}));
    });
    c.field("effectsEnabled", &PxEffectSprite::effectsEnabled);
    c.field("target", &PxEffectSprite::target);
    c.field("updateTargetAnimation", &PxEffectSprite::updateTargetAnimation);
    c.field("effects", &PxEffectSprite::effects);
    c.field("_effectOffset", &PxEffectSprite::_effectOffset);
}
