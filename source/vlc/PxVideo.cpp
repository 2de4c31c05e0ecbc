/*
 * Registers the focus handlers by name with the reflection runtime; both have empty bodies.
 */
#include "source/vlc/PxVideo.h"

RT_REGISTER_CLASS(PxVideo)

void PxVideo::describe(rt::ClassBuilder<PxVideo>& c) {
    c.name("vlc.PxVideo").parent<rt::Object>();
    c.staticFunction("onFocus", &PxVideo::onFocus);
    c.staticFunction("onFocusLost", &PxVideo::onFocusLost);
}
