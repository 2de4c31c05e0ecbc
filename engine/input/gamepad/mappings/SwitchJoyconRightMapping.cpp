#include "engine/input/gamepad/mappings/SwitchJoyconRightMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/SwitchJoyconRightID.h"

using ID = PxGamepadInputID;
using Raw = SwitchJoyconRightID;

namespace {

// Held sideways, A, X, B and Y serve as the face buttons in the common positions.
constexpr PxGamepadMapping::RawPair kTable[] = {
    {ID::RIGHT_TRIGGER, Raw::ZR},
    {ID::A, Raw::A},
    {ID::B, Raw::X},
    {ID::X, Raw::B},
    {ID::Y, Raw::Y},
    {ID::EXTRA_0, Raw::R},
    {ID::GUIDE, Raw::HOME},
    {ID::START, Raw::PLUS},
    {ID::LEFT_STICK_CLICK, Raw::LEFT_STICK_CLICK},
    {ID::LEFT_SHOULDER, Raw::SL},
    {ID::RIGHT_SHOULDER, Raw::SR},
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
    leftStick = SwitchJoyconRightID::LEFT_ANALOG_STICK;
    supportsMotion = true;
}

int32_t SwitchJoyconRightMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID, false);
}

int32_t SwitchJoyconRightMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kTable, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, SwitchJoyconRightID::LEFT_ANALOG_STICK.get(), nullptr);
}

std::optional<std::string> SwitchJoyconRightMapping::getInputLabel(int32_t id) {
    switch (id) {
        case ID::A: return "a";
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
