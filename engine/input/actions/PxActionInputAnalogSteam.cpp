/*
 * Carries only the binding: the action handle is kept as inputID and the device handle as
 * deviceID, and the rest of the behavior comes from PxActionInputAnalog.
 */
#include "engine/input/actions/PxActionInputAnalogSteam.h"

PxActionInputAnalogSteam::PxActionInputAnalogSteam(int32_t actionHandle, int32_t trigger, int32_t axis,
                                                   int32_t deviceHandle)
    : PxActionInputAnalog(PxInputDevice::STEAM_CONTROLLER, actionHandle, trigger, axis, deviceHandle) {}

RT_REGISTER_CLASS(PxActionInputAnalogSteam)

void PxActionInputAnalogSteam::describe(rt::ClassBuilder<PxActionInputAnalogSteam>& c) {
    c.name("engine.input.actions.PxActionInputAnalogSteam").parent<PxActionInputAnalog>();
    // The device defaults to ALL here, whereas the digital Steam input defaults to FIRST_ACTIVE.
    c.constructor<int32_t, int32_t, int32_t, int32_t>({"steamAnalogActionHandle", "trigger", "axis", "deviceHandle"},
                                                      {PxAnalogAxisRule::ANY_AXIS, PxInputDeviceID::ALL});
    c.method("update", &PxActionInputAnalogSteam::update);
}
