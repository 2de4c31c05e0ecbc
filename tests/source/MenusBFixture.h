#pragma once
// A headless game for the in-game screens and the story menu: the scratch mods tree holds the
// lettering atlas, the menu sounds and music, charts and weeks; keys are pressed on the test's
// stage between frames, sounds stay where they started (the driven clock never moves), and every
// static the screens write is put back afterwards.

#include "tests/source/AlphabetFixtures.h"
#include "tests/source/CharacterFixtures.h"
#include "tests/source/GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/DrawingOff.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"

#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/utils/Assets.h"
#include "source/play/Conductor.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/play/GameOverSubstate.h"
#include "source/screens/MusicBeatState.h"
#include "source/play/PauseSubState.h"
#include "source/screens/StoryMenuState.h"

#include <gtest/gtest.h>

#include <string>

// A screen that counts how many of it were made; registered (in test_pause_menu.cpp), so a reset
// can rebuild it.
struct CountedScreen : MusicBeatState {
    RT_CLASS(CountedScreen)

public:
    void create() override {
        ++made;
        MusicBeatState::create();
    }
    static int made;
};

namespace menustest {

// A chart "mods/data/<folder>/<file>.json" whose song is `song`.
inline std::string chart(const std::string& song) {
    return R"({"song":{"song":")" + song +
           R"(","notes":[{"sectionNotes":[],"lengthInSteps":16,"mustHitSection":true}],"bpm":120,"needsVoices":false,"speed":1}})";
}

struct MenusFixture : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    gametest::ScratchDir dir;
    testsupport::DrivenClock clock;

    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        resetScreenStatics();
        CountedScreen::made = 0;
        alphatest::writeAlphabetAtlas(dir);
        const auto ogg = testsupport::encodeOgg(testsupport::sineWave(440, 2, 44100, 1), {});
        const std::string track(ogg.begin(), ogg.end());
        for (const char* s : {"scrollMenu", "confirmMenu", "cancelMenu", "kvr_loss_sfx"}) dir.write(std::string("mods/sounds/") + s + ".ogg", track);
        for (const char* m : {"breakfast", "freakyMenu", "gameOver", "gameOverEnd"}) dir.write(std::string("mods/music/") + m + ".ogg", track);
        PlayerSettings::init();
    }
    void TearDown() override {
        resetScreenStatics();
        gametest::resetGameStatics();
        platform::Assets::reset();
        GameFixture::TearDown();
    }
    static void resetScreenStatics() {
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
        CustomFadeTransition::finishCallback = {};
        CustomFadeTransition::nextCamera = nullptr;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        PlayState::chartingMode = PlayState::changedDifficulty = PlayState::seenCutscene = false;
        PlayState::deathCounter = PlayState::campaignScore = PlayState::campaignMisses = 0;
        PlayState::storyPlaylist.clear();
        PauseSubState::transCamera = nullptr;
        GameOverSubstate::resetVariables();
        GameOverSubstate::instance = nullptr;
        StoryMenuState::curWeek = 0;
        StoryMenuState::lastDifficultyName.clear();
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
    }

    // A new game and fresh statics over the same scratch tree, for the next case of a table.
    void restartGame() {
        TearDown();
        SetUp();
    }
    // Starts the game on a screen of class S, without its opening fade.
    template <class S>
    void start() {
        PxTransitionableState::skipNextTransOut = true;
        game = std::make_shared<PxGame>(1280, 720, PxGame::stateClass<S>(), 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        stage->addChild(game);
    }
    template <class S>
    std::shared_ptr<S> current() const { return std::dynamic_pointer_cast<S>(PxG::get_state()); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame(17);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // The key goes down before one frame and up before the next.
    void press(int key) {
        stage->dispatchKey(true, key, 0, {}, false, false, false, false);
        frame(17);
        stage->dispatchKey(false, key, 0, {}, false, false, false, false);
        frame(17);
    }
    // The pointer moves there in one frame, goes down in the next and up in the one after.
    void click(double x, double y) {
        stage->dispatchMouseMove(x, y, false);
        frame(17);
        stage->dispatchMouseButton(true, 0, x, y, 1);
        frame(17);
        stage->dispatchMouseButton(false, 0, x, y, 1);
        frame(17);
    }
    // Keys down together in one frame.
    void pressTogether(std::initializer_list<int> keys) {
        for (int k : keys) stage->dispatchKey(true, k, 0, {}, false, false, false, false);
        frame(17);
        for (int k : keys) stage->dispatchKey(false, k, 0, {}, false, false, false, false);
        frame(17);
    }
    // One-shot sounds of that name started so far (none ends: the sound clock stands still).
    int played(const std::string& name) const {
        const auto sound = Paths::sound(name).sound ? Paths::sound(name).sound : Paths::music(name).sound;
        int n = 0;
        if (PxG::sound && PxG::sound->list)
            for (const auto& m : *PxG::sound->list->members)
                if (auto s = std::dynamic_pointer_cast<PxSound>(m); s && s->exists && s->get_playing() && s->get_sound() == sound) ++n;
        return n;
    }
    // The name of the music track playing now, or "".
    std::string music() const {
        if (!PxG::sound || !PxG::sound->music || !PxG::sound->music->get_playing()) return "";
        for (const char* m : {"breakfast", "freakyMenu", "gameOver", "gameOverEnd"})
            if (PxG::sound->music->get_sound() == Paths::music(m).sound) return m;
        return "?";
    }
};

}  // namespace menustest
