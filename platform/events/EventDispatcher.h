#pragma once
// Holds listeners per event type and runs them: by priority (higher first), then in the order
// they were added. A dispatch runs over the listeners present when it reached the node; a
// listener removed meanwhile is skipped, one added meanwhile waits for the next dispatch.

#include "platform/events/Event.h"
#include "platform/events/EventListener.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class EventDispatcher {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Adding the same listener again for the same type and phase changes nothing.
    // useWeakReference is accepted for callers' sake; listeners hold what they capture, and
    // EventListener::whileAlive() ties one to its owner's lifetime instead.
    void addEventListener(const std::string& type, EventListener listener, bool useCapture = false,
                          int priority = 0, bool useWeakReference = false);
    void removeEventListener(const std::string& type, const EventListener& listener,
                             bool useCapture = false);
    bool hasEventListener(const std::string& type) const;
    // True when this node or (for display objects) an ancestor listens for the type.
    virtual bool willTrigger(const std::string& type) const { return hasEventListener(type); }

    // Sends the event to this object (and along the display list for display objects).
    // Returns false when a listener prevented the default.
    virtual bool dispatchEvent(Event& event);
    bool dispatchEvent(const std::shared_ptr<Event>& event) { return event ? dispatchEvent(*event) : true; }

    // Number of live listeners for the type (both phases).
    std::size_t listenerCount(const std::string& type) const;
    void removeAllListeners();

protected:
    // Runs this node's listeners of one phase. Sets currentTarget and phase.
    void invokeListeners(Event& event, EventPhase phase);
    // Marks the event as targeted at this node (first step of every dispatch).
    void beginDispatch(Event& event);
    static void setPhase(Event& e, EventPhase p) { e.phase_ = p; }
    static void setCurrentTarget(Event& e, EventDispatcher* d) { e.currentTarget_ = d; }

private:
    struct Entry {
        EventListener listener;
        int priority = 0;
        bool capture = false;
        bool removed = false;
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;
    struct TypeListeners {
        std::string type;
        std::shared_ptr<EntryList> entries;  // copied before change while a dispatch holds it
    };
    TypeListeners* find(const std::string& type);
    const TypeListeners* find(const std::string& type) const;
    static void detachForWrite(TypeListeners& t);

    std::vector<TypeListeners> types_;
};

} // namespace platform
