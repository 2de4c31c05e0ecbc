/*
 * Keeps one list of listeners per event type and runs it so that listeners may add or remove
 * others meanwhile. A dispatch shares the list instead of copying it; a writer that finds it
 * shared makes its own copy first. The entries themselves stay shared between the copies, so the
 * removed flag reaches a dispatch that is still walking the older list.
 */
#include "platform/events/EventDispatcher.h"

#include <algorithm>
#include <atomic>

namespace platform {

std::uintptr_t EventListener::nextKey() {
    // Odd numbers never collide with the addresses that method() uses as keys (those are
    // paired with a non-null owner anyway).
    static std::atomic<std::uintptr_t> counter{1};
    // Steps of two from 1 keep the keys odd: 1, 3, 5.
    return counter.fetch_add(2);
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

EventDispatcher::TypeListeners* EventDispatcher::find(const std::string& type) {
    for (auto& t : types_)
        if (t.type == type) return &t;
    return nullptr;
}

const EventDispatcher::TypeListeners* EventDispatcher::find(const std::string& type) const {
    for (auto& t : types_)
        if (t.type == type) return &t;
    return nullptr;
}

void EventDispatcher::detachForWrite(TypeListeners& t) {
    // A running dispatch holds another reference; it keeps its own view of the list.
    if (t.entries.use_count() > 1) t.entries = std::make_shared<EntryList>(*t.entries);
}

void EventDispatcher::addEventListener(const std::string& type, EventListener listener, bool useCapture,
                                       int priority, bool /*useWeakReference*/) {
    if (!listener) return;
    TypeListeners* t = find(type);
    if (!t) {
        types_.push_back({type, std::make_shared<EntryList>()});
        t = &types_.back();
    }
    // The same listener may be present twice, once for capture and once not. Repeating it with
    // another priority keeps the old priority.
    for (auto& e : *t->entries)
        if (!e->removed && e->capture == useCapture && e->listener == listener) return;
    detachForWrite(*t);
    auto& list = *t->entries;
    // After every entry of the same or higher priority: registration order within a priority.
    auto pos = std::find_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < priority; });
    auto entry = std::make_shared<Entry>();
    entry->listener = std::move(listener);
    entry->priority = priority;
    entry->capture = useCapture;
    // With priorities 10, 5, 5, 0 in the list, a new 5 goes just before the 0.
    list.insert(pos, std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const EventListener& listener,
                                          bool useCapture) {
    TypeListeners* t = find(type);
    if (!t) return;
    auto& list = *t->entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Entry& e = *list[i];
        if (e.removed || e.capture != useCapture || !(e.listener == listener)) continue;
        e.removed = true;  // a dispatch in progress sees the flag and skips it
        detachForWrite(*t);
        // After the detach, `list` may still name the dispatch's list, so the erase goes through
        // t->entries. The copy keeps the order, so the index holds for both.
        t->entries->erase(t->entries->begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listenerCount(type) > 0;
}

// Listeners whose owner is gone do not count, even while their entries are still in the list.
std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    const TypeListeners* t = find(type);
    if (!t) return 0;
    std::size_t n = 0;
    for (auto& e : *t->entries)
        if (!e->removed && e->listener.alive()) ++n;
    return n;
}

void EventDispatcher::removeAllListeners() {
    // Flags come first: a running dispatch keeps its entries after the clear and must skip the
    // rest.
    for (auto& t : types_)
        for (auto& e : *t.entries) e->removed = true;
    types_.clear();
}

void EventDispatcher::beginDispatch(Event& event) {
    event.stopped_ = false;
    event.stoppedNow_ = false;
    event.target_ = this;
}

// Only the capturing phase runs capture listeners; the other phases run the rest. Without a list
// for the type, the event's phase and current target stay as they were.
void EventDispatcher::invokeListeners(Event& event, EventPhase phase) {
    TypeListeners* t = find(event.type());
    if (!t) return;
    event.phase_ = phase;
    event.currentTarget_ = this;
    const bool wantCapture = phase == EventPhase::CAPTURING_PHASE;
    std::shared_ptr<EntryList> snapshot = t->entries;  // no copy: shared until someone writes
    bool sawDead = false;
    for (const auto& entryPtr : *snapshot) {
        Entry& e = *entryPtr;
        if (e.removed || e.capture != wantCapture) continue;
        if (!e.listener.alive()) {
            sawDead = true;
            continue;
        }
        // The snapshot keeps the entry alive, so a listener can remove itself while it runs.
        e.listener(event);
        if (event.stoppedNow_) break;
    }
    if (sawDead) {
        // `t` may be stale if a listener added a new type; look it up again.
        std::vector<EventListener> dead;
        if (TypeListeners* again = find(event.type()))
            for (auto& e : *again->entries)
                if (!e->removed && !e->listener.alive()) dead.push_back(e->listener);
        // Collected first, because each removal changes the list being searched. Both capture
        // settings are tried, as the copied listener does not carry that flag.
        for (auto& l : dead) {
            removeEventListener(event.type(), l, false);
            removeEventListener(event.type(), l, true);
        }
    }
}

// The plain dispatcher has no ancestors, so only non-capture listeners of this object run. The
// target stays set afterwards, while current target and phase are cleared.
bool EventDispatcher::dispatchEvent(Event& event) {
    beginDispatch(event);
    invokeListeners(event, EventPhase::AT_TARGET);
    event.currentTarget_ = nullptr;
    event.phase_ = EventPhase::NONE;
    return !event.isDefaultPrevented();
}

} // namespace platform
