#include "engine/input/gamepad/mappings/XInputMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/XInputID.h"

using ID = PxGamepadInputID;
using Raw = XInputID;

namespace {

// GUIDE's raw -1 is kept: a raw -1 reads back as GUIDE although the model has no guide control.
constexpr PxGamepadMapping::RawPair kTable[] = {
    {ID::GUIDE, Raw::GUIDE},
    {ID::LEFT_TRIGGER, Raw::LEFT_TRIGGER},
    {ID::RIGHT_TRIGGER, Raw::RIGHT_TRIGGER},
    {ID::A, Raw::A},
    {ID::B, Raw::B},
    {ID::X, Raw::X},
    {ID::Y, Raw::Y},
    {ID::BACK, Raw::BACK},
    {ID::START, Raw::START},
    {ID::LEFT_STICK_CLICK, Raw::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, Raw::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, Raw::LB},
    {ID::RIGHT_SHOULDER, Raw::RB},
    {ID::DPAD_UP, Raw::DPAD_UP},
    {ID::DPAD_DOWN, Raw::DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::DPAD_RIGHT},
};

}  // namespace

std::span<const PxGamepadMapping::RawPair> XInputMapping::commonLayout() { return kTable; }

RT_REGISTER_CLASS(XInputMapping)

void XInputMapping::describe(rt::ClassBuilder<XInputMapping>& c) {
    c.name("engine.input.gamepad.mappings.XInputMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

XInputMapping::XInputMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void XInputMapping::initValues() {
    leftStick = XInputID::LEFT_ANALOG_STICK;
    rightStick = XInputID::RIGHT_ANALOG_STICK;
}

int32_t XInputMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t XInputMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kTable, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, XInputID::LEFT_ANALOG_STICK.get(), XInputID::RIGHT_ANALOG_STICK.get());
}
