/*
 * Assembles a drop-down header from a background, a button and a text, making a default for each
 * part the caller leaves null. The constructor sizes the button from the background's height, then
 * widens its hit box while keeping its picture at the right end. The order of those steps matters,
 * since each reads sizes set by the one before.
 */
#include "source/editors/PxUIDropDownHeader.h"

#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "engine/util/PxStringUtil.h"
#include "source/editors/DropDownButton.h"

RT_REGISTER_CLASS(PxUIDropDownHeader)

PxUIDropDownHeader::PxUIDropDownHeader(int32_t width, PxSpritePtr bg, std::shared_ptr<PxUIText> label,
                                       std::shared_ptr<DropDownButton> btn)
    : PxUIGroup(0, 0), background(std::move(bg)), text(std::move(label)), button(std::move(btn)) {
    // The toolkit's images are drawn when the content has none.
    for (const char* key : {PxUIAssets::IMG_BOX, PxUIAssets::IMG_DROPDOWN, PxUIAssets::IMG_BUTTON_THIN})
        PxUIDefaultImages::get(key);
    if (!background)
        background = std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_BOX)),
                                                         platform::Rectangle(0, 0, width, 20),
                                                         std::vector<int32_t>{1, 1, 14, 14});
    if (!button) {
        button = std::make_shared<DropDownButton>(0, 0, std::make_shared<PxSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_DROPDOWN))));
        // If the slice text does not parse, an empty slice list is passed on.
        const auto slice = PxStringUtil::toIntArray(std::string(PxUIAssets::SLICE9_BUTTON));
        button->loadGraphicSlice9({PxUIAssets::IMG_BUTTON_THIN}, 80, 20, {slice.value_or(std::vector<int32_t>{})}, 18, 18);
    }
    // The button becomes a square as high as the background. By default that is 20 by 20 in a
    // header 120 wide.
    const double side = background->get_height();
    button->resize(side, side);
    button->set_x(background->x + background->get_width() - button->get_width());
    // The hit box spans the header; the look stays at the right end.
    const double frameWidth = button->get_width();
    // This is the width argument, not the background's own width, so a caller who supplies a
    // background should pass the matching width.
    button->set_width(width);
    // For the default sizes the offset drops by 120 - 20 = 100, which draws the picture 100 pixels
    // further right than the hit box starts.
    button->offset->x -= width - frameWidth;
    button->set_x(offset->x);
    if (button->label) button->label->offset->x += button->offset->x;
    if (!text) text = std::make_shared<PxUIText>(0, 0, static_cast<int32_t>(background->get_width()));
    text->setPosition(2, 4);
    text->set_color(static_cast<int32_t>(0xFF000000u));
    add(background);
    add(button);
    add(text);
}

// The base runs while the fields still hold the parts. Afterwards all three are null and must not
// be used.
void PxUIDropDownHeader::destroy() {
    PxUIGroup::destroy();
    background = nullptr;
    text = nullptr;
    button = nullptr;
}

void PxUIDropDownHeader::describe(rt::ClassBuilder<PxUIDropDownHeader>& c) {
    c.name("PxUIDropDownHeader").parent<PxUIGroup>();
    // Missing arguments count as null, so the constructor makes those parts itself; a missing
    // width becomes 120.
    c.factory({"width", "background", "text", "button"}, [](std::span<const rt::Dynamic> args) {
        const auto arg = [&args](size_t i) { return i < args.size() ? args[i] : rt::Dynamic(); };
        return std::make_shared<PxUIDropDownHeader>(PxFactoryArgs::argOr(args, 0, 120), arg(1).asObject<PxSprite>(),
                                                    arg(2).asObject<PxUIText>(), arg(3).asObject<DropDownButton>());
    });
    c.field("background", &PxUIDropDownHeader::background);
    c.field("text", &PxUIDropDownHeader::text);
    c.field("button", &PxUIDropDownHeader::button);
}
