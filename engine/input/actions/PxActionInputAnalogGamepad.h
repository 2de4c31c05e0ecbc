#pragma once
// An analog action bound to a two-axis source of a gamepad: a stick, a trigger, the
// directional pad or a pointer axis, on a chosen slot or the first active pad.

#include "engine/input/actions/PxActionInputAnalog.h"

#include <cstdint>

class PxActionInputAnalogGamepad : public PxActionInputAnalog {
    RT_CLASS(PxActionInputAnalogGamepad)

public:
    PxActionInputAnalogGamepad(int32_t inputID, int32_t trigger, int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                               int32_t gamepadID = PxInputDeviceID::FIRST_ACTIVE);

    void update() override;
};

using PxActionInputAnalogGamepadPtr = std::shared_ptr<PxActionInputAnalogGamepad>;
