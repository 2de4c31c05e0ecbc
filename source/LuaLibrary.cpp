/*
 * Defines the library registration for a KelvorLua; it registers nothing.
 */
#include "source/LuaLibrary.h"

#include "source/KelvorLua.h"

void registerLuaLibrary(KelvorLua&) {}
