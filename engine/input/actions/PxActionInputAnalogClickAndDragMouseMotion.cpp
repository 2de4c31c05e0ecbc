/*
 * Lets mouse motion through only while a chosen mouse button is held. It changes just the values
 * going into the parent's updateValues; dead zone, scale and inversion settings are handed to the
 * parent's constructor.
 */
#include "engine/input/actions/PxActionInputAnalogClickAndDragMouseMotion.h"

#include "engine/input/mouse/PxMouseButton.h"

PxActionInputAnalogClickAndDragMouseMotion::PxActionInputAnalogClickAndDragMouseMotion(
    int32_t buttonID, int32_t trigger, int32_t axis, int32_t pixelsPerUnit, double deadZone, bool invertY, bool invertX)
    : PxActionInputAnalogMouseMotion(trigger, axis, pixelsPerUnit, deadZone, invertY, invertX), button(buttonID) {}

void PxActionInputAnalogClickAndDragMouseMotion::updateValues(double newX, double newY) {
    // Looked up on each call by ID; an ID with no button counts as not held.
    const auto held = PxMouseButton::getByID(button);
    if (!held || !held->get_pressed()) {
        newX = 0;
        newY = 0;
    }
    // Called with zeros too, so letting go of the button ends the motion; returning early would
    // leave the last x and y in place.
    PxActionInputAnalogMouseMotion::updateValues(newX, newY);
}

RT_REGISTER_CLASS(PxActionInputAnalogClickAndDragMouseMotion)

void PxActionInputAnalogClickAndDragMouseMotion::describe(
    rt::ClassBuilder<PxActionInputAnalogClickAndDragMouseMotion>& c) {
    c.name("engine.input.actions.PxActionInputAnalogClickAndDragMouseMotion").parent<PxActionInputAnalogMouseMotion>();
    c.constructor<int32_t, int32_t, int32_t, int32_t, double, bool, bool>(
        {"buttonID", "trigger", "axis", "pixelsPerUnit", "deadZone", "invertY", "invertX"},
        {PxAnalogAxisRule::ANY_AXIS, 10, 0.1, false, false});
    c.field("button", &PxActionInputAnalogClickAndDragMouseMotion::button);
    c.method("updateValues", &PxActionInputAnalogClickAndDragMouseMotion::updateValues);
}
