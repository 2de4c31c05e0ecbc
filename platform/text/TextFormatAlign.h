#pragma once
// Horizontal alignment of a paragraph in a text field. START and END lay out as LEFT and RIGHT
// (left-to-right text only).

#include <optional>
#include <string_view>

namespace platform {

enum class TextFormatAlign : int { CENTER = 0, END = 1, JUSTIFY = 2, LEFT = 3, RIGHT = 4, START = 5 };

// "center", "end", "justify", "left", "right", "start".
std::string_view textFormatAlignName(TextFormatAlign align);
// Parses a name as textFormatAlignName writes it; nothing for any other text.
std::optional<TextFormatAlign> textFormatAlignFromName(std::string_view name);

} // namespace platform
