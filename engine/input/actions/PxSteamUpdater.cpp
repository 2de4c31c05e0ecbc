/*
 * Registers the updater so that the runtime can create it and reach its timers and manager methods
 * by name; the method bodies are empty, so calling them changes nothing.
 */
#include "engine/input/actions/PxSteamUpdater.h"

RT_REGISTER_CLASS(PxSteamUpdater)

void PxSteamUpdater::describe(rt::ClassBuilder<PxSteamUpdater>& c) {
    c.name("engine.input.actions._PxSteamController.PxSteamUpdater").parent<rt::Object>();
    c.constructor<>();
    c.field("controllerTime", &PxSteamUpdater::controllerTime);
    c.field("originTime", &PxSteamUpdater::originTime);
    c.method("reset", &PxSteamUpdater::reset);
    c.method("update", &PxSteamUpdater::update);
    c.method("onFocus", &PxSteamUpdater::onFocus);
    c.method("onFocusLost", &PxSteamUpdater::onFocusLost);
    c.method("destroy", &PxSteamUpdater::destroy);
}
