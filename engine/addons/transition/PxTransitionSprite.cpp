/*
 * Runs one tile of a transition through its states. start() stores the wanted status and arms a
 * delay, update() counts it down, and onTime() then applies the status through setStatus(), which
 * plays the matching animation. When that animation ends, onFinishAnim() moves IN on to FULL and
 * OUT on to EMPTY. A new tile shows FULL until told otherwise.
 */
#include "engine/addons/transition/PxTransitionSprite.h"

#include "engine/addons/transition/EffectStatus.h"
#include "engine/addons/transition/GraphicTransTileDiamond.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/util/PxFactoryArgs.h"

#include <numeric>
#include <span>
#include <vector>

namespace {
// NO_STATUS shares the empty picture; a code outside the known ones yields no animation name.
std::optional<std::string> animationOf(int32_t status) {
    switch (status) {
        case EffectStatus::IN: return "in";
        case EffectStatus::OUT: return "out";
        case EffectStatus::EMPTY:
        case EffectStatus::NO_STATUS: return "empty";
        case EffectStatus::FULL: return "full";
        default: return std::nullopt;
    }
}

using PxFactoryArgs::argOr;
}  // namespace

PxTransitionSprite::PxTransitionSprite(double px, double py, double delay, const PxGraphicAsset& graphic_,
                                       int32_t graphicWidth, int32_t graphicHeight, int32_t frameRate)
    : PxSprite(px, py), status(EffectStatus::IN), _newStatus(EffectStatus::NO_STATUS) {
    PxGraphicAsset source = graphic_;
    if (source.isNull()) {
        source = PxGraphic::fromClass(GraphicTransTileDiamond::bitmapClass());
        // The default strip has 32 by 32 tiles, so sizes passed by the caller are overridden.
        graphicWidth = graphicHeight = 32;
    }
    _delay = delay;
    loadGraphic(source, true, graphicWidth, graphicHeight);
    if (graphic) {
        graphic->persist = true;
        graphic->set_destroyOnNoUse(false);
    }
    // Frame 0 is the empty tile, the last the full one; "in" and "out" run between them.
    const int32_t n = numFrames;
    // With 5 frames "in" runs 1, 2, 3 and "out" runs 3, 2, 1; frames 0 and 4 belong to "empty" and
    // "full". Fewer than 3 frames leave both lists empty.
    std::vector<int32_t> in, out;
    for (int32_t i = 1; i <= n - 2; ++i) in.push_back(i);
    for (int32_t i = n - 2; i >= 1; --i) out.push_back(i);
    animation->add("empty", std::vector<int32_t>{0}, 0, false);
    animation->add("in", in, frameRate, false);
    animation->add("full", std::vector<int32_t>{std::max(n - 1, 0)}, 0, false);
    animation->add("out", out, frameRate, false);
    setStatus(EffectStatus::FULL);
}

void PxTransitionSprite::update(double elapsed) {
    PxSprite::update(elapsed);
    if (!_starting) return;
    _count += elapsed;
    // With a delay of 0.1 and updates of 0.04 the switch comes on the third one, at 0.12. A delay
    // of 0 still waits for the next update.
    if (_count >= _delay) onTime();
}

// Only arms the change: the tile keeps its present picture until the delay has passed. Calling it
// again during the delay restarts the count with the new status.
void PxTransitionSprite::start(int32_t newStatus) {
    _starting = true;
    _finished = false;
    _count = 0;
    _newStatus = newStatus;
}

void PxTransitionSprite::setStatus(int32_t newStatus) {
    if (animation) {
        animation->play(animationOf(newStatus));
        // The controller lives and dies with this sprite, and the constructor has no shared self yet.
        animation->finishCallback = rt::methodRaw(this, &PxTransitionSprite::onFinishAnim);
    }
    status = newStatus;
}

void PxTransitionSprite::onTime() {
    _starting = false;
    _count = 0;
    setStatus(_newStatus);
    // Cleared only after setStatus() has used it.
    _newStatus = EffectStatus::NO_STATUS;
}

void PxTransitionSprite::onFinishAnim(const std::optional<std::string>&) {
    if (_finished) return;
    // Set before setStatus(), which plays another animation and updates status only afterwards. If
    // that animation's end is reported here too, the check above ignores it. start() clears the
    // flag for the next run.
    _finished = true;
    if (status == EffectStatus::IN)
        setStatus(EffectStatus::FULL);
    else if (status == EffectStatus::OUT)
        setStatus(EffectStatus::EMPTY);
}

RT_REGISTER_CLASS(PxTransitionSprite)

void PxTransitionSprite::describe(rt::ClassBuilder<PxTransitionSprite>& c) {
    c.name("engine.addons.transition.PxTransitionSprite").parent<PxSprite>();
    c.factory({"x", "y", "delay", "graphic", "graphicWidth", "graphicHeight", "frameRate"},
              [](std::span<const rt::Dynamic> args) {
                  // A missing graphic argument becomes a null asset, for which the constructor
                  // picks the diamond strip.
                  const PxGraphicAsset g = args.size() > 3 ? PxGraphicAsset::fromDynamic(args[3]) : PxGraphicAsset();
                  return std::make_shared<PxTransitionSprite>(argOr<double>(args, 0, 0), argOr<double>(args, 1, 0),
                                                              argOr<double>(args, 2, 0), g,
                                                              argOr<int32_t>(args, 4, 32), argOr<int32_t>(args, 5, 32),
                                                              argOr<int32_t>(args, 6, 40));
              });
    c.field("_delay", &PxTransitionSprite::_delay);
    c.field("_count", &PxTransitionSprite::_count);
    c.field("_starting", &PxTransitionSprite::_starting);
    c.field("_finished", &PxTransitionSprite::_finished);
    c.field("status", &PxTransitionSprite::status);
    c.field("_newStatus", &PxTransitionSprite::_newStatus);
    c.method("start", &PxTransitionSprite::start);
    c.method("setStatus", &PxTransitionSprite::setStatus);
    c.method("startStatus", &PxTransitionSprite::startStatus);
    c.method("onTime", &PxTransitionSprite::onTime);
    c.method("onFinishAnim", &PxTransitionSprite::onFinishAnim);
    c.method("update", &PxTransitionSprite::update);
}
