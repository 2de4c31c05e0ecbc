/*
 * Keeps a group's actions in two typed lists and routes each action to one of them by its type
 * field. A set is built directly or from a parsed manifest object; update then drives the actions
 * while the set is active, and toJson prints them. Steam inputs are put on or taken off the
 * actions per controller handle. After destroy, a flag makes add and attachSteamController do
 * nothing and makes both lists read as null by name and in the JSON. The templates at the top
 * serve both lists, so digital and analog actions follow the same rules.
 */
#include "engine/input/actions/PxActionSet.h"

#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionInputAnalogSteam.h"
#include "engine/input/actions/PxActionInputDigitalSteam.h"
#include "engine/util/PxDestroyUtil.h"
#include "runtime/Json.h"

#include <algorithm>

namespace {

// A key of a parsed manifest object; anything that is not an object has no keys.
rt::Dynamic manifestField(const rt::Dynamic& data, std::string_view key) {
    // Records and other objects are read through different calls, so the record case is tried
    // first; a missing manifest object ends up as null like a missing key.
    if (data.isRecord()) return data.asRecord()->get(key);
    if (data.isObject()) return data.field(key);
    return {};
}

// A manifest element as an action name: strings as they are, null as "", others as text.
std::string nameOf(const rt::Dynamic& element) {
    if (element.isNull()) return "";
    if (element.isString()) return element.asString();
    return element.toString();
}

template <class A>
void readActions(const rt::Dynamic& list, const rt::Function& callback, std::vector<std::shared_ptr<A>>& out) {
    if (!list.isArray()) return;  // a manifest this system did not write: no actions
    // A null element still yields an action, with an empty name. All actions of one list get the
    // same callback.
    for (const rt::Dynamic& element : *list.asArray()) out.push_back(std::make_shared<A>(nameOf(element), callback));
}

// Compares pointers, so two separate actions with the same name can both be in the list. Null is
// refused, which also covers a failed cast in PxActionSet::add.
template <class A>
bool addOnce(std::vector<std::shared_ptr<A>>& list, const std::shared_ptr<A>& action) {
    if (!action || std::find(list.begin(), list.end(), action) != list.end()) return false;
    list.push_back(action);
    return true;
}

template <class A>
bool removeFirst(std::vector<std::shared_ptr<A>>& list, const std::shared_ptr<A>& action) {
    if (!action) return false;
    auto it = std::find(list.begin(), list.end(), action);
    if (it == list.end()) return false;
    // Later actions move down one place and keep their order, which is also their update order.
    list.erase(it);
    return true;
}

// Null entries are left out, so the array can be shorter than the list. The type is written as its
// number: 0 for DIGITAL, 1 for ANALOG.
template <class A>
rt::Dynamic actionsJson(const std::vector<std::shared_ptr<A>>& list) {
    auto array = std::make_shared<rt::ArrayData>();
    array->reserve(list.size());
    for (const auto& action : list) {
        if (!action) continue;
        array->push_back(rt::makeRecord({{"steamHandle", action->steamHandle},
                                         {"name", action->name},
                                         {"type", static_cast<int32_t>(action->type)}}));
    }
    return rt::Dynamic(array);
}

// Looks for the action's Steam input that belongs to one controller handle. The loop does not stop
// at a hit, so with several matches found holds the last one; with no match it is left as it was.
template <class A>
bool hasSteamInputFor(const A& action, int32_t handle, PxActionInputPtr& found) {
    bool exists = false;
    if (!action.inputs) return false;
    for (const auto& input : *action.inputs) {
        if (input && input->device == PxInputDevice::STEAM_CONTROLLER && input->deviceID == handle) {
            exists = true;
            found = input;
        }
    }
    return exists;
}

}  // namespace

PxActionSet::PxActionSet(std::optional<std::string> name, DigitalList digitalActions, AnalogList analogActions)
    : name(std::move(name)), digitalActions(std::move(digitalActions)), analogActions(std::move(analogActions)) {}

std::shared_ptr<PxActionSet> PxActionSet::fromJson(const rt::Dynamic& data, const rt::Function& digitalCallback,
                                                   const rt::Function& analogCallback) {
    if (data.isNull()) return nullptr;
    const rt::Dynamic setName = manifestField(data, "name");
    // Data that is neither record nor object also ends here, because manifestField finds no name
    // in it. An empty string is not null, so a set named "" is still made.
    if (setName.isNull()) return nullptr;
    DigitalList digital;
    AnalogList analog;
    readActions(manifestField(data, "digitalActions"), digitalCallback, digital);
    readActions(manifestField(data, "analogActions"), analogCallback, analog);
    return std::make_shared<PxActionSet>(nameOf(setName), std::move(digital), std::move(analog));
}

bool PxActionSet::add(const std::shared_ptr<PxAction>& action) {
    if (!action || destroyed_) return false;
    switch (action->type) {
        // The type field picks the list and the cast checks it: an action marked DIGITAL that is
        // no PxActionDigital becomes null, and addOnce answers false.
        case PxInputType::DIGITAL: return addOnce(digitalActions, std::dynamic_pointer_cast<PxActionDigital>(action));
        case PxInputType::ANALOG: return addOnce(analogActions, std::dynamic_pointer_cast<PxActionAnalog>(action));
    }
    return false;
}

bool PxActionSet::remove(const std::shared_ptr<PxAction>& action, bool destroy) {
    if (!action) return false;
    bool removed = false;
    switch (action->type) {
        case PxInputType::DIGITAL:
            removed = removeFirst(digitalActions, std::dynamic_pointer_cast<PxActionDigital>(action));
            break;
        case PxInputType::ANALOG:
            removed = removeFirst(analogActions, std::dynamic_pointer_cast<PxActionAnalog>(action));
            break;
    }
    // An action that was not in this set is left alone even when destroy is true.
    if (removed && destroy) action->destroy();
    return removed;
}

// The active flag is read once per call, so an action that switches its set off does not cut the
// current pass short. Actions appended to a list during its loop are still reached in the same
// pass.
void PxActionSet::update() {
    if (!active) return;
    // The length is read again after every call: an action may change the list.
    for (size_t i = 0; i < digitalActions.size(); ++i) {
        // The copied pointer keeps the action alive through its own update, even if that call
        // takes it out of the list.
        if (auto action = digitalActions[i]) action->update();
    }
    for (size_t i = 0; i < analogActions.size(); ++i) {
        if (auto action = analogActions[i]) action->update();
    }
}

void PxActionSet::destroy() {
    PxDestroyUtil::destroyArray(digitalActions);
    PxDestroyUtil::destroyArray(analogActions);
    // Set last, so the set still counts as live while its actions are being destroyed.
    destroyed_ = true;
}

std::string PxActionSet::toJson() const {
    auto record = rt::makeRecord();
    record->set("name", name ? rt::Dynamic(*name) : rt::Dynamic());
    // A destroyed set prints null here, which tells it apart from a live set without actions,
    // printed as an empty array.
    record->set("digitalActions", destroyed_ ? rt::Dynamic() : actionsJson(digitalActions));
    record->set("analogActions", destroyed_ ? rt::Dynamic() : actionsJson(analogActions));
    record->set("active", active);
    return rt::json::stringify(rt::Dynamic(record), "\t");
}

void PxActionSet::attachSteamController(int32_t handle, bool attach) {
    if (destroyed_) return;
    // Each call fills only the list that its type argument selects; the other one is passed empty
    // and not read.
    attachSteamControllerSub(handle, attach, PxInputType::DIGITAL, digitalActions, {});
    attachSteamControllerSub(handle, attach, PxInputType::ANALOG, {}, analogActions);
}

// Brings each action to the wanted state and skips those already there. Attaching handle 3 twice
// leaves one input for it, since the second call finds the first; detaching a handle that has no
// input changes nothing. It works on the lists it is given, not on the set's own, and does not
// look at the destroyed flag.
void PxActionSet::attachSteamControllerSub(int32_t handle, bool attach, PxInputType type, const DigitalList& digital,
                                           const AnalogList& analog) {
    if (type == PxInputType::DIGITAL) {
        const size_t length = digital.size();
        for (size_t i = 0; i < length; ++i) {
            const auto& action = digital[i];
            // A handle of -1 marks an action that Steam does not know, so there is nothing to
            // build an input from.
            if (!action || action->steamHandle == -1) continue;
            PxActionInputPtr found;
            const bool exists = hasSteamInputFor(*action, handle, found);
            if (attach && !exists)
                action->add(std::make_shared<PxActionInputDigitalSteam>(action->steamHandle,
                                                                        PxInputStatus::JUST_PRESSED, handle));
            else if (!attach && exists)
                action->remove(found, false);
        }
        return;
    }
    const size_t length = analog.size();
    for (size_t i = 0; i < length; ++i) {
        const auto& action = analog[i];
        if (!action || action->steamHandle == -1) continue;
        PxActionInputPtr found;
        const bool exists = hasSteamInputFor(*action, handle, found);
        // Same rule as for digital actions, but the new input reacts to MOVING on any axis instead
        // of JUST_PRESSED.
        if (attach && !exists)
            action->add(std::make_shared<PxActionInputAnalogSteam>(action->steamHandle, PxAnalogStatus::MOVING,
                                                                   PxAnalogAxisRule::ANY_AXIS, handle));
        else if (!attach && exists)
            action->remove(found, false);
    }
}

rt::Dynamic PxActionSet::digitalActionsValue() const {
    return destroyed_ ? rt::Dynamic() : rt::Convert<DigitalList>::to(digitalActions);
}

rt::Dynamic PxActionSet::analogActionsValue() const {
    return destroyed_ ? rt::Dynamic() : rt::Convert<AnalogList>::to(analogActions);
}

// Converts straight into the live list; a value that does not convert raises an error naming the
// field.
void PxActionSet::setDigitalActionsValue(const rt::Dynamic& value) {
    if (!rt::Convert<DigitalList>::from(value, digitalActions))
        throw rt::conversionError("Invalid field type for PxActionSet.digitalActions", "Array", value);
}

void PxActionSet::setAnalogActionsValue(const rt::Dynamic& value) {
    if (!rt::Convert<AnalogList>::from(value, analogActions))
        throw rt::conversionError("Invalid field type for PxActionSet.analogActions", "Array", value);
}

RT_REGISTER_CLASS(PxActionSet)

void PxActionSet::describe(rt::ClassBuilder<PxActionSet>& c) {
    c.name("engine.input.actions.PxActionSet").parent<rt::Object>();
    c.constructor<std::optional<std::string>, DigitalList, AnalogList>(
        {"name", "digitalActions", "analogActions"}, {rt::Dynamic(), rt::Dynamic(), rt::Dynamic()});
    c.field("name", &PxActionSet::name);
    // Both lists are properties rather than plain fields so that reads by name pass the destroyed
    // check.
    c.property("digitalActions", &PxActionSet::digitalActionsValue, &PxActionSet::setDigitalActionsValue);
    c.property("analogActions", &PxActionSet::analogActionsValue, &PxActionSet::setAnalogActionsValue);
    c.field("active", &PxActionSet::active);
    c.method("add", &PxActionSet::add);
    // A member pointer carries no default arguments, so the wrapper supplies destroy = true when
    // the caller leaves it out.
    c.method("remove", [](PxActionSet& self, const std::shared_ptr<PxAction>& action, std::optional<bool> destroy) {
        return self.remove(action, destroy.value_or(true));
    });
    c.method("update", &PxActionSet::update);
    c.method("destroy", &PxActionSet::destroy);
    c.method("toJson", &PxActionSet::toJson);
    // Wrapped for the same reason: a missing attach counts as true.
    c.method("attachSteamController", [](PxActionSet& self, int32_t handle, std::optional<bool> attach) {
        self.attachSteamController(handle, attach.value_or(true));
    });
    c.method("attachSteamControllerSub", &PxActionSet::attachSteamControllerSub);
    c.staticFunction("fromJson", &PxActionSet::fromJson);
}
