/*
 * Drives the note colour page, a grid of four lanes with three numbers in each, and checks the
 * stored values, the shaders and the lettering together. Outside edit mode the arrow keys move the
 * selection; ENTER switches edit mode, where LEFT and RIGHT change the selected number. The
 * changes go into ClientPrefs::arrowHSV at once and reach the lane's shader as fractions, while
 * closing the page is what keeps them for the next run.
 */
#include "tests/source/options/OptionsFixture.h"

#include "engine/PxSprite.h"
#include "engine/math/PxPoint.h"
#include "source/input/ClientPrefs.h"
#include "source/play/ColorSwap.h"
#include "source/screens/Alphabet.h"

#include <gtest/gtest.h>

namespace {

using NotesPage = optionstest::OptionsTest;

int32_t stored(int32_t lane, int32_t type) { return NotesSubState::storedValue(lane, type); }
// The numbers lie in one flat group, lane by lane: lane 3, type 0 is member 9.
Alphabet& cell(NotesSubState& page, int32_t lane, int32_t type) {
    return *page.grpNumbers->memberAt(lane * 3 + type);
}

TEST_F(NotesPage, RowsAndColumnsWrapAndTheColumnStaysAcrossRows) {
    auto page = openPage<NotesSubState>();
    ASSERT_EQ(page->grpNotes->length, 4);
    ASSERT_EQ(page->grpNumbers->length, 12);
    // A key and the selection expected after it; the steps build on one another, so their order
    // matters.
    struct Step {
        int key;
        int32_t row, column;
    };
    // UP from row 0 wraps to 3 and LEFT from column 0 wraps to 2. The closing run of DOWN keys
    // goes through all rows and must stay in column 1.
    const Step steps[] = {{PxKey::UP, 3, 0},   {PxKey::DOWN, 0, 0}, {PxKey::LEFT, 0, 2}, {PxKey::RIGHT, 0, 0},
                          {PxKey::RIGHT, 0, 1}, {PxKey::DOWN, 1, 1}, {PxKey::DOWN, 2, 1}, {PxKey::DOWN, 3, 1},
                          {PxKey::DOWN, 0, 1}};
    for (const Step& s : steps) {
        tap(s.key);
        EXPECT_EQ(NotesSubState::curSelected, s.row);
        EXPECT_EQ(NotesSubState::typeSelected, s.column);
    }
    // The walk ends on row 0, column 1, so that arrow is full size and that number opaque, while
    // the others checked are shrunk or dimmed.
    const auto& arrow = *page->grpNotes->memberAt(static_cast<int32_t>(0));
    EXPECT_DOUBLE_EQ(arrow.alpha, 1);
    EXPECT_DOUBLE_EQ(arrow.scale->x, 1);
    EXPECT_DOUBLE_EQ(page->grpNotes->memberAt(static_cast<int32_t>(1))->scale->x, 0.75);
    EXPECT_DOUBLE_EQ(page->blackBG->y, arrow.y - 20);
    EXPECT_DOUBLE_EQ(cell(*page, 0, 1).alpha, 1);
    EXPECT_DOUBLE_EQ(cell(*page, 0, 0).alpha, 0.6);
}

TEST_F(NotesPage, EditingStepsThenClimbsAfterHalfASecondAndStopsAtTheLimit) {
    auto page = openPage<NotesSubState>();
    tap(PxKey::ENTER);
    ASSERT_TRUE(page->changingNote);
    EXPECT_DOUBLE_EQ(cell(*page, 1, 0).alpha, 0) << "edit mode shows only the edited number";
    EXPECT_DOUBLE_EQ(page->grpNotes->memberAt(static_cast<int32_t>(1))->alpha, 0);

    down(PxKey::RIGHT);
    frames(1);
    EXPECT_EQ(stored(0, 0), 1) << "a press steps at once";
    EXPECT_NEAR(page->shaderArray[0]->hue, 1.0 / 360, 1e-12);
    frames(28);  // just under half a second held
    EXPECT_EQ(stored(0, 0), 1);
    // 1 + 28 + 91 frames make two seconds. Less the half-second wait that is 1.5 × 90 = 135, plus
    // the first step: 136.
    frames(91);  // two seconds held in all: 1.5 s at 90 a second
    EXPECT_NEAR(stored(0, 0), 136, 4);
    EXPECT_EQ(cell(*page, 0, 0).text, std::to_string(stored(0, 0)));
    frames(60);
    EXPECT_EQ(stored(0, 0), 180);
    // The running value is clamped too, or the number would stay at the limit for a while after
    // the direction changes.
    EXPECT_LE(page->curValue, 180.5);
    EXPECT_NEAR(page->shaderArray[0]->hue, 0.5, 1e-12);
    up(PxKey::RIGHT);
    frames(1);
    EXPECT_DOUBLE_EQ(page->holdTime, 0);
    tap(PxKey::RIGHT);
    EXPECT_EQ(stored(0, 0), 180) << "held at the limit it stays there";

    // RESET in edit mode zeroes the edited number only.
    ClientPrefs::arrowHSV->at(0).asArray()->at(2) = rt::Dynamic(int32_t(40));
    tap(PxKey::R);
    EXPECT_EQ(stored(0, 0), 0);
    EXPECT_EQ(stored(0, 2), 40);

    // Saturation climbs at 50 a second and stops at -100.
    tap(PxKey::ENTER);
    ASSERT_FALSE(page->changingNote);
    tap(PxKey::RIGHT);
    ASSERT_EQ(NotesSubState::typeSelected, 1);
    tap(PxKey::ENTER);
    down(PxKey::LEFT);
    // Half a second of waiting and one of climbing: -1 - 50 = -51.
    frames(30 + 60);
    EXPECT_NEAR(stored(0, 1), -1 - 50, 3);
    frames(120);
    up(PxKey::LEFT);
    frames(1);
    EXPECT_EQ(stored(0, 1), -100);
    EXPECT_NEAR(page->shaderArray[0]->saturation, -1, 1e-12);
}

TEST_F(NotesPage, NumbersCentreOnTheirPlaceAndRowResetZeroesTheLane) {
    auto page = openPage<NotesSubState>();
    tap(PxKey::ENTER);
    for (int i = 0; i < 5; ++i) tap(PxKey::LEFT);
    ASSERT_EQ(stored(0, 0), -5);
    const Alphabet& number = cell(*page, 0, 0);
    EXPECT_EQ(number.text, "-5");
    const double negative = number.offset->x;
    // Glyphs are 40 wide: two of them give (80 - 40) / 2 = 20, and the minus adds 10. A larger
    // offset draws the text further left.
    EXPECT_DOUBLE_EQ(negative, (number.lettersArray.size() * 40.0 - 40) / 2 + 10);
    for (int i = 0; i < 10; ++i) tap(PxKey::RIGHT);
    ASSERT_EQ(stored(0, 0), 5);
    EXPECT_DOUBLE_EQ(number.offset->x, (number.lettersArray.size() * 40.0 - 40) / 2);
    EXPECT_LT(number.offset->x, negative) << "a minus sign moves the number further left";

    tap(PxKey::ESCAPE);
    ASSERT_FALSE(page->changingNote);
    ClientPrefs::arrowHSV->at(0).asArray()->at(1) = rt::Dynamic(int32_t(-30));
    ClientPrefs::arrowHSV->at(1).asArray()->at(0) = rt::Dynamic(int32_t(12));
    // Outside edit mode R clears the whole lane, here 5 and -30, and refreshes its shader and
    // text.
    tap(PxKey::R);
    EXPECT_EQ(rt::Dynamic(ClientPrefs::arrowHSV->at(0)).toString(), "[0,0,0]");
    EXPECT_EQ(stored(1, 0), 12) << "other lanes keep theirs";
    EXPECT_DOUBLE_EQ(page->shaderArray[0]->hue, 0);
    EXPECT_EQ(cell(*page, 0, 0).text, "0");
}

TEST_F(NotesPage, ColoursAreSavedWhenThePageClosesAndComeBackAfterARestart) {
    // Set before the page opens, since the page builds its numbers and shaders from the stored
    // values: -90 / 360 = -0.25.
    ClientPrefs::arrowHSV->at(3).asArray()->at(0) = rt::Dynamic(int32_t(-90));
    auto page = openPage<NotesSubState>();
    EXPECT_EQ(cell(*page, 3, 0).text, "-90") << "the page shows the stored numbers";
    EXPECT_NEAR(page->shaderArray[3]->hue, -0.25, 1e-12);
    tap(PxKey::DOWN);
    tap(PxKey::RIGHT);
    tap(PxKey::RIGHT);
    tap(PxKey::ENTER);
    for (int i = 0; i < 3; ++i) tap(PxKey::RIGHT);
    // Leaves edit mode, so that BACKSPACE closes the page.
    tap(PxKey::ENTER);
    ASSERT_EQ(stored(1, 2), 3);
    tap(PxKey::BACKSPACE);
    EXPECT_FALSE(current<OptionsState>()->subState);

    restart();
    EXPECT_EQ(stored(1, 2), 3);
    EXPECT_EQ(stored(3, 0), -90);
}

}  // namespace
