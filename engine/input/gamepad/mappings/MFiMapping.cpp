/*
 * Translates between an MFi pad's raw numbers and the engine's logical IDs. Both directions try
 * kMFiTable first and then fall back to the stick-direction helpers, while initValues() supplies
 * the pad's two stick definitions.
 */
#include "engine/input/gamepad/mappings/MFiMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/MFiID.h"

using ID = PxGamepadInputID;

namespace {

// As on the PS4 pad, the trigger axes do not read back as triggers.
constexpr PxGamepadMapping::RawPair kMFiTable[] = {
    {ID::A, MFiID::A},
    {ID::B, MFiID::B},
    {ID::X, MFiID::X},
    {ID::Y, MFiID::Y},
    {ID::GUIDE, MFiID::GUIDE},
    {ID::START, MFiID::START},
    {ID::LEFT_STICK_CLICK, MFiID::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, MFiID::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, MFiID::LB},
    {ID::RIGHT_SHOULDER, MFiID::RB},
    {ID::BACK, MFiID::BACK},
    {ID::DPAD_UP, MFiID::DPAD_UP},
    {ID::DPAD_DOWN, MFiID::DPAD_DOWN},
    {ID::DPAD_LEFT, MFiID::DPAD_LEFT},
    {ID::DPAD_RIGHT, MFiID::DPAD_RIGHT},
    {ID::LEFT_TRIGGER, MFiID::LEFT_TRIGGER, false},
    {ID::RIGHT_TRIGGER, MFiID::RIGHT_TRIGGER, false},
};

}  // namespace

RT_REGISTER_CLASS(MFiMapping)

void MFiMapping::describe(rt::ClassBuilder<MFiMapping>& c) {
    c.name("engine.input.gamepad.mappings.MFiMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

MFiMapping::MFiMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    // Run here rather than in the base constructor, where virtual calls would not yet reach this
    // class's overrides such as initValues().
    construct(attachment);
}

void MFiMapping::initValues() {
    leftStick = MFiID::LEFT_ANALOG_STICK;
    rightStick = MFiID::RIGHT_ANALOG_STICK;
}

int32_t MFiMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kMFiTable, rawID);
    // ID::NONE marks a table miss, after which the number may still be a stick direction.
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t MFiMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kMFiTable, id);
    // -1 means no row matched. ID::A returns MFiID::A here, while a stick direction goes on to the
    // lookup below.
    if (raw != -1) return raw;
    return stickDirectionRaw(id, MFiID::LEFT_ANALOG_STICK.get(), MFiID::RIGHT_ANALOG_STICK.get());
}
