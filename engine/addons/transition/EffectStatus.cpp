/*
 * Publishes the status codes as named constants for reflection; with its constructor deleted, the
 * class is never instantiated.
 */
#include "engine/addons/transition/EffectStatus.h"

RT_REGISTER_CLASS(EffectStatus)

void EffectStatus::describe(rt::ClassBuilder<EffectStatus>& c) {
    c.name("engine.addons.transition.EffectStatus").parent<rt::Object>();
    c.constant("IN", IN);
    c.constant("OUT", OUT);
    c.constant("EMPTY", EMPTY);
    c.constant("FULL", FULL);
    c.constant("NO_STATUS", NO_STATUS);
}
