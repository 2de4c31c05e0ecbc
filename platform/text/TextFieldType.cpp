/*
 * Converts field types to and from their names through one table, so both directions agree.
 */
#include "platform/text/TextFieldType.h"

#include <array>
#include <utility>

namespace platform {

namespace {
constexpr std::array kTextFieldTypeNames{
    std::pair{TextFieldType::DYNAMIC, std::string_view("dynamic")},
    std::pair{TextFieldType::INPUT, std::string_view("input")},
};
} // namespace

std::string_view textFieldTypeName(TextFieldType value) {
    for (const auto& [v, n] : kTextFieldTypeNames)
        if (v == value) return n;
    return {};
}

std::optional<TextFieldType> textFieldTypeFromName(std::string_view name) {
    // The comparison is exact, case included: "input" gives INPUT, while "Input" or an empty name
    // gives nothing.
    for (const auto& [v, n] : kTextFieldTypeNames)
        if (n == name) return v;
    return std::nullopt;
}

} // namespace platform
