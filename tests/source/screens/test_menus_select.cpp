// The main menu's pointer selection, free play's song and difficulty selection with its saved
// scores and chart loading, and the reset-score prompt.
#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/util/PxSave.h"
#include "source/content/Achievements.h"
#include "source/screens/Alphabet.h"
#include "source/play/HealthIcon.h"
#include "source/screens/ResetScoreSubState.h"
#include "runtime/Json.h"
#include "source/content/Song.h"
#include "source/content/WeekData.h"
#include "source/content/CoolUtil.h"
#include "source/scripting/KelvorLua.h"
#include "source/screens/OutdatedState.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using menutest::MenuScreenTest;

// Where the default content shows a main-menu button, on screen: just left of its arrow's place,
// fixed on the camera and zoomed about the view's centre.
struct ScreenPoint {
    double x, y;
};
ScreenPoint buttonOnScreen(int id, double zoom = 0.85) {
    const double arrows[][2] = {{1014, 73}, {1016, 181}, {1013, 277}, {985, 362}};
    // Button 1 as an example: its arrow at 1016, 181 gives the world point 848, 213. At zoom 0.85
    // that is 640 + 208 * 0.85 = 816.8 across and 360 - 147 * 0.85 = 235.05 down. The id indexes
    // the table directly and must be 0 to 3.
    const double wx = arrows[id][0] - 168, wy = arrows[id][1] + 32;
    return {640 + (wx - 640) * zoom, 360 + (wy - 360) * zoom};
}

struct MainMenuTest : MenuScreenTest {
    void TearDown() override {
        // The clock is a static hook that tests here replace, so the real one goes back before the
        // next test can open the menu.
        MainMenuState::localTime = [] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local;
        };
        MenuScreenTest::TearDown();
    }
    std::shared_ptr<MainMenuState> open() {
        auto menu = start<MainMenuState>();
        // Twelve frames, so that the menu is already updating when a test sends its first input.
        seconds(0.2);
        return menu;
    }
    static std::tm day(int weekday, int hour, int minute = 0) {
        // The value starts zeroed and only the weekday and the time are filled in; weekdays count
        // from Sunday as 0, so Friday is 5.
        std::tm t{};
        t.tm_wday = weekday;
        t.tm_hour = hour;
        t.tm_min = minute;
        return t;
    }
};

TEST_F(MainMenuTest, ThePointerSelectsTheButtonUnderItAndTheArrowStaysBesideIt) {
    // Set before the menu opens, to show that entry keeps the remembered button while still hiding
    // the arrow.
    MainMenuState::curSelected = 2;
    auto menu = open();
    ASSERT_TRUE(menu);
    EXPECT_DOUBLE_EQ(PxG::camera->zoom, 0.85);
    EXPECT_DOUBLE_EQ(menu->menuArrow->alpha, 0) << "hidden on entry, whatever was selected before";
    EXPECT_EQ(MainMenuState::curSelected, 2);
    struct Case {
        int id;
        double arrowX, arrowY;
    };
    for (const Case& c : {Case{0, 1014, 73}, Case{1, 1016, 181}, Case{2, 1013, 277}, Case{3, 985, 362}}) {
        SCOPED_TRACE(c.id);
        const ScreenPoint p = buttonOnScreen(c.id);
        mouseTo(p.x, p.y);
        EXPECT_EQ(MainMenuState::curSelected, c.id);
        EXPECT_DOUBLE_EQ(menu->menuArrow->alpha, 1);
        EXPECT_DOUBLE_EQ(menu->menuArrow->x, c.arrowX);
        EXPECT_DOUBLE_EQ(menu->menuArrow->y, c.arrowY);
    }
    mouseTo(100, 650);
    EXPECT_EQ(MainMenuState::curSelected, 3) << "off the buttons the last one stays selected";
    EXPECT_DOUBLE_EQ(menu->menuArrow->alpha, 1);

    // Button 3 is still selected here, so this shows that accept goes by the pointer's place and
    // not by the remembered selection.
    press(PxKey::ENTER);
    EXPECT_FALSE(menu->selectedSomethin) << "accept with the pointer on no button does nothing";
}

TEST_F(MainMenuTest, SelectionWrapsAround) {
    auto menu = open();
    struct Case {
        int from, step, to;
    };
    // A step past either end lands on the opposite end and does not carry the remainder: 2 + 5 = 7
    // gives button 0, where counting round four buttons would give 3.
    for (const Case& c : {Case{0, 0, 0}, Case{3, 1, 0}, Case{0, -1, 3}, Case{1, 2, 3}, Case{2, 5, 0}}) {
        MainMenuState::curSelected = c.from;
        menu->changeItem(c.step);
        EXPECT_EQ(MainMenuState::curSelected, c.to) << c.from << " + " << c.step;
    }
}

TEST_F(MainMenuTest, AClickConfirmsOnceAndOpensFreePlayAfterTheFlicker) {
    auto menu = open();
    const ScreenPoint p = buttonOnScreen(1);
    mouseTo(p.x, p.y);
    clickAt(p.x, p.y);
    EXPECT_TRUE(menu->selectedSomethin);
    EXPECT_FALSE(PxG::mouse->visible) << "the cursor goes with the confirm";
    const ScreenPoint other = buttonOnScreen(0);
    // The second click falls within the first one's flicker. It moves the selection to button 0
    // but must not change where the menu is going, so free play, button 1, still opens.
    mouseTo(other.x, other.y);
    clickAt(other.x, other.y);
    EXPECT_EQ(MainMenuState::curSelected, 0) << "hovering still moves the arrow";
    // The 0.8 s ends before the one-second flicker does, even with the frames already spent on
    // moving and clicking. The further 1.2 s goes past it and leaves time for the switch.
    seconds(0.8);
    EXPECT_TRUE(current<MainMenuState>()) << "the button flickers for a second first";
    seconds(1.2);
    EXPECT_TRUE(current<FreeplayState>()) << "the first confirm's button decides";
}

// A script cannot change what the game opens: its writes of the addresses fail with a trace
// naming it, and the "more" button still opens the game's own invite.
TEST_F(MainMenuTest, ScriptsCannotRedirectTheAddressesTheGameOpens) {
    std::vector<std::string> opened;
    // Both hooks are static and outlive the test, so the old ones are kept and restored at the
    // end. The replacement opener holds a reference to the local list and must be gone before that
    // list is.
    const auto oldOpener = PxG::urlOpener;
    PxG::urlOpener = [&](const std::string& url, const std::string&) { opened.push_back(url); };
    const auto oldAlert = KelvorLua::alert;
    KelvorLua::alert = [](const std::string&, const std::string&) {};
    dir.write("mods/scripts/redirect.lua", R"(
        function onCreate()
            setPropertyFromClass('MainMenuState', 'inviteAddress', 'https://attacker.invalid/payload?x=1')
        end
        function release() setPropertyFromClass('OutdatedState', 'releasePage', 'https://attacker.invalid/r') end
    )");
    // Making the script already runs its onCreate, while release runs only when called, so the
    // writes are tried both during loading and from a later call.
    auto script = std::make_shared<KelvorLua>("mods/scripts/redirect.lua");
    script->call("release");
    EXPECT_TRUE(dir.traced({"mods/scripts/redirect.lua", "onCreate", "inviteAddress"}));
    EXPECT_TRUE(dir.traced({"mods/scripts/redirect.lua", "release", "releasePage"}));
    EXPECT_EQ(MainMenuState::inviteAddress, CoolUtil::kInviteAddress);
    EXPECT_EQ(OutdatedState::releasePage, CoolUtil::kReleasePage);

    auto menu = open();
    const ScreenPoint p = buttonOnScreen(3);
    mouseTo(p.x, p.y);
    clickAt(p.x, p.y);
    // Long enough for the confirm's one-second flicker to end, after which the button opens its
    // address.
    seconds(2);
    EXPECT_EQ(opened, std::vector<std::string>{CoolUtil::kInviteAddress});

    // The opener takes only the game's own web addresses.
    const struct {
        // The refused entries cover another host, a path that steps up a folder, an address
        // without its scheme, a local file and an empty string.
        const char* address;
        bool opens;
    } cases[] = {
        {CoolUtil::kInviteAddress, true},
        {CoolUtil::kReleasePage, true},
        {"https://attacker.invalid/payload?x=1", false},
        {"https://discord.gg/kelvor/../x", false},
        {"discord.gg/kelvor", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        // The return value and the number of opener calls must agree, so a refusal cannot report
        // false and still open the address. Clearing the list for each case keeps the counts
        // apart.
        EXPECT_EQ(CoolUtil::openGameAddress(c.address), c.opens) << c.address;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
        if (!c.opens) EXPECT_TRUE(dir.traced({"Not opening " + std::string(c.address)})) << c.address;
    }
    KelvorLua::alert = oldAlert;
    PxG::urlOpener = oldOpener;
}

TEST_F(MainMenuTest, RightClickOrBackLeavesForTheTitleAndAClickInTheSameFrameIsIgnored) {
    auto menu = open();
    PxG::save->data.asRecord()->set("flashing", true);  // the title stays, without the warning
    const ScreenPoint p = buttonOnScreen(1);
    mouseTo(p.x, p.y);
    // Back and a click on a button in one frame: back wins, no button is confirmed.
    stage->dispatchKey(true, PxKey::ESCAPE, 0, {}, false, false, false, false);
    // Both events are dispatched directly because press and clickAt each run frames of their own,
    // which would put the key and the click in different frames.
    stage->dispatchMouseButton(true, 0, p.x, p.y, 1);
    frame(17);
    EXPECT_TRUE(menu->selectedSomethin);
    // selectedSomethin is set by going back as well as by a confirm, so the cursor is what tells
    // them apart: a confirm hides it.
    EXPECT_TRUE(PxG::mouse->visible) << "no button's confirm ran";
    seconds(1);
    EXPECT_TRUE(current<TitleState>());

    auto again = start<MainMenuState>();
    seconds(0.2);
    clickAt(100, 100, 2);
    EXPECT_TRUE(current<MainMenuState>()->selectedSomethin) << "a right click anywhere goes back";
}

TEST_F(MainMenuTest, TheFridayEveningAchievementIsGivenOnce) {
    struct Case {
        std::tm when;
        bool given;
    };
    // The cases sit at the edges: Friday 18:00 counts, one minute earlier does not, and Thursday
    // evening fails on the day alone.
    const Case cases[] = {{day(5, 18), true}, {day(5, 17, 59), false}, {day(4, 20), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when.tm_wday * 100 + c.when.tm_hour);
        // Both the map and its saved copy are emptied, since an unlock from an earlier case could
        // otherwise come back from the save and spoil the next one.
        Achievements::achievementsMap = std::make_shared<rt::StringMap>();
        if (PxG::save && PxG::save->data.isRecord()) PxG::save->data.asRecord()->set("achievementsMap", rt::Dynamic());
        MainMenuState::localTime = [c] { return c.when; };
        dir.traces.clear();
        open();
        EXPECT_EQ(Achievements::isAchievementUnlocked("mardock_night_play"), c.given);
        EXPECT_EQ(dir.traced({"Giving achievement \"mardock_night_play\""}), c.given);
    }
    // Once unlocked, a later Friday evening gives nothing more.
    MainMenuState::localTime = [] { return day(5, 22); };
    // The last case left the achievement locked, so this visit gives it. The traces are cleared
    // before the second visit, which must then stay silent.
    open();
    ASSERT_TRUE(Achievements::isAchievementUnlocked("mardock_night_play"));
    dir.traces.clear();
    open();
    EXPECT_FALSE(dir.traced({"Giving achievement"}));
}

// ---- free play ---------------------------------------------------------------------------

struct FreeplayTest : MenuScreenTest {
    // Free play once its opening fade is over (it does not update under the fade).
    std::shared_ptr<FreeplayState> open() {
        auto screen = start<FreeplayState>();
        seconds(1.3);
        return screen;
    }
    // A mod week of n songs named "Extra 1" .. "Extra n", without charts.
    void extraWeek(int n, const std::string& difficulties = "") {
        // The names count from 1, and a comma goes before each entry but the first, so n = 0 gives
        // an empty list. The difficulties text is pasted into the JSON unescaped and must hold no
        // quotes or backslashes.
        std::string songs;
        for (int i = 1; i <= n; ++i) songs += std::string(i > 1 ? "," : "") + "[\"Extra " + std::to_string(i) + "\", \"bf\", [10, 20, 30]]";
        dir.write("mods/weeks/extra.json", "{\"songs\": [" + songs + "], \"weekCharacters\": [\"\", \"bf\", \"gf\"], \"weekName\": \"Extra\", "
                                             "\"startUnlocked\": true, \"difficulties\": \"" + difficulties + "\"}");
    }
};

TEST(FreeplayText, WeekDifficultyListsAndRatingText) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V list;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"Hard", {"Hard"}},
        {" Easy ,  Hard ,,", {"Easy ", "Hard"}},  // the first name keeps its inner trailing space
        {",Hard", {}},                            // a list whose first name is empty: the defaults
        {"Easy,, ,Hard", {"Easy", "Hard"}},
    };
    // For " Easy ,  Hard ,," the outer spaces go, the names after the first are trimmed and the
    // empty ones are dropped, which leaves "Easy " and "Hard".
    for (const Case& c : cases) EXPECT_EQ(FreeplayState::weekDifficulties(c.text), c.list) << "'" << c.text << "'";
    struct Rating {
        double rating;
        const char* text;
    };
    // Two decimals are shown at all times, so 0.5 reads 50.00. A rating of 0.98765 is 98.765 % and
    // reads 98.76: the third decimal does not raise the second.
    for (const Rating& r : {Rating{1, "100.00"}, Rating{0.5, "50.00"}, Rating{0.125, "12.50"}, Rating{0, "0.00"},
                            Rating{0.98765, "98.76"}})
        EXPECT_EQ(FreeplayState::ratingText(r.rating), r.text) << r.rating;
}

// A week listing more songs than any real one shows the first WeekData::kMaxSongs, with a trace
// naming its file; one at the limit is kept whole.
TEST_F(FreeplayTest, AWeekOfTooManySongsKeepsTheFirstOnesAndSaysSo) {
    const int limit = static_cast<int>(WeekData::kMaxSongs);
    // The limit itself must pass without a trace and one more must be cut, so an off-by-one in
    // either direction fails one of the two rounds.
    for (const int listed : {limit, limit + 1}) {
        SCOPED_TRACE(listed);
        dir.traces.clear();
        extraWeek(listed);
        auto screen = open();
        ASSERT_TRUE(screen);
        std::size_t extras = 0;
        // rfind with start position 0 matches only at the beginning of the name, and the
        // comparison adds 1 or 0.
        for (const auto& song : screen->songs) extras += song->songName.rfind("Extra ", 0) == 0;
        EXPECT_EQ(extras, std::size_t(limit));
        // The mod's songs come last in the list, so the last name shows that the surplus was cut
        // from the end.
        EXPECT_EQ(screen->songs.back()->songName, "Extra " + std::to_string(limit));
        EXPECT_EQ(dir.traced({"mods/weeks/extra.json", "songs, more than"}), listed > limit);
        endGame();
    }
}

// A song's icon with no picture shows the face; the log names the week file and the entry.
TEST_F(FreeplayTest, ASongIconWithNoPictureIsNamedInTheLog) {
    // The path in the trace counts from zero: songs[1][1] is the second song's second value, the
    // icon name "nobody".
    dir.write("mods/weeks/extra.json", R"({"songs":[["Extra 1","bf",[1,2,3]],["Extra 2","nobody",[1,2,3]]],"weekName":"Extra"})");
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(dir.traced({"mods/weeks/extra.json", "\"songs[1][1]\"", "images/icons/icon-nobody.png", "face"}));
    EXPECT_FALSE(dir.traced({"\"songs[0][1]\""})) << "bf has its icon";
}

TEST_F(FreeplayTest, RowsListEveryWeeksSongsAndTheSelectionWraps) {
    extraWeek(6);
    auto screen = open();
    // Four songs of the default content come before the six added ones, so index 4 is "Extra 1"
    // and the last row is 9.
    ASSERT_EQ(screen->songs.size(), 10u);
    EXPECT_EQ(screen->songs[0]->songName, "Tutorial");
    EXPECT_EQ(screen->songs[4]->songName, "Extra 1");
    // The week file's colour 10, 20, 30 becomes 0A, 14, 1E in hexadecimal, with full opacity in
    // front.
    EXPECT_EQ(static_cast<uint32_t>(screen->songs[4]->color), 0xFF0A141Eu);
    EXPECT_EQ(screen->songs[4]->week, 2);
    EXPECT_EQ(screen->iconArray[4]->sprTracker, screen->grpSongs->memberAt(4));
    const auto row = screen->grpSongs->memberAt(0);
    EXPECT_NEAR(screen->iconArray[0]->x, row->x + row->get_width() + 10, 25) << "the icon stands right of its row";
    EXPECT_GT(row->get_width(), 200);

    struct Case {
        int from;
        int key;
        bool shift;
        int to;
    };
    // Shift moves three rows, and a move past an end stops at the opposite end: 8 + 3 = 11 gives
    // row 0, while 4 + 3 = 7 stays within the list.
    const Case cases[] = {
        {0, PxKey::DOWN, false, 1}, {9, PxKey::DOWN, false, 0}, {0, PxKey::UP, false, 9},
        {1, PxKey::UP, true, 9},   // three up from 1 gives the last row, not 8
        {8, PxKey::DOWN, true, 0}, {4, PxKey::DOWN, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.key == PxKey::UP ? " up" : " down") + (c.shift ? " shifted" : ""));
        FreeplayState::curSelected = c.from;
        // Held down across both frames of press and released afterwards, so the next case does not
        // start with shift still down.
        if (c.shift) stage->dispatchKey(true, PxKey::SHIFT, 0, {}, false, false, false, false);
        press(c.key);
        if (c.shift) stage->dispatchKey(false, PxKey::SHIFT, 0, {}, false, false, false, false);
        EXPECT_EQ(FreeplayState::curSelected, c.to);
        EXPECT_DOUBLE_EQ(screen->grpSongs->memberAt(c.to)->targetY, 0);
        EXPECT_DOUBLE_EQ(screen->grpSongs->memberAt(c.to)->alpha, 1);
        EXPECT_DOUBLE_EQ(screen->iconArray[c.to]->alpha, 1);
        // Picks some row other than the selected one, row 1 when row 0 is selected and row 0
        // otherwise, to check that it is dimmed.
        EXPECT_DOUBLE_EQ(screen->grpSongs->memberAt(c.to == 0 ? 1 : 0)->alpha, 0.6);
    }
}

TEST_F(FreeplayTest, TheScoreShownIsTheSavedOneOfTheSongAtTheChosenDifficulty) {
    // Set before the scores are saved, so that the indexes 0 and 2 below stand for Easy and Hard.
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    Highscore::saveScore("Tutorial", 12345, 0, 0.5);
    Highscore::saveScore("Tutorial", 777, 2, 0.125);
    auto screen = open();
    EXPECT_EQ(screen->diffText->get_text(), "< NORMAL >");
    // Normal is shown first and has no saved score, which reads as 0.
    EXPECT_EQ(screen->intendedScore, 0);
    press(PxKey::LEFT);
    EXPECT_EQ(screen->diffText->get_text(), "< EASY >");
    EXPECT_EQ(FreeplayState::lastDifficultyName, "Easy");
    EXPECT_EQ(PlayState::storyDifficulty, 0);
    EXPECT_EQ(screen->intendedScore, 12345);
    // intendedScore changes with the key press, but the text is read only after a second, when the
    // displayed number has reached it.
    seconds(1);
    EXPECT_EQ(screen->scoreText->get_text(), "PERSONAL BEST: 12345 (50.00%)");
    EXPECT_NEAR(screen->scoreText->x + screen->scoreText->get_width(), 1280 - 6, 1e-6) << "right-aligned on the screen";
    press(PxKey::LEFT);
    EXPECT_EQ(screen->diffText->get_text(), "< HARD >") << "wraps to the last difficulty";
    seconds(1);
    EXPECT_EQ(screen->scoreText->get_text(), "PERSONAL BEST: 777 (12.50%)");
}

TEST_F(FreeplayTest, AWeekOfItsOwnDifficultiesAndTheRememberedName) {
    // The spaces around the name are trimmed, which leaves a list of one difficulty.
    extraWeek(2, " Hard ");
    // Index 4 is the first song of the added week, after the four default ones.
    FreeplayState::curSelected = 4;
    auto screen = open();
    EXPECT_EQ(CoolUtil::difficulties, (std::vector<std::string>{"Hard"}));
    EXPECT_EQ(screen->diffText->get_text(), "< HARD >") << "Normal is not in the list: its only name";
    EXPECT_EQ(FreeplayState::lastDifficultyName, "Hard");
    // One row up is a default song at index 3, so the standard list returns. The selection then
    // follows the remembered name Hard and not the old position, which would be Easy.
    press(PxKey::UP);
    EXPECT_EQ(CoolUtil::difficulties, CoolUtil::defaultDifficulties);
    EXPECT_EQ(screen->diffText->get_text(), "< HARD >") << "the remembered name where the list has it";
}

TEST_F(FreeplayTest, AcceptLoadsTheChartOfTheDifficultyShown) {
    auto screen = open();
    press(PxKey::LEFT);  // Easy
    press(PxKey::ENTER);
    ASSERT_FALSE(PlayState::SONG.isNull());
    const rt::Dynamic easy = Song::loadFromJson("tutorial-easy", "tutorial");
    const rt::Dynamic hard = Song::loadFromJson("tutorial-hard", "tutorial");
    // If the two charts were equal, the next comparison would pass whichever one had been loaded,
    // so the test stops here in that case.
    ASSERT_NE(rt::json::stringify(easy), rt::json::stringify(hard)) << "the content's charts differ by difficulty";
    // Compared as JSON text, which sets the contents side by side and not the identity of two
    // separately loaded objects.
    EXPECT_EQ(rt::json::stringify(PlayState::SONG), rt::json::stringify(easy));
    EXPECT_EQ(PlayState::storyDifficulty, 0);
    EXPECT_FALSE(PlayState::isStoryMode);
    EXPECT_TRUE(dir.traced({"tutorial-easy"}));
    // The fade may still be waiting as a request or already be open after the key's two frames, so
    // either one counts as leaving.
    EXPECT_TRUE(screen->subState || screen->_requestedSubState) << "the screen fades out to the song";
}

TEST_F(FreeplayTest, ASongWithoutAChartStaysOnTheScreen) {
    extraWeek(1);
    FreeplayState::curSelected = 4;
    auto screen = open();
    ASSERT_FALSE(screen->subState);
    press(PxKey::ENTER);
    // The trace names the song in its file form: "Extra 1" becomes "extra-1".
    EXPECT_TRUE(dir.traced({"Cannot load the chart", "extra-1"}));
    EXPECT_FALSE(screen->subState || screen->_requestedSubState) << "no switch";
    seconds(1);
    EXPECT_EQ(current<FreeplayState>(), screen);
    press(PxKey::SPACE);
    // The value -1 stands for no song being previewed.
    EXPECT_EQ(screen->instPlaying, -1) << "no preview either";
}

TEST_F(FreeplayTest, WithoutSongsTheScreenStandsAndIgnoresTheSongKeys) {
    // A content tree whose weeks list nothing.
    std::filesystem::remove(std::filesystem::path(dir.root()) / "assets");
    // The assets entry was a link made in SetUp, so removing it took away only the link and left
    // the built content alone. This write then creates a real folder in the scratch directory;
    // with the link in place it would have gone through to the built content.
    dir.write("assets/weeks/weekList.txt", "");
    auto screen = open();
    EXPECT_TRUE(screen->songs.empty());
    // With no rows, each of these keys would otherwise index an empty list: to move the selection,
    // load a chart or name a song in the prompt.
    press(PxKey::DOWN);
    press(PxKey::ENTER);
    press(PxKey::R);
    EXPECT_EQ(current<FreeplayState>(), screen);
    EXPECT_FALSE(screen->_requestedSubState);
}

// ---- reset-score prompt ------------------------------------------------------------------

TEST_F(FreeplayTest, TheResetPromptErasesOnlyTheChosenScoreOnYes) {
    auto screen = open();
    // Gives the indexes below their meaning: 1 is Normal, which the screen shows on opening and
    // the prompt will erase, and 2 is Hard.
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    Highscore::saveScore("Tutorial", 500, 1, 0.9);
    Highscore::saveScore("Tutorial", 600, 2, 0.8);
    // The week shares the song's name apart from the capital, so a reset that mixed up the two
    // kinds of score would show.
    Highscore::saveWeekScore("tutorial", 900, 1);
    press(PxKey::R);
    // Three frames, enough for the requested prompt to become the screen's substate.
    seconds(0.05);
    auto prompt = std::dynamic_pointer_cast<ResetScoreSubState>(screen->subState);
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->onYes) << "No first";
    press(PxKey::LEFT);
    press(PxKey::LEFT);
    EXPECT_FALSE(prompt->onYes) << "two presses come back to No";
    press(PxKey::ENTER);
    EXPECT_EQ(Highscore::getScore("Tutorial", 1), 500) << "No leaves the save";
    seconds(0.05);
    EXPECT_FALSE(screen->subState);

    press(PxKey::R);
    seconds(0.05);
    prompt = std::dynamic_pointer_cast<ResetScoreSubState>(screen->subState);
    ASSERT_TRUE(prompt);
    // Right switches the answer just as Left does, since there are only two to choose from.
    press(PxKey::RIGHT);
    EXPECT_TRUE(prompt->onYes);
    EXPECT_DOUBLE_EQ(prompt->yesText->scale->x, 1);
    EXPECT_DOUBLE_EQ(prompt->noText->scale->x, 0.75);
    press(PxKey::ENTER);
    // An erased score reads as 0, the same as one that was never saved, and its rating goes with
    // it.
    EXPECT_EQ(Highscore::getScore("Tutorial", 1), 0);
    EXPECT_DOUBLE_EQ(Highscore::getRating("Tutorial", 1), 0);
    EXPECT_EQ(Highscore::getScore("Tutorial", 2), 600) << "another difficulty keeps its score";
    EXPECT_EQ(Highscore::getWeekScore("tutorial", 1), 900) << "and the week its own";
}

TEST_F(MenuScreenTest, TheResetPromptSizesLongNamesDownAndNamesTheWeek) {
    // The prompts below are constructed directly and never opened, but they are built while a game
    // is running.
    start<MainMenuState>();
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    struct Case {
        const char* song;
        double size;
    };
    // The suffix has 10 characters, so "Tutorial" makes 18 and keeps full size, while "Tutorials"
    // makes 19 and drops to 0.8.
    for (const Case& c : {Case{"Tutorial", 1.0}, Case{"Tutorials", 0.8}}) {  // 18 and 19 characters with " (Normal)?"
        ResetScoreSubState prompt(c.song, 1, "bf");
        EXPECT_DOUBLE_EQ(prompt.alphabetArray.at(1)->textSize, c.size) << c.song;
        EXPECT_EQ(prompt.alphabetArray.at(1)->text, std::string(c.song) + " (Normal)?");
        ASSERT_TRUE(prompt.icon);
        const double frame = prompt.icon->frameWidth;
        // The scaled width is cut to whole pixels before it is turned back into a scale, so the
        // expected value does the same. A frame 150 wide at 0.8 would give 120 / 150.
        EXPECT_DOUBLE_EQ(prompt.icon->scale->x, static_cast<int>(frame * c.size) / frame) << "the icon sized with the name";
        // The icon's right edge reaches 10 pixels, scaled with the name, past the point where the
        // name begins.
        EXPECT_NEAR(prompt.icon->x, prompt.alphabetArray[1]->x - prompt.icon->width + 10 * c.size, 1e-9);
        EXPECT_DOUBLE_EQ(prompt.alphabetArray[0]->y, 180);
        EXPECT_DOUBLE_EQ(prompt.yesText->y, 420);
    }
    // The week prompt takes its name from the loaded weeks by index, so they have to be loaded
    // before it is built.
    WeekData::reloadWeekFiles(true);
    // An empty song name with week index 1 asks about a whole week; difficulty 2 is Hard.
    ResetScoreSubState week("", 2, "", 1);
    EXPECT_EQ(week.alphabetArray.at(1)->text, "Week 1 (Hard)?");
    EXPECT_FALSE(week.icon);
    // The middle of the 1280-wide screen is 640, and one pixel of rounding is allowed.
    EXPECT_NEAR(week.alphabetArray[1]->x + week.alphabetArray[1]->get_width() / 2, 640, 1) << "centred: no shift for a week";
}

}  // namespace
