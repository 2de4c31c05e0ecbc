/*
 * Keeps one process-wide list of connected pads and one of the objects that listen for changes to
 * it. The application reports pads, axis moves and button changes by instance id; these are mapped
 * to control indices, scaled and stored in the device. Connecting and disconnecting send events to
 * the listeners, but a control change is just stored, so its value has to be read from the device.
 * Nothing here locks the shared lists, so calls must not overlap between threads.
 */
#include "platform/ui/GameInput.h"

#include <algorithm>

namespace platform {

namespace {
std::vector<std::shared_ptr<GameInputDevice>>& devices() {
    static std::vector<std::shared_ptr<GameInputDevice>> d;
    return d;
}
// Holds plain pointers without ownership; the GameInput constructor adds an object and its
// destructor takes it out.
std::vector<GameInput*>& listeners() {
    static std::vector<GameInput*> l;
    return l;
}
void announce(const char* type, const std::shared_ptr<GameInputDevice>& d) {
    const auto copy = listeners();  // a listener may create or destroy GameInput objects
    for (GameInput* g : copy) {
        // Skips an object destroyed by an earlier listener in this round. One created during the
        // round is not in the copy and does not hear this event.
        if (std::find(listeners().begin(), listeners().end(), g) == listeners().end()) continue;
        GameInputEvent e(type, d);
        g->dispatchEvent(e);
    }
}
// The position in this table is the control index, so axes must fill 0 to 5 and buttons start at
// kFirstButton.
const char* kControlIds[GameInputDevice::kControls] = {
    "AXIS_LEFT_X", "AXIS_LEFT_Y", "AXIS_RIGHT_X", "AXIS_RIGHT_Y", "AXIS_TRIGGER_LEFT", "AXIS_TRIGGER_RIGHT",
    "BUTTON_A", "BUTTON_B", "BUTTON_X", "BUTTON_Y", "BUTTON_BACK", "BUTTON_GUIDE", "BUTTON_START",
    "BUTTON_LEFT_STICK", "BUTTON_RIGHT_STICK", "BUTTON_LEFT_SHOULDER", "BUTTON_RIGHT_SHOULDER",
    "BUTTON_DPAD_UP", "BUTTON_DPAD_DOWN", "BUTTON_DPAD_LEFT", "BUTTON_DPAD_RIGHT"};
} // namespace

GameInputDevice::GameInputDevice(std::string deviceId, std::string deviceName, int instance)
    : id(std::move(deviceId)), name(std::move(deviceName)), instanceId(instance) {
    controls_.reserve(kControls);
    for (int i = 0; i < kControls; ++i) {
        const double lo = i < 4 ? -1.0 : 0.0;
        controls_.emplace_back(kControlIds[i], lo, 1.0);
    }
}

GameInputControl* GameInputDevice::getControlAt(int index) {
    if (index < 0 || index >= numControls()) return nullptr;
    return &controls_[static_cast<std::size_t>(index)];
}

// Clamps to the control's own range and ignores an index outside the list.
void GameInputDevice::setControl(int index, double value) {
    if (GameInputControl* c = getControlAt(index)) c->value = std::clamp(value, c->minValue, c->maxValue);
}

GameInput::GameInput() { listeners().push_back(this); }
GameInput::~GameInput() {
    auto& l = listeners();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

int GameInput::numDevices() { return static_cast<int>(devices().size()); }

std::shared_ptr<GameInputDevice> GameInput::getDeviceAt(int index) {
    if (index < 0 || index >= numDevices()) return nullptr;
    return devices()[static_cast<std::size_t>(index)];
}

// The pointer is borrowed from the list and may dangle once the pad is disconnected.
GameInputDevice* GameInput::findByInstance(int instanceId) {
    for (auto& d : devices())
        if (d->instanceId == instanceId) return d.get();
    return nullptr;
}

std::shared_ptr<GameInputDevice> GameInput::connect(int instanceId, const std::string& name) {
    for (auto& d : devices())
        if (d->instanceId == instanceId) return d;  // the system reports pads present at start twice
    auto d = std::make_shared<GameInputDevice>("gamepad" + std::to_string(instanceId), name, instanceId);
    // Listed before the event goes out, so listeners already find the pad through getDeviceAt.
    devices().push_back(d);
    announce(GameInputEvent::DEVICE_ADDED, d);
    return d;
}

void GameInput::disconnect(int instanceId) {
    auto& list = devices();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& d) { return d->instanceId == instanceId; });
    if (it == list.end()) return;
    // This copy keeps the device alive after it leaves the list, so listeners can still read it.
    auto d = *it;
    list.erase(it);
    announce(GameInputEvent::DEVICE_REMOVED, d);
}

// Removes from the back, announcing each pad.
void GameInput::removeAll() {
    while (!devices().empty()) disconnect(devices().back()->instanceId);
}

int GameInput::controlForAxis(int axis) { return axis >= 0 && axis < 6 ? axis : -1; }
// Button 0 gives control 6 and button 14 gives 20; button 15 is unmapped.
int GameInput::controlForButton(int button) {
    return button >= 0 && button < GameInputDevice::kControls - GameInputDevice::kFirstButton
               ? GameInputDevice::kFirstButton + button
               : -1;
}

// Raw -32768 divides to slightly below -1, so it is clamped; triggers turn negative values into 0.
double GameInput::axisValue(int axis, int raw) {
    const double v = raw / 32767.0;
    if (axis == 4 || axis == 5) return std::clamp(v, 0.0, 1.0);
    return std::clamp(v, -1.0, 1.0);
}

// Moves for an unknown pad or an unmapped axis are dropped.
void GameInput::axisMoved(int instanceId, int axis, int raw) {
    GameInputDevice* d = findByInstance(instanceId);
    const int c = controlForAxis(axis);
    if (d && c >= 0) d->setControl(c, axisValue(axis, raw));
}

void GameInput::buttonChanged(int instanceId, int button, bool pressed) {
    GameInputDevice* d = findByInstance(instanceId);
    const int c = controlForButton(button);
    if (d && c >= 0) d->setControl(c, pressed ? 1.0 : 0.0);
}

} // namespace platform
