/*
 * Holds what all bindings share: the device and input they watch, the wanted trigger, and the rule
 * that compares it with an observed state. PxAction calls update and then check on each input;
 * subclasses override check to read their source and can use compareState for the verdict.
 */
#include "engine/input/actions/PxActionInput.h"

#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxAction.h"

PxActionInput::PxActionInput(PxInputType type, PxInputDevice device, int32_t inputID, int32_t trigger,
                             int32_t deviceID)
    : type(type), device(device), deviceID(deviceID), inputID(inputID), trigger(trigger) {}

// The base has no source to read, so it never passes.
bool PxActionInput::check(PxAction*) { return false; }

// The two lasting triggers also accept their edge: PRESSED passes for PRESSED and JUST_PRESSED,
// while JUST_PRESSED passes for itself alone. An unknown trigger never passes.
bool PxActionInput::compareState(int32_t trigger, int32_t state) {
    switch (trigger) {
        case PxInputStatus::RELEASED:
            return state == PxInputStatus::RELEASED || state == PxInputStatus::JUST_RELEASED;
        case PxInputStatus::PRESSED:
            return state == PxInputStatus::PRESSED || state == PxInputStatus::JUST_PRESSED;
        case PxInputStatus::JUST_PRESSED: return state == PxInputStatus::JUST_PRESSED;
        case PxInputStatus::JUST_RELEASED: return state == PxInputStatus::JUST_RELEASED;
        default: return false;
    }
}

RT_REGISTER_CLASS(PxActionInput)

void PxActionInput::describe(rt::ClassBuilder<PxActionInput>& c) {
    c.name("engine.input.actions.PxActionInput").parent<rt::Object>();
    c.constructor<PxInputType, PxInputDevice, int32_t, int32_t, int32_t>(
        {"type", "device", "inputID", "trigger", "deviceID"}, {PxInputDeviceID::FIRST_ACTIVE});
    c.field("type", &PxActionInput::type);
    c.field("device", &PxActionInput::device);
    c.field("deviceID", &PxActionInput::deviceID);
    c.field("destroyed", &PxActionInput::destroyed);
    c.field("inputID", &PxActionInput::inputID);
    c.field("trigger", &PxActionInput::trigger);
    c.method("update", &PxActionInput::update);
    c.method("destroy", &PxActionInput::destroy);
    // Unwraps the shared pointer for the virtual check, so a subclass's override still runs.
    c.method("check", [](PxActionInput& self, const std::shared_ptr<PxAction>& action) { return self.check(action.get()); });
    c.staticFunction("compareState", &PxActionInput::compareState);
}
