// The layout container's loaders of widgets made of buttons: buttons, toggle buttons, check
// boxes, drop-down menus, radio groups, tab menus, input texts and numeric steppers, and the label
// styling they share. Each
// loader makes its widget at (0, 0); the element loading names, registers and places it.
#include "engine/addons/ui/PxUI.h"

#include "engine/addons/ui/CheckStyle.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIDropDownMenu.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIRadioGroup.h"
#include "engine/addons/ui/PxUIRegion.h"
#include "engine/addons/ui/PxUISprite.h"
#include "engine/addons/ui/PxUISpriteButton.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/U.h"
#include "engine/group/PxTypedSpriteGroup.h"
#include "engine/util/PxColor.h"
#include "engine/util/PxStringUtil.h"
#include "runtime/Error.h"

#include <algorithm>
#include <cmath>

namespace pxui_widget_loaders {

// The largest size a layout may give a button.
constexpr double kMaxButtonSide = 4096;

// Turns a layout measure into a whole pixel side from 0 to 4096, so 80.9 gives 80, -5 gives 0 and
// 5000 gives 4096. NaN and infinity must be caught first, because clamp lets NaN through and
// converting it to an integer is undefined.
int32_t buttonSide(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), 0.0, kMaxButtonSide));
}

// A label or button offset: whole pixels within the button limits, 0 for what is no number.
double offsetValue(double v) {
    if (!std::isfinite(v)) return 0;
    // Truncation goes toward zero, so -3.7 becomes -3 and not -4.
    return std::trunc(std::clamp(v, -kMaxButtonSide, kMaxButtonSide));
}

// The slot of a button's image list a state word fills; -1 for words that fill none.
int32_t stateSlot(const std::string& word) {
    // An empty word counts as the normal state, so a color or graphic element without a name
    // styles the button at rest.
    if (word.empty() || word == "inactive" || word == "normal" || word == "up") return 0;
    if (word == "active" || word == "highlight" || word == "hilight" || word == "hover" || word == "over") return 1;
    if (word == "down" || word == "pressed" || word == "pushed") return 2;
    return -1;
}

// Maps the tile attribute to a tiling mode. A plain "true" means both directions, and a word not
// listed here, "false" and the empty string included, means no tiling.
int32_t tileWord(const std::string& word) {
    if (word == "h" || word == "horizontal") return PxUI9SliceSprite::TILE_H;
    if (word == "v" || word == "vertical") return PxUI9SliceSprite::TILE_V;
    if (word == "all" || word == "both" || word == "hv" || word == "true" || word == "vh")
        return PxUI9SliceSprite::TILE_BOTH;
    return PxUI9SliceSprite::TILE_NONE;
}

// Finds the text inside a button whichever way _loadButton built it: the label itself for a
// PxUIButton, or for a sprite button either a text label or the first text in a label group. It
// gives null when the label is only a picture, so callers must test the result.
std::shared_ptr<PxUIText> labelText(const PxSpritePtr& button) {
    if (auto* b = dynamic_cast<PxUIButton*>(button.get())) return b->label;
    if (auto* s = dynamic_cast<PxUISpriteButton*>(button.get())) {
        if (auto t = std::dynamic_pointer_cast<PxUIText>(s->label)) return t;
        if (auto g = std::dynamic_pointer_cast<PxTypedSpriteGroup<PxSprite>>(s->label)) {
            std::shared_ptr<PxUIText> first;
            // The loop runs over the whole group, so the test on first is what keeps the earliest
            // text from being replaced by a later one.
            g->forEach([&](const PxSpritePtr& m) {
                if (!first) first = std::dynamic_pointer_cast<PxUIText>(m);
            });
            return first;
        }
    }
    return nullptr;
}

}  // namespace pxui_widget_loaders

using namespace pxui_widget_loaders;

// Reads the label of an element through getText, with "ui" as the context when none is written.
// Buttons, check boxes, drop-down menus and single radio choices all get their labels here.
std::string PxUI::_loadLabelText(const rt::Xml& data) const {
    return getText(U::xml_str(data, "label"), U::xml_str(data, "context", true, std::string("ui")), true,
                   U::xml_str(data, "code", true));
}

// Fills at most one half of the result: an asset name when the attribute is written, otherwise a
// sprite built from the first child element of the given name. Both halves stay empty when neither
// is present, which the callers turn into an empty image.
PxUI::ImageOrSprite PxUI::_loadImageOrChild(const rt::Xml& data, const std::string& attribute,
                                            const std::string& child) {
    ImageOrSprite out;
    const std::string key = U::xml_str(data, attribute, true);
    if (!key.empty()) {
        // A written attribute settles the matter even when U::gfx finds nothing for it: the asset
        // is then empty and the child element is not tried.
        out.asset = U::gfx(key).value_or("");
        return out;
    }
    std::vector<rt::Xml> children = data.elementsNamed(child);
    if (children.empty()) return out;
    const rt::Xml& c = children.front();
    // A child with slice9 cuts becomes a nine-slice sprite, one without them a plain sprite.
    out.sprite = U::xml_str(c, "slice9").empty() ? _loadSprite(c) : _load9SliceSprite(c);
    return out;
}

// Applies the first text child of the element to a button or to the button inside a check box:
// font, border, then one color and visibility per state. It returns the styled label so that the
// radio group loader can copy its look, or null when there is no text child, no widget, no button
// to style or no text label.
std::shared_ptr<PxUIText> PxUI::formatButtonText(const rt::Xml& data, const PxSpritePtr& widget) {
    std::vector<rt::Xml> texts = data ? data.elementsNamed("text") : std::vector<rt::Xml>{};
    if (texts.empty() || !widget) return nullptr;
    rt::Xml t = texts.front();
    if (const std::string use = U::xml_str(t, "use_def", true); !use.empty())
        t = consolidateData(t, getDefinition(use), false);
    const std::optional<std::string> face = _loadFontFace(t);
    // The size goes through offsetValue first, so a value that is no number becomes 0 and is then
    // raised to 1. The result lies between 1 and 512, and 8 is used when no size is written.
    const int32_t size = static_cast<int32_t>(std::clamp(offsetValue(_loadHeight(t, 8, "size", "floor")), 1.0, 512.0));
    const int32_t color = _loadColor(t);
    const double width = U::xml_f(t, "width", 0);
    BorderDefPtr border = _loadBorder(t);
    std::string align = U::xml_str(t, "align", true);

    PxSpritePtr styled = widget;
    // A check box is styled through its inner button, and its label is left-aligned whatever the
    // align attribute says. Other widgets keep a written alignment and default to center.
    if (auto* box = dynamic_cast<PxUICheckBox*>(widget.get())) {
        styled = box->button;
        align = "left";
    } else if (align.empty()) {
        align = "center";
    }
    auto* button = dynamic_cast<PxUITypedButtonBase*>(styled.get());
    if (!button) return nullptr;
    std::shared_ptr<PxUIText> label = labelText(styled);
    button->up_color = color;
    // These are cleared so that the fill steps below can tell which states got no color of their
    // own. Without this, colors set when the button was made would survive beside the new normal
    // color.
    button->down_color = button->over_color = 0;
    if (label) {
        // A width of 0 means none was written and leaves the label as it is. Other finite widths
        // are held between 1 and 4096.
        if (width != 0 && std::isfinite(width)) label->set_width(std::clamp(width, 1.0, kMaxButtonSide));
        if (auto* b = dynamic_cast<PxUIButton*>(styled.get())) b->setLabelFormat(face, size, color, align);
        else label->setFormat(face, size, color, align);
        if (border) border->apply(*label);
        // Centering comes after the width, font and border are set, since these decide how much
        // room the label takes.
        button->autoCenterLabel();
    }
    for (const rt::Xml& c : t.elementsNamed("color")) {
        const int32_t value = _loadColor(c);
        const bool shown = U::xml_bool(c, "visible", true), toggle = U::xml_bool(c, "toggle");
        // The element's name picks the state and its toggle attribute picks between the plain and
        // the toggled set of fields. Names that stateSlot does not know are ignored.
        switch (stateSlot(U::xml_name(c))) {
        case 0:
            (toggle ? button->up_toggle_color : button->up_color) = value;
            (toggle ? button->up_toggle_visible : button->up_visible) = shown;
            break;
        case 1:
            (toggle ? button->over_toggle_color : button->over_color) = value;
            (toggle ? button->over_toggle_visible : button->over_visible) = shown;
            break;
        case 2:
            (toggle ? button->down_toggle_color : button->down_color) = value;
            (toggle ? button->down_toggle_visible : button->down_visible) = shown;
            break;
        default: break;
        }
    }
    // Both an unset color and the value 0 count as missing here, so a state color that loads as 0
    // is replaced by the one it falls back to.
    const auto fill = [](PxUITypedButtonBase::Color& target, const PxUITypedButtonBase::Color& from) {
        if (target.value_or(0) == 0) target = from;
    };
    // The order matters, because each step may read what an earlier one filled. With a normal
    // color of 0xFF0000 and an "over" color of 0x0000FF, over stays 0x0000FF and down takes
    // 0x0000FF from it. The toggled colors copy from the plain ones last, once those are final.
    fill(button->over_color, button->up_color);
    fill(button->down_color, button->over_color);
    fill(button->up_toggle_color, button->up_color);
    fill(button->over_toggle_color, button->over_color);
    fill(button->down_toggle_color, button->down_color);
    if (label) {
        // The label is given the look of the normal state at once, as the lines above only stored
        // the state values on the button.
        label->set_visible(button->up_visible);
        label->set_color(button->up_color.value_or(0));
    }
    return label;
}

// Builds one button in stages: read the attributes, make a text button or, if a sprite child
// loads, a sprite button, load its state graphics, style and center the label, then shift it. A
// loadCode of "tab_menu" only changes the defaults used when the element has no graphics or no
// text. The result is a PxUIButton or a PxUISpriteButton, and several callers cast to one of these
// and drop the other.
PxSpritePtr PxUI::_loadButton(const rt::Xml& data, bool setParams, bool isToggle, const std::string& loadCode) {
    const int32_t color = _loadColor(data);
    const double resizeRatio = U::xml_f(data, "resize_ratio", -1);
    PxPointPtr resizePoint = _loadCompass(data);
    const bool resizeLabel = U::xml_bool(data, "resize_label");
    std::shared_ptr<PxUISprite> sprite, toggleSprite;
    for (const rt::Xml& child : data.elementsNamed("sprite")) {
        auto s = std::dynamic_pointer_cast<PxUISprite>(loadThing("sprite", child));
        // Only a toggle button keeps a separate toggled sprite; otherwise every sprite child goes
        // to the plain one. When several fit the same place, the last that loads wins.
        if (!s) continue;
        (isToggle && U::xml_bool(child, "toggle") ? toggleSprite : sprite) = s;
    }
    const std::string label = _loadLabelText(data);
    // A side of 0 means that none was given. The default look below replaces it with 80 or 20,
    // while the other branches pass the 0 on.
    const int32_t W = buttonSide(_loadWidth(data, 0)), H = buttonSide(_loadHeight(data, 0));
    const rt::Array params = getParams(data);
    const std::vector<rt::Xml> graphics = data.elementsNamed("graphic");

    std::shared_ptr<PxUITypedButtonBase> button;
    if (!sprite) {
        auto b = PxUIButton::make(0, 0, label, nullptr, graphics.empty(), false, color);
        // The button's own cleanup is turned off because the container takes over the asset keys
        // it gathered: the loop at the end of this method hands them to addToCleanup.
        b->_autoCleanup = false;
        button = b;
    } else if (label.empty()) {
        button = PxUISpriteButton::make(0, 0, sprite);
    } else {
        auto text = std::make_shared<PxUIText>(0, 0, 80, label, 8);
        text->setFormat(std::nullopt, 8, 0x333333, std::string("center"));
        auto group = std::make_shared<PxTypedSpriteGroup<PxSprite>>(0, 0);
        // A sprite button has a single label, so picture and text are put in a group that serves
        // as that label. labelText later finds the text by looking through this group, so the text
        // has to be a PxUIText member of it.
        group->add(sprite);
        group->add(text);
        button = PxUISpriteButton::make(0, 0, group);
    }
    button->resize_ratio = resizeRatio;
    button->resize_point = resizePoint;
    button->autoResizeLabel = resizeLabel;
    // The drop-down menu loader passes false here, so buttons it makes from definitions do not get
    // the definition's parameters.
    if (setParams) button->set_params(params);

    if (!graphics.empty() && U::xml_bool(graphics.front(), "blank")) {
        // A first graphic marked blank gives three empty image names and ends the matter: further
        // graphic children are not read.
        button->loadGraphicSlice9(std::vector<std::string>{"", "", ""}, W, H, std::nullopt, PxUI9SliceSprite::TILE_NONE,
                                  resizeRatio);
    } else if (!graphics.empty()) {
        // Slots 0 to 2 hold the normal, over and down images, and 3 to 5 the same states when
        // toggled. A plain button has only the first three.
        const size_t slots = isToggle ? 6 : 3;
        std::vector<std::string> images(slots);
        PxUITypedButtonBase::SliceList slices = std::vector<std::optional<std::vector<int32_t>>>(slots);
        const rt::Xml& first = graphics.front();
        int32_t srcW = std::clamp(U::xml_i(first, "src_w", 0), 0, 4096);
        int32_t srcH = std::clamp(U::xml_i(first, "src_h", 0), 0, 4096);
        std::optional<std::vector<int32_t>> frames;
        if (const std::string f = U::xml_str(first, "frames", true); !f.empty()) {
            frames.emplace();
            size_t start = 0;
            // Reads a comma-separated list of frame numbers, at most 64 of them. Each is held
            // between 0 and 5 and text that is no number becomes 0, so "0,2,9" gives 0, 2 and 5,
            // and "1,x" gives 1 and 0.
            while (frames->size() < 64) {
                const size_t comma = f.find(',', start);
                const std::string part = f.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                const double n = std::strtod(part.c_str(), nullptr);
                frames->push_back(std::isfinite(n) ? static_cast<int32_t>(std::clamp(n, 0.0, 5.0)) : 0);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
        int32_t tiling = PxUI9SliceSprite::TILE_NONE;
        for (const rt::Xml& g : graphics) {
            const std::string word = U::xml_name(g);
            const std::string image = U::xml_str(g, "image");
            const auto cuts = PxStringUtil::toIntArray(U::xml_str(g, "slice9"));
            // There is one tiling mode for the whole button and each graphic overwrites it, so the
            // last graphic decides, even if it has no tile attribute and thus resets it to none.
            tiling = tileWord(U::xml_str(g, "tile", true));
            const bool toggled = isToggle && U::xml_bool(g, "toggle");
            // An "all" graphic is a single sheet with the state frames stacked from top to bottom,
            // so it replaces the list of separate images by one entry.
            if (word == "all") {
                const int32_t count = isToggle ? 6 : 3;
                int32_t frameCount = count;
                // With src_h given, the frame count comes from the sheet's height: 60 pixels at a
                // src_h of 20 make 3 frames. Without it, or when the bitmap is not found, the
                // count is 3, or 6 for a toggle button.
                if (srcH != 0)
                    if (const auto bmp = U::getBmp(PxGraphicAsset(U::gfx(image).value_or("")))) frameCount = bmp->height() / srcH;
                // Integer division gives 0 when src_h is taller than the sheet, and frameCount is
                // a divisor below, so it must be at least 1.
                frameCount = std::clamp(frameCount, 1, 6);
                if (!image.empty()) images = {loadScaledSrc(g, "image", "scale_src", 1, frameCount)};
                slices = std::vector<std::optional<std::vector<int32_t>>>{
                    load9SliceSprite_scaleSub(cuts, g, images.front(), "image")};
                // The frame size is taken again from the image actually loaded, since
                // loadScaledSrc may have returned a scaled copy. If a 60 pixel sheet of 3 frames
                // came back 120 pixels high, srcH goes from 20 to 40.
                if (const auto bmp = U::getBmp(PxGraphicAsset(images.front()))) {
                    srcW = bmp->width();
                    srcH = bmp->height() / frameCount;
                }
                continue;
            }
            int32_t slot = stateSlot(word);
            if (slot < 0) continue;
            // Moves to the toggled half of the list: a toggled "over" goes from slot 1 to slot 4.
            if (toggled) slot += 3;
            if (static_cast<size_t>(slot) >= images.size()) continue;
            if (!image.empty()) images[slot] = loadScaledSrc(g, "image", "scale_src");
            (*slices)[slot] = load9SliceSprite_scaleSub(cuts, g, images[slot], "image");
            // Fills empty slots from the states before them, so a lone normal image serves every
            // state. This runs after each graphic and never replaces a filled slot, so order
            // counts: normal A then over B leaves down at A, while over B then normal A gives down
            // B. The size test leaves a single sheet alone.
            if (!images[0].empty() && images.size() >= 3) {
                if (images[1].empty()) images[1] = images[0];
                if (images[2].empty()) images[2] = images[1];
                if (images.size() == 6)
                    for (size_t i = 3; i < 6; ++i)
                        if (images[i].empty()) images[i] = images[i - 3];
            }
        }
        button->loadGraphicSlice9(images, W, H, slices, tiling, resizeRatio, isToggle, srcW, srcH, frames);
    } else if (loadCode == "tab_menu") {
        const std::vector<int32_t> cut{6, 6, 11, 11};
        // Without graphics of its own a tab shows one image in its three plain states and another
        // in its three toggled states. All six share the same cuts, one entry for each image.
        button->loadGraphicSlice9(std::vector<std::string>{PxUIAssets::IMG_TAB_BACK, PxUIAssets::IMG_TAB_BACK,
                                                           PxUIAssets::IMG_TAB_BACK, PxUIAssets::IMG_TAB,
                                                           PxUIAssets::IMG_TAB, PxUIAssets::IMG_TAB},
                                  W, H, std::vector<std::optional<std::vector<int32_t>>>(6, cut),
                                  PxUI9SliceSprite::TILE_NONE, resizeRatio, isToggle);
    } else {
        // With neither graphics nor a tab menu, the button gets its default look, at 80 by 20
        // where a side was not given.
        button->loadGraphicSlice9(std::nullopt, W > 0 ? W : 80, H > 0 ? H : 20, std::nullopt,
                                  PxUI9SliceSprite::TILE_NONE, resizeRatio, isToggle);
    }

    const bool hasText = !data.elementsNamed("text").empty();
    if (dynamic_cast<PxUIButton*>(button.get())) {
        if (hasText) {
            // No separate centering is needed in this branch, because formatButtonText centers the
            // label itself.
            formatButtonText(data, button);
        } else if (loadCode == "tab_menu") {
            // A tab without a text child is white in all six states. _loadTabMenu adds the outline
            // that goes with it.
            for (auto* c : {&button->up_color, &button->down_color, &button->over_color, &button->up_toggle_color,
                            &button->down_toggle_color, &button->over_toggle_color})
                *c = 0xFFFFFF;
        } else {
            button->autoCenterLabel();
        }
    } else {
        button->autoCenterLabel();
        // Formatting is left out when the label is empty, because the sprite button then holds
        // only a picture and has no text to style.
        if (!label.empty() && hasText) formatButtonText(data, button);
    }

    // The shift may be written as text_x or label_x, and text_x wins when both exist; the vertical
    // one works the same way. It is applied after the centering above, so it moves the label from
    // its centered place.
    const double dx = offsetValue(_loadWidth(data, 0, data.exists("text_x") ? "text_x" : "label_x"));
    const double dy = offsetValue(_loadHeight(data, 0, data.exists("text_y") ? "text_y" : "label_y"));
    if (auto* b = dynamic_cast<PxUIButton*>(button.get())) {
        if (b->label) {
            b->label->offset->x -= dx;
            b->label->offset->y -= dy;
        }
    } else if (auto* s = dynamic_cast<PxUISpriteButton*>(button.get())) {
        const auto shift = [&](const PxSpritePtr& target) {
            if (!target) return;
            target->offset->x -= dx;
            target->offset->y -= dy;
        };
        // With picture and text grouped, only the text is shifted and the picture stays. When the
        // label is the sprite alone, that sprite moves, and the toggled sprite moves with it so
        // that both line up.
        if (std::dynamic_pointer_cast<PxTypedSpriteGroup<PxSprite>>(s->label)) shift(labelText(button));
        else {
            shift(s->label);
            shift(toggleSprite);
        }
    }
    if (sprite && toggleSprite) button->set_toggle_label(toggleSprite);
    // The other half of turning off _autoCleanup above: from here on the container keeps track of
    // these assets. It has to follow the graphic loading, which is where state images are set.
    for (const std::string& key : button->_assetsToCleanup) addToCleanup(key);
    return button;
}

// Makes the check box from an optional box image and check mark, each given as an attribute or a
// child element, and styles its label through formatButtonText. Text offsets, label and checked
// state are set after the styling.
PxSpritePtr PxUI::_loadCheckBox(const rt::Xml& data) {
    const std::string label = _loadLabelText(data);
    const bool checked = U::xml_bool(data, "checked");
    const int32_t labelW = buttonSide(_loadWidth(data, 100, "label_width"));
    const rt::Array params = getParams(data);
    const auto image = [](const ImageOrSprite& i) {
        if (i.sprite) return PxUICheckBox::Image(i.sprite);
        if (!i.asset.empty()) return PxUICheckBox::Image(i.asset);
        return PxUICheckBox::Image();
    };
    auto box = PxUICheckBox::make(0, 0, image(_loadImageOrChild(data, "box_src", "box")),
                                  image(_loadImageOrChild(data, "check_src", "check")), label, labelW, params);
    formatButtonText(data, box);
    box->set_textX(offsetValue(_loadWidth(data, 0, "text_x")));
    box->set_textY(offsetValue(_loadHeight(data, 0, "text_y")));
    box->set_text(label);
    box->set_checked(checked);
    return box;
}

// Assembles the menu from parts that are definitions named by attributes: back_def, panel_def,
// button_def and label_def. A part whose attribute is missing or whose cast fails is passed on as
// null. The choices come from the element's children.
PxSpritePtr PxUI::_loadDropDownMenu(const rt::Xml& data) {
    const std::string label = _loadLabelText(data);
    // A key that names no definition gives the part's default.
    const auto def = [&](const char* attribute) {
        const std::string key = U::xml_str(data, attribute, true);
        return key.empty() ? rt::Xml() : getDefinition(key);
    };
    PxSpritePtr background;
    if (rt::Xml d = def("back_def")) background = _loadSprite(d);
    std::shared_ptr<PxUI9SliceSprite> panel;
    if (rt::Xml d = def("panel_def")) panel = std::dynamic_pointer_cast<PxUI9SliceSprite>(_load9SliceSprite(d));
    PxUISpriteButtonPtr headerButton;
    // _loadButton gives a PxUISpriteButton only if a sprite child loads, so a button_def without
    // one leaves the header button null.
    if (rt::Xml d = def("button_def")) headerButton = std::dynamic_pointer_cast<PxUISpriteButton>(_loadButton(d, false));
    std::shared_ptr<PxUIText> text;
    if (rt::Xml d = def("label_def")) {
        text = std::dynamic_pointer_cast<PxUIText>(_loadText(d));
        // The menu's own label replaces the text of the label definition, which is kept when the
        // menu has none.
        if (text && !label.empty()) text->set_text(label);
    }
    std::optional<PxUIDropDownMenu::Entries> entries;
    std::vector<PxUIButtonPtr> buttons;
    // The choices come either from data rows or from ready-made buttons. One data row is enough
    // for the asset children to be ignored, and without rows entries stays unset rather than
    // empty.
    if (const std::vector<rt::Xml> rows = data.elementsNamed("data"); !rows.empty()) {
        entries.emplace();
        for (const rt::Xml& row : rows)
            entries->push_back(std::make_shared<StrNameLabel>(U::xml_str(row, "name", true), U::xml_str(row, "label")));
    } else {
        for (const rt::Xml& asset : data.elementsNamed("asset")) {
            rt::Xml d = getDefinition(U::xml_str(asset, "def", true));
            if (!d) continue;
            // List entries must be plain PxUIButtons. A definition with a sprite child gives a
            // sprite button, fails this cast and is left out, as is an asset whose definition is
            // not found.
            if (auto b = std::dynamic_pointer_cast<PxUIButton>(_loadButton(d, false))) {
                // The button is named after the asset element and not after the definition, so
                // several entries can share one definition.
                b->name = U::xml_name(asset);
                buttons.push_back(b);
            }
        }
    }
    auto header = std::make_shared<pxui::PxUIDropDownHeader>(120, background, text, headerButton);
    return PxUIDropDownMenu::make(0, 0, entries, nullptr, header, panel, buttons);
}

// Builds the group from its radio children, then styles each radio in turn and copies the first
// styled label into the group's active style. Ids and labels are two parallel lists, so they must
// be filled and reversed together.
PxSpritePtr PxUI::_loadRadioGroup(const rt::Xml& data) {
    const std::string dotSrc = U::xml_str(data, "dot_src", true), radioSrc = U::xml_str(data, "radio_src", true);
    const int32_t radioW = buttonSide(_loadWidth(data, 11, "radio_width"));
    const int32_t radioH = buttonSide(_loadHeight(data, 11, "radio_height"));
    const int32_t fixedH = buttonSide(_loadHeight(data, 0)), fixedW = buttonSide(_loadWidth(data, 0));
    const int32_t labelW = buttonSide(_loadWidth(data, 100, "label_width"));
    const std::vector<rt::Xml> children = data.elementsNamed("radio");
    PxUIRadioGroup::Ids ids;
    std::vector<std::string> labels;
    for (const rt::Xml& r : children) {
        ids.push_back(U::xml_name(r));
        labels.push_back(_loadLabelText(r));
    }
    // The last choice in the document comes first.
    std::reverse(ids.begin(), ids.end());
    std::reverse(labels.begin(), labels.end());
    double ySpace = _loadHeight(data, 25, "y_space");
    // The spacing is held within the same limits as other offsets but keeps its fraction, unlike
    // offsetValue. A value that is no number falls back to 25.
    ySpace = std::isfinite(ySpace) ? std::clamp(ySpace, -kMaxButtonSide, kMaxButtonSide) : 25;
    const rt::Array params = getParams(data);
    const ImageOrSprite box = _loadImageOrChild(data, "radio_src", "box");
    const ImageOrSprite dot = _loadImageOrChild(data, "dot_src", "dot");
    PxPointPtr prevOffset, nextOffset;
    for (const rt::Xml& b : data.elementsNamed("button")) {
        const std::string n = U::xml_name(b);
        PxPointPtr* target = n == "previous" || n == "prev" ? &prevOffset : n == "next" ? &nextOffset : nullptr;
        if (!target) continue;
        // When two buttons name the same direction the later one wins, and the earlier point is
        // given back before its pointer is overwritten.
        if (*target) (*target)->put();
        *target = PxPoint::get(offsetValue(U::xml_f(b, "x", 0)), offsetValue(U::xml_f(b, "y", 0)));
    }
    auto group = PxUIRadioGroup::make(0, 0, ids, labels, nullptr, ySpace, radioW, radioH, labelW, "<X> more...",
                                      prevOffset, nextOffset);
    group->set_params(params);
    const auto image = [](const ImageOrSprite& i) {
        if (i.sprite) return PxUICheckBox::Image(i.sprite);
        if (!i.asset.empty()) return PxUICheckBox::Image(i.asset);
        return PxUICheckBox::Image();
    };
    // A dot image is used only together with a box image; a dot on its own leaves the group's
    // graphics as they are.
    if (box.sprite || !box.asset.empty()) group->loadGraphics(image(box), image(dot));
    const double textX = offsetValue(_loadWidth(data, 0, "text_x"));
    const double textY = offsetValue(_loadHeight(data, 0, "text_y"));
    const auto& radios = group->getRadios();
    bool styled = false;
    for (size_t i = 0; i < radios.size(); ++i) {
        // The ids were reversed above, so counting from the back pairs each radio with its own
        // element. With children a, b, c the group gets c, b, a, and i = 0 picks radios[2], which
        // is a, matching children[0]. The tooltip below depends on this.
        const PxUICheckBoxPtr& radio = radios[radios.size() - 1 - i];
        // Every radio is formatted, but only the first label that comes back sets the group's
        // active style. Without a text child formatButtonText returns null and the active style is
        // left alone.
        if (auto label = formatButtonText(data, radio); label && !styled) {
            styled = true;
            group->set_activeStyle(std::make_shared<CheckStyle>(
                0xFFFFFF, FontDef::copyFromPxText(*label), label->get_alignment(), label->color,
                std::make_shared<BorderDef>(label->borderStyle, label->borderColor, label->borderSize,
                                            label->borderQuality)));
        }
        radio->set_textX(textX);
        radio->set_textY(textY);
        if (i < children.size()) _loadTooltip(radio, children[i]);
    }
    // A side of 0 means that none was written. Giving either side marks the group as fixed in
    // size, and the mark is set before the size itself.
    if (fixedW != 0) {
        group->fixedSize = true;
        group->set_width(fixedW);
    }
    if (fixedH != 0) {
        group->fixedSize = true;
        group->set_height(fixedH);
    }
    return group;
}

// Builds the background, then the tabs, then the menu, and last one nested PxUI page for each
// group child. Tabs are toggle buttons made by _loadButton with the "tab_menu" code.
PxSpritePtr PxUI::_loadTabMenu(const rt::Xml& data) {
    const std::string backKey = U::xml_str(data, "back_def");
    rt::Xml backDef = backKey.empty() ? rt::Xml() : getDefinition(backKey);
    // Without a back_def, or with one that is not found, the menu's own element describes the
    // background.
    const rt::Xml backData = consolidateData(backDef ? backDef : data, data);
    const std::string backType = U::xml_str(data, "back_type", true, std::string("chrome"));
    PxSpritePtr back;
    // Words other than "region" and "sprite" give the nine-slice background, which is also the
    // default.
    if (backType == "region") back = std::make_shared<PxUIRegion>();
    else if (backType == "sprite") back = _loadSprite(backData);
    else back = _load9SliceSprite(backData, "tab_menu");
    bool stretch = U::xml_bool(data, "stretch_tabs");
    std::vector<std::string> stacking{PxUITabMenu::STACK_FRONT, PxUITabMenu::STACK_BACK};
    if (const std::vector<rt::Xml> s = data.elementsNamed("stacking"); !s.empty())
        stacking = {U::xml_str(s.front(), "toggled", true, std::string("front")),
                    U::xml_str(s.front(), "untoggled", true, std::string("back"))};
    std::optional<double> spacing;
    // An unwritten spacing stays unset, so the menu can tell it from a spacing written as 0.
    if (!U::xml_str(data, "spacing", true).empty()) {
        spacing = offsetValue(_loadWidth(data, 0, "spacing"));
    }
    const PxPointPtr offset =
        PxPoint::get(offsetValue(_loadWidth(data, 0, "tab_x")), offsetValue(_loadHeight(data, 0, "tab_y")));
    const std::vector<rt::Xml> tabChildren = data.elementsNamed("tab");
    rt::Xml tabDef;
    if (!tabChildren.empty()) {
        std::string use;
        for (const rt::Xml& t : tabChildren)
            if (const std::string u = U::xml_str(t, "use_def"); !u.empty()) use = u;
        // All tabs share one definition: the last use_def found on a tab, or the first tab itself
        // when none names one. In a menu without use_def, the first tab's element is therefore
        // merged into every other tab.
        tabDef = use.empty() ? tabChildren.front() : getDefinition(use);
    }
    PxUITabMenu::Tabs tabs;
    for (const rt::Xml& t : tabChildren) {
        const std::string name = U::xml_name(t);
        // A tab without a name is skipped, as the name is how the tab button is identified.
        if (name.empty()) continue;
        const rt::Xml merged = consolidateData(t, tabDef);
        auto tab = std::dynamic_pointer_cast<PxUITypedButtonBase>(_loadButton(merged, true, true, "tab_menu"));
        if (!tab) continue;
        tab->name = name;
        tabs.push_back(tab);
        _loadTooltip(tab, merged);
    }
    if (!tabs.empty()) {
        // When the shared definition has no text child, the labels get a white text with a one
        // pixel outline of color 0. A text child there leaves the styling to _loadButton.
        if (!tabDef || tabDef.elementsNamed("text").empty())
            for (const auto& tab : tabs) {
                auto label = labelText(tab);
                if (!label) continue;
                label->set_color(0xFFFFFF);
                label->set_borderStyle(PxTextBorderStyle::OUTLINE);
                label->set_borderColor(0);
                label->set_borderSize(1);
                label->set_borderQuality(1);
            }
        // Without a width in the shared definition the tabs are stretched, even if stretch_tabs is
        // written as false.
        if (!tabDef || !tabDef.exists("width")) stretch = true;
    }
    // Measured before the tabs are handed to the menu, and used below to push each page down by
    // the height of the tab row.
    const double firstTabHeight = tabs.empty() ? 0 : tabs.front()->get_height();
    auto menu = PxUITabMenu::make(back, tabs, nullptr, offset, stretch, spacing, stacking);
    for (const rt::Xml& g : data.elementsNamed("group")) {
        // Each page gets the menu as its event receiver and this container as its parent.
        // shared_from_this needs this container to be held by a shared_ptr already, so a menu with
        // groups cannot be loaded from a constructor.
        auto page = PxUI::make(g, std::static_pointer_cast<IEventGetter>(menu),
                               std::static_pointer_cast<PxUI>(shared_from_this()), _ptr_tongue);
        if (!tabs.empty()) page->set_y(page->y + firstTabHeight);
        page->name = U::xml_name(g);
        menu->addGroup(page);
    }
    return menu;
}

namespace pxui_widget_loaders {

// What a text and an input text read alike, before their own attributes.
struct TextHead {
    std::string text;
    int32_t width = 100;
    // A negative height means that none was written, and fitHeight then leaves the widget's own
    // height alone.
    double height = -1;
    std::optional<std::string> face;
};

// Reads through the container so that text lookup, width, height and font face follow its rules.
// Width ends up from 0 to 4096, while height may stay negative.
TextHead readTextHead(const PxUI& ui, const rt::Xml& data) {
    TextHead h;
    h.text = ui.getText(U::xml_str(data, "text"), U::xml_str(data, "context", true, std::string("ui")), true,
                        U::xml_str(data, "code", true));
    h.width = buttonSide(ui._loadWidth(data, 100));
    h.height = offsetValue(ui._loadHeight(data, -1));
    h.face = ui._loadFontFace(data);
    return h;
}

// An alignment written empty counts as none.
std::optional<std::string> readAlign(const rt::Xml& data) {
    std::optional<std::string> align = U::xml_str(data, "align");
    if (align->empty()) align.reset();
    return align;
}

// A size that is no number becomes 0 in offsetValue and then 1 here; 12.8 gives 12 and 900 gives
// 512.
int32_t fontSizeValue(double v) { return static_cast<int32_t>(std::clamp(offsetValue(v), 1.0, 512.0)); }

// A positive height that differs from the widget's own resizes it, keeping its width.
template <class W>
void fitHeight(W& widget, double height) {
    // The test for a positive height keeps out both the -1 default and a written 0, so neither can
    // collapse the widget.
    if (height > 0 && height <= kMaxButtonSide && widget.get_height() != height)
        widget.resize(widget.get_width(), height);
}

}  // namespace pxui_widget_loaders

// Creates the text, formats it, applies the border and parameters, and only then fits the height,
// so that a written height has the last word over what the font gives. A text marked as input is
// refused with an error instead of being loaded as plain text.
PxSpritePtr PxUI::_loadText(const rt::Xml& data) {
    const TextHead head = readTextHead(*this, data);
    if (U::xml_bool(data, "input"))
        throw rt::Error("PxUI._loadText(): <text> with input has been deprecated. Use <input_text> instead.");
    const std::optional<std::string> align = readAlign(data);
    const int32_t size = fontSizeValue(_loadHeight(data, 8, "size", "floor"));
    const int32_t color = _loadColor(data);
    BorderDefPtr border = _loadBorder(data);
    auto t = std::make_shared<PxUIText>(0, 0, head.width, head.text, size);
    t->setFormat(head.face, size, static_cast<uint32_t>(color), align);
    if (border) border->apply(*t);
    t->drawFrame();
    if (!data.elementsNamed("param").empty()) t->set_params(getParams(data));
    fitHeight(*t, head.height);
    // Laid out again at the new height.
    t->set_text(" ");
    t->set_text(head.text);
    return t;
}

// Reads the shared text attributes, then turns the force_case and filter words into modes. Both
// attributes throw on their old one-letter values, while other unknown words quietly leave the
// default, which is no forced case and no filter.
PxSpritePtr PxUI::_loadInputText(const rt::Xml& data) {
    const TextHead head = readTextHead(*this, data);
    const std::optional<std::string> align = readAlign(data);
    const int32_t size = fontSizeValue(_loadHeight(data, 8, "size"));
    const int32_t color = _loadColor(data);
    BorderDefPtr border = _loadBorder(data);
    const auto background = PxColor::fromString(U::xml_str(data, "background", true, std::string("0x00000000")));
    const bool password = U::xml_bool(data, "password_mode");
    // The width read may be 0, so it is raised to at least 1 here. A background that cannot be
    // parsed as a color becomes 0, the same value as when none is written.
    auto input = std::make_shared<PxUIInputText>(0, 0, std::max(head.width, 1), head.text, size, color,
                                                 background ? background->value() : 0);
    input->set_passwordMode(password);
    int32_t forceCase = PxInputText::ALL_CASES;
    const std::string caseWord = U::xml_str(data, "force_case", true);
    if (caseWord == "l" || caseWord == "u")
        throw rt::Error("PxUI._loadInputText(): 1 letter values have been deprecated (force_case attribute).");
    if (caseWord == "lower" || caseWord == "lower_case" || caseWord == "lowercase") forceCase = PxInputText::LOWER_CASE;
    else if (caseWord == "upper" || caseWord == "upper_case" || caseWord == "uppercase") forceCase = PxInputText::UPPER_CASE;
    std::string filterWord = U::xml_str(data, "filter", true);
    // Underscores are dropped before the comparisons, so "only_alpha" and "onlyalpha" are the same
    // word. The one-letter check comes after this and sees the shortened word.
    std::erase(filterWord, '_');
    if (filterWord == "a" || filterWord == "an" || filterWord == "n")
        throw rt::Error("PxUI._loadInputText(): 1 letter values have been deprecated (filter attribute).");
    int32_t filter = PxInputText::NO_FILTER;
    if (filterWord == "alpha" || filterWord == "onlyalpha") filter = PxInputText::ONLY_ALPHA;
    else if (filterWord == "alphanum" || filterWord == "alphanumeric" || filterWord == "onlyalphanumeric")
        filter = PxInputText::ONLY_ALPHANUMERIC;
    else if (filterWord == "num" || filterWord == "numeric" || filterWord == "onlynumeric")
        filter = PxInputText::ONLY_NUMERIC;
    input->setFormat(head.face, size, color, align);
    input->set_forceCase(forceCase);
    input->set_filterMode(filter);
    if (border) border->apply(*input);
    input->drawFrame();
    if (!data.elementsNamed("param").empty()) input->set_params(getParams(data));
    fitHeight(*input, head.height);
    return input;
}

// Reads the number range and the optional child widgets, then builds the stepper from them.
// Parameters are set after build, and only if the caller allows them and the element has any.
PxSpritePtr PxUI::_loadNumericStepper(const rt::Xml& data, bool allowParams) {
    // Values that are not finite are replaced by the attribute's usual default, so value, limits
    // and step are always real numbers. Whether min lies below max is not checked here.
    const auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    const double step = finite(U::xml_f(data, "step", 1), 1), value = finite(U::xml_f(data, "value", 0), 0);
    const double min = finite(U::xml_f(data, "min", 0), 0), max = finite(U::xml_f(data, "max", 10), 10);
    const int32_t decimals = std::clamp(U::xml_i(data, "decimals", 0), 0, 15);
    const bool percent = U::xml_bool(data, "percent");
    std::string word = U::xml_str(data, "stack", true);
    if (word.empty()) word = U::xml_str(data, "stacking", true);
    const int32_t stack = word == "v" || word == "vert" || word == "vertical" ? PxUINumericStepper::STACK_VERTICAL
                                                                               : PxUINumericStepper::STACK_HORIZONTAL;
    // Only the first child of each name is loaded. A missing child gives null, and so does one
    // whose widget fails the casts below; the stepper is then made with null for that part.
    const auto first = [&](const char* name, const char* type) -> PxSpritePtr {
        const std::vector<rt::Xml> children = data.elementsNamed(name);
        return children.empty() ? nullptr : loadThing(type, children.front());
    };
    auto field = std::dynamic_pointer_cast<PxText>(first("text", "text"));
    auto plus = std::dynamic_pointer_cast<PxUITypedButtonBase>(first("plus", "button"));
    auto minus = std::dynamic_pointer_cast<PxUITypedButtonBase>(first("minus", "button"));
    auto stepper = std::make_shared<PxUINumericStepper>(0, 0, step, value, min, max, decimals, stack, field, plus, minus,
                                                        percent);
    stepper->build();
    if (allowParams && !data.elementsNamed("param").empty()) stepper->set_params(getParams(data));
    return stepper;
}
