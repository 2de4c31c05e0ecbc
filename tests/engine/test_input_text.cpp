// The text field and its toolkit form, typed into through the stage's key events.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxInputText.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "platform/system/Clipboard.h"
#include "platform/text/TextField.h"
#include "runtime/Regex.h"

using namespace widgettest;

namespace {

// These are key codes, which key() takes apart from the typed character: KEY_A is 65 and is sent
// with 'a', which is 97.
constexpr int BACKSPACE = 8, TAB = 9, ENTER = 13, SHIFT = 16, ESC = 27, END = 35, HOME = 36, LEFT = 37, UP = 38,
              RIGHT = 39, DEL = 46, BACKSLASH = 220, KEY_A = 65, KEY_C = 67, KEY_V = 86, KEY_X = 88;

struct InputTextTest : WidgetFixture {
    void SetUp() override {
        WidgetFixture::SetUp();
        platform::Clipboard::setProcessOnly(true);
    }
    // The text is cleared while process-only mode is still on, so the clearing goes to the same
    // clipboard the test wrote to.
    void TearDown() override {
        platform::Clipboard::setText("");
        platform::Clipboard::setProcessOnly(false);
        WidgetFixture::TearDown();
    }
    // Each reported edit is stored as action and text, such as "input:aXbc". The callback holds
    // the fixture's this pointer, so the field must not report edits after the fixture is gone.
    std::shared_ptr<PxInputText> field(const std::string& text = "", double x = 10, double y = 10) {
        auto f = keep(std::make_shared<PxInputText>(x, y, 150, text));
        f->callback = [this](const std::string& t, const std::string& action) { edits.push_back(action + ":" + t); };
        return f;
    }
    // Swapping hands over the edits and empties the list, so the next check sees only what came
    // later.
    std::vector<std::string> takeEdits() {
        std::vector<std::string> out;
        out.swap(edits);
        return out;
    }
    std::vector<std::string> edits;
};

TEST_F(InputTextTest, KeysEditOnlyWhileFocused) {
    auto f = field("abc");
    type("x");
    EXPECT_EQ(f->text, "abc") << "no focus, no typing";
    f->set_hasFocus(true);
    EXPECT_EQ(f->caretIndex, 3) << "focus puts the caret at the end";
    f->set_caretIndex(1);
    type("X");
    EXPECT_EQ(f->text, "aXbc");
    EXPECT_EQ(f->caretIndex, 2);
    key(BACKSPACE);
    EXPECT_EQ(f->text, "abc");
    EXPECT_EQ(f->caretIndex, 1);
    key(DEL);
    EXPECT_EQ(f->text, "ac");
    EXPECT_EQ(f->caretIndex, 1);
    // At the start there is nothing before the caret to remove, at the end nothing after it, and
    // RIGHT stops at 2. None of these keys may report an edit.
    key(HOME);
    key(BACKSPACE);
    key(END);
    key(DEL);
    key(RIGHT);
    EXPECT_EQ(f->caretIndex, 2);
    key(LEFT);
    EXPECT_EQ(f->caretIndex, 1);
    key(ENTER);
    // These keys carry a printable character here and still must type nothing: the key code
    // decides.
    for (int ignored : {SHIFT, 17, ESC, BACKSLASH}) key(ignored, '\\');
    // The caret is at 1 and UP must leave it there, so the tab and the space go in between "a" and
    // "c".
    key(UP);
    key(TAB, '\t');
    key(32, ' ');
    EXPECT_EQ(f->text, "a\t c");
    EXPECT_EQ(takeEdits(), (std::vector<std::string>{"input:aXbc", "backspace:abc", "delete:ac", "enter:ac",
                                                     "input:a\tc", "input:a\t c"}))
        << "nothing reported at the ends";
    // The character '.' has the value 46, the same number as the key code DEL. Code and character
    // must therefore be kept apart, or a period would delete.
    key(190, '.');
    EXPECT_EQ(f->text, "a\t .c") << "the period key types a period, it is not Delete";
}

TEST_F(InputTextTest, FiltersCaseAndLength) {
    auto f = field("a1b2");
    f->set_filterMode(PxInputText::ONLY_NUMERIC);
    EXPECT_EQ(f->text, "12") << "the current text is filtered when the mode is set";
    f->set_filterMode(9);
    EXPECT_EQ(f->filterMode, PxInputText::ONLY_NUMERIC) << "a bad mode is refused";
    f->set_hasFocus(true);
    type("x3");
    EXPECT_EQ(f->text, "123");
    // The new mode filters the present text at once, and none of "123" is a letter.
    f->set_filterMode(PxInputText::ONLY_ALPHA);
    EXPECT_EQ(f->text, "");
    f->set_forceCase(PxInputText::UPPER_CASE);
    type("ab");
    EXPECT_EQ(f->text, "AB");
    f->set_maxLength(3);
    // Two of three places are taken, so "c" goes in as "C" and the other two are refused.
    type("cde");
    EXPECT_EQ(f->text, "ABC") << "one more, then refused";
    f->set_maxLength(2);
    EXPECT_EQ(f->text, "AB") << "a lower limit cuts the text";
    // A limit of 0 means no limit, which lets the text grow to five characters below. Case forcing
    // is switched off too, so the new letters stay small.
    f->set_maxLength(0);
    f->set_forceCase(PxInputText::ALL_CASES);
    // The pattern names what is removed, so "hello" loses its e and o. The capital A stays because
    // the pattern matches small letters only. Setting a pattern also switches the filter mode.
    f->set_customFilterPattern(std::make_shared<rt::Regex>("[aeiou]", "g"));
    EXPECT_EQ(f->filterMode, PxInputText::CUSTOM_FILTER);
    type("hello");
    EXPECT_EQ(f->text, "ABhll");
}

TEST_F(InputTextTest, ShiftSelectsAndTypingOrDeletingReplacesTheSelection) {
    auto f = field("hello world");
    f->set_hasFocus(true);
    // With Shift held the other end of the selection stays at 11 while the caret moves back to 8,
    // which selects the last three letters.
    key(LEFT, 0, true);
    key(LEFT, 0, true);
    key(LEFT, 0, true);
    EXPECT_EQ(f->selectedText(), "rld");
    key(BACKSPACE);
    EXPECT_EQ(f->text, "hello wo");
    EXPECT_EQ(f->caretIndex, 8);
    key(HOME, 0, true);
    EXPECT_EQ(f->selectedText(), "hello wo");
    type("J");
    EXPECT_EQ(f->text, "J");
    key(KEY_A, 'a', false, true);
    EXPECT_EQ(f->selectedText(), "J");
    // An arrow key without Shift drops the selection and leaves the caret at the end of the text.
    key(RIGHT);
    EXPECT_EQ(f->selectedText(), "");
    EXPECT_EQ(f->caretIndex, 1);
}

TEST_F(InputTextTest, CopyCutAndPasteThroughTheClipboard) {
    auto f = field("one two");
    f->set_filterMode(PxInputText::ONLY_ALPHA);
    f->set_hasFocus(true);
    EXPECT_EQ(f->text, "onetwo");
    // The filter has already removed the space, so "two" covers 3 to 6 and not 4 to 7.
    f->setSelection(3, 6);
    key(KEY_C, 'c', false, true);
    EXPECT_EQ(platform::Clipboard::getText(), "two");
    EXPECT_EQ(f->text, "onetwo") << "Ctrl+C types no letter";
    // Copying left the selection in place, so the cut works on the same three letters. It is
    // reported as a delete, while the copy reports nothing.
    key(KEY_X, 'x', false, true);
    EXPECT_EQ(f->text, "one");
    platform::Clipboard::setText("a1 b2\nc");
    f->set_caretIndex(0);
    // With no anchor left there is no selection for the paste to replace, so it inserts at 0 and
    // keeps "one".
    f->selectionAnchor = -1;
    key(KEY_V, 'v', false, true);
    EXPECT_EQ(f->text, "abcone") << "pasted text goes through the filter";
    EXPECT_EQ(f->caretIndex, 3);
    // Six characters are present, so the limit leaves room for one: of the pasted "abc" only "a"
    // goes in, at caret 3.
    f->set_maxLength(7);
    key(KEY_V, 'v', false, true);
    EXPECT_EQ(f->text, "abcaone") << "and is cut to the length limit";
    EXPECT_EQ(takeEdits(), (std::vector<std::string>{"delete:one", "input:abcone", "input:abcaone"}));
}

TEST_F(InputTextTest, PasswordModeMasksButKeepsTheText) {
    auto f = field("secret");
    EXPECT_FALSE(f->get_passwordMode());
    const double plainWidth = f->textField->textWidth();
    f->set_passwordMode(true);
    EXPECT_TRUE(f->textField->displayAsPassword());
    EXPECT_EQ(f->text, "secret");
    f->set_hasFocus(true);
    type("x");
    EXPECT_EQ(f->text, "secretx");
    // Both texts have six characters but very different letter widths, so equal widths show that
    // the mask is what gets measured.
    f->set_text("iiiiii");
    const double maskedNarrow = f->textField->textWidth();
    f->set_text("WWWWWW");
    EXPECT_DOUBLE_EQ(f->textField->textWidth(), maskedNarrow) << "every character shows as the same mask";
    (void)plainWidth;
}

TEST_F(InputTextTest, ClicksGiveAndTakeFocusAndPlaceTheCaret) {
    auto f = field("hello", 10, 10);
    int gained = 0, lost = 0;
    f->focusGained = [&] { ++gained; };
    f->focusLost = [&] { ++lost; };
    click(13, 15);
    EXPECT_TRUE(f->hasFocus);
    EXPECT_EQ(f->caretIndex, 5) << "the first click leaves the caret at the end";
    click(13, 15);
    EXPECT_EQ(f->caretIndex, 0) << "a click in a focused field places it";
    const auto b = f->getCharBoundaries(3);
    ASSERT_TRUE(b);
    // The boundaries are relative to the field, so its x of 10 is added. The point lies just left
    // of the middle of character 3, which puts the caret in front of it.
    click(10 + b->x + b->width / 2 - 2, 15);
    EXPECT_EQ(f->caretIndex, 3);
    b->put();
    click(400, 300);
    EXPECT_FALSE(f->hasFocus);
    // The clicks inside the focused field must not report a gain again, so each callback has run
    // once.
    EXPECT_EQ(std::make_pair(gained, lost), std::make_pair(1, 1));
}

TEST_F(InputTextTest, TheCaretBlinksWhileFocusedAndStopsWithTheField) {
    auto f = field("");
    f->set_hasFocus(true);
    EXPECT_TRUE(f->caret->visible);
    // The field is at (10, 10), so an empty field's caret sits 2 in from its corner on both axes.
    EXPECT_EQ(std::make_pair(f->caret->x, f->caret->y), std::make_pair(12.0, 12.0)) << "an empty field's caret";
    // The steps add up to 0.3, 0.6 and 1.1, and the caret is shown, hidden and shown again, as a
    // change every half second gives.
    step(0.3);
    EXPECT_TRUE(f->caret->visible);
    step(0.3);
    EXPECT_FALSE(f->caret->visible);
    step(0.5);
    EXPECT_TRUE(f->caret->visible);
    EXPECT_EQ(timers->timers().size(), 1u);
    f->destroy();
    EXPECT_TRUE(timers->timers().empty()) << "a destroyed field leaves no blink timer behind";
    // A blink timer left running would fire in this step on a destroyed field. The second destroy
    // must do no harm either.
    step(2);
    f->destroy();
}

TEST_F(InputTextTest, CaretIndexPastTheEnd) {
    auto f = field("abc");
    // The text has three characters. One place past its end is still accepted, while two past
    // gives -1.
    EXPECT_EQ(f->set_caretIndex(4), 4);
    EXPECT_EQ(f->set_caretIndex(5), -1);
    // The setter returns the value it was given, not the one it stored: lines is held at 1 or
    // more.
    EXPECT_EQ(f->set_lines(0), 0);
    EXPECT_EQ(f->lines, 1);
    auto clear = keep(std::make_shared<PxInputText>(0, 0, 100, std::string("x"), 8, 0xFF000000, 0));
    EXPECT_FALSE(clear->backgroundSprite);
    EXPECT_FALSE(clear->fieldBorderSprite);
    // The flag can be true while the sprite is null, so code that draws the background has to
    // check the sprite itself.
    clear->background = true;
    clear->calcFrame();
    EXPECT_FALSE(clear->backgroundSprite) << "a field made without background never gets one";
}

TEST_F(InputTextTest, TwoFocusedFieldsBothTakeKeysAndADestroyedOneNone) {
    auto a = field("");
    auto b = field("");
    a->set_hasFocus(true);
    // Giving focus to one field does not take it from the other, and hiding a field does not stop
    // its typing.
    b->set_hasFocus(true);
    b->visible = false;
    type("q");
    EXPECT_EQ(a->text, "q");
    EXPECT_EQ(b->text, "q");
    const auto listeners = stage->listenerCount("keyDown");
    // This runs inside the key dispatch, while the listener of b is still waiting for its turn
    // behind that of a.
    a->callback = [&](const std::string&, const std::string&) { b->destroy(); };
    type("r");
    EXPECT_EQ(a->text, "qr");
    EXPECT_EQ(b->text, "q") << "destroyed during the dispatch, so not called";
    EXPECT_EQ(stage->listenerCount("keyDown"), listeners - 1);
}

TEST_F(InputTextTest, TheToolkitFieldReportsEditsAsWidgetEvents) {
    auto f = keep(std::make_shared<PxUIInputText>(0, 0, 150, std::string("ab")));
    std::vector<std::string> seen;
    f->callback = [&](const std::string& t, const std::string& a) { seen.push_back(a + ":" + t); };
    f->set_hasFocus(true);
    type("c");
    key(BACKSPACE);
    key(ENTER);
    key(HOME);
    key(BACKSPACE);
    f->set_maxLength(2);
    type("zz");
    // An edit gives two events, one for the action and one for the change, while Enter changes
    // nothing and gives one. Backspace appears here as a delete. The backspace at the start and
    // the "zz" refused by the full field give none.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"input_input_text:abc", "change_input_text:abc",
                                                      "delete_input_text:ab", "change_input_text:ab",
                                                      "enter_input_text:ab"}));
    f->broadcastToPxUI = false;
    // At the end DEL has nothing to remove, so only the backspace edits the text, from "ab" to
    // "a".
    key(END);
    key(DEL);
    key(BACKSPACE);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(seen.back(), "backspace:a") << "the callback still runs";
    f->resize(200, 30);
    EXPECT_EQ(f->get_width(), 200);
}

}  // namespace
