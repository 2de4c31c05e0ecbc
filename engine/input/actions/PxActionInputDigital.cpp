/*
 * Fixes the input type to DIGITAL and passes the other arguments on to PxActionInput.
 */
#include "engine/input/actions/PxActionInputDigital.h"

PxActionInputDigital::PxActionInputDigital(PxInputDevice device, int32_t inputID, int32_t trigger, int32_t deviceID)
    : PxActionInput(PxInputType::DIGITAL, device, inputID, trigger, deviceID) {}

RT_REGISTER_CLASS(PxActionInputDigital)

void PxActionInputDigital::describe(rt::ClassBuilder<PxActionInputDigital>& c) {
    c.name("engine.input.actions.PxActionInputDigital").parent<PxActionInput>();
    // The single default belongs to the last parameter, deviceID; device, inputID and trigger have
    // to be given.
    c.constructor<PxInputDevice, int32_t, int32_t, int32_t>({"device", "inputID", "trigger", "deviceID"},
                                                            {PxInputDeviceID::FIRST_ACTIVE});
}
