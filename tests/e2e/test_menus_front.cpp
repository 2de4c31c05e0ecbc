// The front screens on the default content, played as a person would on the manual clock: the
// first start's flashing-lights warning, the title's intro and scene, the main menu worked with
// the mouse, and free play listing the songs of the weeks. A second start does not warn again.
#include "tests/e2e/E2EGame.h"
#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/util/PxSave.h"
#include "source/screens/Alphabet.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/startup/StartupClock.h"
#include "source/screens/TitleState.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

struct MenusFrontTest : e2e::GameRun {
    void SetUp() override {
        GameRun::SetUp();
        menutest::resetScreenStatics();
    }
    void TearDown() override {
        GameRun::TearDown();
        menutest::resetScreenStatics();
    }
};

TEST_F(MenusFrontTest, FirstStartWarnsThenTitleMainMenuAndFreePlay) {
    launch();
    auto warning = until<FlashingState>(3);
    ASSERT_TRUE(warning) << "a first start without a saved choice shows the warning";
    drawnFrames(1);
    EXPECT_GT(StartupClock::firstDrawnAt(), 0) << "the first drawn screen's time since the process began";
    EXPECT_FALSE(warning->subState || warning->_requestedSubState) << "the warning comes without the opening fade";
    ASSERT_TRUE(warning->warnText);
    EXPECT_NE(warning->warnText->get_text().find("flashing lights"), std::string::npos);

    key(SDLK_RETURN);
    EXPECT_FALSE(ClientPrefs::flashing) << "accept turns flashing effects off";
    auto title = until<TitleState>(3);
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->subState || title->_requestedSubState) << "back from the warning without fades";
    ASSERT_TRUE(PxG::save);
    EXPECT_EQ(PxG::save->data.field("flashing"), rt::Dynamic(false)) << "the choice is saved";

    // A second after the title appears the intro begins: music, then lines on the beats.
    ASSERT_TRUE(runUntil(2, [&] { return title->credGroup != nullptr; }));
    EXPECT_FALSE(title->skippedIntro);
    ASSERT_TRUE(PxG::sound->music);
    ASSERT_TRUE(runUntil(3, [&] { return title->textGroup->length > 0; })) << "the first line comes on a beat";
    auto firstLine = std::dynamic_pointer_cast<Alphabet>(title->textGroup->memberAt(0));
    ASSERT_TRUE(firstLine);
    EXPECT_EQ(firstLine->text, "Orvel Engine by");

    key(SDLK_RETURN);
    EXPECT_TRUE(title->skippedIntro) << "the first accept reveals the scene";
    EXPECT_EQ(std::find(title->members->begin(), title->members->end(), title->credGroup), title->members->end())
        << "the intro layer is gone";
    key(SDLK_RETURN);
    EXPECT_TRUE(title->transitioning);
    auto menu = until<MainMenuState>(4);
    ASSERT_TRUE(menu) << "the confirm leads to the main menu";

    // The main menu is worked with the mouse: onto the free-play button, then a click.
    seconds(1.2);
    ASSERT_TRUE(menu->freeplayButton);
    ASSERT_TRUE(PxG::camera);
    EXPECT_NEAR(PxG::camera->zoom, 0.85, 0.02);
    // The default content draws each button just left of its pointer arrow's place.
    const double worldX = 1016 - 168, worldY = 181 + 32;
    // Fixed on the camera, zoomed about the view's centre.
    const int screenX = static_cast<int>(640 + (worldX - 640) * PxG::camera->zoom);
    const int screenY = static_cast<int>(360 + (worldY - 360) * PxG::camera->zoom);
    moveMouse(screenX, screenY);
    EXPECT_TRUE(PxG::mouse->overlaps(menu->freeplayButton));
    EXPECT_EQ(MainMenuState::curSelected, 1);
    EXPECT_DOUBLE_EQ(menu->menuArrow->alpha, 1);
    EXPECT_DOUBLE_EQ(menu->menuArrow->x, 1016);
    EXPECT_DOUBLE_EQ(menu->menuArrow->y, 181);
    quickClick(screenX, screenY);
    app->runFrames(1);
    EXPECT_TRUE(menu->selectedSomethin) << "a click within one frame is a click";
    auto freeplay = until<FreeplayState>(4);
    ASSERT_TRUE(freeplay) << "the free-play button opens free play";

    std::vector<std::string> rows;
    for (const auto& song : freeplay->songs) rows.push_back(song->songName);
    EXPECT_EQ(rows, (std::vector<std::string>{"Tutorial", "Best Friends", "Copper Line", "Night Circuit"}));
    ASSERT_EQ(freeplay->grpSongs->length, 4);
    EXPECT_EQ(freeplay->grpSongs->memberAt(1)->text, "Best Friends");
    EXPECT_EQ(freeplay->iconArray.size(), 4u);
    EXPECT_EQ(freeplay->diffText->get_text(), "< NORMAL >");
    seconds(2.5);  // the screen waits under its opening fade, then the rows glide
    EXPECT_NEAR(freeplay->grpSongs->memberAt(0)->y, 345.6, 1) << "the selected row rests at its place";

    key(SDLK_DOWN);
    EXPECT_EQ(FreeplayState::curSelected, 1);
    EXPECT_EQ(PlayState::storyWeek, 1) << "Best Friends is in the second week";

    // Six taps, each down and up within one frame, one frame apart: six rows down the four.
    for (int i = 0; i < 6; ++i) quickKey(SDLK_DOWN);
    app->runFrames(12);
    EXPECT_EQ(FreeplayState::curSelected, (1 + 6) % 4) << "no quick tap is lost";

    // The next start of the program remembers the answer.
    stop();
    menutest::resetScreenStatics();
    platform::SharedObject::resetForTests();
    launch();
    auto again = until<TitleState>(3);
    ASSERT_TRUE(again);
    seconds(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<TitleState>(PxG::get_state())) << "no warning on the second start";
    EXPECT_FALSE(ClientPrefs::flashing);
}

}  // namespace
