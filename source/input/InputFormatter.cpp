/*
 * Turns a key code into a short label in two stages: a fixed table of special names is consulted
 * first, and the engine's own key name, recapitalised, serves the rest.
 */
#include "source/input/InputFormatter.h"

#include "engine/input/keyboard/PxKey.h"
#include "runtime/Str.h"

#include <unordered_map>

RT_REGISTER_CLASS(InputFormatter)

namespace {
const std::unordered_map<int32_t, std::string>& shortNames() {
    // Built once, on the first call, and shared by later ones.
    static const std::unordered_map<int32_t, std::string> names = [] {
        std::unordered_map<int32_t, std::string> m = {
            {PxKey::NONE, "---"},          {PxKey::BACKSPACE, "BckSpc"},  {PxKey::CONTROL, "Ctrl"},
            {PxKey::ALT, "Alt"},           {PxKey::CAPSLOCK, "Caps"},     {PxKey::PAGEUP, "PgUp"},
            {PxKey::PAGEDOWN, "PgDown"},   {PxKey::NUMPADMULTIPLY, "#*"}, {PxKey::NUMPADPLUS, "#+"},
            {PxKey::NUMPADMINUS, "#-"},    {PxKey::NUMPADPERIOD, "#."},   {PxKey::SEMICOLON, ";"},
            {PxKey::COMMA, ","},           {PxKey::PERIOD, "."},          {PxKey::GRAVEACCENT, "`"},
            {PxKey::LBRACKET, "["},        {PxKey::RBRACKET, "]"},        {PxKey::QUOTE, "'"},
            {PxKey::PRINTSCREEN, "PrtScrn"},
        };
        // Relies on consecutive digit codes in both ranges: d = 7 labels ZERO + 7 as "7" and
        // NUMPADZERO + 7 as "#7".
        for (int d = 0; d <= 9; ++d) {
            m[PxKey::ZERO + d] = std::to_string(d);
            m[PxKey::NUMPADZERO + d] = "#" + std::to_string(d);
        }
        return m;
    }();
    return names;
}
}  // namespace

std::string InputFormatter::getKeyName(int32_t key) {
    const auto& names = shortNames();
    if (auto it = names.find(key); it != names.end()) return it->second;
    const std::string name = PxKey::toString(key).value_or("null");
    // A code without a usable name gets the same dashes as NONE. Ruling out the empty name here
    // also keeps substr(1) below within range.
    if (rt::str::toLowerCase(name) == "null" || name.empty()) return "---";
    // For example, "ENTER" becomes "Enter".
    return rt::str::toUpperCase(name.substr(0, 1)) + rt::str::toLowerCase(name.substr(1));
}

void InputFormatter::describe(rt::ClassBuilder<InputFormatter>& c) {
    c.name("InputFormatter").parent<rt::Object>();
    c.staticFunction("getKeyName", &InputFormatter::getKeyName);
}
