/*
 * Registers the record with the runtime under its full name; the four constructor arguments
 * default to 0 and the four fields are reachable by name.
 */
#include "engine/system/replay/MouseRecord.h"

RT_REGISTER_CLASS(MouseRecord)

void MouseRecord::describe(rt::ClassBuilder<MouseRecord>& c) {
    c.name("engine.system.replay.MouseRecord").parent<rt::Object>();
    c.constructor<int32_t, int32_t, int32_t, int32_t>({"x", "y", "button", "wheel"}, {0, 0, 0, 0});
    c.field("x", &MouseRecord::x);
    c.field("y", &MouseRecord::y);
    c.field("button", &MouseRecord::button);
    c.field("wheel", &MouseRecord::wheel);
}
