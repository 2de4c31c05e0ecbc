/*
 * Holds the state of one touch point in public fields on top of Event. Stage position, contact
 * size and pressure are not constructor arguments, so the creator assigns them afterwards; clone()
 * carries them over.
 */
#pragma once
// A touch point starting, moving or ending; positions in local and stage coordinates.

#include "platform/events/Event.h"

namespace platform {

class TouchEvent : public Event {
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_END = "touchEnd";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_TAP = "touchTap";

    TouchEvent(std::string type, bool bubbles = true, bool cancelable = false, int id = 0,
               bool primary = false, double lx = 0, double ly = 0)
        : Event(std::move(type), bubbles, cancelable), touchPointID(id), isPrimaryTouchPoint(primary),
          localX(lx), localY(ly) {}

    int touchPointID = 0;
    bool isPrimaryTouchPoint = false;
    double localX = 0, localY = 0;
    double stageX = 0, stageY = 0;
    // Size and pressure start at 1, so an event whose creator sets neither still reports a
    // non-zero contact.
    double sizeX = 1, sizeY = 1;
    double pressure = 1;

    std::shared_ptr<Event> clone() const override;
};

} // namespace platform
