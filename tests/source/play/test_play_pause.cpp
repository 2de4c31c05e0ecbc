// Sub-screens over the song: a halting screen freezes the music, the countdown, the song's
// tweens and timers and the scripts' ones, and closing it resumes them where they stood; the
// game-over screen leaves the scripts' tweens and timers running; focus changes halt nothing.
#include "tests/source/play/PlayStateFixture.h"

#include "engine/PxSubState.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/misc/NumTween.h"
#include "platform/media/AudioDevice.h"
#include "source/play/GameOverSubstate.h"
#include "tests/engine/SoundTones.h"
#include "tests/support/DrivenClock.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a sound front end of its own, so music left by one test can't be heard or
// measured by the next. `tweened` and `timerLoops` are written by the callbacks made in
// startScriptObjects and show how far those objects have run.
struct PlayPauseTest : playtest::ScriptedPlayStateFixture {
    testsupport::DrivenClock clock;
    std::shared_ptr<SoundFrontEnd> oldSound, oldCurrent;
    double tweened = 0;
    int timerLoops = 0;

    void SetUp() override {
        ScriptedPlayStateFixture::SetUp();
        oldSound = PxG::sound;
        oldCurrent = SoundFrontEnd::current();
        PxG::sound = std::make_shared<SoundFrontEnd>();
        SoundFrontEnd::current() = PxG::sound;
    }
    // Reverses SetUp: the test's front end is destroyed while PxG::sound still points at it, then
    // both saved handles go back, and the base fixture is torn down last.
    void TearDown() override {
        PxG::sound->destroy(true);
        PxG::sound = oldSound;
        SoundFrontEnd::current() = oldCurrent;
        soundtones::toneCache().clear();
        ScriptedPlayStateFixture::TearDown();
    }
    // Frames of 50 ms: the clock, the mixer, the sounds, then the tweens and timers.
    void frames(double ms) {
        // Whole steps only: frames(250) runs five, and a length that isn't a multiple of 50 is
        // rounded up. The 1e-9 keeps a tiny rounding excess in `ms` from adding a step.
        for (double t = 0; t < ms - 1e-9; t += 50) {
            clock.advance(50);
            platform::AudioDevice::update();
            PxG::sound->update(0.05);
            // The vocals are made directly and held by the play state, so they are updated by hand
            // here. They are null in tests that never call startSong.
            if (play->vocals) play->vocals->update(0.05);
            run(0.05, 0.05);
        }
    }
    void startSong() {
        PxG::sound->playMusic(soundtones::tone(3.0), 1, false);
        play->vocals = std::make_shared<PxSound>();
        play->vocals->loadEmbedded(soundtones::tone(3.0));
        play->vocals->play();
    }
    // A script tween and a script timer, kept by tag as the script library keeps them.
    void startScriptObjects() {
        // Running from 0 to 1 in one second makes `tweened` read as elapsed seconds: 250 ms of
        // frames gives about 0.25.
        auto tween = PxTween::num(0, 1, 1, nullptr, rt::func([this](double v) { tweened = v; }));
        play->modchartTweens->set("fade", rt::Dynamic(std::static_pointer_cast<rt::Object>(tween)));
        auto timer = std::make_shared<PxTimer>();
        // Zero loops means repeat without end, so the count is the running time divided by 200 ms:
        // 1 after 250 ms, 2 after 500 ms.
        timer->start(0.2, rt::func([this](const rt::Dynamic&) { ++timerLoops; }), 0);
        play->modchartTimers->set("tick", rt::Dynamic(std::static_pointer_cast<rt::Object>(timer)));
    }
    // `paused` must be set before the screen opens, because a screen opened while it is false
    // halts nothing. The default argument makes a new screen on every call.
    void pause(const PxSubStatePtr& screen = std::make_shared<PxSubState>()) {
        play->paused = true;
        play->openSubState(screen);
    }
};

TEST_F(PlayPauseTest, PauseAndResumeKeepTheSongPosition) {
    startSong();
    frames(500);
    const double at = PxG::sound->music->get_time();
    EXPECT_NEAR(at, 500, 60);
    // Set by hand so that the check after closing compares against a known position.
    Conductor::songPosition = at;

    pause();
    EXPECT_FALSE(PxG::sound->music->get_playing());
    EXPECT_FALSE(play->vocals->get_playing());
    frames(1000);
    EXPECT_NEAR(PxG::sound->music->get_time(), at, testsupport::kFrameMs * 2) << "paused music stays where it was";

    script("resume", "function onResume() debugPrint('resumed') end");
    play->closeSubState();
    EXPECT_FALSE(play->paused);
    EXPECT_TRUE(dir.traced({"resumed"}));
    EXPECT_TRUE(PxG::sound->music->get_playing());
    EXPECT_NEAR(Conductor::songPosition, at, testsupport::kFrameMs * 2);
    EXPECT_NEAR(play->vocals->get_time(), at, testsupport::kFrameMs * 2) << "the vocals are aligned to the music";
    frames(250);
    // The 1000 ms spent paused must not count: the music should stand near 750 ms, not 1750. The
    // 60 ms tolerance is a little over one step of frames().
    EXPECT_NEAR(PxG::sound->music->get_time(), at + 250, 60);
}

TEST_F(PlayPauseTest, PausingTheCountdownFreezesItAndTheScriptsObjectsUntilResume) {
    play->startingSong = true;
    int ticks = 0;
    play->startTimer = std::make_shared<PxTimer>();
    // The first tick is due at 500 ms. With 250 ms before the pause and 300 ms after it, one tick
    // proves the remainder was kept: a restarted timer would show none.
    play->startTimer->start(0.5, rt::func([&ticks](const rt::Dynamic&) { ++ticks; }), 5);
    startScriptObjects();
    frames(250);
    const double tweenAt = tweened;
    EXPECT_GT(tweenAt, 0.2);
    EXPECT_EQ(timerLoops, 1);

    pause();
    frames(2000);
    EXPECT_EQ(ticks, 0) << "the countdown waits";
    EXPECT_DOUBLE_EQ(tweened, tweenAt);
    EXPECT_EQ(timerLoops, 1);

    play->closeSubState();
    frames(300);
    EXPECT_EQ(ticks, 1) << "the countdown went on from where it stopped";
    EXPECT_GT(tweened, tweenAt);
    EXPECT_EQ(timerLoops, 2);
    EXPECT_FALSE(PxG::sound->music) << "no music is started by a resume during the countdown";
}

TEST_F(PlayPauseTest, TheGameOverScreenLeavesTheScriptsTweensAndTimersRunning) {
    startScriptObjects();
    const auto speed = PxTween::num(1, 2, 1);
    // This tween is held by the play state itself and not in the scripts' tag map, which is why it
    // halts here while the "fade" tween runs on.
    play->songSpeedTween = speed;
    pause(std::make_shared<GameOverSubstate>(0, 0, 0, 0, "bf"));
    EXPECT_FALSE(speed->active) << "the song's own tweens halt";
    frames(500);
    EXPECT_NEAR(tweened, 0.5, 0.06) << "script tweens animate the death";
    EXPECT_EQ(timerLoops, 2);
}

TEST_F(PlayPauseTest, ClosingAScreenOverARunningSongResumesNothing) {
    startScriptObjects();
    play->paused = false;
    play->openSubState(std::make_shared<PxSubState>());
    frames(250);
    EXPECT_GT(tweened, 0.2) << "a screen opened while not paused halts nothing";
    script("resume", "function onResume() debugPrint('resumed') end");
    play->closeSubState();
    EXPECT_FALSE(dir.traced({"resumed"}));
}

TEST_F(PlayPauseTest, FocusChangesHaltNothingInThePlayState) {
    startSong();
    startScriptObjects();
    frames(200);
    play->onFocusLost();
    EXPECT_FALSE(play->paused);
    EXPECT_TRUE(PxG::sound->music->get_playing()) << "the engine, not the play state, pauses sounds on focus loss";
    const double before = tweened;
    frames(200);
    EXPECT_GT(tweened, before);
    play->onFocus();
    EXPECT_FALSE(play->paused);
}

TEST_F(PlayPauseTest, OpeningTheChartEditorHaltsTheSong) {
    // Set to true first, so that finding it false below shows that openChartEditor cleared it.
    play->persistentUpdate = true;
    play->openChartEditor();
    EXPECT_TRUE(PlayState::chartingMode);
    EXPECT_TRUE(play->paused);
    EXPECT_FALSE(play->persistentUpdate);
    // This flag is static and outlives the play state, so it is reset to keep later tests out of
    // charting mode.
    PlayState::chartingMode = false;
}

}  // namespace
