/*
 * Builds option rows over the game's settings and checks what the row keeps itself and what it
 * passes on. A row names its setting by text: getValue and setValue go straight to that
 * ClientPrefs field, while kind, range, default and current choice stay in the row. The
 * constructor derives these from the kind name and, for a string row, from the setting's present
 * value, so tests set the preference first where the starting state depends on it.
 */
#include "tests/source/GameTestSupport.h"

#include "source/input/ClientPrefs.h"
#include "source/options/Option.h"

#include <gtest/gtest.h>

namespace {

using OptionRecord = gametest::GameTest;

TEST_F(OptionRecord, KindNamesNormaliseOnReadAndAreStoredBack) {
    // Case and outer blanks do not count, so "  INTEGER " reads as "int"; an unknown or empty kind
    // becomes "bool". The getter runs before the field is compared, so the second check sees what
    // a read leaves behind.
    const std::pair<const char*, const char*> cases[] = {
        {"  INTEGER ", "int"}, {"Fl", "float"}, {"str", "string"}, {"percent", "percent"},
        {"Int", "int"},        {"float", "float"}, {"slider", "bool"}, {"", "bool"},
    };
    for (const auto& [given, expected] : cases) {
        Option o("Row", "", "ratingOffset", given, int32_t(0));
        EXPECT_EQ(o.get_type(), expected) << given;
        EXPECT_EQ(o.type, expected) << given;
    }
}

TEST_F(OptionRecord, PercentKindSetsItsRangeAndPageAssignmentsWin) {
    Option o("Bar", "", "healthBarAlpha", "percent");
    EXPECT_EQ(o.displayFormat, "%v%");
    EXPECT_DOUBLE_EQ(o.changeValue.toNumber(), 0.01);
    EXPECT_DOUBLE_EQ(o.minValue.toNumber(), 0);
    EXPECT_DOUBLE_EQ(o.maxValue.toNumber(), 1);
    EXPECT_DOUBLE_EQ(o.scrollSpeed, 0.5);
    EXPECT_EQ(o.decimals, 2);
    // With no default given, a percent row takes the integer 1, equal to its maximum.
    EXPECT_TRUE(o.defaultValue.isInt());
    EXPECT_EQ(o.defaultValue.asInt(), 1);
    o.changeValue = 0.1;
    o.decimals = 1;
    EXPECT_DOUBLE_EQ(o.changeValue.toNumber(), 0.1);

    Option plain("Offset", "", "ratingOffset", "int");
    EXPECT_EQ(plain.displayFormat, "%v");
    EXPECT_TRUE(plain.minValue.isNull());
    EXPECT_TRUE(plain.maxValue.isNull());
    EXPECT_EQ(plain.changeValue.toNumber(), 1);
    EXPECT_EQ(plain.defaultValue.asInt(), 0);
}

TEST_F(OptionRecord, ValueLivesInTheSettingsOnly) {
    ClientPrefs::downScroll = false;
    Option o("Downscroll", "", "downScroll", "bool", true);
    // A setting that holds a value keeps it; the default is only what reset writes.
    EXPECT_FALSE(ClientPrefs::downScroll);
    EXPECT_TRUE(o.defaultValue.asBool());
    o.setValue(true);
    EXPECT_TRUE(ClientPrefs::downScroll);
    ClientPrefs::downScroll = false;
    EXPECT_FALSE(o.getValue().asBool());

    Option frames("Safe", "", "safeFrames", "float", int32_t(10));
    // The kind decides what is stored, not the integer default 10: 9.9 must not be cut to 9.
    frames.setValue(9.9);
    EXPECT_DOUBLE_EQ(ClientPrefs::safeFrames, 9.9);
}

TEST_F(OptionRecord, StringKindStartsOnTheCurrentChoiceOrTheFirst) {
    ClientPrefs::timeBarType = "Song Name";
    Option known("Bar", "", "timeBarType", "string", rt::Dynamic(), {"Time Left", "Time Elapsed", "Song Name"});
    // "Song Name" is third, hence index 2, yet the default is still the first choice.
    EXPECT_EQ(known.curOption, 2);
    EXPECT_EQ(known.defaultValue.asString(), "Time Left");
    ClientPrefs::timeBarType = "Elsewhere";
    Option unknown("Bar", "", "timeBarType", "string", rt::Dynamic(), {"Time Left", "Time Elapsed"});
    EXPECT_EQ(unknown.curOption, 0);
}

TEST_F(OptionRecord, ChangeRunsOnlyTheHookAndTextNeedsAChild) {
    int calls = 0;
    Option o("Offset", "", "ratingOffset", "int", int32_t(0));
    // No hook is set yet, so this call must simply do nothing.
    o.change();
    o.onChange = [&calls] { ++calls; };
    o.setValue(int32_t(5));
    EXPECT_EQ(calls, 0);
    o.change();
    EXPECT_EQ(calls, 1);
    o.set_text(std::string("12"));
    EXPECT_TRUE(o.get_text().isNull());
}

TEST_F(OptionRecord, UnknownSettingOrWrongValueIsTracedAndWritesNothing) {
    Option ghost("Ghost", "", "noSuchSetting", "int", int32_t(3));
    EXPECT_TRUE(ghost.getValue().isNull());
    EXPECT_TRUE(dir.traced({"noSuchSetting"}));
    ClientPrefs::framerate = 60;
    Option rate("Framerate", "", "framerate", "int", int32_t(60));
    // Text that is no number is refused, so the 60 set beforehand must survive.
    rate.setValue(std::string("fast"));
    EXPECT_EQ(ClientPrefs::framerate, 60);
    EXPECT_TRUE(dir.traced({"framerate", "fast"}));
}

}  // namespace
