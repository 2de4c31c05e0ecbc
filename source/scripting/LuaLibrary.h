#pragma once
// The script callback library: every new script host registers it, so its script can read and
// change the game by name.

class KelvorLua;

// Registers the library's callbacks on the host, bound to it.
void registerLuaLibrary(KelvorLua& host);
