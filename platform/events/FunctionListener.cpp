/*
 * Adapts a runtime function value to the listener type. The listener's identity is taken from the
 * function itself, while the closure holds its own copies of fn and toValue.
 */
#include "platform/events/FunctionListener.h"

#include "runtime/Function.h"

namespace platform {

EventListener listenerFromFunction(const rt::Function& fn, std::function<rt::Dynamic(Event&)> toValue) {
    // An empty listener tests false and does nothing when called.
    if (!fn) return EventListener();
    const rt::FunctionIdentity& id = fn.impl()->identity;
    return EventListener::withIdentity(id.code, id.self, id.extra[0], id.extra[1],
                                       [fn, toValue = std::move(toValue)](Event& e) {
                                           const rt::Dynamic arg = toValue ? toValue(e) : rt::Dynamic();
                                           fn(arg);
                                       });
}

} // namespace platform
