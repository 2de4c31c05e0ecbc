#include "engine/system/frontEnds/WatchFrontEnd.h"

RT_REGISTER_CLASS(WatchFrontEnd)

void WatchFrontEnd::describe(rt::ClassBuilder<WatchFrontEnd>& c) {
    c.name("engine.system.frontEnds.WatchFrontEnd").parent<rt::Object>();
    c.constructor<>();
    // By name the arguments are taken loosely: a script may pass anything and nothing happens.
    using D = rt::Dynamic;
    c.method("add", [](WatchFrontEnd&, D, D, D) {});
    c.method("remove", [](WatchFrontEnd&, D, D) {});
    c.method("addQuick", [](WatchFrontEnd&, D, D) {});
    c.method("removeQuick", [](WatchFrontEnd&, D) {});
    c.method("addExpression", [](WatchFrontEnd&, D, D) {});
    c.method("removeExpression", [](WatchFrontEnd&, D) {});
    c.method("addMouse", &WatchFrontEnd::addMouse);
    c.method("removeMouse", &WatchFrontEnd::removeMouse);
}
