/*
 * Lays a stored label look over a text, part by part, skipping the parts that are null.
 */
#include "engine/addons/ui/ButtonLabelStyle.h"

#include "engine/text/PxText.h"

RT_REGISTER_CLASS(ButtonLabelStyle)

ButtonLabelStyle::ButtonLabelStyle(FontDefPtr f, std::optional<std::string> a, std::optional<int32_t> c,
                                   BorderDefPtr b)
    : font(std::move(f)), border(std::move(b)), color(c), align(std::move(a)) {}

// The font goes first because FontDef::applyPx() also passes a colour, an alignment and a border
// to setFormat(); applied later, it would replace the more specific parts.
void ButtonLabelStyle::apply(PxText& text) const {
    if (font) font->apply(nullptr, &text);
    if (border) border->apply(text);
    // This tests whether a colour is present, not its value, so colour 0 is still applied.
    if (color) text.set_color(*color);
    if (align) text.set_alignment(*align);
}

void ButtonLabelStyle::describe(rt::ClassBuilder<ButtonLabelStyle>& c) {
    c.name("engine.addons.ui.ButtonLabelStyle").parent<rt::Object>();
    c.constructor<FontDefPtr, std::optional<std::string>, std::optional<int32_t>, BorderDefPtr>(
        {"font", "align", "color", "border"}, {rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), rt::Dynamic()});
    c.field("font", &ButtonLabelStyle::font);
    c.field("border", &ButtonLabelStyle::border);
    c.field("color", &ButtonLabelStyle::color);
    c.field("align", &ButtonLabelStyle::align);
    c.method("apply", [](ButtonLabelStyle& s, std::shared_ptr<PxText> t) {
        if (t) s.apply(*t);
    });
}
