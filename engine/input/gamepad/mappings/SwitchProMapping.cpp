/*
 * Maps a Switch Pro Controller's numbers onto the logical inputs and back, through one table whose
 * rows all work in both directions. Numbers or inputs outside it are tried as directions of the
 * two sticks. initValues supplies the sticks for getID and getAnalogStick, while getRawID goes to
 * the SwitchProID records each time.
 */
#include "engine/input/gamepad/mappings/SwitchProMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/SwitchProID.h"

using ID = PxGamepadInputID;

namespace {

// Logical A, B, X, Y follow the positions of the common layout, not the printed letters.
constexpr PxGamepadMapping::RawPair kSwitchProTable[] = {
    {ID::LEFT_TRIGGER, SwitchProID::ZL},
    {ID::RIGHT_TRIGGER, SwitchProID::ZR},
    {ID::A, SwitchProID::B},
    {ID::B, SwitchProID::A},
    {ID::X, SwitchProID::Y},
    {ID::Y, SwitchProID::X},
    {ID::BACK, SwitchProID::MINUS},
    {ID::GUIDE, SwitchProID::HOME},
    {ID::START, SwitchProID::PLUS},
    {ID::LEFT_STICK_CLICK, SwitchProID::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, SwitchProID::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, SwitchProID::L},
    {ID::RIGHT_SHOULDER, SwitchProID::R},
    {ID::DPAD_UP, SwitchProID::DPAD_UP},
    {ID::DPAD_DOWN, SwitchProID::DPAD_DOWN},
    {ID::DPAD_LEFT, SwitchProID::DPAD_LEFT},
    {ID::DPAD_RIGHT, SwitchProID::DPAD_RIGHT},
    {ID::EXTRA_0, SwitchProID::CAPTURE},
};

}  // namespace

RT_REGISTER_CLASS(SwitchProMapping)

void SwitchProMapping::describe(rt::ClassBuilder<SwitchProMapping>& c) {
    c.name("engine.input.gamepad.mappings.SwitchProMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

SwitchProMapping::SwitchProMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void SwitchProMapping::initValues() {
    // Until the sticks are set, getID can translate only the table's buttons, since a null stick
    // matches no direction.
    leftStick = SwitchProID::LEFT_ANALOG_STICK;
    rightStick = SwitchProID::RIGHT_ANALOG_STICK;
    supportsMotion = true;
}

int32_t SwitchProMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kSwitchProTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t SwitchProMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kSwitchProTable, id);
    if (raw != -1) return raw;
    // Only the eight stick directions can still succeed here; other inputs end as -1.
    return stickDirectionRaw(id, SwitchProID::LEFT_ANALOG_STICK.get(), SwitchProID::RIGHT_ANALOG_STICK.get());
}

std::optional<std::string> SwitchProMapping::getInputLabel(int32_t id) {
    switch (id) {
        // The label undoes the table's swap: a press of the button called A arrives as ID::B, and
        // the label of ID::B is "a" again.
        case ID::A: return "b";
        case ID::B: return "a";
        case ID::X: return "y";
        case ID::Y: return "x";
        case ID::LEFT_SHOULDER: return "l";
        case ID::RIGHT_SHOULDER: return "r";
        case ID::BACK: return "minus";
        case ID::START: return "plus";
        case ID::GUIDE: return "home";
        case ID::LEFT_TRIGGER: return "zl";
        case ID::RIGHT_TRIGGER: return "zr";
        // EXTRA_0 has no common label, so without this case the base would return none even though
        // the table has a row for it.
        case ID::EXTRA_0: return "capture";
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
