// Listener order, propagation through the display list and changes made during a dispatch.
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/FunctionListener.h"
#include "runtime/Function.h"
#include "platform/events/KeyboardEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Checks event delivery, first on a bare dispatcher and then through a tree of display objects
// under a stage. Listeners append tags to a log or raise a counter, and a test compares the result
// with the expected calls, so both missing and extra calls show up. The dispatcher tests cover
// order, listener identity, lifetime and changes made while a dispatch runs. The display tests add
// the path down to the target and back up, focus, frame broadcasts and the pointer state that the
// stage keeps between moves. The logging listeners refer to their log by address, so the log must
// outlive any dispatch that reaches them.
struct Rec {
    std::vector<std::string> log;
    // Each call builds a new closure with its own identity, even for an equal tag. To remove a
    // listener later, a test has to keep the returned object.
    EventListener make(const std::string& tag) {
        return EventListener([this, tag](Event&) { log.push_back(tag); });
    }
};

} // namespace

TEST(EventDispatcherTest, PriorityThenRegistrationOrder) {
    struct Case { std::vector<std::pair<std::string, int>> adds; std::vector<std::string> expect; };
    // Higher priorities run first and equal ones keep the order in which they were added. In the
    // last row c (3) jumps ahead, while a, b and d, all at 2, stay in sequence.
    const std::vector<Case> cases = {
        {{{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {{{"a", 0}, {"b", 5}, {"c", 0}}, {"b", "a", "c"}},
        {{{"a", -1}, {"b", 0}, {"c", 1}}, {"c", "b", "a"}},
        {{{"a", 2}, {"b", 2}, {"c", 3}, {"d", 2}}, {"c", "a", "b", "d"}},
    };
    for (const auto& c : cases) {
        // A fresh dispatcher for each row keeps earlier registrations out of the log.
        EventDispatcher d;
        Rec r;
        for (auto& [tag, prio] : c.adds) d.addEventListener("x", r.make(tag), false, prio);
        Event e("x");
        d.dispatchEvent(e);
        EXPECT_EQ(r.log, c.expect);
    }
}

TEST(EventDispatcherTest, SameListenerTwiceIsOneRegistrationAndRemovalNeedsSamePhase) {
    EventDispatcher d;
    Rec r;
    // Copies of this object count as the same listener, which is what the duplicate check and the
    // final removal rely on.
    EventListener l = r.make("a");
    d.addEventListener("x", l);
    d.addEventListener("x", l, false, 10);  // ignored: already registered
    EXPECT_EQ(d.listenerCount("x"), 1u);
    // Capture registrations are kept apart from the others, so the phase flag must match the one
    // used when adding.
    d.removeEventListener("x", l, true);  // other phase: not removed
    EXPECT_TRUE(d.hasEventListener("x"));
    d.removeEventListener("x", r.make("a"));  // a different closure: not the same listener
    EXPECT_TRUE(d.hasEventListener("x"));
    d.removeEventListener("x", l);
    EXPECT_FALSE(d.hasEventListener("x"));
}

TEST(EventDispatcherTest, BoundMethodsCompareByObjectAndMethod) {
    struct Target {
        int hits = 0;
        void on(Event&) { ++hits; }
        void other(Event&) { ++hits; }
    } t1, t2;
    EventDispatcher d;
    // A bound method is identified by its object together with its method. The same method on t2
    // is therefore a second registration, and removing it for t1 leaves t2 in place.
    d.addEventListener("x", EventListener::method<Target, &Target::on>(&t1));
    d.addEventListener("x", EventListener::method<Target, &Target::on>(&t2));
    d.removeEventListener("x", EventListener::method<Target, &Target::other>(&t1));  // other method
    // No listener object was kept; an equal pair of object and method is enough to find the
    // registration.
    d.removeEventListener("x", EventListener::method<Target, &Target::on>(&t1));     // bound anew
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(t1.hits, 0);
    EXPECT_EQ(t2.hits, 1);
}

TEST(EventDispatcherTest, ForeignIdentitiesRemoveByValue) {
    EventDispatcher d;
    int a = 0, b = 0;
    // Only the address of this variable matters, as a token that stands for the code being called.
    // Its value is never read.
    static const char code = 0;
    int self1 = 0, self2 = 0;
    // Identity here is the code address, the object address and the two numbers. The callable
    // plays no part in it, which lets the removals below pass empty lambdas.
    d.addEventListener("x", EventListener::withIdentity(&code, &self1, 1, 2, [&](Event&) { ++a; }));
    d.addEventListener("x", EventListener::withIdentity(&code, &self2, 1, 2, [&](Event&) { ++b; }));
    // The last number differs, 3 against 2, so no registration matches and a still gets its call.
    d.removeEventListener("x", EventListener::withIdentity(&code, &self1, 1, 3, [](Event&) {}));  // other extra
    d.removeEventListener("x", EventListener::withIdentity(&code, &self2, 1, 2, [](Event&) {}));  // made anew
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(EventDispatcherTest, ChangesDuringDispatch) {
    // A listener removed by an earlier one is skipped; one added during the dispatch waits.
    EventDispatcher d;
    Rec r;
    EventListener b = r.make("b");
    EventListener late = r.make("late");
    // During the first dispatch b is already registered but has not been reached, so its removal
    // takes effect at once. The late listener has the highest priority and still has to wait for
    // the next dispatch.
    d.addEventListener("x", EventListener([&](Event&) {
        r.log.push_back("a");
        d.removeEventListener("x", b);
        d.addEventListener("x", late, false, 100);
    }));
    d.addEventListener("x", b);
    d.addEventListener("x", r.make("c"));
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(r.log, (std::vector<std::string>{"a", "c"}));
    r.log.clear();
    Event e2("x");
    // The first listener runs its changes again: b is already gone and late is already registered,
    // so neither call alters the outcome.
    d.dispatchEvent(e2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"late", "a", "c"}));
}

TEST(EventDispatcherTest, ListenerRemovingItselfAndReentrantDispatch) {
    EventDispatcher d;
    int outer = 0, inner = 0;
    // Declared before it is assigned so that the lambda can capture it by reference and name
    // itself in the removal.
    EventListener once;
    once = EventListener([&](Event& e) {
        ++outer;
        // The removal happens while this very listener is running, so the dispatcher has to cope
        // with its list changing under the call in progress.
        d.removeEventListener("x", once);
        if (e.type() == "x") {
            Event again("y");
            // A nested dispatch on the same dispatcher must finish without disturbing the outer
            // one.
            d.dispatchEvent(again);
        }
    });
    d.addEventListener("x", once);
    d.addEventListener("y", EventListener([&](Event&) { ++inner; }));
    Event e("x");
    d.dispatchEvent(e);
    Event e2("x");
    // The listener has removed itself, so this dispatch reaches nobody and both counters stay at
    // 1.
    d.dispatchEvent(e2);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

TEST(EventDispatcherTest, ExpiredOwnerIsSkippedAndDropped) {
    EventDispatcher d;
    int calls = 0;
    auto life = std::make_shared<int>(0);
    EventListener l([&](Event&) { ++calls; });
    // Ties the listener to the lifetime of the object without keeping that object alive; otherwise
    // the reset below would not end it.
    l.whileAlive(life);
    d.addEventListener("x", l);
    life.reset();
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(calls, 0);
    // The dispatch not only skips the expired listener but also drops its registration.
    EXPECT_FALSE(d.hasEventListener("x"));
}

TEST(EventDispatcherTest, PreventDefaultOnlyWhenCancelable) {
    EventDispatcher d;
    d.addEventListener("x", EventListener([](Event& e) { e.preventDefault(); }));
    // The two flags are bubbling and cancelable, in that order. dispatchEvent returns false only
    // if the default was prevented, so the same listener gives true here and false for the
    // cancelable event.
    Event plain("x", false, false);
    EXPECT_TRUE(d.dispatchEvent(plain));
    Event cancelable("x", false, true);
    EXPECT_FALSE(d.dispatchEvent(cancelable));
    EXPECT_TRUE(cancelable.isDefaultPrevented());
}

namespace {

// stage > outer > inner, every node logging both phases.
struct Tree {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(100, 100);
    std::shared_ptr<Sprite> outer = Sprite::create();
    std::shared_ptr<Sprite> inner = Sprite::create();
    std::vector<std::string> log;
    // The tree is joined before any dispatch, so an event sent to inner has a full path through
    // outer up to the stage.
    Tree() {
        stage->addChild(outer);
        outer->addChild(inner);
        listen(*stage, "stage");
        listen(*outer, "outer");
        listen(*inner, "inner");
    }
    // Registers two listeners on the node, one for the capture phase and one for the target and
    // bubble phases. Both hold the address of the Tree, so it must not be copied or moved while
    // they can still run.
    void listen(DisplayObject& o, const std::string& n) {
        o.addEventListener("e", EventListener([this, n](Event& ev) {
            // Outside the capture phase this listener would write the same text as the other one.
            // A capture listener wrongly called at the target would therefore show up as a second
            // "inner:2".
            log.push_back(n + (ev.eventPhase() == EventPhase::CAPTURING_PHASE ? ":capture" : ":") +
                          std::to_string(static_cast<int>(ev.eventPhase())));
        }), true);
        o.addEventListener("e", EventListener([this, n](Event& ev) {
            log.push_back(n + ":" + std::to_string(static_cast<int>(ev.eventPhase())));
        }));
    }
};

} // namespace

TEST(DisplayEventTest, CaptureTargetBubbleOrder) {
    struct Case { bool bubbles; std::vector<std::string> expect; };
    // The digits are the phase values: 1 on the way down, 2 at the target and 3 on the way back
    // up. Without bubbling the path ends at the target.
    const std::vector<Case> cases = {
        {true, {"stage:capture1", "outer:capture1", "inner:2", "outer:3", "stage:3"}},
        {false, {"stage:capture1", "outer:capture1", "inner:2"}},
    };
    for (const auto& c : cases) {
        Tree t;
        Event e("e", c.bubbles);
        t.inner->dispatchEvent(e);
        EXPECT_EQ(t.log, c.expect) << "bubbles=" << c.bubbles;
        EXPECT_EQ(e.target(), t.inner.get());
        // The target remains readable after the dispatch, but the current node is cleared once no
        // listener is running.
        EXPECT_EQ(e.currentTarget(), nullptr);
    }
}

TEST(DisplayEventTest, StopPropagationFinishesTheNodeStopImmediateDoesNot) {
    struct Case { bool immediate; std::vector<std::string> expect; };
    const std::vector<Case> cases = {
        {false, {"outer:first", "outer:second"}},
        {true, {"outer:first"}},
    };
    for (const auto& c : cases) {
        auto stage = std::make_shared<Stage>(10, 10);
        auto outer = Sprite::create();
        auto inner = Sprite::create();
        stage->addChild(outer);
        outer->addChild(inner);
        std::vector<std::string> log;
        const bool immediate = c.immediate;
        // Inner has no listeners, so outer is reached while the event bubbles. Either kind of stop
        // keeps it from the stage; they differ only in whether the second listener on outer still
        // runs.
        outer->addEventListener("e", EventListener([&log, immediate](Event& e) {
            log.push_back("outer:first");
            if (immediate) e.stopImmediatePropagation();
            else e.stopPropagation();
        }));
        outer->addEventListener("e", EventListener([&log](Event&) { log.push_back("outer:second"); }));
        stage->addEventListener("e", EventListener([&log](Event&) { log.push_back("stage"); }));
        Event e("e", true);
        inner->dispatchEvent(e);
        EXPECT_EQ(log, c.expect);
    }
}

TEST(DisplayEventTest, KeyboardManagerAddedFirstCanHideKeysFromLaterListeners) {
    auto stage = std::make_shared<Stage>(10, 10);
    std::vector<int> seenByScreen;
    // Both listeners sit on the stage with equal priority, so registration order decides.
    // Registered second, this one would run too late to hide the key.
    stage->addEventListener(KeyboardEvent::KEY_DOWN, EventListener([](Event& e) {
        if (static_cast<KeyboardEvent&>(e).keyCode == Keyboard::ESCAPE) e.stopImmediatePropagation();
    }));
    stage->addEventListener(KeyboardEvent::KEY_DOWN, EventListener([&](Event& e) {
        seenByScreen.push_back(static_cast<KeyboardEvent&>(e).keyCode);
    }));
    // Nothing has focus, so the stage itself is the target of the key event.
    stage->dispatchKey(true, Keyboard::ESCAPE, 27, KeyLocation::STANDARD, false, false, false, false);
    stage->dispatchKey(true, Keyboard::A, 'a', KeyLocation::STANDARD, false, false, false, false);
    EXPECT_EQ(seenByScreen, std::vector<int>{Keyboard::A});
}

TEST(DisplayEventTest, StageEventsOnAddRemoveAndEnterFrameBroadcast) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto parent = Sprite::create();
    auto child = Sprite::create();
    // The pair is joined while off the stage, which must not count as being added to it. The child
    // hears about it only when its parent is attached.
    parent->addChild(child);
    std::vector<std::string> log;
    child->addEventListener(Event::ADDED_TO_STAGE, EventListener([&](Event& e) {
        // The stage link must already be set when the event arrives, and each object that joins is
        // the target of its own event, hence "on" and "self".
        log.push_back(std::string("added:") + (child->stage() == stage.get() ? "on" : "off") +
                      (e.target() == child.get() ? ":self" : ":other"));
    }));
    child->addEventListener(Event::REMOVED_FROM_STAGE, EventListener([&](Event&) { log.push_back("removed"); }));
    int frames = 0;
    child->addEventListener(Event::ENTER_FRAME, EventListener([&](Event&) { ++frames; }));
    stage->broadcastEnterFrame();
    EXPECT_EQ(frames, 0);  // not on a stage yet
    stage->addChild(parent);
    stage->broadcastEnterFrame();
    stage->broadcastEnterFrame();
    stage->removeChild(parent.get());
    stage->broadcastEnterFrame();
    // Of the four broadcasts only the two made while the child was on the stage are counted.
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"added:on:self", "removed"}));
    EXPECT_EQ(child->stage(), nullptr);
}

TEST(DisplayEventTest, MouseGoesToTopmostInteractiveObjectAndBubbles) {
    auto stage = std::make_shared<Stage>(200, 200);
    auto bottom = Sprite::create();
    auto top = Sprite::create();
    // The array holds raw pointers because the loop only borrows the sprites; bottom and top keep
    // ownership.
    for (auto* s : {bottom.get(), top.get()}) {
        s->graphics().beginFill(0xFF0000);
        s->graphics().drawRect(0, 0, 50, 50);
    }
    // Top now covers x 25 to 75 and overlaps bottom between 25 and 50.
    top->setX(25);
    stage->addChild(bottom);
    stage->addChild(top);
    std::vector<std::string> log;
    auto rec = [&](const std::string& n) {
        // The tag is captured by value because rec's parameter is gone by the time the listener
        // runs. The log is shared by reference.
        return EventListener([&log, n](Event& e) {
            auto& m = static_cast<MouseEvent&>(e);
            log.push_back(n + "@" + std::to_string(int(m.localX)) + "," + std::to_string(int(m.localY)));
        });
    };
    bottom->addEventListener(MouseEvent::MOUSE_DOWN, rec("bottom"));
    top->addEventListener(MouseEvent::MOUSE_DOWN, rec("top"));
    stage->addEventListener(MouseEvent::MOUSE_DOWN, rec("stage"));
    // Local coordinates belong to the target: 30 - 25 = 5. They stay the same while the event
    // bubbles, so the stage also logs 5,10 and not 30,10.
    stage->dispatchMouseButton(true, 0, 30, 10, 1);   // overlap: top wins
    stage->dispatchMouseButton(true, 0, 10, 10, 1);   // only bottom
    stage->dispatchMouseButton(true, 0, 150, 150, 1); // nothing: the stage itself
    EXPECT_EQ(log, (std::vector<std::string>{"top@5,10", "stage@5,10", "bottom@10,10", "stage@10,10",
                                             "stage@150,150"}));
    // A sprite that takes no mouse input does not block the one beneath it, so the same press now
    // reaches bottom at its own x of 30.
    top->setMouseEnabled(false);
    log.clear();
    stage->dispatchMouseButton(true, 0, 30, 10, 1);
    EXPECT_EQ(log.front(), "bottom@30,10");
}

TEST(DisplayEventTest, KeysGoToTheFocusedObjectAndBubbleAndFocusDiesWithIt) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto field = Sprite::create();
    stage->addChild(field);
    std::vector<std::string> log;
    field->addEventListener(KeyboardEvent::KEY_DOWN, EventListener([&](Event&) { log.push_back("field"); }));
    stage->addEventListener(KeyboardEvent::KEY_DOWN, EventListener([&](Event& e) {
        log.push_back(e.target() == stage.get() ? "stage:self" : "stage:bubbled");
    }));
    stage->addEventListener(FocusEvent::FOCUS_IN, EventListener([&](Event&) { log.push_back("focusIn"); }));
    // The focus event is sent to the field and bubbles, which is how the stage's listener gets to
    // log it.
    stage->setFocus(field.get());
    stage->dispatchKey(true, Keyboard::A, 'a', KeyLocation::STANDARD, false, false, false, false);
    stage->removeChild(field.get());
    // Removing the field from the stage and dropping this pointer gives up both owners the test
    // set up. The stage must then report no focus, not a dangling pointer.
    field.reset();
    EXPECT_EQ(stage->focus(), nullptr);
    // Without a focused object the stage becomes the target, so the log ends with "stage:self"
    // where the first key gave "stage:bubbled".
    stage->dispatchKey(true, Keyboard::A, 'a', KeyLocation::STANDARD, false, false, false, false);
    EXPECT_EQ(log, (std::vector<std::string>{"focusIn", "field", "stage:bubbled", "stage:self"}));
}

TEST(EventDispatcherTest, RuntimeFunctionsAsListeners) {
    struct Owner : std::enable_shared_from_this<Owner> {
        int hits = 0;
        void onEvent(int code) { hits += code; }
    };
    auto owner = std::make_shared<Owner>();
    EventDispatcher d;
    // Converts the event into the argument passed to the function. The method receives 5, so one
    // call brings hits to 5.
    auto toValue = [](Event&) { return rt::Dynamic(int32_t(5)); };
    d.addEventListener("x", listenerFromFunction(rt::method(owner, &Owner::onEvent), toValue));
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(owner->hits, 5);
    // The function is made again and without a converter, yet it matches: identity comes from the
    // object and the method, not from how the event is converted.
    d.removeEventListener("x", listenerFromFunction(rt::method(owner, &Owner::onEvent)));  // bound anew
    EXPECT_FALSE(d.hasEventListener("x"));
}

TEST(DisplayEventTest, RenderEventOnlyAfterInvalidate) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto child = Sprite::create();
    stage->addChild(child);
    int renders = 0;
    child->addEventListener(Event::RENDER, EventListener([&](Event&) { ++renders; }));
    // Nothing has been invalidated yet, so no event is sent.
    stage->dispatchRenderIfInvalidated();
    stage->invalidate();
    stage->dispatchRenderIfInvalidated();
    // The previous call used up the request, so one invalidate() leads to just one render event.
    stage->dispatchRenderIfInvalidated();
    EXPECT_EQ(renders, 1);
}

namespace {

// stage > group > {left 0..50, right 60..110}, and far 150..190 alone: every node logs the
// pointer's over, out and roll events as "type@node" (plus "<target" when bubbled from below).
struct HoverScene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 200);
    std::shared_ptr<Sprite> group = Sprite::create();
    std::shared_ptr<Sprite> left = Sprite::create(), right = Sprite::create(), far = Sprite::create();
    std::vector<std::string> log;
    HoverScene() {
        // The number is where the box is drawn inside its sprite, and the sprites stay at x 0.
        // Left covers 0 to 40, right 60 to 100 and far 150 to 190, so a local x equals the stage x
        // until a parent moves.
        const std::pair<Sprite*, double> boxes[] = {{left.get(), 0}, {right.get(), 60}, {far.get(), 150}};
        for (auto [s, x] : boxes) {
            s->graphics().beginFill(0xFF0000);
            s->graphics().drawRect(x, 0, 40, 40);
        }
        group->addChild(left);
        group->addChild(right);
        stage->addChild(group);
        stage->addChild(far);
        const std::pair<DisplayObject*, std::string> nodes[] = {
            {stage.get(), "stage"}, {group.get(), "group"}, {left.get(), "left"}, {right.get(), "right"}, {far.get(), "far"}};
        for (auto [o, n] : nodes) {
            for (const char* type : {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OVER,
                                     MouseEvent::ROLL_OUT, MouseEvent::MOUSE_DOWN}) {
                // The init captures copy n and o by name, because C++17 does not allow a
                // structured binding to be captured directly. The pointer o tells whether the
                // event was aimed at this node or bubbled up to it.
                o->addEventListener(type, EventListener([this, n = n, o = o](Event& e) {
                    std::string line = e.type() + "@" + n;
                    if (e.target() != o) line += "<" + nameOf(e.target());
                    log.push_back(line);
                }));
            }
        }
    }
    // Compares addresses only and reads nothing from the object; an address outside the scene
    // gives "?".
    std::string nameOf(const void* o) const {
        if (o == stage.get()) return "stage";
        if (o == group.get()) return "group";
        if (o == left.get()) return "left";
        if (o == right.get()) return "right";
        return o == far.get() ? "far" : "?";
    }
    // Hands over the log and leaves it empty, so each check sees just the events since the last
    // one.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

} // namespace

TEST(DisplayEventTest, PointerOverAndOutFollowTheTopmostObject) {
    using V = std::vector<std::string>;
    HoverScene s;
    struct Step { const char* what; std::function<void()> act; V expect; };
    // The steps share one scene and must run in this order, as each starts from where the last
    // left the pointer. Out events come before over events. Mouse events go to the topmost object
    // and bubble, while roll events go to each node entered or left, outermost first on entry and
    // innermost first on exit. Moving from left to right thus gives the group bubbled mouse events
    // but no roll events.
    const std::vector<Step> steps = {
        {"enter the window over left", [&] { s.stage->dispatchMouseMove(10, 10, false); },
         V{"rollOver@stage", "rollOver@group", "rollOver@left", "mouseOver@left", "mouseOver@group<left",
           "mouseOver@stage<left"}},
        {"moving inside left", [&] { s.stage->dispatchMouseMove(30, 30, false); }, V{}},
        {"left to its sibling: the group is not left", [&] { s.stage->dispatchMouseMove(70, 10, false); },
         V{"mouseOut@left", "mouseOut@group<left", "mouseOut@stage<left", "rollOut@left", "rollOver@right",
           "mouseOver@right", "mouseOver@group<right", "mouseOver@stage<right"}},
        {"out of the group onto far", [&] { s.stage->dispatchMouseMove(160, 10, false); },
         V{"mouseOut@right", "mouseOut@group<right", "mouseOut@stage<right", "rollOut@right", "rollOut@group",
           "rollOver@far", "mouseOver@far", "mouseOver@stage<far"}},
        {"onto the empty stage", [&] { s.stage->dispatchMouseMove(100, 150, false); },
         V{"mouseOut@far", "mouseOut@stage<far", "rollOut@far", "mouseOver@stage"}},
        {"a press elsewhere moves first", [&] { s.stage->dispatchMouseButton(true, 0, 10, 10, 1); },
         V{"mouseOut@stage", "rollOver@group", "rollOver@left", "mouseOver@left", "mouseOver@group<left",
           "mouseOver@stage<left", "mouseDown@left", "mouseDown@group<left", "mouseDown@stage<left"}},
        {"leaving the window", [&] { s.stage->dispatchMouseLeave(); },
         V{"mouseOut@left", "mouseOut@group<left", "mouseOut@stage<left", "rollOut@left", "rollOut@group",
           "rollOut@stage"}},
        {"a child that takes no pointer lets it through",
         [&] { s.left->setMouseEnabled(false); s.stage->dispatchMouseMove(10, 10, false); },
         V{"rollOver@stage", "mouseOver@stage"}},
        {"an object taken away is not told", [&] {
             s.stage->dispatchMouseMove(160, 10, false);
             // Discards the events of the move onto far, so the expectation covers only what
             // follows the removal.
             s.take();
             s.stage->removeChild(s.far.get());
             // The scene still owns far, so it is alive but off the stage, and it gets no out
             // events. The stage was already rolled over, so a single mouseOver is left.
             s.stage->dispatchMouseMove(161, 10, false);
         }, V{"mouseOver@stage"}},
    };
    for (const auto& st : steps) {
        st.act();
        EXPECT_EQ(s.take(), st.expect) << st.what;
    }
}

TEST(DisplayEventTest, PointerOverCarriesTheObjectLeftAndTheLocalPoint) {
    HoverScene s;
    const EventDispatcher* related = nullptr;
    // Starting values that the expected point cannot produce, so a listener that never ran is
    // noticed.
    double lx = -1, ly = -1;
    s.right->addEventListener(MouseEvent::MOUSE_OVER, EventListener([&](Event& e) {
        auto& m = static_cast<MouseEvent&>(e);
        // Copied out because the event is not available after the dispatch. The scene keeps the
        // sprites alive, so the pointers can still be compared.
        related = m.relatedObject;
        lx = m.localX;
        ly = m.localY;
    }));
    const EventDispatcher* outRelated = nullptr;
    s.left->addEventListener(MouseEvent::MOUSE_OUT, EventListener([&](Event& e) {
        outRelated = static_cast<MouseEvent&>(e).relatedObject;
    }));
    // Moves left to x 5 to 45 and right to 65 to 105. The two moves below therefore land on left
    // and then on right, where the local x is 75 - 5 = 70.
    s.group->setX(5);
    s.stage->dispatchMouseMove(10, 10, false);
    s.stage->dispatchMouseMove(75, 12, false);
    // The related object is the other end of the move: the one just left for an over event, the
    // one being entered for an out event.
    EXPECT_EQ(related, s.left.get());
    EXPECT_EQ(outRelated, s.right.get());
    EXPECT_EQ(lx, 70);
    EXPECT_EQ(ly, 12);
}
