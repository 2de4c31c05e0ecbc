#pragma once
// The look of a run of characters: font, size, colour, style, and the paragraph settings.
// Every member may be unset (nullopt); applying a format changes only the members it sets, and a
// format read back from a range leaves unset what differs inside that range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/TextFormatAlign.h"

namespace platform {

class TextFormat {
public:
    std::optional<TextFormatAlign> align;
    std::optional<int> blockIndent;
    std::optional<bool> bold;
    std::optional<bool> bullet;
    std::optional<uint32_t> color;  // 0xRRGGBB
    std::optional<std::string> font;
    std::optional<int> indent;
    std::optional<bool> italic;
    std::optional<bool> kerning;
    std::optional<int> leading;
    std::optional<int> leftMargin;
    std::optional<double> letterSpacing;
    std::optional<int> rightMargin;
    std::optional<double> size;  // pixels
    std::optional<std::vector<int>> tabStops;
    std::optional<std::string> target;
    std::optional<bool> underline;
    std::optional<std::string> url;

    TextFormat() = default;
    explicit TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
                        std::optional<uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
                        std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
                        std::optional<std::string> url = std::nullopt,
                        std::optional<std::string> target = std::nullopt,
                        std::optional<TextFormatAlign> align = std::nullopt,
                        std::optional<int> leftMargin = std::nullopt, std::optional<int> rightMargin = std::nullopt,
                        std::optional<int> indent = std::nullopt, std::optional<int> leading = std::nullopt);

    // Sets every member that `other` sets; leaves the rest.
    void merge(const TextFormat& other);
    // True when merge(other) would change a member: the field skips re-applying what is there.
    bool mergeChanges(const TextFormat& other) const;
    // Unsets every member whose value differs from `other`'s (used to read a range's common format).
    void intersect(const TextFormat& other);
    // True when no member is set.
    bool empty() const;
    // The members that are set, e.g. "{font: Sans, size: 8, color: 0xFFFFFF}".
    std::string toString() const;

    bool operator==(const TextFormat&) const = default;
};

} // namespace platform
