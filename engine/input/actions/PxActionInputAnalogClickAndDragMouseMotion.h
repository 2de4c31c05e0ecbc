/*
 * The override takes the place of the last step of the inherited updateXYPosition, so it receives
 * motion that is already scaled and dead-zoned, after lastX and lastY have been stored.
 */
#pragma once
// Mouse motion that counts only while a mouse button is held.

#include "engine/input/actions/PxActionInputAnalogMouseMotion.h"

class PxActionInputAnalogClickAndDragMouseMotion : public PxActionInputAnalogMouseMotion {
    RT_CLASS(PxActionInputAnalogClickAndDragMouseMotion)

public:
    PxActionInputAnalogClickAndDragMouseMotion(int32_t buttonID, int32_t trigger,
                                               int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                                               int32_t pixelsPerUnit = 10, double deadZone = 0.1,
                                               bool invertY = false, bool invertX = false);

    void updateValues(double x, double y) override;

    // Kept apart from inputID, which the parent constructor sets to -1.
    int32_t button;
};
