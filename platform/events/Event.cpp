/*
 * Copies, resets and prints events. Each clone goes through the constructor with type, flags and
 * payload, so targets, phase and stop flags start fresh.
 */
#include "platform/events/Event.h"

namespace platform {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

Event::~Event() = default;

// Also clears the prevented flag, which beginDispatch leaves alone.
void Event::resetDispatchState() {
    prevented_ = stopped_ = stoppedNow_ = false;
    phase_ = EventPhase::NONE;
    target_ = currentTarget_ = nullptr;
}

// A subclass that does not override this is copied as a plain Event, without its own fields.
std::shared_ptr<Event> Event::clone() const {
    auto e = std::make_shared<Event>(type_, bubbles_, cancelable_);
    return e;
}

std::string Event::toString() const {
    return "[Event type=\"" + type_ + "\" bubbles=" + (bubbles_ ? "true" : "false") +
           " cancelable=" + (cancelable_ ? "true" : "false") + "]";
}

std::shared_ptr<Event> ProgressEvent::clone() const {
    return std::make_shared<ProgressEvent>(type(), bubbles(), cancelable(), bytesLoaded, bytesTotal);
}

std::shared_ptr<Event> FullScreenEvent::clone() const {
    return std::make_shared<FullScreenEvent>(type(), bubbles(), cancelable(), fullScreen, interactive);
}

std::shared_ptr<Event> TextEvent::clone() const {
    return std::make_shared<TextEvent>(type(), bubbles(), cancelable(), text);
}

// The related object is copied as a plain pointer, so the copy does not keep it alive.
std::shared_ptr<Event> FocusEvent::clone() const {
    return std::make_shared<FocusEvent>(type(), bubbles(), cancelable(), relatedObject);
}

} // namespace platform
