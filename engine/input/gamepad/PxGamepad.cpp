/*
 * Turns the readings of a game input device into button states and axis values and answers queries
 * about them. update() reads the device controls by index, lets stick axes press or release
 * direction buttons through handleAxisMove(), and then sets the raw button of the same index by
 * the dead zone. Queries by logical ID go through the mapping of the current model to a raw ID and
 * end in checkStatusRaw() or getAxisValue(). Button queries see the states in the shared button
 * array, whereas axis queries read the device at the moment of the call.
 */
#include "engine/input/gamepad/PxGamepad.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadButton.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogList.h"
#include "engine/input/gamepad/lists/PxGamepadButtonList.h"
#include "engine/input/gamepad/lists/PxGamepadMotionValueList.h"
#include "engine/input/gamepad/lists/PxGamepadPointerValueList.h"
#include "engine/input/gamepad/mappings/LogitechMapping.h"
#include "engine/input/gamepad/mappings/MFiMapping.h"
#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/OUYAMapping.h"
#include "engine/input/gamepad/mappings/PS4Mapping.h"
#include "engine/input/gamepad/mappings/PSVitaMapping.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "engine/input/gamepad/mappings/SwitchJoyconLeftMapping.h"
#include "engine/input/gamepad/mappings/SwitchJoyconRightMapping.h"
#include "engine/input/gamepad/mappings/SwitchProMapping.h"
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"
#include "engine/input/gamepad/mappings/XInputMapping.h"
#include "engine/math/PxPoint.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "platform/ui/GameInput.h"

#include <cmath>

PxGamepad::PxGamepad(int32_t id, PxGamepadManager* manager, std::optional<PxGamepadModel> model,
                     std::optional<PxGamepadAttachment> attachment)
    : id(id), manager(manager) {
    axis.assign(6, 0.0);
    // No shared pointer to the pad exists yet during construction, so the lists are handed a plain
    // this.
    pressed = std::make_shared<PxGamepadButtonList>(PxInputStatus::PRESSED, this);
    released = std::make_shared<PxGamepadButtonList>(PxInputStatus::RELEASED, this);
    justPressed = std::make_shared<PxGamepadButtonList>(PxInputStatus::JUST_PRESSED, this);
    justReleased = std::make_shared<PxGamepadButtonList>(PxInputStatus::JUST_RELEASED, this);
    analog = std::make_shared<PxGamepadAnalogList>(this);
    motion = std::make_shared<PxGamepadMotionValueList>(this);
    pointer = std::make_shared<PxGamepadPointerValueList>(this);
    // The attachment has to be stored before the mapping is built, because createMappingForModel()
    // passes the member on to the mapping's constructor.
    this->attachment = attachment.value_or(PxGamepadAttachment::NONE);
    this->model = model.value_or(PxGamepadModel::XINPUT);
    mapping = createMappingForModel(this->model);
    // Keeps the model chosen at construction; a later set_model() replaces model and mapping but
    // leaves this value alone.
    detectedModel = this->model;
}

PxGamepad::~PxGamepad() = default;

// ---- model and mapping ----

std::shared_ptr<PxGamepadMapping> PxGamepad::createMappingForModel(PxGamepadModel m) const {
    switch (m) {
        case PxGamepadModel::LOGITECH: return std::make_shared<LogitechMapping>(attachment);
        case PxGamepadModel::OUYA: return std::make_shared<OUYAMapping>(attachment);
        case PxGamepadModel::PS4: return std::make_shared<PS4Mapping>(attachment);
        case PxGamepadModel::PSVITA: return std::make_shared<PSVitaMapping>(attachment);
        case PxGamepadModel::MAYFLASH_WII_REMOTE: return std::make_shared<MayflashWiiRemoteMapping>(attachment);
        case PxGamepadModel::WII_REMOTE: return std::make_shared<WiiRemoteMapping>(attachment);
        case PxGamepadModel::MFI: return std::make_shared<MFiMapping>(attachment);
        case PxGamepadModel::SWITCH_PRO: return std::make_shared<SwitchProMapping>(attachment);
        case PxGamepadModel::SWITCH_JOYCON_LEFT: return std::make_shared<SwitchJoyconLeftMapping>(attachment);
        case PxGamepadModel::SWITCH_JOYCON_RIGHT: return std::make_shared<SwitchJoyconRightMapping>(attachment);
        // Unknown models, and values without a case of their own, get the XInput layout, so the
        // result is never null.
        case PxGamepadModel::XINPUT:
        case PxGamepadModel::UNKNOWN:
        default: return std::make_shared<XInputMapping>(attachment);
    }
}

// Replaces the mapping along with the model, since logical IDs and sticks are resolved through it.
// Raw buttons keep their state, but the same logical ID may now lead to another raw button.
PxGamepadModel PxGamepad::set_model(PxGamepadModel value) {
    model = value;
    mapping = createMappingForModel(value);
    return model;
}

PxGamepadAttachment PxGamepad::set_attachment(PxGamepadAttachment value) {
    attachment = value;
    // The existing mapping is told of the change rather than rebuilt, so a pointer to it held
    // elsewhere stays current.
    if (mapping) mapping->set_attachment(value);
    return attachment;
}

std::optional<std::string> PxGamepad::get_name() const {
    if (!_device) return std::nullopt;
    return _device->name;
}

double PxGamepad::get_deadZone() const {
    // Tests whether a global zone is present, not its value, so a global zone of 0 still overrides
    // the pad's own.
    if (manager && manager->globalDeadZone) return *manager->globalDeadZone;
    return _deadZone;
}

// Stores only the pad's own zone. While the manager has a global zone, get_deadZone() keeps
// returning that one, even though this call returns the value just passed in.
double PxGamepad::set_deadZone(double value) {
    _deadZone = value;
    return value;
}

// ---- per frame and lifecycle ----

void PxGamepad::update() {
    if (destroyed_ || !_device) return;
    const int n = _device->numControls();
    for (int i = 0; i < n; ++i) {
        const platform::GameInputControl* control = _device->getControlAt(i);
        // Creates the button on first use and holds it by value: handleAxisMove() may call
        // getButton() and grow the array, which would leave a reference into the array dangling.
        const std::shared_ptr<PxGamepadButton> button = getButton(i);
        if (!control || !button) continue;
        const double v = control->value;
        // Must run before the new reading is stored, because button->value still holds the
        // previous frame's reading and handleAxisMove() needs both to see a threshold being
        // crossed.
        if (isAxisForAnalogStick(i)) handleAxisMove(i, v, button->value);
        button->value = v;
        // Both comparisons are strict, so a reading exactly on the dead zone leaves the button as
        // it was. With a zone of 0.15, a reading of 0.1 releases, while 0.2 and -0.2 both press.
        if (get_deadZone() > std::abs(v))
            button->release();
        else if (std::abs(v) > get_deadZone())
            button->press();
    }
    // A separate pass after all controls are read, so that stick directions pressed along the way
    // are included. It also reaches buttons beyond the device's own controls; slots not used yet
    // are null.
    for (const auto& b : buttons)
        if (b) b->update();
}

void PxGamepad::reset() {
    for (const auto& b : buttons)
        if (b) b->reset();
    // Zeroes the entries but keeps the array's length, unlike destroy(), which empties it.
    for (double& a : axis) a = 0;
}

void PxGamepad::destroy() {
    connected = false;
    // This flag also keeps getButton() from filling the emptied array again when someone still
    // holds the pad and asks for a button.
    destroyed_ = true;
    buttons.clear();
    buttons.shrink_to_fit();
    axis.clear();
    // With the manager gone, get_deadZone() falls back to the pad's own zone.
    manager = nullptr;
}

std::string PxGamepad::toString() const {
    return PxStringUtil::getDebugString({
        LabelValuePair::weak("id", id),
        LabelValuePair::weak("model", rt::Convert<PxGamepadModel>::to(model)),
        LabelValuePair::weak("deadZone", get_deadZone()),
    });
}

// ---- buttons ----

std::shared_ptr<PxGamepadButton> PxGamepad::getButton(int32_t rawID) {
    if (destroyed_ || rawID < 0 || rawID >= MAX_RAW_BUTTONS) return nullptr;
    const auto index = static_cast<std::size_t>(rawID);
    // Grows just far enough for this ID: asking for raw ID 9 on an empty array gives ten slots, of
    // which the first nine stay null. Loops over buttons must therefore test each entry.
    if (index >= buttons.size()) buttons.resize(index + 1);
    if (!buttons[index]) buttons[index] = std::make_shared<PxGamepadButton>(rawID);
    return buttons[index];
}

// Resolves a logical ID and tests its button for the state. ANY and NONE are answered before the
// mapping is asked, as they stand for the whole button array and not for one raw button.
bool PxGamepad::checkStatus(int32_t id, int32_t state) const {
    // Needed for NONE: the emptied array has no button in any state, so without this check NONE
    // would answer true after destroy().
    if (destroyed_) return false;
    if (id == PxGamepadInputID::ANY) return anyButton(state);
    if (id == PxGamepadInputID::NONE) return !anyButton(state);
    // Without a mapping the raw ID is -1, which checkStatusRaw() answers with false.
    return checkStatusRaw(mapping ? mapping->getRawID(id) : -1, state);
}

bool PxGamepad::checkStatusRaw(int32_t rawID, int32_t state) const {
    // Tests the range itself instead of calling getButton(), so a query never creates a button or
    // grows the array.
    if (rawID < 0 || static_cast<std::size_t>(rawID) >= buttons.size()) return false;
    const auto& b = buttons[static_cast<std::size_t>(rawID)];
    return b && b->hasState(state);
}

bool PxGamepad::anyButton(int32_t state) const {
    for (const auto& b : buttons)
        if (b && b->hasState(state)) return true;
    return false;
}

// A stick pushed beyond the dead zone counts here as well, because update() presses the raw button
// that shares the axis's index.
bool PxGamepad::anyInput() const {
    for (const auto& b : buttons)
        if (b && b->get_pressed()) return true;
    for (double a : axis)
        if (a != 0) return true;
    return false;
}

// True as soon as one ID matches; an empty list gives false. ANY and NONE work inside the list
// too, since each entry goes through checkStatus().
bool PxGamepad::checkButtonArrayState(const std::vector<int32_t>& ids, int32_t state) const {
    for (int32_t i : ids)
        if (checkStatus(i, state)) return true;
    return false;
}

bool PxGamepad::checkButtonArrayStateRaw(const std::vector<int32_t>& rawIDs, int32_t state) const {
    for (int32_t r : rawIDs)
        if (checkStatusRaw(r, state)) return true;
    return false;
}

bool PxGamepad::anyPressed(const std::vector<int32_t>& ids) const {
    return checkButtonArrayState(ids, PxInputStatus::PRESSED);
}
bool PxGamepad::anyJustPressed(const std::vector<int32_t>& ids) const {
    return checkButtonArrayState(ids, PxInputStatus::JUST_PRESSED);
}
bool PxGamepad::anyJustReleased(const std::vector<int32_t>& ids) const {
    return checkButtonArrayState(ids, PxInputStatus::JUST_RELEASED);
}
bool PxGamepad::anyPressedRaw(const std::vector<int32_t>& rawIDs) const {
    return checkButtonArrayStateRaw(rawIDs, PxInputStatus::PRESSED);
}
bool PxGamepad::anyJustPressedRaw(const std::vector<int32_t>& rawIDs) const {
    return checkButtonArrayStateRaw(rawIDs, PxInputStatus::JUST_PRESSED);
}
bool PxGamepad::anyJustReleasedRaw(const std::vector<int32_t>& rawIDs) const {
    return checkButtonArrayStateRaw(rawIDs, PxInputStatus::JUST_RELEASED);
}

namespace {
// Returns the ID of the first button in raw ID order that satisfies pred, or -1 when none does.
// When several buttons qualify, the lowest raw ID wins, not the one pressed earliest.
template <class Pred>
int32_t firstRaw(const std::vector<std::shared_ptr<PxGamepadButton>>& buttons, Pred pred) {
    for (const auto& b : buttons)
        if (b && pred(*b)) return b->ID;
    return -1;
}
}  // namespace

int32_t PxGamepad::firstJustPressedRawID() const {
    return firstRaw(buttons, [](const PxGamepadButton& b) { return b.current == PxInputStatus::JUST_PRESSED; });
}
int32_t PxGamepad::firstJustReleasedRawID() const {
    return firstRaw(buttons, [](const PxGamepadButton& b) { return b.current == PxInputStatus::JUST_RELEASED; });
}
int32_t PxGamepad::firstPressedRawID() const {
    return firstRaw(buttons, [](const PxGamepadButton& b) { return b.get_released(); });
}
int32_t PxGamepad::firstPressedID() const { return mapping ? mapping->getID(firstPressedRawID()) : -1; }
// Finds the raw button first and then translates it back to a logical ID; without a mapping the
// answer is -1.
int32_t PxGamepad::firstJustPressedID() const { return mapping ? mapping->getID(firstJustPressedRawID()) : -1; }
int32_t PxGamepad::firstJustReleasedID() const { return mapping ? mapping->getID(firstJustReleasedRawID()) : -1; }

std::optional<std::string> PxGamepad::getInputLabel(int32_t id) const {
    return mapping ? mapping->getInputLabel(id) : std::nullopt;
}

// ---- axes and sticks ----

double PxGamepad::getAxisValue(int32_t axisID) const {
    // An ID of -1 means no axis, as getAxis() passes when there is no mapping.
    if (destroyed_ || axisID == -1) return 0;
    double v = 0;
    if (_device && _device->enabled && axisID >= 0 && axisID < _device->numControls()) {
        if (const platform::GameInputControl* c = _device->getControlAt(axisID)) v = c->value;
    }
    // Only stick axes are flipped; other controls, such as those read through getAxis(), keep the
    // device's sign.
    if (isAxisForAnalogStick(axisID) && mapping && mapping->isAxisFlipped(axisID)) v = -v;
    return v;
}

double PxGamepad::getAxis(int32_t id) const { return getAxisRaw(mapping ? mapping->getRawID(id) : -1); }

double PxGamepad::getAxisRaw(int32_t rawID) const {
    const double v = getAxisValue(rawID);
    // The reading must lie strictly beyond the dead zone and is then returned unscaled: with a
    // zone of 0.15, 0.15 gives 0 and 0.2 gives 0.2.
    return std::abs(v) > get_deadZone() ? v : 0;
}

// Looks the stick up in the mapping by its ID; a null stick reads 0.
double PxGamepad::getXAxis(int32_t stickID) const {
    return getAnalogXAxisValue(mapping ? mapping->getAnalogStick(stickID) : nullptr);
}
double PxGamepad::getYAxis(int32_t stickID) const {
    return getAnalogYAxisValue(mapping ? mapping->getAnalogStick(stickID) : nullptr);
}
// Takes the stick itself, so no mapping lookup is needed. The dead zone still applies, as in
// getXAxis().
double PxGamepad::getXAxisRaw(const std::shared_ptr<PxGamepadAnalogStick>& stick) const {
    return getAnalogXAxisValue(stick);
}
double PxGamepad::getYAxisRaw(const std::shared_ptr<PxGamepadAnalogStick>& stick) const {
    return getAnalogYAxisValue(stick);
}

double PxGamepad::getAnalogXAxisValue(const std::shared_ptr<PxGamepadAnalogStick>& stick) const {
    if (!stick) return 0;
    // Circular mode needs the whole stick, because the other axis helps decide whether this one
    // passes. In the other modes each axis is judged alone.
    if (deadZoneMode == PxGamepadDeadZoneMode::CIRCULAR) return getAnalogAxisValueCircular(stick, stick->x);
    return getAnalogAxisValueIndependent(stick->x);
}
double PxGamepad::getAnalogYAxisValue(const std::shared_ptr<PxGamepadAnalogStick>& stick) const {
    if (!stick) return 0;
    if (deadZoneMode == PxGamepadDeadZoneMode::CIRCULAR) return getAnalogAxisValueCircular(stick, stick->y);
    return getAnalogAxisValueIndependent(stick->y);
}

double PxGamepad::getAnalogAxisValueIndependent(int32_t axisID) const {
    const double v = getAxisValue(axisID);
    return std::abs(v) > get_deadZone() ? v : 0;
}

// Measures the dead zone by the stick's distance from its centre. With a zone of 0.15 and both
// axes at 0.12, the distance is about 0.17, so both values pass, whereas the independent check
// would turn both into 0.
double PxGamepad::getAnalogAxisValueCircular(const std::shared_ptr<PxGamepadAnalogStick>& stick,
                                             int32_t axisID) const {
    if (!stick) return 0;
    const double x = getAxisValue(stick->x);
    const double y = getAxisValue(stick->y);
    // Not rescaled: just outside the dead zone the value is as small as the reading.
    return std::sqrt(x * x + y * y) > get_deadZone() ? getAxisValue(axisID) : 0;
}

std::shared_ptr<PxPoint> PxGamepad::getAnalogAxes(int32_t stickID) const {
    return PxPoint::get(getXAxis(stickID), getYAxis(stickID));
}

// Finds the stick that uses this raw axis as x or y, or null. The left stick is tested first, so
// it wins if both name the same axis.
std::shared_ptr<PxGamepadAnalogStick> PxGamepad::getAnalogStickByAxis(int32_t axisID) const {
    if (!mapping) return nullptr;
    const auto& l = mapping->leftStick;
    if (l && (l->x == axisID || l->y == axisID)) return l;
    const auto& r = mapping->rightStick;
    if (r && (r->x == axisID || r->y == axisID)) return r;
    return nullptr;
}

bool PxGamepad::isAxisForAnalogStick(int32_t axisID) const { return getAnalogStickByAxis(axisID) != nullptr; }

// Asks the mapping about any axis ID without checking that it belongs to a stick; getAxisValue()
// and handleAxisMove() make that check themselves.
double PxGamepad::applyAxisFlip(double axisValue, int32_t axisID) const {
    return mapping && mapping->isAxisFlipped(axisID) ? -axisValue : axisValue;
}

// Turns a change on a stick axis into presses and releases of its direction buttons. Both values
// come straight from the device and are flipped here, so old and new are compared in the same
// orientation.
void PxGamepad::handleAxisMove(int32_t axisID, double newValue, double oldValue) {
    newValue = applyAxisFlip(newValue, axisID);
    oldValue = applyAxisFlip(oldValue, axisID);
    const std::shared_ptr<PxGamepadAnalogStick> stick = getAnalogStickByAxis(axisID);
    if (!stick) return;
    // In this mode the stick has no influence on direction buttons; its axis values can still be
    // read.
    if (stick->mode == PxAnalogToDigitalMode::ONLY_ANALOG) return;
    // Both directions are checked on every move, since one jump can leave one side and enter the
    // other. With a threshold of 0.5, going from 0.8 to -0.9 releases right in the first pass and
    // presses left in the second.
    handleAxisMoveSub(stick, axisID, newValue, oldValue, 1.0);
    handleAxisMoveSub(stick, axisID, newValue, oldValue, -1.0);
}

// Handles one direction of one axis. Multiplying by sign makes the wanted direction positive, so
// the same comparison serves both sides.
void PxGamepad::handleAxisMoveSub(const std::shared_ptr<PxGamepadAnalogStick>& stick, int32_t axisID, double value,
                                  double oldValue, double sign) {
    if (!stick) return;
    int32_t digital = -1;
    // Positive x is right and positive y is down, so the negative pass on the y axis drives the up
    // button.
    if (axisID == stick->x)
        digital = sign < 0 ? stick->rawLeft : stick->rawRight;
    else if (axisID == stick->y)
        digital = sign < 0 ? stick->rawUp : stick->rawDown;
    // A stick without a button for this direction has -1 here.
    if (digital == -1) return;
    const double t = stick->digitalThreshold;
    const double v = sign * value;
    const double o = sign * oldValue;
    // Acts only on a crossing, not on every frame beyond the threshold. With a threshold of 0.5,
    // going from 0.2 to 0.8 presses, and 0.8 to 0.9 does nothing. Falling back to exactly 0.5
    // releases, since the threshold itself counts as not pushed.
    if (v > t && o <= t) {
        if (auto b = getButton(digital)) b->press();
    } else if (v <= t && o > t) {
        if (auto b = getButton(digital)) b->release();
    }
}

// ---- reflection ----

rt::Dynamic PxGamepad::axisValue() const {
    // Null after destroy(), which differs from an empty array. Otherwise the result is a new
    // array, so changing it does not touch the pad.
    if (destroyed_) return rt::Dynamic();
    rt::Array a = rt::makeArray();
    for (double v : axis) a->push_back(v);
    return a;
}

rt::Dynamic PxGamepad::buttonsValue() const {
    if (destroyed_) return rt::Dynamic();
    rt::Array a = rt::makeArray();
    // Null slots are copied too, which keeps each position in the result equal to the raw ID.
    for (const auto& b : buttons) a->push_back(rt::Convert<std::shared_ptr<PxGamepadButton>>::to(b));
    return a;
}

std::shared_ptr<PxGamepadManager> PxGamepad::managerValue() const {
    if (!manager) return nullptr;
    // Turns the plain pointer into a shared one through the manager's own weak reference. The
    // result is null if no shared pointer owns the manager.
    return std::dynamic_pointer_cast<PxGamepadManager>(manager->weak_from_this().lock());
}

RT_REGISTER_CLASS(PxGamepad)

void PxGamepad::describe(rt::ClassBuilder<PxGamepad>& c) {
    c.name("engine.input.gamepad.PxGamepad").parent<rt::Object>();
    c.factory({"id", "manager", "model", "attachment"}, [](std::span<const rt::Dynamic> args) {
        // Arguments left out keep these defaults; an absent model or attachment is then settled by
        // the constructor as XINPUT and NONE.
        int32_t id = 0;
        std::shared_ptr<PxGamepadManager> manager;
        std::optional<PxGamepadModel> model;
        std::optional<PxGamepadAttachment> attachment;
        if (!args.empty()) rt::Convert<int32_t>::from(args[0], id);
        if (args.size() > 1) rt::Convert<std::shared_ptr<PxGamepadManager>>::from(args[1], manager);
        if (args.size() > 2) rt::Convert<std::optional<PxGamepadModel>>::from(args[2], model);
        if (args.size() > 3) rt::Convert<std::optional<PxGamepadAttachment>>::from(args[3], attachment);
        // Only the plain pointer is passed on, so the pad does not keep its manager alive; the
        // local shared pointer ends with this call.
        return std::make_shared<PxGamepad>(id, manager.get(), model, attachment);
    });
    c.field("id", &PxGamepad::id);
    // Registered with its setter, so that assigning the model by name also rebuilds the mapping; a
    // plain field would leave the old one in place.
    c.property("model", &PxGamepad::model, &PxGamepad::set_model);
    c.field("detectedModel", &PxGamepad::detectedModel);
    c.field("mapping", &PxGamepad::mapping);
    c.field("connected", &PxGamepad::connected);
    c.property("attachment", &PxGamepad::attachment, &PxGamepad::set_attachment);
    c.field("deadZoneMode", &PxGamepad::deadZoneMode);
    c.field("pressed", &PxGamepad::pressed);
    c.field("released", &PxGamepad::released);
    c.field("justPressed", &PxGamepad::justPressed);
    c.field("justReleased", &PxGamepad::justReleased);
    c.field("analog", &PxGamepad::analog);
    c.field("motion", &PxGamepad::motion);
    c.field("pointer", &PxGamepad::pointer);
    // Given a getter only, as it hands out a copy and not the array itself.
    c.property("axis", &PxGamepad::axisValue);
    c.field("axisActive", &PxGamepad::axisActive);
    c.property("manager", &PxGamepad::managerValue);
    c.field("_deadZone", &PxGamepad::_deadZone);
    c.property("name", &PxGamepad::get_name);
    c.property("deadZone", &PxGamepad::get_deadZone, &PxGamepad::set_deadZone);
    c.property("buttons", &PxGamepad::buttonsValue);

    c.method("createMappingForModel", &PxGamepad::createMappingForModel);
    c.method("set_model", &PxGamepad::set_model);
    c.method("set_attachment", &PxGamepad::set_attachment);
    c.method("get_name", &PxGamepad::get_name);
    c.method("get_deadZone", &PxGamepad::get_deadZone);
    c.method("set_deadZone", &PxGamepad::set_deadZone);
    c.method("update", &PxGamepad::update);
    c.method("reset", &PxGamepad::reset);
    c.method("destroy", &PxGamepad::destroy);
    c.method("toString", [](PxGamepad& g) { return g.toString(); });
    c.method("getButton", &PxGamepad::getButton);
    c.method("checkStatus", &PxGamepad::checkStatus);
    c.method("checkStatusRaw", &PxGamepad::checkStatusRaw);
    // A member function pointer does not carry default arguments, so this wrapper supplies PRESSED
    // when no state is given.
    c.method("anyButton", [](PxGamepad& g, std::optional<int32_t> state) {
        return g.anyButton(state.value_or(PxInputStatus::PRESSED));
    });
    c.method("anyInput", &PxGamepad::anyInput);
    c.method("checkButtonArrayState", &PxGamepad::checkButtonArrayState);
    c.method("checkButtonArrayStateRaw", &PxGamepad::checkButtonArrayStateRaw);
    c.method("anyPressed", &PxGamepad::anyPressed);
    c.method("anyJustPressed", &PxGamepad::anyJustPressed);
    c.method("anyJustReleased", &PxGamepad::anyJustReleased);
    c.method("anyPressedRaw", &PxGamepad::anyPressedRaw);
    c.method("anyJustPressedRaw", &PxGamepad::anyJustPressedRaw);
    c.method("anyJustReleasedRaw", &PxGamepad::anyJustReleasedRaw);
    c.method("firstJustPressedRawID", &PxGamepad::firstJustPressedRawID);
    c.method("firstJustReleasedRawID", &PxGamepad::firstJustReleasedRawID);
    c.method("firstPressedRawID", &PxGamepad::firstPressedRawID);
    c.method("firstPressedID", &PxGamepad::firstPressedID);
    c.method("firstJustPressedID", &PxGamepad::firstJustPressedID);
    c.method("firstJustReleasedID", &PxGamepad::firstJustReleasedID);
    c.method("getInputLabel", &PxGamepad::getInputLabel);
    c.method("getAxisValue", &PxGamepad::getAxisValue);
    c.method("getAxis", &PxGamepad::getAxis);
    c.method("getAxisRaw", &PxGamepad::getAxisRaw);
    c.method("getXAxis", &PxGamepad::getXAxis);
    c.method("getYAxis", &PxGamepad::getYAxis);
    c.method("getXAxisRaw", &PxGamepad::getXAxisRaw);
    c.method("getYAxisRaw", &PxGamepad::getYAxisRaw);
    c.method("getAnalogXAxisValue", &PxGamepad::getAnalogXAxisValue);
    c.method("getAnalogYAxisValue", &PxGamepad::getAnalogYAxisValue);
    c.method("getAnalogAxisValueIndependent", &PxGamepad::getAnalogAxisValueIndependent);
    c.method("getAnalogAxisValueCircular", &PxGamepad::getAnalogAxisValueCircular);
    c.method("getAnalogAxes", &PxGamepad::getAnalogAxes);
    c.method("getAnalogStickByAxis", &PxGamepad::getAnalogStickByAxis);
    c.method("isAxisForAnalogStick", &PxGamepad::isAxisForAnalogStick);
    c.method("applyAxisFlip", &PxGamepad::applyAxisFlip);
    c.method("handleAxisMove", &PxGamepad::handleAxisMove);
    // Wrapped for the same reason as anyButton: a missing sign becomes 1.0, the positive
    // direction.
    c.method("handleAxisMoveSub", [](PxGamepad& g, std::shared_ptr<PxGamepadAnalogStick> stick, int32_t axisID,
                                     double value, double oldValue, std::optional<double> sign) {
        g.handleAxisMoveSub(stick, axisID, value, oldValue, sign.value_or(1.0));
    });
}
