/*
 * Converts alignment values to their lowercase names and back through one shared table, so the two
 * directions cannot disagree.
 */
#include "platform/text/TextFormatAlign.h"

#include <array>
#include <utility>

namespace platform {

namespace {
// A new enumerator needs a row here; without one its name comes back empty and its text does not
// parse.
constexpr std::array kTextFormatAlignNames{
    std::pair{TextFormatAlign::CENTER, std::string_view("center")},
    std::pair{TextFormatAlign::END, std::string_view("end")},
    std::pair{TextFormatAlign::JUSTIFY, std::string_view("justify")},
    std::pair{TextFormatAlign::LEFT, std::string_view("left")},
    std::pair{TextFormatAlign::RIGHT, std::string_view("right")},
    std::pair{TextFormatAlign::START, std::string_view("start")},
};
} // namespace

std::string_view textFormatAlignName(TextFormatAlign value) {
    for (const auto& [v, n] : kTextFormatAlignNames)
        if (v == value) return n;
    return {};
}

// The match is exact and case-sensitive: "left" gives LEFT, "Left" gives nullopt.
std::optional<TextFormatAlign> textFormatAlignFromName(std::string_view name) {
    for (const auto& [v, n] : kTextFormatAlignNames)
        if (n == name) return v;
    return std::nullopt;
}

} // namespace platform
