/*
 * Opens the gameplay modifier menu over free play and checks its rows, limits, key repeat, reset
 * and saving. Key taps go through the stage to the menu, which writes to
 * ClientPrefs::gameplaySettings, and the tests compare that map with the text or check box shown
 * on the row. Values a test wants to start from are put into the map before the menu is opened.
 * Changes take effect in the map at once, but they reach the save when the menu is closed with
 * BACK.
 */
#include "tests/source/options/OptionsFixture.h"

#include "engine/PxG.h"
#include "source/input/ClientPrefs.h"
#include "source/options/GameplayChangersSubstate.h"
#include "source/screens/Alphabet.h"
#include "source/screens/AttachedText.h"
#include "source/screens/CheckboxThingie.h"
#include "source/screens/FreeplayState.h"

#include <gtest/gtest.h>

namespace {

struct ModifierMenu : optionstest::OptionsTest {
    // The menu as free play opens it with CONTROL, past its first five updates unless told otherwise.
    std::shared_ptr<GameplayChangersSubstate> openOverFreeplay(int settle = 6) {
        start<FreeplayState>();
        seconds(1.3);
        tap(PxKey::CONTROL);
        // The result is null if the key opened nothing or something else, so callers check it
        // before use.
        auto menu = std::dynamic_pointer_cast<GameplayChangersSubstate>(current<FreeplayState>()->subState);
        if (menu) frames(settle);
        return menu;
    }
    void tap(int code) { down(code), frames(1), up(code), frames(1); }
    static double setting(const char* key) { return ClientPrefs::gameplaySettings->get(key).toNumber(); }
    static bool flag(const char* key) { return ClientPrefs::gameplaySettings->get(key).isTruthy(); }
    static std::string valueText(const GameplayChangersSubstate& m, int row) { return m.optionsArray[row]->get_text().toString(); }
    // Boxes are found by ID, which equals the row number, not by their place in the group, since
    // half the rows have none. A missing box is reported as a failure, so the false returned
    // cannot pass as an unchecked one.
    bool boxChecked(const GameplayChangersSubstate& m, int row) {
        for (const auto& member : *m.checkboxGroup->members) {
            auto box = std::dynamic_pointer_cast<CheckboxThingie>(member);
            if (box && box->ID == row) return box->get_daValue();
        }
        ADD_FAILURE() << "no check box for row " << row;
        return false;
    }
};

TEST_F(ModifierMenu, ControlInFreeplayOpensSixRowsOnTheFirstShowingTheStoredValues) {
    ClientPrefs::gameplaySettings->set("healthloss", 2.5);
    ClientPrefs::gameplaySettings->set("practice", true);
    auto menu = openOverFreeplay(0);
    ASSERT_TRUE(menu);
    const char* names[] = {"Scroll Speed", "Health Gain Multiplier", "Health Loss Multiplier", "Instakill on Miss", "Practice Mode", "Botplay"};
    ASSERT_EQ(menu->optionsArray.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(menu->optionsArray[i]->name, names[i]);
    EXPECT_EQ(menu->curSelected, 0);
    // The six rows split into three numbers with a value text and three switches with a check box.
    EXPECT_EQ(menu->grpTexts->members->size(), 3u);
    EXPECT_EQ(menu->checkboxGroup->members->size(), 3u);
    EXPECT_EQ(valueText(*menu, 0), "1X");
    EXPECT_EQ(valueText(*menu, 2), "2.5X");
    EXPECT_TRUE(boxChecked(*menu, 4));
    EXPECT_FALSE(boxChecked(*menu, 5));
    auto label = [&](int row) { return std::dynamic_pointer_cast<Alphabet>(menu->grpOptions->members->at(row)); };
    ASSERT_TRUE(label(0) && label(1));
    EXPECT_DOUBLE_EQ(label(0)->alpha, 1);
    EXPECT_DOUBLE_EQ(label(1)->alpha, 0.6);

    // The key that opened it is still settling: RIGHT does nothing yet, UP moves at once and wraps.
    tap(PxKey::RIGHT);
    EXPECT_DOUBLE_EQ(setting("scrollspeed"), 1);
    tap(PxKey::UP);
    EXPECT_EQ(menu->curOption->name, "Botplay");
    tap(PxKey::DOWN);
    frames(4);
    tap(PxKey::RIGHT);
    EXPECT_NEAR(setting("scrollspeed"), 1.1, 1e-9);
    EXPECT_EQ(valueText(*menu, 0), "1.1X");
}

TEST_F(ModifierMenu, StepsStopAtEachRowsLimits) {
    struct Case {
        int row;
        const char* key;
        double start;
        int keyCode;
        int presses;
        double end;
        const char* text;
    };
    // More presses are made than the range allows: 2.9 goes to 3 and stays there, 0.7 goes 0.6,
    // 0.5 and stays. Health gain may fall to 0, while the other two stop at 0.5. The text shows a
    // whole number without decimals, 3X.
    const Case cases[] = {
        {0, "scrollspeed", 2.9, PxKey::RIGHT, 3, 3, "3X"},
        {0, "scrollspeed", 0.7, PxKey::LEFT, 5, 0.5, "0.5X"},
        {1, "healthgain", 0.2, PxKey::LEFT, 4, 0, "0X"},
        {1, "healthgain", 4.9, PxKey::RIGHT, 2, 5, "5X"},
        {2, "healthloss", 0.7, PxKey::LEFT, 4, 0.5, "0.5X"},
    };
    for (const Case& c : cases) {
        ClientPrefs::gameplaySettings->set(c.key, c.start);
        auto menu = openOverFreeplay();
        ASSERT_TRUE(menu);
        // A newly opened menu starts on row 0, so the number of DOWN taps equals the row.
        for (int i = 0; i < c.row; ++i) tap(PxKey::DOWN);
        for (int i = 0; i < c.presses; ++i) tap(c.keyCode);
        EXPECT_NEAR(setting(c.key), c.end, 1e-9) << c.key << " from " << c.start;
        EXPECT_EQ(valueText(*menu, c.row), c.text) << c.key << " from " << c.start;
    }
}

TEST_F(ModifierMenu, HeldRightRepeatsAtOneAndAHalfASecondAfterHalfASecond) {
    auto menu = openOverFreeplay();
    ASSERT_TRUE(menu);
    down(PxKey::RIGHT);
    frames(1);
    EXPECT_NEAR(setting("scrollspeed"), 1.1, 1e-9);
    // With the first frame this makes 29 updates, just short of half a second at 60 a second, so
    // the press has counted once.
    frames(28);
    EXPECT_NEAR(setting("scrollspeed"), 1.1, 1e-9);
    frames(60);  // a second of repeat
    // One second at 1.5 a second on top of 1.1 gives 2.6; the tolerance allows about one step of
    // 0.1 either way. Another second would pass 4, so the value ends at the limit of 3.
    EXPECT_NEAR(setting("scrollspeed"), 2.6, 0.11);
    EXPECT_EQ(valueText(*menu, 0), menu->optionsArray[0]->getValue().toString() + "X");
    frames(60);
    EXPECT_DOUBLE_EQ(setting("scrollspeed"), 3);
    up(PxKey::RIGHT);
    frames(1);
    EXPECT_DOUBLE_EQ(menu->holdTime, 0);
}

TEST_F(ModifierMenu, AcceptFlipsASwitchAndResetRestoresEveryDefault) {
    auto menu = openOverFreeplay();
    ASSERT_TRUE(menu);
    tap(PxKey::RIGHT);
    tap(PxKey::DOWN);
    tap(PxKey::LEFT);
    // From row 1 three steps reach row 4, the practice switch.
    for (int i = 0; i < 3; ++i) tap(PxKey::DOWN);
    ASSERT_EQ(menu->curOption->name, "Practice Mode");
    tap(PxKey::ENTER);
    EXPECT_TRUE(flag("practice"));
    EXPECT_TRUE(boxChecked(*menu, 4));
    tap(PxKey::DOWN);
    tap(PxKey::ENTER);
    EXPECT_TRUE(flag("botplay"));
    tap(PxKey::ENTER);
    EXPECT_FALSE(flag("botplay"));
    // Botplay is switched on once more so that the reset has something to clear; the two checks
    // below make sure of the same for the numbers.
    tap(PxKey::ENTER);
    ASSERT_NE(setting("scrollspeed"), 1);
    ASSERT_NE(setting("healthgain"), 1);

    // The selection is on the last row, yet all six settings go back, so the reset is not tied to
    // the chosen row.
    tap(PxKey::R);
    for (const char* key : {"scrollspeed", "healthgain", "healthloss"}) EXPECT_DOUBLE_EQ(setting(key), 1) << key;
    for (const char* key : {"instakill", "practice", "botplay"}) EXPECT_FALSE(flag(key)) << key;
    EXPECT_EQ(valueText(*menu, 1), "1X");
    EXPECT_FALSE(boxChecked(*menu, 4));
    EXPECT_FALSE(boxChecked(*menu, 5));
}

TEST_F(ModifierMenu, BackClosesAndSavesAndTheValuesSurviveARestart) {
    auto menu = openOverFreeplay();
    ASSERT_TRUE(menu);
    tap(PxKey::RIGHT);
    // UP from the first row wraps to Botplay, the last.
    tap(PxKey::UP);
    tap(PxKey::ENTER);
    ASSERT_TRUE(flag("botplay"));
    // The save is read anew on each call, so the same helper serves before and after closing. It
    // gives null while the save has no such map.
    auto saved = [] {
        const rt::Dynamic map = PxG::save->data.asRecord()->get("gameplaySettings");
        return map.isObject() ? std::dynamic_pointer_cast<rt::StringMap>(map.asObject()) : nullptr;
    };
    EXPECT_FALSE(saved() && saved()->get("botplay").isTruthy()) << "nothing is saved before BACK";
    tap(PxKey::BACKSPACE);
    EXPECT_FALSE(current<FreeplayState>()->subState);
    ASSERT_TRUE(saved());
    EXPECT_TRUE(saved()->get("botplay").isTruthy());

    restart();
    EXPECT_TRUE(flag("botplay"));
    EXPECT_NEAR(setting("scrollspeed"), 1.1, 1e-9);
    // The values come back from disk, but the selection does not: the new menu starts on the first
    // row.
    auto again = openOverFreeplay();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->curSelected, 0);
    EXPECT_EQ(valueText(*again, 0), "1.1X");
    EXPECT_TRUE(boxChecked(*again, 5));
}

}  // namespace
