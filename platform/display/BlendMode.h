#pragma once
// How a drawn pixel combines with the pixel below it. The numbers are the values scripts and
// saved data use, so they must not change.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class BlendMode : int {
    ADD = 0,
    ALPHA = 1,
    DARKEN = 2,
    DIFFERENCE = 3,
    ERASE = 4,
    HARDLIGHT = 5,
    INVERT = 6,
    LAYER = 7,
    LIGHTEN = 8,
    MULTIPLY = 9,
    NORMAL = 10,
    OVERLAY = 11,
    SCREEN = 12,
    SHADER = 13,
    SUBTRACT = 14,
};

// Lower-case names: "add", "alpha", ..., "subtract".
std::string_view blendModeName(BlendMode mode);
// Parses a lower-case name as written by blendModeName; nothing for an unknown name.
std::optional<BlendMode> blendModeFromName(std::string_view name);
// Maps a numeric value to a mode; nothing when outside 0..14.
std::optional<BlendMode> blendModeFromInt(int value);

} // namespace platform
