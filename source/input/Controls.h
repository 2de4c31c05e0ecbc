/*
 * Lets game code ask whether a player's control is held, just pressed or just released, and change
 * which keys and pad buttons trigger it. One macro table drives the declarations here as well as
 * the construction, lookup and registration code, so a new row reaches all of them. Reads go from
 * a generated getter straight to its action's check(), while binding calls take a Control and fan
 * out to the actions listed for it. The scheme and the pad list only record what was bound; the
 * inputs themselves sit in the actions.
 */
#pragma once
// One player's action set: 28 digital actions (each direction held, just pressed and just
// released, plus accept, back, pause and reset) read through upper-case properties, and the
// operations that bind them to keys and gamepad buttons.

#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionSet.h"
#include "runtime/Containers.h"
#include "runtime/Reflect.h"
#include "source/input/Device.h"
#include "source/input/KeyboardScheme.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PxActionInput;

// The twelve bindable controls.
enum class Control { UI_UP, UI_LEFT, UI_RIGHT, UI_DOWN, NOTE_UP, NOTE_LEFT, NOTE_RIGHT, NOTE_DOWN, RESET, ACCEPT, BACK, PAUSE };

// X(field, action name, property, control, trigger state)
#define CONTROLS_ACTIONS(X)                                   \
    X(_ui_up, "ui_up", UI_UP, UI_UP, 1)                       \
    X(_ui_left, "ui_left", UI_LEFT, UI_LEFT, 1)               \
    X(_ui_right, "ui_right", UI_RIGHT, UI_RIGHT, 1)           \
    X(_ui_down, "ui_down", UI_DOWN, UI_DOWN, 1)               \
    X(_ui_upP, "ui_up-press", UI_UP_P, UI_UP, 2)              \
    X(_ui_leftP, "ui_left-press", UI_LEFT_P, UI_LEFT, 2)      \
    X(_ui_rightP, "ui_right-press", UI_RIGHT_P, UI_RIGHT, 2)  \
    X(_ui_downP, "ui_down-press", UI_DOWN_P, UI_DOWN, 2)      \
    X(_ui_upR, "ui_up-release", UI_UP_R, UI_UP, -1)           \
    X(_ui_leftR, "ui_left-release", UI_LEFT_R, UI_LEFT, -1)   \
    X(_ui_rightR, "ui_right-release", UI_RIGHT_R, UI_RIGHT, -1) \
    X(_ui_downR, "ui_down-release", UI_DOWN_R, UI_DOWN, -1)   \
    X(_note_up, "note_up", NOTE_UP, NOTE_UP, 1)               \
    X(_note_left, "note_left", NOTE_LEFT, NOTE_LEFT, 1)       \
    X(_note_right, "note_right", NOTE_RIGHT, NOTE_RIGHT, 1)   \
    X(_note_down, "note_down", NOTE_DOWN, NOTE_DOWN, 1)       \
    X(_note_upP, "note_up-press", NOTE_UP_P, NOTE_UP, 2)      \
    X(_note_leftP, "note_left-press", NOTE_LEFT_P, NOTE_LEFT, 2) \
    X(_note_rightP, "note_right-press", NOTE_RIGHT_P, NOTE_RIGHT, 2) \
    X(_note_downP, "note_down-press", NOTE_DOWN_P, NOTE_DOWN, 2) \
    X(_note_upR, "note_up-release", NOTE_UP_R, NOTE_UP, -1)   \
    X(_note_leftR, "note_left-release", NOTE_LEFT_R, NOTE_LEFT, -1) \
    X(_note_rightR, "note_right-release", NOTE_RIGHT_R, NOTE_RIGHT, -1) \
    X(_note_downR, "note_down-release", NOTE_DOWN_R, NOTE_DOWN, -1) \
    X(_accept, "accept", ACCEPT, ACCEPT, 2)                   \
    X(_back, "back", BACK, BACK, 2)                           \
    X(_pause, "pause", PAUSE, PAUSE, 2)                       \
    X(_reset, "reset", RESET, RESET, 2)

// The actions are reached by three routes: getters use the generated fields, control lookups use
// the inherited digitalActions list, and checkByName and copyFrom use byName. Replacing an action
// in one of them leaves the others with the old one.
class Controls : public PxActionSet {
    RT_CLASS(Controls)

public:
    using ActionPtr = std::shared_ptr<PxActionDigital>;
    using InputPtr = std::shared_ptr<PxActionInput>;
    using ButtonMap = std::vector<std::pair<Control, std::vector<int32_t>>>;

    explicit Controls(std::string name, KeyboardScheme scheme = KeyboardScheme::None());

// The getter calls check() without a null test, so the constructor has to fill every field before
// one is read.
#define CONTROLS_DECLARE(field, action, prop, control, state) \
    ActionPtr field;                                        \
    bool get_##prop() { return field->check(); }
    CONTROLS_ACTIONS(CONTROLS_DECLARE)
#undef CONTROLS_DECLARE

    // Action name -> action.
    std::shared_ptr<rt::StringMap> byName = std::make_shared<rt::StringMap>();
    // Ids of the pads passed to addGamepad or taken over by copyFrom.
    std::vector<int32_t> gamepadsAdded;
    // The scheme last set or merged. bindKeys, unbindKeys and replaceBinding change keys without
    // updating it, so it does not prove which keys are bound now.
    KeyboardScheme keyboardScheme = KeyboardScheme::None();

    void update() override;

    // False for a name that is none of the 28 actions.
    bool checkByName(const std::string& name);
    // The first table row of the control decides: the held action for a direction, the
    // just-pressed one for accept, back, pause and reset.
    ActionPtr getActionFromControl(Control control) const;
    // list is taken by value and returned with the matches appended, so the result of one call can
    // be passed to the next to collect several devices.
    std::vector<int32_t> getInputsFor(Control control, Device device, std::vector<int32_t> list = {}) const;
    // "[KEY]" or "(BUTTON)" for the first input; "" for an action without inputs.
    std::string getDialogueName(const ActionPtr& action) const;
    // Raises rt::Error for a token that names no control.
    std::string getDialogueNameFromToken(const std::string& token) const;

    // func runs three times for a direction, with states 1, 2 and -1, and once with state 2 for
    // the other four controls.
    void forEachBound(Control control, const std::function<void(const ActionPtr&, int32_t)>& func) const;
    void bindKeys(Control control, const std::vector<int32_t>& keys);
    void unbindKeys(Control control, const std::vector<int32_t>& keys);
    void bindButtons(Control control, int32_t id, const std::vector<int32_t>& buttons);
    void unbindButtons(Control control, int32_t id, const std::vector<int32_t>& buttons);
    // An empty toRemove makes this a plain bind, and an empty toAdd a plain unbind.
    void replaceBinding(Control control, Device device, std::optional<int32_t> toAdd, std::optional<int32_t> toRemove);
    // A null map binds nothing (the pad is still recorded).
    void addGamepad(int32_t id, const ButtonMap* buttonMap);
    void addGamepadLiteral(int32_t id, const ButtonMap* buttonMap) { addGamepad(id, buttonMap); }
    void addDefaultGamepad(int32_t id);
    void removeGamepad(int32_t deviceID = -1);
    void removeKeyboard();
    void removeDevice(Device device);
    void copyFrom(const Controls& controls, std::optional<Device> device = std::nullopt);
    // The argument is the set that changes; this one is only read.
    void copyTo(Controls& controls, std::optional<Device> device = std::nullopt) const { controls.copyFrom(*this, device); }
    void mergeKeyboardScheme(KeyboardScheme scheme);
    // With reset false the present keys stay and those of the scheme are added to them.
    void setKeyboardScheme(KeyboardScheme scheme, bool reset = true);

    // The static helpers work on the one action given. Used directly on the held action of a
    // direction, they leave its press and release actions as they were.
    static void addKeys(const ActionPtr& action, const std::vector<int32_t>& keys, int32_t state);
    static void removeKeys(const ActionPtr& action, const std::vector<int32_t>& keys);
    static void addButtons(const ActionPtr& action, const std::vector<int32_t>& buttons, int32_t state, int32_t id);
    static void removeButtons(const ActionPtr& action, int32_t gamepadID, const std::vector<int32_t>& buttons);
    static bool isDevice(const InputPtr& input, Device device);
    static bool isGamepad(const InputPtr& input, int32_t deviceID);
    static void init();

    static const ButtonMap& defaultGamepadButtons();

private:
    // The 28 actions in table order.
    std::vector<ActionPtr*> slots();
    // The bound actions of a control with their trigger states.
    std::vector<std::pair<ActionPtr, int32_t>> bound(Control control) const;
    // Removes the inputs for which drop answers true; a null action or one without an input list
    // is left alone.
    static void removeWhere(const ActionPtr& action, const std::function<bool(const InputPtr&)>& drop);
};

using ControlsPtr = std::shared_ptr<Controls>;
