/*
 * Runs listener lists that may change while they are being called. add() and addOnce() register
 * through registerListener(), which keeps one handler per listener; dispatchWith() walks the
 * handlers under a PxDispatchScope. While a scope is open, remove() queues handlers in
 * pendingRemove, and the end of the outermost scope applies them through endDispatch().
 * get_dispatch() wraps the same path in a function value, and the describe functions expose
 * signals and handlers by name.
 */
#include "engine/util/PxSignal.h"

#include "engine/util/PxDestroyUtil.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

#include <algorithm>
#include <exception>

namespace {
const char* const kOnceThenAdd =
    "You cannot addOnce() then add() the same listener without removing the relationship first.";
}  // namespace

// Keeps the signal's dispatch state sound however the listener loop ends.
struct PxDispatchScope {
    PxBaseSignal& signal;
    PxSignalHandlerPtr inFlight;
    // Kept as a count, since a dispatch may itself run while an earlier exception is unwinding; a
    // higher count in the destructor means this loop threw.
    int exceptionsAtEntry = std::uncaught_exceptions();

    explicit PxDispatchScope(PxBaseSignal& s) : signal(s) {
        ++signal.dispatchDepth_;
        signal.processingListeners = true;
    }
    ~PxDispatchScope() {
        // A once-listener that threw has still had its one call.
        if (inFlight && inFlight->dispatchOnce && std::uncaught_exceptions() > exceptionsAtEntry)
            signal.remove(inFlight->listener);
        // Runs last, so that a removal queued just above is applied with the others.
        signal.endDispatch();
    }
};

void PxBaseSignal::add(const rt::Function& listener) {
    if (listener) registerListener(listener, false);
}

void PxBaseSignal::addOnce(const rt::Function& listener) {
    if (listener) registerListener(listener, true);
}

void PxBaseSignal::remove(const rt::Function& listener) {
    if (!listener) return;
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [&](const PxSignalHandlerPtr& h) { return h && h->listener == listener; });
    if (it == handlers.end()) return;
    // Erasing now would shift the handlers under the running loop: with index 2 next, losing slot
    // 0 moves that handler to 1 and it is skipped. A queued handler stays in the list, so it can
    // still be called in this dispatch.
    if (processingListeners) {
        pendingRemove.push_back(*it);
        return;
    }
    PxSignalHandlerPtr handler = *it;
    handlers.erase(it);
    handler->destroy();
}

void PxBaseSignal::removeAll() { PxDestroyUtil::destroyArray(handlers); }

bool PxBaseSignal::has(const rt::Function& listener) const {
    return listener && getHandler(listener) != nullptr;
}

void PxBaseSignal::destroy() {
    removeAll();
    handlers.clear();
    pendingRemove.clear();
}

PxSignalHandlerPtr PxBaseSignal::getHandler(const rt::Function& listener) const {
    for (const PxSignalHandlerPtr& h : handlers)
        if (h && h->listener == listener) return h;
    return nullptr;
}

PxSignalHandlerPtr PxBaseSignal::registerListener(const rt::Function& listener, bool dispatchOnce) {
    PxSignalHandlerPtr existing = getHandler(listener);
    if (!existing) {
        auto handler = std::make_shared<PxSignalHandler>(listener, dispatchOnce);
        handlers.push_back(handler);
        return handler;
    }
    // Registering again with the same flag adds nothing and returns the first handler; a different
    // flag throws in either direction and leaves the list unchanged.
    if (existing->dispatchOnce != dispatchOnce) throw rt::Error(kOnceThenAdd);
    return existing;
}

void PxBaseSignal::dispatchWith(std::span<const rt::Dynamic> args) {
    // The owner may drop this signal from inside a listener.
    auto keepAlive = weak_from_this().lock();
    // Declared after keepAlive, so it is destroyed first, while keepAlive still holds the signal
    // for endDispatch().
    PxDispatchScope scope(*this);
    // The position is an index and the size is read each round, because a listener that adds
    // another can reallocate the vector.
    for (size_t i = 0; i < handlers.size();) {
        scope.inFlight = handlers[i++];
        if (!scope.inFlight) continue;  // arrays written by name may hold nulls
        // Copied: the listener may clear its own handler while it runs.
        rt::Function listener = scope.inFlight->listener;
        if (listener) listener.invoke(args);
        // Only queued here, as processingListeners is still set; the handler is destroyed when the
        // outermost dispatch ends.
        if (scope.inFlight->dispatchOnce) remove(scope.inFlight->listener);
        scope.inFlight.reset();
    }
}

void PxBaseSignal::endDispatch() {
    // With one dispatch nested in another the depth goes 2, 1, 0, and the queue waits for 0.
    if (--dispatchDepth_ > 0) return;
    // Cleared before the loop, otherwise remove() would push each handler back onto the queue
    // being walked.
    processingListeners = false;
    for (size_t i = 0; i < pendingRemove.size(); ++i) {
        // The copy is needed: remove() takes a reference and destroys the handler, which empties
        // the listener it holds. A handler queued twice is already empty the second time, so
        // remove() returns at once.
        if (pendingRemove[i]) remove(rt::Function(pendingRemove[i]->listener));
    }
    pendingRemove.clear();
}

rt::Function PxBaseSignal::get_dispatch() {
    if (dispatch_) return dispatch_;
    // Held weakly: the function value may outlive the signal.
    std::weak_ptr<rt::Object> weak = weak_from_this();
    // A signal not owned by a shared_ptr cannot be locked, so the plain pointer is used, and such
    // a signal must outlive the function.
    PxBaseSignal* raw = weak.expired() ? this : nullptr;
    auto call = [weak, raw](std::span<const rt::Dynamic> args) -> rt::Dynamic {
        std::shared_ptr<rt::Object> keep = weak.lock();
        PxBaseSignal* self = raw ? raw : static_cast<PxBaseSignal*>(keep.get());
        if (!self) return rt::Dynamic();
        const size_t n = static_cast<size_t>(self->arity());
        if (args.size() >= n) {
            self->dispatchWith(args.first(n));
        } else {
            // Missing arguments are null.
            rt::Dynamic padded[4];
            // Four slots cover the largest arity declared with these signals, and one with more
            // values needs a larger array. One argument to a two-value signal gives that value,
            // then null.
            std::copy(args.begin(), args.end(), padded);
            self->dispatchWith(std::span<const rt::Dynamic>(padded, n));
        }
        return rt::Dynamic();
    };
    // Cached, so repeated reads give the same function value.
    dispatch_ = rt::dynamicFunction(call, arity());
    return dispatch_;
}

// ---- by name ----

RT_REGISTER_CLASS(PxSignalHandler)

void PxSignalHandler::describe(rt::ClassBuilder<PxSignalHandler>& c) {
    c.name("engine.util.PxSignalHandler").parent<rt::Object>();
    c.constructor<rt::Function, bool>({"listener", "dispatchOnce"}, {false});
    c.field("listener", &PxSignalHandler::listener);
    c.field("dispatchOnce", &PxSignalHandler::dispatchOnce);
    c.method("destroy", [](PxSignalHandler& h) { h.destroy(); });
}

RT_REGISTER_CLASS(PxBaseSignal)

void PxBaseSignal::describe(rt::ClassBuilder<PxBaseSignal>& c) {
    c.name("engine.util.PxBaseSignal").parent<rt::Object>();
    c.property("dispatch", &PxBaseSignal::get_dispatch);
    c.field("handlers", &PxBaseSignal::handlers);
    c.field("pendingRemove", &PxBaseSignal::pendingRemove);
    c.field("processingListeners", &PxBaseSignal::processingListeners);
    c.method("add", [](PxBaseSignal& s, rt::Function f) { s.add(f); });
    c.method("addOnce", [](PxBaseSignal& s, rt::Function f) { s.addOnce(f); });
    c.method("remove", [](PxBaseSignal& s, rt::Function f) { s.remove(f); });
    c.method("removeAll", [](PxBaseSignal& s) { s.removeAll(); });
    c.method("has", [](PxBaseSignal& s, rt::Function f) { return s.has(f); });
    c.method("destroy", [](PxBaseSignal& s) { s.destroy(); });
    c.method("getHandler", [](PxBaseSignal& s, rt::Function f) { return s.getHandler(f); });
    c.method("registerListener", [](PxBaseSignal& s, rt::Function f, bool once) {
        // add() ignores an empty listener, but registerListener() would store it, so it is refused
        // here.
        if (!f) throw rt::Error("Null argument: listener");
        return s.registerListener(f, once);
    });
}

RT_REGISTER_CLASS(PxSignal0)
RT_REGISTER_CLASS(PxSignal1)
RT_REGISTER_CLASS(PxSignal2)
RT_REGISTER_CLASS(PxSignal3)
RT_REGISTER_CLASS(PxSignal4)

void PxSignal0::describe(rt::ClassBuilder<PxSignal0>& c) {
    c.name("engine.util.PxSignal0").parent<PxBaseSignal>();
    c.constructor<>();
    c.method("dispatch0", [](PxSignal0& s) { s.dispatch0(); });
}

void PxSignal1::describe(rt::ClassBuilder<PxSignal1>& c) {
    c.name("engine.util.PxSignal1").parent<PxBaseSignal>();
    c.constructor<>();
    c.method("dispatch1", [](PxSignal1& s, rt::Dynamic a) { s.dispatch1(a); });
}

void PxSignal2::describe(rt::ClassBuilder<PxSignal2>& c) {
    c.name("engine.util.PxSignal2").parent<PxBaseSignal>();
    c.constructor<>();
    c.method("dispatch2", [](PxSignal2& s, rt::Dynamic a, rt::Dynamic b) { s.dispatch2(a, b); });
}

void PxSignal3::describe(rt::ClassBuilder<PxSignal3>& c) {
    c.name("engine.util.PxSignal3").parent<PxBaseSignal>();
    c.constructor<>();
    c.method("dispatch3", [](PxSignal3& s, rt::Dynamic a, rt::Dynamic b, rt::Dynamic d) {
        s.dispatch3(a, b, d);
    });
}

void PxSignal4::describe(rt::ClassBuilder<PxSignal4>& c) {
    c.name("engine.util.PxSignal4").parent<PxBaseSignal>();
    c.constructor<>();
    c.method("dispatch4", [](PxSignal4& s, rt::Dynamic a, rt::Dynamic b, rt::Dynamic d,
                             rt::Dynamic e) { s.dispatch4(a, b, d, e); });
}
