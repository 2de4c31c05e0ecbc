/*
 * Works the key binding page the way a player does, by tapping keys over the options screen, and
 * checks the selection, the texts and the stored binds. A tap is one frame down and one frame up,
 * so ENTER is released before the next key is offered for binding. New binds go into ClientPrefs
 * at once, but the player's controls take them when the page is left, and a restart shows that
 * they were saved. The selected row and column are static and outlive the page; the fixture resets
 * them between tests.
 */
#include "tests/source/options/OptionsFixture.h"

#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/input/Device.h"
#include "source/input/InputFormatter.h"
#include "source/input/PlayerSettings.h"
#include "source/screens/Alphabet.h"
#include "source/screens/AttachedText.h"

#include <gtest/gtest.h>

namespace {

using ControlsPage = optionstest::OptionsTest;

// The list holds the primary key first and the alternate second, with NONE for an empty place.
std::vector<int32_t> keys(const char* action) { return ClientPrefs::keysOf(action); }

TEST_F(ControlsPage, FirstOpeningSelectsLeftAndRowKeysSkipHeadersAndBlanks) {
    auto page = openPage<ControlsSubState>();
    // There are more rows than key texts, because headers, blanks and the reset row have none.
    // Text 0 therefore belongs to row 1, and the last text, 16, to row 24.
    ASSERT_EQ(page->optionShit.size(), 27u);
    ASSERT_EQ(page->grpInputs.size(), 17u);
    ASSERT_EQ(page->grpInputsAlt.size(), 17u);
    // The fixture sets the selection to -1, and opening the page moves it on to the first row that
    // can be chosen; row 0 is a header.
    EXPECT_EQ(ControlsSubState::curSelected, 1);
    EXPECT_FALSE(ControlsSubState::curAlt);
    EXPECT_EQ(page->grpInputs[0]->text, "A");
    EXPECT_EQ(page->grpInputsAlt[0]->text, InputFormatter::getKeyName(PxKey::LEFT));
    EXPECT_EQ(page->grpInputsAlt[8]->text, "---") << "reset has no alternate key";
    EXPECT_DOUBLE_EQ(page->grpInputs[0]->alpha, 1);
    EXPECT_DOUBLE_EQ(page->grpInputsAlt[0]->alpha, 0.6);
    EXPECT_DOUBLE_EQ(page->grpOptions->memberAt(static_cast<int32_t>(0))->alpha, 1) << "headers are never dimmed";
    EXPECT_DOUBLE_EQ(page->grpOptions->memberAt(static_cast<int32_t>(2))->alpha, 0.6);

    struct Step {
        int key;
        int32_t row;
    };
    // UP from row 1 wraps to the reset row, 26. DOWN from 4 lands on 7, past the blank and the
    // header between, and UP from 26 lands on 24.
    const Step steps[] = {{PxKey::UP, 26},   {PxKey::DOWN, 1},  {PxKey::DOWN, 2},  {PxKey::DOWN, 3},
                          {PxKey::DOWN, 4},  {PxKey::DOWN, 7},  {PxKey::UP, 4},    {PxKey::UP, 3},
                          {PxKey::UP, 2},    {PxKey::UP, 1},    {PxKey::UP, 26},   {PxKey::UP, 24}};
    for (const Step& s : steps) {
        tap(s.key);
        EXPECT_EQ(ControlsSubState::curSelected, s.row);
        // The target is relative to the selection, so the chosen row is at 0.
        EXPECT_DOUBLE_EQ(page->grpOptions->memberAt(s.row)->targetY, 0);
    }
    // The debug key's texts are the last of each column.
    EXPECT_EQ(page->getInputTextNum(), 16);
    EXPECT_DOUBLE_EQ(page->grpInputs[16]->alpha, 1);
    tap(PxKey::RIGHT);
    EXPECT_TRUE(ControlsSubState::curAlt);
    EXPECT_DOUBLE_EQ(page->grpInputs[16]->alpha, 0.6);
    EXPECT_DOUBLE_EQ(page->grpInputsAlt[16]->alpha, 1);

    // Closing and opening again keeps the row and the column.
    tap(PxKey::BACKSPACE);
    ASSERT_FALSE(current<OptionsState>()->subState);
    auto again = std::make_shared<ControlsSubState>();
    current<OptionsState>()->openSubState(again);
    frames(6);
    EXPECT_EQ(ControlsSubState::curSelected, 24);
    EXPECT_TRUE(ControlsSubState::curAlt);
    EXPECT_DOUBLE_EQ(again->grpInputsAlt[16]->alpha, 1);
}

TEST_F(ControlsPage, AcceptWaitsForTheNextKeyAndAnActionNeverHoldsOneKeyTwice) {
    auto page = openPage<ControlsSubState>();
    // The selection is on row 1 in the primary column, so this starts the wait for the first key
    // of note_left.
    tap(PxKey::ENTER);
    ASSERT_TRUE(page->rebindingKey);
    EXPECT_DOUBLE_EQ(page->grpInputs[0]->alpha, 0) << "the key being replaced is hidden";
    // The alternate key of the same action: the alternate column gives it up.
    tap(PxKey::LEFT);
    EXPECT_FALSE(page->rebindingKey);
    EXPECT_EQ(keys("note_left"), (std::vector<int32_t>{PxKey::LEFT, PxKey::NONE}));
    EXPECT_EQ(page->grpInputs[0]->text, InputFormatter::getKeyName(PxKey::LEFT));
    EXPECT_EQ(page->grpInputsAlt[0]->text, "---");
    EXPECT_TRUE(dir.traced({"Reloaded keys: ", "note_left"}));
    EXPECT_EQ(ControlsSubState::curSelected, 1) << "the key bound is not read as navigation";

    // A key another action uses: both keep it.
    tap(PxKey::DOWN);
    tap(PxKey::ENTER);
    tap(PxKey::D);
    EXPECT_EQ(keys("note_down"), (std::vector<int32_t>{PxKey::D, PxKey::DOWN}));
    EXPECT_EQ(keys("note_right"), (std::vector<int32_t>{PxKey::D, PxKey::RIGHT}));

    // The BACK key while waiting is bound; the page stays open.
    tap(PxKey::RIGHT);
    tap(PxKey::ENTER);
    tap(PxKey::ESCAPE);
    EXPECT_EQ(keys("note_down"), (std::vector<int32_t>{PxKey::D, PxKey::ESCAPE}));
    EXPECT_EQ(current<OptionsState>()->subState, page);

    // New menu keys do not move this page until it is left.
    for (int i = 0; i < 6; ++i) tap(PxKey::DOWN);
    ASSERT_EQ(ControlsSubState::curSelected, 10);
    tap(PxKey::ENTER);
    tap(PxKey::K);
    ASSERT_EQ(keys("ui_right"), (std::vector<int32_t>{PxKey::D, PxKey::K}));
    ASSERT_TRUE(ControlsSubState::curAlt);
    // If K were read as RIGHT, the column would flip back to the primary one.
    tap(PxKey::K);
    EXPECT_TRUE(ControlsSubState::curAlt) << "K is not this page's RIGHT before the controls are reloaded";

    // BACK applies the bindings to the player's controls and the options screen saves them.
    tap(PxKey::BACKSPACE);
    EXPECT_FALSE(current<OptionsState>()->subState);
    // The empty alternate place is dropped on the way to the controls, so one key is left.
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::NOTE_LEFT, Device::Keys()),
              std::vector<int32_t>{PxKey::LEFT});
    restart();
    EXPECT_EQ(keys("note_left"), (std::vector<int32_t>{PxKey::LEFT, PxKey::NONE}));
    EXPECT_EQ(keys("note_down"), (std::vector<int32_t>{PxKey::D, PxKey::ESCAPE}));
    EXPECT_EQ(keys("ui_right"), (std::vector<int32_t>{PxKey::D, PxKey::K}));
}

TEST_F(ControlsPage, WithoutAKeyTheWaitEndsAfterFiveSecondsOfTheDrivenClock) {
    auto page = openPage<ControlsSubState>();
    tap(PxKey::ENTER);
    ASSERT_TRUE(page->rebindingKey);
    // One update a frame at 60 a second: the wait ends in the first update past five seconds.
    int updates = 0;
    while (page->rebindingKey && updates < 400) frames(1), ++updates;
    EXPECT_FALSE(page->rebindingKey);
    // The release frame of the ENTER tap lies before the count starts. The bounds leave one update
    // either way of 300: 299 to 301.
    EXPECT_GE(updates, 5 * 60 - 1);
    EXPECT_LE(updates, 5 * 60 + 1);
    EXPECT_DOUBLE_EQ(page->bindingTime, 0);
    EXPECT_DOUBLE_EQ(page->grpInputs[0]->alpha, 1) << "the hidden key shows again";
    EXPECT_EQ(keys("note_left"), (std::vector<int32_t>{PxKey::A, PxKey::LEFT}));
    // Browsing again: the next key moves the selection instead of binding.
    tap(PxKey::DOWN);
    EXPECT_EQ(ControlsSubState::curSelected, 2);
    EXPECT_EQ(keys("note_left"), (std::vector<int32_t>{PxKey::A, PxKey::LEFT}));
}

TEST_F(ControlsPage, ResetRestoresTheDefaultsEveryTimeWhateverWasBoundBetween) {
    ClientPrefs::loadDefaultKeys();
    // The defaults are kept as text before anything is bound, so a later change to the map itself
    // would show up against it.
    const std::string defaults = ClientPrefs::defaultKeys->toString();
    auto page = openPage<ControlsSubState>();
    // The second round matters: if a reset handed out the default arrays themselves, binding K now
    // would write into the defaults and the next reset would restore K.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tap(PxKey::ENTER);
        tap(round == 0 ? PxKey::J : PxKey::K);
        ASSERT_NE(keys("note_left").at(0), PxKey::A);
        tap(PxKey::UP);
        ASSERT_EQ(ControlsSubState::curSelected, 26);
        tap(PxKey::LEFT);
        EXPECT_TRUE(ControlsSubState::curAlt) << "left and right only flip the column here";
        // The second LEFT returns to the primary column, so the next round again replaces the
        // first key.
        tap(PxKey::LEFT);
        tap(PxKey::ENTER);
        EXPECT_FALSE(page->rebindingKey) << "the reset row never waits for a key";
        EXPECT_EQ(ClientPrefs::keyBinds->toString(), defaults);
        EXPECT_EQ(ClientPrefs::defaultKeys->toString(), defaults);
        // The contents were just found equal, so this compares the array objects: the binds must
        // hold copies, not the defaults' own arrays.
        EXPECT_NE(ClientPrefs::keyBinds->get("note_left").asArray(), ClientPrefs::defaultKeys->get("note_left").asArray());
        EXPECT_EQ(page->grpInputs[0]->text, "A");
        EXPECT_EQ(ControlsSubState::curSelected, 26);
        tap(PxKey::DOWN);
        ASSERT_EQ(ControlsSubState::curSelected, 1);
    }
}

}  // namespace
