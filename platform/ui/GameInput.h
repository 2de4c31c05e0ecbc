#pragma once
// Game controllers as an ordered device list with one stable object per connected pad.
// Each device has 21 controls: 0-3 stick axes (left x, left y, right x, right y; -1..1, y
// positive downwards), 4-5 triggers (0..1), then buttons 6-20 (0 or 1): A, B, X, Y, back,
// guide, start, left stick, right stick, left shoulder, right shoulder, pad up, down, left,
// right. A removal closes the list up. Every GameInput object hears "deviceAdded" and
// "deviceRemoved".

#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class GameInputDevice;

class GameInputControl {
public:
    GameInputControl(std::string controlId, double minV, double maxV) : id(std::move(controlId)), minValue(minV), maxValue(maxV) {}
    const std::string id;
    const double minValue, maxValue;
    double value = 0;
};

class GameInputDevice {
public:
    static constexpr int kControls = 21;
    static constexpr int kFirstButton = 6;

    GameInputDevice(std::string deviceId, std::string deviceName, int instance);

    const std::string id;
    const std::string name;
    bool enabled = false;
    const int instanceId;  // the system's handle for the pad

    int numControls() const { return static_cast<int>(controls_.size()); }
    // Null outside 0 .. numControls()-1.
    GameInputControl* getControlAt(int index);
    void setControl(int index, double value);

private:
    std::vector<GameInputControl> controls_;
};

class GameInputEvent : public Event {
public:
    static constexpr const char* DEVICE_ADDED = "deviceAdded";
    static constexpr const char* DEVICE_REMOVED = "deviceRemoved";
    GameInputEvent(std::string type, std::shared_ptr<GameInputDevice> d)
        : Event(std::move(type)), device(std::move(d)) {}
    std::shared_ptr<GameInputDevice> device;
};

class GameInput : public EventDispatcher {
public:
    GameInput();
    ~GameInput() override;

    static int numDevices();
    // Null outside 0 .. numDevices()-1.
    static std::shared_ptr<GameInputDevice> getDeviceAt(int index);

    // --- driven by the application (and by tests)
    // Adds a pad unless one with this instance id is listed already; returns the listed device.
    static std::shared_ptr<GameInputDevice> connect(int instanceId, const std::string& name);
    static void disconnect(int instanceId);
    static GameInputDevice* findByInstance(int instanceId);
    // Raw system values: axes -32768..32767 (system axis order), buttons pressed or not.
    static void axisMoved(int instanceId, int axis, int raw);
    static void buttonChanged(int instanceId, int button, bool pressed);
    static void removeAll();

    // The mapping from raw system values to control values.
    static int controlForAxis(int axis);      // -1 when unmapped
    static int controlForButton(int button);  // -1 when unmapped
    static double axisValue(int axis, int raw);
};

} // namespace platform
