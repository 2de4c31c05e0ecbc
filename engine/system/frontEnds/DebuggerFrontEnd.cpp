#include "engine/system/frontEnds/DebuggerFrontEnd.h"

#include "engine/util/PxStringUtil.h"

DebuggerFrontEnd::DebuggerFrontEnd() = default;

int32_t DebuggerFrontEnd::set_precision(int32_t value) {
    precision_ = value;
    PxStringUtil::debugPrecision = value;
    return value;
}

bool DebuggerFrontEnd::set_drawDebug(bool value) {
    if (drawDebug != value) drawDebug = value;
    return value;
}

bool DebuggerFrontEnd::set_visible(bool value) {
    if (visible != value) visible = value;
    return value;
}

RT_REGISTER_CLASS(DebuggerFrontEnd)

void DebuggerFrontEnd::describe(rt::ClassBuilder<DebuggerFrontEnd>& c) {
    using D = rt::Dynamic;
    c.name("engine.system.frontEnds.DebuggerFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.property("precision", &DebuggerFrontEnd::get_precision, &DebuggerFrontEnd::set_precision);
    c.field("toggleKeys", &DebuggerFrontEnd::toggleKeys);
    c.property("drawDebug", &DebuggerFrontEnd::drawDebug, &DebuggerFrontEnd::set_drawDebug);
    c.field("drawDebugChanged", &DebuggerFrontEnd::drawDebugChanged);
    c.field("visibilityChanged", &DebuggerFrontEnd::visibilityChanged);
    c.property("visible", &DebuggerFrontEnd::visible, &DebuggerFrontEnd::set_visible);
    c.method("set_precision", &DebuggerFrontEnd::set_precision);
    c.method("set_drawDebug", &DebuggerFrontEnd::set_drawDebug);
    c.method("set_visible", &DebuggerFrontEnd::set_visible);
    // By name the arguments are taken loosely; bitmaps and layouts are not script values.
    c.method("track", [](DebuggerFrontEnd&, D, D) {});
    c.method("setLayout", [](DebuggerFrontEnd&, D) {});
    c.method("resetLayout", &DebuggerFrontEnd::resetLayout);
    c.method("addButton", [](DebuggerFrontEnd&, D, D, D, D, D) { return D(); });
    c.method("removeButton", [](DebuggerFrontEnd&, D, D) {});
    c.method("addTrackerProfile", [](DebuggerFrontEnd&, D) {});
}
