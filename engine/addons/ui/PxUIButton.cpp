#include "engine/addons/ui/PxUIButton.h"

#include "engine/addons/ui/BorderDef.h"

#include <cmath>

RT_REGISTER_CLASS(PxUIButton)

PxUIButton::PxUIButton(double x, double y, std::optional<std::string> text, std::function<void()> onClick,
                       bool loadDefaultGraphics, bool blank, int32_t color)
    : PxUITypedButton<PxUIText>(x, y, std::move(onClick)), _initialText(std::move(text)),
      _loadDefault(loadDefaultGraphics), _blank(blank), _initialColor(color) {}

void PxUIButton::initButton() {
    PxUITypedButtonBase::initButton();
    set_color(_initialColor);
    if (_initialText) {
        set_label(std::make_shared<PxUIText>(0, 0, 80, *_initialText, 8));
        label->setFormat(std::nullopt, 8, 0x333333, std::string("center"), PxTextBorderStyle::NONE);
    }
    _initialText.reset();
    if (_blank) _no_graphic = true;
    if (_loadDefault) resize(get_width(), get_height());
    else doResize(get_width(), get_height(), _blank);
}

void PxUIButton::resetHelpers() {
    PxUITypedButton<PxUIText>::resetHelpers();
    if (!label) return;
    const auto w = static_cast<int32_t>(std::trunc(get_width()));
    label->frameWidth = w;
    label->set_width(w);
    label->set_fieldWidth(w);
    label->set_size(label->get_size());
}

void PxUIButton::applyStyle(const std::shared_ptr<ButtonLabelStyle>& plain,
                            const std::shared_ptr<ButtonLabelStyle>& whenToggled) {
    const auto& style = toggled ? whenToggled : plain;
    if (!label || !style) return;
    label->set_color(style->color.value_or(0));
    if (style->border) {
        label->set_borderStyle(style->border->style);
        label->set_borderColor(style->border->color);
        label->set_borderSize(style->border->size);
        label->set_borderQuality(style->border->quality);
    }
}

void PxUIButton::onUpHandler() {
    PxUITypedButtonBase::onUpHandler();
    applyStyle(up_style, up_toggle_style);
}

void PxUIButton::onDownHandler() {
    PxUITypedButtonBase::onDownHandler();
    applyStyle(down_style, down_toggle_style);
}

void PxUIButton::onOverHandler() {
    PxUITypedButtonBase::onOverHandler();
    applyStyle(over_style, over_toggle_style);
}

void PxUIButton::onOutHandler() {
    PxUITypedButtonBase::onOutHandler();
    applyStyle(up_style, up_toggle_style);
}

void PxUIButton::copyStyle(const PxUITypedButtonBase& other) {
    PxUITypedButtonBase::copyStyle(other);
    const auto* b = dynamic_cast<const PxUIButton*>(&other);
    if (!b) return;
    up_style = b->up_style;
    over_style = b->over_style;
    down_style = b->down_style;
    up_toggle_style = b->up_toggle_style;
    over_toggle_style = b->over_toggle_style;
    down_toggle_style = b->down_toggle_style;
    if (label && b->label)
        label->setFormat(std::nullopt, b->label->get_size(), b->label->color, b->label->get_alignment(),
                         b->label->borderStyle, b->label->borderColor);
}

std::shared_ptr<PxUIText> PxUIButton::setLabelFormat(std::optional<std::string> font, int32_t size, int32_t color,
                                                     std::optional<std::string> align,
                                                     std::optional<PxTextBorderStyle> border, int32_t borderColor,
                                                     bool embedded) {
    if (!label) return nullptr;
    label->setFormat(std::move(font), size, color, std::move(align), border, borderColor, embedded);
    return label;
}

std::shared_ptr<PxUIButton> PxUIButton::cloneButton() const {
    std::optional<std::string> text;
    if (label) text = label->get_text();
    auto copy = make(0, 0, text, onUp ? onUp->callback : nullptr, false);
    copy->copyGraphic(*this);
    if (!_slice9_arrays || !_slice9_assets) copy->resize(get_width(), get_height());
    copy->copyStyle(*this);
    return copy;
}

void PxUIButton::describe(rt::ClassBuilder<PxUIButton>& c) {
    c.name("engine.addons.ui.PxUIButton").parent<PxUITypedButtonBase>();
    c.factory({"x", "y", "label"}, [](std::span<const rt::Dynamic> a) {
        const double x = a.size() > 0 && !a[0].isNull() ? a[0].asFloat() : 0;
        const double y = a.size() > 1 && !a[1].isNull() ? a[1].asFloat() : 0;
        std::optional<std::string> text;
        if (a.size() > 2 && !a[2].isNull()) text = a[2].toString();
        return PxUIButton::make(x, y, text);
    });
    c.method("getLabel", &PxUIButton::getLabel);
}
