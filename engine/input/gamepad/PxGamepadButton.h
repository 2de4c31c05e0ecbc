#pragma once
// One raw control of a pad as a button, with the control's last reported value.

#include "engine/input/PxInput.h"

#include <cstdint>
#include <memory>

class PxGamepadButton : public PxInput {
    RT_CLASS(PxGamepadButton)

public:
    explicit PxGamepadButton(int32_t ID = 0) : PxInput(ID) {}

    // Axes report -1..1, buttons 0..1.
    double value = 0;
};

using PxGamepadButtonPtr = std::shared_ptr<PxGamepadButton>;
