/*
 * Translates between smoothing kinds and their names through one table, so both directions always
 * agree. Name matching is exact, including case.
 */
#include "platform/text/AntiAliasType.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array kAntiAliasTypeNames{
    std::pair{AntiAliasType::ADVANCED, std::string_view("advanced")},
    std::pair{AntiAliasType::NORMAL, std::string_view("normal")},
};
} // namespace

std::string_view antiAliasTypeName(AntiAliasType value) {
    for (const auto& [v, n] : kAntiAliasTypeNames)
        if (v == value) return n;
    // An enum can hold a value outside the table; it gives an empty view.
    return {};
}

std::optional<AntiAliasType> antiAliasTypeFromName(std::string_view name) {
    for (const auto& [v, n] : kAntiAliasTypeNames)
        if (n == name) return v;
    return std::nullopt;
}

} // namespace platform
