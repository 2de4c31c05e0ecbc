/*
 * Answers whether a key, gamepad button or stick direction was just pressed, is held or was just
 * released, subject to other inputs that must or must not be held. The base class combines the
 * answers, and the subclasses read the devices through the check methods. Both conditions are
 * optional lists of codes, and an absent list sets no condition. A missing device makes the key
 * and gamepad checks fail instead of crashing. After destroy the lists are gone, and the gamepad
 * kinds have dropped their pad too.
 */
#include "engine/addons/ui/input/PxBaseMultiInput.h"

#include "engine/PxG.h"
#include "engine/input/PxInput.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadButton.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogList.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogStateList.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "engine/input/keyboard/PxKeyboard.h"

#include <algorithm>

PxBaseMultiInput::PxBaseMultiInput(int32_t in, Codes c, Codes f)
    : input(in), combos(std::move(c)), forbiddens(std::move(f)) {}

// The main input must have changed in this very state, while the combos only need to be held. With
// a combo of Shift on key S, holding Shift and then hitting S counts.
bool PxBaseMultiInput::justPressed() const { return checkJustPressed() && passCombosAndForbiddens(true, false); }
bool PxBaseMultiInput::pressed() const { return checkPressed() && passCombosAndForbiddens(true, false); }

// Combos are left out on purpose of the condition: letting go of the modifier before or together
// with the main input still reports the release. Forbidden inputs still block it.
bool PxBaseMultiInput::justReleased() const {
    if (!checkJustReleased()) return false;
    return !forbiddens || checkForbiddens(false);
}

// Each argument is the state its list must be found in, so (true, false) asks for combos held and
// forbiddens not held. The test for an absent list must stay here, because the device checks
// return false when they have no list.
bool PxBaseMultiInput::passCombosAndForbiddens(bool combosValue, bool forbiddensValue) const {
    const bool c = !combos || checkCombos(combosValue);
    const bool f = !forbiddens || checkForbiddens(forbiddensValue);
    return c && f;
}

bool PxBaseMultiInput::equals(const std::shared_ptr<PxBaseMultiInput>& other) const {
    // The null test comes first because other is dereferenced next. Comparing dynamic types keeps
    // a key and a gamepad button with the same number from matching.
    if (!other || typeid(*other) != typeid(*this) || other->input != input) return false;
    // Presence must agree before the lists are compared, since the lambda calls below dereference
    // both sides.
    if (combos.has_value() != other->combos.has_value()) return false;
    if (forbiddens.has_value() != other->forbiddens.has_value()) return false;
    auto within = [](const std::vector<int32_t>& mine, const std::vector<int32_t>& theirs) {
        // Order plays no part: each code is searched for in the whole of the other list.
        return std::all_of(mine.begin(), mine.end(),
                           [&](int32_t c) { return std::find(theirs.begin(), theirs.end(), c) != theirs.end(); });
    };
    if (combos && !within(*combos, *other->combos)) return false;
    if (forbiddens && !within(*forbiddens, *other->forbiddens)) return false;
    return true;
}

void PxBaseMultiInput::destroy() {
    // With both lists absent, later queries depend on the main input alone, whose code is kept.
    combos.reset();
    forbiddens.reset();
}

// ---- keys ----

bool PxMultiKey::checkJustPressed() const {
    return PxG::keys && PxG::keys->checkStatus(input, PxInputStatus::JUST_PRESSED);
}
bool PxMultiKey::checkJustReleased() const {
    return PxG::keys && PxG::keys->checkStatus(input, PxInputStatus::JUST_RELEASED);
}
bool PxMultiKey::checkPressed() const { return PxG::keys && PxG::keys->checkStatus(input, PxInputStatus::PRESSED); }
bool PxMultiKey::checkCombos(bool value) const {
    // With no keyboard or no list the answer is false whichever value is asked for, so false here
    // doesn't mean that the combo is in the opposite state.
    return PxG::keys && combos && value == PxG::keys->checkKeyArrayState(&*combos, PxInputStatus::PRESSED);
}
bool PxMultiKey::checkForbiddens(bool value) const {
    // Called with false by the base class, so it succeeds when the keyboard reports the list as
    // not pressed.
    return PxG::keys && forbiddens && value == PxG::keys->checkKeyArrayState(&*forbiddens, PxInputStatus::PRESSED);
}

// ---- gamepad buttons ----

PxMultiGamepad::PxMultiGamepad(std::shared_ptr<PxGamepad> pad, int32_t in, Codes c, Codes f)
    : PxBaseMultiInput(in, std::move(c), std::move(f)), gamepad(std::move(pad)) {}

// Two negative codes are handled before the mapping, since they name no single button: -2 is true
// when some button has the status, -1 when none has. Other codes go through the mapping to a raw
// index into the pad's buttons.
bool PxMultiGamepad::state(int32_t status) const {
    if (!gamepad) return false;
    if (input == -2) return gamepad->anyButton(status);
    if (input == -1) return !gamepad->anyButton(status);
    if (!gamepad->mapping) return false;
    const int32_t raw = gamepad->mapping->getRawID(input);
    // The mapping may give an index that this pad doesn't have. With 10 buttons, only 0 to 9 get
    // past this line.
    if (raw < 0 || raw >= static_cast<int32_t>(gamepad->buttons.size())) return false;
    const auto& button = gamepad->buttons[static_cast<size_t>(raw)];
    // A slot in range can still be empty, hence the null test.
    return button && button->hasState(status);
}

bool PxMultiGamepad::checkCombos(bool value) const {
    // As with keys, a missing pad or list gives false for either value.
    return gamepad && combos && value == gamepad->checkButtonArrayState(*combos, PxInputStatus::PRESSED);
}
bool PxMultiGamepad::checkForbiddens(bool value) const {
    return gamepad && forbiddens && value == gamepad->checkButtonArrayState(*forbiddens, PxInputStatus::PRESSED);
}

void PxMultiGamepad::destroy() {
    PxBaseMultiInput::destroy();
    // Without the pad, state and the combo and forbidden checks return false from here on.
    gamepad = nullptr;
}

// ---- sticks ----

PxMultiGamepadAnalogStick::PxMultiGamepadAnalogStick(std::shared_ptr<PxGamepad> pad, std::optional<StickInput> s,
                                                     Codes c, Codes f)
    : PxMultiGamepad(std::move(pad), s ? s->id : 0, std::move(c), std::move(f)), sInput(s) {}

// Callers must have checked gamepad and sInput, which are dereferenced here untested. The
// comparison is strict: with a dead zone of 0.15, a value of 0.15 doesn't count, 0.2 counts as
// plus and -0.2 as minus.
bool PxMultiGamepadAnalogStick::direction() const {
    const double d = gamepad->get_deadZone();
    const double v = sInput->axis == XY::X ? gamepad->getXAxis(sInput->id) : gamepad->getYAxis(sInput->id);
    return sInput->positive ? v > d : v < -d;
}

// Tells whether the axis itself has just moved or just been released, whatever its sign. It has
// the same precondition as direction.
bool PxMultiGamepadAnalogStick::axisState(bool released) const {
    if (!gamepad->mapping || !gamepad->analog) return false;
    auto stick = gamepad->mapping->getAnalogStick(sInput->id);
    if (!stick) return false;
    const int32_t raw = sInput->axis == XY::X ? stick->x : stick->y;
    // The raw axis number is also used as an index into the buttons, so it must lie in range and
    // its slot must be filled before the lists are asked.
    if (raw < 0 || raw >= static_cast<int32_t>(gamepad->buttons.size()) || !gamepad->buttons[size_t(raw)]) return false;
    const auto& list = released ? gamepad->analog->justReleased : gamepad->analog->justMoved;
    return list && list->checkRaw(raw, released ? PxInputStatus::JUST_RELEASED : PxInputStatus::JUST_PRESSED);
}

bool PxMultiGamepadAnalogStick::checkPressed() const {
    // Only 19 and 20 are accepted, the two stick ids that getStickInput hands out.
    if (!gamepad || !sInput || (sInput->id != 19 && sInput->id != 20)) return false;
    return direction();
}

bool PxMultiGamepadAnalogStick::checkJustPressed() const {
    if (!gamepad || !sInput || (sInput->id != 19 && sInput->id != 20)) return false;
    // A movement alone could be towards either side, so direction must confirm the wanted sign.
    return axisState(false) && direction();
}

bool PxMultiGamepadAnalogStick::checkJustReleased() const {
    if (!gamepad || !sInput || (sInput->id != 19 && sInput->id != 20)) return false;
    // The direction isn't tested, because by the time of release the value need no longer lie
    // beyond the dead zone.
    return axisState(true);
}

void PxMultiGamepadAnalogStick::destroy() {
    PxMultiGamepad::destroy();
    // Once this is empty, the three stick checks return false at their first line.
    sInput.reset();
}

// Names must match exactly, including case. For left_analog_stick_x_minus the result is id 19,
// axis X, not positive; an unknown name gives nullopt, with which the constructor sets the input
// code to 0 and the stick checks fail.
std::optional<StickInput> PxMultiGamepadAnalogStick::getStickInput(const std::string& name) {
    struct Row {
        const char* name;
        StickInput input;
    };
    static const Row rows[] = {
        {"left_analog_stick_x_minus", {19, XY::X, false}},  {"left_analog_stick_x_plus", {19, XY::X, true}},
        {"left_analog_stick_y_minus", {19, XY::Y, false}},  {"left_analog_stick_y_plus", {19, XY::Y, true}},
        {"right_analog_stick_x_minus", {20, XY::X, false}}, {"right_analog_stick_x_plus", {20, XY::X, true}},
        {"right_analog_stick_y_minus", {20, XY::Y, false}}, {"right_analog_stick_y_plus", {20, XY::Y, true}},
    };
    for (const Row& r : rows)
        if (name == r.name) return r.input;
    return std::nullopt;
}

RT_REGISTER_CLASS(PxBaseMultiInput)
void PxBaseMultiInput::describe(rt::ClassBuilder<PxBaseMultiInput>& c) {
    c.name("engine.addons.ui.input.PxBaseMultiInput").parent<rt::Object>();
    // Only the input code is exposed as a field; the combo and forbidden lists aren't registered
    // here.
    c.field("input", &PxBaseMultiInput::input);
    c.method("justPressed", &PxBaseMultiInput::justPressed);
    c.method("pressed", &PxBaseMultiInput::pressed);
    c.method("justReleased", &PxBaseMultiInput::justReleased);
    c.method("destroy", &PxBaseMultiInput::destroy);
}
RT_REGISTER_CLASS(PxMultiKey)
void PxMultiKey::describe(rt::ClassBuilder<PxMultiKey>& c) {
    // Adds no members of its own: the query methods are registered on the parent and reach the key
    // checks through the overrides.
    c.name("engine.addons.ui.input.PxMultiKey").parent<PxBaseMultiInput>();
}
RT_REGISTER_CLASS(PxMultiGamepad)
void PxMultiGamepad::describe(rt::ClassBuilder<PxMultiGamepad>& c) {
    c.name("engine.addons.ui.input.PxMultiGamepad").parent<PxBaseMultiInput>();
}
RT_REGISTER_CLASS(PxMultiGamepadAnalogStick)
void PxMultiGamepadAnalogStick::describe(rt::ClassBuilder<PxMultiGamepadAnalogStick>& c) {
    c.name("engine.addons.ui.input.PxMultiGamepadAnalogStick").parent<PxMultiGamepad>();
}
