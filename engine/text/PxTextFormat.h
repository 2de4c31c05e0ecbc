#pragma once
// The look of a run of characters in a text: colour, bold, italic and the colour of its border
// copies. Everything else stays unset, so applying it changes nothing else. One format may be
// shared by many ranges and texts.

#include "platform/text/TextFormat.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>

class PxTextFormat;
using PxTextFormatPtr = std::shared_ptr<PxTextFormat>;

class PxTextFormat : public rt::Object {
    RT_CLASS(PxTextFormat)

public:
    // Colours are ARGB; the font colour keeps only its RGB part.
    explicit PxTextFormat(std::optional<int32_t> fontColor = std::nullopt, std::optional<bool> bold = std::nullopt,
                          std::optional<bool> italic = std::nullopt, std::optional<int32_t> borderColor = std::nullopt);

    int32_t get_leading() const { return leading_; }
    int32_t set_leading(int32_t value);

    int32_t borderColor = 0;
    platform::TextFormat format;

private:
    int32_t leading_ = 0;
};
