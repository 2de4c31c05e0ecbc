/*
 * Converts between key names and key codes through tables built once from PX_KEY_LIST, and
 * publishes the same list as reflected constants. A key added to that list reaches the tables and
 * the constants with no edit here.
 */
#include "engine/input/keyboard/PxKey.h"

#include <unordered_map>

namespace {

// NONE is never added, so looking up its code finds no name. Since emplace keeps an existing
// entry, the first name would win if a code were listed twice.
struct KeyMaps {
    std::vector<std::pair<std::string, int32_t>> ordered;
    std::unordered_map<std::string, int32_t> byName;
    std::unordered_map<int32_t, std::string> byCode;

    KeyMaps() {
        add("ANY", PxKey::ANY);
#define PX_KEY_ADD(name, code) add(#name, code);
        PX_KEY_LIST(PX_KEY_ADD)
#undef PX_KEY_ADD
    }
    void add(const char* name, int32_t code) {
        ordered.emplace_back(name, code);
        byName.emplace(name, code);
        byCode.emplace(code, name);
    }
};

const KeyMaps& maps() {
    // Built on the first call, so lookups work even during static initialization elsewhere.
    static const KeyMaps m;
    return m;
}

}  // namespace

const std::vector<std::pair<std::string, int32_t>>& PxKey::nameToCode() { return maps().ordered; }

// Only ASCII letters are raised: "space" becomes "SPACE" and gives 32.
int32_t PxKey::fromString(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const auto& byName = maps().byName;
    auto it = byName.find(upper);
    return it == byName.end() ? NONE : it->second;
}

std::optional<std::string> PxKey::toString(int32_t code) {
    const auto& byCode = maps().byCode;
    auto it = byCode.find(code);
    if (it == byCode.end()) return std::nullopt;
    return it->second;
}

RT_REGISTER_CLASS(PxKey)

void PxKey::describe(rt::ClassBuilder<PxKey>& c) {
    c.name("engine.input.keyboard.PxKey").parent<rt::Object>();
    c.constant("ANY", ANY);
    c.constant("NONE", NONE);
#define PX_KEY_REFLECT(name, code) c.constant(#name, code);
    PX_KEY_LIST(PX_KEY_REFLECT)
#undef PX_KEY_REFLECT
    c.staticFunction("fromString", [](std::string name) { return PxKey::fromString(name); });
    c.staticFunction("toString", [](int32_t code) -> rt::Dynamic {
        auto name = PxKey::toString(code);
        return name ? rt::Dynamic(*name) : rt::Dynamic();
    });
}
