/*
 * Builds a text format in which only the given colour, bold and italic are set, and exposes it to
 * reflection.
 */
#include "engine/text/PxTextFormat.h"

RT_REGISTER_CLASS(PxTextFormat)

PxTextFormat::PxTextFormat(std::optional<int32_t> fontColor, std::optional<bool> bold, std::optional<bool> italic,
                           std::optional<int32_t> borderColor)
    : borderColor(borderColor.value_or(0)) {
    // The mask drops the alpha byte: 0xFF112233 is stored as 0x112233.
    if (fontColor) format.color = static_cast<uint32_t>(*fontColor) & 0xFFFFFFu;
    format.bold = bold;
    format.italic = italic;
}

int32_t PxTextFormat::set_leading(int32_t value) {
    // Both copies must change together, because the getter reads leading_ while the text format
    // carries its own value.
    leading_ = value;
    format.leading = value;
    return value;
}

void PxTextFormat::describe(rt::ClassBuilder<PxTextFormat>& c) {
    c.name("engine.text.PxTextFormat").parent<rt::Object>();
    c.constructor<std::optional<int32_t>, std::optional<bool>, std::optional<bool>, std::optional<int32_t>>(
        {"FontColor", "Bold", "Italic", "BorderColor"}, {rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), rt::Dynamic()});
    c.property("leading", &PxTextFormat::get_leading, &PxTextFormat::set_leading);
    c.field("borderColor", &PxTextFormat::borderColor);
}
