#pragma once
// One wheel direction as a button: pressed in every evaluated frame whose wheel delta has that
// sign, so its own state machine gives the edge states.

#include "engine/input/PxInput.h"
#include "engine/input/actions/PxActionInputDigital.h"

class PxActionInputDigitalMouseWheel : public PxActionInputDigital {
    RT_CLASS(PxActionInputDigitalMouseWheel)

public:
    PxActionInputDigitalMouseWheel(bool positive, int32_t trigger);

    void update() override;
    bool check(PxAction* action) override;

    PxInputPtr input;
    int32_t sign;
};
