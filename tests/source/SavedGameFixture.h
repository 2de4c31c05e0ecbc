#pragma once
// A headless game (engine rates, sound front end, tweens, the save slot) in a scratch working
// directory, with the game's slot bound as the title screen binds it.

#include "GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"

namespace gametest {

struct SavedGameTest : gameloop::GameFixture {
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
};

}  // namespace gametest
