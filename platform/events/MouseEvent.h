/*
 * Carries the data of a mouse event as public fields on top of Event, along with the type strings
 * to construct it with. The constructor fills most fields, while the stage position and click
 * count stay 0 until they are assigned separately. A clone has its own copy of the fields and is
 * returned as a base pointer.
 */
#pragma once
// Mouse buttons, motion and wheel; positions in the target's local and in stage coordinates.

#include "platform/events/Event.h"

namespace platform {

class MouseEvent : public Event {
public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* DOUBLE_CLICK = "doubleClick";
    static constexpr const char* MIDDLE_CLICK = "middleClick";
    static constexpr const char* MIDDLE_MOUSE_DOWN = "middleMouseDown";
    static constexpr const char* MIDDLE_MOUSE_UP = "middleMouseUp";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* RIGHT_CLICK = "rightClick";
    static constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
    static constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* ROLL_OVER = "rollOver";

    // Only the type is required; by default the event bubbles and cannot be cancelled.
    MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double lx = 0,
               double ly = 0, EventDispatcher* related = nullptr, bool ctrl = false, bool alt = false,
               bool shift = false, bool down = false, int wheelDelta = 0)
        : Event(std::move(type), bubbles, cancelable), localX(lx), localY(ly), relatedObject(related),
          ctrlKey(ctrl), altKey(alt), shiftKey(shift), buttonDown(down), delta(wheelDelta) {}

    double localX = 0, localY = 0;
    // Not constructor arguments: the creator sets these afterwards, and clone() copies them over.
    double stageX = 0, stageY = 0;
    // A plain pointer that this class never deletes. A clone points to the same object, so that
    // object must outlive every use made of it through either event.
    EventDispatcher* relatedObject = nullptr;
    bool ctrlKey = false, altKey = false, shiftKey = false;
    bool buttonDown = false;
    // Wheel notches: positive away from the user (scrolling up), one per notch.
    int delta = 0;
    int clickCount = 0;

    std::shared_ptr<Event> clone() const override;
};

} // namespace platform
