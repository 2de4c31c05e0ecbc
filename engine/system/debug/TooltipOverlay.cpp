/*
 * Builds a tooltip from a scaled background, a shadow strip and a text field, and sizes the box
 * from its text unless a size is given. With an owner, the mouse events of that owner drive it:
 * entering places it by the pointer and shows it, leaving hides it. Showing goes through
 * setVisible, which also raises the tooltip and pushes it back inside the stage. The listeners
 * hold a bare pointer to the tooltip, so both destroy and the destructor take them off.
 */
#include "engine/system/debug/TooltipOverlay.h"

#include "engine/PxG.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

#include <cmath>

using platform::EventListener;
using platform::MouseEvent;

namespace {
EventListener tooltipMouseListener(TooltipOverlay* t) {
    return EventListener::method<TooltipOverlay, &TooltipOverlay::handleMouseEvents>(t);
}
}  // namespace

TooltipOverlay::TooltipOverlay(const std::shared_ptr<platform::Sprite>& target, const std::string& text,
                               std::optional<double> width, std::optional<double> height) {
    owner = target;
    hasOwner = target != nullptr;
    // Zero means no fixed size on that axis; updateSize then measures the text.
    maxSize = platform::Point{width.value_or(0), height.value_or(0)};
    _shadow = platform::Bitmap::create(platform::BitmapData::create(1, 2, true, 0xFF000000));
    _background = platform::Bitmap::create(platform::BitmapData::create(1, 1, true, BG_COLOR));
    textField = DebuggerUtil::createTextField(2, 1);
    textField->setAlpha(TEXT_ALPHA);
    textField->setText(text);
    textField->setWordWrap(true);
    addChild(_shadow);
    addChild(_background);
    addChild(textField);
    updateSize();
    // The base call only hides; the class's own setVisible would also be able to raise and move
    // the tooltip.
    platform::Sprite::setVisible(false);
    if (target) {
        target->addEventListener(MouseEvent::MOUSE_OVER, tooltipMouseListener(this));
        target->addEventListener(MouseEvent::MOUSE_OUT, tooltipMouseListener(this));
    }
}

TooltipOverlay::~TooltipOverlay() { unlisten(); }

void TooltipOverlay::unlisten() {
    if (auto o = owner.lock()) {
        o->removeEventListener(MouseEvent::MOUSE_OVER, tooltipMouseListener(this));
        o->removeEventListener(MouseEvent::MOUSE_OUT, tooltipMouseListener(this));
    }
    // Cleared so that a second call, as when the destructor follows destroy, finds no owner and
    // does nothing.
    owner.reset();
    hasOwner = false;
}

void TooltipOverlay::setText(const std::string& text) {
    if (textField) textField->setText(text);
    updateSize();
    ensureOnScreen();
}

void TooltipOverlay::resize(double width, double height) {
    // Signs and fractions are dropped: -120.7 becomes 120. A zero brings back sizing by the text.
    maxSize = platform::Point{std::trunc(std::fabs(width)), std::trunc(std::fabs(height))};
    updateSize();
}

void TooltipOverlay::reposition(double px, double py) {
    setX(px);
    setY(py);
    ensureOnScreen();
}

void TooltipOverlay::setVisible(bool value) {
    platform::Sprite::setVisible(value);
    if (visible()) {
        putOnTop();
        ensureOnScreen();
    }
}

void TooltipOverlay::putOnTop() {
    // Adding itself to its parent again is what raises it. shared_from_this requires that the
    // tooltip be held by a shared_ptr.
    if (auto* p = parent()) p->addChild(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()));
}

void TooltipOverlay::updateSize() {
    if (!textField || !_background || !_shadow) return;
    const double mx = maxSize ? maxSize->x : 0, my = maxSize ? maxSize->y : 0;
    const double w = mx > 0 ? mx : textField->textWidth();
    const double h = my > 0 ? my : textField->textHeight();
    // Text 93.6 wide gives 93 + 8 = 101. The one-pixel background is scaled to this size, and the
    // shadow is stretched across and set just below it.
    _width = static_cast<int32_t>(std::trunc(w)) + 8;
    _height = static_cast<int32_t>(std::trunc(h)) + 8;
    _background->setScaleX(_width);
    _background->setScaleY(_height);
    _shadow->setScaleX(_width);
    _shadow->setY(_height);
    textField->setWidth(_width);
}

void TooltipOverlay::ensureOnScreen() {
    platform::Stage* s = PxG::get_stage();
    if (!s) return;
    if (x() < 0) setX(0);
    if (y() < 0) setY(0);
    // These run last, so the right and bottom edges win when the tooltip is larger than the stage.
    // On a stage 800 wide, a tooltip 100 wide at x 750 moves to 700.
    if (x() + width() >= s->stageWidth()) setX(s->stageWidth() - width());
    if (y() + height() >= s->stageHeight()) setY(s->stageHeight() - height());
}

void TooltipOverlay::handleMouseEvents(platform::Event& event) {
    if (event.type() == MouseEvent::MOUSE_OVER) {
        // A repeated event while shown must not move the tooltip.
        if (visible()) return;
        auto* m = dynamic_cast<MouseEvent*>(&event);
        setX((m ? m->stageX : 0) + MARGIN_X);
        setY((m ? m->stageY : 0) + MARGIN_Y);
        setVisible(true);
    } else if (event.type() == MouseEvent::MOUSE_OUT) {
        setVisible(false);
    }
}

void TooltipOverlay::destroy() {
    for (auto* part : {&_shadow, &_background}) {
        // The parent test keeps removeChild to parts that are still children here.
        if (*part && (*part)->parent() == this) removeChild(part->get());
        part->reset();
    }
    if (textField && textField->parent() == this) removeChild(textField.get());
    textField = nullptr;
    maxSize.reset();
    unlisten();
}
