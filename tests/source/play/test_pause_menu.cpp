/*
 * Drives the pause menu with key presses on stepped frames and checks what each row does to the
 * song's state, the sounds and the current screen. The menu opens as a sub-state of a small
 * counting screen that stands where the song would run, while the play state is merely reachable
 * through its static instance pointer. A restart therefore shows up as a new CountedScreen and a
 * higher count. Switches run through a fade, so tests that expect or rule out one let about a
 * second pass first.
 */
#include "tests/source/MenusBFixture.h"

#include "engine/text/PxText.h"
#include "runtime/Json.h"
#include "source/screens/Alphabet.h"
#include "source/screens/FreeplayState.h"

#include <gtest/gtest.h>


// The counting screen of these tests and the game-over screen's.
int CountedScreen::made = 0;
// Registration gives the runtime a name, a parent class and a constructor without arguments, so
// the screen can be created from its class alone.
RT_REGISTER_CLASS(CountedScreen)
void CountedScreen::describe(rt::ClassBuilder<CountedScreen>& c) {
    c.name("tests.CountedScreen").parent<MusicBeatState>();
    c.constructor<>();
}

namespace {

using Rows = std::vector<std::string>;

Rows texts(const rt::Array& a) {
    Rows out;
    for (const auto& v : *a) out.push_back(v.toString());
    return out;
}

struct PauseTest : menustest::MenusFixture {
    // The static instance is only a raw pointer, so the fixture has to own the play state for as
    // long as the test runs.
    std::shared_ptr<PlayState> play = std::make_shared<PlayState>();
    std::shared_ptr<CountedScreen> host;
    std::shared_ptr<PauseSubState> pause;

    void SetUp() override {
        MenusFixture::SetUp();
        PlayState::instance = play.get();
        PlayState::SONG = rt::json::parse(menustest::chart("Test Song")).field("song");
        CoolUtil::difficulties = {"Easy", "Normal", "Hard"};
        // The difficulty is an index into the list above, here Hard, so that picking Easy or
        // Normal would change it.
        PlayState::storyDifficulty = 2;
        start<CountedScreen>();
        host = current<CountedScreen>();
        ASSERT_TRUE(host);
    }
    void open() {
        pause = std::make_shared<PauseSubState>(10, 20);
        host->openSubState(pause);
        // A frame has to run before the menu is the host's sub-state and receives keys.
        frame(17);
        ASSERT_EQ(host->subState, pause);
    }
    // Reads the rows really on screen rather than the menu's list. Empty slots and members of
    // another type are skipped, so leftover holes have to be caught by the member count instead.
    Rows rows() const {
        Rows out;
        for (const auto& m : *pause->grpMenuShit->members)
            if (auto row = std::dynamic_pointer_cast<Alphabet>(m)) out.push_back(row->text);
        return out;
    }
    // Moves the highlight to the row of that text and accepts it.
    void choose(const std::string& row) {
        const Rows shown = texts(pause->menuItems);
        const auto at = std::find(shown.begin(), shown.end(), row);
        // A row that is not there would give an index the highlight never reaches, and the loop
        // below would not end. It only presses DOWN and relies on the wrap to reach rows further
        // up.
        ASSERT_NE(at, shown.end()) << row;
        while (pause->curSelected != at - shown.begin()) press(PxKey::DOWN);
        press(PxKey::ENTER);
    }
};

TEST_F(PauseTest, RowsFollowTheSongsDifficultiesAndChartingMode) {
    struct Case {
        std::vector<std::string> difficulties;
        bool charting;
        Rows rows;
    };
    // The difficulty row needs more than one difficulty to choose from, and the two toggles appear
    // only in charting mode.
    const Case cases[] = {
        {{"Easy", "Normal", "Hard"}, false, {"Resume", "Restart Song", "Change Difficulty", "Exit to menu"}},
        {{"Hard"}, false, {"Resume", "Restart Song", "Exit to menu"}},
        {{"Easy", "Hard"},
         true,
         {"Resume", "Restart Song", "Toggle Practice Mode", "Toggle Botplay", "Change Difficulty", "Exit to menu"}},
        {{"Hard"}, true, {"Resume", "Restart Song", "Toggle Practice Mode", "Toggle Botplay", "Exit to menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        // The rows are built in the menu's constructor, so the statics must be set before it.
        CoolUtil::difficulties = c.difficulties;
        PlayState::chartingMode = c.charting;
        PauseSubState menu;
        EXPECT_EQ(texts(menu.menuItems), c.rows);
        EXPECT_EQ(menu.menuItems, menu.menuItemsOG) << "the same list object";
        Rows choices = c.difficulties;
        choices.push_back("BACK");
        EXPECT_EQ(texts(menu.difficultyChoices), choices);
        Rows shown;
        for (const auto& m : *menu.grpMenuShit->members) shown.push_back(std::dynamic_pointer_cast<Alphabet>(m)->text);
        EXPECT_EQ(shown, c.rows);
        EXPECT_FALSE(menu.practiceText->visible);
        menu.destroy();
    }
    // The label's visibility is decided when the menu is made, hence a second menu after the flag
    // is set.
    play->practiceMode = true;
    PauseSubState practising;
    EXPECT_TRUE(practising.practiceText->visible);
    EXPECT_EQ(practising.practiceText->get_text(), "PRACTICE MODE");
    practising.destroy();
}

TEST_F(PauseTest, TheHighlightWrapsAndEveryMovePlaysTheScrollSound) {
    open();
    EXPECT_EQ(played("scrollMenu"), 1) << "opening the menu plays it once";
    const auto alphaOf = [this](int i) { return std::dynamic_pointer_cast<Alphabet>(pause->grpMenuShit->members->at(i))->alpha; };
    struct Step {
        int key;
        int selected;
    };
    int sounds = 1;
    // There are four rows, so UP from 0 wraps to 3 and DOWN from 3 wraps back to 0.
    for (const Step& s : {Step{PxKey::UP, 3}, Step{PxKey::DOWN, 0}, Step{PxKey::DOWN, 1}, Step{PxKey::UP, 0}}) {
        press(s.key);
        EXPECT_EQ(pause->curSelected, s.selected);
        EXPECT_EQ(played("scrollMenu"), ++sounds);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(alphaOf(i), i == s.selected ? 1.0 : 0.6) << i;
    }
    // Both keys count: up goes from 0 to 3, down returns to 0, and each plays its own sound, hence
    // two more.
    pressTogether({PxKey::UP, PxKey::DOWN});
    EXPECT_EQ(pause->curSelected, 0) << "up then down in one frame";
    EXPECT_EQ(played("scrollMenu"), sounds + 2);
    EXPECT_EQ(host->subState, pause) << "no back key leaves the menu";
    press(PxKey::ESCAPE);
    EXPECT_EQ(host->subState, pause);
}

TEST_F(PauseTest, TheDifficultyListAndBackSwapTheRowsAndRestartNothing) {
    open();
    choose("Change Difficulty");
    // The two lists are swapped by reference, so this compares the list object and not its
    // contents.
    EXPECT_EQ(pause->menuItems, pause->difficultyChoices);
    EXPECT_EQ(rows(), (Rows{"Easy", "Normal", "Hard", "BACK"}));
    EXPECT_EQ(pause->curSelected, 0);
    EXPECT_EQ(pause->grpMenuShit->members->size(), 4u) << "the old rows are gone, not left as holes";
    choose("BACK");
    EXPECT_EQ(pause->menuItems, pause->menuItemsOG);
    EXPECT_EQ(rows(), (Rows{"Resume", "Restart Song", "Change Difficulty", "Exit to menu"}));
    EXPECT_EQ(pause->curSelected, 0);
    // A second is long enough for a fade to finish, so a restart started by mistake would show in
    // the checks below.
    seconds(1);
    EXPECT_EQ(current<CountedScreen>(), host);
    EXPECT_EQ(CountedScreen::made, 1);
}

TEST_F(PauseTest, ADifficultyLoadsItsOwnChartAndRestartsTheSong) {
    // The file name is the song's name in lower case with a dash, followed by the difficulty. The
    // chart inside carries another title, which proves that this file was loaded.
    dir.write("mods/data/test-song/test-song-easy.json", menustest::chart("Test Song Easy"));
    PlayState::chartingMode = true;
    open();
    choose("Change Difficulty");
    choose("Easy");
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Test Song Easy");
    EXPECT_EQ(PlayState::storyDifficulty, 0);
    EXPECT_TRUE(PlayState::changedDifficulty);
    EXPECT_FALSE(PlayState::chartingMode);
    seconds(1);
    auto fresh = current<CountedScreen>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, host) << "the song restarted through the fade";
    EXPECT_EQ(CountedScreen::made, 2);
}

TEST_F(PauseTest, ADifficultyWhoseChartIsMissingKeepsTheSongPaused) {
    open();
    choose("Change Difficulty");
    const rt::Dynamic before = PlayState::SONG;
    // No chart was written for Normal, so the load fails after the row is accepted and everything
    // set so far must stay as it was.
    choose("Normal");
    EXPECT_EQ(played("cancelMenu"), 1);
    EXPECT_TRUE(PlayState::SONG.equals(before));
    EXPECT_EQ(PlayState::storyDifficulty, 2);
    EXPECT_FALSE(PlayState::changedDifficulty);
    seconds(1);
    EXPECT_EQ(current<CountedScreen>(), host);
    EXPECT_EQ(host->subState, pause);
    EXPECT_TRUE(dir.traced({"test-song"}));
}

TEST_F(PauseTest, TogglesFlipTheModifiersAndTheMenuStaysOpen) {
    PlayState::chartingMode = true;
    // The toggle works on the play state's own label, which has to be supplied here. It starts
    // hidden and faint with the sine at 90, so that the reset of each value can be seen.
    play->botplayTxt = std::make_shared<PxText>(0, 0, 0, "BOTPLAY");
    play->botplayTxt->set_visible(false);
    play->botplayTxt->set_alpha(0.3);
    play->botplaySine = 90;
    open();
    choose("Toggle Practice Mode");
    EXPECT_TRUE(play->practiceMode);
    EXPECT_TRUE(pause->practiceText->visible);
    choose("Toggle Practice Mode");
    EXPECT_FALSE(play->practiceMode);
    EXPECT_FALSE(pause->practiceText->visible);
    EXPECT_TRUE(PlayState::changedDifficulty) << "it stays set";
    // Index 2 is Toggle Practice Mode, as the charting rows come after Resume and Restart Song.
    EXPECT_EQ(pause->curSelected, 2) << "the highlight does not move";

    choose("Toggle Botplay");
    EXPECT_TRUE(play->cpuControlled);
    EXPECT_TRUE(play->botplayTxt->visible);
    EXPECT_DOUBLE_EQ(play->botplayTxt->alpha, 1);
    EXPECT_EQ(play->botplaySine, 0);
    choose("Toggle Botplay");
    EXPECT_FALSE(play->cpuControlled);
    EXPECT_FALSE(play->botplayTxt->visible);
    EXPECT_EQ(host->subState, pause);
}

TEST_F(PauseTest, ResumeClosesTheMenu) {
    open();
    choose("Resume");
    frame(17);
    EXPECT_EQ(host->subState, nullptr);
}

TEST_F(PauseTest, ExitAfterAStorySongGoesToTheStoryMenuWithTheMenuMusic) {
    // Each static starts away from its resting value, so the checks after the exit prove that it
    // was cleared.
    PlayState::isStoryMode = true;
    PlayState::deathCounter = 3;
    PlayState::seenCutscene = true;
    PlayState::changedDifficulty = PlayState::chartingMode = true;
    open();
    choose("Exit to menu");
    EXPECT_EQ(PlayState::deathCounter, 0);
    EXPECT_FALSE(PlayState::seenCutscene);
    EXPECT_FALSE(PlayState::changedDifficulty);
    EXPECT_FALSE(PlayState::chartingMode);
    // The music changes as soon as the row is accepted, before the fade has brought up the next
    // screen.
    EXPECT_EQ(music(), "freakyMenu");
    EXPECT_DOUBLE_EQ(PxG::sound->music->get_volume(), 1);
    seconds(1);
    EXPECT_TRUE(current<StoryMenuState>());
}

TEST_F(PauseTest, ExitAfterAFreePlaySongGoesToFreePlay) {
    PlayState::deathCounter = 2;
    open();
    choose("Exit to menu");
    EXPECT_EQ(PlayState::deathCounter, 0);
    EXPECT_EQ(music(), "freakyMenu");
    seconds(1);
    EXPECT_TRUE(current<FreeplayState>());
}

TEST_F(PauseTest, RestartWithoutFadesSkipsBothWipes) {
    open();
    PauseSubState::restartSong(true);
    EXPECT_TRUE(play->paused);
    // Without fades a single frame is enough for the new screen to be current.
    frame(17);
    auto fresh = current<CountedScreen>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, host);
    EXPECT_EQ(fresh->subState, nullptr) << "no opening wipe";
    EXPECT_FALSE(PxTransitionableState::skipNextTransOut);

    // The helpers open the menu on host, so it has to point at the restarted screen and not the
    // one left behind.
    host = fresh;
    open();
    choose("Restart Song");
    frame(17);
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomFadeTransition>(host->subState)) << "the closing wipe runs first";
    // This moment lies after the closing wipe and still inside the opening one.
    seconds(0.8);
    fresh = current<CountedScreen>();
    ASSERT_NE(fresh, host);
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomFadeTransition>(fresh->subState)) << "then the opening wipe";
    EXPECT_EQ(CountedScreen::made, 3);
}

TEST_F(PauseTest, ThePauseMusicStartsSilentInTheFirstHalfAndGrowsSlowly) {
    open();
    ASSERT_TRUE(pause->pauseMusic);
    EXPECT_TRUE(pause->pauseMusic->get_playing());
    EXPECT_TRUE(pause->pauseMusic->looped);
    EXPECT_GE(pause->pauseMusic->get_time(), 0);
    // The start is picked at random, so only its range can be checked.
    EXPECT_LE(pause->pauseMusic->get_time(), pause->pauseMusic->get_length() / 2);
    seconds(10);
    // The volume grows by about 0.01 a second, so ten seconds bring it to 0.1.
    EXPECT_NEAR(pause->pauseMusic->get_volume(), 0.1, 0.002);
    // A copy of the pointer keeps the sound reachable after the menu is gone.
    auto music = pause->pauseMusic;
    choose("Resume");
    frame(17);
    EXPECT_FALSE(music->get_playing()) << "the menu's music goes with it";
}

// A wipe calls its switch once: when it ends, not again when the switch destroys it.
TEST_F(PauseTest, AFinishedWipeSwitchesOnlyOnce) {
    auto next = std::make_shared<CountedScreen>();
    MusicBeatState::switchState(next);
    int calls = 0;
    // The callback is replaced after switchState, which has set its own. It holds the next screen,
    // so it has to be emptied once it has run, or that screen would be kept alive.
    CustomFadeTransition::finishCallback = rt::func([&calls, next] {
        ++calls;
        PxG::switchState(next);
    });
    seconds(1.5);
    EXPECT_EQ(current<CountedScreen>(), next);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CustomFadeTransition::finishCallback) << "the done switch no longer holds its screen";

    // One cut short (its screen left before it ended) still performs its switch, once.
    auto other = std::make_shared<CountedScreen>();
    MusicBeatState::switchState(other);
    calls = 0;
    // This callback only counts and switches nothing, so next stays current and its wipe can be
    // fetched below.
    CustomFadeTransition::finishCallback = rt::func([&calls] { ++calls; });
    frame(17);
    auto fade = std::dynamic_pointer_cast<CustomFadeTransition>(next->subState);
    ASSERT_TRUE(fade);
    fade->destroy();
    // A second destroy must not run the switch again, as the first has already performed it.
    fade->destroy();
    EXPECT_EQ(calls, 1);
}

}  // namespace
