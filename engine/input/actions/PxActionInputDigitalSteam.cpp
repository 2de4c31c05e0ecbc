/*
 * Polls a digital action of a Steam controller into steamInput, which check then compares with the
 * trigger. update hands deviceID to getSteamControllerData, which finds the controller and reads
 * the action whose handle is kept as inputID.
 */
#include "engine/input/actions/PxActionInputDigitalSteam.h"

#include "engine/input/PxInput.h"
#include "engine/input/actions/DigitalActionData.h"
#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxSteamController.h"

PxActionInputDigitalSteam::PxActionInputDigitalSteam(int32_t actionHandle, int32_t trigger, int32_t deviceHandle)
    : PxActionInputDigital(PxInputDevice::STEAM_CONTROLLER, actionHandle, trigger, deviceHandle),
      steamInput(std::make_shared<PxInput>()) {}

bool PxActionInputDigitalSteam::getSteamControllerData(int32_t controllerHandle) {
    // FIRST_ACTIVE is a marker and not a handle, so it is resolved at each call instead of once at
    // construction.
    if (controllerHandle == PxInputDeviceID::FIRST_ACTIVE) controllerHandle = PxSteamController::getFirstActiveHandle();
    const auto data = PxSteamController::getDigitalActionData(controllerHandle, inputID);
    // Missing data, an inactive action and an action that is up all count as not down, so update
    // releases in these cases.
    return data && data->bActive && data->bState;
}

void PxActionInputDigitalSteam::update() {
    if (getSteamControllerData(deviceID)) steamInput->press();
    else steamInput->release();
}

// RELEASED matches RELEASED and JUST_RELEASED here as on every other digital input.
bool PxActionInputDigitalSteam::check(PxAction* /*action*/) {
    return PxActionInput::compareState(trigger, steamInput->current);
}

RT_REGISTER_CLASS(PxActionInputDigitalSteam)

void PxActionInputDigitalSteam::describe(rt::ClassBuilder<PxActionInputDigitalSteam>& c) {
    c.name("engine.input.actions.PxActionInputDigitalSteam").parent<PxActionInputDigital>();
    c.constructor<int32_t, int32_t, int32_t>({"steamDigitalActionHandle", "trigger", "deviceHandle"},
                                             {PxInputDeviceID::FIRST_ACTIVE});
    c.field("steamInput", &PxActionInputDigitalSteam::steamInput);
    c.method("update", &PxActionInputDigitalSteam::update);
    // The wrapper takes the shared pointer of a reflected call and lends check the raw one.
    c.method("check", [](PxActionInputDigitalSteam& self, const std::shared_ptr<PxAction>& action) {
        return self.check(action.get());
    });
    c.method("getSteamControllerData", &PxActionInputDigitalSteam::getSteamControllerData);
}
