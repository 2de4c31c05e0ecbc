#include "source/editors/DropDownButton.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"

#include <algorithm>

RT_REGISTER_CLASS(DropDownButton)

DropDownButton::DropDownButton(double x, double y, PxSpritePtr labelSprite) : PxSprite(x, y), label(std::move(labelSprite)) {
    for (int i = 0; i < 3; ++i) labelOffsets.push_back(std::make_shared<PxPoint>(0, 0));
}

std::shared_ptr<DropDownButton> DropDownButton::withText(double x, double y, const std::string& text) {
    auto button = std::make_shared<DropDownButton>(x, y, std::make_shared<PxUIText>(0, 0, 80, text));
    button->textLabel()->set_alignment("center");
    return button;
}

std::shared_ptr<PxUIText> DropDownButton::textLabel() const { return std::dynamic_pointer_cast<PxUIText>(label); }

std::string DropDownButton::labelText() const {
    const auto text = textLabel();
    return text ? text->get_text() : std::string();
}

void DropDownButton::setLabelText(const std::string& text) {
    if (const auto t = textLabel()) t->set_text(text);
}

void DropDownButton::loadGraphicSlice9(const std::vector<std::string>& images, int32_t w, int32_t h,
                                       const std::vector<std::vector<int32_t>>& slices, int32_t, int32_t) {
    // One image stands for all three looks.
    images_ = images;
    while (!images_.empty() && images_.size() < 3) images_.push_back(images_.back());
    slices_ = slices;
    resize(w, h);
}

void DropDownButton::paintLooks() {
    for (const auto& look : looks_) look->destroy();
    looks_.clear();
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    for (size_t i = 0; i < images_.size(); ++i) {
        const auto slice = slices_.empty() ? PxUI9SliceSprite::Slices() : PxUI9SliceSprite::Slices(slices_[std::min(i, slices_.size() - 1)]);
        looks_.push_back(std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(images_[i]), platform::Rectangle(0, 0, w, h), slice));
    }
}

void DropDownButton::resize(double w, double h) {
    set_width(w);
    set_height(h);
    paintLooks();
}

void DropDownButton::autoCenterLabel() {
    if (!label) return;
    // Measured as it is shown, as wide as the button: measured narrower, a long label wraps
    // there, counts two lines high and sits at the row's top.
    if (const auto text = textLabel()) {
        const bool wrap = text->get_wordWrap();  // a new field width turns wrapping on
        text->set_fieldWidth(width);
        text->set_wordWrap(wrap);
    }
    const double dy = (height - label->get_height()) / 2;
    for (const auto& o : labelOffsets) o->set(0, dy);
}

void DropDownButton::update(double elapsed) {
    PxSprite::update(elapsed);
    if (label) label->update(elapsed);
    if (skipButtonUpdate || !PxG::mouse) return;
    if (!visible) {
        // A hidden button (a closed list's row) never takes the pointer, and a press begun
        // before it was hidden does not click once it shows again.
        status = NORMAL;
        pressedHere_ = false;
        return;
    }
    const bool over = PxG::mouse->overlaps(selfSprite());
    if (over && PxG::mouse->get_justPressed()) pressedHere_ = true;
    const bool released = PxG::mouse->get_justReleased();
    status = over ? (PxG::mouse->get_pressed() && pressedHere_ ? PRESSED : HIGHLIGHT) : NORMAL;
    if (released) {
        const bool fire = over && pressedHere_;
        pressedHere_ = false;
        if (fire && onUp) onUp();
    }
}

void DropDownButton::draw() {
    const size_t look = std::min<size_t>(static_cast<size_t>(status), looks_.empty() ? 0 : looks_.size() - 1);
    if (!looks_.empty()) {
        const auto& l = looks_[look];
        // The looks and the label are drawn in the button's place: on a toolkit panel fixed to
        // the screen they must not move with the camera.
        l->set_cameras(get_cameras());
        l->scrollFactor->set(scrollFactor->x, scrollFactor->y);
        l->setPosition(x - offset->x, y - offset->y);
        l->draw();
    }
    if (label) {
        const auto& o = labelOffsets[std::min<size_t>(static_cast<size_t>(status), 2)];
        label->set_cameras(get_cameras());
        label->scrollFactor->set(scrollFactor->x, scrollFactor->y);
        label->setPosition(x + o->x, y + o->y);
        if (textLabel()) label->set_color(status == NORMAL ? up_color : (status == HIGHLIGHT ? over_color : down_color));
        if (label->visible) label->draw();
    }
}

void DropDownButton::destroy() {
    for (const auto& look : looks_) look->destroy();
    looks_.clear();
    if (label) label->destroy();
    label = nullptr;
    onUp = nullptr;
    PxSprite::destroy();
}

void DropDownButton::describe(rt::ClassBuilder<DropDownButton>& c) {
    c.name("DropDownButton").parent<PxSprite>();
    c.field("name", &DropDownButton::name);
    c.field("broadcastToPxUI", &DropDownButton::broadcastToPxUI);
    c.field("skipButtonUpdate", &DropDownButton::skipButtonUpdate);
    c.field("label", &DropDownButton::label);
    c.field("status", &DropDownButton::status);
    c.method("resize", &DropDownButton::resize);
    c.method("autoCenterLabel", &DropDownButton::autoCenterLabel);
}
