/*
 * Maps one Joy-Con's control numbers onto a layout with a single stick. Both lookups try the table
 * and then the left stick's directions; nothing here sets rightStick, so it stays null after
 * construction. Labels follow the names of the physical buttons, not of the logical inputs they
 * serve as.
 */
#include "engine/input/gamepad/mappings/SwitchJoyconLeftMapping.h"

#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/id/SwitchJoyconLeftID.h"

using ID = PxGamepadInputID;

namespace {

// Held sideways, the direction buttons serve as the face buttons and SL/SR as the shoulders.
constexpr PxGamepadMapping::RawPair kSwitchJoyconLeftTable[] = {
    {ID::LEFT_TRIGGER, SwitchJoyconLeftID::ZL},
    {ID::A, SwitchJoyconLeftID::DOWN},
    {ID::B, SwitchJoyconLeftID::RIGHT},
    {ID::X, SwitchJoyconLeftID::LEFT},
    {ID::Y, SwitchJoyconLeftID::UP},
    {ID::EXTRA_0, SwitchJoyconLeftID::L},
    {ID::START, SwitchJoyconLeftID::MINUS},
    {ID::LEFT_STICK_CLICK, SwitchJoyconLeftID::LEFT_STICK_CLICK},
    {ID::LEFT_SHOULDER, SwitchJoyconLeftID::SL},
    {ID::RIGHT_SHOULDER, SwitchJoyconLeftID::SR},
};

}  // namespace

RT_REGISTER_CLASS(SwitchJoyconLeftMapping)

void SwitchJoyconLeftMapping::describe(rt::ClassBuilder<SwitchJoyconLeftMapping>& c) {
    c.name("engine.input.gamepad.mappings.SwitchJoyconLeftMapping").parent<PxGamepadMapping>();
    c.constructor<std::optional<PxGamepadAttachment>>({"attachment"});
}

SwitchJoyconLeftMapping::SwitchJoyconLeftMapping(std::optional<PxGamepadAttachment> attachment)
    : PxGamepadMapping(Deferred{}) {
    construct(attachment);
}

void SwitchJoyconLeftMapping::initValues() {
    leftStick = SwitchJoyconLeftID::LEFT_ANALOG_STICK;
    supportsMotion = true;
}

int32_t SwitchJoyconLeftMapping::getID(int32_t rawID) {
    const int32_t id = idFromTable(kSwitchJoyconLeftTable, rawID);
    // With false the right stick is left out, so a rightStick assigned from outside would not
    // affect the result.
    return id != ID::NONE ? id : stickDirectionID(rawID, false);
}

int32_t SwitchJoyconLeftMapping::getRawID(int32_t id) {
    const int32_t raw = rawFromTable(kSwitchJoyconLeftTable, id);
    if (raw != -1) return raw;
    // Passing null for the right record makes each right-stick direction give -1.
    return stickDirectionRaw(id, SwitchJoyconLeftID::LEFT_ANALOG_STICK.get(), nullptr);
}

std::optional<std::string> SwitchJoyconLeftMapping::getInputLabel(int32_t id) {
    switch (id) {
        // Logical A is the button that SwitchJoyconLeftID calls DOWN. The same word is the common
        // label of DPAD_DOWN, which has no row here and so gets no label.
        case ID::A: return "down";
        case ID::B: return "right";
        case ID::X: return "left";
        case ID::Y: return "up";
        case ID::LEFT_SHOULDER: return "sl";
        case ID::RIGHT_SHOULDER: return "sr";
        case ID::START: return "minus";
        case ID::LEFT_TRIGGER: return "zl";
        case ID::EXTRA_0: return "l";
        default: return PxGamepadMapping::getInputLabel(id);
    }
}
