#pragma once
// A running game on the test's frames for the dialogue boxes: the keyboard on the test's stage,
// the first player's controls, the lettering atlas, and a press of the accept key between frames.

#include "tests/source/AlphabetFixtures.h"
#include "tests/source/CharacterFixtures.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/DrawingOff.h"

#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "source/input/PlayerSettings.h"

#include <functional>

namespace dialoguetest {

struct DialogueGame : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    gametest::ScratchDir dir;
    std::shared_ptr<PxKeyboard> keys;

    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        alphatest::writeAlphabetAtlas(dir);
        startGame(1280, 720);
        // In the game's own keyboard's place among its inputs, so each step moves its key states on.
        keys = std::make_shared<PxKeyboard>(stage);
        if (PxG::keys) {
            PxG::inputs->replace(PxG::keys, keys);
            PxG::keys->destroy();
        } else {
            PxG::inputs->add(keys);
        }
        PxG::keys = keys;
        PlayerSettings::init();
    }
    void TearDown() override {
        gametest::resetGameStatics();
        GameFixture::TearDown();
    }
    // One update step of 1/60 s.
    void step() { frame(17); }
    void steps(int n, const std::function<void()>& each = {}) {
        for (int i = 0; i < n; ++i) {
            step();
            if (each) each();
        }
    }
    // Accept held for one step, then let go.
    void pressAccept() {
        stage->dispatchKey(true, PxKey::ENTER, 0, {}, false, false, false, false);
        step();
        stage->dispatchKey(false, PxKey::ENTER, 0, {}, false, false, false, false);
    }
};

}  // namespace dialoguetest
