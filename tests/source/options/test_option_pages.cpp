/*
 * Covers the settings pages and the options screen that opens them, from key presses to the static
 * preferences and the save. A page maps its rows to ClientPrefs fields: ENTER flips a switch, LEFT
 * and RIGHT step a number, and R restores the page's defaults. Changes act in memory at once but
 * reach the save when the page closes, which the restart test relies on. A freshly opened page
 * ignores row keys for a few updates, so a test that opens one by hand has to let these pass
 * first.
 */
#include "tests/source/options/OptionsFixture.h"

#include "source/input/ClientPrefs.h"
#include "source/options/GameplaySettingsSubState.h"
#include "source/options/GraphicsSettingsSubState.h"
#include "source/options/VisualsUISubState.h"
#include "engine/text/PxText.h"
#include "source/play/Character.h"
#include "source/screens/AttachedText.h"
#include "source/screens/CheckboxThingie.h"

#include <gtest/gtest.h>

namespace {

using optionstest::OptionsTest;
using OptionPage = OptionsTest;
using OptionsScreen = OptionsTest;

// Opens the page by hand to watch the wait itself. The early ENTER falls within the first updates
// and must do nothing; the same key after five more updates flips the first row.
TEST_F(OptionPage, RowKeysWaitFiveUpdatesThenStepOnce) {
    auto screen = openOptions();
    auto page = std::make_shared<GameplaySettingsSubState>();
    screen->openSubState(page);
    frame(OptionsTest::FRAME_MS);
    // The key that opened the page must not flip its first row.
    down(PxKey::ENTER);
    frames(1);
    up(PxKey::ENTER);
    frames(1);
    EXPECT_FALSE(ClientPrefs::controllerMode);
    frames(5);
    down(PxKey::ENTER);
    frames(1);
    up(PxKey::ENTER);
    frames(1);
    EXPECT_TRUE(ClientPrefs::controllerMode);
    EXPECT_TRUE(page->checkboxGroup->members->at(0) != nullptr);
}

TEST_F(OptionPage, HeldStepRepeatsAfterHalfASecondAtTheRowRateAndStopsAtTheLimit) {
    auto page = openPage<GameplaySettingsSubState>();
    // UP from the first row wraps to the last, and a second UP reaches the row before it.
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    ASSERT_EQ(page->curOption->name, "Bad Hit Window");
    ASSERT_EQ(ClientPrefs::badWindow, 135);

    down(PxKey::LEFT);
    frames(1);
    EXPECT_EQ(ClientPrefs::badWindow, 134);
    frames(29);  // half a second held: no repeat yet
    EXPECT_EQ(ClientPrefs::badWindow, 134);
    // One second at 60 a second takes 134 down to about 74; the margin of 3 allows for where the
    // repeat starts within a frame.
    frames(61);  // one second of repeat at 60 a second
    EXPECT_NEAR(ClientPrefs::badWindow, 134 - 60, 3);
    EXPECT_EQ(page->curOption->get_text().asString(), std::to_string(ClientPrefs::badWindow) + "ms");
    // Another 100 frames would carry 74 below zero, so this shows the clamp at 15.
    frames(100);
    EXPECT_EQ(ClientPrefs::badWindow, 15);
    up(PxKey::LEFT);
    frames(1);
    EXPECT_DOUBLE_EQ(page->holdTime, 0);

    // A short press steps once and never repeats.
    down(PxKey::RIGHT);
    frames(20);
    up(PxKey::RIGHT);
    frames(1);
    EXPECT_EQ(ClientPrefs::badWindow, 16);
}

TEST_F(OptionPage, PreviewShowsOnItsRowAndSmoothingReachesThePageSprites) {
    // Fixes the starting value, so that the flip below is known to switch smoothing off.
    ClientPrefs::globalAntialiasing = true;
    auto page = openPage<GraphicsSettingsSubState>();
    ASSERT_TRUE(page->boyfriend);
    EXPECT_FALSE(page->boyfriend->visible);
    EXPECT_EQ(page->descText->text, page->optionsArray[0]->description);
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    ASSERT_EQ(page->curOption->name, "Anti-Aliasing");
    EXPECT_TRUE(page->boyfriend->visible);
    // The flip has to reach sprites that already exist, not just the preference: background,
    // description box and preview are checked while the page stays open.
    down(PxKey::ENTER), frames(1), up(PxKey::ENTER), frames(1);
    EXPECT_FALSE(ClientPrefs::globalAntialiasing);
    EXPECT_FALSE(page->bg->antialiasing);
    EXPECT_FALSE(page->descBox->antialiasing);
    EXPECT_FALSE(page->boyfriend->antialiasing);
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    EXPECT_FALSE(page->boyfriend->visible);
}

TEST_F(OptionPage, FramerateRaisesTheUpdateRateWithTheDrawRate) {
    auto page = openPage<GraphicsSettingsSubState>();
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    ASSERT_EQ(page->curOption->name, "Framerate");
    // One step from 60 to 61 must move the preference, the draw rate and the update rate together.
    down(PxKey::RIGHT), frames(1), up(PxKey::RIGHT), frames(1);
    EXPECT_EQ(ClientPrefs::framerate, 61);
    EXPECT_EQ(PxG::drawFramerate, 61);
    EXPECT_EQ(PxG::updateFramerate, 61);
    EXPECT_EQ(page->curOption->get_text().asString(), "61 FPS");
    down(PxKey::LEFT), frames(1), up(PxKey::LEFT), frames(1);
    // The first LEFT returns to 60; this second one shows that 60 is the lower limit.
    down(PxKey::LEFT), frames(1), up(PxKey::LEFT), frames(1);
    EXPECT_EQ(ClientPrefs::framerate, 60);
    EXPECT_EQ(PxG::drawFramerate, 60);
    EXPECT_EQ(page->curOption->get_text().asString(), "60 FPS");
}

TEST_F(OptionPage, MovingToAnotherRowEndsTheHold) {
    auto page = openPage<GameplaySettingsSubState>();
    for (int i = 0; i < 5; ++i) down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    ASSERT_EQ(page->curOption->name, "Rating Offset");
    down(PxKey::RIGHT);
    // Two seconds of holding are enough to bring the offset to 30 before the row changes.
    frames(120);
    ASSERT_EQ(ClientPrefs::ratingOffset, 30);
    // Still holding RIGHT while stepping down to the hit window.
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN);
    // A full second, longer than the repeat delay, and the window still reads 45.
    frames(60);
    EXPECT_EQ(page->curOption->name, "Sick! Hit Window");
    EXPECT_EQ(ClientPrefs::sickWindow, 45);
    up(PxKey::RIGHT);
    frames(1);
    // A fresh press on the new row steps from its own value.
    down(PxKey::LEFT), frames(1), up(PxKey::LEFT), frames(1);
    EXPECT_EQ(ClientPrefs::sickWindow, 44);
}

TEST_F(OptionPage, PercentAndFloatRowsStepShowAndClamp) {
    auto visuals = openPage<VisualsUISubState>();
    for (int i = 0; i < 5; ++i) down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    ASSERT_EQ(visuals->curOption->name, "Health Bar Transparency");
    EXPECT_EQ(visuals->curOption->get_text().asString(), "100%");
    down(PxKey::LEFT), frames(1), up(PxKey::LEFT), frames(1);
    // The value is stored as a fraction and shown as a percentage: one step takes 1 to 0.9, or
    // 100% to 90%.
    EXPECT_DOUBLE_EQ(ClientPrefs::healthBarAlpha, 0.9);
    EXPECT_EQ(visuals->curOption->get_text().asString(), "90%");
    down(PxKey::LEFT);
    // After the half-second wait about 50 frames are left to fall from 0.9; the result must be
    // exactly 0, with no remainder from repeated subtraction.
    frames(80);
    up(PxKey::LEFT);
    frames(1);
    EXPECT_DOUBLE_EQ(ClientPrefs::healthBarAlpha, 0);
    EXPECT_EQ(visuals->curOption->get_text().asString(), "0%");

    // Ends the first run before another page is opened in the same test.
    endGame();
    auto gameplay = openPage<GameplaySettingsSubState>();
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    ASSERT_EQ(gameplay->curOption->name, "Safe Frames");
    // 10 is already the upper limit, so RIGHT changes nothing, and the LEFT after it shows the
    // step of 0.1.
    down(PxKey::RIGHT), frames(1), up(PxKey::RIGHT), frames(1);
    EXPECT_DOUBLE_EQ(ClientPrefs::safeFrames, 10);
    down(PxKey::LEFT), frames(1), up(PxKey::LEFT), frames(1);
    EXPECT_DOUBLE_EQ(ClientPrefs::safeFrames, 9.9);
    EXPECT_EQ(gameplay->curOption->get_text().asString(), "9.9");
}

TEST_F(OptionPage, ResetRestoresEveryRowOfThePage) {
    auto page = openPage<GameplaySettingsSubState>();
    // The fields are written directly, so the reset must restore rows that no key has touched. The
    // frame rate belongs to another page and must keep its 120.
    ClientPrefs::downScroll = true;
    ClientPrefs::ghostTapping = false;
    ClientPrefs::sickWindow = 20;
    ClientPrefs::badWindow = 40;
    ClientPrefs::safeFrames = 3.5;
    ClientPrefs::framerate = 120;  // not on this page
    down(PxKey::R), frames(1), up(PxKey::R), frames(1);
    EXPECT_FALSE(ClientPrefs::downScroll);
    EXPECT_TRUE(ClientPrefs::ghostTapping);
    EXPECT_EQ(ClientPrefs::sickWindow, 45);
    EXPECT_EQ(ClientPrefs::badWindow, 135);
    EXPECT_DOUBLE_EQ(ClientPrefs::safeFrames, 10);
    EXPECT_EQ(ClientPrefs::framerate, 120);
    // The row's text has to follow the reset as well, not just the stored number.
    EXPECT_EQ(page->optionsArray[6]->get_text().asString(), "45ms");
}

TEST_F(OptionsScreen, TheMainMenuOpensItAndBackReturns) {
    start<MainMenuState>();
    seconds(0.2);
    // The options button's arrow point on screen, at the menu's zoom.
    const double x = 640 + (1013 - 168 - 640) * 0.85, y = 360 + (277 + 32 - 360) * 0.85;
    mouseTo(x, y);
    // Pointing alone selects the entry; the click then opens it.
    ASSERT_EQ(MainMenuState::curSelected, 2);
    clickAt(x, y);
    frames(150);
    ASSERT_TRUE(current<OptionsState>());
    frames(40);
    down(PxKey::BACKSPACE), frames(1), up(PxKey::BACKSPACE);
    frames(60);
    EXPECT_TRUE(current<MainMenuState>());
}

TEST_F(OptionsScreen, SelectionWrapsAndIsKeptBetweenVisits) {
    auto screen = openOptions();
    EXPECT_EQ(OptionsState::curSelected, 0);
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    EXPECT_EQ(OptionsState::curSelected, 5);
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    EXPECT_EQ(OptionsState::curSelected, 0);
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    // Three UP keys from row 0 pass 5 and 4 and stop at 3, the graphics row.
    EXPECT_EQ(OptionsState::curSelected, 3);
    down(PxKey::ENTER), frames(1), up(PxKey::ENTER), frames(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<GraphicsSettingsSubState>(screen->subState));
    // The selection is static, so it outlives the screen and a newly opened one starts at row 3.
    endGame();
    openOptions();
    EXPECT_EQ(OptionsState::curSelected, 3);
}

TEST_F(OptionsScreen, ClosingAPageSavesAndTheChangeSurvivesARestart) {
    openOptions();
    // Wraps from row 0 to the last row, which opens the gameplay page.
    down(PxKey::UP), frames(1), up(PxKey::UP), frames(1);
    down(PxKey::ENTER), frames(1), up(PxKey::ENTER), frames(1);
    auto page = std::dynamic_pointer_cast<GameplaySettingsSubState>(current<OptionsState>()->subState);
    ASSERT_TRUE(page) << OptionsState::curSelected;
    // Lets the wait after opening run out; earlier keys would be ignored and the row would not
    // flip.
    frames(6);
    down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    down(PxKey::ENTER), frames(1), up(PxKey::ENTER), frames(1);
    ASSERT_TRUE(ClientPrefs::downScroll);
    // The preference has changed but the save has not: writing is left to the closing of the page.
    EXPECT_FALSE(PxG::save->data.asRecord()->get("downScroll").isTruthy());
    down(PxKey::BACKSPACE), frames(1), up(PxKey::BACKSPACE), frames(1);
    EXPECT_FALSE(current<OptionsState>()->subState);
    EXPECT_TRUE(PxG::save->data.asRecord()->get("downScroll").isTruthy());

    // Checks that the value is loaded from the save again rather than left over in the static
    // field.
    restart();
    EXPECT_TRUE(ClientPrefs::downScroll);
}

}  // namespace

namespace {

// Selects the six rows in turn, because the markers move with the selection and the width of its
// label. From left to right the order must be screen edge, left marker, label, right marker,
// screen edge at 1280, without overlap.
TEST_F(OptionsScreen, EveryPageNameFitsOnScreenBetweenItsMarkers) {
    auto screen = openOptions();
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const auto label = screen->grpOptions->memberAt(row);
        EXPECT_GE(screen->selectorLeft->x, 0);
        EXPECT_LE(screen->selectorLeft->x + screen->selectorLeft->get_width(), label->x);
        EXPECT_GE(screen->selectorRight->x, label->x + label->get_width());
        EXPECT_LE(screen->selectorRight->x + screen->selectorRight->get_width(), 1280);
        down(PxKey::DOWN), frames(1), up(PxKey::DOWN), frames(1);
    }
}

}  // namespace
