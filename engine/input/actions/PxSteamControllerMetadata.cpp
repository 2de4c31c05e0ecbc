/*
 * Gives each new record its own PxInput in connected, so that pointer is set from construction on,
 * and registers the type with its constructor and fields so that the runtime can reach them by
 * name.
 */
#include "engine/input/actions/PxSteamControllerMetadata.h"

#include "engine/input/PxInput.h"

PxSteamControllerMetadata::PxSteamControllerMetadata() : connected(std::make_shared<PxInput>(0)) {}

RT_REGISTER_CLASS(PxSteamControllerMetadata)

void PxSteamControllerMetadata::describe(rt::ClassBuilder<PxSteamControllerMetadata>& c) {
    c.name("engine.input.actions._PxSteamController.PxSteamControllerMetadata").parent<rt::Object>();
    c.constructor<>();
    c.field("handle", &PxSteamControllerMetadata::handle);
    c.field("actionSet", &PxSteamControllerMetadata::actionSet);
    c.field("active", &PxSteamControllerMetadata::active);
    c.field("connected", &PxSteamControllerMetadata::connected);
}
