#pragma once
// The substate a transitionable state opens over itself to play one transition: it hosts the
// effect the description's type names, fixed to the screen, and hands it start, status and the
// finish callback.

#include "engine/PxSubState.h"
#include "engine/addons/transition/TransitionEffect.h"

class Transition : public PxSubState {
    RT_CLASS(Transition)

public:
    // The description's type must be "fade" or "tiles" (an rt::Error otherwise).
    explicit Transition(TransitionDataPtr data);

    void destroy() override;
    // Advances the effect twice: once as a member, once more directly.
    void update(double elapsed) override;

    void start(int32_t status);
    void setStatus(int32_t status);
    rt::Function get_finishCallback() const;
    rt::Function set_finishCallback(rt::Function f);

    static TransitionEffectPtr createEffect(const TransitionDataPtr& data);

    TransitionEffectPtr _effect;
};
using TransitionPtr = std::shared_ptr<Transition>;
