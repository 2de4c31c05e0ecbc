/*
 * Assembles the closed row of a drop-down from a box, a button and a text, filling in default
 * parts for those not given. The constructor sizes the button from the box, then stretches its hit
 * area over the row while shifting its picture back to the right end. The parts are placed first
 * and added to the group last.
 */
#include "engine/addons/ui/PxUIDropDownHeader.h"

#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"

#include <cmath>

RT_REGISTER_CLASS(pxui::PxUIDropDownHeader)

namespace pxui {

PxUIDropDownHeader::PxUIDropDownHeader(int32_t width, PxSpritePtr bg, std::shared_ptr<PxUIText> label,
                                       PxUISpriteButtonPtr btn)
    : PxUIGroup(0, 0), background(std::move(bg)), text(std::move(label)), button(std::move(btn)) {
    if (!background) {
        // Called for its side effect: it puts the box in the bitmap cache, where the sprite below
        // finds it by key.
        PxUIDefaultImages::get(PxUIAssets::IMG_BOX);
        background = std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_BOX)),
                                                        platform::Rectangle{0, 0, double(width), 20},
                                                        std::vector<int32_t>{1, 1, 14, 14});
    }
    if (!button) {
        PxUIDefaultImages::get(PxUIAssets::IMG_DROPDOWN);
        auto mark = std::make_shared<PxSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_DROPDOWN)));
        button = PxUISpriteButton::make(0, 0, mark);
        button->loadGraphicSlice9(std::vector<std::string>{PxUIAssets::IMG_BUTTON_THIN}, 80, 20,
                                  std::vector<std::optional<std::vector<int32_t>>>{std::vector<int32_t>{6, 6, 11, 11}},
                                  PxUI9SliceSprite::TILE_NONE, -1, false, 18, 18);
    }
    // The square image and the mark stay at the right end; the whole row takes the clicks.
    const double side = background->get_height();
    // The picture is made square while the button is still small; the steps below widen only the
    // area that takes the pointer.
    button->resize(side, side);
    button->set_x(background->x + background->get_width() - button->get_width());
    button->set_width(width);
    // With a width of 120 and a frame 20 wide, the offset drops by 100, which moves the picture
    // back to the right end of the widened button.
    button->offset->x -= width - button->get_frameWidth();
    // This is the header's own offset, not the button's.
    button->set_x(offset->x);
    // The down-mark is the button's label, so it needs the same shift to stay on the square.
    if (button->label) button->label->offset->x += button->offset->x;
    if (!text) text = std::make_shared<PxUIText>(0, 0, std::trunc(background->get_width()), std::string(""));
    // Position and colour are set on a text passed in by the caller too, not just on the default
    // one.
    text->setPosition(2, 4);
    text->set_color(static_cast<int32_t>(0xFF000000u));
    // Added from back to front, so the text comes last, over the box and the button.
    add(background);
    add(button);
    add(text);
}

void PxUIDropDownHeader::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // The three parts are members: the group destroys each once.
    PxUIGroup::destroy();
    background = nullptr;
    text = nullptr;
    button = nullptr;
}

void PxUIDropDownHeader::describe(rt::ClassBuilder<PxUIDropDownHeader>& c) {
    c.name("engine.addons.ui.PxUIDropDownHeader").parent<PxUIGroup>();
    c.field("background", &PxUIDropDownHeader::background);
    c.field("text", &PxUIDropDownHeader::text);
    c.field("button", &PxUIDropDownHeader::button);
}

}  // namespace pxui
