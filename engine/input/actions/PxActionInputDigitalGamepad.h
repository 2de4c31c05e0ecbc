#pragma once
// A digital action bound to one logical input of a gamepad: a chosen slot, the first active
// pad, or all pads at once. Keeps its own button state, pressed or released once per evaluated
// frame, so the edge triggers last exactly one frame.

#include "engine/input/PxInput.h"
#include "engine/input/actions/PxActionInputDigital.h"

#include <cstdint>
#include <string>

class PxActionInputDigitalGamepad : public PxActionInputDigital {
    RT_CLASS(PxActionInputDigitalGamepad)

public:
    PxActionInputDigitalGamepad(int32_t inputID, int32_t trigger,
                                int32_t gamepadID = PxInputDeviceID::FIRST_ACTIVE);

    void update() override;
    bool check(PxAction* action) override;
    std::string toString() const override;

    PxInputPtr input;
};

using PxActionInputDigitalGamepadPtr = std::shared_ptr<PxActionInputDigitalGamepad>;
