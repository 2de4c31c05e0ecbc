/*
 * Maps the common twin-stick layout between raw numbers and logical IDs. Both lookups search one
 * constant table first and then the directions of the two analog sticks, which the table does not
 * list.
 */
#include "engine/input/gamepad/mappings/XInputMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/XInputID.h"

using ID = PxGamepadInputID;

namespace {

// GUIDE's raw -1 is kept: a raw -1 reads back as GUIDE although the model has no guide control.
constexpr PxGamepadMapping::RawPair kXInputTable[] = {
    {ID::GUIDE, XInputID::GUIDE},
    {ID::LEFT_TRIGGER, XInputID::LEFT_TRIGGER},
    {ID::RIGHT_TRIGGER, XInputID::RIGHT_TRIGGER},
    {ID::A, XInputID::A},
    {ID::B, XInputID::B},
    {ID::X, XInputID::X},
    {ID::Y, XInputID::Y},
    {ID::BACK, XInputID::BACK},
    {ID::START, XInputID::START},
    {ID::LEFT_STICK_CLICK, XInputID::LEFT_STICK_CLICK},
    {ID::RIGHT_STICK_CLICK, XInputID::RIGHT_STICK_CLICK},
    {ID::LEFT_SHOULDER, XInputID::LB},
    {ID::RIGHT_SHOULDER, XInputID::RB},
    {ID::DPAD_UP, XInputID::DPAD_UP},
    {ID::DPAD_DOWN, XInputID::DPAD_DOWN},
    {ID::DPAD_LEFT, XInputID::DPAD_LEFT},
    {ID::DPAD_RIGHT, XInputID::DPAD_RIGHT},
};

}  // namespace

// The span views a constant with static lifetime, so callers may keep it without copying the
// pairs.
std::span<const PxGamepadMapping::RawPair> XInputMapping::commonLayout() { return kXInputTable; }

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

// Table entries win over stick directions, and only an ID of NONE sends the raw number on to the
// stick search.
int32_t XInputMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kXInputTable, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

// A raw -1 means no match, but it is also the number listed for GUIDE. GUIDE therefore goes on to
// the stick search just like an ID that is missing from the table.
int32_t XInputMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kXInputTable, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, XInputID::LEFT_ANALOG_STICK.get(), XInputID::RIGHT_ANALOG_STICK.get());
}
