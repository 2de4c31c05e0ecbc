/*
 * Drives the story menu from week files to what the player sees and hears: a test writes weeks,
 * songs and pictures into a temporary game folder, opens the menu, presses keys and steps frames,
 * then reads the menu's fields, the sounds played and the log. Files and the menu's static values
 * must be in place before the menu opens, because it takes its weeks and its starting selection
 * from them. Those statics outlive a menu, so tests that open it repeatedly restart the game
 * between rounds. The week titles and menu characters are also tested on their own, without a
 * menu.
 */
#include "tests/source/MenusBFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "source/options/GameplayChangersSubstate.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/MenuItem.h"
#include "source/screens/ScreenNotice.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// A week file: its songs, the week it waits for and whether it starts open; `extra` adds keys.
std::string week(const std::string& story, const Names& songs, const std::string& before = "", bool unlocked = true,
                 const std::string& extra = "") {
    // Each song becomes an entry such as ["A","bf",[1,2,3]], with a comma only before the second
    // and later ones; no songs gives an empty list. Names are pasted in as they are, so they must
    // not hold quotes or backslashes. `extra` lands just before the closing brace and must bring
    // its own leading comma.
    std::string list;
    for (const std::string& s : songs) list += std::string(list.empty() ? "" : ",") + "[\"" + s + "\",\"bf\",[1,2,3]]";
    return R"({"songs":[)" + list + R"(],"weekCharacters":["dad","bf","gf"],"weekBackground":"","weekBefore":")" + before +
           R"(","storyName":")" + story + R"(","weekName":")" + story + R"(","startUnlocked":)" + (unlocked ? "true" : "false") +
           R"(,"hideStoryMode":false,"hideFreeplay":false)" + extra + "}";
}

struct StoryMenuTest : menustest::MenusFixture {
    void SetUp() override {
        MenusFixture::SetUp();
        // Menu characters: one atlas, the default character's file and two more.
        chartest::writeAtlas(dir, "menucharacters/chars", {{"idle", 2}, {"yes", 3}});
        // These are the characters that week() names, so an ordinary week lacks none of them.
        // Tests of missing characters use other names.
        for (const char* name : {"bf", "dad", "gf"})
            dir.write(std::string("assets/images/menucharacters/") + name + ".json",
                      R"({"image":"chars","scale":1,"position":[0,0],"idle_anim":"idle","confirm_anim":"yes"})");
        // Title pictures exist for three weeks only; the test of missing pictures relies on week4
        // having none.
        for (const char* w : {"week1", "week2", "week3"}) dir.write(std::string("mods/images/storymenu/") + w + ".png", chartest::solidPng(200, 50));
    }
    // Writes the week files and then the list that names them. The order of `files` is the order
    // of the rows, so the first pair is week 0. Call it before open(); a second call replaces the
    // list.
    void weeks(const std::vector<std::pair<std::string, std::string>>& files) {
        std::string list;
        for (const auto& [name, body] : files) {
            list += name + "\n";
            dir.write("assets/weeks/" + name + ".json", body);
        }
        dir.write("assets/weeks/weekList.txt", list);
    }
    // Starts the menu and lets one frame pass before handing it over, so that checks see a menu
    // that has already updated once.
    std::shared_ptr<StoryMenuState> open() {
        start<StoryMenuState>();
        frame(17);
        return current<StoryMenuState>();
    }
};

TEST_F(StoryMenuTest, AWeekIsLockedUntilTheWeekBeforeItIsCompleted) {
    weeks({{"week1", week("One", {"A"})},
           {"week2", week("Two", {"B"}, "week1", false)},
           {"week3", week("Three", {"C"}, "week1", true)}});
    // The selected week holds song B and the menu stands on hard, so this chart lets the unlocked
    // round be accepted. Without it Enter would be refused for the chart and not for the lock.
    dir.write("mods/data/b/b-hard.json", menustest::chart("B"));
    struct Case {
        rt::Dynamic completed;  // weekCompleted["week1"]; null for no entry
        bool locked;
    };
    // An entry of false must lock the week just as a missing entry does; only true opens it.
    for (const Case& c : {Case{rt::Dynamic(), true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.completed.toString());
        // The map is static, so a new one is made each round to keep the previous round's entry
        // out.
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
        if (!c.completed.isNull()) StoryMenuState::weekCompleted->set("week1", c.completed);
        // The menu opens straight on the second week, the one whose lock changes, so no key press
        // is needed to reach it.
        StoryMenuState::curWeek = 1;
        auto menu = open();
        ASSERT_TRUE(menu);
        EXPECT_FALSE(menu->weekIsLocked(0)) << "started unlocked";
        EXPECT_EQ(menu->weekIsLocked(1), c.locked);
        EXPECT_FALSE(menu->weekIsLocked(2)) << "startUnlocked wins over weekBefore";
        // Only a locked row gets a lock, and the lock's ID is the index of its row, here 1.
        ASSERT_EQ(menu->grpLocks->length, c.locked ? 1 : 0);
        if (c.locked) EXPECT_EQ(menu->grpLocks->memberAt(0)->ID, 1);
        EXPECT_EQ(menu->difficultySelectors->visible, !c.locked);
        EXPECT_DOUBLE_EQ(menu->grpWeekText->memberAt(1)->alpha, c.locked ? 0.6 : 1.0);
        press(PxKey::ENTER);
        EXPECT_EQ(menu->selectedWeek, !c.locked);
        // Both sounds are counted, so that Enter is shown to give exactly one answer: refusal or
        // confirmation.
        EXPECT_EQ(played("cancelMenu"), c.locked ? 1 : 0);
        EXPECT_EQ(played("confirmMenu"), c.locked ? 0 : 1);
        if (c.locked) {
            EXPECT_FALSE(menu->grpWeekText->memberAt(1)->isFlashing);
            frames(3);
            EXPECT_EQ(menu->grpLocks->memberAt(0)->y, menu->grpWeekText->memberAt(1)->y) << "the lock follows its title";
        }
        // Clears the round away. The sound counts must start from zero again, as each round
        // expects at most one of each.
        restartGame();
    }
}

TEST_F(StoryMenuTest, TheSelectionWrapsAndTheMenuReopensOnTheLastWeek) {
    weeks({{"week1", week("One", {"A"})}, {"week2", week("Two", {"B"})}, {"week3", week("Three", {"C"})}});
    StoryMenuState::curWeek = 7;
    auto menu = open();
    EXPECT_EQ(StoryMenuState::curWeek, 0) << "beyond the list: the first week";
    EXPECT_EQ(menu->txtWeekTitle->get_text(), "ONE");
    struct Step {
        int key;
        int week;
    };
    int sounds = 0;
    // The steps build on each other from week 0: up wraps to 2, down wraps back to 0, and down
    // again gives 1.
    for (const Step& s : {Step{PxKey::UP, 2}, Step{PxKey::DOWN, 0}, Step{PxKey::DOWN, 1}}) {
        press(s.key);
        EXPECT_EQ(StoryMenuState::curWeek, s.week);
        EXPECT_EQ(PlayState::storyWeek, s.week);
        EXPECT_EQ(played("scrollMenu"), ++sounds);
        // A row's target is its distance from the selected one: with week 2 selected, the three
        // rows aim at -2, -1 and 0.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->grpWeekText->memberAt(i)->targetY, i - s.week);
    }
    // Both keys count within the same frame: they cancel out in the selection, which stays on 1,
    // but each plays its own scroll sound.
    pressTogether({PxKey::UP, PxKey::DOWN});
    EXPECT_EQ(StoryMenuState::curWeek, 1);
    EXPECT_EQ(played("scrollMenu"), sounds + 2);
    EXPECT_EQ(menu->txtWeekTitle->get_text(), "TWO");
    // The title is aligned to the right edge with a gap of 10, so its position must be worked out
    // again whenever the text, and with it the width, changes.
    EXPECT_EQ(menu->txtWeekTitle->x, 1280 - (menu->txtWeekTitle->get_width() + 10));
}

TEST_F(StoryMenuTest, AWeeksDifficultyTextGivesItsListAndTheMenuStaysOnThePinnedEntry) {
    struct Case {
        const char* text;
        Names list;
        int pinned;
    };
    // `pinned` is an index into `list`, and not always the last one: the two-entry list stays on
    // its first. The text is trimmed as a whole before it is split, so " Low , Mid,, High" becomes
    // "Low ", " Mid", "" and " High"; the later entries are then trimmed and the empty one
    // dropped.
    const Case cases[] = {
        {"", {"Easy", "Normal", "Hard"}, 2},
        {"  Easy, Hard  ", {"Easy", "Hard"}, 0},
        {" Low , Mid,, High", {"Low ", "Mid", "High"}, 2},  // the first keeps its spaces; empty ones drop
        {",Easy", {"Easy", "Normal", "Hard"}, 2},          // starts with a comma: the built-in list
        {"   ", {"Easy", "Normal", "Hard"}, 2},
        {"Only", {"Only"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        weeks({{"week1", week("One", {"A"}, "", true, std::string(R"(,"difficulties":")") + c.text + "\"")}});
        // This static name outlasts a menu, so it is emptied to keep the previous round's
        // difficulty from swaying where this one opens.
        StoryMenuState::lastDifficultyName.clear();
        auto menu = open();
        EXPECT_EQ(CoolUtil::difficulties, c.list);
        EXPECT_EQ(menu->curDifficulty, c.pinned);
        press(PxKey::LEFT);
        EXPECT_EQ(menu->curDifficulty, c.pinned) << "left and right do not move it";
        EXPECT_EQ(StoryMenuState::lastDifficultyName, c.list[c.pinned]);
        restartGame();
    }
}

TEST_F(StoryMenuTest, TheTrackListScoreAndDifficultyImage) {
    weeks({{"week1", week("One", {"First Song", "Second"})}});
    // The score is stored under the week's file name followed by the difficulty, not under its
    // story name "One".
    Highscore::setWeekScore("week1-hard", 12345);
    dir.write("mods/images/menudifficulties/hard.png", chartest::solidPng(108, 40));
    auto menu = open();
    // Every song is shown in capitals and followed by a line break, the last one included.
    EXPECT_EQ(menu->txtTracklist->get_text(), "FIRST SONG\nSECOND\n");
    EXPECT_EQ(menu->intendedScore, 12345) << "the score of the pinned difficulty";
    // Half a second is enough both for the shown score to count up and for the difficulty picture
    // to finish its slide, which the checks below rely on.
    seconds(0.5);
    EXPECT_EQ(menu->lerpScore, 12345) << "it snaps once within 9 points";
    EXPECT_EQ(menu->scoreText->get_text(), "WEEK SCORE:12345");

    // The image slid from 15 above to 15 below the arrow while fading in, and is keyed by its file.
    EXPECT_EQ(menu->tweenDifficulty, nullptr);
    EXPECT_EQ(menu->sprDifficulty->y, menu->leftArrow->y + 15);
    EXPECT_DOUBLE_EQ(menu->sprDifficulty->alpha, 1);
    // The picture is centred in a space 308 wide that starts 60 to the right of the arrow: (308 -
    // 108) / 2 = 100, so it sits 160 from the arrow's x.
    EXPECT_EQ(menu->sprDifficulty->x, menu->leftArrow->x + 60 + (308 - 108) / 2.0);
    EXPECT_EQ(menu->lastImagePath, std::optional<std::string>("menudifficulties/hard"));
    press(PxKey::RIGHT);
    EXPECT_EQ(menu->tweenDifficulty, nullptr) << "an unchanged image restarts nothing";
    EXPECT_EQ(menu->sprDifficulty->y, menu->leftArrow->y + 15);
}

TEST_F(StoryMenuTest, AcceptFillsTheStoryStaticsAndStartsTheSongASecondLater) {
    weeks({{"week1", week("One", {"Song A", "Song B"})}});
    // The song's name is turned into lower case with dashes for both folder and file, so "Song A"
    // is looked up as song-a/song-a-hard.
    dir.write("mods/data/song-a/song-a-hard.json", menustest::chart("Song A"));
    // Values other than zero, so that the zeros expected after Enter prove a reset.
    PlayState::campaignScore = 99;
    PlayState::campaignMisses = 9;
    auto menu = open();
    press(PxKey::ENTER);
    EXPECT_TRUE(menu->selectedWeek);
    EXPECT_EQ(PlayState::storyPlaylist, (Names{"Song A", "Song B"}));
    EXPECT_TRUE(PlayState::isStoryMode);
    EXPECT_EQ(PlayState::storyDifficulty, 2);
    // Only the first song's chart is written and loaded here; the second song merely waits in the
    // playlist.
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Song A");
    EXPECT_EQ(PlayState::campaignScore, 0);
    EXPECT_EQ(PlayState::campaignMisses, 0);
    EXPECT_TRUE(menu->grpWeekText->memberAt(0)->isFlashing);
    // The middle of the three characters is bf, who plays the confirm animation when a week is
    // chosen.
    EXPECT_EQ(*menu->grpWeekCharacters->memberAt(1)->animation->get_curAnim()->name, "confirm");
    press(PxKey::ESCAPE);
    EXPECT_FALSE(menu->movedBack) << "back is ignored once a week is chosen";
    EXPECT_EQ(played("cancelMenu"), 0);
    // The two waits stand on either side of the one-second delay: nothing has opened after 0.8
    // seconds, and by 1.1 the transition is there.
    seconds(0.8);
    EXPECT_EQ(menu->subState, nullptr);
    seconds(0.3);
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomFadeTransition>(menu->subState)) << "the switch to the song has begun";
}

TEST_F(StoryMenuTest, AWeekWhoseFirstChartIsMissingStaysInTheMenu) {
    // Two ways to have nothing to play: a song without a chart, and a week without songs. Both
    // must be refused in the same way.
    weeks({{"week1", week("One", {"Nowhere"})}, {"week2", week("Empty", {})}});
    auto menu = open();
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(w);
        press(PxKey::ENTER);
        EXPECT_FALSE(menu->selectedWeek);
        // Had a failed attempt left this set, the next Enter would not be taken as a new one.
        EXPECT_FALSE(menu->stopspamming);
        EXPECT_TRUE(PlayState::storyPlaylist.empty());
        EXPECT_TRUE(PlayState::SONG.isNull());
        // The count runs on through both rounds because the same menu stays open: 1 after the
        // first refusal, 2 after the second.
        EXPECT_EQ(played("cancelMenu"), w + 1);
        // Moves to the empty week, and after the second round wraps back to the first.
        press(PxKey::DOWN);
    }
    EXPECT_TRUE(dir.traced({"nowhere-hard"}));
    EXPECT_TRUE(dir.traced({"week2", "no songs"}));
    press(PxKey::ESCAPE);
    EXPECT_TRUE(menu->movedBack) << "the menu still answers";
}

TEST_F(StoryMenuTest, WithoutWeeksTheMenuShowsNoRowsAndIgnoresTheirKeys) {
    dir.write("assets/weeks/weekList.txt", "");
    auto menu = open();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->grpWeekText->length, 0);
    // With no rows there is no index to wrap to and no week to accept, so each of these keys must
    // get by without reading an entry.
    for (int key : {PxKey::UP, PxKey::DOWN, PxKey::LEFT, PxKey::ENTER}) press(key);
    EXPECT_FALSE(menu->selectedWeek);
    EXPECT_EQ(menu->txtTracklist->get_text(), "");
    EXPECT_EQ(played("cancelMenu"), 1);
}

TEST_F(StoryMenuTest, WeekTitlesGlideToTheirSlotAndFlashOnceChosen) {
    // The step time has to be set before the title is built, because the length of its flashing
    // cycle is taken from it at construction. A tenth of the frame rate, rounded, fits both values
    // tested here: 6 at 60 frames a second and 0 at 2.
    PxG::elapsed = 1.0 / 60;
    MenuItem title(0, 0, "week1");
    EXPECT_EQ(title.fakeFramerate, 6);
    for (double slot : {2.0, -1.0}) {
        title.targetY = slot;
        // Two seconds of frames give the glide time to settle within the tolerance. Slot 2 ends at
        // 2 * 120 + 480 = 720 and slot -1 at 360.
        for (int i = 0; i < 120; ++i) title.update(1.0 / 60);
        EXPECT_NEAR(title.y, slot * 120 + 480, 1e-6);
    }
    title.startFlashing();
    // One letter is kept per frame, and a colour that is neither of the two expected becomes '?',
    // so it would spoil the comparison.
    std::string colours;
    for (int i = 0; i < 11; ++i) {
        title.update(1.0 / 60);
        const int rgb = title.color & 0xFFFFFF;
        colours += rgb == 0xFFFFFF ? 'w' : (rgb == 0x33FFFF ? 'c' : '?');
    }
    // The cycle is 6 frames, half white and half cyan, counted from 1. Counts 1 and 2 are white, 3
    // to 5 cyan, 6 to 8 white and 9 to 11 cyan, which is why the first white run is one frame
    // short.
    EXPECT_EQ(colours, "wwcccwwwccc");

    PxG::elapsed = 0.5;  // a step too long for a cycle: the title stays white
    MenuItem slow(0, 0, "week1");
    EXPECT_EQ(slow.fakeFramerate, 0);
    slow.startFlashing();
    for (int i = 0; i < 5; ++i) {
        slow.update(0.5);
        EXPECT_EQ(slow.color & 0xFFFFFF, 0xFFFFFF);
    }
    // The step time is global, so the usual value is put back for whatever runs next.
    PxG::elapsed = 1.0 / 60;
}

TEST_F(StoryMenuTest, MenuCharactersLoadTheirFileOnceAndFallBackToTheDefault) {
    const auto write = [this](const std::string& name, const std::string& json) {
        dir.write("mods/images/menucharacters/" + name + ".json", json);
    };
    write("half", R"({"image":"chars","scale":0.5,"position":[12,-7],"idle_anim":"idle","confirm_anim":"yes"})");
    write("noscale", R"({"image":"chars","position":[1,2],"idle_anim":"idle","confirm_anim":"yes"})");
    write("broken", R"({"image":"chars",)");
    // The file itself can be read, but its image path climbs out of the characters' folder.
    write("climbs", R"({"image":"../../secret","scale":1,"position":[0,0],"idle_anim":"idle","confirm_anim":"yes"})");

    MenuCharacter c(100, std::string("half"));
    EXPECT_EQ(c.character, std::optional<std::string>("half"));
    EXPECT_DOUBLE_EQ(c.scale->x, 0.5);
    // The position in the file goes into the offset unchanged, sign included.
    EXPECT_EQ(c.offset->x, 12);
    EXPECT_EQ(c.offset->y, -7);
    EXPECT_EQ(*c.animation->get_curAnim()->name, "idle");
    EXPECT_EQ(c.animation->getByName("confirm")->looped, false);

    // Loading a character starts it on idle, so leaving it on confirm first makes an unwanted
    // reload visible.
    c.animation->play("confirm");
    c.changeCharacter(std::string("half"));
    EXPECT_EQ(*c.animation->get_curAnim()->name, "confirm") << "the same name changes nothing";

    c.changeCharacter(std::string(""));
    EXPECT_FALSE(c.visible);
    EXPECT_DOUBLE_EQ(c.scale->x, 1) << "the scale is reset before hiding";
    // An empty name hides the sprite while null asks for the default, so this call must also undo
    // the hiding.
    c.changeCharacter(std::nullopt);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.character, std::optional<std::string>("bf")) << "null counts as bf";

    c.changeCharacter(std::string("noscale"));
    EXPECT_DOUBLE_EQ(c.scale->x, 0) << "a file without a scale counts it as 0";

    // What each stands in for, in the words a screen's notice uses.
    const std::pair<const char*, const char*> standIns[] = {
        {"nobody", "images/menucharacters/nobody.json"},
        {"broken", "a usable mods/images/menucharacters/broken.json"},
        {"climbs", "a usable mods/images/menucharacters/climbs.json"},
        {"../../x", ""},
    };
    // The previous character left the scale at 0, so the 1 expected in the first round can only
    // come from loading the default.
    for (const auto& [name, lacking] : standIns) {
        SCOPED_TRACE(name);
        c.changeCharacter(std::string(name));
        // The requested name is kept even though bf is drawn, so asking and showing can differ.
        EXPECT_EQ(c.character, std::optional<std::string>(name));
        EXPECT_TRUE(c.visible);
        EXPECT_DOUBLE_EQ(c.scale->x, 1) << "the default character stands in";
        EXPECT_EQ(*c.animation->get_curAnim()->name, "idle");
        // A file that is absent is named by its path alone, one that exists but cannot be used is
        // called "a usable" file, and a refused name leaves this text empty.
        EXPECT_EQ(c.lacking, lacking);
    }
    // A missing character comes first so that there is a text to clear when the empty name
    // follows.
    c.changeCharacter(std::string("nobody"));
    c.changeCharacter(std::string(""));
    EXPECT_EQ(c.lacking, "") << "no character, nothing lacking";
    EXPECT_EQ(c.fallbackReason, "");
    EXPECT_TRUE(dir.traced({"mods/images/menucharacters/broken.json"}));
    EXPECT_TRUE(dir.traced({"../../secret"}));
    EXPECT_TRUE(dir.traced({"Refused the menu character name", "../../x"}));
}

// A mod's week that names pictures and characters that are not there: the menu still opens, and
// the log names the week file and what it names.
TEST_F(StoryMenuTest, AWeeksMissingPicturesAndCharactersAreNamedInTheLog) {
    dir.write("mods/mymod/weeks/week4.json",
              R"({"songs":[["A","bf",[1,2,3]]],"weekCharacters":["ghost","bf","gf"],"weekBackground":"nowhere","storyName":"Four"})");
    // This mod file has the same name as a listed week. The listed one wins, so week1 appears once
    // and this file is only mentioned in the log.
    dir.write("mods/mymod/weeks/week1.json", week("Shadowed", {"A"}));
    weeks({{"week1", week("One", {"A"})}});
    ASSERT_TRUE(open());
    // week4 is in no list file; it is picked up from the mod's folder and placed after the listed
    // week.
    EXPECT_EQ(WeekData::weeksList, (Names{"week1", "week4"}));
    EXPECT_TRUE(dir.traced({"mods/mymod/weeks/week4.json", "images/storymenu/week4.png"}));
    EXPECT_TRUE(dir.traced({"mods/mymod/weeks/week4.json", "\"weekBackground\"", "images/menubackgrounds/menu_nowhere.png"}));
    EXPECT_TRUE(dir.traced({"mods/mymod/weeks/week4.json", "\"weekCharacters[0]\"", "images/menucharacters/ghost.json", "using bf"}));
    EXPECT_TRUE(dir.traced({"mods/mymod/weeks/week1.json", "already listed from assets/weeks/week1.json"}));
    EXPECT_FALSE(dir.traced({"week1.png"})) << "a week whose files are there gets no line";

    // The player reaches the week: its first character is the default one, and the screen says
    // what the week lacks (three files: too many for the line, so their count and the first).
    const auto notice = ScreenNotice::ofCurrentScreen();
    // The notice is fetched once and then watched, so the checks below show one and the same text
    // appearing and disappearing with the selection.
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->visible) << "the first week's characters are all there";
    press(PxKey::DOWN);
    EXPECT_EQ(current<StoryMenuState>()->grpWeekCharacters->memberAt(0)->character, std::optional<std::string>("ghost"));
    EXPECT_EQ(current<StoryMenuState>()->grpWeekCharacters->memberAt(0)->lacking, "images/menucharacters/ghost.json");
    EXPECT_TRUE(notice->visible);
    EXPECT_EQ(notice->get_text(), "The week mods/mymod/weeks/week4.json lacks 3 files: images/storymenu/week4.png and 2 more");
    // With two weeks, down from the second wraps to the first, whose files are complete.
    press(PxKey::DOWN);
    EXPECT_FALSE(notice->visible) << "the next week lacks nothing";
}

TEST_F(StoryMenuTest, ControlOpensTheModifierMenuAndTheMenuBelowStopsUpdating) {
    weeks({{"week1", week("One", {"A"})}, {"week2", week("Two", {"B"})}});
    auto menu = open();
    press(PxKey::CONTROL);
    auto changers = std::dynamic_pointer_cast<GameplayChangersSubstate>(menu->subState);
    ASSERT_TRUE(changers);
    // This flag is what holds the menu still while the modifier menu is open; otherwise both would
    // react to the same keys.
    EXPECT_FALSE(menu->persistentUpdate);
    // Keys now move the modifier rows, not the weeks.
    press(PxKey::DOWN);
    EXPECT_EQ(changers->curSelected, 1);
    EXPECT_EQ(StoryMenuState::curWeek, 0);
    press(PxKey::ESCAPE);
    // Escape is taken by the modifier menu alone, which closes and leaves the story menu without a
    // substate.
    EXPECT_FALSE(menu->subState);
}

}  // namespace
