#pragma once
// Mouse motion per update, in units of pixelsPerUnit, with a dead zone per axis.

#include "engine/input/actions/PxActionInputAnalog.h"

class PxActionInputAnalogMouseMotion : public PxActionInputAnalog {
    RT_CLASS(PxActionInputAnalogMouseMotion)

public:
    PxActionInputAnalogMouseMotion(int32_t trigger, int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                                   int32_t pixelsPerUnit = 10, double deadZone = 0.1, bool invertY = false,
                                   bool invertX = false);

    void update() override;
    void updateXYPosition(double x, double y);

    double lastX = 0;
    double lastY = 0;
    int32_t pixelsPerUnit;
    double deadZone;
    bool invertX;
    bool invertY;
};
