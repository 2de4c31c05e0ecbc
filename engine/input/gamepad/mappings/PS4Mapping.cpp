/*
 * Maps PlayStation 4 control numbers onto the logical inputs through one table, with the stick
 * directions as fallback in both lookups. initValues fills in the stick records that getID needs
 * for that fallback and switches on the motion and pointer flags. Labels for the renamed buttons
 * come from a switch, the rest from the base class.
 */
#include "engine/input/gamepad/mappings/PS4Mapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/PS4ID.h"

using ID = PxGamepadInputID;

namespace {

// The trigger axes do not read back as triggers, and the touchpad click is not translated.
constexpr PxGamepadMapping::RawPair kPS4Table[] = {
    {ID::A, PS4ID::X},
    {ID::B, PS4ID::CIRCLE},
    {ID::X, PS4ID::SQUARE},
    {ID::Y, PS4ID::TRIANGLE},
    {ID::GUIDE, PS4ID::PS},
    {ID::START, PS4ID::OPTIONS},
    {ID::LEFT_STICK_CLICK, PS4ID::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, PS4ID::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, PS4ID::L1},
    {ID::RIGHT_SHOULDER, PS4ID::R1},
    {ID::BACK, PS4ID::SHARE},
    {ID::DPAD_UP, PS4ID::DPAD_UP},
    {ID::DPAD_DOWN, PS4ID::DPAD_DOWN},
    {ID::DPAD_LEFT, PS4ID::DPAD_LEFT},
    {ID::DPAD_RIGHT, PS4ID::DPAD_RIGHT},
    {ID::LEFT_TRIGGER, PS4ID::L2, false},
    {ID::RIGHT_TRIGGER, PS4ID::R2, false},
};

}  // namespace

RT_REGISTER_CLASS(PS4Mapping)

void PS4Mapping::describe(rt::ClassBuilder<PS4Mapping>& c) {
    c.name("engine.input.gamepad.mappings.PS4Mapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

PS4Mapping::PS4Mapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    // The base part is already built when this runs, so construct reaches this class's initValues
    // and the sticks get set.
    construct(attachment);
}

void PS4Mapping::initValues() {
    leftStick = PS4ID::LEFT_ANALOG_STICK;
    rightStick = PS4ID::RIGHT_ANALOG_STICK;
    supportsMotion = true;
    supportsPointer = true;
}

int32_t PS4Mapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kPS4Table, rawID);
    // A raw L2 or R2 number gets past the table, whose rows for them are one-way, and is then
    // compared with the stick directions.
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t PS4Mapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kPS4Table, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, PS4ID::LEFT_ANALOG_STICK.get(), PS4ID::RIGHT_ANALOG_STICK.get());
}

std::optional<std::string> PS4Mapping::getInputLabel(int32_t id) {
    // The cases answer without consulting getRawID; inputs that reach the default get a label only
    // if getRawID finds them, as with "up" for DPAD_UP.
    switch (id) {
        case ID::A: return "x";
        case ID::B: return "circle";
        case ID::X: return "square";
        case ID::Y: return "triangle";
        case ID::LEFT_SHOULDER: return "l1";
        case ID::RIGHT_SHOULDER: return "r1";
        case ID::BACK: return "share";
        case ID::START: return "options";
        case ID::GUIDE: return "ps";
        case ID::LEFT_TRIGGER: return "l2";
        case ID::RIGHT_TRIGGER: return "r2";
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
