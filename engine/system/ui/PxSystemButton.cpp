/*
 * A clickable icon that calls a handler when a press on it is followed by a release, and can show
 * a toggled state by its alpha. The constructor attaches the four mouse listeners and destroy() or
 * the destructor takes them off again, both through listen(). The press and release handlers share
 * _mouseDown.
 */
#include "engine/system/ui/PxSystemButton.h"

#include "engine/system/debug/DebuggerUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/events/MouseEvent.h"

using platform::EventListener;
using platform::MouseEvent;

PxSystemButton::PxSystemButton(const std::shared_ptr<platform::BitmapData>& icon, Handler handler, bool toggle) {
    if (icon) changeIcon(icon);
    upHandler = std::move(handler);
    toggleMode = toggle;
    listen(true);
}

// The listeners are made from a raw `this`, so they must be gone before the object is.
PxSystemButton::~PxSystemButton() { listen(false); }

// listening_ makes a repeated call do nothing, so destroy() followed by the destructor removes the
// listeners once. They are built anew on each call; removal relies on one for the same object and
// method matching the one added.
void PxSystemButton::listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    const auto up = EventListener::method<PxSystemButton, &PxSystemButton::onMouseUp>(this);
    const auto down = EventListener::method<PxSystemButton, &PxSystemButton::onMouseDown>(this);
    const auto out = EventListener::method<PxSystemButton, &PxSystemButton::onMouseOut>(this);
    const auto over = EventListener::method<PxSystemButton, &PxSystemButton::onMouseOver>(this);
    if (on) {
        addEventListener(MouseEvent::MOUSE_UP, up);
        addEventListener(MouseEvent::MOUSE_DOWN, down);
        addEventListener(MouseEvent::MOUSE_OUT, out);
        addEventListener(MouseEvent::MOUSE_OVER, over);
    } else {
        removeEventListener(MouseEvent::MOUSE_UP, up);
        removeEventListener(MouseEvent::MOUSE_DOWN, down);
        removeEventListener(MouseEvent::MOUSE_OUT, out);
        removeEventListener(MouseEvent::MOUSE_OVER, over);
    }
}

void PxSystemButton::changeIcon(const std::shared_ptr<platform::BitmapData>& icon) {
    if (_icon) removeChild(_icon.get());
    _icon = platform::Bitmap::create(DebuggerUtil::fixSize(icon));
    addChild(_icon);
}

// The flag changes in either mode; only toggle mode shows it, with alpha 0.3 for on and 1.0 for
// off.
bool PxSystemButton::set_toggled(bool value) {
    if (toggleMode) setAlpha(value ? 0.3 : 1.0);
    toggled = value;
    return value;
}

void PxSystemButton::destroy() {
    listen(false);
    _icon = nullptr;
    upHandler = nullptr;
}

// The state is flipped and the press cleared before the handler runs, so the handler sees the new
// value. It is called through a local copy, because destroy() empties upHandler while the call is
// still running.
void PxSystemButton::onMouseUp(platform::Event&) {
    if (!enabled || !_mouseDown) return;
    set_toggled(!toggled);
    _mouseDown = false;
    // The handler may destroy the button (a window's close button does).
    if (Handler h = upHandler) h();
}

void PxSystemButton::onMouseDown(platform::Event&) { _mouseDown = true; }

// Undoes the step of onMouseOver: an untoggled button goes from 1.0 to 0.8 under the pointer and
// back.
void PxSystemButton::onMouseOut(platform::Event&) {
    if (enabled) setAlpha(alpha() + 0.2);
}

void PxSystemButton::onMouseOver(platform::Event&) {
    if (enabled) setAlpha(alpha() - 0.2);
}
