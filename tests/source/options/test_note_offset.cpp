/*
 * Plays the offset calibration screen with simulated keys, mouse events and hand-fed beats, then
 * compares the static preferences with what the screen draws. The screen starts in combo mode,
 * where the rating and the digits are moved; ENTER switches to the delay mode and back. Both modes
 * write straight into ClientPrefs, so a check can read the stored value and the sprite or text
 * that mirrors it. The last test leaves through the options screen and restarts, to show that the
 * values come back from the save.
 */
#include "tests/source/options/OptionsFixture.h"

#include "engine/PxCamera.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/ui/PxBar.h"
#include "engine/text/PxText.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/options/NoteOffsetState.h"
#include "source/screens/Alphabet.h"

#include <gtest/gtest.h>

namespace {

struct Calibration : optionstest::OptionsTest {
    // Sets the level before the state starts, then runs two frames so that the state is current
    // and has updated before a test touches it.
    std::shared_ptr<NoteOffsetState> open() {
        Paths::setCurrentLevel("shared");  // as the loading step before it does
        start<NoteOffsetState>();
        frames(2);
        return current<NoteOffsetState>();
    }
    // The four numbers are rating x, rating y, digits x, digits y, printed without spaces, unlike
    // the text on screen.
    static std::string combo() { return rt::Dynamic(ClientPrefs::comboOffset).toString(); }
    // Texts 0 and 2 are the headings; 1 and 3 are the rating and digits pairs.
    static std::string line(const NoteOffsetState& s, std::size_t i) { return s.dumbTexts->memberAt(static_cast<int32_t>(i))->get_text(); }
};

TEST_F(Calibration, ComboKeysMoveTheRatingAndDigitsAndResetClearsThem) {
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->onComboMenu);
    EXPECT_TRUE(s->rating->visible);
    EXPECT_FALSE(s->timeTxt->visible);
    EXPECT_EQ(s->changeModeText->get_text(), "< COMBO OFFSET (PRESS ACCEPT TO SWITCH) >");
    EXPECT_DOUBLE_EQ(s->rating->x, 408);
    EXPECT_DOUBLE_EQ(s->comboNums->x, 358);
    const double ratingY = s->rating->y, numsY = s->comboNums->y;

    // SHIFT makes a step ten wide: 0 becomes -10 and the rating goes from 408 to 398.
    down(PxKey::SHIFT);
    tap(PxKey::LEFT);
    up(PxKey::SHIFT);
    frames(1);
    EXPECT_EQ(line(*s, 1), "[-10, 0]");
    EXPECT_DOUBLE_EQ(s->rating->x, 398);
    tap(PxKey::UP);
    EXPECT_EQ(line(*s, 1), "[-10, 1]");
    EXPECT_DOUBLE_EQ(s->rating->y, ratingY - 1) << "a positive offset moves up";
    // LEFT and RIGHT in one frame cancel out.
    down(PxKey::LEFT), down(PxKey::RIGHT), frames(1);
    up(PxKey::LEFT), up(PxKey::RIGHT), frames(1);
    EXPECT_EQ(line(*s, 1), "[-10, 1]");
    // D, D, A adds up to +1 in x and W, S, S to -1 in y. A stored y counts upwards, so -1 puts the
    // digits one pixel lower.
    for (int key : {PxKey::D, PxKey::D, PxKey::A, PxKey::W, PxKey::S, PxKey::S}) tap(key);
    EXPECT_EQ(combo(), "[-10,1,1,-1]");
    EXPECT_EQ(line(*s, 3), "[1, -1]");
    EXPECT_DOUBLE_EQ(s->comboNums->y, numsY + 1);
    EXPECT_EQ(line(*s, 0), "Rating Offset:");
    EXPECT_EQ(line(*s, 2), "Numbers Offset:");

    // The delay mode does not touch them, and RESET there is the delay's.
    ClientPrefs::noteOffset = 30;
    // ENTER hides the rating and shows the delay bar. R now zeroes the delay of 30 and must leave
    // the four combo numbers alone until the second ENTER.
    tap(PxKey::ENTER);
    EXPECT_FALSE(s->onComboMenu);
    EXPECT_FALSE(s->rating->visible);
    EXPECT_TRUE(s->timeBar->visible);
    tap(PxKey::R);
    EXPECT_EQ(ClientPrefs::noteOffset, 0);
    EXPECT_EQ(combo(), "[-10,1,1,-1]");
    tap(PxKey::ENTER);
    tap(PxKey::R);
    EXPECT_EQ(combo(), "[0,0,0,0]");
    EXPECT_DOUBLE_EQ(s->rating->x, 408);

    // The largest offset a save can hold stays put instead of wrapping round.
    ClientPrefs::comboOffset->at(0) = rt::Dynamic(int32_t(2147483647));
    tap(PxKey::RIGHT);
    EXPECT_EQ(line(*s, 1), "[2147483647, 0]");
}

TEST_F(Calibration, TheMouseDragsTheDigitsBeforeTheRatingAndNothingFromEmptySpace) {
    auto s = open();
    const double nx = s->comboNums->x + 10, ny = s->comboNums->y + 10;
    // Movement, press, drag and release get a frame apiece, so the screen sees them as separate
    // changes.
    stage->dispatchMouseMove(nx, ny, false);
    frames(1);
    stage->dispatchMouseButton(true, 0, nx, ny, 1);
    frames(1);
    stage->dispatchMouseMove(nx + 30, ny + 20, false);
    frames(1);
    stage->dispatchMouseButton(false, 0, nx + 30, ny + 20, 1);
    frames(1);
    // The pointer went 30 right and 20 down; down is negative in the stored y, hence -20.
    EXPECT_EQ(combo(), "[0,0,30,-20]");
    EXPECT_DOUBLE_EQ(s->comboNums->x, 358 + 30);

    const double rx = s->rating->x + 5, ry = s->rating->y + 5;
    stage->dispatchMouseMove(rx, ry, false);
    frames(1);
    stage->dispatchMouseButton(true, 0, rx, ry, 1);
    frames(1);
    stage->dispatchMouseMove(rx - 12, ry - 7, false);
    frames(1);
    stage->dispatchMouseButton(false, 0, rx - 12, ry - 7, 1);
    frames(1);
    // Moving 12 left and 7 up gives -12 and +7, and the digits keep the 30 and -20 of the first
    // drag.
    EXPECT_EQ(combo(), "[-12,7,30,-20]");

    // A press on empty space drags nothing.
    stage->dispatchMouseMove(1200, 700, false);
    frames(1);
    stage->dispatchMouseButton(true, 0, 1200, 700, 1);
    frames(1);
    stage->dispatchMouseMove(1100, 650, false);
    frames(1);
    stage->dispatchMouseButton(false, 0, 1100, 650, 1);
    frames(1);
    EXPECT_EQ(combo(), "[-12,7,30,-20]");
}

TEST_F(Calibration, TheDelayStepsClimbsWhenHeldAndStaysWithinItsRange) {
    auto s = open();
    tap(PxKey::ENTER);
    ASSERT_FALSE(s->onComboMenu);
    tap(PxKey::LEFT);
    EXPECT_EQ(ClientPrefs::noteOffset, 0) << "never below 0";
    down(PxKey::RIGHT);
    frames(1);
    EXPECT_EQ(ClientPrefs::noteOffset, 1);
    // With the press frame this makes 29 frames held, just short of the half second.
    frames(28);
    EXPECT_EQ(ClientPrefs::noteOffset, 1) << "no climb before half a second";
    // About one second of climbing at roughly 100 a second on top of the first step; the margin of
    // 4 absorbs the frame timing.
    frames(60);
    EXPECT_NEAR(ClientPrefs::noteOffset, 1 + 100, 4);
    EXPECT_EQ(s->timeTxt->get_text(), "Current offset: " + std::to_string(int(std::floor(s->barPercent))) + " ms");
    // Five more seconds would add about 500, so the value must stop at the upper limit of 500.
    frames(300);
    EXPECT_EQ(ClientPrefs::noteOffset, 500);
    up(PxKey::RIGHT);
    frames(1);
    EXPECT_DOUBLE_EQ(s->holdTime, 0);
    tap(PxKey::RIGHT);
    EXPECT_EQ(ClientPrefs::noteOffset, 500);

    // The shown number drops the fraction; the stored one rounds, and a press starts from it.
    s->barPercent = 12.6;
    s->updateNoteDelay();
    EXPECT_EQ(ClientPrefs::noteOffset, 13);
    EXPECT_EQ(s->timeTxt->get_text(), "Current offset: 12 ms");
    tap(PxKey::RIGHT);
    EXPECT_EQ(ClientPrefs::noteOffset, 14);
}

TEST_F(Calibration, BeatsDanceTheCharactersAndEveryFourthPulsesOnce) {
    auto s = open();
    ASSERT_TRUE(s->beatText);
    const double zoom = s->camGame->get_zoom();
    // Beats are fed by hand: beat 1 must leave zoom and text alone, while beat 2 pulses.
    s->curBeat = 1;
    s->beatHit();
    EXPECT_DOUBLE_EQ(s->camGame->get_zoom(), zoom);
    EXPECT_DOUBLE_EQ(s->beatText->alpha, 0);
    s->curBeat = 2;
    s->beatHit();
    EXPECT_DOUBLE_EQ(s->camGame->get_zoom(), 1.15);
    EXPECT_DOUBLE_EQ(s->beatText->alpha, 1);
    EXPECT_DOUBLE_EQ(s->beatText->y, 320);
    EXPECT_EQ(s->lastBeatHit, 2);
    // Half alpha serves as a marker: if beat 2 were handled again, the text would jump back to 1.
    s->beatText->set_alpha(0.5);
    s->beatHit();
    EXPECT_DOUBLE_EQ(s->beatText->alpha, 0.5) << "a beat reported twice is handled once";
    seconds(1.2);
    EXPECT_FALSE(s->zoomTween) << "the finished pulse lets go of its tween";
    EXPECT_NEAR(s->camGame->get_zoom(), 1, 1e-9);
}

TEST_F(Calibration, BackReturnsToTheOptionsWhichSaveTheDelayForTheNextRun) {
    auto s = open();
    tap(PxKey::ENTER);
    for (int i = 0; i < 7; ++i) tap(PxKey::RIGHT);
    // Back in combo mode, A moves the digits by -1, so both kinds of offset have something to
    // save.
    tap(PxKey::ENTER);
    tap(PxKey::A);
    ASSERT_EQ(ClientPrefs::noteOffset, 7);
    tap(PxKey::BACKSPACE);
    // Leaves time for the change of screen before the options are expected to be current.
    frames(60);
    ASSERT_TRUE(current<OptionsState>());
    restart();
    EXPECT_EQ(ClientPrefs::noteOffset, 7);
    EXPECT_EQ(rt::Dynamic(ClientPrefs::comboOffset).toString(), "[0,0,-1,0]");
}

}  // namespace
