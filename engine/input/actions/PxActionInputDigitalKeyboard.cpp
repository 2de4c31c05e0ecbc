/*
 * Answers check from the keyboard's status for the key in inputID and keeps no state, so the
 * result is that of the moment of the call. Without a keyboard, or with a trigger outside the four
 * cases, the check fails, even for RELEASED.
 */
#include "engine/input/actions/PxActionInputDigitalKeyboard.h"

#include "engine/PxG.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/keyboard/PxKeyboard.h"

PxActionInputDigitalKeyboard::PxActionInputDigitalKeyboard(int32_t key, int32_t trigger)
    : PxActionInputDigital(PxInputDevice::KEYBOARD, key, trigger) {}

bool PxActionInputDigitalKeyboard::check(PxAction*) {
    const PxKeyboard* keys = PxG::keys.get();
    if (!keys) return false;
    switch (trigger) {
        case PxInputStatus::JUST_PRESSED: return keys->checkStatus(inputID, PxInputStatus::JUST_PRESSED);
        case PxInputStatus::PRESSED:
            // Both states are asked for, so a key passes from the first frame of its press.
            return keys->checkStatus(inputID, PxInputStatus::PRESSED) ||
                   keys->checkStatus(inputID, PxInputStatus::JUST_PRESSED);
        case PxInputStatus::RELEASED:
            // Likewise, a key let go in this frame already counts as released.
            return keys->checkStatus(inputID, PxInputStatus::RELEASED) ||
                   keys->checkStatus(inputID, PxInputStatus::JUST_RELEASED);
        case PxInputStatus::JUST_RELEASED: return keys->checkStatus(inputID, PxInputStatus::JUST_RELEASED);
        default: return false;
    }
}

RT_REGISTER_CLASS(PxActionInputDigitalKeyboard)

void PxActionInputDigitalKeyboard::describe(rt::ClassBuilder<PxActionInputDigitalKeyboard>& c) {
    c.name("engine.input.actions.PxActionInputDigitalKeyboard").parent<PxActionInputDigital>();
    c.constructor<int32_t, int32_t>({"key", "trigger"});
}
