#include "engine/input/gamepad/mappings/LogitechMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/LogitechID.h"
#include "engine/input/gamepad/id/XInputID.h"
#include "engine/input/gamepad/mappings/XInputMapping.h"

using ID = PxGamepadInputID;

RT_REGISTER_CLASS(LogitechMapping)

void LogitechMapping::describe(rt::ClassBuilder<LogitechMapping>& c) {
    c.name("engine.input.gamepad.mappings.LogitechMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

LogitechMapping::LogitechMapping(std::optional<PxGamepadAttachment> attachment) : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

// The pad's stick direction numbers (24-31) lie above the common layout, so they stay.
void LogitechMapping::initValues() {
    leftStick = LogitechID::LEFT_ANALOG_STICK;
    rightStick = LogitechID::RIGHT_ANALOG_STICK;
}

// The platform numbers every pad's controls in the common layout (axes 0-5, buttons 6-20), so
// the pad's own numbering (face buttons at 0-3) would read stick motion as button presses.
int32_t LogitechMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(XInputMapping::commonLayout(), rawID);
    return id != ID::NONE ? id : stickDirectionID(rawID);
}

int32_t LogitechMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(XInputMapping::commonLayout(), id);
    if (raw != -1) return raw;
    return stickDirectionRaw(id, LogitechID::LEFT_ANALOG_STICK.get(), LogitechID::RIGHT_ANALOG_STICK.get());
}

// The numbers printed on the pad's buttons.
std::optional<std::string> LogitechMapping::getInputLabel(int32_t id) {
    switch (id) {
        case ID::A: return "2";
        case ID::B: return "3";
        case ID::X: return "1";
        case ID::Y: return "4";
        case ID::LEFT_SHOULDER: return "5";
        case ID::RIGHT_SHOULDER: return "6";
        case ID::BACK: return "9";
        case ID::START: return "10";
        case ID::GUIDE: return "logitech";
        case ID::LEFT_TRIGGER: return "7";
        case ID::RIGHT_TRIGGER: return "8";
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
