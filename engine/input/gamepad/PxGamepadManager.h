#pragma once
// PxG.gamepads: follows the platform's game controllers, keeps one PxGamepad per device
// (created when the device arrives, destroyed when it leaves), updates and resets them, answers
// questions over all of them and holds a dead zone that overrides every pad's own.
//
// Two numberings: a gamepad's ID is the index into _gamepads, its slot the index into
// _activeGamepads (getByID looks up slots). A gamepad is tied to its device object, not to
// the device's position in the platform list, which shifts when a device leaves.

#include "engine/input/IPxInputManager.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/util/PxTypedSignal.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Event;
class GameInput;
class GameInputDevice;
}
class PxGamepad;
class PxGamepadAnalogStick;

class PxGamepadManager : public rt::Object, public IPxInputManager {
    RT_CLASS(PxGamepadManager)

public:
    using DevicePtr = std::shared_ptr<platform::GameInputDevice>;

    // Listens on the shared game-input service and adds the devices already present.
    PxGamepadManager();
    ~PxGamepadManager() override;

    // The one game-input service all managers listen on.
    static std::shared_ptr<platform::GameInput>& _gameInput();

    // ---- input manager ----
    void update() override;
    void reset() override;
    void onFocus() override {}
    void onFocusLost() override { reset(); }
    void destroy() override;

    // ---- finding gamepads ----
    // By slot; null for an empty or missing slot.
    std::shared_ptr<PxGamepad> getByID(int32_t gamepadID) const;
    std::shared_ptr<PxGamepad> getFirstActiveGamepad() const;
    int32_t getFirstActiveGamepadID() const;
    std::vector<std::shared_ptr<PxGamepad>> getActiveGamepads() const;
    std::vector<std::shared_ptr<PxGamepad>>& getActiveGamepads(std::vector<std::shared_ptr<PxGamepad>>& list) const;
    std::vector<int32_t> getActiveGamepadIDs() const;
    std::vector<int32_t>& getActiveGamepadIDs(std::vector<int32_t>& list) const;
    int32_t get_numActiveGamepads() const;

    // ---- questions over all gamepads ----
    bool anyButton(int32_t state = PxInputStatus::PRESSED) const;
    bool anyInput() const;
    bool anyHasState(int32_t buttonID, int32_t state) const;
    bool anyPressed(int32_t buttonID) const;
    bool anyJustPressed(int32_t buttonID) const;
    bool anyJustReleased(int32_t buttonID) const;
    double anyMovedXAxis(const std::shared_ptr<PxGamepadAnalogStick>& stick) const;
    double anyMovedYAxis(const std::shared_ptr<PxGamepadAnalogStick>& stick) const;

    // ---- devices and gamepads ----
    // The gamepad at that ID, or a new one there (which takes the lowest empty slot).
    std::shared_ptr<PxGamepad> createByID(int32_t gamepadID, std::optional<PxGamepadModel> model = std::nullopt);
    void removeByID(int32_t gamepadID);
    void addGamepad(const DevicePtr& device);
    void removeGamepad(const DevicePtr& device);
    void onDeviceAdded(platform::Event& event);
    void onDeviceRemoved(platform::Event& event);
    // The device's position in the platform list; -1 when it is not listed or null.
    int32_t findGamepadIndex(const DevicePtr& device) const;
    static PxGamepadModel getModelFromDeviceName(const std::optional<std::string>& name);

    // ---- fields ----
    std::shared_ptr<PxGamepad> firstActive;
    std::shared_ptr<PxGamepad> lastActive;
    std::optional<double> globalDeadZone;
    PxTypedSignal<void(std::shared_ptr<PxGamepad>)> deviceConnected;
    PxTypedSignal<void(std::shared_ptr<PxGamepad>)> deviceDisconnected;
    // Indexed by gamepad ID; null where no gamepad is. Emptied (and no longer used) by destroy.
    std::vector<std::shared_ptr<PxGamepad>> _gamepads;
    std::vector<std::shared_ptr<PxGamepad>> _activeGamepads;

private:
    // By-name views.
    std::shared_ptr<PxSignal1> connectedSignal() const { return deviceConnected.signal(); }
    std::shared_ptr<PxSignal1> disconnectedSignal() const { return deviceDisconnected.signal(); }
    rt::Dynamic gamepadsValue() const;
    rt::Dynamic activeGamepadsValue() const;

    // The ID a newly arriving device gets.
    int32_t idForNewDevice(const DevicePtr& device, int32_t position) const;
    void stopListening();

    // Held so that the service outlives the manager, whatever the order of teardown at exit.
    std::shared_ptr<platform::GameInput> input_;
    bool listening_ = false;
    bool destroyed_ = false;
};

using PxGamepadManagerPtr = std::shared_ptr<PxGamepadManager>;
