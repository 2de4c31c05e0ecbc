/*
 * Implements a text button in two phases: the constructor stores its arguments, and initButton
 * later builds the label and the skin from them. After that the mouse handlers let the base class
 * change state and then restyle the label to match. Icons are stamped into a private copy of the
 * skin's bitmap, with the earlier pixels kept so that they can be put back. Cloning creates a bare
 * button and copies graphic, size and style onto it, in that order.
 */
#include "engine/addons/ui/PxUIButton.h"

#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/PxAssets.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"

#include <algorithm>

#include <cmath>

RT_REGISTER_CLASS(PxUIButton)

PxUIButton::PxUIButton(double x, double y, std::optional<std::string> text, std::function<void()> onClick,
                       bool loadDefaultGraphics, bool blank, int32_t color)
    : PxUITypedButton<PxUIText>(x, y, std::move(onClick)), _initialText(std::move(text)),
      _loadDefault(loadDefaultGraphics), _blank(blank), _initialColor(color) {}

// Kept out of the constructor because it makes virtual calls, which inside a constructor would not
// reach a derived class.
void PxUIButton::initButton() {
    PxUITypedButtonBase::initButton();
    set_color(_initialColor);
    // An empty string still makes a label; without a text the label stays null, which is why the
    // other methods test it.
    if (_initialText) {
        set_label(std::make_shared<PxUIText>(0, 0, 80, *_initialText, 8));
        label->setFormat(std::nullopt, 8, 0x333333, std::string("center"), PxTextBorderStyle::NONE);
    }
    // The text is used up here, so a repeated call would not replace the label with a new one.
    _initialText.reset();
    if (_blank) _no_graphic = true;
    // A button with the default skin goes through resize; the others go straight to doResize with
    // the blank flag.
    if (_loadDefault) resize(get_width(), get_height());
    else doResize(get_width(), get_height(), _blank);
}

void PxUIButton::resetHelpers() {
    PxUITypedButton<PxUIText>::resetHelpers();
    if (!label) return;
    // Whole pixels: a button 80.9 wide gives a label 80 wide.
    const auto w = static_cast<int32_t>(std::trunc(get_width()));
    label->frameWidth = w;
    label->set_width(w);
    label->set_fieldWidth(w);
    // Assigns the size it already has, so the call matters for what the setter does, not for the
    // value.
    label->set_size(label->get_size());
}

// Picks one of the two styles by the toggle state. A null style leaves the label's look alone; a
// style without a colour sets 0, and one without a border keeps the present border.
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
    // The base handler comes first in all four handlers, so that a label style, where there is
    // one, has the last word on the label.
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
    // There is no separate "out" style: when the pointer leaves, the label goes back to its
    // resting look.
    applyStyle(up_style, up_toggle_style);
}

void PxUIButton::copyStyle(const PxUITypedButtonBase& other) {
    PxUITypedButtonBase::copyStyle(other);
    // Label styles exist only on this class, so with any other kind of button just the base part
    // is copied.
    const auto* b = dynamic_cast<const PxUIButton*>(&other);
    if (!b) return;
    // The pointers are shared, not cloned: editing a style object through one button also changes
    // what the other applies at its next state change.
    up_style = b->up_style;
    over_style = b->over_style;
    down_style = b->down_style;
    up_toggle_style = b->up_toggle_style;
    over_toggle_style = b->over_toggle_style;
    down_toggle_style = b->down_toggle_style;
    if (!label || !b->label) return;
    // A substring test on the font name: a label whose font does not contain the default name has
    // its whole font definition copied, while the default font takes the shorter route below,
    // which leaves the font argument unset.
    if (b->label->get_font().find(PxAssets::FONT_DEFAULT) == std::string::npos) {
        FontDef::copyFromPxText(*b->label)->apply(nullptr, label.get());
        return;
    }
    label->setFormat(std::nullopt, b->label->get_size(), b->label->color, b->label->get_alignment(),
                     b->label->borderStyle, b->label->borderColor, true);
    if (b->label->textField) b->label->textField->setEmbedFonts(true);
}

void PxUIButton::addIcon(const PxSpritePtr& icon, int32_t x, int32_t y, bool center) {
    if (!icon || !graphic || !graphic->bitmap || !graphic->bitmap->valid()) return;
    // Draws the icon's current frame first, so that framePixels holds what is about to be stamped.
    icon->drawFrame();
    const BitmapDataPtr pixels = icon->framePixels;
    if (!pixels || !pixels->valid()) return;
    // A clone taken before anything is stamped; removeIcon restores from it.
    _noIconGraphicsBkup = graphic->bitmap->clone();
    // Skin key and icon key together name the result: "skin" and "star" give "skin,icon:star". A
    // missing key adds an empty part.
    const std::string key = graphic->key.value_or("") + ",icon:" +
                            (icon->graphic && icon->graphic->key ? *icon->graphic->key : std::string());
    const auto w = static_cast<int32_t>(std::trunc(get_width()));
    const auto h = static_cast<int32_t>(std::trunc(get_height()));
    if (w <= 0 || h <= 0) return;
    // Stamping goes into a clone, because other buttons may be drawing from the same skin bitmap.
    const PxGraphicPtr stamped = PxG::bitmap().add(PxGraphicAsset(graphic->bitmap->clone()), false, key);
    if (!stamped || !stamped->bitmap) return;
    loadGraphic(PxGraphicAsset(stamped), true, w, h);
    // Centring replaces the x and y that were passed in: an icon of 16 by 16 on a button of 80 by
    // 20 lands at 32, 2.
    if (center) {
        x = static_cast<int32_t>(std::trunc((get_width() - icon->get_width()) * 0.5));
        y = static_cast<int32_t>(std::trunc((get_height() - icon->get_height()) * 0.5));
    }
    platform::BitmapData& target = *stamped->bitmap;
    const int32_t iconH = pixels->height();
    // The button's states are stacked downwards in the bitmap, with frame k starting at row h * k.
    for (int32_t k = 0; k < numFrames; ++k) {
        // When there are fewer offsets than frames, the last one is reused: with three offsets,
        // frame 5 takes entry 2. A null entry moves nothing.
        const auto& offset = labelOffsets.empty() ? nullptr : labelOffsets[std::min<size_t>(k, labelOffsets.size() - 1)];
        const int32_t dx = x + (offset ? static_cast<int32_t>(std::trunc(offset->x)) : 0);
        const int32_t dy = y + h * k + (offset ? static_cast<int32_t>(std::trunc(offset->y)) : 0);
        // Kept inside frame k: an icon taller than the button must not spill into the next state.
        const int32_t top = std::max(0, h * k - dy);
        // Example: button height 20, icon height 30, y = -5, k = 1. Then dy is 15, top is 5 and
        // bottom is 25, so icon rows 5 to 24 fill bitmap rows 20 to 39, exactly frame 1.
        const int32_t bottom = std::min(iconH, h * (k + 1) - dy);
        if (bottom <= top) continue;
        target.copyPixels(*pixels, platform::Rectangle(0, top, pixels->width(), bottom - top),
                          platform::Point(dx, dy + top), nullptr, nullptr, true);
    }
    // The bitmap was changed in place, so the sprite has to be told to redraw its frame.
    dirty = true;
}

void PxUIButton::removeIcon() {
    if (!_noIconGraphicsBkup || !graphic || !graphic->bitmap) return;
    platform::BitmapData& target = *graphic->bitmap;
    // Cleared first, so that nothing of the stamped picture remains outside the area the backup
    // covers.
    target.fillRect(target.rect(), 0);
    target.copyPixels(*_noIconGraphicsBkup, _noIconGraphicsBkup->rect(), platform::Point(0, 0));
    dirty = true;
}

void PxUIButton::changeIcon(const PxSpritePtr& icon) {
    // Removal has to come first; otherwise the new icon would be drawn over the old one, and the
    // new backup would contain the old icon.
    removeIcon();
    addIcon(icon);
}

void PxUIButton::destroy() {
    // The backup is this button's own clone, so it is disposed of here before the base class takes
    // down the rest.
    if (_noIconGraphicsBkup) _noIconGraphicsBkup->dispose();
    _noIconGraphicsBkup.reset();
    PxUITypedButton<PxUIText>::destroy();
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
    // Made without the default skin, since the graphic is copied next. The copy starts at 0, 0 and
    // gets its own copy of the click function, or none if this button has no onUp.
    auto copy = make(0, 0, text, onUp ? onUp->callback : nullptr, false);
    copy->copyGraphic(*this);
    if (!_slice9_arrays || !_slice9_assets) copy->resize(get_width(), get_height());
    // Comes after the label exists, because label formatting is copied only when both buttons have
    // one.
    copy->copyStyle(*this);
    return copy;
}

void PxUIButton::describe(rt::ClassBuilder<PxUIButton>& c) {
    c.name("engine.addons.ui.PxUIButton").parent<PxUITypedButtonBase>();
    c.factory({"x", "y", "label"}, [](std::span<const rt::Dynamic> a) {
        // Missing or null arguments fall back to position 0 and no label, so a button can be
        // created by name with fewer than three arguments.
        const double x = a.size() > 0 && !a[0].isNull() ? a[0].asFloat() : 0;
        const double y = a.size() > 1 && !a[1].isNull() ? a[1].asFloat() : 0;
        std::optional<std::string> text;
        if (a.size() > 2 && !a[2].isNull()) text = a[2].toString();
        return PxUIButton::make(x, y, text);
    });
    c.method("getLabel", &PxUIButton::getLabel);
}
