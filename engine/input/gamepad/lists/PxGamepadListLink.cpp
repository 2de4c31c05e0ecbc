/*
 * Turns the link's plain pointer into shared form and back.
 */
#include "engine/input/gamepad/lists/PxGamepadListLink.h"

#include "engine/input/gamepad/lists/PxGamepadRawTest.h"

std::shared_ptr<PxGamepad> PxGamepadListLink::get_gamepad() const { return gamepadShared(pad()); }

void PxGamepadListLink::set_gamepad(std::shared_ptr<PxGamepad> value) {
    gamepad = value.get();
    heldGamepad_ = value;
    // Set for null too: an empty weak_ptr counts as expired.
    heldByName_ = true;
}
