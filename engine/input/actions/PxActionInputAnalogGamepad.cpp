/*
 * Polls one gamepad source per update and hands it as an x/y pair to updateValues. The pad is
 * looked up anew each time, by slot or as the first active one, so a pad that goes away feeds
 * zeros instead of a stale deflection. PxActionAnalog::addGamepad is defined here as well; it
 * wraps its arguments in such an input and returns the action for chaining.
 */
#include "engine/input/actions/PxActionInputAnalogGamepad.h"

#include "engine/PxG.h"
#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/lists/PxGamepadButtonList.h"

PxActionInputAnalogGamepad::PxActionInputAnalogGamepad(int32_t inputID, int32_t trigger, int32_t axis,
                                                       int32_t gamepadID)
    : PxActionInputAnalog(PxInputDevice::GAMEPAD, inputID, trigger, axis, gamepadID) {}

void PxActionInputAnalogGamepad::update() {
    // ALL names no single pad to read, so the axes are left as they were.
    if (deviceID == PxInputDeviceID::ALL) return;

    std::shared_ptr<PxGamepad> gamepad;
    if (const PxGamepadManager* manager = PxG::gamepads.get()) {
        // An id that is negative and not FIRST_ACTIVE matches neither branch and ends in the zero
        // report below.
        if (deviceID == PxInputDeviceID::FIRST_ACTIVE) gamepad = manager->getFirstActiveGamepad();
        else if (deviceID >= 0) gamepad = manager->getByID(deviceID);
    }
    if (!gamepad) {
        updateValues(0, 0);
        return;
    }

    switch (inputID) {
        case PxGamepadInputID::LEFT_TRIGGER:
        case PxGamepadInputID::RIGHT_TRIGGER:
        case PxGamepadInputID::POINTER_X:
        case PxGamepadInputID::POINTER_Y:
            // A single axis always reports as x, POINTER_Y included.
            updateValues(gamepad->getAxis(inputID), 0);
            break;
        case PxGamepadInputID::LEFT_ANALOG_STICK:
        case PxGamepadInputID::RIGHT_ANALOG_STICK:
            updateValues(gamepad->getXAxis(inputID), gamepad->getYAxis(inputID));
            break;
        case PxGamepadInputID::DPAD: {
            const PxGamepadButtonList& held = *gamepad->pressed;
            // Left wins over right and up over down when both are held. Up is -1, so up and right
            // together report (1, -1).
            const double dx = held.get_DPAD_LEFT() ? -1.0 : held.get_DPAD_RIGHT() ? 1.0 : 0.0;
            const double dy = held.get_DPAD_UP() ? -1.0 : held.get_DPAD_DOWN() ? 1.0 : 0.0;
            updateValues(dx, dy);
            break;
        }
        // Another inputID reports nothing, not even zeros.
        default: break;
    }
}

std::shared_ptr<PxActionAnalog> PxActionAnalog::addGamepad(int32_t inputID, int32_t trigger, int32_t axis,
                                                           int32_t gamepadID) {
    addGenericInput(std::make_shared<PxActionInputAnalogGamepad>(inputID, trigger, axis, gamepadID));
    return self();
}

RT_REGISTER_CLASS(PxActionInputAnalogGamepad)

void PxActionInputAnalogGamepad::describe(rt::ClassBuilder<PxActionInputAnalogGamepad>& c) {
    c.name("engine.input.actions.PxActionInputAnalogGamepad").parent<PxActionInputAnalog>();
    c.constructor<int32_t, int32_t, int32_t, int32_t>({"inputID", "trigger", "axis", "gamepadID"},
                                                      {PxAnalogAxisRule::ANY_AXIS, PxInputDeviceID::FIRST_ACTIVE});
}
