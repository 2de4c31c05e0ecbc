#pragma once
// The real game past its warning, on the title screen, with the chart editor's kept statics and
// the play state's chart put back after each test.
#include "tests/e2e/E2EGame.h"

#include "source/editors/MasterEditorMenu.h"
#include "source/editors/chart/ChartingState.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/TitleState.h"

namespace e2e {

struct ChartEditorRun : GameRun {
    void SetUp() override {
        GameRun::SetUp();
        FlashingState::leftState = true;
        ChartingState::curSection = 0;
        ChartingState::lastSong.clear();
        launch();
        ASSERT_TRUE(until<TitleState>(5));
    }
    // Main menu, the editor key, the hub's last row.
    std::shared_ptr<ChartingState> openFromTheHub() {
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
        if (!until<MainMenuState>(3)) return nullptr;
        seconds(1);
        key(SDLK_7);
        auto hub = until<MasterEditorMenu>(3);
        if (!hub) return nullptr;
        seconds(1.5);
        for (size_t i = 1; i < MasterEditorMenu::ENTRIES.size(); ++i) key(SDLK_DOWN);
        if (hub->options[static_cast<size_t>(hub->curSelected)] != "Chart Editor") return nullptr;
        key(SDLK_RETURN);
        auto editor = until<ChartingState>(10);
        seconds(1.5);
        return editor;
    }
    void TearDown() override {
        GameRun::TearDown();
        FlashingState::leftState = false;
        TitleState::initialized = TitleState::closedState = false;
        PlayState::SONG = rt::Dynamic();
        // A song played from the editor would otherwise end in the editor in the next test too.
        PlayState::chartingMode = false;
        Conductor::songPosition = 0;
        ChartingState::curSection = 0;
        ChartingState::lastSong.clear();
    }
};

}  // namespace e2e
