/*
 * Registers an empty class with the runtime under its full name.
 */
#include "engine/system/macros/PxMacroUtil.h"

RT_REGISTER_CLASS(PxMacroUtil)

void PxMacroUtil::describe(rt::ClassBuilder<PxMacroUtil>& c) { c.name("engine.system.macros.PxMacroUtil").parent<rt::Object>(); }
