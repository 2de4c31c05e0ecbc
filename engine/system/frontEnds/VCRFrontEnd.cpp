/*
 * Keeps a paused flag and the platform cursor in step: pausing shows the cursor and resuming hides
 * it, unless the mouse already uses the system cursor.
 */
#include "engine/system/frontEnds/VCRFrontEnd.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"

namespace {

// False without a mouse, so pausing then still shows the platform cursor.
bool mouseUsesSystemCursor() { return PxG::mouse && PxG::mouse->useSystemCursor; }

// The flag is stored first, so it is kept even when no systemCursor callback is set.
void setPlatformCursor(bool shown) {
    PxMouse::systemCursorShown = shown;
    if (PxMouse::systemCursor) PxMouse::systemCursor(shown);
}

}  // namespace

void VCRFrontEnd::pause() {
    if (paused) return;
    if (!mouseUsesSystemCursor()) setPlatformCursor(true);
    paused = true;
}

void VCRFrontEnd::resume() {
    if (!paused) return;
    if (!mouseUsesSystemCursor()) setPlatformCursor(false);
    paused = false;
}

RT_REGISTER_CLASS(VCRFrontEnd)

void VCRFrontEnd::describe(rt::ClassBuilder<VCRFrontEnd>& c) {
    c.name("engine.system.frontEnds.VCRFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("paused", &VCRFrontEnd::paused);
    c.field("stepRequested", &VCRFrontEnd::stepRequested);
    c.method("pause", &VCRFrontEnd::pause);
    c.method("resume", &VCRFrontEnd::resume);
}
