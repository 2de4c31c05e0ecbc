/*
 * Ties platform game controllers to gamepads and answers questions over all of them. Device
 * events, and the initial scan in the constructor, lead through addGamepad to an ID, then to
 * createByID, which fills the ID table and the slot table together; removal goes through
 * removeByID, which empties both entries. Entries are set to null rather than erased, so the
 * remaining IDs and slots stay valid and loops must skip nulls. After destroy, no gamepad can be
 * created any more.
 */
#include "engine/input/gamepad/PxGamepadManager.h"

#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "platform/ui/GameInput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace {
// IDs are list positions, so a real device never comes near this; it only stops a by-name call
// from growing the table without bound.
constexpr int32_t kMaxGamepadID = 1024;

// Null matches nothing, not even another null, so a gamepad without a device is never taken for a
// known one. Equal instance IDs count as a match even when the device objects differ.
bool sameDevice(const PxGamepadManager::DevicePtr& a, const PxGamepadManager::DevicePtr& b) {
    if (!a || !b) return false;
    return a == b || a->instanceId == b->instanceId;
}

// Adding and removing both build their listener through these helpers, so that the two name the
// same method and object.
platform::EventListener addedListener(PxGamepadManager* m) {
    return platform::EventListener::method<PxGamepadManager, &PxGamepadManager::onDeviceAdded>(m);
}
platform::EventListener removedListener(PxGamepadManager* m) {
    return platform::EventListener::method<PxGamepadManager, &PxGamepadManager::onDeviceRemoved>(m);
}

// Created before any manager exists.
[[maybe_unused]] const auto& kGameInputAtStart = PxGamepadManager::_gameInput();
}  // namespace

// Created on the first call, whichever static initialiser or manager makes it; each manager then
// keeps its own shared reference.
std::shared_ptr<platform::GameInput>& PxGamepadManager::_gameInput() {
    static std::shared_ptr<platform::GameInput> input = std::make_shared<platform::GameInput>();
    return input;
}

PxGamepadManager::PxGamepadManager() : input_(_gameInput()) {
    // Listening starts before the scan of present devices. A device that arrives both ways keeps
    // one gamepad, because idForNewDevice recognises it.
    input_->addEventListener(platform::GameInputEvent::DEVICE_ADDED, addedListener(this));
    input_->addEventListener(platform::GameInputEvent::DEVICE_REMOVED, removedListener(this));
    listening_ = true;
    const int n = platform::GameInput::numDevices();
    for (int i = 0; i < n; ++i) addGamepad(platform::GameInput::getDeviceAt(i));
}

PxGamepadManager::~PxGamepadManager() {
    // The listeners were made from a raw pointer to this manager, so they have to go before it
    // does.
    stopListening();
    // Pads that outlive their manager must not reach back into it.
    for (const auto& g : _gamepads)
        if (g) g->manager = nullptr;
    // This list is walked as well because destroy empties _gamepads but not _activeGamepads.
    for (const auto& g : _activeGamepads)
        if (g) g->manager = nullptr;
}

// Reached from destroy and again from the destructor; the flag turns the second call into a no-op.
void PxGamepadManager::stopListening() {
    if (!listening_ || !input_) return;
    listening_ = false;
    input_->removeEventListener(platform::GameInputEvent::DEVICE_ADDED, addedListener(this));
    input_->removeEventListener(platform::GameInputEvent::DEVICE_REMOVED, removedListener(this));
}

// ---- input manager ----

void PxGamepadManager::update() {
    // By index: a pad's update never changes the table, but keep it safe if it ever does.
    for (std::size_t i = 0; i < _gamepads.size(); ++i)
        if (const auto g = _gamepads[i]) g->update();
}

void PxGamepadManager::reset() {
    // The local shared_ptr keeps a pad alive through its own reset, even if its table entry
    // changes meanwhile.
    for (std::size_t i = 0; i < _gamepads.size(); ++i)
        if (const auto g = _gamepads[i]) g->reset();
}

// Final: destroyed_ makes createByID and addGamepad refuse from here on. Unlike removeByID, this
// sends no deviceDisconnected.
void PxGamepadManager::destroy() {
    for (std::size_t i = 0; i < _gamepads.size(); ++i)
        if (const auto g = _gamepads[i]) g->destroy();
    _gamepads.clear();
    firstActive = nullptr;
    lastActive = nullptr;
    destroyed_ = true;
    stopListening();
}

// ---- finding gamepads ----

std::shared_ptr<PxGamepad> PxGamepadManager::getByID(int32_t gamepadID) const {
    // The argument is a slot, not a gamepad ID. If the only gamepad was created with ID 3, it sits
    // in slot 0: getByID(0) finds it and getByID(3) gives null.
    if (gamepadID < 0 || static_cast<std::size_t>(gamepadID) >= _activeGamepads.size()) return nullptr;
    return _activeGamepads[static_cast<std::size_t>(gamepadID)];
}

// Active means having input at this moment, which is unrelated to _activeGamepads and firstActive.
// The scan runs in ID order, so the lowest ID wins.
std::shared_ptr<PxGamepad> PxGamepadManager::getFirstActiveGamepad() const {
    for (const auto& g : _gamepads)
        if (g && g->anyInput()) return g;
    return nullptr;
}

int32_t PxGamepadManager::getFirstActiveGamepadID() const {
    const auto g = getFirstActiveGamepad();
    return g ? g->id : -1;
}

std::vector<std::shared_ptr<PxGamepad>> PxGamepadManager::getActiveGamepads() const {
    std::vector<std::shared_ptr<PxGamepad>> list;
    // The overload returns a reference to the local list, which is copied into the result before
    // the local goes away.
    return getActiveGamepads(list);
}

// Appends without clearing, so a caller that reuses a list has to empty it first.
std::vector<std::shared_ptr<PxGamepad>>& PxGamepadManager::getActiveGamepads(
    std::vector<std::shared_ptr<PxGamepad>>& list) const {
    for (const auto& g : _gamepads)
        if (g && g->anyInput()) list.push_back(g);
    return list;
}

std::vector<int32_t> PxGamepadManager::getActiveGamepadIDs() const {
    std::vector<int32_t> list;
    return getActiveGamepadIDs(list);
}

// Collects IDs, which suit removeByID but not getByID, since that one expects a slot.
std::vector<int32_t>& PxGamepadManager::getActiveGamepadIDs(std::vector<int32_t>& list) const {
    for (const auto& g : _gamepads)
        if (g && g->anyInput()) list.push_back(g->id);
    return list;
}

// Counts the gamepads that exist, idle ones included, so it can exceed the size of
// getActiveGamepads().
int32_t PxGamepadManager::get_numActiveGamepads() const {
    return static_cast<int32_t>(std::count_if(_gamepads.begin(), _gamepads.end(), [](const auto& g) { return g != nullptr; }));
}

// ---- questions over all gamepads ----

bool PxGamepadManager::anyButton(int32_t state) const {
    for (const auto& g : _gamepads)
        if (g && g->anyButton(state)) return true;
    return false;
}

bool PxGamepadManager::anyInput() const {
    for (const auto& g : _gamepads)
        if (g && g->anyInput()) return true;
    return false;
}

// ANY asks whether some pad has a button in the state, NONE whether some pad has no button in it.
// With one pad pressing and another idle, both are therefore true for PRESSED. Other IDs are
// translated by each pad's own mapping, as raw IDs differ between models; a pad without a mapping
// is skipped.
bool PxGamepadManager::anyHasState(int32_t buttonID, int32_t state) const {
    for (const auto& g : _gamepads) {
        if (!g) continue;
        if (buttonID == PxGamepadInputID::ANY) {
            if (g->anyButton(state)) return true;
        } else if (buttonID == PxGamepadInputID::NONE) {
            if (!g->anyButton(state)) return true;
        } else if (g->mapping && g->checkStatusRaw(g->mapping->getRawID(buttonID), state)) {
            return true;
        }
    }
    return false;
}

// These shortcuts pass buttonID through unchanged, so ANY and NONE work in them too.
bool PxGamepadManager::anyPressed(int32_t buttonID) const { return anyHasState(buttonID, PxInputStatus::PRESSED); }
bool PxGamepadManager::anyJustPressed(int32_t buttonID) const {
    return anyHasState(buttonID, PxInputStatus::JUST_PRESSED);
}
bool PxGamepadManager::anyJustReleased(int32_t buttonID) const {
    return anyHasState(buttonID, PxInputStatus::JUST_RELEASED);
}

double PxGamepadManager::anyMovedXAxis(const std::shared_ptr<PxGamepadAnalogStick>& stick) const {
    for (const auto& g : _gamepads) {
        if (!g) continue;
        if (const double v = g->getXAxisRaw(stick); v != 0) return v;
    }
    return 0;
}

// Searches independently of anyMovedXAxis, so the two values can come from different pads.
double PxGamepadManager::anyMovedYAxis(const std::shared_ptr<PxGamepadAnalogStick>& stick) const {
    for (const auto& g : _gamepads) {
        if (!g) continue;
        if (const double v = g->getYAxisRaw(stick); v != 0) return v;
    }
    return 0;
}

// ---- devices and gamepads ----

std::shared_ptr<PxGamepad> PxGamepadManager::createByID(int32_t gamepadID, std::optional<PxGamepadModel> model) {
    // Accepts IDs 0 to 1023, and none after destroy.
    if (destroyed_ || gamepadID < 0 || gamepadID >= kMaxGamepadID) return nullptr;
    const auto index = static_cast<std::size_t>(gamepadID);
    std::shared_ptr<PxGamepad> gamepad = index < _gamepads.size() ? _gamepads[index] : nullptr;
    if (!gamepad) {
        // The model counts only for a new gamepad; an existing one is returned as it is, and
        // addGamepad changes its model itself.
        gamepad = std::make_shared<PxGamepad>(gamepadID, this, model);
        // Growing fills the gap with nulls: creating ID 3 in an empty table leaves 0 to 2 null.
        if (index >= _gamepads.size()) _gamepads.resize(index + 1);
        _gamepads[index] = gamepad;
        // Reusing the lowest empty slot lets a newcomer take the place of a gamepad that left,
        // whatever its ID.
        const auto free = std::find(_activeGamepads.begin(), _activeGamepads.end(), nullptr);
        if (free != _activeGamepads.end())
            *free = gamepad;
        else
            _activeGamepads.push_back(gamepad);
    }
    // Also runs when the gamepad already existed, so lastActive is the one last requested here,
    // not the one last used by a player.
    lastActive = gamepad;
    if (!firstActive) firstActive = gamepad;
    return gamepad;
}

void PxGamepadManager::removeByID(int32_t gamepadID) {
    if (gamepadID < 0 || static_cast<std::size_t>(gamepadID) >= _gamepads.size()) return;
    // This copy keeps the gamepad alive for the dispatch and destroy below, after both tables have
    // let go of it.
    const std::shared_ptr<PxGamepad> gamepad = _gamepads[static_cast<std::size_t>(gamepadID)];
    if (!gamepad) return;
    _gamepads[static_cast<std::size_t>(gamepadID)] = nullptr;
    const auto slot = std::find(_activeGamepads.begin(), _activeGamepads.end(), gamepad);
    if (slot != _activeGamepads.end()) {
        *slot = nullptr;
        // Listeners run before destroy, so they receive the gamepad before its teardown, at a time
        // when lookups no longer find it.
        deviceDisconnected.dispatch(gamepad);
    }
    gamepad->destroy();
    // Both are compared first, as they may point at another gamepad, and are left null until
    // createByID sets them again.
    if (lastActive == gamepad) lastActive = nullptr;
    if (firstActive == gamepad) firstActive = nullptr;
}

// Position must not be negative, which addGamepad checks. Example: A has ID 0 and B has ID 1. A
// leaves and B shifts to position 0; C then arrives at position 1, but ID 1 still belongs to B, so
// C gets ID 0.
int32_t PxGamepadManager::idForNewDevice(const DevicePtr& device, int32_t position) const {
    // An ID is free when it lies past the table, has no gamepad, or has one without a device, as
    // createByID alone leaves it.
    const auto takes = [&](std::size_t i) { return i >= _gamepads.size() || !_gamepads[i] || !_gamepads[i]->_device; };
    // Already known: the pad keeps its gamepad.
    for (std::size_t i = 0; i < _gamepads.size(); ++i)
        if (_gamepads[i] && sameDevice(_gamepads[i]->_device, device)) return static_cast<int32_t>(i);
    // Positions shift when a device leaves; never hand a new device another device's gamepad.
    if (takes(static_cast<std::size_t>(position))) return position;
    for (std::size_t i = 0; i < _gamepads.size(); ++i)
        if (takes(i)) return static_cast<int32_t>(i);
    return static_cast<int32_t>(_gamepads.size());
}

void PxGamepadManager::addGamepad(const DevicePtr& device) {
    if (!device || destroyed_) return;
    device->enabled = true;
    const int32_t position = findGamepadIndex(device);
    if (position < 0) return;
    const PxGamepadModel model = getModelFromDeviceName(device->name);
    const int32_t id = idForNewDevice(device, position);
    // Has to be read before createByID, which fills the entry and would make a new gamepad look
    // like an old one.
    const bool existed = static_cast<std::size_t>(id) < _gamepads.size() && _gamepads[static_cast<std::size_t>(id)];
    const std::shared_ptr<PxGamepad> gamepad = createByID(id, model);
    if (!gamepad) return;
    // The gamepad still holds its previous device, or null, until the assignment below. A device
    // reported again skips this block and keeps its button state.
    if (existed && !sameDevice(gamepad->_device, device)) {
        // A gamepad that takes a new device reads it with that device's model, from a clean state.
        gamepad->detectedModel = model;
        gamepad->set_model(model);
        gamepad->buttons.clear();
    }
    // Set before the dispatch, so that listeners see the gamepad with its new device.
    gamepad->_device = device;
    deviceConnected.dispatch(gamepad);
}

void PxGamepadManager::removeGamepad(const DevicePtr& device) {
    if (!device) return;
    const std::size_t n = _gamepads.size();
    // The size is checked again on each round because removeByID runs listeners, which may call
    // destroy and empty the table.
    for (std::size_t i = 0; i < n && i < _gamepads.size(); ++i)
        if (_gamepads[i] && sameDevice(_gamepads[i]->_device, device)) removeByID(static_cast<int32_t>(i));
}

void PxGamepadManager::onDeviceAdded(platform::Event& event) {
    if (auto* e = dynamic_cast<platform::GameInputEvent*>(&event)) addGamepad(e->device);
}

void PxGamepadManager::onDeviceRemoved(platform::Event& event) {
    auto* e = dynamic_cast<platform::GameInputEvent*>(&event);
    if (e && e->device) removeGamepad(e->device);
}

// Compares object identity, not instance IDs as sameDevice does.
int32_t PxGamepadManager::findGamepadIndex(const DevicePtr& device) const {
    if (!device) return -1;
    const int n = platform::GameInput::numDevices();
    for (int i = 0; i < n; ++i)
        if (platform::GameInput::getDeviceAt(i) == device) return i;
    return -1;
}

PxGamepadModel PxGamepadManager::getModelFromDeviceName(const std::optional<std::string>& name) {
    if (!name) return PxGamepadModel::UNKNOWN;
    std::string n;
    n.reserve(name->size());
    // Dropping dashes and underscores and lowering the case turns "Joy-Con (L)" into "joycon (l)".
    // The texts tested below must be written in that form; spaces and brackets stay.
    for (const unsigned char ch : *name)
        if (ch != '-' && ch != '_') n.push_back(static_cast<char>(std::tolower(ch)));
    const auto has = [&n](std::string_view text) { return n.find(text) != std::string::npos; };
    using M = PxGamepadModel;
    // The first match wins, so the order of these tests matters for a name that contains several
    // of the texts.
    if (has("ouya")) return M::OUYA;
    if (has("wireless controller") || has("ps4")) return M::PS4;
    if (has("logitech")) return M::LOGITECH;
    // "xbox" alone is not enough: "Xbox One Controller" has neither "360" nor "xinput" and ends up
    // UNKNOWN.
    if ((has("xbox") && has("360")) || has("xinput")) return M::XINPUT;
    if (has("nintendo rvlcnt01tr") || has("nintendo rvlcnt01")) return M::WII_REMOTE;
    if (has("mayflash wiimote pc adapter")) return M::MAYFLASH_WII_REMOTE;
    if (has("pro controller") || has("joycon l+r")) return M::SWITCH_PRO;
    if (has("joycon (l)")) return M::SWITCH_JOYCON_LEFT;
    if (has("joycon (r)")) return M::SWITCH_JOYCON_RIGHT;
    if (has("mfi")) return M::MFI;
    return M::UNKNOWN;
}

// ---- reflection ----

namespace {
// Builds a new array on each call and keeps the nulls, so an index in it is still the ID or slot.
rt::Dynamic padsValue(const std::vector<std::shared_ptr<PxGamepad>>& pads) {
    rt::Array a = rt::makeArray();
    for (const auto& g : pads) a->push_back(rt::Convert<std::shared_ptr<PxGamepad>>::to(g));
    return a;
}
}  // namespace

rt::Dynamic PxGamepadManager::gamepadsValue() const {
    // Lets by-name callers tell a destroyed manager (null) from one that has no gamepads (an empty
    // array).
    if (destroyed_) return rt::Dynamic();
    return padsValue(_gamepads);
}

rt::Dynamic PxGamepadManager::activeGamepadsValue() const { return padsValue(_activeGamepads); }

RT_REGISTER_CLASS(PxGamepadManager)

void PxGamepadManager::describe(rt::ClassBuilder<PxGamepadManager>& c) {
    c.name("engine.input.gamepad.PxGamepadManager").parent<rt::Object>();
    c.constructor<>();
    c.field("firstActive", &PxGamepadManager::firstActive);
    c.field("lastActive", &PxGamepadManager::lastActive);
    c.field("globalDeadZone", &PxGamepadManager::globalDeadZone);
    c.property("deviceConnected", &PxGamepadManager::connectedSignal);
    c.property("deviceDisconnected", &PxGamepadManager::disconnectedSignal);
    c.property("_gamepads", &PxGamepadManager::gamepadsValue);
    c.property("_activeGamepads", &PxGamepadManager::activeGamepadsValue);
    c.property("numActiveGamepads", &PxGamepadManager::get_numActiveGamepads);

    c.method("update", &PxGamepadManager::update);
    c.method("reset", &PxGamepadManager::reset);
    c.method("onFocus", &PxGamepadManager::onFocus);
    c.method("onFocusLost", &PxGamepadManager::onFocusLost);
    c.method("destroy", &PxGamepadManager::destroy);
    c.method("getByID", &PxGamepadManager::getByID);
    c.method("getFirstActiveGamepad", &PxGamepadManager::getFirstActiveGamepad);
    c.method("getFirstActiveGamepadID", &PxGamepadManager::getFirstActiveGamepadID);
    // A given array is appended to, not cleared.
    c.method("getActiveGamepads", [](PxGamepadManager& m, rt::Dynamic list) -> rt::Dynamic {
        // Anything but an array, null included, is replaced by a new one, so callers should use
        // the returned value.
        rt::Array out = list.isArray() ? list.asArray() : rt::makeArray();
        for (const auto& g : m.getActiveGamepads()) out->push_back(rt::Convert<std::shared_ptr<PxGamepad>>::to(g));
        return out;
    });
    c.method("getActiveGamepadIDs", [](PxGamepadManager& m, rt::Dynamic list) -> rt::Dynamic {
        rt::Array out = list.isArray() ? list.asArray() : rt::makeArray();
        for (int32_t id : m.getActiveGamepadIDs()) out->push_back(id);
        return out;
    });
    // A method pointer would lose the C++ default argument, so an omitted state becomes PRESSED
    // here.
    c.method("anyButton", [](PxGamepadManager& m, std::optional<int32_t> state) {
        return m.anyButton(state.value_or(PxInputStatus::PRESSED));
    });
    c.method("anyInput", &PxGamepadManager::anyInput);
    c.method("anyHasState", &PxGamepadManager::anyHasState);
    c.method("anyPressed", &PxGamepadManager::anyPressed);
    c.method("anyJustPressed", &PxGamepadManager::anyJustPressed);
    c.method("anyJustReleased", &PxGamepadManager::anyJustReleased);
    c.method("anyMovedXAxis", &PxGamepadManager::anyMovedXAxis);
    c.method("anyMovedYAxis", &PxGamepadManager::anyMovedYAxis);
    c.method("createByID", &PxGamepadManager::createByID);
    c.method("removeByID", &PxGamepadManager::removeByID);
    // The function is static in C++ but called on an instance by name, hence the ignored manager
    // parameter.
    c.method("getModelFromDeviceName", [](PxGamepadManager&, std::optional<std::string> name) {
        return PxGamepadManager::getModelFromDeviceName(name);
    });
}
