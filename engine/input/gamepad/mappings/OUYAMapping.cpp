#include "engine/input/gamepad/mappings/OUYAMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/OUYAID.h"

using ID = PxGamepadInputID;
using Raw = OUYAID;

namespace {

constexpr PxGamepadMapping::RawPair kTable[] = {
    {ID::A, Raw::O},
    {ID::B, Raw::A},
    {ID::X, Raw::U},
    {ID::Y, Raw::Y},
    {ID::LEFT_SHOULDER, Raw::LB},
    {ID::RIGHT_SHOULDER, Raw::RB},
    {ID::LEFT_STICK_CLICK, Raw::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, Raw::RIGHT_STICK_CLICK},
    {ID::GUIDE, Raw::HOME},
    {ID::DPAD_UP, Raw::DPAD_UP},
    {ID::DPAD_DOWN, Raw::DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::DPAD_RIGHT},
    {ID::LEFT_TRIGGER, Raw::LEFT_TRIGGER},
    {ID::RIGHT_TRIGGER, Raw::RIGHT_TRIGGER},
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
    const int32_t id = idFromTable(kTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t OUYAMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kTable, id);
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
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
