/*
 * Adds no state or behavior to PxActionInput beyond the fixed type; derived inputs bring their own
 * check and polling.
 */
#pragma once
// Base of the on/off action inputs.

#include "engine/input/actions/PxActionInput.h"

class PxActionInputDigital : public PxActionInput {
    RT_CLASS(PxActionInputDigital)

public:
    PxActionInputDigital(PxInputDevice device, int32_t inputID, int32_t trigger,
                         int32_t deviceID = PxInputDeviceID::FIRST_ACTIVE);
};

using PxActionInputDigitalPtr = std::shared_ptr<PxActionInputDigital>;
