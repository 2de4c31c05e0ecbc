#pragma once
// One screen of the game: a member group that the game object holds as its current state,
// plus a stack of substates opened on top of it. Opening and closing substates are requests,
// applied by tryUpdate right after this level's own update, never in the middle of a pass.

#include "engine/group/PxTypedGroup.h"
#include "engine/util/PxTypedSignal.h"

#include <cstdint>
#include <memory>

class PxSubState;
class PxState;
using PxStatePtr = std::shared_ptr<PxState>;
using PxSubStatePtr = std::shared_ptr<PxSubState>;

class PxState : public PxTypedGroup<PxBasic> {
    RT_CLASS(PxState)

public:
    using SubStateSignal = PxTypedSignal<void(PxSubStatePtr)>;

    explicit PxState(int32_t maxSize = 0);
    ~PxState() override;

    void destroy() override;
    void draw() override;

    virtual void create() {}
    virtual void openSubState(const PxSubStatePtr& subState);
    virtual void closeSubState();
    // Whether this state agrees to be left for `nextState`.
    virtual bool switchTo(const PxStatePtr& nextState);
    virtual void onFocusLost() {}
    virtual void onFocus() {}
    virtual void onResize(int32_t width, int32_t height);
    // The cameras' background colour (the main camera's; opaque black without one).
    virtual uint32_t get_bgColor() const;
    virtual uint32_t set_bgColor(uint32_t value);

    // Updates this level (when it may), applies its pending substate change, then goes down.
    void tryUpdate(double elapsed);
    // Closes the open substate and opens the requested one.
    void resetSubState();

    // Made on first use; dispatched only when they exist.
    SubStateSignal& get_subStateOpened();
    SubStateSignal& get_subStateClosed();
    std::shared_ptr<PxSignal1> subStateOpenedSignal() { return get_subStateOpened().signal(); }
    std::shared_ptr<PxSignal1> subStateClosedSignal() { return get_subStateClosed().signal(); }

    bool persistentUpdate = false;
    bool persistentDraw = true;
    bool destroySubStates = true;
    PxSubStatePtr subState;
    PxSubStatePtr _requestedSubState;
    bool _requestSubStateReset = false;
    std::unique_ptr<SubStateSignal> _subStateOpened;
    std::unique_ptr<SubStateSignal> _subStateClosed;
};
