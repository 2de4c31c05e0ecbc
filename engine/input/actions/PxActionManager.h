#pragma once
// An input manager that owns action sets and decides per input device which set is active;
// removes sets on state switches by its reset policy, relays gamepad arrivals and departures,
// and reads and writes its sets as the action manifest.

#include "engine/input/IPxInputManager.h"
#include "engine/input/actions/PxInputDevice.h"
#include "engine/util/PxTypedSignal.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxAction;
class PxActionSet;
class PxGamepad;
class ActionSetRegister;
class PxBaseSignal;

class PxActionManager : public rt::Object, public IPxInputManager {
    RT_CLASS(PxActionManager)

public:
    using DeviceSignal = PxTypedSignal<void(PxInputDevice, int32_t, std::string)>;
    using ChangeSignal = PxTypedSignal<void(rt::Dynamic)>;
    using SetList = std::vector<std::shared_ptr<PxActionSet>>;

    PxActionManager();
    ~PxActionManager() override;

    // IPxInputManager
    void update() override;
    void reset() override {}
    void onFocus() override {}
    void onFocusLost() override {}
    // Destroys every set and drops the register; also takes the manager off the signals it
    // listens to, so nothing reaches a destroyed manager.
    void destroy() override;

    // -1 when the set is already listed, else its new index.
    int32_t addSet(const std::shared_ptr<PxActionSet>& set);
    bool removeSet(const std::shared_ptr<PxActionSet>& set, bool destroy = true);
    std::shared_ptr<PxActionSet> getSet(int32_t index) const;
    std::string getSetName(int32_t index) const;
    int32_t getSetIndex(const std::optional<std::string>& name) const;
    int32_t get_numSets() const { return static_cast<int32_t>(sets.size()); }

    bool addAction(const std::shared_ptr<PxAction>& action, int32_t setIndex = 0);
    bool addActions(const std::vector<std::shared_ptr<PxAction>>& actions, int32_t setIndex = 0);
    bool removeAction(const std::shared_ptr<PxAction>& action, int32_t setIndex);

    void activateSet(int32_t setIndex, PxInputDevice device, int32_t deviceID);
    void deactivateSet(int32_t setIndex, int32_t deviceID = PxInputDeviceID::ALL);
    std::shared_ptr<PxActionSet> getSetActivatedForDevice(PxInputDevice device,
                                                          int32_t deviceID = PxInputDeviceID::ALL) const;
    void onChange();

    // Reads an already parsed action manifest; answers the number of sets added. Anything
    // that is not a manifest adds nothing.
    int32_t initFromJson(const rt::Dynamic& data, const rt::Function& digitalCallback = {},
                         const rt::Function& analogCallback = {});
    std::string exportToJson() const;

    // Listeners.
    void onDeviceConnected(const std::shared_ptr<PxGamepad>& gamepad);
    void onDeviceDisconnected(const std::shared_ptr<PxGamepad>& gamepad);
    void onStateSwitched();

    // Steam controllers: no service exists here, so these change nothing on their own.
    void updateSteamControllers() {}
    void updateSteamOrigins() {}
    void onSteamConnected(int32_t handle);
    void onSteamDisconnected(int32_t handle);

    bool isDestroyed() const { return destroyed_; }
    // By-name faces: the sets (null after destroy) and the signal objects.
    rt::Dynamic setsValue() const;
    std::shared_ptr<DeviceSignal::Signal> deviceConnectedSignal() const { return deviceConnected.signal(); }
    std::shared_ptr<DeviceSignal::Signal> deviceDisconnectedSignal() const { return deviceDisconnected.signal(); }
    std::shared_ptr<ChangeSignal::Signal> inputsChangedSignal() const { return inputsChanged.signal(); }

    SetList sets;
    std::shared_ptr<ActionSetRegister> register_;
    std::shared_ptr<PxActionSet> defaultSet;
    DeviceSignal deviceDisconnected;
    DeviceSignal deviceConnected;
    ChangeSignal inputsChanged;
    ResetPolicy resetOnStateSwitch;

private:
    void listen();
    void stopListening();
    static std::string modelText(const std::shared_ptr<PxGamepad>& gamepad);
    // Takes the set at index out of the list and keeps the register's slots on their sets.
    std::shared_ptr<PxActionSet> takeSetAt(size_t index);

    bool destroyed_ = false;
    // The signals listened to, so the same ones are left even if PxG's fields were replaced.
    std::weak_ptr<PxBaseSignal> connectedSource_;
    std::weak_ptr<PxBaseSignal> disconnectedSource_;
    std::weak_ptr<PxBaseSignal> stateSwitchSource_;
    rt::Function steamConnectHook_;
    rt::Function steamOriginHook_;
};

using PxActionManagerPtr = std::shared_ptr<PxActionManager>;
