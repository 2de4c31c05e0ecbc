#pragma once
// Event listeners made from runtime function values (scripts, by-name callers). Two listeners
// made from equal functions are the same listener, so the second removes the first.

#include "platform/events/EventListener.h"
#include "runtime/Dynamic.h"

#include <functional>

namespace platform {

// toValue turns the event into the function's argument; without it the function gets null.
EventListener listenerFromFunction(const rt::Function& fn, std::function<rt::Dynamic(Event&)> toValue = {});

} // namespace platform
