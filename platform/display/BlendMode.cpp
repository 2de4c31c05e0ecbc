/*
 * Converts blend modes to and from their names and numbers through one table, which is indexed by
 * the numeric value of the mode.
 */
#include "platform/display/BlendMode.h"

#include <array>

namespace platform {

namespace {

// Entry i names the mode with value i, so kNames[10] is "normal"; its order and length must follow
// the enum.
constexpr std::array<std::string_view, 15> kNames = {
    "add", "alpha", "darken", "difference", "erase", "hardlight", "invert", "layer",
    "lighten", "multiply", "normal", "overlay", "screen", "shader", "subtract",
};

} // namespace

std::string_view blendModeName(BlendMode mode) {
    int i = static_cast<int>(mode);
    return (i >= 0 && i < int(kNames.size())) ? kNames[i] : std::string_view("normal");
}

std::optional<BlendMode> blendModeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<BlendMode>(i);
    return std::nullopt;
}

std::optional<BlendMode> blendModeFromInt(int value) {
    if (value < 0 || value >= int(kNames.size())) return std::nullopt;
    return static_cast<BlendMode>(value);
}

} // namespace platform
