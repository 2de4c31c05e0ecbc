#pragma once
// The action manager's record of which set (by index in the manager's list) each device has:
// the mouse, the keyboard, all gamepads, each gamepad, all Steam controllers, each Steam
// controller. It marks exactly the assigned sets active.

#include "engine/input/actions/PxInputDevice.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PxAction;
class PxActionSet;

class ActionSetRegister : public rt::Object, public IPxDestroyable {
    RT_CLASS(ActionSetRegister)

public:
    using SetList = std::vector<std::shared_ptr<PxActionSet>>;

    ActionSetRegister();

    void activate(int32_t setIndex, PxInputDevice device, int32_t deviceID = PxInputDeviceID::FIRST_ACTIVE);
    void setActivate(int32_t setIndex, PxInputDevice device, int32_t deviceID = PxInputDeviceID::FIRST_ACTIVE,
                     bool enable = true);
    // Every entry equal to setIndex (every entry for -1) becomes -1.
    static void clearSetFromArray(int32_t setIndex, std::vector<int32_t>& array);
    void markActiveSets(const SetList& sets);
    void syncDevice(PxInputDevice device, const SetList& sets);
    void update(const SetList& sets);
    void destroy() override;

    // Keeps the slots naming the same sets after the set at removedIndex left the list: slots
    // naming it become -1, slots above it move down by one.
    void removeSetIndex(int32_t removedIndex);

    // Fletcher-16 over the values; 0 for none.
    static int32_t cheapChecksum(const std::optional<std::vector<int32_t>>& values);

    // sets may be null (nothing happens then).
    void changeSteamControllerActionSet(int32_t handle, int32_t setIndex, const SetList* sets);
    void updateSteam(const SetList& /*sets*/) {}
    void updateSteamInputs(const SetList& /*sets*/) {}
    std::vector<int32_t> updateSteamOrigins(const SetList& /*sets*/) { return {}; }
    void updateDigitalActionOrigins(const std::shared_ptr<PxAction>& /*action*/,
                                    const std::vector<int32_t>& /*origins*/) {}
    void updateAnalogActionOrigins(const std::shared_ptr<PxAction>& /*action*/,
                                    const std::vector<int32_t>& /*origins*/) {}

    bool isDestroyed() const { return destroyed_; }
    // By-name faces of the two lists: null after destroy.
    rt::Dynamic gamepadSetsValue() const;
    rt::Dynamic steamControllerSetsValue() const;
    void setGamepadSetsValue(const rt::Dynamic& value);
    void setSteamControllerSetsValue(const rt::Dynamic& value);

    // Slot lists never grow past this many entries, whatever ID a caller passes.
    static constexpr int32_t kMaxDeviceSlots = 1 << 16;

    int32_t mouseSet = -1;
    int32_t keyboardSet = -1;
    int32_t gamepadAllSet = -1;
    int32_t steamControllerAllSet = -1;
    std::vector<int32_t> gamepadSets;
    std::vector<int32_t> steamControllerSets;

private:
    static void storeAt(std::vector<int32_t>& array, int32_t index, int32_t value);
    // After destroy the two lists read as null by name.
    bool destroyed_ = false;
};

using ActionSetRegisterPtr = std::shared_ptr<ActionSetRegister>;
