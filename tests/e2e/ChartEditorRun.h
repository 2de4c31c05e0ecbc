#pragma once
// The real game past its warning, on the title screen, with the chart editor's kept statics and
// the play state's chart put back after each test.
#include "tests/e2e/E2EGame.h"

#include "source/editors/chart/ChartingState.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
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
