/*
 * Gives a typed button a text caption, built from text the constructor keeps until initButton
 * runs. A button made without text has no label until set_text supplies one, and both routes go
 * through initLabel. Once a label exists, resetHelpers refits it to the button's width.
 */
#include "engine/ui/PxButton.h"

#include <cmath>

RT_REGISTER_CLASS(PxButton)

PxButton::PxButton(double x, double y, std::optional<std::string> text, std::function<void()> onClick)
    : PxTypedButton<PxText>(x, y, std::move(onClick)), _initialText(std::move(text)) {}

void PxButton::initButton() {
    PxTypedButtonBase::initButton();
    // Must come before initLabel, which places the caption by the shifted offset: (0, 0) becomes
    // (-1, 3).
    for (auto& o : labelOffsets) o->set(o->x - 1, o->y + 3);
    initLabel(_initialText);
    _initialText.reset();
}

void PxButton::initLabel(const std::optional<std::string>& text) {
    if (!text) return;
    const auto& o = labelOffsets[static_cast<size_t>(NORMAL)];
    auto caption = std::make_shared<PxText>(x + o->x, y + o->y, 80, *text);
    set_label(caption);
    caption->setFormat(std::nullopt, 8, 0x333333, std::string("center"));
    // A status outside labelAlphas leaves the caption's alpha alone instead of indexing past the
    // end.
    if (status >= 0 && status < static_cast<int32_t>(labelAlphas.size()))
        caption->set_alpha(labelAlphas[static_cast<size_t>(status)]);
    caption->drawFrame(true);
}

void PxButton::resetHelpers() {
    PxTypedButton<PxText>::resetHelpers();
    if (!label) return;
    // Drops the fraction: a width of 80.9 gives a field of 80.
    const auto w = static_cast<int32_t>(std::trunc(width));
    label->frameWidth = w;
    label->set_fieldWidth(w);
    label->set_size(label->get_size());
}

std::optional<std::string> PxButton::get_text() const {
    if (!label) return std::nullopt;
    return label->get_text();
}

std::optional<std::string> PxButton::set_text(const std::optional<std::string>& value) {
    // Null creates no label here, but blanks an existing one without removing it.
    if (!label) initLabel(value);
    else label->set_text(value.value_or(""));
    return value;
}

void PxButton::describe(rt::ClassBuilder<PxButton>& c) {
    c.name("engine.ui.PxButton").parent<PxTypedButtonBase>();
    c.factory({"x", "y", "text"}, [](std::span<const rt::Dynamic> a) {
        const double x = a.size() > 0 && !a[0].isNull() ? a[0].asFloat() : 0;
        const double y = a.size() > 1 && !a[1].isNull() ? a[1].asFloat() : 0;
        std::optional<std::string> text;
        if (a.size() > 2 && !a[2].isNull()) text = a[2].toString();
        return PxButton::make(x, y, text);
    });
    c.property("text", &PxButton::get_text, &PxButton::set_text);
    c.method("initLabel", &PxButton::initLabel);
}
