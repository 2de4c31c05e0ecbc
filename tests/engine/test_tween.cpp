/*
 * Drives the tween engine by hand, stepping a PxTweenManager with chosen amounts of time, and
 * checks the values written, the order of callbacks and which tweens stay in the manager's list.
 * The fixture installs a new manager as PxTween::globalManager for each test, so the static
 * functions and the manager's own methods act on the same list. Targets are a probe object whose
 * setters log their calls, plain records, or a callback that receives numbers. Steps such as 0.25
 * and 0.5 are exact in binary, so their sums land precisely on delays and ends and whole logs can
 * be compared for equality.
 */
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxSignal.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A point-like owner for nested paths.
class TweenProbePoint : public rt::Object {
    RT_CLASS(TweenProbePoint)

public:
    double x = 1;
    double y = 1;
    double set_x(double v) { return x = v; }
};

// Stands in for a sprite: its setters record every write.
class TweenProbe : public rt::Object {
    RT_CLASS(TweenProbe)

public:
    double x = 0;
    double angle = 0;
    int32_t color = 0;
    double alpha = 1;
    std::string label = "text";
    // Created with the probe so that a path such as scale.x has an object to walk through; its x
    // starts at 1.
    std::shared_ptr<TweenProbePoint> scale = std::make_shared<TweenProbePoint>();
    // Filled by set_x alone. Assigning probe->x directly leaves no entry, which lets a test change
    // the value without it looking like a tween's write.
    std::vector<double> xWrites;
    // Holds names rather than values, in call order across angle, color and alpha. Writes to x are
    // not in it.
    std::vector<std::string> writes;

    double set_x(double v) {
        xWrites.push_back(v);
        return x = v;
    }
    double set_angle(double v) {
        writes.push_back("angle");
        return angle = v;
    }
    int32_t set_color(int32_t v) {
        writes.push_back("color");
        return color = v;
    }
    double set_alpha(double v) {
        writes.push_back("alpha");
        return alpha = v;
    }
};

RT_REGISTER_CLASS(TweenProbePoint)
void TweenProbePoint::describe(rt::ClassBuilder<TweenProbePoint>& c) {
    c.name("tests.TweenProbePoint").parent<rt::Object>();
    c.property("x", &TweenProbePoint::x, &TweenProbePoint::set_x);
    c.field("y", &TweenProbePoint::y);
}

RT_REGISTER_CLASS(TweenProbe)
void TweenProbe::describe(rt::ClassBuilder<TweenProbe>& c) {
    c.name("tests.TweenProbe").parent<rt::Object>();
    c.property("x", &TweenProbe::x, &TweenProbe::set_x);
    c.property("angle", &TweenProbe::angle, &TweenProbe::set_angle);
    c.property("color", &TweenProbe::color, &TweenProbe::set_color);
    c.property("alpha", &TweenProbe::alpha, &TweenProbe::set_alpha);
    // A property that exists but holds text, needed to tell the "not numeric" error from the "does
    // not have the property" error.
    c.field("label", &TweenProbe::label);
    // Read-only is enough for nested paths: tweening scale.x changes the point's x and leaves the
    // pointer itself alone.
    c.readOnlyField("scale", &TweenProbe::scale);
}

using Log = std::vector<std::string>;

rt::Function logger(Log& log, std::string tag) {
    return rt::func([&log, tag](PxTweenPtr t) {
        // Completing at once passes a huge raw progress to onStart.
        const std::string at = t->scale > 1000 ? "huge" : std::to_string(static_cast<int>(std::lround(t->scale * 100)));
        log.push_back(tag + "@" + at);
    });
}

// Points all three callbacks at one log, so the order between start, update and complete can be
// checked as well as their number. Each call returns a new record, which a test may extend before
// handing it over.
rt::Record fullOptions(Log& log, int32_t type = PxTween::ONESHOT) {
    return rt::makeRecord({{"type", type},
                           {"onStart", logger(log, "start")},
                           {"onUpdate", logger(log, "update")},
                           {"onComplete", logger(log, "complete")}});
}

// Compares pointers, not values. Being listed is separate from being active: a finished persisting
// tween is inactive yet still listed, so tests check both.
bool listed(const PxTweenManager& m, const PxTweenPtr& t) {
    for (const auto& x : m.tweens())
        if (x == t) return true;
    return false;
}

class TweenTest : public ::testing::Test {
protected:
    // The sink's lambda holds this fixture's address, which is why TearDown has to put the
    // previous sink back before the fixture is destroyed.
    void SetUp() override {
        manager = std::make_shared<PxTweenManager>();
        PxTween::globalManager = manager;
        probe = std::make_shared<TweenProbe>();
        previousSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    }
    // Restores the sink first, so nothing traced during the clean-up reaches this fixture's
    // vector. Resetting the global manager drops the static reference to this test's manager.
    void TearDown() override {
        rt::setTraceSink(previousSink);
        manager->clear();
        PxTween::globalManager = nullptr;
    }
    // Each pass is a separate update. step(0.25, 3) therefore gives three rounds of callbacks,
    // where step(0.75) would give one.
    void step(double seconds, int times = 1) {
        for (int i = 0; i < times; ++i) manager->update(seconds);
    }

    std::shared_ptr<PxTweenManager> manager;
    std::shared_ptr<TweenProbe> probe;
    std::vector<std::string> traces;
    rt::TraceSink previousSink;
};

// ---- base: callbacks, types, delays ----

TEST_F(TweenTest, OneshotCallsStartUpdateThenCompleteAndLeaves) {
    Log log;
    auto t = manager->num(0, 1, 1, fullOptions(log));
    step(0.25, 3);
    EXPECT_TRUE(listed(*manager, t));
    step(0.25);
    // Start and the first update share a step. The step that reaches the end reports complete
    // only, so there is no "update@100".
    EXPECT_EQ(log, (Log{"start@25", "update@25", "update@50", "update@75", "complete@100"}));
    EXPECT_FALSE(listed(*manager, t));
    EXPECT_FALSE(t->active);
    EXPECT_EQ(t->executions, 1);
}

// Checks how a given type is stored and what is left after one full run. Type 0 becomes ONESHOT
// (8). BACKWARD (16) without a finishing kind gains PERSIST (1) and is stored as 17, while ONESHOT
// with BACKWARD already has one and stays 8 + 16 = 24.
TEST_F(TweenTest, TypesOnFinish) {
    struct Row {
        int32_t given;
        int32_t stored;
        double endScale;
        bool stillListed;
        bool stillActive;
    };
    const Row rows[] = {
        {PxTween::ONESHOT, 8, 1, false, false},
        {0, 8, 1, false, false},
        {PxTween::PERSIST, 1, 1, true, false},
        {PxTween::BACKWARD, 17, 0, true, false},
        {PxTween::ONESHOT | PxTween::BACKWARD, 24, 0, false, false},
        {PxTween::LOOPING, 2, 0, true, true},  // already rewound for the next run
        {PxTween::PINGPONG, 4, 1, true, true},  // rewound and turned around
        {6, 6, 1, true, true},  // two kinds at once match no case: it keeps running
    };
    for (const Row& r : rows) {
        auto t = manager->num(0, 10, 1, rt::makeRecord({{"type", r.given}}));
        EXPECT_EQ(t->type, r.stored) << r.given;
        step(0.5);
        step(0.5);
        EXPECT_DOUBLE_EQ(t->scale, r.endScale) << r.given;
        EXPECT_EQ(listed(*manager, t), r.stillListed) << r.given;
        EXPECT_EQ(t->active, r.stillActive) << r.given;
        EXPECT_EQ(t->executions, 1) << r.given;
        // Persisting and repeating tweens are still listed here and would be stepped along with
        // the next row's tween.
        manager->clear();
    }
}

TEST_F(TweenTest, MissingTypeIsWrittenIntoTheCallersRecord) {
    auto options = rt::makeRecord({{"startDelay", -0.5}});
    auto t = manager->num(0, 1, 1, options);
    // The default type is stored in the record the caller passed, so a record reused for another
    // tween already carries type 8.
    EXPECT_EQ(options->get("type"), rt::Dynamic(8));
    // A negative delay loses its sign: -0.5 is kept as 0.5.
    EXPECT_DOUBLE_EQ(t->startDelay, 0.5);
    // A fractional type is truncated, not rounded: 2.9 becomes 2, which is LOOPING.
    auto fractional = manager->num(0, 1, 1, rt::makeRecord({{"type", 2.9}}));
    EXPECT_EQ(fractional->type, PxTween::LOOPING);
}

TEST_F(TweenTest, TypeWrittenByNameGoesThroughItsSetter) {
    auto t = manager->num(0, 1, 1, nullptr);
    // A plain store would leave 16 and not touch the backward flag. The results 17 and true show
    // that writing by name takes the same route as giving the type at creation.
    rt::Dynamic(std::static_pointer_cast<PxTween>(t)).setField("type", 16);
    EXPECT_EQ(t->type, 17);
    EXPECT_TRUE(t->backward);
}

TEST_F(TweenTest, StartDelayHoldsBackStart) {
    Log log;
    auto options = fullOptions(log);
    options->set("startDelay", 0.5);
    manager->num(0, 1, 1, options);
    step(0.25);
    EXPECT_TRUE(log.empty());
    step(0.25);  // lands exactly on the delay: scale 0, update but no start
    EXPECT_EQ(log, (Log{"update@0"}));
    // 0.75 s have passed, so the scale is (0.75 - 0.5) / 1 = 0.25. Start fires on the first step
    // with a scale above zero, just before that step's update.
    step(0.25);
    EXPECT_EQ(log, (Log{"update@0", "start@25", "update@25"}));
}

TEST_F(TweenTest, LoopingWaitsLoopDelayBeforeEveryLaterRun) {
    Log log;
    auto options = fullOptions(log, PxTween::LOOPING);
    options->set("startDelay", 0.5);
    options->set("loopDelay", 0.25);
    auto t = manager->num(0, 1, 1, options);
    step(0.25);
    EXPECT_TRUE(log.empty());
    step(0.25);  // lands on the start delay
    EXPECT_EQ(log, (Log{"update@0"}));
    step(0.5, 2);  // first run
    EXPECT_EQ(t->executions, 1);
    log.clear();
    // The second run waits for loopDelay, not startDelay: 0.25 s lands on the delay with scale 0,
    // and the next 0.25 s gives 25%. Start fires again for the new run.
    step(0.25);  // lands on the loop delay
    step(0.25);
    EXPECT_EQ(log, (Log{"update@0", "start@25", "update@25"}));
    step(0.25, 3);
    EXPECT_EQ(t->executions, 2);
    EXPECT_EQ(log.back(), "complete@100");
}

TEST_F(TweenTest, PingpongRunsTheSecondRunBackward) {
    std::vector<double> values;
    manager->num(0, 10, 1, rt::makeRecord({{"type", PxTween::PINGPONG}}),
                 rt::func([&values](double v) { values.push_back(v); }));
    step(0.5, 4);
    // The turn does not repeat the end value: 5 and 10 come from the first run, then 5 and 0 from
    // the reversed one.
    EXPECT_EQ(values, (std::vector<double>{5, 10, 5, 0}));
}

TEST_F(TweenTest, EaseShapesScaleAndNonNumberCountsAsZero) {
    auto eased = manager->num(0, 100, 1, rt::makeRecord({{"ease", PxEase::byName("quadIn")}}));
    auto broken = manager->num(0, 100, 1, rt::makeRecord({{"ease", rt::func([](double) { return std::nan(""); })}}));
    step(0.5);
    // quadIn squares the progress: 0.5 * 0.5 = 0.25, and 0.25 of the way from 0 to 100 is 25.
    EXPECT_DOUBLE_EQ(eased->value, 25);
    EXPECT_DOUBLE_EQ(broken->value, 0);
}

// With no duration there is no progress to compute, so the tween is not started and its value
// callback is not called. It does not finish either, so three updates leave it in the list.
TEST_F(TweenTest, ZeroDurationNeverRunsAndStaysListed) {
    int calls = 0;
    auto t = manager->num(0, 1, 0, nullptr, rt::func([&calls](double) { ++calls; }));
    step(1, 3);
    EXPECT_FALSE(t->active);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(listed(*manager, t));
}

TEST_F(TweenTest, InactiveLoopingTweenRestartsWhenActivated) {
    // Switching the tween off inside onComplete leaves the restart pending, so the end value 10
    // stays in place until the tween is activated again.
    auto options = rt::makeRecord({{"type", PxTween::LOOPING}, {"onComplete", rt::func([](PxTweenPtr t) { t->set_active(false); })}});
    auto t = manager->num(0, 10, 1, options);
    step(1);
    EXPECT_FALSE(t->active);
    EXPECT_TRUE(t->_waitingForRestart);
    step(1);
    EXPECT_DOUBLE_EQ(t->value, 10);  // paused: not advanced
    // Activation carries out the pending restart by setting the elapsed time back to 0. The
    // following half second then gives 5 instead of continuing from the old time.
    t->set_active(true);
    EXPECT_DOUBLE_EQ(t->_secondsSinceStart, 0);
    step(0.5);
    EXPECT_DOUBLE_EQ(t->value, 5);
}

// ---- manager order ----

TEST_F(TweenTest, BothTweensUpdateBeforeEitherCompletes) {
    Log log;
    auto a = manager->num(0, 1, 1, fullOptions(log));
    auto b = manager->num(0, 1, 1, rt::makeRecord({{"onUpdate", logger(log, "B-update")}, {"onComplete", logger(log, "B-complete")}}));
    // Set after b exists so that it can look at b. The update pass marks both tweens finished
    // before the completion pass calls any onComplete, so a's callback already sees b finished.
    // "B-update" is missing from the log because a tween's last step reports only completion.
    a->onComplete = rt::func([&log, b](PxTweenPtr) { log.push_back(b->finished ? "A-complete(B finished)" : "A-complete"); });
    step(1);
    EXPECT_EQ(log, (Log{"start@100", "A-complete(B finished)", "B-complete@100"}));
}

TEST_F(TweenTest, TweenMadeInOnUpdateRunsInTheSameStep) {
    std::shared_ptr<NumTween> made;
    auto options = rt::makeRecord({{"onUpdate", rt::func([&](PxTweenPtr) {
                                        // Without the check, each later update would add another
                                        // tween and replace the one under test. The new tween is
                                        // appended to the list while the update pass is still
                                        // walking it, so the pass reaches it and advances it by
                                        // 0.25.
                                        if (!made) made = manager->num(0, 1, 1);
                                    })}});
    manager->num(0, 1, 1, options);
    step(0.25);
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->scale, 0.25);
}

TEST_F(TweenTest, TweenMadeInOnCompleteWaitsForTheNextStep) {
    std::shared_ptr<NumTween> made;
    // Completion callbacks run after the update pass is over, so a tween added here keeps scale 0
    // until the next step.
    auto options = rt::makeRecord({{"onComplete", rt::func([&](PxTweenPtr) { made = manager->num(0, 1, 1); })}});
    manager->num(0, 1, 0.5, options);
    step(0.5);
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->scale, 0);
    step(0.25);
    EXPECT_DOUBLE_EQ(made->scale, 0.25);
}

TEST_F(TweenTest, SelfCancelInOnUpdateSkipsTheMovedLastTween) {
    // Removal fills the gap with the last tween. Cancelling index 0 moves last there, and the pass
    // goes on with index 1, so second advances while last misses this step. It also means that
    // list order is not creation order once something has been removed.
    auto first = manager->num(0, 1, 1, rt::makeRecord({{"onUpdate", rt::func([](PxTweenPtr t) { t->cancel(); })}}));
    auto second = manager->num(0, 1, 1);
    auto last = manager->num(0, 1, 1);
    step(0.25);
    EXPECT_FALSE(listed(*manager, first));
    EXPECT_EQ(manager->tweens().front(), last);
    EXPECT_DOUBLE_EQ(second->scale, 0.25);
    EXPECT_DOUBLE_EQ(last->scale, 0);
}

TEST_F(TweenTest, CompleteAllEndsOneshotsAtOnceAndLeavesRepeatingOnes) {
    Log log;
    auto one = manager->num(0, 1, 1, fullOptions(log));
    auto loop = manager->num(0, 1, 1, rt::makeRecord({{"type", PxTween::LOOPING}}));
    // The tween is run to its end at once, which fires onStart, but onComplete and removal wait
    // for the next update. Repeating tweens are skipped, as they have no final end to jump to.
    manager->completeAll();
    EXPECT_TRUE(one->finished);
    EXPECT_DOUBLE_EQ(one->scale, 1);
    EXPECT_EQ(log, (Log{"start@huge"}));
    EXPECT_FALSE(loop->finished);
    step(0.25);
    EXPECT_EQ(log, (Log{"start@huge", "complete@100"}));
    EXPECT_FALSE(listed(*manager, one));
}

TEST_F(TweenTest, StateSwitchSignalEmptiesTheList) {
    auto signal = std::make_shared<PxSignal0>();
    manager->listenToStateSwitch(signal);
    auto t = manager->num(0, 1, 1, nullptr);
    signal->dispatch0();
    EXPECT_TRUE(manager->tweens().empty());
    EXPECT_FALSE(t->active);
    auto later = manager->num(0, 1, 1, nullptr);
    // Detaches the manager from the signal but leaves its list alone, so later is still there
    // after the second dispatch.
    manager->destroy();
    signal->dispatch0();  // no longer listening
    EXPECT_EQ(manager->tweens().size(), 1u);
    EXPECT_TRUE(listed(*manager, later));
}

// ---- chains ----

TEST_F(TweenTest, ThenStartsTheNextTweenWhenTheFirstCompletes) {
    auto a = manager->num(0, 1, 0.5, nullptr);
    auto b = manager->num(0, 1, 0.5, nullptr);
    // then() takes b out of the list and deactivates it; it comes back when a ends.
    a->then(b);
    EXPECT_FALSE(listed(*manager, b));
    EXPECT_FALSE(b->active);
    step(0.5);
    EXPECT_TRUE(listed(*manager, b));
    EXPECT_TRUE(b->active);
    EXPECT_FALSE(listed(*manager, a));
    // b was started in the completion pass and not advanced there, so one 0.25 s step out of 0.5 s
    // gives exactly 0.5.
    step(0.25);
    EXPECT_DOUBLE_EQ(b->scale, 0.5);
}

TEST_F(TweenTest, PersistKeepsItsNextTween) {
    auto a = manager->num(0, 1, 0.5, rt::makeRecord({{"type", PxTween::PERSIST}}));
    auto b = manager->num(0, 1, 0.5, nullptr);
    a->then(b);
    step(0.5);
    // A persisting tween stays listed after its end and keeps the link to b as well.
    EXPECT_EQ(a->_nextTweenInChain, b);
    EXPECT_TRUE(listed(*manager, a));
}

TEST_F(TweenTest, WaitPausesTheChain) {
    Log log;
    auto a = manager->num(0, 1, 0.5, nullptr);
    auto c = manager->num(0, 1, 0.5, rt::makeRecord({{"onStart", logger(log, "c")}}));
    // wait() puts a pause behind a and returns it, so then(c) attaches c to the pause and not to
    // a.
    a->wait(1)->then(c);
    step(0.5);   // a ends, the pause starts
    step(0.5, 2);  // the pause ends, c is started
    EXPECT_TRUE(log.empty());
    step(0.25);
    EXPECT_EQ(log, (Log{"c@50"}));
}

// The pause follows the rule for zero durations: it does not run, so it does not complete, and c
// is not started even after three seconds.
TEST_F(TweenTest, WaitZeroNeverFinishesSoTheRestNeverRuns) {
    auto a = manager->num(0, 1, 0.5, nullptr);
    auto c = manager->num(0, 1, 0.5, nullptr);
    a->wait(0)->then(c);
    step(0.5, 6);
    EXPECT_FALSE(c->active);
    EXPECT_FALSE(listed(*manager, c));
}

// Cancelling one tween hands over to its successor as if it had ended. cancelChain() drops the
// successors too, so d is neither active nor listed.
TEST_F(TweenTest, CancelStartsTheNextChainedTweenButCancelChainDoesNot) {
    auto a = manager->num(0, 1, 1, nullptr);
    auto b = manager->num(0, 1, 1, nullptr);
    a->then(b);
    a->cancel();
    EXPECT_TRUE(b->active);
    EXPECT_TRUE(listed(*manager, b));

    auto c = manager->num(0, 1, 1, nullptr);
    auto d = manager->num(0, 1, 1, nullptr);
    c->then(d);
    c->cancelChain();
    EXPECT_FALSE(d->active);
    EXPECT_FALSE(listed(*manager, d));
    EXPECT_FALSE(listed(*manager, c));
}

// ---- property tweens ----

TEST_F(TweenTest, VarTweenWritesThroughTheSetter) {
    manager->tween(probe, rt::makeRecord({{"x", 100}}), 1);
    step(0.25, 4);
    EXPECT_EQ(probe->xWrites, (std::vector<double>{25, 50, 75, 100}));
}

TEST_F(TweenTest, VarTweenStartsFromTheValueAtTheEndOfItsDelay) {
    manager->tween(probe, rt::makeRecord({{"x", 100}}), 1, rt::makeRecord({{"startDelay", 0.5}}));
    // Changes x behind the tween's back during the delay. The start value is read when the delay
    // is over, so halfway gives 50 + (100 - 50) * 0.5 = 75; a value read at creation would give
    // 50.
    probe->x = 50;
    step(0.5);  // crosses the delay: nothing written yet
    EXPECT_TRUE(probe->xWrites.empty());
    step(0.5);
    EXPECT_EQ(probe->xWrites, (std::vector<double>{75}));
}

TEST_F(TweenTest, VarTweenFollowsDottedPaths) {
    auto t = manager->tween(probe, rt::makeRecord({{"scale.x", 3}}), 1);
    step(0.5);
    EXPECT_DOUBLE_EQ(probe->scale->x, 2);
    struct Row {
        rt::Dynamic object;
        rt::Dynamic field;
        bool expected;
    };
    // Without a field, both the object given to the tween and the nested owner match. With a
    // field, only the owner at the end of the path counts, so probe with "x" does not match
    // scale.x although the probe has an x of its own.
    const Row rows[] = {
        {probe, nullptr, true},
        {probe->scale, nullptr, true},
        {probe->scale, "x", true},
        {probe, "x", false},
        {probe->scale, "y", false},
    };
    for (const Row& r : rows) EXPECT_EQ(t->isTweenOf(r.object, r.field), r.expected) << r.field.toString();
}

TEST_F(TweenTest, VarTweenOnARecord) {
    auto record = rt::makeRecord({{"volume", 0.0}, {"inner", rt::makeRecord({{"v", 10}})}});
    manager->tween(rt::Dynamic(record), rt::makeRecord({{"volume", 1}, {"inner.v", 20}}), 1);
    step(0.5);
    EXPECT_DOUBLE_EQ(record->get("volume").toNumber(), 0.5);
    EXPECT_DOUBLE_EQ(record->get("inner").field("v").toNumber(), 15);
}

// A wrong container, or a path whose leading part is missing or is not an object, throws while the
// tween is being made, and nothing stays in the list. "x.y" fails because x is a number and cannot
// hold y.
TEST_F(TweenTest, ConfigurationErrorsReachTheCaller) {
    struct Row {
        rt::Dynamic properties;
        std::string message;
    };
    const Row rows[] = {
        {3, "Unsupported properties container - use an object containing key/value pairs."},
        {nullptr, "Unsupported properties container - use an object containing key/value pairs."},
        {rt::makeRecord({{"missing.x", 1}}), "The object does not have the property \"missing\" in \"missing.x\""},
        {rt::makeRecord({{"x.y", 1}}), "The object does not have the property \"x\" in \"x.y\""},
    };
    for (const Row& r : rows) {
        try {
            manager->tween(probe, r.properties, 1);
            ADD_FAILURE() << "no error for " << r.message;
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.message(), r.message);
        }
        EXPECT_TRUE(manager->tweens().empty());
    }
}

// The last name of a path is checked only when the start value is read, in the first running
// update. By then there is no caller to throw to, so the manager traces the error, drops that
// tween and goes on with the others.
TEST_F(TweenTest, StartValueErrorDropsOnlyThatTween) {
    struct Row {
        const char* field;
        std::string message;
    };
    const Row rows[] = {
        {"nothing", "The object does not have the property \"nothing\""},
        {"label", "The property \"label\" is not numeric."},
    };
    for (const Row& r : rows) {
        // Each row expects exactly one trace, so the previous row's line must be gone.
        traces.clear();
        auto bad = manager->tween(probe, rt::makeRecord({{r.field, 1}}), 1);
        auto good = manager->num(0, 1, 1);
        EXPECT_NO_THROW(step(0.25));
        ASSERT_EQ(traces.size(), 1u) << r.field;
        EXPECT_NE(traces[0].find(r.message), std::string::npos) << traces[0];
        EXPECT_FALSE(listed(*manager, bad));
        // The tween moved into the failed one's place still ran in this step.
        EXPECT_DOUBLE_EQ(good->scale, 0.25);
        manager->clear();
    }
}

TEST_F(TweenTest, NoNaNReachesAProperty) {
    // A target that is no number, and a duration zeroed while running.
    manager->tween(probe, rt::makeRecord({{"x", "far"}}), 1);
    step(0.5);
    EXPECT_FALSE(std::isnan(probe->x));
    manager->clear();
    probe->x = 0;
    auto t2 = manager->tween(probe, rt::makeRecord({{"x", 10}}), 1);
    step(0.25);
    // Zeroing the duration in mid-run makes the next step finish on the target 10 instead of
    // dividing by zero. The percentage likewise reads 0.
    t2->duration = 0;
    step(0.25);
    EXPECT_DOUBLE_EQ(probe->x, 10);
    // xWrites was not cleared in between, so this covers the writes of both tweens.
    for (double v : probe->xWrites) EXPECT_FALSE(std::isnan(v));
    EXPECT_DOUBLE_EQ(t2->get_percent(), 0);
}

TEST_F(TweenTest, CompleteTweensOfInDelayLeavesPropertiesUntilTheNextStep) {
    auto t = manager->tween(probe, rt::makeRecord({{"x", 40}}), 1, rt::makeRecord({{"startDelay", 2}}));
    manager->completeTweensOf(probe);
    EXPECT_TRUE(t->finished);
    EXPECT_TRUE(probe->xWrites.empty());
    // 0.1 s is far inside the two-second delay, yet the end value is written, because the tween
    // was already marked finished.
    step(0.1);
    EXPECT_EQ(probe->xWrites, (std::vector<double>{40}));
    EXPECT_FALSE(listed(*manager, t));
}

TEST_F(TweenTest, CancelTweensOfMatchesObjectsAndPaths) {
    auto onX = manager->tween(probe, rt::makeRecord({{"x", 1}}), 1);
    auto onScale = manager->tween(probe, rt::makeRecord({{"scale.x", 1}}), 1);
    auto angle = manager->angle(probe, 0, 90, 1);
    auto other = manager->tween(std::make_shared<TweenProbe>(), rt::makeRecord({{"x", 1}}), 1);

    // Only the tween whose path ends at the same owner and field goes; the one on the probe's own
    // x stays.
    manager->cancelTweensOf(probe, {"scale.x"});
    EXPECT_FALSE(listed(*manager, onScale));
    EXPECT_TRUE(listed(*manager, onX));

    manager->cancelTweensOf(probe, {"x.y"});  // leads through a number: matches nothing
    EXPECT_EQ(manager->tweens().size(), 3u);

    // The static form works on the global manager, which SetUp made the same as manager. With no
    // paths given, every tween on the probe is cancelled, the angle tween included, while the
    // tween on a different probe is kept.
    PxTween::cancelTweensOf(probe);
    EXPECT_FALSE(listed(*manager, onX));
    EXPECT_FALSE(listed(*manager, angle));
    EXPECT_TRUE(listed(*manager, other));

    try {
        manager->cancelTweensOf(nullptr);
        ADD_FAILURE();
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.message(), "Cannot cancel tween variables of an object that is null.");
    }
}

TEST_F(TweenTest, StaticConstructorsDefaultToOneSecondByName) {
    const rt::ClassInfo* cls = rt::resolveClass("engine.tweens.PxTween");
    ASSERT_NE(cls, nullptr);
    // Calls the function through reflection with the duration left out, which is how the default
    // of one second comes into play.
    rt::Dynamic made = cls->findStatic("tween")->function(rt::Dynamic(probe), rt::Dynamic(rt::makeRecord({{"x", 10}})));
    auto t = made.asObject<VarTween>();
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->duration, 1);
    EXPECT_TRUE(listed(*manager, t));
}

// ---- number, angle and colour tweens ----

TEST_F(TweenTest, NumTweenHandsEveryValueAndRunsBackward) {
    std::vector<double> values;
    auto record = [&values](double v) { values.push_back(v); };
    manager->num(10, 20, 1, rt::makeRecord({{"startDelay", 0.5}}), rt::func(record));
    step(0.25);  // during the delay the start value is handed on
    step(0.25, 3);
    // Both steps inside the delay hand on 10, the second landing exactly on its end. After that,
    // 0.25 and 0.5 of the way from 10 to 20 give 12.5 and 15.
    EXPECT_EQ(values, (std::vector<double>{10, 10, 12.5, 15}));
    manager->clear();
    values.clear();
    manager->num(10, 20, 1, rt::makeRecord({{"type", PxTween::BACKWARD}}), rt::func(record));
    step(0.5, 2);
    EXPECT_EQ(values, (std::vector<double>{15, 10}));
}

// The angle is interpolated as a plain number, without choosing the shorter way round: 350 to 10
// passes 350 - 340 * 0.5 = 180. Only the written value is reduced, and the remainder keeps its
// sign, so 725 gives 5 and -370 gives -10.
TEST_F(TweenTest, AngleTweenIsUnwrappedAndWritesModulo360) {
    struct Row {
        double from, to, progress, written;
    };
    const Row rows[] = {
        {350, 10, 0.5, 180},   // through -340, not +20
        {725, 725, 1, 5},
        {-90, -90, 1, -90},
        {-370, -370, 1, -10},
    };
    for (const Row& r : rows) {
        auto t = manager->angle(probe, r.from, r.to, 1);
        EXPECT_DOUBLE_EQ(probe->angle, std::fmod(r.from, 360.0));  // written at once
        EXPECT_TRUE(t->isTweenOf(probe, "angle"));
        EXPECT_FALSE(t->isTweenOf(probe, "x"));
        step(r.progress);
        EXPECT_DOUBLE_EQ(probe->angle, r.written) << r.from << "->" << r.to;
        manager->clear();
    }
}

TEST_F(TweenTest, ColorTweenBlendsTruncatesAndWritesColorThenAlpha) {
    auto t = manager->color(probe, 1, static_cast<int32_t>(0xFF000000u), static_cast<int32_t>(0x00FF00FFu));
    EXPECT_TRUE(probe->writes.empty());  // nothing written before the first update
    step(0.5);
    // Each channel is blended on its own and truncated: halfway between 0 and 255 is 127.5, stored
    // as 127 (0x7F), and green stays 0 as both ends are 0.
    EXPECT_EQ(static_cast<uint32_t>(probe->color), 0x7F7F007Fu);
    // Alpha is taken from the truncated channel, so it is 127 / 255 and not 0.5.
    EXPECT_DOUBLE_EQ(probe->alpha, 127.0 / 255.0);
    EXPECT_EQ(probe->writes, (std::vector<std::string>{"color", "alpha"}));
    EXPECT_TRUE(t->isTweenOf(probe, "color"));
    EXPECT_FALSE(t->isTweenOf(probe, "angle"));
}

// An easing curve may leave the range 0 to 1. At 1.5 a channel would reach 382 and spill into its
// neighbour, so it is held at 255; at -0.5 it is held at 0.
TEST_F(TweenTest, ColorChannelsAreClampedUnderOvershoot) {
    struct Row {
        double progress;
        uint32_t expected;
    };
    const Row rows[] = {{-0.5, 0x00000000u}, {0, 0x00000000u}, {0.5, 0x7F7F7F7Fu}, {1, 0xFFFFFFFFu}, {1.5, 0xFFFFFFFFu}};
    for (const Row& r : rows)
        EXPECT_EQ(static_cast<uint32_t>(ColorTween::blend(0, static_cast<int32_t>(0xFFFFFFFFu), r.progress)), r.expected)
            << r.progress;
    // A progress that is not a number gives 0 for the whole colour, not the start colour 0x10.
    EXPECT_EQ(ColorTween::blend(0x10, 0x20, std::nan("")), 0);
}

TEST_F(TweenTest, ZeroDurationColorTweenNeverTouchesItsSprite) {
    manager->color(probe, 0, 0, -1);
    step(1);
    EXPECT_TRUE(probe->writes.empty());
}

}  // namespace
