/*
 * Turns the absolute mouse position into movement per update. update feeds the current position to
 * updateXYPosition, which subtracts the stored one, then inverts, scales, applies the dead zone
 * and passes the result to updateValues. lastX and lastY are the state between calls, so movement
 * during a skipped update shows up in the next one.
 */
#include "engine/input/actions/PxActionInputAnalogMouseMotion.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"

#include <cmath>

// invertY comes before invertX here, the reverse of the field order; both are bool, so swapped
// arguments still compile.
PxActionInputAnalogMouseMotion::PxActionInputAnalogMouseMotion(int32_t trigger, int32_t axis, int32_t pixelsPerUnit,
                                                               double deadZone, bool invertY, bool invertX)
    : PxActionInputAnalog(PxInputDevice::MOUSE, -1, trigger, axis),
      pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 1),
      deadZone(deadZone),
      invertX(invertX),
      invertY(invertY) {}

void PxActionInputAnalogMouseMotion::update() {
    // Without a mouse the last position is fed back, which gives a difference of zero.
    if (PxG::mouse) updateXYPosition(PxG::mouse->x, PxG::mouse->y);
    else updateXYPosition(lastX, lastY);
}

void PxActionInputAnalogMouseMotion::updateXYPosition(double newX, double newY) {
    double dx = newX - lastX;
    double dy = newY - lastY;
    // Stored before inversion and scaling, so the next difference is again taken between raw
    // positions.
    lastX = newX;
    lastY = newY;
    if (invertX) dx = -dx;
    if (invertY) dy = -dy;
    // Written by name the field can hold 0 or less again; never divide by it.
    const double unit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
    dx /= unit;
    dy /= unit;
    // The comparison is strict. With the defaults a move of 1 pixel gives 0.1 and passes, while
    // half a pixel gives 0.05 and is dropped.
    if (deadZone > std::fabs(dx)) dx = 0;
    if (deadZone > std::fabs(dy)) dy = 0;
    updateValues(dx, dy);
}

RT_REGISTER_CLASS(PxActionInputAnalogMouseMotion)

void PxActionInputAnalogMouseMotion::describe(rt::ClassBuilder<PxActionInputAnalogMouseMotion>& c) {
    c.name("engine.input.actions.PxActionInputAnalogMouseMotion").parent<PxActionInputAnalog>();
    c.constructor<int32_t, int32_t, int32_t, double, bool, bool>(
        {"trigger", "axis", "pixelsPerUnit", "deadZone", "invertY", "invertX"},
        {PxAnalogAxisRule::ANY_AXIS, 10, 0.1, false, false});
    c.field("lastX", &PxActionInputAnalogMouseMotion::lastX);
    c.field("lastY", &PxActionInputAnalogMouseMotion::lastY);
    c.field("pixelsPerUnit", &PxActionInputAnalogMouseMotion::pixelsPerUnit);
    c.field("deadZone", &PxActionInputAnalogMouseMotion::deadZone);
    c.field("invertX", &PxActionInputAnalogMouseMotion::invertX);
    c.field("invertY", &PxActionInputAnalogMouseMotion::invertY);
    c.method("update", &PxActionInputAnalogMouseMotion::update);
    c.method("updateXYPosition", &PxActionInputAnalogMouseMotion::updateXYPosition);
}
