/*
 * Runs flickers on hand-fed time, without a game: the fixture installs its own timer manager as
 * the global one, and step passes it elapsed seconds, so toggles and callbacks happen only inside
 * step. A flicker is a looping timer whose loop count comes from duration divided by interval; a
 * loop flips the object's visibility, reports progress, and on the last loop sets the end
 * visibility and completes. Tests read the outcome from the object and from the tags that record
 * writes to events. The manager must be in place before a flicker starts and stay until it is
 * stopped.
 */
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/effects/PxFlicker.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "runtime/Function.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FlickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_shared<PxTimerManager>();
        PxTimer::globalManager = manager;
        // Saved because one test changes this global to steer the fallback interval.
        savedElapsed = PxG::elapsed;
        obj = std::make_shared<PxObject>();
    }
    void TearDown() override {
        // Stopped while the manager is still in place, since the flicker's timer runs in it. Many
        // tests end with nothing flickering, so the call has to accept that.
        PxFlicker::stopFlickering(obj);
        PxTimer::globalManager = nullptr;
        PxG::elapsed = savedElapsed;
    }
    // Several small updates are not the same as one big one: a flicker toggles at most once per
    // update, however many loops the time covers.
    void step(double elapsed, int times = 1) {
        for (int i = 0; i < times; ++i) manager->update(elapsed);
    }
    rt::Function record(const std::string& tag) {
        return rt::func([this, tag](PxFlickerPtr f) {
            events.push_back(tag);
            if (f) seen = f;
        });
    }

    std::shared_ptr<PxTimerManager> manager;
    PxObjectPtr obj;
    std::vector<std::string> events;
    PxFlickerPtr seen;
    double savedElapsed = 0;
};

TEST_F(FlickerTest, DefaultsGiveTwentyFiveLoopsOfFortyMilliseconds) {
    auto f = PxFlicker::flicker(obj);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->timer);
    EXPECT_DOUBLE_EQ(f->timer->time, 0.04);
    // 25 loops of 0.04 s make one second.
    EXPECT_EQ(f->timer->loops, 25);
    EXPECT_TRUE(PxFlicker::isFlickering(obj));
}

TEST_F(FlickerTest, TogglesEachLoopThenEndsWithTheChosenVisibility) {
    struct Case {
        bool endVisibility;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.endVisibility);
        events.clear();
        obj->set_visible(true);
        auto f = PxFlicker::flicker(obj, 1, 0.25, c.endVisibility, true, record("done"), record("tick"));
        std::vector<bool> shown;
        step(0.2);
        EXPECT_TRUE(obj->visible) << "no toggle before the first interval has passed";
        step(0.05);
        shown.push_back(obj->visible);
        for (int i = 0; i < 3; ++i) {
            step(0.25);
            shown.push_back(obj->visible);
        }
        // The object hides at 0.25 s, shows at 0.5 s and hides at 0.75 s. The fourth toggle would
        // show it, but the end visibility has the last word.
        EXPECT_EQ(shown, (std::vector<bool>{false, true, false, c.endVisibility}));
        EXPECT_EQ(events, (std::vector<std::string>{"tick", "tick", "tick", "tick", "done"}));
        EXPECT_FALSE(PxFlicker::isFlickering(obj));
        EXPECT_EQ(f->object, nullptr) << "a released record holds no object";
        EXPECT_EQ(f->timer, nullptr);
        step(0.25, 4);
        EXPECT_EQ(events.size(), 5u) << "nothing runs after the end";
    }
}

TEST_F(FlickerTest, ShortIntervalTogglesOncePerStepAndStillEndsWithEndVisibility) {
    // 40 loops of 25 ms in two 0.5 s steps: two toggles, but the end visibility is set anyway.
    PxFlicker::flicker(obj, 1, 0.025, false, true, record("done"));
    // 0.5 / 0.025 is 20 loops. Twenty real toggles would leave the object visible, so finding it
    // hidden proves a single one.
    step(0.5);
    EXPECT_FALSE(obj->visible);
    EXPECT_TRUE(PxFlicker::isFlickering(obj));
    step(0.5);
    EXPECT_FALSE(obj->visible);
    EXPECT_FALSE(PxFlicker::isFlickering(obj));
    EXPECT_EQ(events, std::vector<std::string>{"done"});
}

TEST_F(FlickerTest, SecondRequestRestartsOrReturnsTheRunningFlicker) {
    auto first = PxFlicker::flicker(obj, 1, 0.25, false, true, record("first-done"));
    step(0.3);
    EXPECT_FALSE(obj->visible);

    // Without force the running one is returned unchanged.
    auto same = PxFlicker::flicker(obj, 5, 0.5, true, false, record("ignored"));
    EXPECT_EQ(same, first);
    // Had the second request been taken, there would be 5 / 0.5 = 10 loops here.
    EXPECT_EQ(first->timer->loops, 4);
    EXPECT_DOUBLE_EQ(first->interval, 0.25);

    // With force the first stops (object visible, no completion) and a new one runs.
    auto second = PxFlicker::flicker(obj, 0.5, 0.25, false, true, record("second-done"));
    EXPECT_TRUE(obj->visible);
    EXPECT_TRUE(PxFlicker::isFlickering(obj));
    EXPECT_EQ(second->object, obj);
    EXPECT_EQ(second->timer->loops, 2);
    // The new flicker needs two steps; the third shows that nothing of either one is left running.
    step(0.25, 3);
    EXPECT_EQ(events, std::vector<std::string>{"second-done"});
    EXPECT_FALSE(obj->visible);
}

TEST_F(FlickerTest, DurationsShorterThanOneIntervalFlickerUntilStopped) {
    for (double duration : {0.0, 0.03}) {
        SCOPED_TRACE(duration);
        events.clear();
        auto f = PxFlicker::flicker(obj, duration, 0.04, false, true, record("done"));
        // 0.03 / 0.04 is cut to 0, and a timer with 0 loops repeats without end.
        EXPECT_EQ(f->timer->loops, 0);
        int toggles = 0;
        bool last = obj->visible;
        for (int i = 0; i < 100; ++i) {
            // The step is a little longer than the interval, so each one brings exactly one
            // toggle.
            step(0.05);
            if (obj->visible != last) ++toggles;
            last = obj->visible;
        }
        EXPECT_EQ(toggles, 100);
        EXPECT_TRUE(PxFlicker::isFlickering(obj));
        // Hidden first, so that the object being visible afterwards can only come from the stop.
        obj->set_visible(false);
        PxFlicker::stopFlickering(obj);
        EXPECT_TRUE(obj->visible) << "stopping leaves the object visible, whatever endVisibility says";
        EXPECT_FALSE(PxFlicker::isFlickering(obj));
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(FlickerTest, NonPositiveIntervalTakesTheGameStepOrALeastInterval) {
    PxG::elapsed = 0.1;
    auto f = PxFlicker::flicker(obj, 1, 0);
    EXPECT_DOUBLE_EQ(f->interval, 0.1);
    EXPECT_EQ(f->timer->loops, 10);
    PxFlicker::stopFlickering(obj);

    PxG::elapsed = 0;
    f = PxFlicker::flicker(obj, 1, -1);
    EXPECT_GT(f->interval, 0) << "a zero period would toggle without time passing";
    EXPECT_DOUBLE_EQ(f->interval, PxFlicker::MIN_INTERVAL);
    step(0);
    EXPECT_TRUE(obj->visible) << "no time, no toggle";
}

TEST_F(FlickerTest, CompletionCallbackMayStartANewFlickerOnTheSameObject) {
    int restarts = 0;
    auto again = rt::func([&](PxFlickerPtr) {
        // The counter limits this to one restart; without it every completion would start another
        // flicker.
        if (restarts++ == 0) PxFlicker::flicker(obj, 0.5, 0.25, true);
    });
    PxFlicker::flicker(obj, 0.25, 0.25, false, true, again);
    step(0.25);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(PxFlicker::isFlickering(obj)) << "the flicker started by the callback keeps running";
    step(0.25);
    // This first toggle hides the object, so the new flicker began with it visible.
    EXPECT_FALSE(obj->visible);
    step(0.25);
    EXPECT_TRUE(obj->visible);
    EXPECT_FALSE(PxFlicker::isFlickering(obj));
}

TEST_F(FlickerTest, ProgressCallbackMayStopTheFlicker) {
    auto stopper = rt::func([&](PxFlickerPtr) { PxFlicker::stopFlickering(obj); });
    // One loop only, so the progress call that stops the flicker is also the one after which
    // completion would have followed.
    PxFlicker::flicker(obj, 0.25, 0.25, false, true, record("done"), stopper);
    step(0.25);
    EXPECT_FALSE(PxFlicker::isFlickering(obj));
    EXPECT_TRUE(obj->visible);
    EXPECT_TRUE(events.empty()) << "a stopped flicker does not complete";
}

TEST_F(FlickerTest, RecordsAreReusedFromThePool) {
    auto f = PxFlicker::flicker(obj, 0.25, 0.25);
    step(0.25);
    auto other = std::make_shared<PxObject>();
    auto g = PxFlicker::flicker(other, 0.25, 0.25);
    // The finished record is handed out again although f still points to it, so a kept pointer may
    // later describe another object's flicker.
    EXPECT_EQ(f, g);
    EXPECT_EQ(g->object, other);
    // TearDown stops only the flicker on obj.
    PxFlicker::stopFlickering(other);
}

}  // namespace
