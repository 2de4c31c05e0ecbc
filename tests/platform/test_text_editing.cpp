// Typing into a line of text: caret moves, selection, editing keys, clipboard and masking.
#include "platform/system/Clipboard.h"
#include "platform/text/TextEditing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Clipboard;
using platform::TextEditing;
using Edit = TextEditing::Edit;

// Drives a one-line editor by key codes and by direct calls, then checks the text, the caret, the
// selection and the reported edit. The selection lies between an anchor and the caret, both
// counted in characters. Keys take two flags, shift first and ctrl second. The fixture gives each
// test a fresh editor and keeps the clipboard in process-only mode while it runs.
constexpr int BACKSPACE = 8, ENTER = 13, END = 35, HOME = 36, LEFT = 37, RIGHT = 39, DEL = 46;
constexpr int KEY_A = 65, KEY_C = 67, KEY_V = 86, KEY_X = 88;

struct TextEditingTest : ::testing::Test {
    void SetUp() override { Clipboard::setProcessOnly(true); }
    void TearDown() override {
        // Emptied while process-only mode is still on, so the clearing stays in that mode and no
        // text is left for the next test.
        Clipboard::setText("");
        Clipboard::setProcessOnly(false);
    }
    TextEditing ed;
};

TEST_F(TextEditingTest, CaretMovesAndShiftSelects) {
    ed.setText("héllo");
    EXPECT_EQ(ed.length(), 5) << "characters, not bytes";
    EXPECT_EQ(ed.key(END, false, false), Edit::Moved);
    EXPECT_EQ(ed.caret(), 5);
    ed.key(RIGHT, false, false);
    EXPECT_EQ(ed.caret(), 5) << "stops at the end";
    // Two shifted steps move the caret from 5 to 3 while the anchor stays at 5.
    ed.key(LEFT, true, false);
    ed.key(LEFT, true, false);
    EXPECT_EQ(ed.selectedText(), "lo");
    EXPECT_EQ(std::make_pair(ed.selectionBegin(), ed.selectionEnd()), std::make_pair(3, 5));
    ed.key(LEFT, false, false);
    EXPECT_EQ(ed.caret(), 3) << "an unshifted move collapses to the selection's edge";
    EXPECT_FALSE(ed.hasSelection());
    ed.key(HOME, true, false);
    EXPECT_EQ(ed.selectedText(), "hél");
    // The caret is at 0 with the anchor at 3, so Right jumps to 3, the far edge, and not to 1.
    ed.key(RIGHT, false, false);
    EXPECT_EQ(ed.caret(), 3);
    ed.setCaret(-4);
    EXPECT_EQ(ed.caret(), 0);
    ed.setText("ab");
    ed.setCaret(99);
    EXPECT_EQ(ed.caret(), 2);
}

TEST_F(TextEditingTest, EditingKeysRemoveTheSelectionOrOneCharacter) {
    struct Case {
        const char* text;
        int caret, anchor, key;
        const char* out;
        int caretAfter;
        Edit edit;
    };
    const Case cases[] = {
        {"abc", 2, 2, BACKSPACE, "ac", 1, Edit::Backspace},
        {"abc", 0, 0, BACKSPACE, "abc", 0, Edit::None},
        {"abc", 1, 1, DEL, "ac", 1, Edit::Delete},
        {"abc", 3, 3, DEL, "abc", 3, Edit::None},
        {"abcdef", 1, 4, BACKSPACE, "aef", 1, Edit::Backspace},
        {"abcdef", 4, 1, DEL, "aef", 1, Edit::Delete},
        {"abc", 1, 1, ENTER, "abc", 1, Edit::Enter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " key " + std::to_string(c.key));
        ed.setText(c.text);
        // A plain setCaret drops any selection and sets the anchor; the second call then extends
        // from it. Equal values select nothing. Caret 1 with anchor 4 and the reverse both remove
        // "bcd" and leave the caret at 1.
        ed.setCaret(c.anchor);
        ed.setCaret(c.caret, true);
        EXPECT_EQ(ed.key(c.key, false, false), c.edit);
        EXPECT_EQ(ed.text(), c.out);
        EXPECT_EQ(ed.caret(), c.caretAfter);
    }
}

TEST_F(TextEditingTest, TypingReplacesTheSelectionWithinTheLimit) {
    ed.setText("abcdef");
    ed.setCaret(1);
    ed.setCaret(3, true);
    EXPECT_EQ(ed.insert("XYZ"), 3);
    EXPECT_EQ(ed.text(), "aXYZdef");
    EXPECT_EQ(ed.caret(), 4);
    // The limit is for the whole text: 7 characters with a limit of 9 leave room for 2.
    EXPECT_EQ(ed.insert("12345", 9), 2) << "cut to the room left";
    EXPECT_EQ(ed.text(), "aXYZ12def");
    EXPECT_EQ(ed.insert("!", 9), 0);
    ed.setCaret(0);
    ed.setCaret(2, true);
    // Removing the 2 selected characters first brings 9 down to 7, so "#" fits.
    EXPECT_EQ(ed.insert("#", 9), 1) << "a replaced selection frees its room";
    EXPECT_EQ(ed.text(), "#YZ12def");
}

TEST_F(TextEditingTest, ClipboardCopyCutAndPaste) {
    ed.setText("one two");
    ed.key(KEY_A, false, true);
    EXPECT_EQ(ed.selectedText(), "one two");
    ed.setCaret(4);
    ed.setCaret(7, true);
    EXPECT_EQ(ed.key(KEY_C, false, true), Edit::Copied);
    EXPECT_EQ(Clipboard::getText(), "two");
    EXPECT_EQ(ed.key(KEY_X, false, true), Edit::Cut);
    EXPECT_EQ(ed.text(), "one ");
    ed.setCaret(0);
    // A copy with no selection must leave the clipboard alone, as the paste below still gives
    // "two".
    EXPECT_EQ(ed.key(KEY_C, false, true), Edit::None) << "nothing selected";
    EXPECT_EQ(ed.key(KEY_V, false, true), Edit::Pasted);
    EXPECT_EQ(ed.text(), "twoone ");
    EXPECT_EQ(ed.key(KEY_V, false, false), Edit::None) << "V without Ctrl is a typed letter, not a paste";

    Clipboard::setText("a1\nb2");
    ed.setText("");
    const auto digitsOnly = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c >= '0' && c <= '9') out.push_back(c);
        return out;
    };
    // The filter sees the clipboard text first, so "a1\nb2" becomes "12", and the result counts
    // the characters inserted.
    EXPECT_EQ(ed.paste(digitsOnly), 2);
    EXPECT_EQ(ed.text(), "12");
    ed.setText("");
    // Without a filter the text becomes "a1 b2", and the limit of 3 cuts it to "a1 ".
    EXPECT_EQ(ed.paste(nullptr, 3), 3);
    EXPECT_EQ(ed.text(), "a1 ") << "a line break becomes a space on one line";
    Clipboard::setText("");
    EXPECT_EQ(ed.paste(), 0);
}

TEST_F(TextEditingTest, PasswordsShowOneMaskPerCharacter) {
    // Eight characters in ten bytes give eight masks.
    EXPECT_EQ(TextEditing::masked("pässwörd"), "********");
    EXPECT_EQ(TextEditing::masked(""), "");
    EXPECT_EQ(TextEditing::masked("ab", U'•'), "••");
}

}  // namespace
