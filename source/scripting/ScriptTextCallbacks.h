#pragma once
// The script text callbacks (makeLuaText, setTextString, ... removeLuaText) and the helpers they
// share with the host.
#include <cstddef>
#include <optional>
#include <string>

#include "source/scripting/ScriptSandbox.h"

class KelvorLua;

// Registers the text callbacks on the host (the script host does this after the library).
void registerScriptTextCallbacks(KelvorLua& host);

struct ScriptTexts {
    // Bytes of a script text (makeLuaText, setTextString), far past any HUD's or credit roll's.
    static constexpr std::size_t kMaxScriptText = ScriptSandbox::kMaxText;
    // "fonts/<name>" of the mods folders when it exists, else "assets/fonts/<name>"; none for a
    // name that would leave those folders.
    static std::optional<std::string> fontPath(const std::string& name);
    // The script text under the tag: killed, taken out of the play state when added, destroyed
    // and its tag removed; nothing for an unknown tag.
    static void reset(const std::string& tag);
};
