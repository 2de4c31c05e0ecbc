/*
 * Plays a transition over a state when it is created and another before a switch away from it is
 * granted. Both directions build a substate, give it a starting status, open it, attach a finish
 * callback and only then start it. For leaving, control runs from switchTo through
 * transitionToState and transitionOut to finishTransOut, whose exit callback asks PxG for the same
 * switch again. The flags _exiting and transOutFinished carry the progress from one request to the
 * next, while the static skip flags are shared by all these states.
 */
#include "engine/addons/transition/PxTransitionableState.h"

#include "engine/PxG.h"
#include "engine/addons/transition/EffectStatus.h"
#include "engine/addons/transition/Transition.h"

PxTransitionableState::PxTransitionableState(TransitionDataPtr in, TransitionDataPtr out)
    : PxState(0), transIn(in ? std::move(in) : defaultTransIn), transOut(out ? std::move(out) : defaultTransOut) {}

std::shared_ptr<PxTransitionableState> PxTransitionableState::self() {
    // shared_from_this needs a std::shared_ptr owner, so callbacks can be bound from create
    // onwards but not in the constructor.
    return std::static_pointer_cast<PxTransitionableState>(shared_from_this());
}

void PxTransitionableState::create() {
    PxState::create();
    transitionIn();
}

void PxTransitionableState::transitionIn() {
    if (!get_hasTransIn()) return;
    // Used up only by a state that has an in-transition; one without returned above and leaves the
    // flag set for a later state.
    if (skipNextTransIn) {
        skipNextTransIn = false;
        finishTransIn();
        return;
    }
    // A type with no effect shows nothing, as "none" does.
    TransitionPtr t = createTransition(transIn);
    if (!t) return;
    // The screen begins covered and the OUT run uncovers it; leaving uses the opposite pair, EMPTY
    // and then IN.
    t->setStatus(EffectStatus::FULL);
    openSubState(t);
    t->set_finishCallback(rt::method(self(), &PxTransitionableState::finishTransIn));
    t->start(EffectStatus::OUT);
}

void PxTransitionableState::transitionOut(rt::Function onExit) {
    _onExit = std::move(onExit);
    TransitionPtr t = get_hasTransOut() ? createTransition(transOut) : nullptr;
    if (!t) {
        // A type with no effect counts as ended at once; else a switch would wait for ever.
        if (get_hasTransOut()) transOutFinished = true;
        if (_onExit) _onExit();
        return;
    }
    t->setStatus(EffectStatus::EMPTY);
    openSubState(t);
    t->set_finishCallback(rt::method(self(), &PxTransitionableState::finishTransOut));
    t->start(EffectStatus::IN);
}

void PxTransitionableState::transitionToState(const PxStatePtr& nextState) {
    // Must be set before the transition begins: for a type with no effect the callback runs inside
    // transitionOut, and a nested switchTo that found _exiting false would start leaving again.
    _exiting = true;
    // The callback holds the next state until the switch is asked again; destroy drops it.
    transitionOut(rt::func([nextState] { PxG::switchState(nextState); }));
    if (skipNextTransOut) {
        skipNextTransOut = false;
        finishTransOut();
    }
}

void PxTransitionableState::finishTransIn() { closeSubState(); }

void PxTransitionableState::finishTransOut() {
    // Set before _onExit runs, because the repeated switch request reads it through switchTo.
    transOutFinished = true;
    // When exiting, the cover stays open so that the old state does not show again before the
    // switch.
    if (!_exiting) closeSubState();
    if (_onExit) _onExit();
}

bool PxTransitionableState::switchTo(const PxStatePtr& nextState) {
    if (!get_hasTransOut()) return true;
    // Only the first request starts the transition; later ones just report whether it has ended.
    // The flag is read after the call, so a transition that ends at once grants the switch on the
    // first request.
    if (!_exiting) transitionToState(nextState);
    return transOutFinished;
}

TransitionPtr PxTransitionableState::createTransition(const TransitionDataPtr& data) {
    if (!data || (data->type != "fade" && data->type != "tiles")) return nullptr;
    return std::make_shared<Transition>(data);
}

void PxTransitionableState::destroy() {
    PxState::destroy();
    transIn = nullptr;
    transOut = nullptr;
    _onExit = rt::Function();
}

RT_REGISTER_CLASS(PxTransitionableState)

void PxTransitionableState::describe(rt::ClassBuilder<PxTransitionableState>& c) {
    c.name("engine.addons.transition.PxTransitionableState").parent<PxState>();
    c.constructor<TransitionDataPtr, TransitionDataPtr>({"TransIn", "TransOut"}, {rt::Dynamic(), rt::Dynamic()});
    c.field("transIn", &PxTransitionableState::transIn);
    c.field("transOut", &PxTransitionableState::transOut);
    c.property("hasTransIn", &PxTransitionableState::get_hasTransIn);
    c.property("hasTransOut", &PxTransitionableState::get_hasTransOut);
    c.field("transOutFinished", &PxTransitionableState::transOutFinished);
    c.field("_exiting", &PxTransitionableState::_exiting);
    c.staticField("defaultTransIn", &PxTransitionableState::defaultTransIn);
    c.staticField("defaultTransOut", &PxTransitionableState::defaultTransOut);
    c.staticField("skipNextTransIn", &PxTransitionableState::skipNextTransIn);
    c.staticField("skipNextTransOut", &PxTransitionableState::skipNextTransOut);
    c.method("create", &PxTransitionableState::create);
    c.method("destroy", &PxTransitionableState::destroy);
    c.method("switchTo", &PxTransitionableState::switchTo);
    c.method("transitionIn", &PxTransitionableState::transitionIn);
    c.method("transitionOut", &PxTransitionableState::transitionOut);
    c.method("transitionToState", &PxTransitionableState::transitionToState);
    c.method("finishTransIn", &PxTransitionableState::finishTransIn);
    c.method("finishTransOut", &PxTransitionableState::finishTransOut);
    c.method("createTransition", &PxTransitionableState::createTransition);
    c.method("get_hasTransIn", &PxTransitionableState::get_hasTransIn);
    c.method("get_hasTransOut", &PxTransitionableState::get_hasTransOut);
}
