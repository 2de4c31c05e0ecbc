// SoundFrontEnd: the pool, the music, global volume and mute with their hot keys, state-switch
// destruction, focus, saved preferences; and the volume tray.
#include <gtest/gtest.h>

#include "engine/PxG.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/sound/PxSound.h"
#include "engine/sound/PxSoundGroup.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/ui/PxSoundTray.h"
#include "engine/util/PxSave.h"
#include "platform/display/Bitmap.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "tests/engine/SoundTones.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace soundtones;

class FrontEndTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { toneCache().clear(); }
    // Builds a fresh front end with a keyboard that the tests feed directly, counts tray requests
    // in place of a real tray, and makes this front end current so that sounds find its volume and
    // mute.
    void SetUp() override {
        front = std::make_shared<SoundFrontEnd>();
        keys = std::make_shared<PxKeyboard>(nullptr);
        front->keys = keys;
        front->soundTray = [this] { ++trayShows; };
        SoundFrontEnd::current() = front;
    }
    void TearDown() override {
        // The full reset also ends the music and persistent sounds, so nothing plays on into the
        // next test. It runs while this front end is still current.
        front->destroy(true);
        SoundFrontEnd::current() = nullptr;
    }

    // One update step of the game loop: the inputs, then the sounds.
    void step() {
        // The keyboard goes first because its update turns the raw key states into the released
        // state that the front end's update looks for.
        keys->update();
        front->update(1.0 / 60);
    }
    // Presses and releases the keys together: they act in the step after the release.
    void tap(std::initializer_list<int32_t> codes) {
        for (int32_t c : codes) keys->updateKeyStates(c, true);
        step();
        for (int32_t c : codes) keys->updateKeyStates(c, false);
        step();
    }

    SoundFrontEndPtr front;
    std::shared_ptr<PxKeyboard> keys;
    int trayShows = 0;
    // Playback moves only as the test advances this clock.
    testsupport::DrivenClock clock;
};

}  // namespace

TEST_F(FrontEndTest, HotKeySequences) {
    struct Case {
        const char* what;
        double startVolume;
        bool startMuted;
        std::vector<std::vector<int32_t>> taps;
        double wantVolume;
        bool wantMuted;
    };
    // The rows with two keys settle which one wins: mute over minus, and plus over minus. One tap
    // performs one action, and a volume key also ends mute, so plus from a muted 0.5 gives an
    // unmuted 0.6.
    const Case cases[] = {
        {"plus at full volume", 1.0, true, {{PxKey::PLUS}}, 1.0, false},
        {"numpad plus", 0.5, false, {{PxKey::NUMPADPLUS}}, 0.6, false},
        {"muted plus unmutes and raises", 0.5, true, {{PxKey::PLUS}}, 0.6, false},
        {"zero with minus only toggles mute", 0.5, false, {{PxKey::ZERO, PxKey::MINUS}}, 0.5, true},
        {"numpad zero twice", 0.5, false, {{PxKey::NUMPADZERO}, {PxKey::NUMPADZERO}}, 0.5, false},
        {"minus while muted unmutes", 0.5, true, {{PxKey::NUMPADMINUS}}, 0.4, false},
        {"plus and minus together raise", 0.5, false, {{PxKey::PLUS, PxKey::MINUS}}, 0.6, false},
    };
    for (const Case& c : cases) {
        front->set_volume(c.startVolume);
        front->muted = c.startMuted;
        // Cleared after the starting volume and mute are set, so that only the taps are counted.
        trayShows = 0;
        for (const auto& t : c.taps) {
            // Does the same as tap(), which takes an initializer list and cannot be given the
            // vector from the table.
            for (int32_t code : t) keys->updateKeyStates(code, true);
            step();
            for (int32_t code : t) keys->updateKeyStates(code, false);
            step();
        }
        EXPECT_NEAR(front->volume, c.wantVolume, 1e-12) << c.what;
        EXPECT_EQ(front->muted, c.wantMuted) << c.what;
        // Each tap shows the tray once, even when the volume is already at its limit.
        EXPECT_EQ(trayShows, static_cast<int>(c.taps.size())) << c.what;
    }
}

TEST_F(FrontEndTest, TenthStepsKeepTheirFloatingPointRemainders) {
    front->set_volume(1.0);
    for (int i = 0; i < 10; ++i) tap({PxKey::MINUS});
    // Compared exactly: ten steps of 0.1 down from 1.0 leave this remainder, so rounding the
    // volume after a step would fail here. The eleventh step would go below zero and is held at 0.
    EXPECT_EQ(front->volume, 1.3877787807814457e-16);
    tap({PxKey::MINUS});
    EXPECT_EQ(front->volume, 0.0);
    for (int i = 0; i < 10; ++i) tap({PxKey::PLUS});
    // Ten steps up from 0 fall just short of 1, and the one after that is held at 1.0.
    EXPECT_EQ(front->volume, 0.9999999999999999);
    tap({PxKey::PLUS});
    EXPECT_EQ(front->volume, 1.0);
}

TEST_F(FrontEndTest, NullOrEmptyMuteKeysDisableOnlyMute) {
    for (bool empty : {false, true}) {
        // A missing list and an empty one must act alike: no key mutes, while the volume keys
        // still work.
        front->muteKeys = empty ? SoundFrontEnd::KeyList(std::vector<int32_t>{}) : std::nullopt;
        front->set_volume(0.5);
        front->muted = false;
        tap({PxKey::ZERO});
        EXPECT_FALSE(front->muted);
        tap({PxKey::MINUS});
        EXPECT_NEAR(front->volume, 0.4, 1e-12);
    }
    // Without its list, plus does nothing and the 0.4 from the last round stays.
    front->volumeUpKeys = std::nullopt;
    tap({PxKey::PLUS});
    EXPECT_NEAR(front->volume, 0.4, 1e-12);
}

TEST_F(FrontEndTest, VolumeHandlerHearsTheAudibleVolume) {
    std::vector<double> heard;
    // The five calls below are heard as 1.0 (1.7 is clamped), 0 on muting, 0 for a change made
    // while muted, 0.3 on unmuting and 0.2 after the step down. The stored volume therefore
    // changes under mute although the handler is told 0.
    front->volumeHandler = rt::func([&](double v) { heard.push_back(v); });
    front->set_volume(1.7);
    front->toggleMuted();
    front->set_volume(0.3);
    front->toggleMuted();
    front->changeVolume(-0.1);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_DOUBLE_EQ(heard[0], 1.0);
    EXPECT_DOUBLE_EQ(heard[1], 0.0);
    EXPECT_DOUBLE_EQ(heard[2], 0.0) << "muted: the handler hears silence";
    EXPECT_DOUBLE_EQ(heard[3], 0.3);
    EXPECT_NEAR(heard[4], 0.2, 1e-12);
    // A tray that is switched off is not shown.
    trayShows = 0;
    front->soundTrayEnabled = false;
    front->changeVolume(0.1);
    EXPECT_EQ(trayShows, 0);
}

TEST_F(FrontEndTest, GlobalVolumeAndMuteReachPlayingSoundsAtTheirNextUpdate) {
    auto s = front->play(tone(3.0), 0.8);
    ASSERT_TRUE(s->get_playing());
    EXPECT_EQ(s->get_group(), front->defaultSoundGroup);
    front->set_volume(0.5);
    // The global volume is not pushed to the channels; each sound applies it in its own update,
    // which then gives 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(channelTransform(*s).volume, 0.8, 1e-12) << "not before the update";
    step();
    EXPECT_NEAR(channelTransform(*s).volume, 0.4, 1e-12);
    front->muted = true;
    step();
    EXPECT_DOUBLE_EQ(channelTransform(*s).volume, 0.0);
    front->muted = false;
    front->defaultSoundGroup->set_volume(0.5);
    // No step has run since unmuting. The group change recomputes the whole product, 0.8 * 0.5 *
    // 0.5 = 0.2, and so brings the unmuting with it.
    EXPECT_NEAR(channelTransform(*s).volume, 0.2, 1e-12) << "a group reaches it at once";
    front->defaultSoundGroup->set_volume(1.0);
}

TEST_F(FrontEndTest, PoolHandsOutIndependentAndFreedSounds) {
    // Two plays of the same tone need two sounds, since both have to be heard at once.
    auto a = front->play(tone(0.2));
    auto b = front->play(tone(0.2));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->get_playing());
    EXPECT_TRUE(b->get_playing());
    EXPECT_EQ(front->list->length, 2);

    // Both end and free themselves; the next play reuses one of them.
    for (int frame = 0; frame < 120 && (a->exists || b->exists); ++frame) {
        clock.advance(1000.0 / 60);
        step();
    }
    EXPECT_FALSE(a->exists);
    EXPECT_FALSE(b->exists);
    auto c = front->play(tone(1.0));
    EXPECT_TRUE(c == a || c == b);
    // Still two: the freed sound was taken from the pool and no third one was added.
    EXPECT_EQ(front->list->length, 2);
    EXPECT_TRUE(c->get_playing());

    // An unknown key plays nothing and raises nothing.
    PxSoundPtr silent;
    // The caller still gets a sound object, one that is not playing, so the result can be used
    // without a null check.
    EXPECT_NO_THROW(silent = front->play("missing/sound"));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->get_playing());

    // With no source at all the result is null, unlike the unknown key above.
    EXPECT_EQ(front->load(), nullptr);
    EXPECT_EQ(front->stream(std::nullopt), nullptr);
}

TEST_F(FrontEndTest, LoadWithAutoPlayAndOnLoad) {
    int loadedCalls = 0;
    auto group = std::make_shared<PxSoundGroup>(0.5);
    auto s = front->load(tone(3.0), 0.6, true, group, false, true, std::nullopt, {},
                         rt::func([&]() { ++loadedCalls; }));
    ASSERT_TRUE(s);
    // The callback has already run when load() returns, as the tone is embedded and needs no
    // waiting.
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(s->get_playing());
    EXPECT_TRUE(s->looped);
    EXPECT_EQ(s->get_group(), group);
    // The sound's 0.6 times the group's 0.5.
    EXPECT_NEAR(channelTransform(*s).volume, 0.3, 1e-12);
    auto quiet = front->load(tone(3.0));
    EXPECT_FALSE(quiet->get_playing());
}

TEST_F(FrontEndTest, MusicIsOneObjectThatSurvivesStateSwitches) {
    front->playMusic(tone(3.0), 0.7);
    auto music = front->music;
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->get_playing());
    EXPECT_TRUE(music->persist);
    EXPECT_TRUE(music->looped);
    EXPECT_EQ(music->get_group(), front->defaultMusicGroup);
    // Kept to show that the next playMusic() silences the old channel while it reuses the same
    // music object.
    auto firstChannel = music->get_channel();

    front->playMusic(tone(1.0), 1.0, false);
    EXPECT_EQ(front->music, music);
    EXPECT_FALSE(firstChannel->isPlaying());
    EXPECT_NEAR(music->get_length(), 1000.0, 3.0);
    EXPECT_FALSE(music->looped);

    auto effect = front->play(tone(3.0));
    auto kept = front->play(tone(3.0));
    // Marks this sound to outlast a state switch; the effect beside it is not marked and is
    // destroyed.
    kept->persist = true;
    front->destroy(false);  // a state switch
    EXPECT_TRUE(music->get_playing());
    EXPECT_FALSE(effect->exists);
    EXPECT_FALSE(effect->get_playing());
    EXPECT_TRUE(kept->get_playing());
    // The destroyed sound must leave its group as well, or the group would go on listing it.
    EXPECT_FALSE(front->defaultSoundGroup->contains(effect.get()));
    EXPECT_TRUE(front->defaultSoundGroup->contains(kept.get()));

    front->destroy(true);  // a game reset
    EXPECT_FALSE(front->music);
    EXPECT_FALSE(music->get_playing());
    // A full reset spares nothing, not even sounds marked persist.
    EXPECT_FALSE(kept->exists);
    EXPECT_FALSE(front->defaultMusicGroup->contains(music.get()));
}

TEST_F(FrontEndTest, PausedMusicIsReloadedWithoutStop) {
    front->playMusic(tone(3.0));
    front->music->pause();
    // The paused state and position belong to the old track. If they survived the load, play would
    // resume in the new track at the old place.
    front->playMusic(tone(1.0));
    EXPECT_TRUE(front->music->get_playing());
    EXPECT_FALSE(front->music->get_paused());
    EXPECT_NEAR(position(*front->music), 0.0, testsupport::kFrameMs) << "the new track starts at 0";
}

TEST_F(FrontEndTest, FocusResumesTheMusicButNotWhatTheGamePaused) {
    front->playMusic(tone(3.0));
    auto effect = front->play(tone(3.0));
    // Paused by the game before focus is lost, so onFocus() must not wake it.
    effect->pause();
    front->onFocusLost();
    EXPECT_FALSE(front->music->get_playing());
    front->onFocus();
    EXPECT_TRUE(front->music->get_playing());
    EXPECT_FALSE(effect->get_playing());

    front->pause();
    EXPECT_FALSE(front->music->get_playing());
    // Unlike onFocus(), this does not ask who paused a sound, so the effect paused earlier starts
    // as well.
    front->resume();
    EXPECT_TRUE(front->music->get_playing());
    EXPECT_TRUE(effect->get_playing()) << "resume continues every paused sound";
}

TEST_F(FrontEndTest, UpdateMovesThePoolAndTheMusicClock) {
    front->playMusic(tone(3.0));
    auto effect = front->play(tone(3.0));
    clock.advance(120);
    step();
    EXPECT_NEAR(front->music->get_time(), 120.0, testsupport::kFrameMs);
    EXPECT_NEAR(effect->get_time(), 120.0, testsupport::kFrameMs);
    // Switching the pool off stops the updates of pooled sounds only. The music is updated
    // separately, so its time goes on to 120 + 50 = 170 while the effect keeps its last reading.
    front->list->active = false;
    const double frozen = effect->get_time();
    clock.advance(50);
    step();
    EXPECT_DOUBLE_EQ(effect->get_time(), frozen);
    EXPECT_NEAR(front->music->get_time(), 170.0, testsupport::kFrameMs);
    front->list->active = true;
}

TEST(SoundFrontEndPrefs, SavedVolumeAndMuteAreRead) {
    struct Case { rt::Dynamic data; double wantVolume; bool wantMuted; };
    // A saved 4.0 is clamped to 1.0. A field that is missing, or data that is null, leaves the
    // default of full volume and no mute.
    const Case cases[] = {
        {rt::makeRecord({{"volume", 0.3}, {"mute", true}}), 0.3, true},
        {rt::makeRecord({{"volume", 4.0}}), 1.0, false},
        {rt::makeRecord({{"mute", false}}), 1.0, false},
        {rt::makeRecord({}), 1.0, false},
        {rt::Dynamic(), 1.0, false},
    };
    for (const Case& c : cases) {
        auto save = std::make_shared<PxSave>();
        save->data = c.data;
        SoundFrontEnd front(save);
        EXPECT_DOUBLE_EQ(front.volume, c.wantVolume);
        EXPECT_EQ(front.muted, c.wantMuted);
    }
    SoundFrontEnd unsaved;
    EXPECT_DOUBLE_EQ(unsaved.volume, 1.0);
    ASSERT_TRUE(unsaved.volumeUpKeys);
    // The defaults are compared as plain numbers, so a change in the codes themselves is caught
    // too.
    EXPECT_EQ(*unsaved.volumeUpKeys, (std::vector<int32_t>{187, 107}));
    EXPECT_EQ(*unsaved.volumeDownKeys, (std::vector<int32_t>{189, 109}));
    EXPECT_EQ(*unsaved.muteKeys, (std::vector<int32_t>{48, 96}));
}

// ---- the volume tray ----

TEST(SoundTrayBars, TenthsRoundHalfUpAndMuteLightsNone) {
    struct Case { double volume; bool muted; int lit; };
    // Volume times ten, rounded: 0.45 is 4.5 and lights 5 bars, 0.44 lights 4. The remainders left
    // by repeated 0.1 steps round to 0 and 10 as they should.
    for (Case c : {Case{0.45, false, 5}, Case{0.44, false, 4}, Case{1.0, false, 10}, Case{0.0, false, 0},
                   Case{1.3877787807814457e-16, false, 0}, Case{0.9999999999999999, false, 10},
                   Case{1.0, true, 0}, Case{0.45, true, 0}})
        EXPECT_EQ(PxSoundTray::litBars(c.volume, c.muted), c.lit) << c.volume << " " << c.muted;
}

// PxG::height is global, so it is saved here and put back afterwards. The tray is given no front
// end; it shows the volume of the current one, which is why that is set first. The save starts as
// an empty record, so volume reads as null until the tray writes it.
class SoundTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHeight = PxG::height;
        PxG::height = 720;
        save = std::make_shared<PxSave>();
        save->data = rt::makeRecord({});
        front = std::make_shared<SoundFrontEnd>(save);
        SoundFrontEnd::current() = front;
        tray = std::make_shared<PxSoundTray>();
    }
    void TearDown() override {
        SoundFrontEnd::current() = nullptr;
        PxG::height = savedHeight;
    }
    int32_t savedHeight = 0;
    std::shared_ptr<PxSave> save;
    SoundFrontEndPtr front;
    std::shared_ptr<PxSoundTray> tray;
};

TEST_F(SoundTrayTest, StartsHiddenAboveTheTop) {
    EXPECT_FALSE(tray->visible());
    EXPECT_FALSE(tray->active);
    EXPECT_GT(tray->height(), 0.0);
    // Exactly one tray height above the top edge, so no part of it shows.
    EXPECT_DOUBLE_EQ(tray->y(), -tray->height());
    ASSERT_EQ(tray->_bars.size(), 10u);
    // The bars are 6 apart: the first is at 10 and the tenth at 10 + 9 * 6 = 64.
    EXPECT_DOUBLE_EQ(tray->_bars[0]->x(), 10.0);
    EXPECT_DOUBLE_EQ(tray->_bars[9]->x(), 64.0);
    EXPECT_DOUBLE_EQ(tray->_bars[9]->y() + tray->_bars[9]->height(), 15.0);
    EXPECT_DOUBLE_EQ(tray->scaleX(), 2.0);
}

TEST_F(SoundTrayTest, ShowsASecondThenSlidesAwayAndSaves) {
    front->set_volume(0.45);
    tray->show(true);
    EXPECT_TRUE(tray->visible());
    EXPECT_TRUE(tray->active);
    EXPECT_DOUBLE_EQ(tray->y(), 0.0);
    // At 0.45 five bars are lit with alpha 1, and the other five are dimmed to 0.5.
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(tray->_bars[i]->alpha(), i < 5 ? 1.0 : 0.5) << i;

    for (int i = 0; i < 63; ++i) tray->update(16);
    // 63 updates of 16 ms make 1.008 s, which takes the timer from 1 to -0.008. The update that
    // crosses zero does not move the tray yet; the slide begins with the next one.
    EXPECT_NEAR(tray->_timer, -0.008, 1e-9);
    EXPECT_DOUBLE_EQ(tray->y(), 0.0);
    tray->update(16);
    // One update moves it by 0.016 * 720 * 2 = 23.04, which is why the setup fixes the height at
    // 720.
    EXPECT_NEAR(tray->y(), -23.04, 1e-9);
    EXPECT_TRUE(save->data.field("volume").isNull()) << "nothing saved while it is in view";

    // A change during the slide brings it back with a full second.
    front->muted = true;
    tray->show(true);
    EXPECT_DOUBLE_EQ(tray->y(), 0.0);
    EXPECT_DOUBLE_EQ(tray->_timer, 1.0);
    // Mute dims every bar although the stored volume is still 0.45.
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(tray->_bars[i]->alpha(), 0.5);

    int frames = 0;
    // The frame limit keeps the test from hanging should the tray never finish its slide.
    while (tray->active && frames < 1000) {
        tray->update(16);
        ++frames;
    }
    EXPECT_FALSE(tray->active);
    EXPECT_FALSE(tray->visible());
    EXPECT_LE(tray->y(), -tray->height());
    EXPECT_EQ(save->data.field("mute").asBool(), true);
    // What is saved under mute is the volume itself, not the silence heard, so unmuting later can
    // bring back 0.45.
    EXPECT_DOUBLE_EQ(save->data.field("volume").asFloat(), 0.45);
}

TEST_F(SoundTrayTest, HotKeysShowTheTray) {
    auto keys = std::make_shared<PxKeyboard>(nullptr);
    front->keys = keys;
    front->soundTray = [this] { tray->show(); };
    keys->updateKeyStates(PxKey::MINUS, true);
    keys->update();
    front->update(1.0 / 60);
    // Pressing alone does nothing; the key acts when it is released.
    EXPECT_FALSE(tray->active);
    keys->updateKeyStates(PxKey::MINUS, false);
    keys->update();
    front->update(1.0 / 60);
    EXPECT_TRUE(tray->active);
    // One step down from full volume gives 0.9, so bars 0 to 8 are lit and the last is dimmed.
    EXPECT_DOUBLE_EQ(tray->_bars[8]->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(tray->_bars[9]->alpha(), 0.5);
}
