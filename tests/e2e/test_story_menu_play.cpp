// Story mode on the default content: the story menu lists the weeks, starts the first week's
// song, the pause menu opens over it and leaves for the story menu; a death opens the game-over
// screen, whose back key leaves for the story menu too.
#include "E2EGame.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "source/screens/FlashingState.h"
#include "source/play/GameOverSubstate.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/MenuItem.h"
#include "source/screens/MusicBeatState.h"
#include "source/play/PauseSubState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"

namespace {

// Plays story mode with simulated keys and timed waits, and checks the outcome on the menu and
// song objects themselves. Both tests first call storyMenu, which launches the game, and hand its
// menu to startFirstWeek, which accepts the selected week and waits for the countdown. The week,
// difficulty and completed weeks are statics that outlive a test, so SetUp resets them before the
// launch.
struct StoryMenuPlayTest : e2e::GameRun {
    void SetUp() override {
        GameRun::SetUp();
        StoryMenuState::curWeek = 0;
        StoryMenuState::lastDifficultyName.clear();
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
    }
    // Through the first start's warning to the title, then straight to the story menu.
    std::shared_ptr<StoryMenuState> storyMenu() {
        launch();
        // If no warning appears, no key is sent; the title is waited for either way.
        if (until<FlashingState>(3)) key(SDLK_RETURN);
        if (!until<TitleState>(3)) return nullptr;
        MusicBeatState::switchState(std::make_shared<StoryMenuState>());
        auto menu = until<StoryMenuState>(3);
        seconds(1.2);
        return menu;
    }
    std::shared_ptr<PlayState> startFirstWeek(const std::shared_ptr<StoryMenuState>& menu) {
        key(SDLK_RETURN);
        // Can be checked straight after the key because the menu is still running then; the song
        // comes later, within the four seconds below.
        EXPECT_TRUE(menu->selectedWeek);
        auto play = until<PlayState>(4);
        // A countdown that does not start is not reported here, so a caller that depends on it
        // must check startedCountdown itself.
        if (play) runUntil(8, [&] { return play->startedCountdown; });
        return play;
    }
};

TEST_F(StoryMenuPlayTest, TheWeeksOfTheDefaultContentAndTheirFirstSong) {
    auto menu = storyMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(WeekData::weeksList, (std::vector<std::string>{"tutorial", "week1"}));
    ASSERT_EQ(menu->grpWeekText->length, 2);
    EXPECT_GT(menu->grpWeekText->memberAt(0)->get_width(), 0) << "the week's title image";
    EXPECT_EQ(menu->grpLocks->length, 0);
    EXPECT_EQ(menu->txtWeekTitle->get_text(), "LEARNING THE ROPES");
    EXPECT_EQ(menu->txtTracklist->get_text(), "TUTORIAL\n");
    EXPECT_FALSE(menu->grpWeekCharacters->memberAt(0)->visible) << "the tutorial has no opponent";
    EXPECT_TRUE(menu->grpWeekCharacters->memberAt(1)->visible);
    EXPECT_EQ(menu->lastImagePath, std::optional<std::string>("assets/images/menudifficulties/hard.png"));

    key(SDLK_DOWN);
    EXPECT_EQ(menu->txtWeekTitle->get_text(), "BRASS AND CIRCUITS");
    // Every track is followed by a newline, the last one included.
    EXPECT_EQ(menu->txtTracklist->get_text(), "BEST FRIENDS\nCOPPER LINE\nNIGHT CIRCUIT\n");
    EXPECT_EQ(menu->grpWeekCharacters->memberAt(0)->character, std::optional<std::string>("brass"));
    // startFirstWeek accepts whatever week is selected, so the selection has to go back to the
    // tutorial first.
    key(SDLK_UP);

    auto play = startFirstWeek(menu);
    ASSERT_TRUE(play) << "a second after accept the song starts";
    EXPECT_TRUE(PlayState::isStoryMode);
    EXPECT_EQ(PlayState::storyPlaylist, (std::vector<std::string>{"Tutorial"}));
    // Index 2 goes with the hard.png image the menu showed above.
    EXPECT_EQ(PlayState::storyDifficulty, 2);
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Tutorial");
    // Leave the song as a player would, so that no play state is left running at the stop.
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    EXPECT_TRUE(until<StoryMenuState>(3));
}

TEST_F(StoryMenuPlayTest, PauseAndDeathLeadBackToTheStoryMenu) {
    auto menu = storyMenu();
    ASSERT_TRUE(menu);
    auto play = startFirstWeek(menu);
    ASSERT_TRUE(play);
    ASSERT_TRUE(play->startedCountdown);
    key(SDLK_RETURN);
    auto pause = std::dynamic_pointer_cast<PauseSubState>(play->subState);
    ASSERT_TRUE(pause) << "the pause key opens the pause menu";
    EXPECT_TRUE(play->paused);
    EXPECT_EQ(pause->grpMenuShit->length, 4);
    // Three steps down from entry 0 reach entry 3, the last of the four, which leaves the song.
    for (int i = 0; i < 3; ++i) key(SDLK_DOWN);
    EXPECT_EQ(pause->curSelected, 3);
    key(SDLK_RETURN);
    auto back = until<StoryMenuState>(3);
    ASSERT_TRUE(back) << "exit to menu after a story song";
    seconds(1.2);

    play = startFirstWeek(back);
    ASSERT_TRUE(play);
    play->health = 0;
    // Setting health does not open the screen by itself; the song notices it in a later frame,
    // hence the wait.
    ASSERT_TRUE(runUntil(2, [&] { return std::dynamic_pointer_cast<GameOverSubstate>(play->subState) != nullptr; }));
    auto over = std::dynamic_pointer_cast<GameOverSubstate>(play->subState);
    EXPECT_EQ(GameOverSubstate::instance, over);
    EXPECT_EQ(PlayState::deathCounter, 1);
    key(SDLK_BACKSPACE);
    // The counter is back at 0 as soon as the key is handled, before the story menu has arrived.
    EXPECT_EQ(PlayState::deathCounter, 0);
    EXPECT_TRUE(until<StoryMenuState>(3)) << "back leaves for the story menu";
}

}  // namespace
