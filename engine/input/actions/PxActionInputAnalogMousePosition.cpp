/*
 * Reports where the mouse is instead of how far it went. update passes the position to the
 * updateValues override, which compares each coordinate with the stored one to press or release
 * xMoved and yMoved.
 */
#include "engine/input/actions/PxActionInputAnalogMousePosition.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"

PxActionInputAnalogMousePosition::PxActionInputAnalogMousePosition(int32_t trigger, int32_t axis)
    : PxActionInputAnalog(PxInputDevice::MOUSE, -1, trigger, axis) {}

void PxActionInputAnalogMousePosition::update() {
    // Without a mouse the stored position is compared with itself, so the axes come to rest.
    if (PxG::mouse) updateValues(PxG::mouse->x, PxG::mouse->y);
    else updateValues(x, y);
}

void PxActionInputAnalogMousePosition::updateValues(double newX, double newY) {
    // NaN always differs, so it counts as motion.
    if (newX != x) xMoved->press();
    else xMoved->release();
    if (newY != y) yMoved->press();
    else yMoved->release();
    // Stored last, since the comparisons above need the previous position.
    x = newX;
    y = newY;
}

RT_REGISTER_CLASS(PxActionInputAnalogMousePosition)

void PxActionInputAnalogMousePosition::describe(rt::ClassBuilder<PxActionInputAnalogMousePosition>& c) {
    c.name("engine.input.actions.PxActionInputAnalogMousePosition").parent<PxActionInputAnalog>();
    c.constructor<int32_t, int32_t>({"trigger", "axis"}, {PxAnalogAxisRule::ANY_AXIS});
    c.method("update", &PxActionInputAnalogMousePosition::update);
    c.method("updateValues", &PxActionInputAnalogMousePosition::updateValues);
}
