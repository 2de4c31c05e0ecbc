/*
 * Registers the four button states as named integer constants, so by-name readers get the same
 * values as C++ code.
 */
#include "engine/input/PxInputStatus.h"

RT_REGISTER_CLASS(PxInputStatus)

void PxInputStatus::describe(rt::ClassBuilder<PxInputStatus>& c) {
    c.name("engine.input.PxInputStatus").parent<rt::Object>();
    c.constant("JUST_RELEASED", JUST_RELEASED);
    c.constant("RELEASED", RELEASED);
    c.constant("PRESSED", PRESSED);
    c.constant("JUST_PRESSED", JUST_PRESSED);
}
