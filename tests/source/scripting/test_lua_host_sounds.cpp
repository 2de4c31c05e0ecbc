// Music and tagged sound effects played and controlled by scripts, on the driven clock.
#include <gmock/gmock.h>

#include "engine/PxG.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "source/play/PlayState.h"
#include "tests/source/scripting/LuaHostFixture.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"

namespace {

// Plays sounds and music from Lua code run inside a test script and checks what the sound objects
// then report. The fixture installs a fresh sound front end and a PlayState, writes two short
// tones into the mods folders, and starts a host whose one function runs whatever text it is
// given. Sounds made with a tag land in the PlayState's modchartSounds, while music lands in the
// front end. Playback moves on when playFor drives the clock, so checks on time, volume or a
// sound's end must follow such a call.
struct LuaHostSounds : luahosttest::LuaHostTest {
    void SetUp() override {
        LuaHostTest::SetUp();
        oldFront = PxG::sound;
        // The same new front end goes into both PxG::sound and SoundFrontEnd::current(), so code
        // that reads either one sees the same music and sounds. The old one is kept for TearDown
        // to put back.
        PxG::sound = std::make_shared<SoundFrontEnd>();
        SoundFrontEnd::current() = PxG::sound;
        play = std::make_shared<PlayState>();
        PlayState::instance = play.get();
        writeTone("mods/sounds/boom.ogg", 0.3);
        writeTone("mods/music/tune.ogg", 1.0);
        host = start("sounds", "function run(code) local f = assert(loadstring(code)) return f() end");
    }
    void TearDown() override {
        // The host and the PlayState go first, while the front end they used is still in place.
        // Then the front end is destroyed and the old one restored, before the base fixture takes
        // down its own state.
        host.reset();
        play.reset();
        PxG::sound->destroy(true);
        PxG::sound = oldFront;
        SoundFrontEnd::current() = oldFront;
        LuaHostTest::TearDown();
    }
    void writeTone(const std::string& path, double seconds) {
        testsupport::OggOptions o;
        o.quality = 0.0f;
        const auto ogg = testsupport::encodeOgg(testsupport::sineWave(440.0, seconds, 44100, 1), o);
        dir.write(path, std::string(ogg.begin(), ogg.end()));
    }
    // The chunk is compiled with loadstring, so it runs in the host's global environment and
    // globals set in one call are still there in the next. Its return value comes back as the
    // result.
    rt::Dynamic run(const std::string& code) { return host->call("run", {code}); }
    // Game time passes: the sounds play on and their fades run.
    void playFor(double ms) {
        clock.runFrames(ms, [] {
            PxG::sound->update(0.005);
            return false;
        });
    }
    // Gives null for a tag that is not stored, so a test can use it to check that a tag is gone.
    PxSoundPtr tagged(const std::string& tag) const {
        return play->modchartSounds->exists(tag) ? play->modchartSounds->get(tag).asObject<PxSound>() : nullptr;
    }

    testsupport::DrivenClock clock;
    SoundFrontEndPtr oldFront;
    std::shared_ptr<PlayState> play;
    std::shared_ptr<KelvorLua> host;
};

TEST_F(LuaHostSounds, TaggedSoundsAreKeptUnderTheirStoredTag) {
    run("playSound('boom', 0.5, 'sfx.hit')");
    auto sound = tagged("sfxhit");
    ASSERT_TRUE(sound) << "stored without its dots";
    EXPECT_FALSE(play->modchartSounds->exists("sfx.hit"));
    EXPECT_TRUE(sound->get_playing());
    EXPECT_DOUBLE_EQ(sound->get_volume(), 0.5);
    run("stopSound('sfx.hit')");
    EXPECT_TRUE(sound->get_playing()) << "other callbacks use the tag as given";
    run("stopSound('sfxhit')");
    EXPECT_FALSE(sound->get_playing());
    EXPECT_FALSE(tagged("sfxhit"));
}

TEST_F(LuaHostSounds, ANewSoundUnderATagStopsTheOldOneAndEndsByItself) {
    auto listener = start("listener", "finished = {} function onSoundFinished(tag) finished[#finished + 1] = tag end "
                                      "function get() return finished end");
    // Hooks go to the hosts in luaArray, so the listener has to be in it before a sound ends.
    play->luaArray = {host, listener};
    run("playSound('boom', 1, 'boom')");
    playFor(150);
    run("playSound('boom', 1, 'boom')");
    auto second = tagged("boom");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->get_playing());
    EXPECT_LT(second->get_time(), 10) << "a new playback, not the old one going on";
    // The tone lasts 300 ms. The first sound was stopped at 150 ms and would have ended by now,
    // 350 ms in, while the second is at 200 ms. The next 250 ms take the second to 450 ms, past
    // its end.
    playFor(200);
    EXPECT_EQ(tagged("boom"), second) << "the stopped sound's end did not clear the tag";
    playFor(250);
    EXPECT_FALSE(tagged("boom")) << "the tag goes when the sound ends";
    EXPECT_EQ(listener->call("get").toString(), "[boom]") << "one hook, for the second sound only";
    play->luaArray.clear();
}

TEST_F(LuaHostSounds, TagRulesDifferByCallback) {
    run("playSound('boom', 1, 'a')");
    auto sound = tagged("a");
    ASSERT_TRUE(sound);
    run("stopSound('a') pauseSound('a')");
    EXPECT_TRUE(sound->get_playing()) << "stop, pause and resume need a longer tag";
    playFor(50);
    EXPECT_GT(run("return getSoundTime('a')").toNumber(), 20);
    // A volume of 2 is cut to 1, the top of the range.
    run("setSoundVolume('a', 2)");
    EXPECT_DOUBLE_EQ(sound->get_volume(), 1);
    EXPECT_EQ(run("return getSoundVolume('a')"), rt::Dynamic(1.0));
    EXPECT_EQ(run("return getSoundVolume('unknown')"), rt::Dynamic(0.0));
    EXPECT_EQ(run("return getSoundTime('unknown')"), rt::Dynamic(0.0));
    run("soundFadeOut('a', 0.1)");
    // The fade takes 100 ms, so it is over after 150 ms. The sound itself is then at 200 of its
    // 300 ms and has not ended.
    playFor(150);
    EXPECT_DOUBLE_EQ(sound->get_volume(), 0);
}

TEST_F(LuaHostSounds, MusicIsTheTargetWithoutATag) {
    EXPECT_EQ(run("return getSoundVolume('')"), rt::Dynamic(0.0)) << "no music yet";
    // There is no music to act on yet, so these calls must do nothing. Both nil and the empty
    // string stand for the music.
    run("soundFadeIn(nil, 1) soundFadeOut('', 1) soundFadeCancel() setSoundVolume(nil, 1) musicFadeIn(1) musicFadeOut(1)");
    run("playMusic('tune', 0.8, true)");
    const auto music = PxG::sound->music;
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->get_playing());
    EXPECT_TRUE(music->looped);
    EXPECT_NEAR(run("return getSoundVolume('')").toNumber(), 0.8, 1e-9);
    playFor(50);
    EXPECT_EQ(run("return getSoundTime('')"), rt::Dynamic(0.0)) << "times need a tag";
    run("soundFadeOut('', 0.2)");
    playFor(250);
    EXPECT_DOUBLE_EQ(music->get_volume(), 0);
    EXPECT_TRUE(music->get_playing()) << "a fade out does not stop the music";
}

TEST_F(LuaHostSounds, FadesCancelAndResume) {
    run("playSound('boom', 1, 'fx')");
    auto sound = tagged("fx");
    run("soundFadeOut('fx', 1)");
    // Only 20 ms of a one-second fade have run, so the cancel comes while the fade is still under
    // way.
    playFor(20);
    run("soundFadeCancel('fx')");
    EXPECT_FALSE(tagged("fx")) << "a cancelled fade takes the tag away";
    EXPECT_EQ(run("return getSoundVolume('fx')"), rt::Dynamic(0.0));
    EXPECT_TRUE(sound->get_playing());
    // The tag is already gone here, so a second cancel must be harmless.
    run("soundFadeCancel('fx')");

    run("playSound('boom', 1, 'fy') pauseSound('fy')");
    auto paused = tagged("fy");
    EXPECT_FALSE(paused->get_playing());
    run("soundFadeIn('fy', 0.1, 0, 1)");
    EXPECT_TRUE(paused->get_playing()) << "a fade in starts a paused sound";
    run("pauseSound('fy') resumeSound('fy')");
    EXPECT_TRUE(paused->get_playing());
}

TEST_F(LuaHostSounds, SetSoundTimeMovesAPlayingSound) {
    // The 300 ms tone is too short for a jump to 600 ms, so this test writes its own of one
    // second.
    writeTone("mods/sounds/long.ogg", 1.0);
    run("playSound('long', 1, 'long')");
    auto sound = tagged("long");
    run("setSoundTime('long', 600)");
    EXPECT_TRUE(sound->get_playing());
    playFor(20);
    // 600 ms plus the 20 ms played gives 620, with 15 ms of slack for how playback is stepped.
    EXPECT_NEAR(sound->get_time(), 620, 15);
    run("pauseSound('long') setSoundTime('long', 100)");
    EXPECT_FALSE(sound->get_playing()) << "a paused sound only moves";
    EXPECT_NEAR(sound->get_time(), 100, 1);
}

TEST_F(LuaHostSounds, DeprecatedMusicFadesWarnOnlyInDebugMode) {
    run("playMusic('tune')");
    run("musicFadeIn(0.5)");
    EXPECT_EQ(traced("musicFadeIn is deprecated! Use soundFadeIn instead."), 0);
    // The flag is a global of the host, so it holds for the calls after it. The count of 1 below
    // shows that the earlier musicFadeIn left no message.
    run("luaDebugMode = true musicFadeIn(0.5) musicFadeOut(0.5)");
    EXPECT_EQ(traced("musicFadeIn is deprecated! Use soundFadeIn instead."), 1);
    EXPECT_EQ(traced("musicFadeOut is deprecated! Use soundFadeOut instead."), 1);
    EXPECT_FALSE(PxG::sound->music->looped) << "playMusic loops only when asked";
}

TEST_F(LuaHostSounds, NamesOutsideTheSoundFoldersAreRefused) {
    // From mods/sounds, '../../secret' leads to this file, so the name is refused although
    // something exists there.
    dir.write("secret.ogg", "x");
    run("playSound('../../secret', 1, 'bad') playMusic('../secret')");
    EXPECT_FALSE(tagged("bad"));
    EXPECT_FALSE(PxG::sound->music);
    EXPECT_EQ(traced("Sound name refused: ../../secret"), 1);
}

}  // namespace
