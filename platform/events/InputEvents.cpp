/*
 * Copies keyboard, mouse and touch events into new shared objects. Each clone passes the
 * constructor what it accepts and assigns the remaining fields by hand, so a field added to one of
 * these classes must be added here too, or copies will carry its default.
 */
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TouchEvent.h"

namespace platform {

std::shared_ptr<Event> KeyboardEvent::clone() const {
    auto e = std::make_shared<KeyboardEvent>(type(), bubbles(), cancelable(), charCode, keyCode,
                                             keyLocation, ctrlKey, altKey, shiftKey);
    // Without this, the copy of an auto-repeat would look like a fresh key press.
    e->repeat = repeat;
    e->timeStamp = timeStamp;
    return e;
}

std::shared_ptr<Event> MouseEvent::clone() const {
    auto e = std::make_shared<MouseEvent>(type(), bubbles(), cancelable(), localX, localY, relatedObject,
                                          ctrlKey, altKey, shiftKey, buttonDown, delta);
    e->stageX = stageX;
    e->stageY = stageY;
    e->clickCount = clickCount;
    return e;
}

std::shared_ptr<Event> TouchEvent::clone() const {
    auto e = std::make_shared<TouchEvent>(type(), bubbles(), cancelable(), touchPointID,
                                          isPrimaryTouchPoint, localX, localY);
    e->stageX = stageX;
    e->stageY = stageY;
    e->sizeX = sizeX;
    e->sizeY = sizeY;
    e->pressure = pressure;
    return e;
}

} // namespace platform
