/*
 * Follows fingers by turning stage touch events into PxTouch objects. A begin event finds or
 * creates the touch for its ID and presses it, a move shifts it, and an end only releases its
 * input. update later advances the live touches and moves those already released into a pool, from
 * which the next new contact is served. The list and the ID cache hold the same live touches, so
 * code that adds or removes one must change both.
 */
#include "engine/input/touch/PxTouchManager.h"

#include "engine/system/frontEnds/InputFrontEnd.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/TouchEvent.h"

#include <cmath>
#include <limits>

int32_t PxTouchManager::maxTouchPoints = 0;

namespace {

// Stage positions truncated toward zero; far-off values are held at the integer range.
int32_t truncated(double v) {
    // NaN and both infinities become 0, so only finite values reach the limits below.
    if (!std::isfinite(v)) return 0;
    // Casting a double outside the integer range is undefined in C++, so the limits come before
    // the cast: 3e9 gives 2147483647, while 12.9 gives 12 and -12.9 gives -12.
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(v));
}

}  // namespace

PxTouchManager::PxTouchManager() : PxTouchManager(InputFrontEnd::stage()) {}

PxTouchManager::PxTouchManager(const std::shared_ptr<platform::EventDispatcher>& stage) : _stage(stage) {
    listen(true);
}

PxTouchManager::~PxTouchManager() { listen(false); }

void PxTouchManager::listen(bool addListeners) {
    // The stage is held weakly and may be gone before the manager; there is then nothing to attach
    // to or detach from.
    auto stage = _stage.lock();
    if (!stage) return;
    using platform::EventListener;
    using platform::TouchEvent;
    const std::pair<const char*, EventListener> entries[] = {
        {TouchEvent::TOUCH_BEGIN, EventListener::method<PxTouchManager, &PxTouchManager::handleTouchBegin>(this)},
        {TouchEvent::TOUCH_END, EventListener::method<PxTouchManager, &PxTouchManager::handleTouchEnd>(this)},
        {TouchEvent::TOUCH_MOVE, EventListener::method<PxTouchManager, &PxTouchManager::handleTouchMove>(this)},
    };
    for (auto [type, listener] : entries) {
        if (addListeners) stage->addEventListener(type, listener.whileAlive(_alive));
        else stage->removeEventListener(type, listener);
    }
}

PxTouchPtr PxTouchManager::getByID(int32_t touchPointID) const {
    // find is used rather than the index operator, which would insert a null touch for each
    // unknown ID.
    auto it = _touchesCache.find(touchPointID);
    return it == _touchesCache.end() ? nullptr : it->second;
}

PxTouchPtr PxTouchManager::getFirst() const { return list.empty() ? nullptr : list.front(); }

std::vector<PxTouchPtr>& PxTouchManager::collect(std::vector<PxTouchPtr>& out, int32_t state) const {
    out.clear();
    for (const auto& touch : list)
        if (touch && touch->input && touch->input->current == state) out.push_back(touch);
    return out;
}

std::vector<PxTouchPtr>& PxTouchManager::justStarted(std::vector<PxTouchPtr>& touchArray) const {
    return collect(touchArray, PxInputStatus::JUST_PRESSED);
}
std::vector<PxTouchPtr> PxTouchManager::justStarted() const {
    std::vector<PxTouchPtr> out;
    // collect returns a reference to the local array, so this return copies the touches out before
    // the array goes away.
    return collect(out, PxInputStatus::JUST_PRESSED);
}
std::vector<PxTouchPtr>& PxTouchManager::justReleased(std::vector<PxTouchPtr>& touchArray) const {
    return collect(touchArray, PxInputStatus::JUST_RELEASED);
}
std::vector<PxTouchPtr> PxTouchManager::justReleased() const {
    std::vector<PxTouchPtr> out;
    return collect(out, PxInputStatus::JUST_RELEASED);
}

void PxTouchManager::handleTouchBegin(platform::Event& event) {
    auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
    if (!touchEvent) return;
    const int32_t x = truncated(touchEvent->stageX);
    const int32_t y = truncated(touchEvent->stageY);
    // An ID that is still cached, such as a finger put down again before update retired its touch,
    // reuses that touch. Adding a second one would leave two list entries for a single cache slot.
    PxTouchPtr touch = getByID(touchEvent->touchPointID);
    if (touch) touch->setXY(x, y);
    else touch = recycle(x, y, touchEvent->touchPointID);
    touch->input->press();
}

void PxTouchManager::handleTouchMove(platform::Event& event) {
    auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
    if (!touchEvent) return;
    if (PxTouchPtr touch = getByID(touchEvent->touchPointID))
        touch->setXY(truncated(touchEvent->stageX), truncated(touchEvent->stageY));
}

void PxTouchManager::handleTouchEnd(platform::Event& event) {
    auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
    if (!touchEvent) return;
    // The touch stays in the list and cache after its lift, so that update can still record the
    // swipe and callers can still find it.
    if (PxTouchPtr touch = getByID(touchEvent->touchPointID)) touch->input->release();
}

PxTouchPtr PxTouchManager::recycle(int32_t x, int32_t y, int32_t pointID) {
    PxTouchPtr touch;
    if (!_inactiveTouches.empty()) {
        // The touch pooled last is taken first. It gets its new ID before add runs, because add
        // uses that ID as the cache key.
        touch = _inactiveTouches.back();
        _inactiveTouches.pop_back();
        touch->recycle(x, y, pointID);
    } else {
        touch = std::make_shared<PxTouch>(x, y, pointID);
    }
    return add(touch);
}

PxTouchPtr PxTouchManager::add(const PxTouchPtr& touch) {
    list.push_back(touch);
    _touchesCache[touch->get_touchPointID()] = touch;
    return touch;
}

void PxTouchManager::update() {
    // Walking backwards keeps the erase below harmless to the loop, since only entries already
    // visited shift. With three touches i runs 2, 1, 0; with none the body is skipped.
    for (std::size_t i = list.size(); i-- > 0;) {
        // This copy of the pointer keeps the touch alive between leaving the list and entering the
        // pool.
        PxTouchPtr touch = list[i];
        if (touch->input->current == PxInputStatus::RELEASED) {
            touch->input->reset();
            _touchesCache.erase(touch->get_touchPointID());
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            _inactiveTouches.push_back(touch);
        } else {
            touch->update();
        }
    }
}

// Live touches go straight to the pool without an update, so no swipe is recorded for them. A
// finger still down is forgotten: its later move and end events find no touch until a new begin
// arrives.
void PxTouchManager::reset() {
    _touchesCache.clear();
    for (const auto& touch : list) {
        touch->input->reset();
        _inactiveTouches.push_back(touch);
    }
    list.clear();
}

void PxTouchManager::destroy() {
    // Listeners go first so that no event can add a touch during the teardown. Clearing the stage
    // pointer then makes the destructor's own listen call do nothing.
    listen(false);
    _stage.reset();
    for (const auto& touch : list) touch->destroy();
    list.clear();
    for (const auto& touch : _inactiveTouches) touch->destroy();
    _inactiveTouches.clear();
    _touchesCache.clear();
}

RT_REGISTER_CLASS(PxTouchManager)

void PxTouchManager::describe(rt::ClassBuilder<PxTouchManager>& c) {
    c.name("engine.input.touch.PxTouchManager").parent<rt::Object>();
    c.staticField("maxTouchPoints", &PxTouchManager::maxTouchPoints);
    c.readOnlyField("list", &PxTouchManager::list);
    c.method("getByID", &PxTouchManager::getByID);
    c.method("getFirst", &PxTouchManager::getFirst);
    // A lambda picks the overload without an argument, as the bare method name would be ambiguous.
    c.method("justStarted", [](PxTouchManager& m) { return m.justStarted(); });
    c.method("justReleased", [](PxTouchManager& m) { return m.justReleased(); });
    c.method("update", &PxTouchManager::update);
    c.method("reset", &PxTouchManager::reset);
    c.method("onFocus", &PxTouchManager::onFocus);
    c.method("onFocusLost", &PxTouchManager::onFocusLost);
    c.method("destroy", &PxTouchManager::destroy);
}
