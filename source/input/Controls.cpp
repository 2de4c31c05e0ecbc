/*
 * Builds the action objects from one macro table and routes each bind or unbind request to the
 * actions that belong to a control. A request names a Control; the table is searched for its
 * actions and their trigger states, and small static helpers then add or remove inputs on each
 * one. Whole keyboard schemes and pad layouts go down that same path, while copying from another
 * set matches actions by name. An action's position must agree in the table, in slots() and in the
 * inherited digitalActions list, because the lookup joins them by index alone. The last function
 * exposes the class to the runtime.
 */
#include "source/input/Controls.h"

#include "engine/PxG.h"
#include "engine/input/actions/PxActionInput.h"
#include "engine/input/actions/PxActionManager.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "runtime/Error.h"
#include "runtime/Str.h"
#include "source/input/ClientPrefs.h"

#include <algorithm>

// The names stand in the declaration order of enum Control. A new control has to be put in the
// same place in both lists, or tokens resolved by name would pick the wrong control.
RT_REGISTER_ENUM(Control, "Control", "UI_UP", "UI_LEFT", "UI_RIGHT", "UI_DOWN", "NOTE_UP", "NOTE_LEFT", "NOTE_RIGHT",
                 "NOTE_DOWN", "RESET", "ACCEPT", "BACK", "PAUSE")
RT_REGISTER_CLASS(Controls)

namespace {

using Gp = PxGamepadInputID;

// One control's keys under each scheme. binding is the name looked up in ClientPrefs for SOLO,
// while duoFirst and duoSecond are the fixed lists for the two players sharing a keyboard.
struct Row {
    Control control;
    const char* binding;
    std::vector<int32_t> duoFirst;
    std::vector<int32_t> duoSecond;
};

// Binding order of the schemes, with the two fixed key tables.
const std::vector<Row>& schemeRows() {
    // A key may stand in several rows: W in duoFirst drives both UI_UP and NOTE_UP. Unbinding it
    // from one control leaves it working for the other.
    static const std::vector<Row> rows = {
        {Control::UI_UP, "ui_up", {PxKey::W}, {PxKey::UP}},
        {Control::UI_DOWN, "ui_down", {PxKey::S}, {PxKey::DOWN}},
        {Control::UI_LEFT, "ui_left", {PxKey::A}, {PxKey::LEFT}},
        {Control::UI_RIGHT, "ui_right", {PxKey::D}, {PxKey::RIGHT}},
        {Control::NOTE_UP, "note_up", {PxKey::W}, {PxKey::UP}},
        {Control::NOTE_DOWN, "note_down", {PxKey::S}, {PxKey::DOWN}},
        {Control::NOTE_LEFT, "note_left", {PxKey::A}, {PxKey::LEFT}},
        {Control::NOTE_RIGHT, "note_right", {PxKey::D}, {PxKey::RIGHT}},
        {Control::ACCEPT, "accept", {PxKey::G, PxKey::Z}, {PxKey::O}},
        {Control::BACK, "back", {PxKey::H, PxKey::X}, {PxKey::P}},
        {Control::PAUSE, "pause", {PxKey::ONE}, {PxKey::ENTER}},
        {Control::RESET, "reset", {PxKey::R}, {PxKey::BACKSPACE}},
    };
    return rows;
}

// The part of a table row needed at run time. state says when the action fires: 1 while held, 2
// when just pressed, -1 when just released.
struct ActionRow {
    const char* name;
    Control control;
    int32_t state;
};

const std::vector<ActionRow>& actionRows() {
// Expanding the same macro as slots() gives both lists the same order and length, so row i
// describes slot i.
#define CONTROLS_ROW(field, action, prop, control, state) {action, Control::control, state},
    static const std::vector<ActionRow> rows = {CONTROLS_ACTIONS(CONTROLS_ROW)};
#undef CONTROLS_ROW
    return rows;
}

bool isDirection(Control c) { return static_cast<int>(c) <= static_cast<int>(Control::NOTE_DOWN); }
bool contains(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

Controls::Controls(std::string setName, KeyboardScheme scheme) : PxActionSet(std::move(setName)) {
    const auto& rows = actionRows();
    std::size_t i = 0;
    // The i-th slot takes the i-th row's name; the two lists have equal length, so the index needs
    // no check.
    for (ActionPtr* slot : slots()) {
        *slot = std::make_shared<PxActionDigital>(rows[i++].name);
        // Adding in table order is what lets bound() read digitalActions with a row index.
        add(*slot);
    }
    // Must follow the loop above, which fills digitalActions. The keys are action names such as
    // "ui_up-press", and checkByName and copyFrom look them up here.
    for (const auto& action : digitalActions) byName->set(action->name, rt::Dynamic(action));
    // The actions were only just created, so there are no old keys to strip and reset is false.
    setKeyboardScheme(scheme, false);
}

std::vector<Controls::ActionPtr*> Controls::slots() {
#define CONTROLS_SLOT(field, action, prop, control, state) &field,
    return {CONTROLS_ACTIONS(CONTROLS_SLOT)};
#undef CONTROLS_SLOT
}

void Controls::update() { PxActionSet::update(); }

// Takes an action name from the table, such as "note_up-press", not a property name such as
// NOTE_UP_P. For an unknown name action is null, and check() is not reached.
bool Controls::checkByName(const std::string& actionName) {
    auto action = byName->get(actionName).isObject() ? byName->get(actionName).asObject<PxActionDigital>() : nullptr;
    return action && action->check();
}

// For UI_LEFT, rows 1, 5 and 9 match, giving ui_left with state 1, ui_left-press with 2 and
// ui_left-release with -1. ACCEPT matches row 24 alone, with state 2. Taking an action out of the
// set would shift the later ones onto the wrong rows.
std::vector<std::pair<Controls::ActionPtr, int32_t>> Controls::bound(Control control) const {
    std::vector<std::pair<ActionPtr, int32_t>> out;
    const auto& rows = actionRows();
    // Hold, press and release appear in that order in the table.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].control == control && i < digitalActions.size()) out.emplace_back(digitalActions[i], rows[i].state);
    return out;
}

Controls::ActionPtr Controls::getActionFromControl(Control control) const {
    auto b = bound(control);
    return b.empty() ? nullptr : b.front().first;
}

// Only the control's first action is read, because bindKeys and bindButtons give the same inputs
// to each of its actions. Reading all three actions of a direction would list each key three
// times.
std::vector<int32_t> Controls::getInputsFor(Control control, Device device, std::vector<int32_t> list) const {
    auto action = getActionFromControl(control);
    if (!action || !action->inputs) return list;
    for (const auto& input : *action->inputs) {
        const bool match = device.gamepad ? input->deviceID == device.id : input->device == PxInputDevice::KEYBOARD;
        if (match) list.push_back(input->inputID);
    }
    return list;
}

std::string Controls::getDialogueName(const ActionPtr& action) const {
    if (!action || !action->inputs || action->inputs->empty()) return "";
    const auto& input = action->inputs->front();
    // Only keyboard and gamepad inputs have a text form; an input of another device raises
    // rt::Error. A code without a name shows as "[null]" or "(null)".
    switch (input->device) {
        case PxInputDevice::KEYBOARD: return "[" + PxKey::toString(input->inputID).value_or("null") + "]";
        case PxInputDevice::GAMEPAD: return "(" + Gp::toString(input->inputID).value_or("null") + ")";
        default: throw rt::Error("unhandled device: " + pxEnumName(input->device));
    }
}

// Upper-casing lets a token in any letter case match the registered names: "accept" becomes
// "ACCEPT", and the text comes from the first input of that control's action.
std::string Controls::getDialogueNameFromToken(const std::string& token) const {
    const rt::Dynamic value = rt::enumOf<Control>()->create(rt::str::toUpperCase(token));
    Control c{};
    rt::Convert<Control>::from(value, c);
    return getDialogueName(getActionFromControl(c));
}

void Controls::forEachBound(Control control, const std::function<void(const ActionPtr&, int32_t)>& func) const {
    for (const auto& [action, state] : bound(control)) func(action, state);
}

// Each action gets the keys with its own trigger state. Binding W to UI_UP adds it to the held
// action with state 1, to the press action with 2 and to the release action with -1.
void Controls::bindKeys(Control control, const std::vector<int32_t>& keys) {
    const std::vector<int32_t> copy = keys;
    forEachBound(control, [&](const ActionPtr& a, int32_t state) { addKeys(a, copy, state); });
}

void Controls::unbindKeys(Control control, const std::vector<int32_t>& keys) {
    const std::vector<int32_t> copy = keys;
    forEachBound(control, [&](const ActionPtr& a, int32_t) { removeKeys(a, copy); });
}

void Controls::bindButtons(Control control, int32_t id, const std::vector<int32_t>& buttons) {
    forEachBound(control, [&](const ActionPtr& a, int32_t state) { addButtons(a, buttons, state, id); });
}

// The id ends up in isGamepad, so -1 takes these buttons away from the control on every pad.
void Controls::unbindButtons(Control control, int32_t id, const std::vector<int32_t>& buttons) {
    forEachBound(control, [&](const ActionPtr& a, int32_t) { removeButtons(a, id, buttons); });
}

void Controls::replaceBinding(Control control, Device device, std::optional<int32_t> toAdd, std::optional<int32_t> toRemove) {
    // Equal values, two empty ones included, change nothing. A key given as both is therefore not
    // bound if it was missing before.
    if (toAdd == toRemove) return;
    if (!device.gamepad) {
        if (toRemove) unbindKeys(control, {*toRemove});
        if (toAdd) bindKeys(control, {*toAdd});
    } else {
        if (toRemove) unbindButtons(control, device.id, {*toRemove});
        if (toAdd) bindButtons(control, device.id, {*toAdd});
    }
}

// Buttons are shared between controls on purpose of the layout: START triggers both ACCEPT and
// PAUSE, and A both ACCEPT and NOTE_DOWN. Code that listens to two such controls at once sees one
// press twice.
const Controls::ButtonMap& Controls::defaultGamepadButtons() {
    static const ButtonMap map = {
        {Control::ACCEPT, {Gp::A, Gp::START}},
        {Control::BACK, {Gp::B}},
        {Control::PAUSE, {Gp::START}},
        {Control::RESET, {Gp::LEFT_STICK_CLICK}},
        {Control::UI_UP, {Gp::DPAD_UP, Gp::LEFT_STICK_DIGITAL_UP}},
        {Control::UI_DOWN, {Gp::DPAD_DOWN, Gp::LEFT_STICK_DIGITAL_DOWN}},
        {Control::UI_LEFT, {Gp::DPAD_LEFT, Gp::LEFT_STICK_DIGITAL_LEFT}},
        {Control::UI_RIGHT, {Gp::DPAD_RIGHT, Gp::LEFT_STICK_DIGITAL_RIGHT}},
        {Control::NOTE_UP, {Gp::DPAD_UP, Gp::LEFT_STICK_DIGITAL_UP, Gp::RIGHT_STICK_DIGITAL_UP, Gp::Y}},
        {Control::NOTE_DOWN, {Gp::DPAD_DOWN, Gp::LEFT_STICK_DIGITAL_DOWN, Gp::RIGHT_STICK_DIGITAL_DOWN, Gp::A}},
        {Control::NOTE_LEFT, {Gp::DPAD_LEFT, Gp::LEFT_STICK_DIGITAL_LEFT, Gp::RIGHT_STICK_DIGITAL_LEFT, Gp::X}},
        {Control::NOTE_RIGHT, {Gp::DPAD_RIGHT, Gp::LEFT_STICK_DIGITAL_RIGHT, Gp::RIGHT_STICK_DIGITAL_RIGHT, Gp::B}},
    };
    return map;
}

void Controls::addGamepad(int32_t id, const ButtonMap* buttonMap) {
    gamepadsAdded.push_back(id);
    if (!buttonMap) return;
    for (const auto& [control, buttons] : *buttonMap) bindButtons(control, id, buttons);
}

void Controls::addDefaultGamepad(int32_t id) { addGamepad(id, &defaultGamepadButtons()); }

void Controls::removeGamepad(int32_t deviceID) {
    // isGamepad takes -1 as a match for any pad, so that value strips the pad inputs from all
    // actions. Keyboard inputs stay.
    for (const auto& action : digitalActions)
        removeWhere(action, [deviceID](const InputPtr& in) { return isGamepad(in, deviceID); });
    auto it = std::find(gamepadsAdded.begin(), gamepadsAdded.end(), deviceID);
    if (it != gamepadsAdded.end()) gamepadsAdded.erase(it);
}

void Controls::removeKeyboard() {
    for (const auto& action : digitalActions)
        removeWhere(action, [](const InputPtr& in) { return in->device == PxInputDevice::KEYBOARD; });
}

// The keyboard branch relies on the default reset of setKeyboardScheme to strip the keys; the NONE
// scheme then binds nothing in their place.
void Controls::removeDevice(Device device) {
    if (device.gamepad) removeGamepad(device.id);
    else setKeyboardScheme(KeyboardScheme::None());
}

// Only adds: inputs already in this set stay, and checkExists keeps one from being added a second
// time. Without a device, inputs of every kind are taken; with one, only those that isDevice
// accepts.
void Controls::copyFrom(const Controls& other, std::optional<Device> device) {
    // Actions are paired by name. A name this set lacks, or an action without an input list, is
    // passed over.
    other.byName->forEach([&](const std::string& actionName, const rt::Dynamic& v) {
        auto theirs = v.asObject<PxActionDigital>();
        auto mine = byName->get(actionName).isObject() ? byName->get(actionName).asObject<PxActionDigital>() : nullptr;
        if (!theirs || !mine || !theirs->inputs) return;
        for (const auto& input : *theirs->inputs)
            if ((!device || isDevice(input, *device)) && !mine->checkExists(input)) mine->addGenericInput(input);
    });
    // The inputs are in place by now; this part brings the record of pads and keyboard scheme in
    // line with them.
    if (!device) {
        for (int32_t id : other.gamepadsAdded)
            if (!contains(gamepadsAdded, id)) gamepadsAdded.push_back(id);
        mergeKeyboardScheme(other.keyboardScheme);
    } else if (!device->gamepad) {
        mergeKeyboardScheme(other.keyboardScheme);
    } else {
        gamepadsAdded.push_back(device->id);
    }
}

// Updates the label only and binds no keys. Merging SOLO into NONE gives SOLO, and merging NONE
// changes nothing. Two schemes that both have keys give CUSTOM, even when they are the same kind,
// since the result is treated as a mixture.
void Controls::mergeKeyboardScheme(KeyboardScheme scheme) {
    if (scheme.kind == KeyboardScheme::NONE) return;
    keyboardScheme = keyboardScheme.kind == KeyboardScheme::NONE ? scheme : KeyboardScheme::Custom();
}

void Controls::setKeyboardScheme(KeyboardScheme scheme, bool reset) {
    if (reset) removeKeyboard();
    keyboardScheme = scheme;
    // These two kinds have no key table. With reset on, choosing either leaves the set without
    // keyboard inputs, and the caller binds any keys itself.
    if (scheme.kind == KeyboardScheme::NONE || scheme.kind == KeyboardScheme::CUSTOM) return;
    for (const Row& row : schemeRows()) {
        // The user's keys are read at this moment. After a change to the bindings in ClientPrefs,
        // the scheme has to be set again before this set follows it.
        if (scheme.kind == KeyboardScheme::SOLO) bindKeys(row.control, ClientPrefs::keysOf(row.binding));
        else bindKeys(row.control, scheme.first ? row.duoFirst : row.duoSecond);
    }
}

// Stored bindings keep an empty column as NONE, so a pair of W and NONE adds a single input.
void Controls::addKeys(const ActionPtr& action, const std::vector<int32_t>& keys, int32_t state) {
    for (int32_t key : keys)
        if (key != PxKey::NONE) action->addKey(key, state);
}

// Matches by key code alone, whatever trigger state the input was added with.
void Controls::removeKeys(const ActionPtr& action, const std::vector<int32_t>& keys) {
    removeWhere(action, [&](const InputPtr& in) { return in->device == PxInputDevice::KEYBOARD && contains(keys, in->inputID); });
}

void Controls::addButtons(const ActionPtr& action, const std::vector<int32_t>& buttons, int32_t state, int32_t id) {
    for (int32_t button : buttons) action->addGamepad(button, state, id);
}

void Controls::removeButtons(const ActionPtr& action, int32_t gamepadID, const std::vector<int32_t>& buttons) {
    removeWhere(action, [&](const InputPtr& in) { return isGamepad(in, gamepadID) && contains(buttons, in->inputID); });
}

void Controls::removeWhere(const ActionPtr& action, const std::function<bool(const InputPtr&)>& drop) {
    if (!action || !action->inputs) return;
    auto& inputs = *action->inputs;
    // Walks from the back so that a removal does not shift the entries still to be visited. With
    // three inputs i takes 2, 1, 0; with none the test fails at once, before the unsigned index is
    // used.
    for (std::size_t i = inputs.size(); i-- > 0;)
        if (drop(inputs[i])) action->remove(inputs[i]);
}

bool Controls::isDevice(const InputPtr& input, Device device) {
    if (!input) return false;
    return device.gamepad ? isGamepad(input, device.id) : input->device == PxInputDevice::KEYBOARD;
}

// A deviceID of -1 accepts any pad, but never a keyboard input. A null input is no match.
bool Controls::isGamepad(const InputPtr& input, int32_t deviceID) {
    return input && input->device == PxInputDevice::GAMEPAD && (deviceID == -1 || input->deviceID == deviceID);
}

// The manager is handed to the global input list and gets no Controls set here. If PxG::inputs is
// null, it is dropped on return.
void Controls::init() {
    auto manager = std::make_shared<PxActionManager>();
    if (PxG::inputs) PxG::inputs->add(manager);
}

void Controls::describe(rt::ClassBuilder<Controls>& c) {
    c.name("Controls").parent<PxActionSet>();
    c.factory({"name", "scheme"}, [](std::span<const rt::Dynamic> args) {
        // A missing or null name becomes "", and without a second argument the scheme stays NONE,
        // so the runtime can create a set with no arguments.
        const std::string n = args.size() > 0 && !args[0].isNull() ? args[0].toString() : "";
        KeyboardScheme s = KeyboardScheme::None();
        if (args.size() > 1) rt::Convert<KeyboardScheme>::from(args[1], s);
        return std::make_shared<Controls>(n, s);
    });
// Each table row is registered three ways. The row for _ui_upP gives the field "_ui_upP", the
// property "UI_UP_P" and the method "get_UI_UP_P".
#define CONTROLS_REGISTER(member, action, prop, control, state) \
    c.field(#member, &Controls::member);                         \
    c.property(#prop, &Controls::get_##prop);                   \
    c.method("get_" #prop, &Controls::get_##prop);
    CONTROLS_ACTIONS(CONTROLS_REGISTER)
#undef CONTROLS_REGISTER
    c.field("byName", &Controls::byName);
    c.field("gamepadsAdded", &Controls::gamepadsAdded);
    c.field("keyboardScheme", &Controls::keyboardScheme);
    c.method("update", &Controls::update);
    c.method("checkByName", &Controls::checkByName);
    c.method("getActionFromControl", &Controls::getActionFromControl);
    c.method("getInputsFor", &Controls::getInputsFor);
    c.method("getDialogueName", &Controls::getDialogueName);
    c.method("getDialogueNameFromToken", &Controls::getDialogueNameFromToken);
    c.method("bindKeys", &Controls::bindKeys);
    c.method("unbindKeys", &Controls::unbindKeys);
    c.method("bindButtons", &Controls::bindButtons);
    c.method("unbindButtons", &Controls::unbindButtons);
    c.method("replaceBinding", &Controls::replaceBinding);
    c.method("addDefaultGamepad", &Controls::addDefaultGamepad);
    // A member pointer carries no default arguments, so the -1 from the class declaration is
    // repeated here, as is true for setKeyboardScheme. Change both places together.
    c.method("removeGamepad", &Controls::removeGamepad, {-1});
    c.method("removeKeyboard", &Controls::removeKeyboard);
    c.method("removeDevice", &Controls::removeDevice);
    c.method("mergeKeyboardScheme", &Controls::mergeKeyboardScheme);
    c.method("setKeyboardScheme", &Controls::setKeyboardScheme, {true});
    // The C++ method takes a reference, which cannot be null. The wrapper takes a pointer and
    // turns a null one into a call that does nothing; copyTo does the same.
    c.method("copyFrom", [](Controls& self, const std::shared_ptr<Controls>& other, std::optional<Device> device) {
        if (other) self.copyFrom(*other, device);
    });
    c.method("copyTo", [](Controls& self, const std::shared_ptr<Controls>& other, std::optional<Device> device) {
        if (other) self.copyTo(*other, device);
    });
    c.staticFunction("init", &Controls::init);
    c.staticFunction("addKeys", &Controls::addKeys);
    c.staticFunction("removeKeys", &Controls::removeKeys);
    c.staticFunction("addButtons", &Controls::addButtons);
    c.staticFunction("removeButtons", &Controls::removeButtons);
    c.staticFunction("isDevice", &Controls::isDevice);
    c.staticFunction("isGamepad", &Controls::isGamepad);
}
