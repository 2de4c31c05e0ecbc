/*
 * Serves a lone right Joy-Con with one table, one stick and motion support. getID and getRawID
 * search the table and then try the stick's directions, which are reported as left-stick
 * directions. An input that neither step knows, such as LEFT_TRIGGER or BACK, gives -1 from
 * getRawID and, through the base class, no label.
 */
#include "engine/input/gamepad/mappings/SwitchJoyconRightMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/SwitchJoyconRightID.h"

using ID = PxGamepadInputID;

namespace {

// Held sideways, A, X, B and Y serve as the face buttons in the common positions.
constexpr PxGamepadMapping::RawPair kSwitchJoyconRightTable[] = {
    {ID::RIGHT_TRIGGER, SwitchJoyconRightID::ZR},
    {ID::A, SwitchJoyconRightID::A},
    {ID::B, SwitchJoyconRightID::X},
    {ID::X, SwitchJoyconRightID::B},
    {ID::Y, SwitchJoyconRightID::Y},
    {ID::EXTRA_0, SwitchJoyconRightID::R},
    {ID::GUIDE, SwitchJoyconRightID::HOME},
    {ID::START, SwitchJoyconRightID::PLUS},
    {ID::LEFT_STICK_CLICK, SwitchJoyconRightID::LEFT_STICK_CLICK},
    {ID::LEFT_SHOULDER, SwitchJoyconRightID::SL},
    {ID::RIGHT_SHOULDER, SwitchJoyconRightID::SR},
};

}  // namespace

RT_REGISTER_CLASS(SwitchJoyconRightMapping)

void SwitchJoyconRightMapping::describe(rt::ClassBuilder<SwitchJoyconRightMapping>& c) {
    c.name("engine.input.gamepad.mappings.SwitchJoyconRightMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

SwitchJoyconRightMapping::SwitchJoyconRightMapping(std::optional<PxGamepadAttachment> attachment)
    : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void SwitchJoyconRightMapping::initValues() {
    // The only stick fills the left slot, and rightStick stays null, so getAnalogStick returns
    // null for the right one.
    leftStick = SwitchJoyconRightID::LEFT_ANALOG_STICK;
    supportsMotion = true;
}

int32_t SwitchJoyconRightMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kSwitchJoyconRightTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID, false);
}

int32_t SwitchJoyconRightMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kSwitchJoyconRightTable, id);
    // A match in the table ends the search, so the stick record is read only for inputs without a
    // row.
    if (raw != -1) return raw;
    return stickDirectionRaw(id, SwitchJoyconRightID::LEFT_ANALOG_STICK.get(), nullptr);
}

std::optional<std::string> SwitchJoyconRightMapping::getInputLabel(int32_t id) {
    switch (id) {
        case ID::A: return "a";
        // B and X trade names: the button called X acts as logical B and the one called B as
        // logical X, while A and Y keep theirs.
        case ID::B: return "x";
        case ID::X: return "b";
        case ID::Y: return "y";
        case ID::LEFT_SHOULDER: return "sl";
        case ID::RIGHT_SHOULDER: return "sr";
        case ID::START: return "plus";
        case ID::GUIDE: return "home";
        case ID::RIGHT_TRIGGER: return "zr";
        case ID::EXTRA_0: return "r";
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
