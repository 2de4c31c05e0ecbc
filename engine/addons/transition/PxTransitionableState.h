#pragma once
// A state that can play a transition when it starts and another before the engine leaves it.
// Leaving asks switchTo, which starts the out-transition once and refuses the switch until it
// has ended; its end asks for the switch again, which is then granted.

#include "engine/PxState.h"
#include "engine/addons/transition/TransitionData.h"
#include "runtime/Function.h"

#include <memory>

class Transition;
using TransitionPtr = std::shared_ptr<Transition>;

class PxTransitionableState : public PxState {
    RT_CLASS(PxTransitionableState)

public:
    // Null descriptions take the class-wide defaults.
    explicit PxTransitionableState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void destroy() override;
    void create() override;
    bool switchTo(const PxStatePtr& nextState) override;

    void transitionIn();
    // Runs onExit once the out-transition has ended, or at once without one.
    void transitionOut(rt::Function onExit = {});
    void transitionToState(const PxStatePtr& nextState);
    void finishTransIn();
    void finishTransOut();
    // A transition for "fade" and "tiles"; null for any other type.
    TransitionPtr createTransition(const TransitionDataPtr& data);
    bool get_hasTransIn() const { return hasTransition(transIn); }
    bool get_hasTransOut() const { return hasTransition(transOut); }

    static bool hasTransition(const TransitionDataPtr& data) { return data && data->type != "none"; }

    inline static TransitionDataPtr defaultTransIn;
    inline static TransitionDataPtr defaultTransOut;
    inline static bool skipNextTransIn = false;
    inline static bool skipNextTransOut = false;

    TransitionDataPtr transIn;
    TransitionDataPtr transOut;
    bool transOutFinished = false;
    bool _exiting = false;
    rt::Function _onExit;

private:
    std::shared_ptr<PxTransitionableState> self();
};
