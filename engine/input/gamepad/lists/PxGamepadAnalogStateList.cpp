/*
 * Tells whether a pad's sticks match the motion status held by the list. A logical stick ID is
 * resolved through the pad's mapping to a stick record, whose x and y axis numbers go to the raw
 * test; the named getters are fixed calls into the same checks.
 */
#include "engine/input/gamepad/lists/PxGamepadAnalogStateList.h"

#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

namespace {

// Returns null when the pad or its mapping is missing. The pointer is borrowed and keeps nothing
// alive, so callers use it at once and do not store it.
const PxGamepadAnalogStick* stickOf(const PxGamepad* g, int32_t stickID) {
    if (g == nullptr || !g->mapping) return nullptr;
    return g->mapping->getAnalogStick(stickID).get();
}

// An axis released just now counts as resting too, so both release statuses are tried.
bool atRest(const PxGamepad* g, int32_t rawID) {
    return gamepadRawTest(g, rawID, PxInputStatus::RELEASED) || gamepadRawTest(g, rawID, PxInputStatus::JUST_RELEASED);
}

}  // namespace

// Unlike the other checks, this one uses the status passed in and ignores the list's own.
bool PxGamepadAnalogStateList::checkRaw(int32_t rawID, int32_t rawStatus) const {
    return gamepadRawTest(pad(), rawID, rawStatus);
}

bool PxGamepadAnalogStateList::checkAxis(int32_t stickID, bool xAxis) const {
    PxGamepad* g = pad();
    const PxGamepadAnalogStick* stick = stickOf(g, stickID);
    if (stick == nullptr) return false;
    // A stick that was found implies a pad that is not null, so no separate check is needed.
    return gamepadRawTest(g, xAxis ? stick->x : stick->y, status);
}

bool PxGamepadAnalogStateList::checkX(int32_t stickID) const { return checkAxis(stickID, true); }
bool PxGamepadAnalogStateList::checkY(int32_t stickID) const { return checkAxis(stickID, false); }

// Treats the stick as one control: both axes match, or one matches while the other rests. With
// JUST_PRESSED, x starting to move while y is already held gives false, because the stick was in
// motion before; with y at rest it gives true. With JUST_RELEASED, x let go while y is still held
// is likewise false.
bool PxGamepadAnalogStateList::checkXY(int32_t stickID) const {
    PxGamepad* g = pad();
    const PxGamepadAnalogStick* stick = stickOf(g, stickID);
    if (stick == nullptr) return false;
    const bool xPass = gamepadRawTest(g, stick->x, status);
    const bool yPass = gamepadRawTest(g, stick->y, status);
    if (xPass && yPass) return true;
    if (xPass) return atRest(g, stick->y);
    if (yPass) return atRest(g, stick->x);
    return false;
}

bool PxGamepadAnalogStateList::get_LEFT_STICK() const { return checkXY(PxGamepadInputID::LEFT_ANALOG_STICK); }
bool PxGamepadAnalogStateList::get_LEFT_STICK_X() const { return checkX(PxGamepadInputID::LEFT_ANALOG_STICK); }
bool PxGamepadAnalogStateList::get_LEFT_STICK_Y() const { return checkY(PxGamepadInputID::LEFT_ANALOG_STICK); }
bool PxGamepadAnalogStateList::get_RIGHT_STICK() const { return checkXY(PxGamepadInputID::RIGHT_ANALOG_STICK); }
bool PxGamepadAnalogStateList::get_RIGHT_STICK_X() const { return checkX(PxGamepadInputID::RIGHT_ANALOG_STICK); }
bool PxGamepadAnalogStateList::get_RIGHT_STICK_Y() const { return checkY(PxGamepadInputID::RIGHT_ANALOG_STICK); }

RT_REGISTER_CLASS(PxGamepadAnalogStateList)

void PxGamepadAnalogStateList::describe(rt::ClassBuilder<PxGamepadAnalogStateList>& c) {
    c.name("engine.input.gamepad.lists.PxGamepadAnalogStateList").parent<rt::Object>();
    // Status defaults to 0 and the pad to none when arguments are left out.
    c.factory({"status", "gamepad"}, [](std::span<const rt::Dynamic> args) {
        int32_t status = 0;
        std::shared_ptr<PxGamepad> pad;
        if (!args.empty()) rt::Convert<int32_t>::from(args[0], status);
        if (args.size() > 1) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[1], pad);
        auto list = std::make_shared<PxGamepadAnalogStateList>(status, nullptr);
        list->set_gamepad(pad);
        return list;
    });
    c.property("gamepad", &PxGamepadAnalogStateList::get_gamepad, &PxGamepadAnalogStateList::set_gamepad);
    c.field("status", &PxGamepadAnalogStateList::status);
    c.method("checkXY", &PxGamepadAnalogStateList::checkXY);
    c.method("checkX", &PxGamepadAnalogStateList::checkX);
    c.method("checkY", &PxGamepadAnalogStateList::checkY);
    c.method("checkRaw", &PxGamepadAnalogStateList::checkRaw);
// Publishes a getter twice, as a property and as a get_ method, so the name given must match an
// existing get_ member. The macro ends in a semicolon, which is why its uses have none.
#define PX_STATE(N)                                             \
    c.property(#N, &PxGamepadAnalogStateList::get_##N);         \
    c.method("get_" #N, &PxGamepadAnalogStateList::get_##N);
    PX_STATE(LEFT_STICK)
    PX_STATE(LEFT_STICK_X)
    PX_STATE(LEFT_STICK_Y)
    PX_STATE(RIGHT_STICK)
    PX_STATE(RIGHT_STICK_X)
    PX_STATE(RIGHT_STICK_Y)
#undef PX_STATE
}
