/*
 * Holds the list of action sets and keeps it in step with the ActionSetRegister, which records by
 * list index which set serves which device. Adding, removing and activating end in onChange, which
 * lets the register mark the active sets again, and update passes the sets to the register.
 * Because the register stores positions, a single set is taken out through takeSetAt. The manager
 * also listens to gamepad, Steam and state-switch events and passes device changes on through its
 * own signals. After destroy, destroyed_ and null tests on register_ hold back late calls.
 */
#include "engine/input/actions/PxActionManager.h"

#include "engine/PxG.h"
#include "engine/input/actions/ActionSetRegister.h"
#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionSet.h"
#include "engine/input/actions/PxSteamController.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/PxDestroyUtil.h"
#include "runtime/Json.h"

#include <algorithm>
#include <cctype>

namespace {

// Negative indices are turned away too, such as the -1 that lookups return for nothing found.
bool inList(int32_t index, const PxActionManager::SetList& sets) {
    return index >= 0 && index < static_cast<int32_t>(sets.size());
}

// Serves both the analog and the digital list. A null action becomes a null entry, so positions in
// the output match those in the list.
template <class A>
rt::Dynamic actionNames(const std::vector<std::shared_ptr<A>>& list) {
    auto array = std::make_shared<rt::ArrayData>();
    array->reserve(list.size());
    for (const auto& action : list) array->push_back(action ? rt::Dynamic(action->name) : rt::Dynamic());
    return rt::Dynamic(array);
}

}  // namespace

// The register is created before listen runs, because the event handlers work on it.
PxActionManager::PxActionManager()
    : register_(std::make_shared<ActionSetRegister>()), resetOnStateSwitch(ResetPolicy::DEFAULT_SET_ONLY) {
    listen();
}

PxActionManager::~PxActionManager() { stopListening(); }

// Bound raw: the destructor and destroy take the listeners off again, so none outlives us.
void PxActionManager::listen() {
    // The gamepad manager and the signals have to exist when the constructor runs listen; a source
    // absent at that point is skipped.
    if (PxG::gamepads) {
        auto connected = PxG::gamepads->deviceConnected.signal();
        auto disconnected = PxG::gamepads->deviceDisconnected.signal();
        connected->add(rt::methodRaw(this, &PxActionManager::onDeviceConnected));
        disconnected->add(rt::methodRaw(this, &PxActionManager::onDeviceDisconnected));
        // Kept as weak references, so a signal that is gone by then is simply not found by lock in
        // stopListening.
        connectedSource_ = connected;
        disconnectedSource_ = disconnected;
    }
    steamConnectHook_ = rt::methodRaw(this, &PxActionManager::updateSteamControllers);
    steamOriginHook_ = rt::methodRaw(this, &PxActionManager::updateSteamOrigins);
    // These are single static slots, not listener lists, so the latest manager replaces the hooks
    // of an earlier one.
    PxSteamController::onControllerConnect = steamConnectHook_;
    PxSteamController::onOriginUpdate = steamOriginHook_;
    if (PxG::signals) {
        auto stateSwitch = PxG::signals->preStateSwitch.signal();
        stateSwitch->add(rt::methodRaw(this, &PxActionManager::onStateSwitched));
        stateSwitchSource_ = stateSwitch;
    }
}

void PxActionManager::stopListening() {
    // The callback is built anew here and has to compare equal to the one added in listen, so
    // object and method must match in both places.
    if (auto s = connectedSource_.lock()) s->remove(rt::methodRaw(this, &PxActionManager::onDeviceConnected));
    if (auto s = disconnectedSource_.lock()) s->remove(rt::methodRaw(this, &PxActionManager::onDeviceDisconnected));
    if (auto s = stateSwitchSource_.lock()) s->remove(rt::methodRaw(this, &PxActionManager::onStateSwitched));
    connectedSource_.reset();
    disconnectedSource_.reset();
    stateSwitchSource_.reset();
    // Hooks a later manager stored stay.
    if (steamConnectHook_ && PxSteamController::onControllerConnect == steamConnectHook_)
        PxSteamController::onControllerConnect = rt::Function();
    if (steamOriginHook_ && PxSteamController::onOriginUpdate == steamOriginHook_)
        PxSteamController::onOriginUpdate = rt::Function();
    steamConnectHook_ = rt::Function();
    steamOriginHook_ = rt::Function();
}

void PxActionManager::update() {
    if (register_) register_->update(sets);
}

void PxActionManager::destroy() {
    if (destroyed_) return;
    // Set before the teardown, so that a call coming back from a set being destroyed, such as
    // addSet, is refused.
    destroyed_ = true;
    stopListening();
    PxDestroyUtil::destroyArray(sets);
    register_ = PxDestroyUtil::destroy(register_);
    defaultSet = nullptr;
}

int32_t PxActionManager::addSet(const std::shared_ptr<PxActionSet>& set) {
    // Null, a set already in the list and a call after destroy give -1. Otherwise the result is
    // the new last index: adding to a list of two returns 2.
    if (!set || destroyed_ || std::find(sets.begin(), sets.end(), set) != sets.end()) return -1;
    sets.push_back(set);
    onChange();
    return static_cast<int32_t>(sets.size()) - 1;
}

// Takes a set out of the list and tells the register, whose entries are positions: removing index
// 1 of three moves the set at 2 down to 1. The index must be in range, and calling onChange is
// left to the caller.
std::shared_ptr<PxActionSet> PxActionManager::takeSetAt(size_t index) {
    auto set = sets[index];
    sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(index));
    if (register_) register_->removeSetIndex(static_cast<int32_t>(index));
    return set;
}

bool PxActionManager::removeSet(const std::shared_ptr<PxActionSet>& set, bool destroy) {
    auto it = std::find(sets.begin(), sets.end(), set);
    if (!set || it == sets.end()) return false;
    // The set leaves the list before it is destroyed, so onChange no longer meets it. The caller's
    // reference may point at the erased list element, so only the copy in removed is used from
    // here on.
    auto removed = takeSetAt(static_cast<size_t>(it - sets.begin()));
    if (destroy) PxDestroyUtil::destroy(removed);
    onChange();
    return true;
}

std::shared_ptr<PxActionSet> PxActionManager::getSet(int32_t index) const {
    return inList(index, sets) ? sets[index] : nullptr;
}

std::string PxActionManager::getSetName(int32_t index) const {
    const auto set = getSet(index);
    // An index out of range and a set without a name both give an empty string.
    return set && set->name ? *set->name : std::string();
}

// The first match wins when names repeat. An absent name finds the first unnamed set, as two empty
// optionals compare equal.
int32_t PxActionManager::getSetIndex(const std::optional<std::string>& name) const {
    for (size_t i = 0; i < sets.size(); ++i) {
        if (sets[i] && sets[i]->name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

bool PxActionManager::addAction(const std::shared_ptr<PxAction>& action, int32_t setIndex) {
    if (destroyed_) return false;
    // The first action added to an empty manager creates a default set and activates it for all
    // devices, so simple use needs no set-up. That set gets index 0, so another setIndex still
    // fails below.
    if (sets.empty()) {
        defaultSet = std::make_shared<PxActionSet>("default");
        const int32_t index = addSet(defaultSet);
        register_->activate(index, PxInputDevice::ALL, PxInputDeviceID::ALL);
        onChange();
    }
    const bool result = inList(setIndex, sets) && sets[setIndex]->add(action);
    onChange();
    return result;
}

bool PxActionManager::addActions(const std::vector<std::shared_ptr<PxAction>>& actions, int32_t setIndex) {
    bool all = true;
    // addAction stands left of the &&, so the remaining actions are still added after one has
    // failed; the other way round, the short circuit would skip them.
    for (const auto& action : actions) all = addAction(action, setIndex) && all;
    return all;
}

bool PxActionManager::removeAction(const std::shared_ptr<PxAction>& action, int32_t setIndex) {
    const bool result = inList(setIndex, sets) && sets[setIndex]->remove(action, true);
    onChange();
    return result;
}

void PxActionManager::activateSet(int32_t setIndex, PxInputDevice device, int32_t deviceID) {
    if (!register_) return;
    register_->activate(setIndex, device, deviceID);
    onChange();
}

void PxActionManager::deactivateSet(int32_t setIndex, int32_t deviceID) {
    if (!register_) return;
    // There is no separate register call for this: deactivation is an activation for device NONE.
    register_->activate(setIndex, PxInputDevice::NONE, deviceID);
    onChange();
}

// Finds the set index the register holds for a device. -1 means no set, and getSet turns it into
// null, so the lookups can share one exit.
std::shared_ptr<PxActionSet> PxActionManager::getSetActivatedForDevice(PxInputDevice device, int32_t deviceID) const {
    if (!register_) return nullptr;
    const ActionSetRegister& r = *register_;
    // Checks both ends, since an id may be negative or lie beyond the slots recorded so far.
    const auto entryAt = [](const std::vector<int32_t>& slots, int32_t id) -> int32_t {
        return id >= 0 && id < static_cast<int32_t>(slots.size()) ? slots[id] : -1;
    };
    int32_t i = -1;
    switch (device) {
        case PxInputDevice::MOUSE: i = r.mouseSet; break;
        case PxInputDevice::KEYBOARD: i = r.keyboardSet; break;
        case PxInputDevice::GAMEPAD:
            if (deviceID == PxInputDeviceID::NONE) return nullptr;
            // FIRST_ACTIVE looks only at the pad's own slot, while for a concrete id gamepadAllSet
            // comes first. With gamepadAllSet 2 and gamepadSets[0] 1, id 0 gives set 2, but
            // FIRST_ACTIVE with pad 0 active gives set 1.
            if (deviceID == PxInputDeviceID::FIRST_ACTIVE)
                i = entryAt(r.gamepadSets, PxG::gamepads ? PxG::gamepads->getFirstActiveGamepadID() : -1);
            else if (deviceID == PxInputDeviceID::ALL) i = r.gamepadAllSet;
            else i = r.gamepadAllSet != -1 ? r.gamepadAllSet : entryAt(r.gamepadSets, deviceID);
            break;
        case PxInputDevice::STEAM_CONTROLLER:
            if (deviceID == PxInputDeviceID::NONE) return nullptr;
            if (deviceID == PxInputDeviceID::ALL) i = r.steamControllerAllSet;
            else i = r.steamControllerAllSet != -1 ? r.steamControllerAllSet : entryAt(r.steamControllerSets, deviceID);
            break;
        case PxInputDevice::ALL:
            // For device ALL the all-gamepads entry alone decides; the mouse, keyboard and Steam
            // entries are not compared.
            if (deviceID != PxInputDeviceID::ALL) return nullptr;
            i = r.gamepadAllSet;
            break;
        default: return nullptr;
    }
    return getSet(i);
}

// Has to follow a change to sets or to the register, or the marks describe the previous state. The
// disconnect handlers rely on them when they read active.
void PxActionManager::onChange() {
    if (register_) register_->markActiveSets(sets);
}

int32_t PxActionManager::initFromJson(const rt::Dynamic& data, const rt::Function& digitalCallback,
                                      const rt::Function& analogCallback) {
    if (destroyed_ || data.isNull()) return 0;
    rt::Dynamic list;
    // The data may be a record or an object with a field of that name; exportToJson writes the
    // same key.
    if (data.isRecord()) list = data.asRecord()->get("actionSets");
    else if (data.isObject()) list = data.field("actionSets");
    // Not a manifest this system writes: nothing to add.
    if (!list.isArray()) return 0;
    int32_t count = 0;
    for (const rt::Dynamic& element : *list.asArray()) {
        auto set = PxActionSet::fromJson(element, digitalCallback, analogCallback);
        // Counts the sets really added, not the elements read.
        if (set && addSet(set) != -1) ++count;
    }
    onChange();
    return count;
}

// Writes only the names of sets and actions; the inputs bound to the actions and the current
// activations are not part of the output.
std::string PxActionManager::exportToJson() const {
    auto list = std::make_shared<rt::ArrayData>();
    list->reserve(sets.size());
    for (const auto& set : sets) {
        // A null entry is kept, so positions in the output match the set indices.
        if (!set) {
            list->push_back(rt::Dynamic());
            continue;
        }
        list->push_back(rt::makeRecord({{"name", set->name ? rt::Dynamic(*set->name) : rt::Dynamic()},
                                        {"analogActions", actionNames(set->analogActions)},
                                        {"digitalActions", actionNames(set->digitalActions)}}));
    }
    return rt::json::stringify(rt::Dynamic(rt::makeRecord({{"actionSets", rt::Dynamic(list)}})), "\t");
}

std::string PxActionManager::modelText(const std::shared_ptr<PxGamepad>& gamepad) {
    std::string text = rt::enumConstructor(rt::Convert<PxGamepadModel>::to(gamepad->model));
    // The cast to unsigned char is required, because tolower is undefined for negative char values
    // other than EOF.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

void PxActionManager::onDeviceConnected(const std::shared_ptr<PxGamepad>& gamepad) {
    if (destroyed_ || !gamepad) return;
    deviceConnected.dispatch(PxInputDevice::GAMEPAD, gamepad->id, modelText(gamepad));
}

void PxActionManager::onDeviceDisconnected(const std::shared_ptr<PxGamepad>& gamepad) {
    if (destroyed_ || !gamepad) return;
    // A connection is announced for each pad, but a disconnection only if an active set serves the
    // pad.
    const auto set = getSetActivatedForDevice(PxInputDevice::GAMEPAD, gamepad->id);
    if (set && set->active) deviceDisconnected.dispatch(PxInputDevice::GAMEPAD, gamepad->id, modelText(gamepad));
}

void PxActionManager::onStateSwitched() {
    if (destroyed_) return;
    switch (resetOnStateSwitch) {
        case ResetPolicy::ALL_SETS:
            // Taking index 0 each time needs no counter that would shift as the list shrinks.
            while (!sets.empty()) {
                PxDestroyUtil::destroy(takeSetAt(0));
                onChange();
            }
            defaultSet = nullptr;
            break;
        case ResetPolicy::DEFAULT_SET_ONLY: {
            // removeSet does not clear defaultSet, so the pointer may name a set no longer in the
            // list. Nothing is destroyed then, but the pointer is still dropped, and the next
            // addAction on an empty list makes a new default set.
            auto it = std::find(sets.begin(), sets.end(), defaultSet);
            if (defaultSet && it != sets.end()) {
                PxDestroyUtil::destroy(takeSetAt(static_cast<size_t>(it - sets.begin())));
                onChange();
            }
            defaultSet = nullptr;
            break;
        }
        case ResetPolicy::NONE: break;
    }
}

void PxActionManager::onSteamConnected(int32_t handle) {
    if (destroyed_) return;
    // Without an entry for all controllers, the set already active for this handle is activated
    // again for the handle alone; otherwise the shared entry is renewed for ALL. The connection is
    // announced in both cases, with an empty model text.
    if (register_->steamControllerAllSet == -1) {
        const auto set = getSetActivatedForDevice(PxInputDevice::STEAM_CONTROLLER, handle);
        if (set && set->active) {
            register_->activate(getSetIndex(set->name), PxInputDevice::STEAM_CONTROLLER, handle);
            onChange();
        }
    } else {
        register_->activate(register_->steamControllerAllSet, PxInputDevice::STEAM_CONTROLLER, PxInputDeviceID::ALL);
        onChange();
    }
    deviceConnected.dispatch(PxInputDevice::STEAM_CONTROLLER, handle, std::string());
}

void PxActionManager::onSteamDisconnected(int32_t handle) {
    if (destroyed_ || handle < 0) return;
    const auto set = getSetActivatedForDevice(PxInputDevice::STEAM_CONTROLLER, handle);
    if (set && set->active) deviceDisconnected.dispatch(PxInputDevice::STEAM_CONTROLLER, handle, std::string());
}

rt::Dynamic PxActionManager::setsValue() const {
    // After destroy a reader by name gets null, not an empty list.
    return destroyed_ ? rt::Dynamic() : rt::Convert<SetList>::to(sets);
}

RT_REGISTER_CLASS(PxActionManager)

void PxActionManager::describe(rt::ClassBuilder<PxActionManager>& c) {
    using M = PxActionManager;
    c.name("engine.input.actions.PxActionManager").parent<rt::Object>();
    c.constructor<>();
    c.property("sets", &M::setsValue);
    // The member has a trailing underscore because register is a reserved word in C++; the
    // reflected name does not need it.
    c.field("register", &M::register_);
    c.field("defaultSet", &M::defaultSet);
    c.property("deviceDisconnected", &M::deviceDisconnectedSignal);
    c.property("deviceConnected", &M::deviceConnectedSignal);
    c.property("inputsChanged", &M::inputsChangedSignal);
    c.field("resetOnStateSwitch", &M::resetOnStateSwitch);
    c.property("numSets", &M::get_numSets);
    c.method("get_numSets", &M::get_numSets);
    c.method("update", &M::update);
    c.method("reset", &M::reset);
    c.method("onFocus", &M::onFocus);
    c.method("onFocusLost", &M::onFocusLost);
    c.method("destroy", &M::destroy);
    c.method("addSet", &M::addSet);
    // A plain member pointer carries no default arguments, so the wrappers with std::optional
    // supply them: destroy is true, setIndex is 0 and deviceID is ALL when left out.
    c.method("removeSet", [](M& self, const std::shared_ptr<PxActionSet>& set, std::optional<bool> destroy) {
        return self.removeSet(set, destroy.value_or(true));
    });
    c.method("getSet", &M::getSet);
    c.method("getSetName", &M::getSetName);
    c.method("getSetIndex", &M::getSetIndex);
    c.method("addAction", [](M& self, const std::shared_ptr<PxAction>& action, std::optional<int32_t> setIndex) {
        return self.addAction(action, setIndex.value_or(0));
    });
    c.method("addActions", [](M& self, const std::vector<std::shared_ptr<PxAction>>& actions,
                              std::optional<int32_t> setIndex) { return self.addActions(actions, setIndex.value_or(0)); });
    c.method("removeAction", &M::removeAction);
    c.method("activateSet", &M::activateSet);
    c.method("deactivateSet", [](M& self, int32_t setIndex, std::optional<int32_t> deviceID) {
        self.deactivateSet(setIndex, deviceID.value_or(PxInputDeviceID::ALL));
    });
    c.method("getSetActivatedForDevice", [](M& self, PxInputDevice device, std::optional<int32_t> deviceID) {
        return self.getSetActivatedForDevice(device, deviceID.value_or(PxInputDeviceID::ALL));
    });
    c.method("onChange", &M::onChange);
    c.method("initFromJson", &M::initFromJson);
    c.method("exportToJson", &M::exportToJson);
    c.method("onDeviceConnected", &M::onDeviceConnected);
    c.method("onDeviceDisconnected", &M::onDeviceDisconnected);
    c.method("onStateSwitched", &M::onStateSwitched);
    c.method("updateSteamControllers", &M::updateSteamControllers);
    c.method("updateSteamOrigins", &M::updateSteamOrigins);
    c.method("onSteamConnected", &M::onSteamConnected);
    c.method("onSteamDisconnected", &M::onSteamDisconnected);
}
