/*
 * Maps alignment names to the platform's alignment values and back, answering left for a missing
 * or unrecognised input.
 */
#include "engine/text/PxTextAlign.h"

using platform::TextFormatAlign;

TextFormatAlign PxTextAlign::toOpenFL(std::optional<std::string_view> align) {
    if (!align) return TextFormatAlign::LEFT;
    // Matching is exact, so a name in another letter case falls through to left.
    if (*align == CENTER) return TextFormatAlign::CENTER;
    if (*align == JUSTIFY) return TextFormatAlign::JUSTIFY;
    if (*align == RIGHT) return TextFormatAlign::RIGHT;
    return TextFormatAlign::LEFT;
}

std::string PxTextAlign::fromOpenFL(std::optional<TextFormatAlign> align) {
    if (!align) return LEFT;
    switch (*align) {
        case TextFormatAlign::CENTER: return CENTER;
        case TextFormatAlign::JUSTIFY: return JUSTIFY;
        case TextFormatAlign::RIGHT: return RIGHT;
        default: return LEFT;
    }
}
