// Typewriter text on a driven clock: characters per step, several per long frame, completion,
// waiting and erasing, skip keys, the cursor and word-wrap pre-breaking.
#include "engine/addons/text/PxTypeText.h"
#include "engine/addons/text/TypeSound.h"
#include "engine/system/PxAssets.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "platform/text/TextField.h"
#include "runtime/Str.h"

#include "tests/engine/GameLoopFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t KEY_SPACE = 32;

// Each test drives the text directly through update() with chosen seconds, so the result depends
// on the numbers passed and not on frame timing. The counters rise through callbacks and start at
// zero in each test, as gtest builds a new fixture every time.
class TypeTextTest : public gameloop::KeyboardGameFixture {
protected:
    // Sets a counting completeCallback on the text. Some tests hand start() a second counting
    // callback and still expect a total of one, so just one of the two may run per completion.
    std::shared_ptr<PxTypeText> typed(const std::string& text, int32_t width = 0) {
        auto t = std::make_shared<PxTypeText>(0, 0, width, text);
        t->completeCallback = rt::func([this] { ++completed; });
        return t;
    }
    // No game frame runs between these calls and the text's update, so the keyboard has to be
    // advanced by hand for the dispatched event to be taken in.
    void press(int code) {
        stage->dispatchKey(true, code, code, {}, false, false, false, false);
        keys->update();
    }
    void release(int code) {
        stage->dispatchKey(false, code, code, {}, false, false, false, false);
        keys->update();
    }
    int completed = 0, erased = 0;
};

TEST_F(TypeTextTest, OneCharacterPerStepAndSeveralPerLongFrame) {
    auto t = typed("Hello");
    t->start(std::nullopt, false, false, std::nullopt, rt::func([this] { ++completed; }));
    EXPECT_EQ(t->text, "");
    // With the default delay of 0.05, time left over is carried on. 0.03 types nothing, 0.06 types
    // H and leaves 0.01, 0.13 types two and leaves 0.03, 0.07 types one and leaves 0.02, and 0.07
    // types the last.
    const struct {
        double elapsed;
        const char* shown;
    } frames[] = {{0.03, ""}, {0.03, "H"}, {0.12, "Hel"}, {0.04, "Hell"}, {0.05, "Hello"}};
    for (const auto& f : frames) {
        t->update(f.elapsed);
        EXPECT_EQ(t->text, f.shown) << "after " << f.elapsed;
    }
    EXPECT_EQ(completed, 1);
    t->update(1.0);
    EXPECT_EQ(completed, 1) << "completion runs once";
}

TEST_F(TypeTextTest, LongFrameKeepsTheRemainder) {
    auto t = typed("abcde");
    t->start();
    t->update(0.12);
    EXPECT_EQ(t->text, "ab");
    // Two characters use 0.10 of the 0.12, and the rest stays in the timer. Adding 0.04 makes
    // 0.06, enough for the third character, which would not appear if the remainder were dropped.
    EXPECT_NEAR(t->_timer, 0.02, 1e-9);
    t->update(0.04);
    EXPECT_EQ(t->text, "abc");
}

TEST_F(TypeTextTest, AutoEraseWaitsThenErases) {
    auto t = typed("abc");
    t->eraseCallback = rt::func([this] { ++erased; });
    t->start(0.1, false, true, std::nullopt, rt::func([this] { ++completed; }));
    t->eraseDelay = 0.1;
    t->update(0.35);
    EXPECT_EQ(t->text, "abc");
    EXPECT_TRUE(t->_waiting);
    t->update(0.9);
    EXPECT_TRUE(t->_waiting);
    // This frame's 0.15 covers one erase step of 0.1 and leaves 0.05. The next 0.06 brings that to
    // 0.11 for the second step, and the last 0.1 again gives 0.11 for the third.
    t->update(0.15);  // the wait ends on this frame, whose time already counts toward erasing
    EXPECT_TRUE(t->_erasing);
    EXPECT_EQ(t->text, "ab");
    t->update(0.06);
    EXPECT_EQ(t->text, "a");
    // One character is still shown, so the erase callback must not have run yet; it comes with the
    // step that empties the text.
    EXPECT_EQ(erased, 0);
    t->update(0.1);
    EXPECT_EQ(t->text, "");
    EXPECT_EQ(erased, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TypeTextTest, WaitTimeZeroErasesAtCompletion) {
    auto t = typed("ab");
    t->waitTime = 0;
    t->start(0.05, false, true);
    // Exactly two steps of 0.05, so the text is complete with no time left over. Erasing is
    // switched on in the same frame without passing through the waiting state, and nothing has
    // been removed yet.
    t->update(0.1);
    EXPECT_EQ(t->text, "ab");
    EXPECT_TRUE(t->_erasing);
    EXPECT_FALSE(t->_waiting);
}

TEST_F(TypeTextTest, ForceRestartAndContinue) {
    auto t = typed("abcdef");
    t->start();
    t->update(0.16);
    EXPECT_EQ(t->text, "abc");
    t->start();
    t->update(0.05);
    EXPECT_EQ(t->text, "abcd") << "a plain start continues";
    t->start(std::nullopt, true);
    t->update(0.05);
    EXPECT_EQ(t->text, "a") << "a forced start types from the first character";
}

TEST_F(TypeTextTest, SkipKeysFinishTypingAndEmptyAWait) {
    auto t = typed("skip me");
    t->eraseCallback = rt::func([this] { ++erased; });
    t->start(std::nullopt, false, true, std::vector<int32_t>{KEY_SPACE}, rt::func([this] { ++completed; }));
    t->update(0.05);
    press(KEY_SPACE);
    // A frame of zero length cannot type anything by itself, so the full text can come from the
    // skip key alone.
    t->update(0.0);
    EXPECT_EQ(t->text, "skip me");
    EXPECT_EQ(completed, 1) << "completes on the frame of the skip";
    // The key must go up before it can count as a new press for the second skip, the one made
    // during the wait.
    release(KEY_SPACE);
    t->update(0.1);
    EXPECT_TRUE(t->_waiting);
    press(KEY_SPACE);
    t->update(0.0);
    EXPECT_EQ(t->text, "");
    EXPECT_FALSE(t->_waiting);
    EXPECT_FALSE(t->_erasing);
    // Skipping the wait empties the text at once instead of erasing step by step, and the erase
    // callback is not run for it.
    EXPECT_EQ(erased, 0);
}

TEST_F(TypeTextTest, CursorBlinksAfterTheTypedPart) {
    auto t = typed("ab\ncd");
    t->showCursor = true;
    t->start(1.0);
    t->update(0.2);
    EXPECT_EQ(t->text, "");
    t->update(0.1);
    EXPECT_EQ(t->text, "|") << "second half of the period";
    t->update(0.25);  // still shown, then the period starts over
    EXPECT_EQ(t->text, "|");
    t->update(0.1);
    EXPECT_EQ(t->text, "");
    t->update(0.4);  // one second in: "a" is typed
    EXPECT_EQ(t->text, "a|");
    // Puts the typed part right before the line break and the blink timer in its visible half. The
    // cursor would show at this moment, so only the line break can be hiding it.
    t->_length = 2;
    t->_cursorTimer = 0.3;
    t->update(0);
    EXPECT_EQ(t->text, "ab") << "no cursor before a line break";
}

TEST_F(TypeTextTest, StartedByName) {
    auto t = typed("xy");
    rt::callMethod(rt::Dynamic(t), "start", {});
    EXPECT_TRUE(t->_typing);
    t->update(0.05);
    EXPECT_EQ(t->text, "x");
    const rt::Dynamic args[] = {rt::Dynamic(0.5)};
    rt::callMethod(rt::Dynamic(t), "setTypingVariation", args);
    EXPECT_EQ(t->_typeVarPercent, 0.5);
    EXPECT_TRUE(t->_typingVariation);
}

TEST_F(TypeTextTest, EmptyTextNeverCompletesAndVariationClamps) {
    auto t = typed("");
    t->start();
    // One second in total, time for twenty characters, yet an empty text has no last character
    // whose typing could complete it.
    for (int i = 0; i < 10; ++i) t->update(0.1);
    EXPECT_EQ(completed, 0);
    t->setTypingVariation(2);
    EXPECT_EQ(t->_typeVarPercent, 1);
    t->setTypingVariation(-1, true);
    EXPECT_EQ(t->_typeVarPercent, 0);
    EXPECT_TRUE(t->_typingVariation);
    auto zero = typed("abc");
    zero->start(0.0);
    zero->update(0.016);
    EXPECT_EQ(zero->text, "abc") << "no delay shows the whole text at once";
}

TEST_F(TypeTextTest, PreBreaksWhereWrappingWould) {
    auto t = typed("aaaa bbbb cccc dddd eeee ffff", 70);
    // Lets the text field wrap the whole text first, which gives the line count that the inserted
    // breaks must reproduce.
    t->set_text("aaaa bbbb cccc dddd eeee ffff");
    const int wrapped = t->textField->numLines();
    ASSERT_GT(wrapped, 1);
    t->set_text("");
    t->start();
    const auto lines = rt::str::split(t->_finalText, "\n");
    EXPECT_EQ(int(lines.size()), wrapped);
    // While typing, only the inserted breaks start lines: no half-typed word wraps and jumps.
    for (int i = 0; i < 40; ++i) {
        // Forty steps of one character each are more than the 29 characters and their breaks need,
        // so the loop ends with the full text shown.
        t->update(0.05);
        // Splitting yields one piece more than there are line breaks, so this number is the count
        // of lines and can be compared with numLines() directly.
        const int breaks = int(rt::str::split(t->text, "\n").size());
        EXPECT_EQ(t->textField->numLines(), breaks) << "shown: " << t->text;
    }
    EXPECT_EQ(t->text, t->_finalText);
}

}  // namespace

namespace {

TEST_F(TypeTextTest, BuiltInClickLoadsOnceAndPlaysPerStep) {
    // The click is made with the engine's other sounds in the built content tree.
    platform::Assets::registerLibrary("default", std::make_shared<platform::AssetLibrary>("default", KELVOR_CONTENT_ROOT));
    PxAssets::registerEngineAssets();
    TypeSound click;
    EXPECT_GT(click.get_length(), 30.0);
    EXPECT_LT(click.get_length(), 100.0);
    ASSERT_TRUE(PxG::sound);
    auto t = typed("abc");
    t->useDefaultSound = true;
    t->start();
    ASSERT_TRUE(t->_sound);
    auto first = t->_sound;
    t->erase();
    t->start();
    EXPECT_EQ(t->_sound, first) << "starting again reuses the loaded click";
    t->update(0.05);
    EXPECT_TRUE(t->_sound->get_playing());
    // The library registration is static and would otherwise still be there for tests that expect
    // no assets.
    platform::Assets::reset();
}

}  // namespace
