/*
 * Maps PS Vita control numbers onto the logical inputs and tells which stick axes are flipped.
 * Both lookups try one table, then the directions of the two sticks. getID takes the sticks from
 * the mapping, where initValues puts them, while getRawID and isAxisFlipped read the PSVitaID
 * records, so those two do not follow a stick replaced on the mapping.
 */
#include "engine/input/gamepad/mappings/PSVitaMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/PSVitaID.h"

using ID = PxGamepadInputID;

namespace {

constexpr PxGamepadMapping::RawPair kPSVitaTable[] = {
    {ID::A, PSVitaID::X},
    {ID::B, PSVitaID::CIRCLE},
    {ID::X, PSVitaID::SQUARE},
    {ID::Y, PSVitaID::TRIANGLE},
    {ID::BACK, PSVitaID::SELECT},
    {ID::START, PSVitaID::START},
    {ID::LEFT_SHOULDER, PSVitaID::L},
    {ID::RIGHT_SHOULDER, PSVitaID::R},
    {ID::DPAD_UP, PSVitaID::DPAD_UP},
    {ID::DPAD_DOWN, PSVitaID::DPAD_DOWN},
    {ID::DPAD_LEFT, PSVitaID::DPAD_LEFT},
    {ID::DPAD_RIGHT, PSVitaID::DPAD_RIGHT},
};

}  // namespace

RT_REGISTER_CLASS(PSVitaMapping)

void PSVitaMapping::describe(rt::ClassBuilder<PSVitaMapping>& c) {
    c.name("engine.input.gamepad.mappings.PSVitaMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

PSVitaMapping::PSVitaMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void PSVitaMapping::initValues() {
    leftStick = PSVitaID::LEFT_ANALOG_STICK;
    rightStick = PSVitaID::RIGHT_ANALOG_STICK;
}

int32_t PSVitaMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kPSVitaTable, rawID);
    // NONE from the table only means that no button matched, so the stick directions get their
    // turn before the number is given up as unknown.
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t PSVitaMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kPSVitaTable, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, PSVitaID::LEFT_ANALOG_STICK.get(), PSVitaID::RIGHT_ANALOG_STICK.get());
}

// The Vita reports its sticks with up positive.
bool PSVitaMapping::isAxisFlipped(int32_t axisID) {
    const auto& left = PSVitaID::LEFT_ANALOG_STICK;
    const auto& right = PSVitaID::RIGHT_ANALOG_STICK;
    // Only the vertical axes count; a horizontal one gives false, and a missing record matches
    // nothing. The null checks come first because each y is read through its record's pointer.
    return (left && axisID == left->y) || (right && axisID == right->y);
}

std::optional<std::string> PSVitaMapping::getInputLabel(int32_t id) {
    switch (id) {
        case ID::A: return "x";
        case ID::B: return "circle";
        case ID::X: return "square";
        case ID::Y: return "triangle";
        case ID::LEFT_SHOULDER: return "l1";
        case ID::RIGHT_SHOULDER: return "r1";
        case ID::BACK: return "select";
        case ID::LEFT_TRIGGER: return "l2";
        case ID::RIGHT_TRIGGER: return "r2";
        // START and the D-pad keep the common names and get them from the base class, which first
        // checks getRawID.
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
