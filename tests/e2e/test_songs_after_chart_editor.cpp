// A song's chart key opens the chart editor; a player who leaves it by Backspace for the editor
// hub and goes back to the menus plays the songs chosen there as songs of their own: a story
// week's song ends back in the story menu with the week's score saved, a free-play song back in
// free play with its score saved, neither in the chart editor.
#include "tests/e2e/ScratchRootRun.h"
#include "tests/e2e/SongPresses.h"

#include "engine/PxCamera.h"
#include "engine/input/mouse/PxMouse.h"
#include "source/content/Highscore.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/chart/ChartingState.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"

namespace {

struct SongsAfterChartEditor : e2e::ScratchRootRun {
    // A main-menu button clicked with the pointer at its middle (the buttons are fixed on the
    // camera, which zooms about the view's centre).
    void clickMenuButton(const std::shared_ptr<PxSprite>& button) {
        ASSERT_TRUE(button && PxG::camera);
        const double zoom = PxG::camera->zoom;
        const int x = static_cast<int>(640 + (button->x + button->get_width() / 2 - 640) * zoom);
        const int y = static_cast<int>(360 + (button->y + button->get_height() / 2 - 360) * zoom);
        moveMouse(x, y);
        ASSERT_TRUE(PxG::mouse->overlaps(button));
        quickClick(x, y);
    }
    // Free play's first song, its chart key, Backspace to the hub and Escape to the main menu.
    std::shared_ptr<MainMenuState> throughTheChartEditorToTheMainMenu() {
        if (!fromTitle<FreeplayState>()) return nullptr;
        key(SDLK_RETURN);
        if (!until<PlayState>(10)) return nullptr;
        seconds(1);
        key(SDLK_7);
        EXPECT_TRUE(until<ChartingState>(5)) << "the chart key opens the chart editor";
        EXPECT_TRUE(PlayState::chartingMode);
        seconds(1);
        key(SDLK_BACKSPACE);
        EXPECT_TRUE(until<MasterEditorMenu>(3)) << "Backspace leaves the editor for the hub";
        seconds(1.5);
        key(SDLK_ESCAPE);
        auto menu = until<MainMenuState>(3);
        seconds(1.2);
        return menu;
    }
    // Plays the song now starting to its end with every note hit; true once the game has left it.
    bool playToItsEnd() {
        auto play = until<PlayState>(10);
        if (!play) return false;
        // A story song may open with its dialogue: each line is read out, then closed by Enter.
        for (int i = 0; i < 60 * 60 && !play->startedCountdown; ++i) {
            const auto box = play->orvelDialogue;
            if (box && box->daText && box->daText->finishedText) key(SDLK_RETURN);
            else app->runFrames(1);
        }
        EXPECT_TRUE(play->startedCountdown);
        const std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
        EXPECT_GT(presses.size(), 10u);
        play.reset();
        e2e::playUntil(*app, presses, [] { return !std::dynamic_pointer_cast<PlayState>(PxG::get_state()); }, 90 * 60);
        return !std::dynamic_pointer_cast<PlayState>(PxG::get_state());
    }
    // Whether the game comes to an S within `seconds` without passing through the chart editor.
    template <class S>
    bool settlesOn(double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (std::dynamic_pointer_cast<ChartingState>(PxG::get_state())) return false;
            if (std::dynamic_pointer_cast<S>(PxG::get_state())) return true;
            app->runFrames(1);
        }
        return std::dynamic_pointer_cast<S>(PxG::get_state()) != nullptr;
    }
};

TEST_F(SongsAfterChartEditor, AStoryWeekEndsInTheStoryMenuAndSavesItsScore) {
    ASSERT_TRUE(toTitle());
    auto main = throughTheChartEditorToTheMainMenu();
    ASSERT_TRUE(main);
    clickMenuButton(main->storyButton);
    auto story = until<StoryMenuState>(4);
    ASSERT_TRUE(story) << "the story-mode button opens the story menu";
    story.reset();
    seconds(1.2);
    key(SDLK_RETURN);
    ASSERT_TRUE(playToItsEnd());
    EXPECT_TRUE(settlesOn<StoryMenuState>(2)) << "the week's end leads back to the story menu";
    EXPECT_TRUE(StoryMenuState::weekCompleted->exists("tutorial"));
    EXPECT_GT(Highscore::getWeekScore("tutorial", PlayState::storyDifficulty), 0) << "the week's score is saved";
}

TEST_F(SongsAfterChartEditor, AFreePlaySongEndsInFreePlayAndSavesItsScore) {
    ASSERT_TRUE(toTitle());
    auto main = throughTheChartEditorToTheMainMenu();
    ASSERT_TRUE(main);
    clickMenuButton(main->freeplayButton);
    ASSERT_TRUE(until<FreeplayState>(4)) << "the free-play button opens free play";
    seconds(1.2);
    Highscore::songScores = std::make_shared<rt::StringMap>();  // nothing saved before this song ends
    key(SDLK_RETURN);
    ASSERT_TRUE(playToItsEnd());
    EXPECT_TRUE(settlesOn<FreeplayState>(2)) << "the song's end leads back to free play";
    EXPECT_GT(Highscore::getScore("tutorial", PlayState::storyDifficulty), 0) << "the song's score is saved";
}

}  // namespace
