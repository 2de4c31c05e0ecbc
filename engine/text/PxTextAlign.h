#pragma once
// A text's horizontal alignment as the engine names it, and its mapping onto the text field's.

#include "platform/text/TextFormatAlign.h"

#include <optional>
#include <string>
#include <string_view>

class PxTextAlign {
public:
    PxTextAlign() = delete;

    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";

    // Any text other than "center", "right" and "justify" (and no text) is left.
    static platform::TextFormatAlign toOpenFL(std::optional<std::string_view> align);
    // START, END and unset read as left.
    static std::string fromOpenFL(std::optional<platform::TextFormatAlign> align);
};
