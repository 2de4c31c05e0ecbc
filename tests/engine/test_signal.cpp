/*
 * Drives signals through registration, dispatch and removal, and checks which listeners ran and in
 * what order. Most tests add closures that append names to a SignalLog, dispatch, and compare the
 * joined text, so order and repeats show up in one string. Several listeners change the signal
 * while it is dispatching: a removal asked for then waits in pendingRemove until the loop ends,
 * while an added listener joins the running loop. PxTypedSignal is tested as a typed layer over
 * such a signal, and the last tests reach signals by class and member name, with Dynamic values as
 * arguments.
 */
#include "engine/util/PxSignal.h"
#include "engine/util/PxTypedSignal.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The same text is expected for both orders of mixing, including add() followed by addOnce(),
// although the wording names only one.
const char* const kOnceThenAdd =
    "You cannot addOnce() then add() the same listener without removing the relationship first.";

// Records the order in which named listeners run.
struct SignalLog {
    std::vector<std::string> calls;
    // Every name is followed by a comma, the last one too: calls a and b give "a,b,", and an empty
    // log gives an empty string.
    std::string joined() const {
        std::string s;
        for (const auto& c : calls) s += c + ",";
        return s;
    }
};

// The log is captured by reference and must outlive the function; the name is copied. Each call
// makes a new closure, so a test that wants to remove the listener later has to keep the returned
// Function.
rt::Function named(SignalLog& log, std::string name) {
    return rt::func([&log, name]() { log.calls.push_back(name); });
}

struct Receiver {
    int hits = 0;
    int sum = 0;
    void onHit() { ++hits; }
    void onValue(int v) { sum += v; }
};

TEST(PxSignal, DispatchWithoutListenersChangesNothing) {
    auto s = std::make_shared<PxSignal0>();
    const auto* pendingBefore = &s->pendingRemove;
    s->dispatch0();
    EXPECT_FALSE(s->processingListeners);
    EXPECT_TRUE(s->handlers.empty());
    EXPECT_EQ(&s->pendingRemove, pendingBefore);
}

TEST(PxSignal, ListenersRunInRegistrationOrderOncePerDispatch) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    rt::Function a = named(log, "a"), b = named(log, "b");
    s->add(a);
    s->add(b);
    s->add(a);  // already registered
    EXPECT_EQ(s->handlers.size(), 2u);
    s->dispatch0();
    // The second dispatch shows that plain listeners stay registered after they have run.
    s->dispatch0();
    EXPECT_EQ(log.joined(), "a,b,a,b,");
    s->add(rt::Function());  // null listeners are ignored
    EXPECT_FALSE(s->has(rt::Function()));
    EXPECT_EQ(s->handlers.size(), 2u);
}

TEST(PxSignal, MixingOnceAndPlainRegistrationsIsRefused) {
    struct Case { bool firstOnce; };
    // Runs both orders: addOnce() first and then add(), and the reverse.
    for (const Case c : {Case{true}, Case{false}}) {
        SignalLog log;
        auto s = std::make_shared<PxSignal0>();
        rt::Function f = named(log, "f");
        c.firstOnce ? s->addOnce(f) : s->add(f);
        try {
            c.firstOnce ? s->add(f) : s->addOnce(f);
            FAIL() << "no error";
        } catch (const rt::Error& e) {
            EXPECT_STREQ(e.what(), kOnceThenAdd);
        }
        // The refused call must leave the first registration as it was: still one handler, with
        // its original dispatchOnce.
        ASSERT_EQ(s->handlers.size(), 1u);
        EXPECT_EQ(s->handlers[0]->dispatchOnce, c.firstOnce);
        s->remove(f);
        // Once the listener is removed nothing ties it to its former kind, so the opposite
        // registration is accepted and the flag flips.
        EXPECT_NO_THROW(c.firstOnce ? s->add(f) : s->addOnce(f));
        EXPECT_EQ(s->handlers[0]->dispatchOnce, !c.firstOnce);
    }
}

TEST(PxSignal, MethodBoundTwiceIsOneListener) {
    auto r = std::make_shared<Receiver>();
    PxTypedSignal<void()> s;
    // rt::method() builds a new Function on each call, yet two of them are equal when object and
    // method match. The add below and the one taking (r, method) therefore meet the same
    // registration, and one dispatch gives one hit.
    s.add(rt::method(r, &Receiver::onHit));
    EXPECT_TRUE(s.has(rt::method(r, &Receiver::onHit)));
    s.add(r, &Receiver::onHit);
    EXPECT_EQ(s.signal()->handlers.size(), 1u);
    s.dispatch();
    EXPECT_EQ(r->hits, 1);
    s.remove(r, &Receiver::onHit);
    EXPECT_FALSE(s.has(r, &Receiver::onHit));
    s.dispatch();
    EXPECT_EQ(r->hits, 1);
    // Another object's method is another listener.
    auto other = std::make_shared<Receiver>();
    s.add(r, &Receiver::onHit);
    EXPECT_FALSE(s.has(other, &Receiver::onHit));
}

TEST(PxSignal, ClosuresCompareByIdentity) {
    int calls = 0;
    auto body = [&calls]() { ++calls; };
    PxTypedSignal<void()> s;
    // add() returns the Function it made from the lambda. That value is the only handle for
    // removing this listener, since wrapping the same body again gives an unequal one.
    rt::Function kept = s.add(body);
    s.remove(rt::func(body));  // a new closure: not the registered one
    EXPECT_TRUE(s.has(kept));
    s.remove(kept);
    EXPECT_FALSE(s.has(kept));
}

TEST(PxSignal, OnceListenerRunsInTheNextDispatchOnly) {
    auto s = std::make_shared<PxSignal0>();
    int calls = 0;
    bool registeredDuringCall = false;
    rt::Function once;
    // The closure refers to the variable itself, so has(once) asks about the very function that is
    // running. It must still be registered at that moment, because it is taken out only after its
    // call.
    once = rt::func([&]() {
        ++calls;
        registeredDuringCall = s->has(once);
    });
    s->addOnce(once);
    s->dispatch0();
    s->dispatch0();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(registeredDuringCall);
    EXPECT_FALSE(s->has(once));
    once = rt::Function();
}

TEST(PxSignal, OnceListenerAddingItselfAgainIsStillRemoved) {
    auto s = std::make_shared<PxSignal0>();
    int calls = 0;
    // The closure gets a weak pointer because a strong one would make the function own itself
    // through self and never be freed.
    auto self = std::make_shared<rt::Function>();
    *self = rt::func([&calls, s, weakSelf = std::weak_ptr<rt::Function>(self)]() {
        ++calls;
        // The listener is still registered here, so this call adds no second entry and does not
        // cancel the removal that is due. The second dispatch then finds no handler.
        s->addOnce(*weakSelf.lock());
    });
    s->addOnce(*self);
    s->dispatch0();
    s->dispatch0();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s->handlers.empty());
}

TEST(PxSignal, RemovalDuringDispatchWaitsForTheLoopToEnd) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    rt::Function b = named(log, "b");
    bool stillThere = false;
    s->add(rt::func([&]() {
        log.calls.push_back("a");
        s->remove(b);
        // Only the first call records the answer. In the second dispatch the log already has three
        // entries, and has(b) would then overwrite the result with false.
        if (log.calls.size() == 1) stillThere = s->has(b);
    }));
    s->add(b);
    s->dispatch0();
    EXPECT_EQ(log.joined(), "a,b,");
    EXPECT_TRUE(stillThere);  // registered until the loop ends
    EXPECT_FALSE(s->has(b));
    EXPECT_TRUE(s->pendingRemove.empty());
    s->dispatch0();
    EXPECT_EQ(log.joined(), "a,b,a,");
}

TEST(PxSignal, ListenerAddedDuringDispatchRunsInIt) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    rt::Function late = named(log, "late");
    // The listener is appended while the loop is at index 0, so the loop has to look at the
    // current list and not at a length taken before it began.
    s->add(rt::func([&]() {
        log.calls.push_back("first");
        s->add(late);
    }));
    s->dispatch0();
    EXPECT_EQ(log.joined(), "first,late,");
}

TEST(PxSignal, RemoveAllFromTheFirstOfThree) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    rt::Function second = named(log, "second");
    s->add(rt::func([&]() {
        log.calls.push_back("first");
        // The order matters: second is already waiting for removal when removeAll() drops it, so
        // the pending entry has to go as well and neither second nor third may run.
        s->remove(second);  // pending, then destroyed with the rest
        s->removeAll();
    }));
    s->add(second);
    s->add(named(log, "third"));
    s->dispatch0();
    EXPECT_EQ(log.joined(), "first,");
    EXPECT_TRUE(s->handlers.empty());
    EXPECT_TRUE(s->pendingRemove.empty());
}

TEST(PxSignal, ThrowingListenerDoesNotLeaveTheSignalProcessing) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    rt::Function removed = named(log, "removed");
    rt::Function once = named(log, "once");
    s->add(rt::func([&]() {
        log.calls.push_back("remover");
        s->remove(removed);
    }));
    s->add(removed);
    s->addOnce(rt::func([&]() {
        log.calls.push_back("thrower");
        throw std::runtime_error("boom");
    }));
    s->add(named(log, "after"));
    // The exception reaches the caller, and the loop stops there, so "after" is not called in this
    // dispatch.
    EXPECT_THROW(s->dispatch0(), std::runtime_error);
    EXPECT_EQ(log.joined(), "remover,removed,thrower,");
    EXPECT_FALSE(s->processingListeners);
    // The removal asked for before the error took effect, and the once-listener had its call.
    EXPECT_FALSE(s->has(removed));
    // Four were registered; removed and the thrower are gone, which leaves the remover and
    // "after".
    EXPECT_EQ(s->handlers.size(), 2u);
    log.calls.clear();
    s->dispatch0();
    EXPECT_EQ(log.joined(), "remover,after,");
    // Removals outside a dispatch are immediate again.
    s->add(once);
    s->remove(once);
    EXPECT_FALSE(s->has(once));
}

TEST(PxSignal, NestedDispatchSkipsNoListener) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    bool nested = false;
    rt::Function a;
    a = rt::func([&]() {
        log.calls.push_back("a");
        // Ends the recursion: nested is set before the inner dispatch, so the second run of this
        // listener returns at once.
        if (nested) return;
        nested = true;
        // If a were erased when the inner loop ends, b would slide into slot 0 while the outer
        // loop is about to move to slot 1, and b would be missed.
        s->remove(a);
        s->dispatch0();
    });
    s->add(a);
    s->add(named(log, "b"));
    s->add(named(log, "c"));
    s->dispatch0();
    // The inner dispatch runs a, b, c; the outer one goes on with b and c.
    EXPECT_EQ(log.joined(), "a,a,b,c,b,c,");
    EXPECT_FALSE(s->has(a));
    EXPECT_EQ(s->handlers.size(), 2u);
    EXPECT_FALSE(s->processingListeners);
    a = rt::Function();
}

TEST(PxSignal, DestroyLeavesNothing) {
    SignalLog log;
    auto s = std::make_shared<PxSignal0>();
    s->add(named(log, "a"));
    // Holding the handler keeps it available after destroy() has emptied the list, so its cleared
    // listener can be checked.
    auto handler = s->handlers[0];
    s->destroy();
    EXPECT_TRUE(s->handlers.empty());
    EXPECT_FALSE(handler->listener);  // handlers are destroyed with the signal
}

TEST(PxSignal, OwnerDroppingTheSignalInsideAListenerIsSafe) {
    // The inner shared_ptr is the test's only strong reference to the signal. The first listener
    // resets it in mid-dispatch, yet the second must still run, and the signal must be gone once
    // dispatch0() returns.
    auto holder = std::make_shared<std::shared_ptr<PxSignal0>>(std::make_shared<PxSignal0>());
    int after = 0;
    (*holder)->add(rt::func([holder]() { holder->reset(); }));
    (*holder)->add(rt::func([&after]() { ++after; }));
    std::weak_ptr<PxSignal0> watch = *holder;
    (*holder)->dispatch0();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(watch.expired());
}

TEST(PxTypedSignal, CarriesTypedArguments) {
    PxTypedSignal<void(int, double, std::string)> s;
    std::string seen;
    // std::to_string prints a double with six decimals, hence 1.500000 in the expected text.
    s.add([&](int a, double b, std::string c) { seen = std::to_string(a) + ":" + std::to_string(b) + ":" + c; });
    s.dispatch(3, 1.5, std::string("x"));
    EXPECT_EQ(seen, "3:1.500000:x");

    auto r = std::make_shared<Receiver>();
    PxTypedSignal<void(int)> values;
    values.add(r, &Receiver::onValue);
    values.dispatch(4);
    values.dispatch(5);
    EXPECT_EQ(r->sum, 9);
}

TEST(PxTypedSignal, DispatchIsAFunctionValue) {
    auto r = std::make_shared<Receiver>();
    PxTypedSignal<void(int)> s;
    s.add(r, &Receiver::onValue);
    rt::Function dispatch = s.get_dispatch();
    // Two reads must compare equal, so code that holds a dispatch function can recognise it again
    // by value.
    EXPECT_EQ(dispatch, s.get_dispatch());
    dispatch(7);
    dispatch();  // a missing argument is null, read as 0
    EXPECT_EQ(r->sum, 7);
    EXPECT_EQ(s.signal()->arity(), 1);
}

TEST(PxTypedSignal, OnceThroughTheFacade) {
    PxTypedSignal<void(int)> s;
    int total = 0;
    s.addOnce([&](int v) { total += v; });
    s.dispatch(2);
    s.dispatch(3);
    EXPECT_EQ(total, 2);
    EXPECT_TRUE(s.signal()->handlers.empty());
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxSignalByName, AddDispatchAndTheDispatchMember) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxSignal2");
    ASSERT_NE(cls, nullptr);
    rt::Dynamic s(cls->create());
    std::string seen;
    rt::Function f = rt::func([&seen](int a, std::string b) { seen += std::to_string(a) + b; });
    const rt::Dynamic fn[] = {f};
    rt::callMethod(s, "add", fn);
    EXPECT_TRUE(rt::callMethod(s, "has", fn).asBool());
    const rt::Dynamic args[] = {1, "a"};
    rt::callMethod(s, "dispatch2", args);
    // The dispatch member must lead to the same listeners as dispatch2: the first call appends
    // "1a" and this one "2b".
    s.field("dispatch").call(2, "b");
    EXPECT_EQ(seen, "1a2b");
    EXPECT_FALSE(s.field("processingListeners").asBool());
    EXPECT_EQ(s.field("handlers").asArray()->size(), 1u);
    try {
        rt::callMethod(s, "addOnce", fn);
        FAIL() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), kOnceThenAdd);
    }
}

TEST(PxSignalByName, NullHandlersWrittenByNameAreSkipped) {
    auto s = std::make_shared<PxSignal0>();
    int calls = 0;
    s->add(rt::func([&calls]() { ++calls; }));
    rt::Dynamic ds(s);
    rt::Array list = ds.field("handlers").asArray();
    // Puts a null ahead of the real handler, so the loop has to step over index 0 to reach the
    // listener at index 1.
    list->insert(list->begin(), rt::Dynamic());
    ds.setField("handlers", list);
    s->dispatch0();
    EXPECT_EQ(calls, 1);
}

}  // namespace
