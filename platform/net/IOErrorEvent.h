#pragma once
// A failed read or write reported to listeners ("ioError"), with the reason as text.

#include "platform/events/Event.h"

#include <string>

namespace platform {

class IOErrorEvent : public Event {
public:
    static constexpr const char* IO_ERROR = "ioError";
    IOErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text_ = {},
                 int errorID_ = 0)
        : Event(std::move(type), bubbles, cancelable), text(std::move(text_)), errorID(errorID_) {}
    std::string text;
    int errorID = 0;
    std::shared_ptr<Event> clone() const override { return std::make_shared<IOErrorEvent>(*this); }
    std::string toString() const override { return "[IOErrorEvent type=\"" + type() + "\" text=\"" + text + "\"]"; }
};

}  // namespace platform
