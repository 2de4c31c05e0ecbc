// The layout container's loaders of the widgets it makes itself: regions, sprites, nine-slice
// sprites, boxes, lines, bars, texts and tile tests. Every loader makes its widget at (0, 0); the
// element loading names, registers and places it. Sizes that make a bitmap are clipped to what
// a bitmap can hold, and a size of 0 or less makes no graphic.
#include "engine/addons/ui/PxUI.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIBar.h"
#include "engine/addons/ui/PxUILine.h"
#include "engine/addons/ui/PxUIRegion.h"
#include "engine/addons/ui/PxUISprite.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/PxUITileTest.h"
#include "engine/addons/ui/PxUITypedButton.h"
#include "engine/addons/ui/U.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/PxColor.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pxui_loaders {

// The largest side a layout may give a widget's bitmap.
constexpr double kMaxSide = 4096;

// Turns a layout size into whole pixels by dropping the fraction and clamping to kMaxSide in both
// directions: 120.9 gives 120 and 9000 gives 4096. Negative input stays negative, so callers must
// still test for a positive size. NaN and infinity have to be caught first, because clamp lets NaN
// through and casting NaN to an integer is undefined.
int32_t side(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -kMaxSide, kMaxSide));
}

// Forces w and h in place into the optional limits; without limits both stay as they are. Only a
// value that hits a limit is truncated: with a minimum of 32.5, a width of 20 becomes 32, while a
// width of 40.7 keeps its fraction. The minimum is tested first, and NaN fails every comparison
// and passes through.
void applyLimits(double& w, double& h, const std::optional<SizeLimits>& limits) {
    if (!limits) return;
    if (w < limits->min_width) w = std::trunc(limits->min_width);
    else if (w > limits->max_width) w = std::trunc(limits->max_width);
    if (h < limits->min_height) h = std::trunc(limits->min_height);
    else if (h > limits->max_height) h = std::trunc(limits->max_height);
}

// Empty text is the colour 0, while text that cannot be parsed throws, so a misspelt colour stops
// the loading of that widget.
int32_t colorText(const std::string& text) {
    if (text.empty()) return 0;
    auto c = PxColor::fromString(text);
    if (!c) throw rt::Error(U::parseHexError(text));
    return c->value();
}

// Splits a comma list into slice positions, each clamped to 0 through kMaxSide. "2,2,15,15" gives
// those four numbers, and a part that does not start with a number counts as 0. Empty text or
// fewer than four parts yields nullopt, so a caller never receives a partial grid; parts beyond
// the fourth are kept.
std::optional<std::vector<int32_t>> slices(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::vector<int32_t> out;
    size_t start = 0;
    // The test uses <= so that a trailing comma still adds one last empty part: in "1,2,3," the
    // final pass starts at the end of the text and pushes 0, making four entries.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out.push_back(static_cast<int32_t>(std::clamp(std::strtod(part.c_str(), nullptr), 0.0, kMaxSide)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (out.size() < 4) return std::nullopt;
    return out;
}

// Matches exact lower-case words. Anything else, including empty text, fills left to right, so a
// misspelt word raises no error.
PxBarFillDirection fillDirection(const std::string& word) {
    if (word == "right_to_left") return PxBarFillDirection::RIGHT_TO_LEFT;
    if (word == "top_to_bottom") return PxBarFillDirection::TOP_TO_BOTTOM;
    if (word == "bottom_to_top") return PxBarFillDirection::BOTTOM_TO_TOP;
    if (word == "horizontal_inside_out") return PxBarFillDirection::HORIZONTAL_INSIDE_OUT;
    if (word == "horizontal_outside_in") return PxBarFillDirection::HORIZONTAL_OUTSIDE_IN;
    if (word == "vertical_inside_out") return PxBarFillDirection::VERTICAL_INSIDE_OUT;
    if (word == "vertical_outside_in") return PxBarFillDirection::VERTICAL_OUTSIDE_IN;
    return PxBarFillDirection::LEFT_TO_RIGHT;
}

}  // namespace pxui_loaders

using namespace pxui_loaders;

// Tries the widget families one after another, and the first cast that succeeds receives the key.
// A widget of some other type, or a null one, fails every cast and is silently left unnamed, so a
// new widget family needs its own branch here.
void PxUI::_setWidgetName(const PxSpritePtr& widget, const std::string& key) {
    if (auto* g = dynamic_cast<PxUIGroup*>(widget.get())) g->name = key;
    else if (auto* s = dynamic_cast<PxUIWidgetFace<PxSprite>*>(widget.get())) s->name = key;
    else if (auto* t = dynamic_cast<PxUIWidgetFace<PxText>*>(widget.get())) t->name = key;
    else if (auto* b = dynamic_cast<PxUIBar*>(widget.get())) b->name = key;
    else if (auto* button = dynamic_cast<PxUITypedButtonBase*>(widget.get())) button->name = key;
}

PxSpritePtr PxUI::_loadRegion(const rt::Xml& data) {
    std::optional<SizeLimits> limits = calcMaxMinSize(data);
    double w = _loadWidth(data), h = _loadHeight(data);
    if (limits) {
        // Unlike applyLimits, this truncates the size even when it already lies inside the limits.
        w = std::trunc(std::clamp(w, limits->min_width, limits->max_width));
        h = std::trunc(std::clamp(h, limits->min_height, limits->max_height));
    }
    // Each side that is still NaN or infinite falls back to 10 on its own, so the region always
    // gets finite dimensions.
    auto region = std::make_shared<PxUIRegion>(0, 0, std::isfinite(w) ? w : 10, std::isfinite(h) ? h : 10);
    region->set_visible(U::xml_bool(data, "visible", true));
    return region;
}

// Chooses between three sources: a plain colour block when there is no image, the image at its own
// size when neither side is given, and otherwise a copy of the image scaled to the wanted size.
// Here -1 means a side was not given. The resize settings are stored on the sprite in all three
// cases.
PxSpritePtr PxUI::_loadSprite(const rt::Xml& data) {
    const std::string src = loadScaledSrc(data);
    std::optional<SizeLimits> limits = calcMaxMinSize(data);
    PxPointPtr ratio = getResizeRatio(data, -1);
    PxPointPtr point = _loadCompass(data);
    double w = _loadWidth(data, -1), h = _loadHeight(data, -1);
    applyLimits(w, h, limits);
    std::shared_ptr<PxUISprite> sprite;
    int32_t axis = static_cast<int32_t>(ratio->y);
    if (src.empty()) {
        sprite = std::make_shared<PxUISprite>(0, 0);
        const int32_t sw = side(w), sh = side(h);
        // Both sides must be positive, so a sprite with neither an image nor a size is returned
        // without a graphic, and its colour is not even parsed.
        if (sw > 0 && sh > 0) sprite->makeGraphic(sw, sh, colorText(U::xml_str(data, "color")));
    } else if (w == -1 && h == -1) {
        sprite = std::make_shared<PxUISprite>(0, 0, PxGraphicAsset(src));
    } else {
        if (ratio->x != -1 && ratio->x != 0 && (w == -1 || h == -1)) {
            // When the layout names no axis, the missing side decides: no width selects axis 0,
            // which computes the width from the height, and no height selects axis 1, which
            // computes the height from the width. With axis 1, a width of 200 and a ratio of 2,
            // the height becomes 100. The axis chosen here is also the one stored on the sprite.
            if (axis == -1) axis = w == -1 ? 0 : 1;
            if (axis == 1) h = std::trunc(w * (1 / ratio->x));
            else if (axis == 0) w = std::trunc(h * (1 / ratio->x));
        }
        // Only the upper end is capped, so a side still at -1 reaches the scaler as -1. If no
        // scaled image comes back, the key is empty and the sprite is made from an empty asset.
        const std::string key = U::loadScaledImage(U::xml_str(data, "src"), std::min<double>(w, kMaxSide),
                                                   std::min<double>(h, kMaxSide), loadSmooth(data, true))
                                    .value_or("");
        sprite = std::make_shared<PxUISprite>(0, 0, key.empty() ? PxGraphicAsset() : PxGraphicAsset(key));
    }
    sprite->set_resize_point(point);
    sprite->set_resize_ratio(ratio->x);
    sprite->resize_ratio_axis = axis;
    // The values needed from the ratio point are copied out before this, since a point given back
    // with put() may be reused elsewhere.
    ratio->put();
    return sprite;
}

// Returns null when either side ends up at 0 or less, so callers must check the result. The ratio
// point is given back with put() on both ways out, and a new early return must do the same.
PxSpritePtr PxUI::_load9SliceSprite(const rt::Xml& data, const std::string& loadCode) {
    PxPointPtr ratio = getResizeRatio(data, 1);
    const int32_t color = _loadColor(data);
    PxPointPtr point = _loadCompass(data);
    std::optional<SizeLimits> limits = calcMaxMinSize(data);
    std::string key = U::xml_gfx(data, "src");
    const bool scaled = !data.elementsNamed("scale_src").empty();
    if (scaled) {
        const std::string s = loadScaledSrc(data, "src", "scale_src");
        // Once a different, scaled image takes over, the unscaled one is no longer used by this
        // sprite and is queued for cleanup.
        if (s != key && !key.empty()) addToCleanup(key);
        key = s;
    }
    // Only the tab menu has a stock image. It is filled in after the scaling step, so it applies
    // when that step left no key as well.
    if (key.empty() && loadCode == "tab_menu") key = "engine/engine-ui/img/chrome_flat.png";
    double w = _loadWidth(data), h = _loadHeight(data);
    applyLimits(w, h, limits);
    const int32_t sw = side(w), sh = side(h);
    if (sw <= 0 || sh <= 0) {
        ratio->put();
        return nullptr;
    }
    std::optional<std::vector<int32_t>> grid = slices(U::xml_str(data, "slice9"));
    PxGraphicAsset graphic = key.empty() ? PxGraphicAsset() : PxGraphicAsset(key);
    std::optional<std::string> id = std::string();
    // Only a scaled image sends its slice grid through load9SliceSprite_scaleSub and passes its
    // key on as the id; otherwise the grid is used as written and the id is an empty string.
    if (scaled && !key.empty()) {
        grid = load9SliceSprite_scaleSub(std::move(grid), data, key);
        id = key;
        // A copy at the image's own size is the image itself, which may not be cached yet.
        if (PxGraphicPtr cached = PxG::bitmap().get(key)) graphic = PxGraphicAsset(cached);
    }
    auto sprite = std::make_shared<PxUI9SliceSprite>(0, 0, graphic, platform::Rectangle{0, 0, double(sw), double(sh)},
                                                     grid, _loadTileRule(data), loadSmooth(data, false), id, ratio->x,
                                                     point, static_cast<int32_t>(ratio->y), false, color);
    ratio->put();
    return sprite;
}

// Draws an outline by filling the whole bitmap with the colour and then clearing the inside to
// transparent. The finished bitmap is shared through the cache between boxes that look the same.
PxSpritePtr PxUI::_loadBox(const rt::Xml& data) {
    const int32_t thickness = side(_loadWidth(data, 1, "thickness"));
    std::optional<SizeLimits> limits = calcMaxMinSize(data);
    double w = _loadWidth(data), h = _loadHeight(data);
    applyLimits(w, h, limits);
    const int32_t color = colorText(U::xml_str(data, "color", true, std::string("0xff000000")));
    const int32_t sw = side(w), sh = side(h);
    auto sprite = std::make_shared<PxUISprite>(0, 0);
    if (sw <= 0 || sh <= 0) return sprite;
    // The key holds everything that affects the pixels, so a new drawing option must be added to
    // it or different boxes would share one bitmap. A 100 by 50 box in 0xff000000 with thickness 2
    // gets "100x50:-16777216:2", the colour being printed as a signed number.
    const std::string key =
        std::to_string(sw) + "x" + std::to_string(sh) + ":" + std::to_string(color) + ":" + std::to_string(thickness);
    // A cached bitmap already has its inside cleared, so it is used as it is.
    if (PxG::bitmap().get(key)) {
        sprite->loadGraphic(PxGraphicAsset(key));
        return sprite;
    }
    sprite->makeGraphic(sw, sh, color, false, key);
    // A thickness of half the size or more leaves the box filled; the cut-out is clipped to it.
    const int32_t iw = sw - 2 * thickness, ih = sh - 2 * thickness;
    // The inner size loses the thickness on both sides: 100 by 50 with thickness 2 clears 96 by 46
    // starting at (2, 2).
    if (thickness >= 0 && iw > 0 && ih > 0)
        if (auto pixels = sprite->get_pixels())
            pixels->fillRect(platform::Rectangle{double(thickness), double(thickness), double(iw), double(ih)}, 0);
    return sprite;
}

PxSpritePtr PxUI::_loadLine(const rt::Xml& data) {
    const std::string axis = U::xml_str(data, "axis", true, std::string("horizontal"));
    double thickness = _loadWidth(data, -1, "thickness");
    // Without limits in the layout, both sides are at least 1 and have no upper bound.
    SizeLimits limits = calcMaxMinSize(data).value_or(
        SizeLimits{1, 1, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
    // Several spellings are accepted for each axis. A word that matches neither list is drawn as a
    // vertical line, because the code below only asks whether the line is horizontal.
    const bool horizontal = axis == "h" || axis == "horizontal" || axis == "horz";
    const bool vertical = axis == "v" || axis == "vert" || axis == "vertical";
    if (thickness != -1) {
        if (horizontal) limits.min_height = limits.max_height = thickness;
        else if (vertical) limits.min_width = limits.max_width = thickness;
    }
    double w = _loadWidth(data), h = _loadHeight(data);
    applyLimits(w, h, limits);
    const int32_t color = colorText(U::xml_str(data, "color", true, std::string("0xff000000")));
    const double length = horizontal ? w : h;
    // With no thickness given, the side across the line supplies it: a horizontal line of width
    // 200 and height 3 becomes 200 long and 3 thick.
    if (thickness == -1) thickness = horizontal ? h : w;
    return std::make_shared<PxUILine>(0, 0, horizontal ? LineAxis::HORIZONTAL : LineAxis::VERTICAL,
                                      std::clamp<double>(side(length), 1, kMaxSide),
                                      std::clamp<double>(side(thickness), 1, kMaxSide), color);
}

// Builds the bar, gathers its look into one style record and applies that before the value.
// Specific attributes win over general ones: filled_color over color, filled_colors over colors,
// src_filled over src.
PxSpritePtr PxUI::_loadBar(const rt::Xml& data) {
    double w = _loadWidth(data, -1), h = _loadHeight(data, -1);
    const double lo = U::xml_f(data, "min", 0), hi = U::xml_f(data, "max", 100);
    // Keeps the range finite and never empty. A maximum that is not above the minimum is replaced
    // by the minimum plus one, so min 50 with max 20 gives 50 to 51.
    const double minV = std::isfinite(lo) ? lo : 0, maxV = std::isfinite(hi) && hi > minV ? hi : minV + 1;
    const std::string ref = U::xml_str(data, "parent_ref", true);
    rt::Dynamic parent;
    if (!ref.empty()) parent = getAsset(ref);
    auto bar = std::make_shared<PxUIBar>(0, 0, fillDirection(U::xml_str(data, "fill_direction", true)),
                                         w > 0 ? side(w) : 100, h > 0 ? side(h) : 10, parent,
                                         U::xml_str(data, "variable"), minV, maxV, false);
    rt::Record style = rt::makeRecord();
    if (auto c = U::xml_color(data, "border_color")) style->set("borderColor", *c);
    if (auto c = U::xml_color(data, "filled_color")) style->set("filledColor", *c);
    else if (auto c2 = U::xml_color(data, "color")) style->set("filledColor", *c2);
    if (auto c = U::xml_color(data, "empty_color")) style->set("emptyColor", *c);
    const auto colors = [](const U::IntList& list) {
        rt::Array out = rt::makeArray();
        for (int32_t c : *list) out->push_back(rt::Dynamic(c));
        return out;
    };
    U::IntList filled = U::xml_colorArray(data, "filled_colors");
    if (!filled || filled->empty()) filled = U::xml_colorArray(data, "colors");
    if (filled && !filled->empty()) style->set("filledColors", colors(filled));
    if (U::IntList empty = U::xml_colorArray(data, "empty_colors"); empty && !empty->empty())
        style->set("emptyColors", colors(empty));
    std::string filledSrc = loadScaledSrc(data, "src_filled");
    if (filledSrc.empty()) filledSrc = loadScaledSrc(data, "src");
    style->set("filledImgSrc", filledSrc);
    style->set("emptyImgSrc", loadScaledSrc(data, "src_empty"));
    style->set("chunkSize", std::clamp(U::xml_i(data, "chunk_size", 1), 1, 4096));
    style->set("gradRotation", U::xml_i(data, "rotation", 90));
    // Plain red is used only when the layout gives the filled part no image, no colour and no
    // gradient, so that part always has some look.
    if (filledSrc.empty() && style->get("filledColor").isNull() && style->get("filledColors").isNull())
        style->set("filledColor", static_cast<int32_t>(0xFFFF0000u));
    bar->set_style(style);
    const double value = U::xml_f(data, "value", -1);
    // A missing value reads as -1 and shows a full bar, as does a value that is not finite.
    bar->set_value(value == -1 || !std::isfinite(value) ? maxV : value);
    return bar;
}

// Fits a grid of square tiles into the given size. The tile counts are clamped to at least 1,
// which also keeps the divisions below from dividing by zero.
PxSpritePtr PxUI::_loadTileTest(const rt::Xml& data) {
    const int32_t tilesW = std::clamp(U::xml_i(data, "tiles_w", 2), 1, 256);
    const int32_t tilesH = std::clamp(U::xml_i(data, "tiles_h", 2), 1, 256);
    double w = _loadWidth(data), h = _loadHeight(data);
    std::optional<SizeLimits> limits = calcMaxMinSize(data);
    if (limits) {
        if (w < limits->min_width) w = limits->min_width;
        if (h < limits->min_height) h = limits->min_height;
    }
    int32_t tw = side(w / tilesW), th = side(h / tilesH);
    // The smaller side wins so that tiles are square and the grid fits both ways: 200 by 100 with
    // 4 by 4 tiles allows 50 and 25, so each tile is 25.
    tw = th = std::min(tw, th);
    if (limits) {
        // Shrinks tiles whose grid exceeds the maximum. Tiles of 25 in 4 columns take 100; with a
        // maximum width of 80 they drop to 20, and the height follows to keep them square.
        if (tw * tilesW > limits->max_width) tw = side(limits->max_width / tilesW);
        if (th * tilesH > limits->max_height) th = side(limits->max_height / tilesH);
        tw = th = std::min(tw, th);
    }
    // Applied last, so tiles are never smaller than 2 pixels, even if the grid then exceeds the
    // maximum.
    tw = std::max(tw, 2);
    th = std::max(th, 2);
    // Unlike colorText, a colour that cannot be parsed becomes 0 here instead of throwing.
    auto color = [&](const char* att, const char* fallback) {
        auto c = PxColor::fromString(U::xml_str(data, att, true, std::string(fallback)));
        return c ? c->value() : 0;
    };
    auto test = std::make_shared<PxUITileTest>(0, 0, tw, th, tilesW, tilesH, color("color1", "0x808080"),
                                               color("color2", "0xc4c4c4"), U::xml_bool(data, "floor_to_even"));
    test->baseTileSize = U::xml_i(data, "base_tile_size", -1);
    return test;
}
