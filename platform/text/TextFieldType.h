#pragma once
// Whether a text field takes typed input. Only DYNAMIC fields are laid out and drawn here;
// typing, caret and selection are handled by the engine's own input text.

#include <optional>
#include <string_view>

namespace platform {

enum class TextFieldType : int { DYNAMIC = 0, INPUT = 1 };

std::string_view textFieldTypeName(TextFieldType type);  // "dynamic", "input"
std::optional<TextFieldType> textFieldTypeFromName(std::string_view name);

} // namespace platform
