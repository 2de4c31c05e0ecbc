#pragma once
// A mouse button (-1 left, -2 middle, -3 right) of PxG.mouse in a trigger state.

#include "engine/input/actions/PxActionInputDigital.h"

class PxActionInputDigitalMouse : public PxActionInputDigital {
    RT_CLASS(PxActionInputDigitalMouse)

public:
    PxActionInputDigitalMouse(int32_t buttonID, int32_t trigger);

    bool check(PxAction* action) override;
};
