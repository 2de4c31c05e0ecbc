#pragma once
// A keyboard key in a trigger state, read from PxG.keys when checked.

#include "engine/input/actions/PxActionInputDigital.h"

class PxActionInputDigitalKeyboard : public PxActionInputDigital {
    RT_CLASS(PxActionInputDigitalKeyboard)

public:
    PxActionInputDigitalKeyboard(int32_t key, int32_t trigger);

    bool check(PxAction* action) override;
};
