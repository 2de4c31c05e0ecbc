#pragma once
// How a text field resizes itself to its text. The numbers are the values callers pass, so they
// must not change.

#include <optional>
#include <string_view>

namespace platform {

enum class TextFieldAutoSize : int { CENTER = 0, LEFT = 1, NONE = 2, RIGHT = 3 };

// "center", "left", "none", "right".
std::string_view textFieldAutoSizeName(TextFieldAutoSize mode);
std::optional<TextFieldAutoSize> textFieldAutoSizeFromName(std::string_view name);
// Maps a numeric value to a mode; nothing when outside 0..3.
std::optional<TextFieldAutoSize> textFieldAutoSizeFromInt(int value);

} // namespace platform
