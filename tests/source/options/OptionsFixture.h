#pragma once
// The options screen and its pages in a headless game: keys held and released on the test's
// stage between frames of a driven clock, and the screen's remembered row back to the first.

#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/input/keyboard/PxKey.h"
#include "platform/net/SharedObject.h"
#include "source/options/ControlsSubState.h"
#include "source/options/NotesSubState.h"
#include "source/options/OptionsState.h"

namespace optionstest {

struct OptionsTest : menutest::MenuScreenTest {
    static constexpr int32_t FRAME_MS = 17;

    static void resetPageStatics() {
        OptionsState::curSelected = 0;
        ControlsSubState::curSelected = -1;
        ControlsSubState::curAlt = false;
        NotesSubState::curSelected = NotesSubState::typeSelected = 0;
    }
    void SetUp() override {
        MenuScreenTest::SetUp();
        resetPageStatics();
    }
    void TearDown() override {
        MenuScreenTest::TearDown();
        resetPageStatics();
    }
    // The options screen, past its opening fade.
    std::shared_ptr<OptionsState> openOptions() {
        auto s = start<OptionsState>();
        frames(60);
        return current<OptionsState>();
    }
    // A page opened over the options screen, past its first five updates (which ignore row keys).
    template <class P>
    std::shared_ptr<P> openPage() {
        auto screen = openOptions();
        auto page = std::make_shared<P>();
        screen->openSubState(page);
        frames(6);
        return page;
    }
    // A key pressed for one frame, then released for one.
    void tap(int code) {
        down(code), frames(1);
        up(code), frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(FRAME_MS);
    }
    void down(int code) { stage->dispatchKey(true, code, typed(code), {}, false, false, false, false); }
    void up(int code) { stage->dispatchKey(false, code, typed(code), {}, false, false, false, false); }
    // The game closed and started again on the same save folder, settings read back from disk
    // (the menu, which does not write them before the save is read).
    void restart() {
        endGame();
        gametest::resetGameStatics();
        platform::SharedObject::resetForTests();
        start<MainMenuState>();
    }
};

}  // namespace optionstest
