#pragma once
// Glyph smoothing requested by a text field. Both kinds draw greyscale-smoothed glyphs here.

#include <optional>
#include <string_view>

namespace platform {

enum class AntiAliasType : int { ADVANCED = 0, NORMAL = 1 };

std::string_view antiAliasTypeName(AntiAliasType type);  // "advanced", "normal"
std::optional<AntiAliasType> antiAliasTypeFromName(std::string_view name);

} // namespace platform
