/*
 * Checks how timers advance, repeat, finish, pause and get cancelled when time is moved on by hand
 * instead of by a running game. The fixture puts a new manager into the static
 * PxTimer::globalManager; a timer enters that manager's list when it is started, and step() then
 * calls the manager's update with a chosen number of seconds. Callbacks count or log into locals
 * of the test, so the tests compare the calls made with the figures the timer reports. The manager
 * must be in place before start(), because a timer started without one joins no list and stays
 * still.
 */
#include "engine/util/PxSignal.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Compares pointers, not settings, so two timers with the same period and loops still count as
// different.
bool listed(const PxTimerManager& m, const PxTimerPtr& t) {
    for (const auto& x : m.timers())
        if (x == t) return true;
    return false;
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_shared<PxTimerManager>();
        PxTimer::globalManager = manager;
    }
    // The static outlives the fixture, so it is emptied here to stop timers of a later test from
    // joining this test's manager.
    void TearDown() override { PxTimer::globalManager = nullptr; }

    PxTimerPtr makeTimer() { return std::make_shared<PxTimer>(); }
    // Keeps the owner: a timer taken out of the list would otherwise be gone.
    PxTimerPtr startTimer(double time = 1, rt::Function callback = {}, int32_t loops = 1) {
        auto t = makeTimer();
        t->start(time, std::move(callback), loops);
        return t;
    }
    // The callback holds calls by reference, so the counter must live for as long as the timer can
    // still fire.
    rt::Function counter(int& calls) {
        return rt::func([&calls](PxTimerPtr) { ++calls; });
    }
    // Makes separate updates, which is not the same as one long one: step(0.5, 4) gives an endless
    // 0.5 s timer four callbacks, step(2.0) gives it one.
    void step(double seconds, int times = 1) {
        for (int i = 0; i < times; ++i) manager->update(seconds);
    }

    std::shared_ptr<PxTimerManager> manager;
};

TEST_F(TimerTest, PeriodsLoopsAndCallbacksPerStep) {
    struct Row {
        double time;
        int32_t loops;
        double stepSeconds;
        int steps;
        int callbacks;
        int32_t elapsedLoops;
        bool finished;
        double elapsedTime;
    };
    // In the third row the three periods use 1.5 s of the 2.0 s step, so 0.5 s is left over; in
    // the fifth, 3 * 0.25 = 0.75 s stays short of the 1 s period and nothing fires.
    const Row rows[] = {
        {0.5, 3, 0.5, 3, 3, 3, true, 0},
        {0.5, 0, 2.0, 1, 1, 4, false, 0},      // endless: four periods in one step, one callback
        {0.5, 3, 2.0, 1, 1, 3, true, 0.5},     // the left-over time is kept
        {-2, -3, 2.0, 3, 3, 3, true, 0},       // negative time and loops count as positive
        {1, 2, 0.25, 3, 0, 0, false, 0.75},
        {0, 3, 0.1, 1, 1, 3, true, 0},         // zero period, finite: all loops in the first step
        {0, 0, 0.1, 5, 5, 5, false, 0},        // zero period, endless: one period per step
    };
    for (const Row& r : rows) {
        int calls = 0;
        auto t = startTimer(r.time, counter(calls), r.loops);
        step(r.stepSeconds, r.steps);
        const std::string label = std::to_string(r.time) + "/" + std::to_string(r.loops);
        EXPECT_EQ(calls, r.callbacks) << label;
        EXPECT_EQ(t->get_elapsedLoops(), r.elapsedLoops) << label;
        EXPECT_EQ(t->finished, r.finished) << label;
        EXPECT_DOUBLE_EQ(t->get_elapsedTime(), r.elapsedTime) << label;
        // An endless timer of this row would otherwise go on firing in the next one, into a calls
        // variable that no longer exists.
        manager->clear();
    }
}

TEST_F(TimerTest, TinyPeriodWithALongStepDoesNotStall) {
    int calls = 0;
    auto t = startTimer(1e-9, counter(calls), 0);
    // One step holds 1.0 / 1e-9, about a billion periods, so the loop count has to be computed
    // rather than reached one period at a time. The tolerance of 2 allows for 1e-9 having no exact
    // binary form.
    step(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(t->get_elapsedLoops(), 1000000000, 2);
    EXPECT_LT(t->get_elapsedTime(), 1e-9);
}

TEST_F(TimerTest, LastCallbackSeesTheTimerOutOfTheList) {
    std::vector<std::string> seen;
    auto timer = makeTimer();
    // On the third period the timer is marked finished, taken out of the list and made idle before
    // its callback runs, which leaves the callback free to start the same timer again.
    timer->start(0.5, rt::func([&](PxTimerPtr t) {
        seen.push_back(std::string(t->finished ? "finished" : "running") + (listed(*manager, t) ? ",listed" : ",gone") +
                       (t->active ? ",active" : ",idle"));
    }), 3);
    step(0.5, 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"running,listed,active", "running,listed,active", "finished,gone,idle"}));
}

TEST_F(TimerTest, StartWithoutArgumentsAndTheReadOnlyFigures) {
    auto t = startTimer();
    EXPECT_DOUBLE_EQ(t->time, 1);
    EXPECT_EQ(t->loops, 1);
    EXPECT_FALSE(t->onComplete);
    step(0.25);
    EXPECT_DOUBLE_EQ(t->get_progress(), 0.25);
    EXPECT_DOUBLE_EQ(t->get_timeLeft(), 0.75);
    EXPECT_EQ(t->get_loopsLeft(), 1);

    auto endless = startTimer(0.5, {}, 0);
    step(1.0);
    // Loops left is loops minus elapsed loops, so an endless timer counts downwards from zero: 0 -
    // 2 after two periods of 0.5 s.
    EXPECT_EQ(endless->get_loopsLeft(), -2);

    auto zero = startTimer(0, {}, 0);
    // Dividing elapsed time by a period of zero would give NaN, so progress has to treat that
    // period separately.
    EXPECT_DOUBLE_EQ(zero->get_progress(), 0);
}

TEST_F(TimerTest, FiguresByName) {
    auto t = startTimer(2, {}, 3);
    step(0.5);
    // Wrapped in a Dynamic, the figures are looked up by name instead of through the getters: 2 -
    // 0.5 = 1.5 s left and 0.5 / 2 = 0.25 done.
    const rt::Dynamic d(t);
    EXPECT_DOUBLE_EQ(d.field("timeLeft").toNumber(), 1.5);
    EXPECT_DOUBLE_EQ(d.field("progress").toNumber(), 0.25);
    EXPECT_EQ(d.field("loopsLeft"), rt::Dynamic(3));
}

TEST_F(TimerTest, ResetRestartsThePeriod) {
    int calls = 0;
    auto t = startTimer(1, counter(calls), 2);
    step(0.75);
    // Without this reset the second step would bring the timer to 1.5 s and fire it.
    t->reset();
    step(0.75);
    EXPECT_EQ(calls, 0);
    EXPECT_DOUBLE_EQ(t->get_elapsedTime(), 0.75);
    // A reset with an argument also replaces the period, while the loop count stays at 2.
    t->reset(5);
    EXPECT_DOUBLE_EQ(t->time, 5);
    step(4.9);
    EXPECT_EQ(calls, 0);
    step(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t->loops, 2);
}

TEST_F(TimerTest, CancelLeavesTheListWithoutACallback) {
    int calls = 0;
    auto t = startTimer(0.5, counter(calls), 1);
    t->cancel();
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(t->active);
    EXPECT_FALSE(listed(*manager, t));
    // Twice the period passes, so a timer still known to the manager would fire here.
    step(1);
    EXPECT_EQ(calls, 0);
    t->start(0.5, counter(calls), 1);  // can run again
    EXPECT_TRUE(listed(*manager, t));
    step(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, PausedTimerKeepsItsTime) {
    auto t = startTimer(1, {}, 1);
    step(0.5);
    t->active = false;
    // Five whole periods go by unnoticed; setting active again resumes from 0.5 s without a new
    // start().
    step(5);
    EXPECT_DOUBLE_EQ(t->get_elapsedTime(), 0.5);
    t->active = true;
    step(0.25);
    EXPECT_DOUBLE_EQ(t->get_elapsedTime(), 0.75);
}

TEST_F(TimerTest, CallbacksRunAfterEveryTimerAdvanced) {
    std::vector<std::string> log;
    auto b = makeTimer();
    startTimer(0.5, rt::func([&](PxTimerPtr) {
        log.push_back("a");
        b->cancel();  // already in the looped list: still gets its callback
    }), 1);
    // Started after the first timer, so it comes second in the log. Both reach their period in the
    // same step before either callback runs.
    b->start(0.5, rt::func([&](PxTimerPtr) { log.push_back("b"); }), 1);
    step(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TimerTest, TimerStartedByACallbackAdvancesFromTheNextStep) {
    PxTimerPtr made;
    // The new timer is started while the manager is inside update, after the advancing is over, so
    // the 0.5 s of that step are not credited to it.
    startTimer(0.5, rt::func([&](PxTimerPtr) { made = startTimer(1, {}, 1); }), 1);
    step(0.5);
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->get_elapsedTime(), 0);
    step(0.25);
    EXPECT_DOUBLE_EQ(made->get_elapsedTime(), 0.25);
}

TEST_F(TimerTest, CompleteAllRunsEveryRemainingPeriodOfFiniteTimers) {
    int finite = 0, endless = 0, paused = 0;
    auto f = startTimer(1, counter(finite), 3);
    auto e = startTimer(1, counter(endless), 0);
    auto p = startTimer(1, counter(paused), 2);
    p->active = false;
    step(0.5);
    // The finite timer gets one callback for each of its three loops, unlike a long step, which
    // gives one in total. The endless timer has no last period to reach, and the paused one is
    // passed over.
    manager->completeAll();
    EXPECT_EQ(finite, 3);
    EXPECT_TRUE(f->finished);
    EXPECT_EQ(endless, 0);
    EXPECT_EQ(paused, 0);
    EXPECT_FALSE(listed(*manager, f));
}

TEST_F(TimerTest, CompleteAllEndsEvenWhenACallbackRestartsItsTimer) {
    int calls = 0;
    auto t = makeTimer();
    t->start(1, rt::func([&](PxTimerPtr self) {
        ++calls;
        // Restarts itself on completion with the same callback, so a completeAll that ran until no
        // finite timer was left would not return.
        if (self->finished) self->start(1, self->onComplete, 1);
    }), 1);
    manager->completeAll();
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, ClearDropsTimersThatCanBeStartedAgain) {
    int calls = 0;
    auto t = startTimer(0.5, counter(calls), 1);
    manager->clear();
    step(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager->timers().empty());
    t->start(0.5, counter(calls), 1);
    EXPECT_TRUE(listed(*manager, t));
    step(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, StateSwitchSignalClears) {
    auto signal = std::make_shared<PxSignal0>();
    manager->listenToStateSwitch(signal);
    startTimer(1, {}, 1);
    // The listeners run inside dispatch0, so the list is already empty when it returns and no step
    // is needed.
    signal->dispatch0();
    EXPECT_TRUE(manager->timers().empty());
    manager->destroy();
    auto survivor = std::make_shared<PxTimerManager>();
    PxTimer::globalManager = survivor;
    startTimer(1, {}, 1);
    signal->dispatch0();  // the destroyed manager no longer listens; the new one never did
    EXPECT_EQ(survivor->timers().size(), 1u);
}

TEST_F(TimerTest, TimerWithoutAManagerNeverAdvances) {
    // The fixture still holds its manager, so step() below works, but the timer is not in its
    // list. start() marks it active all the same.
    PxTimer::globalManager = nullptr;
    int calls = 0;
    auto t = startTimer(0.5, counter(calls), 1);
    EXPECT_TRUE(t->active);
    step(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager->timers().empty());
}

}  // namespace
