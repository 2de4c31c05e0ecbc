#pragma once
// One connected controller. Once per frame it copies the device's control values into raw
// buttons (pressed beyond the dead zone) and turns stick motion into presses of the stick's
// digital direction buttons; everything else asks it about logical inputs (through the mapping
// of its model), raw buttons, axes and sticks.

#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepadAttachment.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/gamepad/lists/PxGamepadDeadZoneMode.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class GameInputDevice;
}
class PxGamepadAnalogList;
class PxGamepadAnalogStick;
class PxGamepadButton;
class PxGamepadButtonList;
class PxGamepadManager;
class PxGamepadMapping;
class PxGamepadMotionValueList;
class PxGamepadPointerValueList;
class PxPoint;

class PxGamepad : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxGamepad)

public:
    // Raw IDs at or above this get no button: models reserve huge numbers for controls that no
    // device reports, and growing the button array to them would cost megabytes.
    static constexpr int32_t MAX_RAW_BUTTONS = 512;

    PxGamepad(int32_t id, PxGamepadManager* manager, std::optional<PxGamepadModel> model = std::nullopt,
              std::optional<PxGamepadAttachment> attachment = std::nullopt);
    ~PxGamepad() override;

    // ---- model and mapping ----
    std::shared_ptr<PxGamepadMapping> createMappingForModel(PxGamepadModel model) const;
    PxGamepadModel set_model(PxGamepadModel value);
    PxGamepadAttachment set_attachment(PxGamepadAttachment value);
    // The device's name; none without a device.
    std::optional<std::string> get_name() const;
    // The manager's global dead zone when it has one, else the pad's own.
    double get_deadZone() const;
    double set_deadZone(double value);

    // ---- per frame and lifecycle ----
    void update();
    void reset();
    void destroy() override;
    std::string toString() const override;

    // ---- buttons (states are PxInputStatus values) ----
    // Null for negative IDs and IDs from MAX_RAW_BUTTONS on; otherwise created on first use.
    std::shared_ptr<PxGamepadButton> getButton(int32_t rawID);
    bool checkStatus(int32_t id, int32_t state) const;
    bool checkStatusRaw(int32_t rawID, int32_t state) const;
    bool anyButton(int32_t state = PxInputStatus::PRESSED) const;
    bool anyInput() const;
    bool checkButtonArrayState(const std::vector<int32_t>& ids, int32_t state) const;
    bool checkButtonArrayStateRaw(const std::vector<int32_t>& rawIDs, int32_t state) const;
    bool anyPressed(const std::vector<int32_t>& ids) const;
    bool anyJustPressed(const std::vector<int32_t>& ids) const;
    bool anyJustReleased(const std::vector<int32_t>& ids) const;
    bool anyPressedRaw(const std::vector<int32_t>& rawIDs) const;
    bool anyJustPressedRaw(const std::vector<int32_t>& rawIDs) const;
    bool anyJustReleasedRaw(const std::vector<int32_t>& rawIDs) const;
    int32_t firstJustPressedRawID() const;
    int32_t firstJustReleasedRawID() const;
    // The first button in a released state (kept as the engine has always answered it).
    int32_t firstPressedRawID() const;
    int32_t firstPressedID() const;
    int32_t firstJustPressedID() const;
    int32_t firstJustReleasedID() const;
    std::optional<std::string> getInputLabel(int32_t id) const;

    // ---- axes and sticks ----
    double getAxisValue(int32_t axisID) const;
    double getAxis(int32_t id) const;
    double getAxisRaw(int32_t rawID) const;
    double getXAxis(int32_t stickID) const;
    double getYAxis(int32_t stickID) const;
    double getXAxisRaw(const std::shared_ptr<PxGamepadAnalogStick>& stick) const;
    double getYAxisRaw(const std::shared_ptr<PxGamepadAnalogStick>& stick) const;
    double getAnalogXAxisValue(const std::shared_ptr<PxGamepadAnalogStick>& stick) const;
    double getAnalogYAxisValue(const std::shared_ptr<PxGamepadAnalogStick>& stick) const;
    double getAnalogAxisValueIndependent(int32_t axisID) const;
    double getAnalogAxisValueCircular(const std::shared_ptr<PxGamepadAnalogStick>& stick, int32_t axisID) const;
    // A pooled point; the caller puts it back.
    std::shared_ptr<PxPoint> getAnalogAxes(int32_t stickID) const;
    std::shared_ptr<PxGamepadAnalogStick> getAnalogStickByAxis(int32_t axisID) const;
    bool isAxisForAnalogStick(int32_t axisID) const;
    double applyAxisFlip(double axisValue, int32_t axisID) const;
    void handleAxisMove(int32_t axisID, double newValue, double oldValue);
    void handleAxisMoveSub(const std::shared_ptr<PxGamepadAnalogStick>& stick, int32_t axisID, double value,
                           double oldValue, double sign = 1.0);

    // ---- fields ----
    int32_t id = 0;
    PxGamepadModel model = PxGamepadModel::XINPUT;
    PxGamepadModel detectedModel = PxGamepadModel::XINPUT;
    std::shared_ptr<PxGamepadMapping> mapping;
    bool connected = true;
    PxGamepadAttachment attachment = PxGamepadAttachment::NONE;
    PxGamepadDeadZoneMode deadZoneMode = PxGamepadDeadZoneMode::INDEPENDENT_AXES;
    std::shared_ptr<PxGamepadButtonList> pressed;
    std::shared_ptr<PxGamepadButtonList> released;
    std::shared_ptr<PxGamepadButtonList> justPressed;
    std::shared_ptr<PxGamepadButtonList> justReleased;
    std::shared_ptr<PxGamepadAnalogList> analog;
    std::shared_ptr<PxGamepadMotionValueList> motion;
    std::shared_ptr<PxGamepadPointerValueList> pointer;
    // Spare axis values; emptied by destroy.
    std::vector<double> axis;
    bool axisActive = false;
    // The owner (not owned); cleared by destroy and when the manager goes.
    PxGamepadManager* manager = nullptr;
    double _deadZone = 0.15;
    std::shared_ptr<platform::GameInputDevice> _device;
    // Indexed by raw ID; null where no button was needed yet.
    std::vector<std::shared_ptr<PxGamepadButton>> buttons;

private:
    // By-name views of the arrays and the owner.
    rt::Dynamic axisValue() const;
    rt::Dynamic buttonsValue() const;
    std::shared_ptr<PxGamepadManager> managerValue() const;

    // Set by destroy: from then on every query reads false, 0 or null.
    bool destroyed_ = false;
};

using PxGamepadPtr = std::shared_ptr<PxGamepad>;
