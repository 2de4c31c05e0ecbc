/*
 * Maps wheel movement in one direction onto a PxInput, which update presses or releases and check
 * compares with the trigger. update has to run first in a frame, or check sees the previous
 * frame's state.
 */
#include "engine/input/actions/PxActionInputDigitalMouseWheel.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"

// sign becomes 1 or -1. A wheel delta of -3 presses an input built with positive false and
// releases one built with true.
PxActionInputDigitalMouseWheel::PxActionInputDigitalMouseWheel(bool positive, int32_t trigger)
    : PxActionInputDigital(PxInputDevice::MOUSE_WHEEL, 0, trigger),
      input(std::make_shared<PxInput>(0)),
      sign(positive ? 1 : -1) {}

void PxActionInputDigitalMouseWheel::update() {
    // A missing mouse counts as a wheel at rest.
    const int32_t wheel = PxG::mouse ? PxG::mouse->wheel : 0;
    // Compared by sign, not by product, so a huge delta cannot overflow.
    if ((sign > 0 && wheel > 0) || (sign < 0 && wheel < 0)) input->press();
    else input->release();
}

bool PxActionInputDigitalMouseWheel::check(PxAction*) { return input && compareState(trigger, input->current); }

RT_REGISTER_CLASS(PxActionInputDigitalMouseWheel)

void PxActionInputDigitalMouseWheel::describe(rt::ClassBuilder<PxActionInputDigitalMouseWheel>& c) {
    c.name("engine.input.actions.PxActionInputDigitalMouseWheel").parent<PxActionInputDigital>();
    c.constructor<bool, int32_t>({"positive", "trigger"});
    c.field("input", &PxActionInputDigitalMouseWheel::input);
    c.field("sign", &PxActionInputDigitalMouseWheel::sign);
}
