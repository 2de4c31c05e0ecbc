/*
 * Translates OUYA control numbers to logical inputs and back, and labels the buttons with the
 * controller's own names. Both directions search one table and then the stick directions. getID
 * compares against the sticks stored by initValues, while getRawID reads the OUYAID records
 * directly, so replacing leftStick or rightStick on a mapping affects getID but not getRawID.
 */
#include "engine/input/gamepad/mappings/OUYAMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/OUYAID.h"

using ID = PxGamepadInputID;

namespace {

// Logical B is the button called A here, so getID(OUYAID::A) gives ID::B, and getInputLabel(ID::B)
// gives "a".
constexpr PxGamepadMapping::RawPair kOUYATable[] = {
    {ID::A, OUYAID::O},
    {ID::B, OUYAID::A},
    {ID::X, OUYAID::U},
    {ID::Y, OUYAID::Y},
    {ID::LEFT_SHOULDER, OUYAID::LB},
    {ID::RIGHT_SHOULDER, OUYAID::RB},
    {ID::LEFT_STICK_CLICK, OUYAID::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, OUYAID::RIGHT_STICK_CLICK},
    {ID::GUIDE, OUYAID::HOME},
    {ID::DPAD_UP, OUYAID::DPAD_UP},
    {ID::DPAD_DOWN, OUYAID::DPAD_DOWN},
    {ID::DPAD_LEFT, OUYAID::DPAD_LEFT},
    {ID::DPAD_RIGHT, OUYAID::DPAD_RIGHT},
    {ID::LEFT_TRIGGER, OUYAID::LEFT_TRIGGER},
    {ID::RIGHT_TRIGGER, OUYAID::RIGHT_TRIGGER},
};

}  // namespace

RT_REGISTER_CLASS(OUYAMapping)

void OUYAMapping::describe(rt::ClassBuilder<OUYAMapping>& c) {
    c.name("engine.input.gamepad.mappings.OUYAMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

OUYAMapping::OUYAMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void OUYAMapping::initValues() {
    leftStick = OUYAID::LEFT_ANALOG_STICK;
    rightStick = OUYAID::RIGHT_ANALOG_STICK;
}

int32_t OUYAMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kOUYATable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t OUYAMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kOUYATable, id);
    // -1 means that no row matched, so only then are the stick directions tried.
    if (raw != -1) return raw;
    return stickDirectionRaw(id, OUYAID::LEFT_ANALOG_STICK.get(), OUYAID::RIGHT_ANALOG_STICK.get());
}

std::optional<std::string> OUYAMapping::getInputLabel(int32_t id) {
    switch (id) {
        case ID::A: return "o";
        case ID::B: return "a";
        case ID::X: return "u";
        case ID::Y: return "y";
        case ID::GUIDE: return "home";
        // BACK and START have no row, so the base finds -1 and returns no label for them.
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
