/*
 * Translates between a Wii remote's raw numbers and the engine's logical input IDs, in both
 * directions, and names the buttons for display. Every layout has its own constant table of
 * logical and raw pairs, and getID and getRawID pick the table by the current attachment. The
 * tables leave out the analog stick directions, so some lookups go on to a stick search when the
 * table has no match. set_attachment keeps the stick fields in step with the layout, so an
 * attachment should be changed through it and not by writing the field. Labels try the Wii names
 * first and the base class after.
 */
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/WiiRemoteID.h"

using ID = PxGamepadInputID;
using Attachment = PxGamepadAttachment;

namespace {

// Held sideways, the remote's 1 and 2 buttons serve as X and Y.
constexpr PxGamepadMapping::RawPair kWiiRemoteDefault[] = {
    {ID::X, WiiRemoteID::REMOTE_ONE},
    {ID::Y, WiiRemoteID::REMOTE_TWO},
    {ID::A, WiiRemoteID::REMOTE_A},
    {ID::B, WiiRemoteID::REMOTE_B},
    {ID::START, WiiRemoteID::REMOTE_PLUS},
    {ID::BACK, WiiRemoteID::REMOTE_MINUS},
    {ID::GUIDE, WiiRemoteID::REMOTE_HOME},
    {ID::DPAD_UP, WiiRemoteID::REMOTE_DPAD_UP},
    {ID::DPAD_DOWN, WiiRemoteID::REMOTE_DPAD_DOWN},
    {ID::DPAD_LEFT, WiiRemoteID::REMOTE_DPAD_LEFT},
    {ID::DPAD_RIGHT, WiiRemoteID::REMOTE_DPAD_RIGHT},
    {ID::TILT_PITCH, WiiRemoteID::REMOTE_TILT_PITCH, false},
    {ID::TILT_ROLL, WiiRemoteID::REMOTE_TILT_ROLL, false},
};

// C and Z, the nunchuk's own buttons, take the left shoulder and left trigger, while 1 and 2 stay
// X and Y as on the bare remote. The right shoulder and right trigger have no entry, so
// getRawNunchuk answers -1 for them.
constexpr PxGamepadMapping::RawPair kWiiRemoteNunchuk[] = {
    {ID::DPAD_UP, WiiRemoteID::NUNCHUK_DPAD_UP},
    {ID::DPAD_DOWN, WiiRemoteID::NUNCHUK_DPAD_DOWN},
    {ID::DPAD_LEFT, WiiRemoteID::NUNCHUK_DPAD_LEFT},
    {ID::DPAD_RIGHT, WiiRemoteID::NUNCHUK_DPAD_RIGHT},
    {ID::A, WiiRemoteID::NUNCHUK_A},
    {ID::B, WiiRemoteID::NUNCHUK_B},
    {ID::LEFT_SHOULDER, WiiRemoteID::NUNCHUK_C},
    {ID::LEFT_TRIGGER, WiiRemoteID::NUNCHUK_Z},
    {ID::X, WiiRemoteID::NUNCHUK_ONE},
    {ID::Y, WiiRemoteID::NUNCHUK_TWO},
    {ID::START, WiiRemoteID::NUNCHUK_PLUS},
    {ID::BACK, WiiRemoteID::NUNCHUK_MINUS},
    {ID::GUIDE, WiiRemoteID::NUNCHUK_HOME},
    {ID::TILT_PITCH, WiiRemoteID::NUNCHUK_TILT_PITCH, false},
    {ID::TILT_ROLL, WiiRemoteID::NUNCHUK_TILT_ROLL, false},
};

// The classic controller's b and a sit where the common layout has A and B.
constexpr PxGamepadMapping::RawPair kWiiRemoteClassic[] = {
    {ID::DPAD_UP, WiiRemoteID::CLASSIC_DPAD_UP},
    {ID::DPAD_DOWN, WiiRemoteID::CLASSIC_DPAD_DOWN},
    {ID::DPAD_LEFT, WiiRemoteID::CLASSIC_DPAD_LEFT},
    {ID::DPAD_RIGHT, WiiRemoteID::CLASSIC_DPAD_RIGHT},
    {ID::B, WiiRemoteID::CLASSIC_A},
    {ID::A, WiiRemoteID::CLASSIC_B},
    {ID::X, WiiRemoteID::CLASSIC_Y},
    {ID::Y, WiiRemoteID::CLASSIC_X},
    {ID::LEFT_TRIGGER, WiiRemoteID::CLASSIC_L},
    {ID::RIGHT_TRIGGER, WiiRemoteID::CLASSIC_R},
    {ID::LEFT_SHOULDER, WiiRemoteID::CLASSIC_ZL},
    {ID::RIGHT_SHOULDER, WiiRemoteID::CLASSIC_ZR},
    {ID::START, WiiRemoteID::CLASSIC_START},
    {ID::BACK, WiiRemoteID::CLASSIC_SELECT},
    {ID::GUIDE, WiiRemoteID::CLASSIC_HOME},
    {ID::EXTRA_0, WiiRemoteID::CLASSIC_ONE},
    {ID::EXTRA_1, WiiRemoteID::CLASSIC_TWO},
};

// Both ends count as directions. The test relies on the left stick's direction IDs being numbered
// in one unbroken run that starts at UP and ends at LEFT.
bool isWiiRemoteLeftStickDirection(int32_t id) {
    return id >= ID::LEFT_STICK_DIGITAL_UP && id <= ID::LEFT_STICK_DIGITAL_LEFT;
}

}  // namespace

RT_REGISTER_CLASS(WiiRemoteMapping)

void WiiRemoteMapping::describe(rt::ClassBuilder<WiiRemoteMapping>& c) {
    c.name("engine.input.gamepad.mappings.WiiRemoteMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
    c.method("getIDClassicController", &WiiRemoteMapping::getIDClassicController);
    c.method("getIDNunchuk", &WiiRemoteMapping::getIDNunchuk);
    c.method("getIDDefault", &WiiRemoteMapping::getIDDefault);
    c.method("getRawClassicController", &WiiRemoteMapping::getRawClassicController);
    c.method("getRawNunchuk", &WiiRemoteMapping::getRawNunchuk);
    c.method("getRawDefault", &WiiRemoteMapping::getRawDefault);
    c.staticFunction("getWiiInputLabel", &WiiRemoteMapping::getWiiInputLabel);
    c.staticFunction("getLabelClassicController", &WiiRemoteMapping::getLabelClassicController);
    c.staticFunction("getLabelNunchuk", &WiiRemoteMapping::getLabelNunchuk);
    c.staticFunction("getLabelDefault", &WiiRemoteMapping::getLabelDefault);
}

// construct runs in this body and not in the base constructor because virtual calls made while the
// base is being built would reach the base versions. From here they reach this class's initValues
// and set_attachment.
WiiRemoteMapping::WiiRemoteMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

// The sticks follow the attachment, so set_attachment chooses them.
void WiiRemoteMapping::initValues() { supportsMotion = true; }

// With no attachment the d-pad stands in for the left stick and there is no right stick. A nunchuk
// gives the left analog stick and a null right one, and the classic controller gives both. Code
// that reads rightStick must therefore expect null in two of the three layouts.
PxGamepadAttachment WiiRemoteMapping::set_attachment(PxGamepadAttachment value) {
    leftStick = value == Attachment::NONE ? WiiRemoteID::REMOTE_DPAD : WiiRemoteID::LEFT_ANALOG_STICK;
    rightStick = value == Attachment::WII_CLASSIC_CONTROLLER ? WiiRemoteID::RIGHT_ANALOG_STICK : nullptr;
    return PxGamepadMapping::set_attachment(value);
}

// The default branch takes NONE and also any attachment without a table of its own, which then
// reads as the bare remote. getRawID branches the same way, so both directions use the same table.
int32_t WiiRemoteMapping::getID(int32_t rawID) {
    switch (attachment) {
        case Attachment::WII_NUNCHUCK: return getIDNunchuk(rawID);
        case Attachment::WII_CLASSIC_CONTROLLER: return getIDClassicController(rawID);
        default: return getIDDefault(rawID);
    }
}

int32_t WiiRemoteMapping::getRawID(int32_t id) {
    switch (attachment) {
        case Attachment::WII_NUNCHUCK: return getRawNunchuk(id);
        case Attachment::WII_CLASSIC_CONTROLLER: return getRawClassicController(id);
        default: return getRawDefault(id);
    }
}

int32_t WiiRemoteMapping::getIDDefault(int32_t rawID) { return idFromTable(kWiiRemoteDefault, rawID); }

// The nunchuk stick's direction buttons are not read back.
int32_t WiiRemoteMapping::getIDNunchuk(int32_t rawID) { return idFromTable(kWiiRemoteNunchuk, rawID); }

// The table is asked first, so a raw number listed there is never taken for a stick direction.
// ID::NONE is the table's answer for no match, and only then is the number tried against the
// sticks.
int32_t WiiRemoteMapping::getIDClassicController(int32_t rawID) {
    const int32_t id = idFromTable(kWiiRemoteClassic, rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t WiiRemoteMapping::getRawDefault(int32_t id) { return rawFromTable(kWiiRemoteDefault, id); }

// A listed ID returns at once, and so does the -1 of an unlisted ID that is no left stick
// direction. Only left stick directions reach the last line, where the right stick is passed as
// null because this layout has none.
int32_t WiiRemoteMapping::getRawNunchuk(int32_t id) {
    const int32_t raw = rawFromTable(kWiiRemoteNunchuk, id);
    if (raw != -1 || !isWiiRemoteLeftStickDirection(id)) return raw;
    return stickDirectionRaw(id, WiiRemoteID::LEFT_ANALOG_STICK.get(), nullptr);
}

// Both sticks are searched here, since the classic controller has two. They are named directly
// instead of read from leftStick and rightStick, so the answer is the same even when this method
// is called under another attachment.
int32_t WiiRemoteMapping::getRawClassicController(int32_t id) {
    const int32_t raw = rawFromTable(kWiiRemoteClassic, id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, WiiRemoteID::LEFT_ANALOG_STICK.get(), WiiRemoteID::RIGHT_ANALOG_STICK.get());
}

// WiiRemoteID axis 4 is nobody's stick axis, so the gamepad never applies this flip.
bool WiiRemoteMapping::isAxisFlipped(int32_t axisID) { return axisID == 4; }

// Axes 2 and 3 carry the tilt of the remote or nunchuk, but not with a classic controller
// attached. Axis 2 gives true on the bare remote and false with the classic controller.
bool WiiRemoteMapping::isAxisForMotion(int32_t axisID) {
    if (attachment == Attachment::WII_CLASSIC_CONTROLLER) return false;
    return axisID == 2 || axisID == 3;
}

// ID::A on the bare remote has no Wii name of its own, so getWiiInputLabel returns none and the
// base class supplies the label. ID::X is answered here with "1".
std::optional<std::string> WiiRemoteMapping::getInputLabel(int32_t id) {
    if (auto label = getWiiInputLabel(id, attachment)) return label;
    return PxGamepadMapping::getInputLabel(id);
}

// Minus, plus and home are called the same in all three layouts, so they are settled before the
// attachment is looked at. The attachment is a parameter because the function is static and has no
// mapping to read it from.
std::optional<std::string> WiiRemoteMapping::getWiiInputLabel(int32_t id, PxGamepadAttachment attachment) {
    switch (id) {
        case ID::BACK: return "minus";
        case ID::START: return "plus";
        case ID::GUIDE: return "home";
        default: break;
    }
    switch (attachment) {
        case Attachment::WII_NUNCHUCK: return getLabelNunchuk(id);
        case Attachment::WII_CLASSIC_CONTROLLER: return getLabelClassicController(id);
        default: return getLabelDefault(id);
    }
}

std::optional<std::string> WiiRemoteMapping::getLabelNunchuk(int32_t id) {
    switch (id) {
        case ID::X: return "1";
        case ID::Y: return "2";
        case ID::LEFT_SHOULDER: return "c";
        case ID::LEFT_TRIGGER: return "z";
        default: return std::nullopt;
    }
}

// These names mirror the pairs in kWiiRemoteClassic: ID::A is paired with CLASSIC_B there and so
// reads "b" here. Change the two together, or the label on screen will name a different button
// from the one that responds.
std::optional<std::string> WiiRemoteMapping::getLabelClassicController(int32_t id) {
    switch (id) {
        case ID::A: return "b";
        case ID::B: return "a";
        case ID::X: return "y";
        case ID::Y: return "x";
        case ID::LEFT_SHOULDER: return "zl";
        case ID::RIGHT_SHOULDER: return "zr";
        case ID::LEFT_TRIGGER: return "l";
        case ID::RIGHT_TRIGGER: return "r";
        case ID::EXTRA_0: return "1";
        case ID::EXTRA_1: return "2";
        default: return std::nullopt;
    }
}

// getWiiInputLabel has already answered BACK, START and GUIDE before it comes here, so those three
// cases matter only to callers that use this function directly.
std::optional<std::string> WiiRemoteMapping::getLabelDefault(int32_t id) {
    switch (id) {
        case ID::X: return "1";
        case ID::Y: return "2";
        case ID::BACK: return "minus";
        case ID::START: return "plus";
        case ID::GUIDE: return "home";
        default: return std::nullopt;
    }
}
