#pragma once
// Base of the transition effects: remembers the status the effect ends in, waits a final delay
// once the subclass reports its end, then calls the finish callback once.

#include "engine/addons/transition/TransitionData.h"
#include "engine/group/PxTypedSpriteGroup.h"
#include "runtime/Function.h"

#include <cstdint>
#include <memory>

class PxTimer;

class TransitionEffect : public PxTypedSpriteGroup<PxSprite> {
    RT_CLASS(TransitionEffect)

public:
    explicit TransitionEffect(TransitionDataPtr data);

    void destroy() override;
    virtual void start(int32_t status);
    // Shows a status at once, without playing; nothing in the base.
    virtual void setStatus(int32_t status);
    // Finishes after _finalDelayTime, on the global timer manager.
    void delayThenFinish();
    void onFinish(const std::shared_ptr<PxTimer>& timer);

    rt::Function finishCallback;
    bool finished = false;
    bool _started = false;
    int32_t _endStatus = 0;
    double _finalDelayTime = 0;
    TransitionDataPtr _data;
};
using TransitionEffectPtr = std::shared_ptr<TransitionEffect>;
