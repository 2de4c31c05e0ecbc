/*
 * Translates between an adapter's raw control numbers and the engine's logical inputs, with one
 * table for each of three layouts. The current attachment picks the layout: getID and getRawID
 * switch on it at every call, so a change takes effect at once. set_attachment also picks the
 * stick records, which stickDirectionID in the base class reads. Lookups try the layout's table
 * first; the classic layout then falls back to stick directions both ways, the nunchuk layout only
 * from logical to raw, and the bare remote not at all.
 */
#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/MayflashWiiRemoteID.h"
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"

using ID = PxGamepadInputID;
using Attachment = PxGamepadAttachment;

namespace {

// Rows are read both ways unless marked otherwise, and the first match wins, so a raw number
// repeated in a table would translate back to the earlier row.
constexpr PxGamepadMapping::RawPair kMayflashWiiRemoteDefault[] = {
    {ID::X, MayflashWiiRemoteID::REMOTE_ONE},
    {ID::Y, MayflashWiiRemoteID::REMOTE_TWO},
    {ID::A, MayflashWiiRemoteID::REMOTE_A},
    {ID::B, MayflashWiiRemoteID::REMOTE_B},
    {ID::BACK, MayflashWiiRemoteID::REMOTE_MINUS},
    {ID::START, MayflashWiiRemoteID::REMOTE_PLUS},
    {ID::GUIDE, MayflashWiiRemoteID::REMOTE_HOME},
    {ID::DPAD_UP, MayflashWiiRemoteID::REMOTE_DPAD_UP},
    {ID::DPAD_DOWN, MayflashWiiRemoteID::REMOTE_DPAD_DOWN},
    {ID::DPAD_LEFT, MayflashWiiRemoteID::REMOTE_DPAD_LEFT},
    {ID::DPAD_RIGHT, MayflashWiiRemoteID::REMOTE_DPAD_RIGHT},
};

// The two pointer rows end in false: getRawNunchuk gives their raw axis numbers, but getIDNunchuk
// skips them, so a raw number equal to one is matched only against the other rows.
constexpr PxGamepadMapping::RawPair kMayflashWiiRemoteNunchuk[] = {
    {ID::DPAD_UP, MayflashWiiRemoteID::NUNCHUK_DPAD_UP},
    {ID::DPAD_DOWN, MayflashWiiRemoteID::NUNCHUK_DPAD_DOWN},
    {ID::DPAD_LEFT, MayflashWiiRemoteID::NUNCHUK_DPAD_LEFT},
    {ID::DPAD_RIGHT, MayflashWiiRemoteID::NUNCHUK_DPAD_RIGHT},
    {ID::X, MayflashWiiRemoteID::NUNCHUK_ONE},
    {ID::Y, MayflashWiiRemoteID::NUNCHUK_TWO},
    {ID::A, MayflashWiiRemoteID::NUNCHUK_A},
    {ID::B, MayflashWiiRemoteID::NUNCHUK_B},
    {ID::BACK, MayflashWiiRemoteID::NUNCHUK_MINUS},
    {ID::START, MayflashWiiRemoteID::NUNCHUK_PLUS},
    {ID::LEFT_TRIGGER, MayflashWiiRemoteID::NUNCHUK_Z},
    {ID::LEFT_SHOULDER, MayflashWiiRemoteID::NUNCHUK_C},
    {ID::GUIDE, MayflashWiiRemoteID::NUNCHUK_HOME},
    {ID::POINTER_X, MayflashWiiRemoteID::NUNCHUK_POINTER_X, false},
    {ID::POINTER_Y, MayflashWiiRemoteID::NUNCHUK_POINTER_Y, false},
};

// The adapter has no raw controls for the classic controller's 1 and 2.
constexpr PxGamepadMapping::RawPair kMayflashWiiRemoteClassic[] = {
    {ID::DPAD_UP, MayflashWiiRemoteID::CLASSIC_DPAD_UP},
    {ID::DPAD_DOWN, MayflashWiiRemoteID::CLASSIC_DPAD_DOWN},
    {ID::DPAD_LEFT, MayflashWiiRemoteID::CLASSIC_DPAD_LEFT},
    {ID::DPAD_RIGHT, MayflashWiiRemoteID::CLASSIC_DPAD_RIGHT},
    {ID::X, MayflashWiiRemoteID::CLASSIC_Y},
    {ID::Y, MayflashWiiRemoteID::CLASSIC_X},
    {ID::A, MayflashWiiRemoteID::CLASSIC_B},
    {ID::B, MayflashWiiRemoteID::CLASSIC_A},
    {ID::LEFT_TRIGGER, MayflashWiiRemoteID::CLASSIC_L},
    {ID::RIGHT_TRIGGER, MayflashWiiRemoteID::CLASSIC_R},
    {ID::LEFT_SHOULDER, MayflashWiiRemoteID::CLASSIC_ZL},
    {ID::RIGHT_SHOULDER, MayflashWiiRemoteID::CLASSIC_ZR},
    {ID::BACK, MayflashWiiRemoteID::CLASSIC_SELECT},
    {ID::START, MayflashWiiRemoteID::CLASSIC_START},
    {ID::GUIDE, MayflashWiiRemoteID::CLASSIC_HOME},
};

bool isMayflashWiiRemoteLeftStickDirection(int32_t id) {
    return id >= ID::LEFT_STICK_DIGITAL_UP && id <= ID::LEFT_STICK_DIGITAL_LEFT;
}

}  // namespace

RT_REGISTER_CLASS(MayflashWiiRemoteMapping)

void MayflashWiiRemoteMapping::describe(rt::ClassBuilder<MayflashWiiRemoteMapping>& c) {
    c.name("engine.input.gamepad.mappings.MayflashWiiRemoteMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
    c.method("getIDClassicController", &MayflashWiiRemoteMapping::getIDClassicController);
    c.method("getIDNunchuk", &MayflashWiiRemoteMapping::getIDNunchuk);
    c.method("getIDDefault", &MayflashWiiRemoteMapping::getIDDefault);
    c.method("getRawClassicController", &MayflashWiiRemoteMapping::getRawClassicController);
    c.method("getRawNunchuk", &MayflashWiiRemoteMapping::getRawNunchuk);
    c.method("getRawDefault", &MayflashWiiRemoteMapping::getRawDefault);
}

MayflashWiiRemoteMapping::MayflashWiiRemoteMapping(std::optional<PxGamepadAttachment> attachment)
    : PxGamepadMapping(Deferred{}) {
    // Called here and not in the base constructor, so that this class's set_attachment chooses the
    // sticks. With no attachment given, that step is skipped and both sticks stay null until
    // set_attachment is called.
    construct(attachment);
}

// Runs after set_attachment during construction, so it leaves the sticks alone; assigning them
// here would overwrite the choice made for the attachment.
void MayflashWiiRemoteMapping::initValues() { supportsPointer = true; }

// Both sticks are replaced on each call, so none is left over from the previous attachment. Going
// from the classic controller to the nunchuk, for example, clears rightStick and keeps the analog
// left one.
PxGamepadAttachment MayflashWiiRemoteMapping::set_attachment(PxGamepadAttachment value) {
    leftStick = value == Attachment::NONE ? MayflashWiiRemoteID::REMOTE_DPAD : MayflashWiiRemoteID::LEFT_ANALOG_STICK;
    rightStick = value == Attachment::WII_CLASSIC_CONTROLLER ? MayflashWiiRemoteID::RIGHT_ANALOG_STICK : nullptr;
    return PxGamepadMapping::set_attachment(value);
}

int32_t MayflashWiiRemoteMapping::getID(int32_t rawID) {
    switch (attachment) {
        case Attachment::WII_NUNCHUCK: return getIDNunchuk(rawID);
        case Attachment::WII_CLASSIC_CONTROLLER: return getIDClassicController(rawID);
        default: return getIDDefault(rawID);
    }
}

int32_t MayflashWiiRemoteMapping::getRawID(int32_t id) {
    switch (attachment) {
        case Attachment::WII_NUNCHUCK: return getRawNunchuk(id);
        case Attachment::WII_CLASSIC_CONTROLLER: return getRawClassicController(id);
        default: return getRawDefault(id);
    }
}

int32_t MayflashWiiRemoteMapping::getIDDefault(int32_t rawID) { return idFromTable(kMayflashWiiRemoteDefault, rawID); }

// There is no stick fallback here: a raw number outside the reversible rows gives ID::NONE.
int32_t MayflashWiiRemoteMapping::getIDNunchuk(int32_t rawID) { return idFromTable(kMayflashWiiRemoteNunchuk, rawID); }

// Both sticks share the direction buttons 26-29, so the left stick always answers them.
int32_t MayflashWiiRemoteMapping::getIDClassicController(int32_t rawID) {
    // The table is asked first, so a raw number found in both places counts as a button, not a
    // stick direction.
    const int32_t id = idFromTable(kMayflashWiiRemoteClassic, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t MayflashWiiRemoteMapping::getRawDefault(int32_t id) { return rawFromTable(kMayflashWiiRemoteDefault, id); }

int32_t MayflashWiiRemoteMapping::getRawNunchuk(int32_t id) {
    const int32_t raw = rawFromTable(kMayflashWiiRemoteNunchuk, id);
    // A raw number from the table is final, and so is -1 for anything but a left-stick direction;
    // the nunchuk layout has no right stick.
    if (raw != -1 || !isMayflashWiiRemoteLeftStickDirection(id)) return raw;
    return stickDirectionRaw(id, MayflashWiiRemoteID::LEFT_ANALOG_STICK.get(), nullptr);
}

int32_t MayflashWiiRemoteMapping::getRawClassicController(int32_t id) {
    const int32_t raw = rawFromTable(kMayflashWiiRemoteClassic, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, MayflashWiiRemoteID::LEFT_ANALOG_STICK.get(), MayflashWiiRemoteID::RIGHT_ANALOG_STICK.get());
}

std::optional<std::string> MayflashWiiRemoteMapping::getInputLabel(int32_t id) {
    // The Wii names depend on the attachment and take precedence. The base label is the fallback,
    // and it is given only if getRawID finds a control in the current layout.
    if (auto label = WiiRemoteMapping::getWiiInputLabel(id, attachment)) return label;
    return PxGamepadMapping::getInputLabel(id);
}
