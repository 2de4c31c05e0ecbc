#include "engine/input/gamepad/mappings/PS4Mapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/PS4ID.h"

using ID = PxGamepadInputID;
using Raw = PS4ID;

namespace {

// The trigger axes do not read back as triggers, and the touchpad click is not translated.
constexpr PxGamepadMapping::RawPair kTable[] = {
    {ID::A, Raw::X},
    {ID::B, Raw::CIRCLE},
    {ID::X, Raw::SQUARE},
    {ID::Y, Raw::TRIANGLE},
    {ID::GUIDE, Raw::PS},
    {ID::START, Raw::OPTIONS},
    {ID::LEFT_STICK_CLICK, Raw::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, Raw::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, Raw::L1},
    {ID::RIGHT_SHOULDER, Raw::R1},
    {ID::BACK, Raw::SHARE},
    {ID::DPAD_UP, Raw::DPAD_UP},
    {ID::DPAD_DOWN, Raw::DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::DPAD_RIGHT},
    {ID::LEFT_TRIGGER, Raw::L2, false},
    {ID::RIGHT_TRIGGER, Raw::R2, false},
};

}  // namespace

RT_REGISTER_CLASS(PS4Mapping)

void PS4Mapping::describe(rt::ClassBuilder<PS4Mapping>& c) {
    c.name("engine.input.gamepad.mappings.PS4Mapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

PS4Mapping::PS4Mapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void PS4Mapping::initValues() {
    leftStick = PS4ID::LEFT_ANALOG_STICK;
    rightStick = PS4ID::RIGHT_ANALOG_STICK;
    supportsMotion = true;
    supportsPointer = true;
}

int32_t PS4Mapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t PS4Mapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kTable, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, PS4ID::LEFT_ANALOG_STICK.get(), PS4ID::RIGHT_ANALOG_STICK.get());
}

std::optional<std::string> PS4Mapping::getInputLabel(int32_t id) {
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
