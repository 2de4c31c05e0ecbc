/*
 * Registers the pair with the runtime; both constructor arguments default to 0 and both fields are
 * reachable by name.
 */
#include "engine/system/replay/CodeValuePair.h"

RT_REGISTER_CLASS(CodeValuePair)

void CodeValuePair::describe(rt::ClassBuilder<CodeValuePair>& c) {
    c.name("engine.system.replay.CodeValuePair").parent<rt::Object>();
    c.constructor<int32_t, int32_t>({"code", "value"}, {0, 0});
    c.field("code", &CodeValuePair::code);
    c.field("value", &CodeValuePair::value);
}
