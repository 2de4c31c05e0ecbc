#pragma once
// A play state in the middle of a song, without the song set-up: the game's own characters and
// note skin, both strum lines, an empty live-note group and the arrow keys as lanes, on a game
// with a manual tick count, a keyboard on the test's stage and the driven clock. Tests place
// notes where they want them and step frames of their own length.

#include "tests/source/GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/ContentTree.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/Sound.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/play/NoteSplash.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/input/PlayerSettings.h"
#include "source/play/StrumNote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace songloop {

// Lane i is pressed with the arrow key of keyCodes[i].
inline constexpr int32_t keyCodes[4] = {37, 40, 38, 39};

struct SongLoopTest : gameloop::KeyboardGameFixture {
    testsupport::DrivenClock clock;
    std::unique_ptr<testsupport::ContentTreeScope> content;
    std::shared_ptr<PlayState> play;
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
    std::string scratch;
    std::shared_ptr<PxRandom> oldRandom = PxG::random;

    void SetUp() override {
        KeyboardGameFixture::SetUp();
        gametest::resetGameStatics();
        content = std::make_unique<testsupport::ContentTreeScope>();
        Paths::setCurrentLevel("shared");
        char tmpl[] = "/tmp/kelvor-song-loop-XXXXXX";
        scratch = ::mkdtemp(tmpl);
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
        PxTween::globalManager = std::make_shared<PxTweenManager>();
        PxTimer::globalManager = std::make_shared<PxTimerManager>();
        // Splash variants and frame rates, pop-up speeds: the same run every time.
        PxG::random = std::make_shared<PxRandom>(20260);
        PxG::width = 1280;
        PxG::height = 720;
        PxG::elapsed = 1.0 / 60;
        PlayerSettings::init();
        PlayState::deathCounter = 0;
        PlayState::chartingMode = false;
        PlayState::exploding = false;
        PlayState::campaignScore = 0;
        PlayState::campaignMisses = 0;
        Conductor::changeBPM(120);
        Conductor::songPosition = 0;
        Conductor::safeZoneOffset = 10.0 / 60 * 1000;
        PlayState::SONG = rt::Dynamic(rt::makeRecord({{"song", "Fixture"}, {"bpm", 120}, {"speed", 1.0},
                                                      {"needsVoices", true}, {"notes", rt::makeArray()}}));
        makePlayState();
    }

    void TearDown() override {
        if (play) play->destroy();
        play.reset();
        if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();
        rt::setTraceSink(oldSink);
        content.reset();
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        PxG::random = oldRandom;
        gametest::resetGameStatics();
        KeyboardGameFixture::TearDown();
    }

    void makePlayState() {
        play = std::make_shared<PlayState>();
        play->camGame = std::make_shared<PxCamera>();
        play->camHUD = std::make_shared<PxCamera>();
        play->camOther = std::make_shared<PxCamera>();
        for (const auto& c : {play->camGame, play->camHUD, play->camOther}) c->set_zoom(1);
        PxG::camera = play->camGame;
        play->boyfriend = std::make_shared<Boyfriend>(770, 100, "bf");
        play->dad = std::make_shared<Character>(100, 100, "dad");
        play->gf = std::make_shared<Character>(400, 130, "gf");
        play->iconP1 = std::make_shared<HealthIcon>("bf", true);
        play->iconP2 = std::make_shared<HealthIcon>("dad", false);
        play->camFollow = PxPoint::get(0, 0);
        play->camFollowPos = std::make_shared<PxObject>(0, 0);
        play->notes = std::make_shared<PxTypedGroup<Note>>();
        play->strumLineNotes = std::make_shared<PxTypedGroup<StrumNote>>();
        play->opponentStrums = std::make_shared<PxTypedGroup<StrumNote>>();
        play->playerStrums = std::make_shared<PxTypedGroup<StrumNote>>();
        play->grpNoteSplashes = std::make_shared<PxTypedGroup<NoteSplash>>();
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t lane = 0; lane < 4; ++lane) {
                auto strum = std::make_shared<StrumNote>(PlayState::STRUM_X, 50, lane, side);
                strum->postAddedToGroup();
                play->strumLineNotes->add(strum);
                (side == 0 ? play->opponentStrums : play->playerStrums)->add(strum);
            }
        play->add(play->strumLineNotes);
        play->add(play->notes);
        for (int32_t code : keyCodes) play->keysArray.push_back({code});
        play->keysPressed = {false, false, false, false};
        play->scoreTxt = std::make_shared<PxText>(0, 0, 0, "", 20);
        play->generatedMusic = true;
        play->songLength = 60000;
    }

    // A song played so that no end-of-song achievement is earned: all lanes pressed, the player
    // idled, a middling accuracy.
    void earnNothingAtTheEnd() {
        play->keysPressed = {true, true, true, true};
        play->boyfriendIdled = true;
        play->ratingPercent = 0.5;
    }

    // A note of the live group at a time and lane; the player's unless said otherwise.
    NotePtr addNote(double time, int32_t lane, bool mustPress = true, const NotePtr& prev = nullptr,
                    bool sustain = false) {
        auto n = std::make_shared<Note>(time, lane, prev, sustain);
        n->mustPress = mustPress;
        play->notes->add(n);
        return n;
    }

    // A key event as the stage delivers it, `age` ms after the key went down.
    void key(int32_t lane, bool down, double age = 0) {
        stage->dispatchKey(down, keyCodes[lane], 0, {}, false, false, false, false, clock.now() - age);
        platform::KeyboardEvent e(down ? platform::KeyboardEvent::KEY_DOWN : platform::KeyboardEvent::KEY_UP, true,
                                  false, 0, keyCodes[lane]);
        e.timeStamp = clock.now() - age;
        if (down)
            play->onKeyPress(e);
        else
            play->onKeyRelease(e);
    }

    // One frame of `ms`: the clock, the mixer, the inputs, the sounds, then the play state.
    void frame(double ms) {
        clock.advance(ms);
        platform::AudioDevice::update();
        game->ticks += static_cast<int32_t>(ms);
        PxG::elapsed = ms / 1000;
        keys->update();
        if (PxG::sound) PxG::sound->update(PxG::elapsed);
        play->update(PxG::elapsed);
    }

    // An instrumental of `seconds` of quiet tone playing as the engine music from 0.
    void startMusic(double seconds) {
        testsupport::OggOptions o;
        o.quality = 0.0f;
        const auto ogg = testsupport::encodeOgg(testsupport::sineWave(220.0, seconds, 44100, 1, 0.05f), o);
        const std::string path = scratch + "/Inst.ogg";
        ASSERT_TRUE(testsupport::writeBytes(path, ogg));
        auto sound = platform::Sound::fromFile(path);
        ASSERT_TRUE(sound);
        PxG::sound->playMusic(PxSoundSource(sound), 1, false);
        ASSERT_TRUE(PxG::sound->music && PxG::sound->music->get_playing());
    }

    bool traced(const std::string& piece) const {
        for (const auto& t : traces)
            if (t.find(piece) != std::string::npos) return true;
        return false;
    }
};

}  // namespace songloop
