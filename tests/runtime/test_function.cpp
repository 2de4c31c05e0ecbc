/*
 * Checks how callable values compare, bind to objects and convert their arguments. Equality is the
 * central point: a small signal class finds its listeners by comparing functions, so a method
 * bound a second time has to equal the first binding. A registered class provides methods that can
 * be reached both by pointer and by name, and the two ways must agree. Handlers leave marks in the
 * listener's own list or in one global counter, which the tests read after a dispatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace {

using rt::Dynamic;
using rt::Function;

class Listener : public rt::Object {
    RT_CLASS(Listener)
public:
    void onEvent(int v) { received.push_back(v); }
    // Stores the negated value, so the list shows which of the two handlers ran.
    void onOther(int v) { received.push_back(-v); }
    virtual int kind() const { return 1; }
    std::vector<int> received;
};
RT_REGISTER_CLASS(Listener)
void Listener::describe(rt::ClassBuilder<Listener>& c) {
    c.name("test.signal.Listener");
    c.constructor<>();
    // The names given here are the ones a field lookup on a Dynamic finds, which lets the tests
    // compare a method bound by name with one bound in code.
    c.method("onEvent", &Listener::onEvent);
    c.method("onOther", &Listener::onOther);
    c.method("kind", &Listener::kind);
}

class SubListener : public Listener {
public:
    int kind() const override { return 2; }
};

// Global because a free function has no object to write to; a test that reads it has to reset it
// first.
int freeCalls = 0;
void freeHandler(int v) { freeCalls += v; }
void otherFreeHandler(int) {}

// The signal pattern: add once, dispatch, remove by equality.
struct Signal {
    std::vector<Function> listeners;
    bool add(const Function& f) {
        // A listener that is already there is refused, by equality of functions and not by
        // comparing handles.
        if (std::find(listeners.begin(), listeners.end(), f) != listeners.end()) return false;
        listeners.push_back(f);
        return true;
    }
    bool remove(const Function& f) {
        auto it = std::find(listeners.begin(), listeners.end(), f);
        if (it == listeners.end()) return false;
        // Erasing keeps the order of the remaining listeners, which is the order they are called
        // in.
        listeners.erase(it);
        return true;
    }
    void dispatch(int v) const {
        for (const Function& f : listeners) f(v);
    }
};

TEST(Function, IdentityRules) {
    auto a = std::make_shared<Listener>(), b = std::make_shared<Listener>();
    // Kept in a variable because each rt::func call makes a function with an identity of its own;
    // just copies of one closure are equal.
    auto closure = rt::func([](int) {});
    struct Case {
        const char* what;
        Function x, y;
        bool equal;
    };
    const Case cases[] = {
        {"method bound anew", rt::method(a, &Listener::onEvent), rt::method(a, &Listener::onEvent), true},
        {"same method, other object", rt::method(a, &Listener::onEvent), rt::method(b, &Listener::onEvent), false},
        {"other method, same object", rt::method(a, &Listener::onEvent), rt::method(a, &Listener::onOther), false},
        {"raw and shared binding", rt::methodRaw(a.get(), &Listener::onEvent), rt::method(a, &Listener::onEvent), true},
        {"by name and in code", Dynamic(a).field("onEvent").asFunction(), rt::method(a, &Listener::onEvent), true},
        {"by name twice", Dynamic(a).field("onOther").asFunction(), Dynamic(a).field("onOther").asFunction(), true},
        {"static function twice", rt::staticFunction(&freeHandler), rt::staticFunction(&freeHandler), true},
        {"two static functions", rt::staticFunction(&freeHandler), rt::staticFunction(&otherFreeHandler), false},
        {"closure and its copy", closure, closure, true},
        {"two equal-looking closures", rt::func([](int) {}), rt::func([](int) {}), false},
        {"null and null", Function(), Function(), true},
        {"null and closure", Function(), closure, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
        // Wrapping the functions in Dynamic must not change the outcome.
        EXPECT_EQ(Dynamic(c.x) == Dynamic(c.y), c.equal) << c.what;
        if (c.equal) {
            EXPECT_EQ(c.x.hash(), c.y.hash()) << c.what;
        }
    }
}

TEST(Function, MethodBoundThroughBasePointerMatches) {
    auto sub = std::make_shared<SubListener>();
    std::shared_ptr<Listener> asBase = sub;
    // The same object seen through a base pointer and through its own type has to count as one
    // binding.
    EXPECT_EQ(rt::method(asBase, &Listener::kind), rt::method(sub, &Listener::kind));
    EXPECT_EQ(rt::method(asBase, &Listener::kind)(), Dynamic(2));  // virtual dispatch kept
}

TEST(Function, ListenerListAddsOnceAndRemovesByEquality) {
    auto l = std::make_shared<Listener>();
    Signal s;
    freeCalls = 0;
    // Adds 100 times the value where freeHandler adds it once, so the sum shows which of them ran.
    auto closure = rt::func([&](int v) { freeCalls += 100 * v; });
    EXPECT_TRUE(s.add(rt::method(l, &Listener::onEvent)));
    EXPECT_FALSE(s.add(rt::method(l, &Listener::onEvent)));  // the same listener, bound anew
    EXPECT_TRUE(s.add(rt::staticFunction(&freeHandler)));
    EXPECT_FALSE(s.add(rt::staticFunction(&freeHandler)));
    EXPECT_TRUE(s.add(closure));
    // Looks the same as closure but is a separate function, so it is added.
    EXPECT_TRUE(s.add(rt::func([&](int v) { freeCalls += 100 * v; })));  // another closure
    EXPECT_EQ(s.listeners.size(), 4u);
    s.dispatch(2);
    EXPECT_EQ(l->received, std::vector<int>{2});
    // For a value of 2, freeHandler adds 2 and each of the two closures 200, 402 in all.
    EXPECT_EQ(freeCalls, 2 + 200 + 200);

    // Bound by name here but added in code, and still found.
    EXPECT_TRUE(s.remove(Dynamic(l).field("onEvent").asFunction()));
    EXPECT_FALSE(s.remove(rt::method(l, &Listener::onEvent)));
    EXPECT_TRUE(s.remove(closure));
    EXPECT_TRUE(s.remove(rt::staticFunction(&freeHandler)));
    // What remains is the second closure, which removing the first did not touch.
    EXPECT_EQ(s.listeners.size(), 1u);
    s.dispatch(1);
    EXPECT_EQ(l->received, std::vector<int>{2});
}

TEST(Function, BoundMethodDoesNotKeepItsObjectAlive) {
    auto l = std::make_shared<Listener>();
    std::weak_ptr<Listener> watch = l;
    Function f = rt::method(l, &Listener::onEvent);
    // Drops the last owning handle while f still exists. Whoever adds a method as a listener has
    // to keep its object alive elsewhere.
    l.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(f(5).isNull());  // a call on a gone object does nothing
}

TEST(Function, TypedArgumentsConvert) {
    auto add = rt::func([](int a, double b, const std::string& s) { return s + ":" + std::to_string(a) + ":" + rt::floatToText(b); });
    EXPECT_EQ(add.arity(), 3);
    // 2.9 is cut to 2, and 1 widens to a Float that prints as 1.
    EXPECT_EQ(add(2.9, 1, "k"), Dynamic("k:2:1"));     // Float to Int truncates, Int widens
    // The null arguments arrive as 0 for the number and as an empty string for the text.
    EXPECT_EQ(add(1), Dynamic(":1:0"));                 // missing arguments are null
    try {
        // Numbers convert into each other, but a string is not parsed; the error counts arguments
        // from 1.
        add("x", 1, "k");
        ADD_FAILURE() << "a string was taken as an Int";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.message(), "Invalid argument 1: expected Int, got String");
    }
    auto any = rt::dynamicFunction([](std::span<const Dynamic> args) { return Dynamic(static_cast<int>(args.size())); });
    EXPECT_EQ(any(1, 2, 3), Dynamic(3));
    // An arity of -1 stands for any number of arguments.
    EXPECT_EQ(any.arity(), -1);
    auto returnsVoid = rt::func([] {});
    EXPECT_TRUE(returnsVoid().isNull());
    // Calling an empty function throws, whereas calling a method of a gone object quietly gives
    // null.
    EXPECT_THROW(Function()(), rt::Error);
}

TEST(Function, CallsThroughDynamic) {
    // Returns its arguments swapped, so the result also proves that they arrive in order.
    Dynamic f(rt::func([](Dynamic a, Dynamic b) { return rt::makeArray({b, a}); }));
    EXPECT_EQ(f.call("a", 2).toString(), "[2,a]");
    const Dynamic args[] = {1, 2};
    // The array is spread into separate arguments, not passed on as a single one.
    EXPECT_EQ(f.callWith(args).toString(), "[2,1]");
}

}  // namespace
