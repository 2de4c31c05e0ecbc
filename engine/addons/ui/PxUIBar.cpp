/*
 * Rebuilds a progress bar's pictures from a style record. Setting the style and changing the size
 * both end in resize, which fixes the whole-pixel size, runs the builders the style asks for, and
 * then applies range and value again. Cloning makes a new bar and hands it the style, so the copy
 * draws itself by that same path.
 */
#include "engine/addons/ui/PxUIBar.h"

#include "engine/PxG.h"
#include "runtime/Num.h"

#include <cmath>
#include <span>

namespace {
// Colours are ARGB with alpha in the top byte. 0xFF000000 is too large for a signed 32-bit
// literal, so it is written unsigned and cast, giving -16777216.
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kRed = static_cast<int32_t>(0xFFFF0000u);

// The detour through int64_t matters: 0xFFFF0000 arrives as 4294901760, which does not fit
// int32_t, and converting that double directly would be undefined. Narrowing the integer keeps the
// low 32 bits, here -65536.
int32_t colorOr(const rt::Dynamic& v, int32_t fallback) {
    return v.isNull() ? fallback : static_cast<int32_t>(static_cast<int64_t>(v.toNumber()));
}

// Anything but an array gives an empty list, which resize takes as "use the default" for the empty
// colours.
PxBar::Colors colorsOf(const rt::Dynamic& v) {
    PxBar::Colors out;
    if (!v.isArray()) return out;
    for (const rt::Dynamic& c : *v.asArray()) out.push_back(static_cast<uint32_t>(static_cast<int64_t>(c.toNumber())));
    return out;
}
}  // namespace

rt::Record PxUIBar::set_style(rt::Record s) {
    style = std::move(s);
    // Same size as before; the call is made for the rebuild that resize does.
    resize(barWidth, barHeight);
    return style;
}

void PxUIBar::resize(double w, double h) {
    set_width(w);
    set_height(h);
    // Read back through the getters and truncated, so a width of 100.7 gives images 100 pixels
    // wide.
    barWidth = rt::toInt(std::trunc(get_width()));
    barHeight = rt::toInt(std::trunc(get_height()));
    if (PxG::renderBlit) makeGraphic(barWidth, barHeight, 0x00000000, true);
    // Without a style the images have nothing to be rebuilt from.
    if (style) {
        const rt::Dynamic border = style->get("borderColor");
        const bool showBorder = !border.isNull();
        const int32_t borderColor = colorOr(border, static_cast<int32_t>(0xFFFFFFFFu));
        const int32_t emptyColour = colorOr(style->get("emptyColor"), kBlack);
        const int32_t filledColour = colorOr(style->get("filledColor"), kRed);
        // The solid and gradient tests are independent: a style with both filledColor and
        // filledColors runs both builders, the gradient second.
        if (!style->get("filledColor").isNull()) createFilledBar(emptyColour, filledColour, showBorder, borderColor);
        if (!style->get("filledColors").isNull()) {
            Colors empty = colorsOf(style->get("emptyColors"));
            // A missing or empty emptyColors list becomes one opaque black entry, so the gradient
            // builder gets at least one colour for the empty part.
            if (empty.empty()) empty = {0xFF000000u};
            const rt::Dynamic chunk = style->get("chunkSize"), rotation = style->get("gradRotation");
            createGradientBar(empty, colorsOf(style->get("filledColors")), chunk.isNull() ? 1 : rt::toInt(chunk.toNumber()),
                              rotation.isNull() ? 180 : rt::toInt(rotation.toNumber()), showBorder, borderColor);
        }
        const rt::Dynamic filledSrc = style->get("filledImgSrc");
        if (!(filledSrc.isString() && filledSrc.asString().empty())) {
            const rt::Dynamic emptySrc = style->get("emptyImgSrc");
            createImageBar(PxGraphicAsset::fromDynamic(emptySrc), PxGraphicAsset::fromDynamic(filledSrc), emptyColour,
                           filledColour);
        }
    }
    // Done last, so that the freshly built images show the present range and value.
    setRange(min, max);
    set_value(value);
}

PxSpritePtr PxUIBar::clone() {
    int32_t w = rt::toInt(std::trunc(get_width())), h = rt::toInt(std::trunc(get_height()));
    bool showBorder = false;
    if (style && !style->get("borderColor").isNull()) {
        // With a border, one pixel per side is taken off first: a bar of 102 by 22 passes 100 by
        // 20 to the constructor, along with showBorder.
        showBorder = true;
        w -= 2;
        h -= 2;
    }
    auto copy = std::make_shared<PxUIBar>(x, y, fillDirection, w, h, parent, parentVariable.value_or(""), min, max,
                                          showBorder);
    // The style goes first because setting it runs resize, which applies the copy's own value; the
    // source's value is then set on the finished images.
    copy->set_style(style);
    copy->set_value(value);
    return copy;
}

RT_REGISTER_CLASS(PxUIBar)

void PxUIBar::describe(rt::ClassBuilder<PxUIBar>& c) {
    c.name("engine.addons.ui.PxUIBar").parent<PxBar>();
    c.factory(Args::names(), [](std::span<const rt::Dynamic> a) { return Args::from(a).make<PxUIBar>(); });
    c.field("name", &PxUIBar::name);
    c.property("style", &PxUIBar::style, &PxUIBar::set_style);
    c.property("params", &PxUIBar::params, &PxUIBar::set_params);
    c.field("broadcastToPxUI", &PxUIBar::broadcastToPxUI);
    c.method("clone", &PxUIBar::clone);
    c.method("set_style", &PxUIBar::set_style);
    c.method("resize", &PxUIBar::resize);
    c.method("set_params", &PxUIBar::set_params);
}
