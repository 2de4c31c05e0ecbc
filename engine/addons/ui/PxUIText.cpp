/*
 * Fits a text into a box by changing its font size one step at a time and drawing it again after
 * each step to measure the result. resize drives this, with minimumHeight as the lower bound of
 * the box; clone builds a second widget from the current look.
 */
#include "engine/addons/ui/PxUIText.h"

#include "engine/addons/ui/FontFixer.h"
#include "engine/graphics/PxGraphic.h"
#include "platform/display/BitmapData.h"
#include "platform/text/TextField.h"
#include "runtime/Num.h"

#include <algorithm>

RT_REGISTER_CLASS(PxUIText)

namespace {
constexpr int kMaxFitSteps = 999;
}

PxUIText::PxUIText(double x, double y, double fieldWidth, OptString text, int32_t size, bool embeddedFont)
    : PxUIWidgetFace<PxText>(x, y, fieldWidth, std::move(text), size, embeddedFont) {}

rt::Array PxUIText::set_params(rt::Array value) { return params = std::move(value); }

double PxUIText::set_minimumHeight(double value) { return minimumHeight = std::max(1.0, value); }

// Without a graphic the height is 0: a growing resize then sees the whole box as unfilled, and a
// shrinking one stops at once.
double PxUIText::bitmapHeight() const {
    return graphic && graphic->bitmap ? graphic->bitmap->height() : 0.0;
}

void PxUIText::resize(double w, double h) {
    const double target = std::max(minimumHeight, h);
    const int d = get_height() > target ? -1 : 1;
    set_width(w);
    set_height(target);
    if (textField) textField->setWidth(get_width());
    auto formatSize = [this] { return _defaultFormat.size ? rt::toInt(*_defaultFormat.size) : 0; };
    const int32_t startSize = formatSize();
    const int startLines = textField ? textField->numLines() : 0;
    int steps = 0;
    double gap = get_height() - bitmapHeight();
    // Growing goes on while the drawn text is lower than the box, shrinking while it is higher.
    // With a target of 40 and a bitmap of 30 the gap is 10, so the size rises by 1 per turn until
    // the bitmap reaches 40.
    while (d * gap > 0) {
        if (steps >= kMaxFitSteps) break;
        // No font size below 1 exists; a box the text cannot shrink into counts as unreachable.
        if (formatSize() + d < 1) {
            steps = kMaxFitSteps;
            break;
        }
        ++steps;
        set_size(formatSize() + d);
        // Growing must not wrap the text onto more lines than it had at the start, so the step
        // that did so is taken back.
        if (d > 0 && textField && textField->numLines() > startLines) {
            set_size(formatSize() - d);
            break;
        }
        _regen = true;
        calcFrame(true);
        gap = target - bitmapHeight();
    }
    // Reaching the step limit counts as no fit, so the first size returns. The calcFrame below is
    // still needed: neither this size nor an undone step has been drawn yet.
    if (steps >= kMaxFitSteps) set_size(startSize);
    set_width(w);
    set_height(target);
    _regen = true;
    calcFrame(true);
}

PxSpritePtr PxUIText::clone() {
    auto copy = std::make_shared<PxUIText>();
    copy->set_width(get_width());
    copy->set_height(get_height());
    const int32_t size = _defaultFormat.size ? rt::toInt(*_defaultFormat.size) : 0;
    copy->setFormat(FontFixer::fix(_font), size, color);
    if (_defaultFormat.align) copy->set_alignment(std::string(platform::textFormatAlignName(*_defaultFormat.align)));
    copy->set_borderStyle(borderStyle);
    copy->set_borderColor(borderColor);
    copy->set_borderSize(borderSize);
    copy->set_borderQuality(borderQuality);
    copy->set_text(text);
    return copy;
}

void PxUIText::describe(rt::ClassBuilder<PxUIText>& c) {
    c.name("engine.addons.ui.PxUIText").parent<PxText>();
    c.constructor<double, double, double, OptString, int32_t, bool>(
        {"x", "y", "fieldWidth", "text", "size", "embeddedFont"}, {0.0, 0.0, 0.0, rt::Dynamic(), 8, true});
    c.field<bool>("broadcastToPxUI", &PxUIText::broadcastToPxUI);
    c.field<std::optional<std::string>>("name", &PxUIText::name);
    c.property("params", &PxUIText::params, &PxUIText::set_params);
    c.property("minimumHeight", &PxUIText::minimumHeight, &PxUIText::set_minimumHeight);
    c.method("resize", &PxUIText::resize);
    c.method("set_params", &PxUIText::set_params);
    c.method("set_minimumHeight", &PxUIText::set_minimumHeight);
}
