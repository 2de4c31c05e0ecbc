/*
 * Registers the lifecycle signals for access by name, where each property reads the shared signal
 * object behind a field and, except for the two aliases, can also swap in another.
 */
#include "engine/system/frontEnds/SignalFrontEnd.h"

RT_REGISTER_CLASS(SignalFrontEnd)

void SignalFrontEnd::describe(rt::ClassBuilder<SignalFrontEnd>& c) {
    c.name("engine.system.frontEnds.SignalFrontEnd").parent<rt::Object>();
    c.constructor<>();
    // Reading and writing pair a signalOf function with a replace function; a null write keeps the
    // present signal. The other writable properties follow the same pattern.
    c.property("preStateSwitch", &SignalFrontEnd::signalOfPreStateSwitch, &SignalFrontEnd::replacePreStateSwitch);
    c.property("postStateSwitch", &SignalFrontEnd::signalOfPostStateSwitch, &SignalFrontEnd::replacePostStateSwitch);
    // The alias has no writer. A signal swapped in through preStateSwitch shows up here at once,
    // since both names read the same field.
    c.property("stateSwitched", &SignalFrontEnd::signalOfPreStateSwitch);
    c.property("preStateCreate", &SignalFrontEnd::signalOfPreStateCreate, &SignalFrontEnd::replacePreStateCreate);
    c.property("gameResized", &SignalFrontEnd::signalOfGameResized, &SignalFrontEnd::replaceGameResized);
    c.property("preGameReset", &SignalFrontEnd::signalOfPreGameReset, &SignalFrontEnd::replacePreGameReset);
    c.property("postGameReset", &SignalFrontEnd::signalOfPostGameReset, &SignalFrontEnd::replacePostGameReset);
    c.property("preGameStart", &SignalFrontEnd::signalOfPreGameStart, &SignalFrontEnd::replacePreGameStart);
    c.property("postGameStart", &SignalFrontEnd::signalOfPostGameStart, &SignalFrontEnd::replacePostGameStart);
    // Reads postGameStart in the same way, so listeners added under either name share one signal.
    c.property("gameStarted", &SignalFrontEnd::signalOfPostGameStart);
    c.property("preUpdate", &SignalFrontEnd::signalOfPreUpdate, &SignalFrontEnd::replacePreUpdate);
    c.property("postUpdate", &SignalFrontEnd::signalOfPostUpdate, &SignalFrontEnd::replacePostUpdate);
    c.property("preDraw", &SignalFrontEnd::signalOfPreDraw, &SignalFrontEnd::replacePreDraw);
    c.property("postDraw", &SignalFrontEnd::signalOfPostDraw, &SignalFrontEnd::replacePostDraw);
    c.property("focusGained", &SignalFrontEnd::signalOfFocusGained, &SignalFrontEnd::replaceFocusGained);
    c.property("focusLost", &SignalFrontEnd::signalOfFocusLost, &SignalFrontEnd::replaceFocusLost);
    // Returns the shared signal object, whereas the C++ accessor of this name returns a reference
    // to the wrapper.
    c.method("get_stateSwitched", [](SignalFrontEnd& s) { return s.preStateSwitch.signal(); });
    c.method("get_gameStarted", [](SignalFrontEnd& s) { return s.postGameStart.signal(); });
}
