#pragma once
// Small helpers the play state's song loop shares between its files: names of the current
// animation and song without copies, lane checks for numbers that come from charts and scripts,
// and numbers read from loosely typed values.

#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "runtime/Dynamic.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace playloop {

// The current animation's name, empty without one; a view, so the per-frame checks copy nothing.
inline std::string_view animName(const PxSprite& sprite) {
    if (!sprite.animation) return {};
    const auto& anim = sprite.animation->get_curAnim();
    if (!anim || !anim->name) return {};
    return *anim->name;
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

inline bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A lane index usable on the four-lane tables, or -1 for anything a chart or script may bring.
inline int32_t laneOf(int64_t value, int32_t lanes = 4) {
    return value >= 0 && value < lanes ? static_cast<int32_t>(value) : -1;
}

// Whether a song name reads as the given path name (lower case, spaces as "-") without building
// the path: the check runs on every opponent hit.
inline bool songPathIs(const rt::Dynamic& song, std::string_view path) {
    if (!song.isString()) return false;
    const std::string& name = song.asString();
    if (name.size() != path.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        if (c != path[i]) return false;
    }
    return true;
}

// A text that may be missing as a value: null when missing.
inline rt::Dynamic textOrNull(const std::optional<std::string>& text) {
    return text ? rt::Dynamic(*text) : rt::Dynamic();
}

// Element i of an array value as a number, `fallback` when missing or not a number.
inline double numberAt(const rt::Dynamic& array, std::size_t i, double fallback = 0) {
    if (!array.isArray()) return fallback;
    const rt::Dynamic v = array.at(i);
    return v.isNumber() ? v.asFloat() : fallback;
}

}  // namespace playloop
