/*
 * Follows one gamepad input through a PxInput of its own. update polls the pad or pads and calls
 * press or release on that state; check only compares the state with the trigger, so it answers
 * from the last update. PxActionDigital::addGamepad is defined here too and returns the action for
 * chaining.
 */
#include "engine/input/actions/PxActionInputDigitalGamepad.h"

#include "engine/PxG.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/lists/PxGamepadButtonList.h"

PxActionInputDigitalGamepad::PxActionInputDigitalGamepad(int32_t inputID, int32_t trigger, int32_t gamepadID)
    : PxActionInputDigital(PxInputDevice::GAMEPAD, inputID, trigger, gamepadID),
      input(std::make_shared<PxInput>(inputID)) {}

// Each path calls press or release at most once, because a second call in the same frame would
// move input on from its edge state.
void PxActionInputDigitalGamepad::update() {
    const PxGamepadManager* manager = PxG::gamepads.get();
    if (deviceID == PxInputDeviceID::ALL) {
        // Just-pressed is asked for as well, so the first frame of a press counts as held.
        if (manager && (manager->anyPressed(inputID) || manager->anyJustPressed(inputID))) input->press();
        else input->release();
        return;
    }

    std::shared_ptr<PxGamepad> gamepad;
    if (manager != nullptr) {
        if (deviceID == PxInputDeviceID::FIRST_ACTIVE) gamepad = manager->getFirstActiveGamepad();
        else if (deviceID >= 0) gamepad = manager->getByID(deviceID);
    }
    if (!gamepad) {
        // A pad that went idle or away ends a held action; a fixed slot keeps its last state.
        if (deviceID == PxInputDeviceID::FIRST_ACTIVE) input->release();
        return;
    }

    // For ANY with a RELEASED trigger the pad's released list decides: input is released when
    // get_ANY holds on that list and pressed otherwise. The pressed queries below are not
    // consulted.
    if (inputID == PxGamepadInputID::ANY && trigger == PxInputStatus::RELEASED) {
        if (gamepad->released->get_ANY()) input->release();
        else input->press();
        return;
    }
    // Both states map to press, since input works out its own edges and needs to know only whether
    // the button is down.
    if (gamepad->checkStatus(inputID, PxInputStatus::PRESSED) || gamepad->checkStatus(inputID, PxInputStatus::JUST_PRESSED))
        input->press();
    else
        input->release();
}

// The action is not used; the state left by update is enough.
bool PxActionInputDigitalGamepad::check(PxAction*) { return compareState(trigger, input->current); }

std::string PxActionInputDigitalGamepad::toString() const {
    return "PxActionInputDigitalGamepad{inputID:" + std::to_string(inputID) + ",trigger:" + std::to_string(trigger) +
           ",deviceID:" + std::to_string(deviceID) + ",device:" + pxEnumName(device) + ",type:" + pxEnumName(type) + "}";
}

std::shared_ptr<PxActionDigital> PxActionDigital::addGamepad(int32_t inputID, int32_t trigger, int32_t gamepadID) {
    addGenericInput(std::make_shared<PxActionInputDigitalGamepad>(inputID, trigger, gamepadID));
    return self();
}

RT_REGISTER_CLASS(PxActionInputDigitalGamepad)

void PxActionInputDigitalGamepad::describe(rt::ClassBuilder<PxActionInputDigitalGamepad>& c) {
    c.name("engine.input.actions.PxActionInputDigitalGamepad").parent<PxActionInputDigital>();
    c.constructor<int32_t, int32_t, int32_t>({"inputID", "trigger", "gamepadID"}, {PxInputDeviceID::FIRST_ACTIVE});
    c.field("input", &PxActionInputDigitalGamepad::input);
    c.method("toString", &PxActionInputDigitalGamepad::toString);
}
