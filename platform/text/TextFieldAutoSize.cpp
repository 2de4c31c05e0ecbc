/*
 * Converts automatic sizing modes to and from their lower-case names by scanning one shared table,
 * and range-checks raw numbers before turning them into modes.
 */
#include "platform/text/TextFieldAutoSize.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array kTextFieldAutoSizeNames{
    std::pair{TextFieldAutoSize::CENTER, std::string_view("center")},
    std::pair{TextFieldAutoSize::LEFT, std::string_view("left")},
    std::pair{TextFieldAutoSize::NONE, std::string_view("none")},
    std::pair{TextFieldAutoSize::RIGHT, std::string_view("right")},
};
} // namespace

std::string_view textFieldAutoSizeName(TextFieldAutoSize value) {
    for (const auto& [v, n] : kTextFieldAutoSizeNames)
        if (v == value) return n;
    return {};
}

std::optional<TextFieldAutoSize> textFieldAutoSizeFromName(std::string_view name) {
    for (const auto& [v, n] : kTextFieldAutoSizeNames)
        if (n == name) return v;
    return std::nullopt;
}

std::optional<TextFieldAutoSize> textFieldAutoSizeFromInt(int value) {
    // The bounds are the lowest and highest enumerators, so 2 gives NONE while -1 and 4 give
    // nothing; a mode added after RIGHT needs a higher bound.
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<TextFieldAutoSize>(value);
}

} // namespace platform
