/*
 * Wraps one effect in a substate with a transparent background and forwards status, start and the
 * finish callback to it. The constructor picks the effect from the description's type and adds it
 * as a member, so there is an effect until destroy clears it; from then on the forwarding methods
 * do nothing. The callback has to be set before the effect ends, since onFinish looks for it only
 * once.
 */
#include "engine/addons/transition/Transition.h"

#include "engine/addons/transition/TransitionFade.h"
#include "engine/addons/transition/TransitionTiles.h"
#include "runtime/Error.h"

Transition::Transition(TransitionDataPtr data) : PxSubState(0x00000000) {
    _effect = createEffect(data);
    // PxTransitionableState::createTransition tests for the same type names, so a new effect has
    // to be added there as well as in createEffect.
    if (!_effect) throw rt::Error("Transition: no effect for the type \"" + (data ? data->type : "null") + "\"");
    _effect->scrollFactor->set(0, 0);
    add(_effect);
}

TransitionEffectPtr Transition::createEffect(const TransitionDataPtr& data) {
    if (!data) return nullptr;
    if (data->type == "fade") return std::make_shared<TransitionFade>(data);
    if (data->type == "tiles") return std::make_shared<TransitionTiles>(data);
    return nullptr;
}

void Transition::update(double elapsed) {
    PxSubState::update(elapsed);
    // Tested after the base update, because destroy leaves _effect null.
    if (_effect) _effect->update(elapsed);
}

void Transition::start(int32_t status) {
    if (_effect) _effect->start(status);
}

void Transition::setStatus(int32_t status) {
    if (_effect) _effect->setStatus(status);
}

rt::Function Transition::get_finishCallback() const { return _effect ? _effect->finishCallback : rt::Function(); }

rt::Function Transition::set_finishCallback(rt::Function f) {
    // Without an effect the callback is dropped and an empty function is returned.
    if (!_effect) return {};
    _effect->finishCallback = f;
    return f;
}

void Transition::destroy() {
    PxSubState::destroy();
    _effect = nullptr;
}

RT_REGISTER_CLASS(Transition)

void Transition::describe(rt::ClassBuilder<Transition>& c) {
    c.name("engine.addons.transition.Transition").parent<PxSubState>();
    c.constructor<TransitionDataPtr>({"data"});
    c.field("_effect", &Transition::_effect);
    c.property("finishCallback", &Transition::get_finishCallback, &Transition::set_finishCallback);
    c.method("get_finishCallback", &Transition::get_finishCallback);
    c.method("set_finishCallback", &Transition::set_finishCallback);
    c.method("start", &Transition::start);
    c.method("setStatus", &Transition::setStatus);
    c.method("createEffect", [](Transition&, TransitionDataPtr data) { return Transition::createEffect(data); });
    c.method("update", &Transition::update);
    c.method("destroy", &Transition::destroy);
}
