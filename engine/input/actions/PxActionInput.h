#pragma once
// One binding of an action (a key, a button, an axis) and the rule by which a wanted trigger
// state matches an observed state. The value kinds of the action layer come with it.

#include "engine/input/actions/PxInputDevice.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxAction;

class PxActionInput : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxActionInput)

public:
    PxActionInput(PxInputType type, PxInputDevice device, int32_t inputID, int32_t trigger,
                  int32_t deviceID = PxInputDeviceID::FIRST_ACTIVE);

    // Once per evaluated frame, before check.
    virtual void update() {}
    void destroy() override { destroyed = true; }
    // The action may be null when called by name; digital inputs never read it.
    virtual bool check(PxAction* action);

    static bool compareState(int32_t trigger, int32_t state);

    PxInputType type;
    PxInputDevice device;
    int32_t deviceID;
    bool destroyed = false;
    int32_t inputID;
    int32_t trigger;
};

using PxActionInputPtr = std::shared_ptr<PxActionInput>;
