#pragma once
// The real game on the built default content seen through a scratch root (its assets and
// manifests linked in), so that only the mods a test writes there are seen, started afresh at
// the title with the menus' remembered choices and the song statics of a first run.
#include "tests/e2e/E2EGame.h"
#include "tests/source/screens/MenuScreenFixture.h"

#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"

namespace e2e {

struct ScratchRootRun : GameRun {
    void SetUp() override {
        GameRun::SetUp();
        resetStatics();
        for (const char* link : {"assets", "manifest"})
            std::filesystem::create_directory_symlink(std::filesystem::path(KELVOR_CONTENT_ROOT) / link,
                                                      std::filesystem::path(dir.root()) / link);
        std::filesystem::current_path(dir.root());
    }
    void TearDown() override {
        GameRun::TearDown();
        resetStatics();
        Conductor::songPosition = 0;
        Paths::currentModDirectory.clear();
    }
    static void resetStatics() {
        menutest::resetScreenStatics();
        StoryMenuState::curWeek = 0;
        StoryMenuState::lastDifficultyName.clear();
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
        PlayState::chartingMode = false;
        PlayState::seenCutscene = false;
    }
    // Through the first start's warning to the title.
    bool toTitle() {
        app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", dir.root() + "/"}})));
        if (!app) return false;
        app->setDrawing(false);
        if (until<FlashingState>(3)) key(SDLK_RETURN);
        return until<TitleState>(3) != nullptr;
    }
    // From the title straight to a screen S, past its opening fade.
    template <class S>
    std::shared_ptr<S> fromTitle() {
        MusicBeatState::switchState(std::make_shared<S>());
        auto screen = until<S>(3);
        seconds(1.2);
        return screen;
    }
};

}  // namespace e2e
