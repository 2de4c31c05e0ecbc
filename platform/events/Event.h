#pragma once
// An event travelling through dispatchers: type, flags, phase, targets and the two stop flags.

#include <memory>
#include <string>

namespace platform {

class EventDispatcher;

enum class EventPhase { NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

class Event {
public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* EXIT_FRAME = "exitFrame";
    static constexpr const char* FRAME_CONSTRUCTED = "frameConstructed";
    static constexpr const char* FULLSCREEN = "fullScreen";
    static constexpr const char* INIT = "init";
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* RENDER = "render";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    static constexpr const char* UNLOAD = "unload";
    static constexpr const char* EXITING = "exiting";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);
    virtual ~Event();
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    EventPhase eventPhase() const { return phase_; }

    // Only a cancelable event can be prevented.
    void preventDefault() { if (cancelable_) prevented_ = true; }
    bool isDefaultPrevented() const { return prevented_; }
    // Listeners of the current node still run; further nodes do not.
    void stopPropagation() { stopped_ = true; }
    // No further listener runs, not even on the current node.
    void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
    bool isPropagationStopped() const { return stopped_; }
    bool isImmediatePropagationStopped() const { return stoppedNow_; }

    // A copy with fresh dispatch state, for re-dispatching.
    virtual std::shared_ptr<Event> clone() const;
    virtual std::string toString() const;

    // Reuses the object for another dispatch (frame events are dispatched from one instance).
    void resetDispatchState();

private:
    friend class EventDispatcher;
    std::string type_;
    bool bubbles_ = false;
    bool cancelable_ = false;
    bool prevented_ = false;
    bool stopped_ = false;
    bool stoppedNow_ = false;
    EventPhase phase_ = EventPhase::NONE;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
};

// A loading progress report ("progress").
class ProgressEvent : public Event {
public:
    static constexpr const char* PROGRESS = "progress";
    ProgressEvent(std::string type, bool bubbles = false, bool cancelable = false, double loaded = 0,
                  double total = 0)
        : Event(std::move(type), bubbles, cancelable), bytesLoaded(loaded), bytesTotal(total) {}
    double bytesLoaded = 0;
    double bytesTotal = 0;
    std::shared_ptr<Event> clone() const override;
};

// Raised when the window enters or leaves full screen.
class FullScreenEvent : public Event {
public:
    FullScreenEvent(std::string type, bool bubbles = false, bool cancelable = false, bool full = false,
                    bool interactive_ = false)
        : Event(std::move(type), bubbles, cancelable), fullScreen(full), interactive(interactive_) {}
    bool fullScreen = false;
    bool interactive = false;
    std::shared_ptr<Event> clone() const override;
};

// Typed text from the keyboard or an input method ("textInput").
class TextEvent : public Event {
public:
    static constexpr const char* TEXT_INPUT = "textInput";
    TextEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string t = {})
        : Event(std::move(type), bubbles, cancelable), text(std::move(t)) {}
    std::string text;  // UTF-8
    std::shared_ptr<Event> clone() const override;
};

// Keyboard focus moving between interactive objects.
class FocusEvent : public Event {
public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";
    FocusEvent(std::string type, bool bubbles = true, bool cancelable = false,
               EventDispatcher* related = nullptr)
        : Event(std::move(type), bubbles, cancelable), relatedObject(related) {}
    EventDispatcher* relatedObject = nullptr;
    std::shared_ptr<Event> clone() const override;
};

} // namespace platform
