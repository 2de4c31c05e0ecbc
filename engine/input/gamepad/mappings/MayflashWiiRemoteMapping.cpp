#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/MayflashWiiRemoteID.h"
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"

using ID = PxGamepadInputID;
using Raw = MayflashWiiRemoteID;
using Attachment = PxGamepadAttachment;

namespace {

constexpr PxGamepadMapping::RawPair kDefault[] = {
    {ID::X, Raw::REMOTE_ONE},
    {ID::Y, Raw::REMOTE_TWO},
    {ID::A, Raw::REMOTE_A},
    {ID::B, Raw::REMOTE_B},
    {ID::BACK, Raw::REMOTE_MINUS},
    {ID::START, Raw::REMOTE_PLUS},
    {ID::GUIDE, Raw::REMOTE_HOME},
    {ID::DPAD_UP, Raw::REMOTE_DPAD_UP},
    {ID::DPAD_DOWN, Raw::REMOTE_DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::REMOTE_DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::REMOTE_DPAD_RIGHT},
};

constexpr PxGamepadMapping::RawPair kNunchuk[] = {
    {ID::DPAD_UP, Raw::NUNCHUK_DPAD_UP},
    {ID::DPAD_DOWN, Raw::NUNCHUK_DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::NUNCHUK_DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::NUNCHUK_DPAD_RIGHT},
    {ID::X, Raw::NUNCHUK_ONE},
    {ID::Y, Raw::NUNCHUK_TWO},
    {ID::A, Raw::NUNCHUK_A},
    {ID::B, Raw::NUNCHUK_B},
    {ID::BACK, Raw::NUNCHUK_MINUS},
    {ID::START, Raw::NUNCHUK_PLUS},
    {ID::LEFT_TRIGGER, Raw::NUNCHUK_Z},
    {ID::LEFT_SHOULDER, Raw::NUNCHUK_C},
    {ID::GUIDE, Raw::NUNCHUK_HOME},
    {ID::POINTER_X, Raw::NUNCHUK_POINTER_X, false},
    {ID::POINTER_Y, Raw::NUNCHUK_POINTER_Y, false},
};

// The adapter has no raw controls for the classic controller's 1 and 2.
constexpr PxGamepadMapping::RawPair kClassic[] = {
    {ID::DPAD_UP, Raw::CLASSIC_DPAD_UP},
    {ID::DPAD_DOWN, Raw::CLASSIC_DPAD_DOWN},
    {ID::DPAD_LEFT, Raw::CLASSIC_DPAD_LEFT},
    {ID::DPAD_RIGHT, Raw::CLASSIC_DPAD_RIGHT},
    {ID::X, Raw::CLASSIC_Y},
    {ID::Y, Raw::CLASSIC_X},
    {ID::A, Raw::CLASSIC_B},
    {ID::B, Raw::CLASSIC_A},
    {ID::LEFT_TRIGGER, Raw::CLASSIC_L},
    {ID::RIGHT_TRIGGER, Raw::CLASSIC_R},
    {ID::LEFT_SHOULDER, Raw::CLASSIC_ZL},
    {ID::RIGHT_SHOULDER, Raw::CLASSIC_ZR},
    {ID::BACK, Raw::CLASSIC_SELECT},
    {ID::START, Raw::CLASSIC_START},
    {ID::GUIDE, Raw::CLASSIC_HOME},
};

bool isLeftStickDirection(int32_t id) {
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
    construct(attachment);
}

void MayflashWiiRemoteMapping::initValues() { supportsPointer = true; }

PxGamepadAttachment MayflashWiiRemoteMapping::set_attachment(PxGamepadAttachment value) {
    leftStick = value == Attachment::NONE ? Raw::REMOTE_DPAD : Raw::LEFT_ANALOG_STICK;
    rightStick = value == Attachment::WII_CLASSIC_CONTROLLER ? Raw::RIGHT_ANALOG_STICK : nullptr;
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

int32_t MayflashWiiRemoteMapping::getIDDefault(int32_t rawID) { return idFromTable(kDefault, rawID); }

int32_t MayflashWiiRemoteMapping::getIDNunchuk(int32_t rawID) { return idFromTable(kNunchuk, rawID); }

// Both sticks share the direction buttons 26-29, so the left stick always answers them.
int32_t MayflashWiiRemoteMapping::getIDClassicController(int32_t rawID) {
    const int32_t id = idFromTable(kClassic, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t MayflashWiiRemoteMapping::getRawDefault(int32_t id) { return rawFromTable(kDefault, id); }

int32_t MayflashWiiRemoteMapping::getRawNunchuk(int32_t id) {
    const int32_t raw = rawFromTable(kNunchuk, id);
    if (raw != -1 || !isLeftStickDirection(id)) return raw;
    return stickDirectionRaw(id, Raw::LEFT_ANALOG_STICK.get(), nullptr);
}

int32_t MayflashWiiRemoteMapping::getRawClassicController(int32_t id) {
    const int32_t raw = rawFromTable(kClassic, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, Raw::LEFT_ANALOG_STICK.get(), Raw::RIGHT_ANALOG_STICK.get());
}

std::optional<std::string> MayflashWiiRemoteMapping::getInputLabel(int32_t id) {
    if (auto label = WiiRemoteMapping::getWiiInputLabel(id, attachment)) return label;
    return PxGamepadMapping::getInputLabel(id);
}
