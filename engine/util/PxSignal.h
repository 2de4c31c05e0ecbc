#pragma once
// Signals: an ordered list of listeners that a dispatch calls in registration order. Listeners
// may add and remove listeners while a dispatch runs: removals wait until the listener loop has
// ended, additions join the running dispatch. Listeners are rt::Function values, so the same
// method bound to the same object is one listener, and closures compare by identity.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <span>
#include <vector>

// One registration.
class PxSignalHandler : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxSignalHandler)

public:
    PxSignalHandler(rt::Function listener = {}, bool dispatchOnce = false)
        : listener(std::move(listener)), dispatchOnce(dispatchOnce) {}
    void destroy() override { listener = rt::Function(); }

    rt::Function listener;
    bool dispatchOnce = false;
};
using PxSignalHandlerPtr = std::shared_ptr<PxSignalHandler>;

class IPxSignal : public IPxDestroyable {
public:
    virtual void add(const rt::Function& listener) = 0;
    virtual void addOnce(const rt::Function& listener) = 0;
    virtual void remove(const rt::Function& listener) = 0;
    virtual void removeAll() = 0;
    virtual bool has(const rt::Function& listener) const = 0;
};

class PxBaseSignal : public rt::Object, public IPxSignal {
    RT_CLASS(PxBaseSignal)

public:
    void add(const rt::Function& listener) override;
    void addOnce(const rt::Function& listener) override;
    void remove(const rt::Function& listener) override;
    void removeAll() override;
    bool has(const rt::Function& listener) const override;
    // A destroyed signal holds nothing and must not be used again.
    void destroy() override;
    PxSignalHandlerPtr getHandler(const rt::Function& listener) const;
    // Throws when the listener is registered with the other once flag.
    PxSignalHandlerPtr registerListener(const rt::Function& listener, bool dispatchOnce = false);

    // Calls every listener with args. A listener that throws ends the dispatch, but the signal
    // still finishes it (flag reset, deferred removals applied) before the error propagates.
    void dispatchWith(std::span<const rt::Dynamic> args);
    // This signal's own dispatch operation as a function value.
    rt::Function get_dispatch();
    virtual int arity() const = 0;

    std::vector<PxSignalHandlerPtr> handlers;
    std::vector<PxSignalHandlerPtr> pendingRemove;
    bool processingListeners = false;

private:
    friend struct PxDispatchScope;
    void endDispatch();

    rt::Function dispatch_;
    // Nested dispatches of one signal share the flag; removals wait for the outermost one.
    int dispatchDepth_ = 0;
};

class PxSignal0 : public PxBaseSignal {
    RT_CLASS(PxSignal0)

public:
    void dispatch0() { dispatchWith({}); }
    int arity() const override { return 0; }
};

class PxSignal1 : public PxBaseSignal {
    RT_CLASS(PxSignal1)

public:
    void dispatch1(const rt::Dynamic& value1) { dispatchWith({&value1, 1}); }
    int arity() const override { return 1; }
};

class PxSignal2 : public PxBaseSignal {
    RT_CLASS(PxSignal2)

public:
    void dispatch2(const rt::Dynamic& value1, const rt::Dynamic& value2) {
        const rt::Dynamic args[] = {value1, value2};
        dispatchWith(args);
    }
    int arity() const override { return 2; }
};

class PxSignal3 : public PxBaseSignal {
    RT_CLASS(PxSignal3)

public:
    void dispatch3(const rt::Dynamic& value1, const rt::Dynamic& value2, const rt::Dynamic& value3) {
        const rt::Dynamic args[] = {value1, value2, value3};
        dispatchWith(args);
    }
    int arity() const override { return 3; }
};

class PxSignal4 : public PxBaseSignal {
    RT_CLASS(PxSignal4)

public:
    void dispatch4(const rt::Dynamic& value1, const rt::Dynamic& value2, const rt::Dynamic& value3,
                   const rt::Dynamic& value4) {
        const rt::Dynamic args[] = {value1, value2, value3, value4};
        dispatchWith(args);
    }
    int arity() const override { return 4; }
};
