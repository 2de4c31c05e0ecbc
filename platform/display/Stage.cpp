/*
 * Turns window input and frame ticks into events on the display list. For moves and buttons,
 * pointerTarget picks the object, pointerOver reports what the pointer left and entered, and then
 * the mouse event itself follows. Wheel and touch input skip the middle step. Keys and text go to
 * the focused object if it is on this stage, otherwise to the stage. Frame, render and activation
 * events go through broadcast, which walks the tree and runs listeners directly, without capture
 * or bubbling.
 */
#include "platform/display/Stage.h"

#include "platform/app/Timer.h"
#include "platform/app/Window.h"
#include "platform/events/TouchEvent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

Stage::Stage(int width, int height, Window* window)
    : width_(width), height_(height), window_(window), enterFrame_(Event::ENTER_FRAME),
      exitFrame_(Event::EXIT_FRAME), render_(Event::RENDER) {
    // The stage is on itself.
    setStageInternal(this);
}

Stage::~Stage() = default;

void Stage::setFrameRate(double fps) {
    // Comparisons with NaN are false, so clamp would let it through. Other values are limited: 0
    // becomes 0.01 and 5000 becomes 1000.
    if (std::isnan(fps)) return;
    frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

void Stage::setFocus(InteractiveObject* obj) {
    InteractiveObject* old = focus();
    if (obj == old) return;
    if (old) {
        FocusEvent out(FocusEvent::FOCUS_OUT, true, false, obj);
        old->dispatchEvent(out);
    }
    // Stored between the two events: focusOut listeners still read the old focus, focusIn
    // listeners the new one.
    focus_ = obj;
    focusAlive_ = obj ? obj->weak_from_this() : std::weak_ptr<DisplayObject>();
    // An object without a shared owner yields an expired weak pointer at once. The flag keeps
    // focus() from taking that for a destroyed object.
    focusUntracked_ = obj && focusAlive_.expired();
    if (obj) {
        FocusEvent in(FocusEvent::FOCUS_IN, true, false, old);
        obj->dispatchEvent(in);
    }
}

// The new state is stored before the event, so listeners read it from the stage. Going from one
// full-screen mode to the other also sends the event, with only its interactive flag changed.
void Stage::setDisplayState(StageDisplayState s) {
    if (s == displayState_) return;
    displayState_ = s;
    if (window_) window_->setFullscreen(s != StageDisplayState::NORMAL);
    FullScreenEvent e(Event::FULLSCREEN, false, false, s != StageDisplayState::NORMAL,
                      s == StageDisplayState::FULL_SCREEN_INTERACTIVE);
    dispatchEvent(e);
}

void Stage::resize(int width, int height) {
    width_ = width;
    height_ = height;
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

void Stage::broadcast(DisplayObject& obj, Event& e) {
    if (obj.hasEventListener(e.type())) {
        // One event instance serves the whole walk, so a stop or a prevented default left by one
        // object must not reach the next. Capture listeners do not run here, since the phase is
        // AT_TARGET.
        e.resetDispatchState();
        obj.beginDispatch(e);
        obj.invokeListeners(e, EventPhase::AT_TARGET);
    }
    if (obj.isContainer()) {
        auto& c = static_cast<DisplayObjectContainer&>(obj);
        // Index walk: children added during the broadcast are reached, removed ones skipped.
        for (int i = 0; i < c.numChildren(); ++i) {
            DisplayObjectPtr child = c.getChildPtrAt(i);
            if (child) broadcast(*child, e);
        }
    }
}

void Stage::broadcastEnterFrame() { broadcast(*this, enterFrame_); }
void Stage::broadcastExitFrame() { broadcast(*this, exitFrame_); }

void Stage::dispatchRenderIfInvalidated() {
    if (!invalidated_) return;
    // Cleared before the broadcast, so a render listener that calls invalidate() gets another
    // event on the next call.
    invalidated_ = false;
    broadcast(*this, render_);
}

void Stage::broadcastActivation(bool active) {
    Event e(active ? Event::ACTIVATE : Event::DEACTIVATE);
    broadcast(*this, e);
}

void Stage::dispatchKey(bool down, int keyCode, int charCode, KeyLocation location, bool ctrl, bool alt, bool shift,
                        bool repeat, double timeStamp) {
    KeyboardEvent e(down ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP, true, true, charCode, keyCode, location,
                    ctrl, alt, shift);
    e.repeat = repeat;
    e.timeStamp = timeStamp >= 0 ? timeStamp : Clock::now();
    InteractiveObject* f = focus();
    // A focused object that has left this stage gets no keys; the stage takes them instead.
    DisplayObject* target = f && f->stage() == this ? static_cast<DisplayObject*>(f) : this;
    auto keep = target->weak_from_this().lock();
    target->dispatchEvent(e);
}

// Tries the stage's children from the highest index down. From the object hit it climbs to the
// nearest ancestor that receives the pointer. If none below the stage does, the next lower child
// is tried, and the stage is the last resort, so the result is not null.
DisplayObject* Stage::pointerTarget(double x, double y) {
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = getChildAt(i);
        DisplayObject* hit = c->hitTestForPointer(x, y);
        if (!hit) continue;
        for (DisplayObject* o = hit; o && o != this; o = o->parent())
            if (o->receivesPointer()) return o;
    }
    return this;
}

void Stage::fillMouse(MouseEvent& e, DisplayObject* target, double x, double y) const {
    e.stageX = x;
    e.stageY = y;
    // Local coordinates are those of the target, and are not worked out again for ancestors the
    // event bubbles to.
    const Point l = target->globalToLocal({x, y});
    e.localX = l.x;
    e.localY = l.y;
}

void Stage::pointerOver(DisplayObject* target, double x, double y) {
    std::shared_ptr<DisplayObject> oldKeep = overStage_ ? nullptr : over_.lock();
    DisplayObject* old = overStage_ ? this : oldKeep.get();
    // An object taken off the stage since is not told that the pointer left it; the pointer was
    // still over the stage.
    if (old && old != this && old->stage() != this) old = nullptr;
    // If the old object is gone while the pointer was in the window, the stage stands in for it,
    // so the stage gets no second rollOver. Null means the pointer comes from outside.
    DisplayObject* from = old ? old : (inWindow_ ? this : nullptr);
    if (old == target && from == target) return;
    // The new state is recorded before any listener runs, so a nested call from a listener
    // compares against the current target.
    overStage_ = target == this;
    over_ = target && target != this ? target->weak_from_this() : std::weak_ptr<DisplayObject>();
    inWindow_ = target != nullptr;

    // Both chains, inner first, without their common part: the objects left and entered. The
    // listeners may change the list, so every object is kept alive for the length of this.
    std::vector<DisplayObject*> left, entered;
    std::vector<std::shared_ptr<DisplayObject>> keep;
    // Moving from A to B inside the same panel gives A, panel, stage and B, panel, stage. The
    // shared tail is dropped, so only A rolls out and only B rolls over.
    for (DisplayObject* o = from; o; o = o->parent()) left.push_back(o);
    for (DisplayObject* o = target; o; o = o->parent()) entered.push_back(o);
    while (!left.empty() && !entered.empty() && left.back() == entered.back()) left.pop_back(), entered.pop_back();
    keep.reserve(left.size() + entered.size());
    for (auto* chain : {&left, &entered})
        for (DisplayObject* o : *chain) keep.push_back(o->weak_from_this().lock());

    auto send = [&](DisplayObject* to, const char* type, bool bubbles, DisplayObject* related) {
        MouseEvent e(type, bubbles, false);
        e.relatedObject = related;
        e.buttonDown = buttonDown_[0];
        fillMouse(e, to, x, y);
        to->dispatchEvent(e);
    };
    if (old) send(old, MouseEvent::MOUSE_OUT, true, target);
    // A listener may have taken an object off the stage by now; it is then not told.
    for (DisplayObject* o : left)
        if (o->stage() == this) send(o, MouseEvent::ROLL_OUT, false, target);
    // Walks backwards, so the outermost object entered hears of it first.
    for (size_t i = entered.size(); i-- > 0;) send(entered[i], MouseEvent::ROLL_OVER, false, old);
    if (target) send(target, MouseEvent::MOUSE_OVER, true, old);
}

void Stage::dispatchMouseButton(bool down, int button, double x, double y, int clicks) {
    pointerX_ = x;
    pointerY_ = y;
    static const char* kDown[3] = {MouseEvent::MOUSE_DOWN, MouseEvent::MIDDLE_MOUSE_DOWN, MouseEvent::RIGHT_MOUSE_DOWN};
    static const char* kUp[3] = {MouseEvent::MOUSE_UP, MouseEvent::MIDDLE_MOUSE_UP, MouseEvent::RIGHT_MOUSE_UP};
    static const char* kClick[3] = {MouseEvent::CLICK, MouseEvent::MIDDLE_CLICK, MouseEvent::RIGHT_CLICK};
    // The position above is stored even for a button outside 0 to 2, but no event follows.
    if (button < 0 || button > 2) return;
    const bool wasDown = buttonDown_[button];
    buttonDown_[button] = down;
    DisplayObject* target = pointerTarget(x, y);
    // Listeners run by pointerOver may remove the target; this reference holds it until the last
    // event is sent.
    auto keep = target->weak_from_this().lock();
    pointerOver(target, x, y);
    MouseEvent e(down ? kDown[button] : kUp[button], true, false);
    e.buttonDown = buttonDown_[0];
    e.clickCount = clicks;
    fillMouse(e, target, x, y);
    target->dispatchEvent(e);
    // A click needs a recorded press of the same button. A release whose press never arrived here
    // sends only the up event.
    if (!down && wasDown) {
        MouseEvent c(kClick[button], true, false);
        c.clickCount = clicks;
        fillMouse(c, target, x, y);
        target->dispatchEvent(c);
    }
}

void Stage::dispatchMouseMove(double x, double y, bool buttonDown) {
    pointerX_ = x;
    pointerY_ = y;
    DisplayObject* target = pointerTarget(x, y);
    auto keep = target->weak_from_this().lock();
    pointerOver(target, x, y);
    MouseEvent e(MouseEvent::MOUSE_MOVE, true, false);
    e.buttonDown = buttonDown;
    fillMouse(e, target, x, y);
    target->dispatchEvent(e);
}

// Neither the stored pointer position nor the over state changes here.
void Stage::dispatchMouseWheel(double x, double y, int delta) {
    DisplayObject* target = pointerTarget(x, y);
    auto keep = target->weak_from_this().lock();
    MouseEvent e(MouseEvent::MOUSE_WHEEL, true, false);
    e.delta = delta;
    e.buttonDown = buttonDown_[0];
    fillMouse(e, target, x, y);
    target->dispatchEvent(e);
}

void Stage::dispatchMouseLeave() {
    // There is no new position, so the last known one is used. A second leave in a row sends no
    // out events, as the pointer is already recorded as outside.
    pointerOver(nullptr, pointerX_, pointerY_);
    Event e(Event::MOUSE_LEAVE);
    dispatchEvent(e);
}

void Stage::dispatchTouch(const char* type, int id, double x, double y, bool primary, double pressure) {
    DisplayObject* target = pointerTarget(x, y);
    auto keep = target->weak_from_this().lock();
    TouchEvent e(type, true, false, id, primary);
    e.stageX = x;
    e.stageY = y;
    const Point l = target->globalToLocal({x, y});
    e.localX = l.x;
    e.localY = l.y;
    e.pressure = pressure;
    target->dispatchEvent(e);
}

void Stage::dispatchTextInput(const std::string& utf8) {
    TextEvent e(TextEvent::TEXT_INPUT, true, false, utf8);
    InteractiveObject* f = focus();
    DisplayObject* target = f && f->stage() == this ? static_cast<DisplayObject*>(f) : this;
    target->dispatchEvent(e);
}

} // namespace platform
