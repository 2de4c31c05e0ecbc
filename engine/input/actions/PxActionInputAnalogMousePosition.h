#pragma once
// The mouse position itself; an axis counts as moving while its coordinate changes.

#include "engine/input/actions/PxActionInputAnalog.h"

class PxActionInputAnalogMousePosition : public PxActionInputAnalog {
    RT_CLASS(PxActionInputAnalogMousePosition)

public:
    explicit PxActionInputAnalogMousePosition(int32_t trigger, int32_t axis = PxAnalogAxisRule::ANY_AXIS);

    void update() override;
    void updateValues(double x, double y) override;
};
