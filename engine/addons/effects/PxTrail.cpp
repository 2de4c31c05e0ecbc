/*
 * Samples a target sprite at intervals into history lists and replays the samples on a row of
 * progressively fainter sprites. Index 0 is the newest sample in each list and belongs to the
 * first trail sprite, so inserting at the front moves the whole history one sprite further back.
 * update does both the recording and the replaying, while increaseLength creates the sprites and
 * sets how long the lists may grow. Points for positions and scales come from a pool and must be
 * put back when the history is dropped. The trail sprites are expected to be the first members of
 * the group, since they are looked up by index.
 */
#include "engine/addons/effects/PxTrail.h"

#include "engine/util/PxFactoryArgs.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"

#include <span>

RT_REGISTER_CLASS(PxTrail)

PxTrail::PxTrail(PxSpritePtr targetSprite, const PxGraphicAsset& graphic, int32_t length, int32_t delayValue,
                 double alpha, double diff)
    : PxTypedSpriteGroup<PxSprite>(0, 0, 0) {
    // The origin has to be read before the next line moves targetSprite away. A null target gives
    // 0, 0.
    _spriteOrigin = PxPoint::get(targetSprite ? targetSprite->origin->x : 0, targetSprite ? targetSprite->origin->y : 0);
    target = std::move(targetSprite);
    delay = delayValue;
    _graphic = graphic;
    _transp = alpha;
    _difference = diff;
    // Needs target, _graphic, _transp and _difference, so it has to follow their assignments.
    increaseLength(length);
    set_solid(false);
}

// Empties all the lists together, so that entries with the same index go on describing the same
// sample.
void PxTrail::clearHistory() {
    // The recorded points go back to their pool rather than being dropped.
    for (auto* list : {&_recentPositions, &_recentScales}) {
        for (auto& p : *list)
            if (p) p->put();
        list->clear();
    }
    _recentAngles.clear();
    _recentFrames.clear();
    _recentFlipX.clear();
    _recentFlipY.clear();
    _recentAnimations.clear();
}

void PxTrail::destroy() {
    clearHistory();
    if (_spriteOrigin) _spriteOrigin->put();
    _spriteOrigin = nullptr;
    target = nullptr;
    _graphic = {};
    PxTypedSpriteGroup<PxSprite>::destroy();
}

// May be called again later: _transp carries on from where the last sprite left it. Starting at
// 0.4 with steps of 0.05, the sprites get 0.4, 0.35, 0.3 and so on, and the tenth comes to about
// -0.05. Amounts of zero or less are ignored, so the trail cannot be shortened here.
void PxTrail::increaseLength(int32_t amount) {
    if (amount <= 0) return;
    _trailLength += amount;
    for (int32_t i = 0; i < amount; ++i) {
        auto sprite = std::make_shared<PxSprite>(0, 0);
        if (_graphic.isNull()) {
            // Sharing the target's graphic is what lets frame numbers recorded from the target be
            // used on this sprite.
            if (target) sprite->loadGraphicFromSprite(target);
        } else {
            sprite->loadGraphic(_graphic);
        }
        // Hidden until update has a sample to place it by; otherwise it would show at 0, 0.
        sprite->exists = false;
        add(sprite);
        sprite->set_alpha(_transp);
        _transp -= _difference;
        sprite->set_solid(get_solid());
        if (sprite->alpha <= 0) sprite->kill();
    }
}

// The sprites are kept and merely hidden. They come back one per sample as the history fills
// again.
void PxTrail::resetTrail() {
    clearHistory();
    if (const auto& members = get_members())
        for (const auto& m : *members)
            if (m) m->exists = false;
}

// A graphic that is not null also stops update from recording and applying frames, flips and
// animations, as those belong to the target's own graphic.
void PxTrail::changeGraphic(const PxGraphicAsset& graphic) {
    _graphic = graphic;
    for (int32_t i = 0; i < _trailLength; ++i)
        if (auto s = trailSprite(std::size_t(i))) s->loadGraphic(graphic);
}

void PxTrail::changeValuesEnabled(bool angle, bool x, bool y, bool scale) {
    rotationsEnabled = angle;
    xEnabled = x;
    yEnabled = y;
    scalesEnabled = scale;
}

void PxTrail::recordPoint(std::vector<PxPointPtr>& list, double x, double y) {
    PxPointPtr point;
    // With a length of 10, the eleventh sample takes the point of the first one and moves it to
    // the front. The empty test guards back() when the length is 0.
    if (list.size() >= static_cast<std::size_t>(_trailLength) && !list.empty()) {
        point = list.back();
        list.pop_back();
    } else {
        point = PxPoint::get();
    }
    point->set(x, y);
    list.insert(list.begin(), point);
}

// Null for an index past the members, an empty slot or a member that is not a sprite, so callers
// must check.
PxSpritePtr PxTrail::trailSprite(std::size_t i) const {
    const auto& members = get_members();
    if (!members || i >= members->size()) return nullptr;
    return std::dynamic_pointer_cast<PxSprite>((*members)[i]);
}

void PxTrail::update(double elapsed) {
    ++_counter;
    // With a delay of 3 the samples fall on the 3rd, 6th and 9th update. The counter keeps rising
    // while there is no target, so a newly set one is sampled at the next update.
    if (_counter >= delay && _trailLength >= 1 && target) {
        _counter = 0;
        recordPoint(_recentPositions, target->x - target->offset->x, target->y - target->offset->y);
        if (rotationsEnabled) cacheValue(_recentAngles, target->angle);
        if (scalesEnabled) recordPoint(_recentScales, target->scale->x, target->scale->y);
        // Worked out once, so that recording and replaying in this update agree. Frames are
        // followed only while the trail has no graphic of its own.
        const bool frames = framesEnabled && _graphic.isNull() && target->animation;
        if (frames) {
            cacheValue(_recentFrames, target->animation->frameIndex);
            cacheValue(_recentFlipX, target->flipX);
            cacheValue(_recentFlipY, target->flipY);
            cacheValue(_recentAnimations, target->animation->get_curAnim());
        }
        const std::size_t count = _recentPositions.size();
        // The number of positions decides how many sprites show: one after the first sample, two
        // after the second, up to _trailLength.
        for (std::size_t i = 0; i < count; ++i) {
            auto s = trailSprite(i);
            if (!s) continue;
            s->set_x(_recentPositions[i]->x);
            s->set_y(_recentPositions[i]->y);
            if (rotationsEnabled) {
                // The other lists can be shorter than the positions when their switch was turned
                // on later, hence the size checks and the fallback values.
                s->set_angle(i < _recentAngles.size() ? _recentAngles[i] : 0);
                // The pivot is the target's origin as copied at construction; a later change of
                // the target's origin is not followed.
                s->origin->set(_spriteOrigin->x, _spriteOrigin->y);
            }
            // A scale missing after scales were off for a while keeps the sprite's current one.
            if (scalesEnabled && i < _recentScales.size()) s->scale->set(_recentScales[i]->x, _recentScales[i]->y);
            if (frames && s->animation) {
                s->animation->set_frameIndex(i < _recentFrames.size() ? _recentFrames[i] : 0);
                s->set_flipX(i < _recentFlipX.size() && _recentFlipX[i]);
                s->set_flipY(i < _recentFlipY.size() && _recentFlipY[i]);
                s->animation->set_curAnim(i < _recentAnimations.size() ? _recentAnimations[i] : nullptr);
            }
            s->exists = true;
        }
    }
    // Runs on every update, also between samples, and after the sprites have been moved to their
    // new places.
    PxTypedSpriteGroup<PxSprite>::update(elapsed);
}

void PxTrail::describe(rt::ClassBuilder<PxTrail>& c) {
    c.name("engine.addons.effects.PxTrail").parent<PxSpriteGroup>();
    c.factory({"target", "graphic", "length", "delay", "alpha", "diff"}, [](std::span<const rt::Dynamic> a) {
        using PxFactoryArgs::argOr;
        auto target = argOr<PxSpritePtr>(a, 0, nullptr);
        // The constructor accepts a null target, but creation by name refuses it.
        if (!target) throw rt::Error("PxTrail needs a target sprite");
        return std::make_shared<PxTrail>(target, PxGraphicAsset::fromDynamic(argOr<rt::Dynamic>(a, 1, {})),
                                         argOr<int32_t>(a, 2, 10), argOr<int32_t>(a, 3, 3), argOr(a, 4, 0.4),
                                         argOr(a, 5, 0.05));
    });
    c.field("target", &PxTrail::target);
    c.field("delay", &PxTrail::delay);
    c.field("xEnabled", &PxTrail::xEnabled);
    c.field("yEnabled", &PxTrail::yEnabled);
    c.field("rotationsEnabled", &PxTrail::rotationsEnabled);
    c.field("scalesEnabled", &PxTrail::scalesEnabled);
    c.field("framesEnabled", &PxTrail::framesEnabled);
    c.field("_counter", &PxTrail::_counter);
    c.field("_trailLength", &PxTrail::_trailLength);
    c.field("_transp", &PxTrail::_transp);
    c.field("_difference", &PxTrail::_difference);
    c.field("_recentPositions", &PxTrail::_recentPositions);
    c.field("_recentAngles", &PxTrail::_recentAngles);
    c.field("_recentScales", &PxTrail::_recentScales);
    c.field("_recentFrames", &PxTrail::_recentFrames);
    c.field("_spriteOrigin", &PxTrail::_spriteOrigin);
    c.method("increaseLength", &PxTrail::increaseLength);
    c.method("resetTrail", &PxTrail::resetTrail);
    c.method("changeGraphic", [](PxTrail& t, rt::Dynamic g) { t.changeGraphic(PxGraphicAsset::fromDynamic(g)); });
    c.method("changeValuesEnabled", &PxTrail::changeValuesEnabled, {false, true, true, true});
}
