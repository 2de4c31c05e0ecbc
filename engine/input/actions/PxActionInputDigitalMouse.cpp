/*
 * Picks the button object that matches inputID at each check and compares its current state with
 * the trigger. No button is remembered between calls, so a replaced or absent mouse is noticed at
 * once.
 */
#include "engine/input/actions/PxActionInputDigitalMouse.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/mouse/PxMouseButton.h"

PxActionInputDigitalMouse::PxActionInputDigitalMouse(int32_t buttonID, int32_t trigger)
    : PxActionInputDigital(PxInputDevice::MOUSE, buttonID, trigger) {}

bool PxActionInputDigitalMouse::check(PxAction*) {
    const PxMouse* mouse = PxG::mouse.get();
    if (!mouse) return false;
    const PxMouseButton* button = nullptr;
    switch (inputID) {
        case PxMouseButton::LEFT: button = mouse->_leftButton.get(); break;
        case PxMouseButton::MIDDLE: button = mouse->_middleButton.get(); break;
        case PxMouseButton::RIGHT: button = mouse->_rightButton.get(); break;
        // An id outside these three fails for RELEASED too.
        default: return false;
    }
    // The null test comes first, because current is read through the pointer.
    return button && compareState(trigger, button->current);
}

RT_REGISTER_CLASS(PxActionInputDigitalMouse)

void PxActionInputDigitalMouse::describe(rt::ClassBuilder<PxActionInputDigitalMouse>& c) {
    c.name("engine.input.actions.PxActionInputDigitalMouse").parent<PxActionInputDigital>();
    c.constructor<int32_t, int32_t>({"buttonID", "trigger"});
}
