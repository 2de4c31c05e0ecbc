/*
 * Holds the shared state of the Steam controller layer and registers it for use by name. The state
 * is static, so all users see the same controller list, hooks and poll times. init has to run
 * before the list can be used as an array.
 */
#include "engine/input/actions/PxSteamController.h"

#include "engine/input/actions/DigitalActionData.h"

// Variables rather than constants: both poll times are registered as static fields below.
double PxSteamController::CONTROLLER_CONNECT_POLL_TIME = 0.25;
double PxSteamController::ORIGIN_DATA_POLL_TIME = 1.0;
// Null until init runs, which differs from an empty array.
rt::Dynamic PxSteamController::controllers;
// Each hook holds a single function, so assigning a new one replaces the previous.
rt::Function PxSteamController::onControllerConnect;
rt::Function PxSteamController::onOriginUpdate;

// Each call installs a new empty array; code that kept the earlier array no longer sees the
// current list.
void PxSteamController::init() { controllers = rt::Dynamic(std::make_shared<rt::ArrayData>()); }

// Both handles are ignored, and the answer is the same for any controller and action. Each call
// makes a new object, so a caller that changes its result does not affect others.
std::shared_ptr<DigitalActionData> PxSteamController::getDigitalActionData(int32_t /*handle*/,
                                                                           int32_t /*actionHandle*/) {
    return std::make_shared<DigitalActionData>(false, false);
}

RT_REGISTER_CLASS(PxSteamController)

void PxSteamController::describe(rt::ClassBuilder<PxSteamController>& c) {
    c.name("engine.input.actions.PxSteamController").parent<rt::Object>();
    c.staticField("CONTROLLER_CONNECT_POLL_TIME", &PxSteamController::CONTROLLER_CONNECT_POLL_TIME);
    c.staticField("ORIGIN_DATA_POLL_TIME", &PxSteamController::ORIGIN_DATA_POLL_TIME);
    c.staticField("controllers", &PxSteamController::controllers);
    c.staticField("onControllerConnect", &PxSteamController::onControllerConnect);
    c.staticField("onOriginUpdate", &PxSteamController::onOriginUpdate);
    // The two limits can be read as properties or through their get_ functions; both forms use the
    // same getter.
    c.staticProperty("MAX_CONTROLLERS", &PxSteamController::get_MAX_CONTROLLERS);
    c.staticProperty("MAX_ORIGINS", &PxSteamController::get_MAX_ORIGINS);
    c.staticFunction("get_MAX_CONTROLLERS", &PxSteamController::get_MAX_CONTROLLERS);
    c.staticFunction("get_MAX_ORIGINS", &PxSteamController::get_MAX_ORIGINS);
    c.staticFunction("clear", &PxSteamController::clear);
    c.staticFunction("init", &PxSteamController::init);
    c.staticFunction("getActionSetHandle", &PxSteamController::getActionSetHandle);
    c.staticFunction("getCurrentActionSet", &PxSteamController::getCurrentActionSet);
    c.staticFunction("activateActionSet", &PxSteamController::activateActionSet);
    c.staticFunction("getFirstActiveHandle", &PxSteamController::getFirstActiveHandle);
    c.staticFunction("getConnectedControllers", &PxSteamController::getConnectedControllers);
    c.staticFunction("getAnalogActionData", &PxSteamController::getAnalogActionData);
    c.staticFunction("getDigitalActionData", &PxSteamController::getDigitalActionData);
    c.staticFunction("getAnalogActionHandle", &PxSteamController::getAnalogActionHandle);
    c.staticFunction("getDigitalActionHandle", &PxSteamController::getDigitalActionHandle);
}
