/*
 * Defines the sound callback registration for a KelvorLua; it registers nothing.
 */
#include "source/ScriptSoundCallbacks.h"

#include "source/KelvorLua.h"

void registerScriptSoundCallbacks(KelvorLua&) {}
