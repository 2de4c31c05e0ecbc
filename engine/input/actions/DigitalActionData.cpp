/*
 * Registers the two-flag answer with the runtime by name, where both constructor arguments may be
 * left out and then read false.
 */
#include "engine/input/actions/DigitalActionData.h"

RT_REGISTER_CLASS(DigitalActionData)

void DigitalActionData::describe(rt::ClassBuilder<DigitalActionData>& c) {
    c.name("engine.input.actions._PxSteamController.DigitalActionData").parent<rt::Object>();
    c.constructor<bool, bool>({"bActive", "bState"}, {false, false});
    c.field("bActive", &DigitalActionData::bActive);
    c.field("bState", &DigitalActionData::bState);
}
