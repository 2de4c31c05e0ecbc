// PxSound and PxSoundGroup on the manual clock (DrivenClock): the sound clock, pause, seek, loop,
// end time, completion, fades, proximity and groups.
#include <gtest/gtest.h>

#include "engine/PxObject.h"
#include "engine/sound/PxSound.h"
#include "engine/sound/PxSoundFade.h"
#include "engine/sound/PxSoundGroup.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "tests/engine/SoundTones.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"

#include <functional>
#include <map>
#include <memory>

namespace {

using testsupport::kFrameMs;

using namespace soundtones;

// One game step of the sound: platform events, then the sound's own update.
void step(PxSound& s, double elapsed = 1.0 / 60) {
    platform::AudioDevice::update();
    // A sound that is not active, such as a paused or finished one, gets no update, so its time
    // keeps the last value.
    if (s.active) s.update(elapsed);
}

// The sound's own update after each frame of the driven clock, for `ms` or until `done`.
void run(const testsupport::DrivenClock& clock, PxSound& s, double ms,
         const std::function<bool()>& done = [] { return false; }) {
    // A true result from the callback ends the run early; with the default done the full time is
    // run.
    clock.runFrames(ms, [&] {
        if (s.active) s.update(1.0 / 60);
        return done();
    });
}

// Gives back a sound that is loaded but not yet playing. The callback in done becomes its
// onComplete, and an empty one means no completion is reported.
PxSoundPtr loaded(double seconds, bool looped = false, bool autoDestroy = false, rt::Function done = {}) {
    auto s = std::make_shared<PxSound>();
    s->loadEmbedded(tone(seconds), looped, autoDestroy, std::move(done));
    return s;
}

struct Counter {
    int count = 0;
    // The function keeps a pointer to this counter, so the counter has to stay in place and
    // outlive the sound. The tests declare it before the sound, which destroys it afterwards.
    rt::Function fn() {
        return rt::func([this]() { ++count; });
    }
};

class SoundTest : public ::testing::Test {
protected:
    // The tones are shared by the tests of the suite, so the cache is emptied once, after the last
    // one.
    static void TearDownTestSuite() { toneCache().clear(); }
    // With no current front end, no global volume or mute from another test can change the volumes
    // measured here.
    void SetUp() override { SoundFrontEnd::current() = nullptr; }
    // Playback moves only as the test advances this clock.
    testsupport::DrivenClock clock;
};

}  // namespace

TEST_F(SoundTest, NewAndLoadedStates) {
    PxSound fresh;
    EXPECT_FALSE(fresh.exists);
    EXPECT_FALSE(fresh.active);
    EXPECT_FALSE(fresh.visible);
    EXPECT_DOUBLE_EQ(fresh.get_volume(), 1.0);
    EXPECT_FALSE(fresh.get_playing());
    fresh.play();  // an empty sound does nothing
    EXPECT_FALSE(fresh.get_playing());

    auto s = loaded(1.0);
    EXPECT_TRUE(s->exists);
    EXPECT_FALSE(s->active);
    // Times are in milliseconds. The tolerance allows for a track that is not exactly as long as
    // the seconds asked for.
    EXPECT_NEAR(s->get_length(), 1000.0, 3.0);
    ASSERT_TRUE(s->endTime);
    EXPECT_DOUBLE_EQ(*s->endTime, s->get_length());

    // A null source changes nothing at all.
    s->looped = true;
    s->loadEmbedded(nullptr);
    EXPECT_TRUE(s->looped);
    EXPECT_TRUE(s->get_sound());

    // A key that names no asset: exists, plays nothing, length and end time 0.
    s->loadEmbedded("no/such/sound");
    EXPECT_TRUE(s->exists);
    EXPECT_FALSE(s->get_sound());
    EXPECT_DOUBLE_EQ(s->get_length(), 0.0);
    s->play();
    EXPECT_FALSE(s->get_playing());
}

TEST_F(SoundTest, VolumeClampsAndReturnsTheArgument) {
    struct Case { double in, stored; };
    for (Case c : {Case{1.5, 1.0}, Case{-0.2, 0.0}, Case{0.3, 0.3}, Case{0.0, 0.0}}) {
        auto s = std::make_shared<PxSound>();
        // The setter returns its argument and not what it stored: 1.5 comes back as 1.5 while the
        // volume becomes 1.0.
        EXPECT_DOUBLE_EQ(s->set_volume(c.in), c.in);
        EXPECT_DOUBLE_EQ(s->get_volume(), c.stored);
        EXPECT_DOUBLE_EQ(s->get_transformVolume(), c.stored);
        // By name, the setter runs as well.
        auto cls = rt::findClass("engine.sound.PxSound");
        ASSERT_TRUE(cls);
        rt::Dynamic self(std::static_pointer_cast<rt::Object>(s));
        // A write by name has to go through set_volume(), because the transform volume must follow
        // too and a bare field write would leave it behind.
        self.setField("volume", 0.7);
        EXPECT_DOUBLE_EQ(s->get_volume(), 0.7);
        EXPECT_DOUBLE_EQ(s->get_transformVolume(), 0.7);
    }
}

TEST_F(SoundTest, TimeFollowsThePlayHead) {
    auto s = loaded(3.0);
    s->play();
    ASSERT_TRUE(s->get_playing());
    EXPECT_TRUE(s->active);
    double last = -1;
    for (int i = 0; i < 40; ++i) {
        // Each round moves the clock 15 ms, 10 before the update and 5 after it. The last update
        // is therefore at 39 * 15 + 10 = 595 ms, the value expected after the loop.
        clock.advance(10);
        step(*s);
        const double now = s->get_time();
        EXPECT_GE(now, last) << "the clock never goes back";
        EXPECT_NEAR(now, clock.now(), kFrameMs) << "the play head as the update read it";
        EXPECT_DOUBLE_EQ(position(*s), now) << "read right after the update";
        last = now;
        // Between updates time keeps the value the update read.
        clock.advance(5);
        EXPECT_DOUBLE_EQ(s->get_time(), last);
    }
    EXPECT_NEAR(last, 595.0, kFrameMs);
}

TEST_F(SoundTest, PauseKeepsThePositionAndResumeContinuesFromIt) {
    auto s = loaded(3.0);
    s->play();
    run(clock, *s, 250);
    s->pause();
    // Pausing ends playing and active but keeps the position; get_paused() is what tells this
    // state from a stopped one.
    const double paused = s->get_time();
    EXPECT_NEAR(paused, 250.0, kFrameMs);
    EXPECT_FALSE(s->get_playing());
    EXPECT_FALSE(s->active);
    EXPECT_TRUE(s->get_paused());
    // The clock moves on by 150 ms, but a paused sound must not drift with it.
    run(clock, *s, 150);
    EXPECT_DOUBLE_EQ(s->get_time(), paused);

    // play(false, 5000) on a paused sound resumes where it was, not at 5000.
    s->play(false, 5000);
    ASSERT_TRUE(s->get_playing());
    EXPECT_NEAR(position(*s), paused, kFrameMs);
    run(clock, *s, 100);
    EXPECT_NEAR(s->get_time(), paused + 100, kFrameMs);

    s->pause();
    const double again = s->get_time();
    s->resume();
    step(*s);
    EXPECT_NEAR(s->get_time(), again, kFrameMs);
}

TEST_F(SoundTest, SeekingAPlayingPausedAndStoppedSound) {
    auto s = loaded(3.0);
    s->play();
    run(clock, *s, 50);
    // Seeking while playing moves the play head at once, so 100 ms later the time is near 1600.
    s->set_time(1500);
    EXPECT_DOUBLE_EQ(s->get_time(), 1500.0) << "reads back the new value until the next update";
    ASSERT_TRUE(s->get_playing());
    EXPECT_NEAR(position(*s), 1500.0, kFrameMs);
    run(clock, *s, 100);
    EXPECT_NEAR(s->get_time(), 1600.0, kFrameMs);

    s->pause();
    // On a paused sound the new time replaces the position to resume from, and the sound stays
    // silent until resume().
    s->set_time(700);
    EXPECT_FALSE(s->get_playing());
    s->resume();
    step(*s);
    EXPECT_NEAR(s->get_time(), 700.0, kFrameMs);

    // A stopped sound only stores the time; play() starts at its own start time.
    s->stop();
    s->set_time(2000);
    EXPECT_DOUBLE_EQ(s->get_time(), 2000.0);
    s->play();
    clock.advance(20);
    step(*s);
    // A play() that had begun at the stored 2000 would read about 2020 here.
    EXPECT_NEAR(s->get_time(), 20.0, kFrameMs);
}

TEST_F(SoundTest, PlayOnAPlayingSoundNeedsForceRestart) {
    auto s = loaded(3.0);
    s->play(false, 1000, 2500);
    // The channel tells whether a play really restarted: an ignored play() keeps the same channel
    // and the old end time, while a forced one gets a new channel.
    auto channel = s->get_channel();
    s->play(false, 0, 100);
    EXPECT_EQ(s->get_channel(), channel);
    ASSERT_TRUE(s->endTime);
    EXPECT_DOUBLE_EQ(*s->endTime, 2500.0);

    s->play(true, 400, 900);
    EXPECT_NE(s->get_channel(), channel);
    // One millisecond of slack below the requested 400.
    EXPECT_GE(position(*s), 399.0);
    EXPECT_DOUBLE_EQ(*s->endTime, 900.0);
    s->play(true);
    EXPECT_FALSE(s->endTime) << "a play without end time clears it";
}

TEST_F(SoundTest, CompletionRunsOnceAndLeavesTheSoundLoaded) {
    Counter done;
    auto s = loaded(0.25, false, false, done.fn());
    s->play();
    // Runs far beyond the 250 ms tone, so a completion that fired twice would be counted.
    run(clock, *s, 1200);
    EXPECT_EQ(done.count, 1);
    EXPECT_TRUE(s->exists);
    EXPECT_FALSE(s->active);
    EXPECT_FALSE(s->get_playing());
    EXPECT_DOUBLE_EQ(s->get_time(), 0.0);
    // It can play again, and completes once more.
    s->play();
    EXPECT_TRUE(s->get_playing());
    run(clock, *s, 1200, [&] { return done.count == 2; });
    EXPECT_EQ(done.count, 2);
}

TEST_F(SoundTest, CompletionWithoutTheEndTimeCheckComesFromTheChannel) {
    Counter done;
    auto s = loaded(0.25, false, false, done.fn());
    // Loading set the end time to the full length; this play() clears it, so update() has no end
    // to compare with.
    s->play();  // no end time: the channel's "soundComplete" ends it
    EXPECT_FALSE(s->endTime);
    run(clock, *s, 1200);
    EXPECT_EQ(done.count, 1);
    EXPECT_FALSE(s->get_playing());
}

TEST_F(SoundTest, AutoDestroyingSoundResetsAtItsEndAndOnStop) {
    Counter done;
    auto s = loaded(0.2, false, true, done.fn());
    s->play();
    // Stops in the frame in which the sound resets itself, since exists turns false then.
    run(clock, *s, 1000, [&] { return !s->exists; });
    EXPECT_EQ(done.count, 1);
    EXPECT_FALSE(s->exists);
    EXPECT_FALSE(s->get_sound());
    // The reset leaves an end time of 0 and not an empty one, and drops both the source and the
    // callback.
    ASSERT_TRUE(s->endTime);
    EXPECT_DOUBLE_EQ(*s->endTime, 0.0);
    EXPECT_FALSE(s->onComplete);

    auto t = loaded(2.0, false, true, done.fn());
    t->play();
    // Stopping resets an auto-destroying sound just as its natural end does, but without calling
    // onComplete.
    t->stop();
    EXPECT_FALSE(t->exists);
    EXPECT_FALSE(t->get_sound());
    EXPECT_EQ(done.count, 1) << "stop does not complete";
}

TEST_F(SoundTest, EndTimeEndsTheSoundAndALoopRestartsAtLoopTime) {
    Counter done;
    auto s = loaded(3.0, true, false, done.fn());
    // The loop point lies beyond the end time on purpose: the sound ends at 200 and restarts at
    // 1000, so the two values cannot be mixed up.
    s->loopTime = 1000;
    s->play(false, 0, 200);
    double timeAtEnd = -1;
    clock.runFrames(1500, [&] {
        s->update(1.0 / 60);
        // Keeps the last time read before the callback ran. After it, the loop has already set the
        // time to 1000.
        if (done.count == 0) timeAtEnd = s->get_time();
        return done.count > 0;
    });
    ASSERT_EQ(done.count, 1);
    EXPECT_NEAR(timeAtEnd, 195.0, kFrameMs) << "ended in the first update at or past the end time";
    EXPECT_TRUE(s->get_playing());
    EXPECT_DOUBLE_EQ(s->get_time(), 1000.0);
    ASSERT_TRUE(s->endTime);
    EXPECT_DOUBLE_EQ(*s->endTime, 200.0) << "the loop keeps the end time";
    EXPECT_NEAR(position(*s), 1000.0, kFrameMs);
    // With time already past the end time the next update ends it again.
    step(*s);
    // The clock has not moved: time is 1000 and the end time is still 200, so a single update is
    // enough for a second completion.
    EXPECT_EQ(done.count, 2);
}

TEST_F(SoundTest, LoopingAtTheEndOfTheTrackRestartsAtLoopTime) {
    Counter done;
    auto s = loaded(0.4, true, false, done.fn());
    // The loop point lies 100 ms before the end of the 400 ms track, so a restart at 0 would show
    // as a wrong time.
    s->loopTime = 300;
    s->play();  // no end time: the channel's end drives the loop
    run(clock, *s, 1500, [&] { return done.count >= 1; });
    ASSERT_GE(done.count, 1);
    EXPECT_TRUE(s->get_playing());
    EXPECT_NEAR(s->get_time(), 300.0, kFrameMs) << "in the update that saw the end";
}

TEST_F(SoundTest, CompletionCallbackRunsBeforeTheLoopStep) {
    struct Case {
        const char* what;
        std::function<void(PxSound&)> inCallback;
        bool playingAfter;
        bool existsAfter;
    };
    // Each row changes the sound from inside its own callback. The callback runs first, and looped
    // and the sound's existence are looked at afterwards, so clearing looped or killing the sound
    // prevents the restart. A play at 2000 is overruled, because the loop step then restarts at
    // 500.
    const Case cases[] = {
        {"nothing", [](PxSound&) {}, true, true},
        {"looped off", [](PxSound& s) { s.looped = false; }, false, true},
        {"kill", [](PxSound& s) { s.kill(); }, false, false},
        {"destroy", [](PxSound& s) { s.destroy(); }, false, false},
        {"play at 2000", [](PxSound& s) { s.play(true, 2000); }, true, true},
    };
    for (const Case& c : cases) {
        auto s = loaded(3.0, true);
        // A shared pointer in the callback would make the sound own itself through onComplete, so
        // the closure takes a plain one. It stays valid because s outlives the calls.
        PxSound* raw = s.get();
        s->onComplete = rt::func([raw, &c]() { c.inCallback(*raw); });
        s->loopTime = 500;
        s->play();
        // Calls the end-of-sound handler directly, so no clock time has to pass.
        s->stopped();
        EXPECT_EQ(s->get_playing(), c.playingAfter) << c.what;
        EXPECT_EQ(s->exists, c.existsAfter) << c.what;
        if (c.playingAfter) {
            EXPECT_DOUBLE_EQ(s->get_time(), 500.0) << c.what << ": restarts at the loop time";
            EXPECT_NEAR(position(*s), 500.0, kFrameMs) << c.what;
        }
    }
}

TEST_F(SoundTest, LoadingIntoAPlayingSoundStopsItWithoutCompletion) {
    Counter done;
    auto s = loaded(3.0, false, false, done.fn());
    s->play();
    // Kept because the sound lets go of its channel when it loads; the old one must have stopped
    // playing.
    auto old = s->get_channel();
    s->loadEmbedded(tone(1.0));
    EXPECT_FALSE(s->get_playing());
    EXPECT_FALSE(old->isPlaying());
    // The new load was given no callback, so the old one is dropped and cannot fire for the new
    // track.
    EXPECT_FALSE(s->onComplete);
    run(clock, *s, 50);
    EXPECT_EQ(done.count, 0);
}

TEST_F(SoundTest, FadesStepTheVolume) {
    auto s = loaded(3.0);
    s->play();
    std::shared_ptr<PxSoundFade> finished;
    int completions = 0;
    // Fades from the current volume 1 to 0 in one second, so each 0.25 s update takes off 0.25.
    s->fadeOut(1, 0, rt::func([&](std::shared_ptr<PxSoundFade> f) {
        finished = f;
        ++completions;
    }));
    for (double want : {0.75, 0.5, 0.25, 0.0}) {
        // Fades are stepped by updateAll() with seconds given by the test, independently of the
        // driven clock.
        PxSoundFade::updateAll(0.25);
        EXPECT_NEAR(s->get_volume(), want, 1e-12);
        EXPECT_NEAR(s->get_transformVolume(), want, 1e-12);
    }
    EXPECT_EQ(completions, 1);
    // The callback is handed the fade itself, the same object the sound keeps in fadeTween.
    EXPECT_EQ(finished, s->fadeTween);
    EXPECT_TRUE(s->get_playing()) << "a fade out never stops the sound";
    PxSoundFade::updateAll(0.25);
    EXPECT_EQ(completions, 1);

    // A second fade cancels the first, whose completion never runs.
    int firstDone = 0;
    // Runs from 0 to 1 in one second, so half a second gives 0.5, where the next fade takes over.
    s->fadeIn(1, 0, 1, rt::func([&](rt::Dynamic) { ++firstDone; }));
    PxSoundFade::updateAll(0.5);
    EXPECT_NEAR(s->get_volume(), 0.5, 1e-12);
    s->fadeOut(2, 0);
    PxSoundFade::updateAll(1.0);
    // Halfway through two seconds from 0.5 to 0 gives 0.25.
    EXPECT_NEAR(s->get_volume(), 0.25, 1e-12) << "the new fade starts from the current volume";
    PxSoundFade::updateAll(1.0);
    EXPECT_EQ(firstDone, 0);
    EXPECT_NEAR(s->get_volume(), 0.0, 1e-12);

    // Zero duration: never runs.
    s->set_volume(0.4);
    // The volume must stay at 0.4 and not jump to the target of 1.
    s->fadeOut(0, 1);
    PxSoundFade::updateAll(1.0);
    EXPECT_DOUBLE_EQ(s->get_volume(), 0.4);
}

TEST_F(SoundTest, FadeInStartsAStoppedSoundAndResumesAPausedOne) {
    auto s = loaded(3.0);
    s->fadeIn(1);
    EXPECT_TRUE(s->get_playing());
    EXPECT_FALSE(s->endTime);
    PxSoundFade::updateAll(0.5);
    EXPECT_NEAR(s->get_volume(), 0.5, 1e-12);
    run(clock, *s, 200);
    s->pause();
    const double paused = s->get_time();
    // On a paused sound fadeIn() continues from the kept position and does not start over.
    s->fadeIn(1);
    ASSERT_TRUE(s->get_playing());
    EXPECT_NEAR(position(*s), paused, kFrameMs);
    // updateAll() steps fades across sounds, so one left running could be stepped by a later test.
    s->fadeTween->cancel();
}

TEST_F(SoundTest, ProximityAttenuatesAndPans) {
    // The sound sits at 0, 0 and the volume falls linearly with distance: at 50 of a radius of 100
    // it is 1 - 0.5 = 0.5, and at 200 it stops at 0. The pan is (0 - targetX) / radius held within
    // -1 and 1, so 200 gives -1 and -50 gives 0.5.
    struct Case { double targetX, radius; bool pan; double wantVolume, wantPan; };
    const Case cases[] = {
        {50, 100, false, 0.5, 0.0},
        {200, 100, true, 0.0, -1.0},
        {-50, 100, true, 0.5, 0.5},
        {0, 100, true, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        auto s = loaded(3.0);
        auto target = std::make_shared<PxObject>(c.targetX, 0);
        s->proximity(0, 0, target, c.radius, c.pan);
        s->play();
        // Distance is worked out in update(), so one is needed before the values can be read.
        s->update(1.0 / 60);
        EXPECT_NEAR(s->getActualVolume(), c.wantVolume, 1e-9) << c.targetX;
        EXPECT_NEAR(s->get_transformVolume(), c.wantVolume, 1e-9) << c.targetX;
        EXPECT_NEAR(s->get_pan(), c.wantPan, 1e-9) << c.targetX;
        EXPECT_NEAR(channelTransform(*s).pan, c.wantPan, 1e-9) << c.targetX;
    }
}

TEST_F(SoundTest, FocusResumesOnlyWhatWasPlaying) {
    auto playing = loaded(3.0);
    auto pausedByGame = loaded(3.0);
    playing->play();
    pausedByGame->play();
    run(clock, *playing, 150);
    // Paused before focus is lost, so onFocus() must leave it paused; only a sound that was
    // playing at the loss comes back.
    pausedByGame->pause();
    playing->onFocusLost();
    pausedByGame->onFocusLost();
    const double lostAt = playing->get_time();
    EXPECT_FALSE(playing->get_playing());
    playing->onFocus();
    pausedByGame->onFocus();
    EXPECT_TRUE(playing->get_playing());
    EXPECT_FALSE(pausedByGame->get_playing());
    EXPECT_TRUE(pausedByGame->get_paused());
    EXPECT_NEAR(position(*playing), lostAt, kFrameMs);
}

TEST_F(SoundTest, GroupsKeepMembershipInStepAndScaleVolume) {
    auto a = std::make_shared<PxSoundGroup>();
    auto b = std::make_shared<PxSoundGroup>(0.5);
    auto s = loaded(3.0);
    s->set_volume(0.8);
    EXPECT_TRUE(a->add(s));
    EXPECT_FALSE(a->add(s)) << "a second add of the same sound";
    EXPECT_EQ(s->get_group(), a);
    EXPECT_TRUE(b->add(s));
    EXPECT_TRUE(a->sounds.empty()) << "moving to another group leaves the old one";
    EXPECT_EQ(b->sounds.size(), 1u);
    // The sound's own volume times that of its group: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(s->get_transformVolume(), 0.4, 1e-12);

    s->play();
    b->set_volume(0.25);  // reaches the member at once, without an update
    EXPECT_NEAR(channelTransform(*s).volume, 0.2, 1e-12);
    b->set_volume(2.0);   // not clamped
    // The group factor may exceed 1, so the product 0.8 * 2.0 = 1.6 does too, unlike a sound's own
    // volume, which is held at 1.
    EXPECT_NEAR(s->get_transformVolume(), 1.6, 1e-12);

    // Setting the group from the sound's side must update both member lists, just as add() does.
    s->set_group(a);
    EXPECT_TRUE(b->sounds.empty());
    EXPECT_EQ(a->sounds.size(), 1u);
    EXPECT_TRUE(a->remove(s));
    EXPECT_FALSE(a->remove(s));
    EXPECT_FALSE(s->get_group());

    // A destroyed member stays listed; a volume change passes over it safely.
    b->add(s);
    s->destroy();
    b->set_volume(0.5);
    EXPECT_EQ(b->sounds.size(), 1u);

    auto p = loaded(3.0);
    auto q = loaded(3.0);
    a->add(p);
    a->add(q);
    p->play();
    q->play();
    a->pause();
    EXPECT_FALSE(p->get_playing());
    EXPECT_FALSE(q->get_playing());
    a->resume();
    EXPECT_TRUE(p->get_playing());
    EXPECT_TRUE(q->get_playing());
}

TEST_F(SoundTest, ReachableByName) {
    auto cls = rt::findClass("engine.sound.PxSound");
    ASSERT_TRUE(cls);
    rt::ObjectPtr made = rt::createInstance(cls);
    auto s = std::dynamic_pointer_cast<PxSound>(made);
    ASSERT_TRUE(s);
    s->loadEmbedded(tone(3.0));
    rt::Dynamic self(made);
    rt::callMethod(self, "play");
    EXPECT_TRUE(self.field("playing").asBool());
    self.setField("time", 1200.0);
    EXPECT_DOUBLE_EQ(self.field("time").asFloat(), 1200.0);
    // Writing time by name must seek the channel as set_time() does, and not merely store the
    // number.
    EXPECT_GE(position(*s), 1199.0);
    self.setField("looped", true);
    EXPECT_TRUE(s->looped);
    EXPECT_TRUE(rt::findClass("engine.sound.PxSoundGroup"));
    EXPECT_TRUE(rt::findClass("engine.system.frontEnds.SoundFrontEnd"));
    const std::string text = s->toString();
    // The text has to mention the playing state and the time just set.
    EXPECT_NE(text.find("playing"), std::string::npos);
    EXPECT_NE(text.find("1200"), std::string::npos);
}
