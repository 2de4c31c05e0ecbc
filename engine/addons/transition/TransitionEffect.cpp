/*
 * Holds the ending that the transition effects share. A subclass plays its own animation after
 * start and calls delayThenFinish when that is over; a timer then leads to onFinish, which marks
 * the effect finished and hands control back to whoever set finishCallback.
 */
#include "engine/addons/transition/TransitionEffect.h"

#include "engine/addons/transition/EffectStatus.h"
#include "engine/util/PxTimer.h"

TransitionEffect::TransitionEffect(TransitionDataPtr data) : PxTypedSpriteGroup<PxSprite>(0, 0, 0), _data(std::move(data)) {}

void TransitionEffect::start(int32_t status) {
    _started = true;
    // A covering run (IN) ends FULL; any other status counts as uncovering and ends EMPTY.
    _endStatus = status == EffectStatus::IN ? EffectStatus::FULL : EffectStatus::EMPTY;
}

void TransitionEffect::setStatus(int32_t) {}

void TransitionEffect::delayThenFinish() {
    auto timer = std::make_shared<PxTimer>();
    // The timer is used even when the delay is 0, its initial value. Binding the method needs this
    // effect to be owned by a std::shared_ptr.
    timer->start(_finalDelayTime, rt::method(std::static_pointer_cast<TransitionEffect>(shared_from_this()),
                                             &TransitionEffect::onFinish));
}

void TransitionEffect::onFinish(const std::shared_ptr<PxTimer>&) {
    // Set before the callback, so code run from it already sees the effect as finished.
    finished = true;
    if (finishCallback) {
        // Cleared before the call: the callback may destroy this effect or start another.
        rt::Function callback = std::move(finishCallback);
        finishCallback = rt::Function();
        callback();
    }
}

void TransitionEffect::destroy() {
    PxTypedSpriteGroup<PxSprite>::destroy();
    // A timer that still fires after this finds no callback, so onFinish only sets the flag.
    finishCallback = rt::Function();
}

RT_REGISTER_CLASS(TransitionEffect)

void TransitionEffect::describe(rt::ClassBuilder<TransitionEffect>& c) {
    c.name("engine.addons.transition.TransitionEffect").parent<PxSpriteGroup>();
    c.constructor<TransitionDataPtr>({"data"});
    c.field("finishCallback", &TransitionEffect::finishCallback);
    c.field("finished", &TransitionEffect::finished);
    c.field("_started", &TransitionEffect::_started);
    c.field("_endStatus", &TransitionEffect::_endStatus);
    c.field("_finalDelayTime", &TransitionEffect::_finalDelayTime);
    c.field("_data", &TransitionEffect::_data);
    c.method("start", &TransitionEffect::start);
    c.method("setStatus", &TransitionEffect::setStatus);
    c.method("delayThenFinish", &TransitionEffect::delayThenFinish);
    c.method("onFinish", &TransitionEffect::onFinish);
    c.method("destroy", &TransitionEffect::destroy);
}
