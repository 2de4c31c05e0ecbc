#pragma once
// How glyphs and lines snap to the pixel grid. NONE leaves outlines unhinted and line positions
// fractional; PIXEL and SUBPIXEL hint the outlines and place lines on whole pixels.

#include <optional>
#include <string_view>

namespace platform {

enum class GridFitType : int { NONE = 0, PIXEL = 1, SUBPIXEL = 2 };

std::string_view gridFitTypeName(GridFitType type);  // "none", "pixel", "subpixel"
std::optional<GridFitType> gridFitTypeFromName(std::string_view name);

} // namespace platform
