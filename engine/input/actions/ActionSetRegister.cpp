/*
 * Keeps which action set each input device uses, as indices into a list of sets that the caller
 * passes in, with -1 for none. setActivate writes these slots, and markActiveSets turns them into
 * the active flags of the sets. Mouse and keyboard have one slot each; gamepads and Steam
 * controllers have an array indexed by device plus one slot for all devices. Because slots are
 * positions in the list, taking a set out of it calls for removeSetIndex before the slots are used
 * again.
 */
#include "engine/input/actions/ActionSetRegister.h"

#include "engine/PxG.h"
#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxActionSet.h"
#include "engine/input/actions/PxSteamController.h"
#include "engine/input/gamepad/PxGamepadManager.h"

namespace {

// Only ever raises the flag, so several devices can share a set. The range test also drops -1, the
// empty slot.
void markIndex(int32_t index, const ActionSetRegister::SetList& sets) {
    if (index >= 0 && index < static_cast<int32_t>(sets.size()) && sets[index]) sets[index]->active = true;
}

// Where a set left the list: slots naming it name nothing, slots above it move down.
void renumber(int32_t& slot, int32_t removedIndex) {
    // Removing index 1 turns slots 0, 1, 2 into 0, -1, 1, and an empty slot stays -1. removedIndex
    // must be a real index: -1 would move every filled slot down.
    if (slot == removedIndex) slot = -1;
    else if (slot > removedIndex) --slot;
}

// Without a gamepad manager this is -1, which storeAt ignores, so the activation then changes no
// slot.
int32_t firstActiveGamepadID() { return PxG::gamepads ? PxG::gamepads->getFirstActiveGamepadID() : -1; }

}  // namespace

ActionSetRegister::ActionSetRegister() { PxSteamController::init(); }

void ActionSetRegister::activate(int32_t setIndex, PxInputDevice device, int32_t deviceID) {
    setActivate(setIndex, device, deviceID, true);
}

void ActionSetRegister::storeAt(std::vector<int32_t>& array, int32_t index, int32_t value) {
    if (index < 0 || index >= kMaxDeviceSlots) return;
    // Slots opened up on the way are filled with -1: storing at index 3 in an array of one leaves
    // 1 and 2 empty. The bound above keeps a stray device ID from growing the array without limit.
    if (index >= static_cast<int32_t>(array.size())) array.resize(static_cast<size_t>(index) + 1, -1);
    array[index] = value;
}

void ActionSetRegister::setActivate(int32_t setIndex, PxInputDevice device, int32_t deviceID, bool enable) {
    if (destroyed_) return;
    // Disabling empties the addressed slot whatever set it held; setIndex is not compared with it.
    const int32_t value = enable ? setIndex : -1;
    switch (device) {
        case PxInputDevice::MOUSE: mouseSet = value; break;
        case PxInputDevice::KEYBOARD: keyboardSet = value; break;
        case PxInputDevice::GAMEPAD:
            // Takes setIndex out of every gamepad's slot, whatever enable says, and leaves
            // gamepadAllSet alone.
            if (deviceID == PxInputDeviceID::NONE) {
                clearSetFromArray(setIndex, gamepadSets);
            } else if (deviceID == PxInputDeviceID::FIRST_ACTIVE) {
                // Resolved once, at this call: the slot stays with that gamepad even if another
                // one becomes the first active later.
                storeAt(gamepadSets, firstActiveGamepadID(), value);
            } else if (deviceID == PxInputDeviceID::ALL) {
                // Old per-gamepad choices are wiped, so none of them comes back when gamepadAllSet
                // is emptied later.
                clearSetFromArray(-1, gamepadSets);
                gamepadAllSet = value;
            } else {
                storeAt(gamepadSets, deviceID, value);
            }
            break;
        case PxInputDevice::STEAM_CONTROLLER:
            if (deviceID == PxInputDeviceID::NONE) {
                clearSetFromArray(setIndex, steamControllerSets);
            } else if (deviceID == PxInputDeviceID::FIRST_ACTIVE) {
                storeAt(steamControllerSets, PxSteamController::getFirstActiveHandle(), value);
            } else if (deviceID == PxInputDeviceID::ALL) {
                steamControllerAllSet = value;
                clearSetFromArray(-1, steamControllerSets);
            } else {
                storeAt(steamControllerSets, deviceID, value);
            }
            break;
        case PxInputDevice::ALL:
            // deviceID matters only to the gamepad call; the mouse and keyboard cases ignore it.
            setActivate(setIndex, PxInputDevice::MOUSE, deviceID, enable);
            setActivate(setIndex, PxInputDevice::KEYBOARD, deviceID, enable);
            setActivate(setIndex, PxInputDevice::GAMEPAD, deviceID, enable);
            break;
        // Always disables, whatever enable was passed; deviceID still decides which gamepad slots
        // are emptied.
        case PxInputDevice::NONE: setActivate(setIndex, PxInputDevice::ALL, deviceID, false); break;
        default: break;
    }
}

// A setIndex of -1 matches every entry. With 2, {2, -1, 2, 3} becomes {-1, -1, -1, 3}; the length
// stays, because positions are device IDs.
void ActionSetRegister::clearSetFromArray(int32_t setIndex, std::vector<int32_t>& array) {
    for (int32_t& entry : array) {
        if (setIndex == -1 || entry == setIndex) entry = -1;
    }
}

void ActionSetRegister::markActiveSets(const SetList& sets) {
    // All flags must drop before the first syncDevice, which only raises them; otherwise a set
    // that no device uses any more would stay active.
    for (const auto& set : sets) {
        if (set) set->active = false;
    }
    syncDevice(PxInputDevice::MOUSE, sets);
    syncDevice(PxInputDevice::KEYBOARD, sets);
    syncDevice(PxInputDevice::GAMEPAD, sets);
    syncDevice(PxInputDevice::STEAM_CONTROLLER, sets);
}

void ActionSetRegister::syncDevice(PxInputDevice device, const SetList& sets) {
    const auto inList = [&](int32_t index) { return index >= 0 && index < static_cast<int32_t>(sets.size()); };
    switch (device) {
        case PxInputDevice::MOUSE: markIndex(mouseSet, sets); break;
        case PxInputDevice::KEYBOARD: markIndex(keyboardSet, sets); break;
        case PxInputDevice::GAMEPAD:
            // An all-gamepads slot that names a place in the list hides the per-gamepad slots;
            // they count only when it is -1 or out of range.
            if (inList(gamepadAllSet)) markIndex(gamepadAllSet, sets);
            else for (int32_t index : gamepadSets) markIndex(index, sets);
            break;
        case PxInputDevice::STEAM_CONTROLLER:
            if (inList(steamControllerAllSet)) markIndex(steamControllerAllSet, sets);
            else for (int32_t index : steamControllerSets) markIndex(index, sets);
            break;
        default: break;
    }
}

void ActionSetRegister::update(const SetList& sets) {
    // Runs for inactive sets too. The size is read again on each pass, so an update that shortens
    // the list does not lead past its end.
    for (size_t i = 0; i < sets.size(); ++i) {
        if (auto set = sets[i]) set->update();
    }
}

void ActionSetRegister::destroy() {
    gamepadSets.clear();
    steamControllerSets.clear();
    // From here on setActivate does nothing and the two array properties read as null, which tells
    // a destroyed register from one with empty arrays. The single slots keep their values.
    destroyed_ = true;
}

// Call once per removed set, each time with its index in the list as it stood just before that
// removal.
void ActionSetRegister::removeSetIndex(int32_t removedIndex) {
    renumber(mouseSet, removedIndex);
    renumber(keyboardSet, removedIndex);
    renumber(gamepadAllSet, removedIndex);
    renumber(steamControllerAllSet, removedIndex);
    for (int32_t& entry : gamepadSets) renumber(entry, removedIndex);
    for (int32_t& entry : steamControllerSets) renumber(entry, removedIndex);
}

// Two running sums modulo 255, the second adding up the first, so order counts: {1, 2} gives 4 *
// 256 + 3 = 1027 and {2, 1} gives 1283. No list and an empty list both give 0. Different lists can
// share a result, as {0} and {255} do, so equality is only a hint.
int32_t ActionSetRegister::cheapChecksum(const std::optional<std::vector<int32_t>>& values) {
    if (!values) return 0;
    int64_t sum1 = 0;
    int64_t sum2 = 0;
    for (int32_t value : *values) {
        // The remainder of a negative number is negative in C++; adding 255 brings it back into 0
        // .. 254, so -1 becomes 254.
        sum1 = ((sum1 + value) % 255 + 255) % 255;
        sum2 = (sum2 + sum1) % 255;
    }
    return static_cast<int32_t>(sum2 * 256 + sum1);
}

void ActionSetRegister::changeSteamControllerActionSet(int32_t handle, int32_t setIndex, const SetList* sets) {
    const int32_t current = PxSteamController::getCurrentActionSet(handle);
    // Nothing is attached again when the controller already uses this set.
    if (setIndex == current || !sets) return;
    const int32_t length = static_cast<int32_t>(sets->size());
    if (current >= 0 && current < length && (*sets)[current])
        (*sets)[current]->attachSteamController(handle, false);
    // Runs after the old set has let go of the handle. An index outside the list, such as -1, only
    // detaches.
    if (setIndex >= 0 && setIndex < length && (*sets)[setIndex]) (*sets)[setIndex]->attachSteamController(handle, true);
}

rt::Dynamic ActionSetRegister::gamepadSetsValue() const {
    return destroyed_ ? rt::Dynamic() : rt::Convert<std::vector<int32_t>>::to(gamepadSets);
}

rt::Dynamic ActionSetRegister::steamControllerSetsValue() const {
    return destroyed_ ? rt::Dynamic() : rt::Convert<std::vector<int32_t>>::to(steamControllerSets);
}

// Does not undo destroy(): destroyed_ stays set, so the property still reads null afterwards.
// Values written here skip storeAt, but markIndex still checks each index against the list.
void ActionSetRegister::setGamepadSetsValue(const rt::Dynamic& value) {
    if (!rt::Convert<std::vector<int32_t>>::from(value, gamepadSets))
        throw rt::conversionError("Invalid field type for ActionSetRegister.gamepadSets", "Array<Int>", value);
}

void ActionSetRegister::setSteamControllerSetsValue(const rt::Dynamic& value) {
    if (!rt::Convert<std::vector<int32_t>>::from(value, steamControllerSets))
        throw rt::conversionError("Invalid field type for ActionSetRegister.steamControllerSets", "Array<Int>", value);
}

RT_REGISTER_CLASS(ActionSetRegister)

void ActionSetRegister::describe(rt::ClassBuilder<ActionSetRegister>& c) {
    using R = ActionSetRegister;
    c.name("engine.input.actions.ActionSetRegister").parent<rt::Object>();
    c.constructor<>();
    c.field("mouseSet", &R::mouseSet);
    c.field("keyboardSet", &R::keyboardSet);
    c.field("gamepadAllSet", &R::gamepadAllSet);
    c.field("steamControllerAllSet", &R::steamControllerAllSet);
    c.property("gamepadSets", &R::gamepadSetsValue, &R::setGamepadSetsValue);
    c.property("steamControllerSets", &R::steamControllerSetsValue, &R::setSteamControllerSetsValue);
    c.method("activate", [](R& self, int32_t setIndex, PxInputDevice device, std::optional<int32_t> deviceID) {
        // A device ID left out by name means the first active device.
        self.activate(setIndex, device, deviceID.value_or(PxInputDeviceID::FIRST_ACTIVE));
    });
    c.method("setActivate", [](R& self, int32_t setIndex, PxInputDevice device, std::optional<int32_t> deviceID,
                               std::optional<bool> enable) {
        self.setActivate(setIndex, device, deviceID.value_or(PxInputDeviceID::FIRST_ACTIVE), enable.value_or(true));
    });
    // The list given by name is a copy: write the cleared entries back into it.
    c.method("clearSetFromArray", [](R&, std::optional<int32_t> setIndex, const rt::Dynamic& array) {
        if (!array.isArray()) return;
        std::vector<int32_t> values;
        if (!rt::Convert<std::vector<int32_t>>::from(array, values)) return;
        // With no index given, every entry is cleared.
        clearSetFromArray(setIndex.value_or(-1), values);
        for (size_t i = 0; i < values.size(); ++i) array.setAt(i, values[i]);
    });
    c.method("markActiveSets", &R::markActiveSets);
    c.method("syncDevice", &R::syncDevice);
    c.method("update", &R::update);
    c.method("destroy", &R::destroy);
    c.method("removeSetIndex", &R::removeSetIndex);
    c.method("cheapChecksum", [](R&, const std::optional<std::vector<int32_t>>& values) { return cheapChecksum(values); });
    c.method("changeSteamControllerActionSet", [](R& self, int32_t handle, int32_t setIndex, const rt::Dynamic& sets) {
        SetList list;
        // A null or unconvertible list ends the call before any set is attached or detached.
        if (sets.isNull() || !rt::Convert<SetList>::from(sets, list)) return;
        self.changeSteamControllerActionSet(handle, setIndex, &list);
    });
    c.method("updateSteam", &R::updateSteam);
    c.method("updateSteamInputs", &R::updateSteamInputs);
    c.method("updateSteamOrigins", &R::updateSteamOrigins);
    c.method("updateDigitalActionOrigins", &R::updateDigitalActionOrigins);
    c.method("updateAnalogActionOrigins", &R::updateAnalogActionOrigins);
}
