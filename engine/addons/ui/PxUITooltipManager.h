#pragma once
// The tooltips of one UI state or UI substate. Tooltip entries and their bubble belong to the
// tooltip widgets; this keeps the owner, the entry list and the per-frame hook the screens call.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <vector>

class PxState;
class PxSubState;

class PxUITooltipManager : public rt::Object {
    RT_CLASS(PxUITooltipManager)

public:
    PxUITooltipManager(std::weak_ptr<PxState> state, std::weak_ptr<PxSubState> subState);

    void init();
    void update(double elapsed);
    // The manager is not used again afterwards.
    void destroy();

    bool initialized = false;
    bool destroyed = false;
    std::weak_ptr<PxState> state;
    std::weak_ptr<PxSubState> subState;
    std::vector<rt::ObjectPtr> list;
};
using PxUITooltipManagerPtr = std::shared_ptr<PxUITooltipManager>;
