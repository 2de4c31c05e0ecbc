#pragma once
// A headless game (for the engine rates, the sound front end and the save slot) in a scratch
// working directory, with the game's slot bound as the title screen binds it.

#include "tests/source/GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/DrawingOff.h"

#include "engine/PxG.h"
#include "engine/util/PxSave.h"

namespace gametest {

struct GameSlotFixture : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    ScratchDir dir;
    void SetUp() override {
        GameFixture::SetUp();
        platform::SharedObject::setStorageRoot(dir.root() + "/save");
        resetGameStatics();
        makeGame();
        bindGameSlot();
    }
    void TearDown() override {
        resetGameStatics();
        GameFixture::TearDown();
    }
    void bindGameSlot() { ASSERT_TRUE(PxG::save->bind("kelvor", "brasshound42")); }
    // As a new run: the game's statics back to their start and the slots read from disk again.
    void restart() {
        platform::SharedObject::resetForTests();
        resetGameStatics();
        bindGameSlot();
    }
    void store(const char* key, const rt::Dynamic& value) { PxG::save->data.asRecord()->set(key, value); }
};

}  // namespace gametest
