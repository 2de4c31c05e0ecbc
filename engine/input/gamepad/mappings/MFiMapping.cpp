#include "engine/input/gamepad/mappings/MFiMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/MFiID.h"

using ID = PxGamepadInputID;
using Raw = MFiID;

namespace {

// As on the PS4 pad, the trigger axes do not read back as triggers.
constexpr PxGamepadMapping::RawPair kTable[] = {
    {ID::A, Raw::A},
    {ID::B, Raw::B},
    {ID::X, Raw::X},
    {ID::Y, Raw::Y},
    {ID::GUIDE, Raw::GUIDE},
    {ID::START, Raw::START},
    {ID::LEFT_STICK_CLICK, Raw::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, Raw::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, Raw::LB},
    {ID::RIGHT_SHOULDER, Raw::RB},
    {ID::BACK, Raw::BACK},
    {ID::DPAD_UP, Raw::DPAD_UP},
    {ID::DPAD_DOWN, Raw::DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::DPAD_RIGHT},
    {ID::LEFT_TRIGGER, Raw::LEFT_TRIGGER, false},
    {ID::RIGHT_TRIGGER, Raw::RIGHT_TRIGGER, false},
};

}  // namespace

RT_REGISTER_CLASS(MFiMapping)

void MFiMapping::describe(rt::ClassBuilder<MFiMapping>& c) {
    c.name("engine.input.gamepad.mappings.MFiMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

MFiMapping::MFiMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void MFiMapping::initValues() {
    leftStick = MFiID::LEFT_ANALOG_STICK;
    rightStick = MFiID::RIGHT_ANALOG_STICK;
}

int32_t MFiMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t MFiMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kTable, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, MFiID::LEFT_ANALOG_STICK.get(), MFiID::RIGHT_ANALOG_STICK.get());
}
