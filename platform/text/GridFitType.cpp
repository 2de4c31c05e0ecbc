/*
 * Converts grid-fitting modes to names and back through one table; names match exactly, case
 * included, an unknown name gives nullopt and a value outside the table gives an empty view.
 */
#include "platform/text/GridFitType.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array kGridFitTypeNames{
    std::pair{GridFitType::NONE, std::string_view("none")},
    std::pair{GridFitType::PIXEL, std::string_view("pixel")},
    std::pair{GridFitType::SUBPIXEL, std::string_view("subpixel")},
};
} // namespace

std::string_view gridFitTypeName(GridFitType value) {
    for (const auto& [v, n] : kGridFitTypeNames)
        if (v == value) return n;
    return {};
}

std::optional<GridFitType> gridFitTypeFromName(std::string_view name) {
    for (const auto& [v, n] : kGridFitTypeNames)
        if (n == name) return v;
    return std::nullopt;
}

} // namespace platform
