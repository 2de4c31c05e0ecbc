/*
 * Launches the application for each test in a scratch root and afterwards puts back the
 * process-wide statics it touched. SetUp runs frames until the title is current, startSong then
 * fills the play state's statics and switches screens, and playUntil turns a list of presses into
 * key events. A test calls them in that order, since startSong expects to begin at the title.
 */
#pragma once
// The real game, headless on the manual clock, on the built default content, at the title: songs
// are started as free play starts them and played on with a player's keys.
#include "tests/e2e/SongPresses.h"
#include "tests/source/GameTestSupport.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/system/PxBasePreloader.h"
#include "platform/app/Application.h"
#include "platform/app/Timer.h"
#include "platform/utils/Assets.h"
#include "source/startup/ApplicationMain.h"
#include "source/play/Conductor.h"
#include "source/screens/FlashingState.h"
#include "source/screens/LoadingState.h"
#include "source/startup/Main.h"
#include "source/screens/MusicBeatState.h"
#include "source/content/CoolUtil.h"
#include "source/content/Song.h"
#include "source/screens/TitleState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

struct PlaySongTest : gametest::GameTest {
    std::shared_ptr<platform::Application> app;

    void SetUp() override {
        GameTest::SetUp();
        const std::filesystem::path content = KELVOR_CONTENT_ROOT;
        // Only these two entries lead to the built content; whatever else is under the root
        // belongs to the scratch folder.
        for (const char* link : {"assets", "manifest"})
            std::filesystem::create_directory_symlink(content / link, std::filesystem::path(dir.root()) / link);
        resetScreens();
        // Has to follow resetScreens, which sets this flag to false.
        FlashingState::leftState = true;  // a player who has seen the warning
        platform::Clock::useManual(true, 1000);
        // Set before launch, so the preloader reads manual time from its first frame.
        PxBasePreloader::clock() = [] { return platform::Clock::now(); };
        app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", dir.root() + "/"}})));
        ASSERT_TRUE(app);
        app->setDrawing(false);
        // Gives up after 20 frames without failing; startSong reports a title that was not
        // reached.
        for (int i = 0; i < 20 && !std::dynamic_pointer_cast<TitleState>(PxG::get_state()); ++i) app->runFrames(1);
    }
    void TearDown() override {
        // Work is stopped and the counter pointer dropped while the application still exists; the
        // assets are reset once it is gone.
        ApplicationMain::stopRunningWork();
        Main::fpsVar = nullptr;
        app.reset();
        platform::Assets::reset();
        PxBasePreloader::clock() = nullptr;
        platform::Clock::useManual(false);
        PlayState::SONG = rt::Dynamic();
        Conductor::songPosition = 0;
        resetScreens();
        GameTest::TearDown();
    }
    static void resetScreens() {
        FlashingState::leftState = false;
        TitleState::initialized = false;
        TitleState::closedState = false;
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
    }

    // Loads the song's chart as free play does and waits for its play state.
    std::shared_ptr<PlayState> startSong(const std::string& song) {
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(std::dynamic_pointer_cast<TitleState>(PxG::get_state())) << "the game reached the title";
        PlayState::SONG = Song::loadFromJson(song, song);
        CoolUtil::difficulties = CoolUtil::defaultDifficulties;  // a week that names none of its own
        PlayState::isStoryMode = false;
        PlayState::storyDifficulty = 1;
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        // Waits at most 600 frames; the result is null if the play state has not come up by then.
        for (int i = 0; i < 600 && !std::dynamic_pointer_cast<PlayState>(PxG::get_state()); ++i) app->runFrames(1);
        return std::dynamic_pointer_cast<PlayState>(PxG::get_state());
    }

    void playUntil(const std::vector<e2e::SongPress>& presses, const std::function<bool()>& done, int maxFrames) {
        // The qualifier is needed, as the member hides the free function of the same name. Each
        // call starts again at the first press, so edges already behind the song are all sent
        // before the next frame. Running out of maxFrames is not reported.
        e2e::playUntil(*app, presses, done, maxFrames);
    }
};

}  // namespace e2e
