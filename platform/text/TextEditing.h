#pragma once
// The editing state of a typed line of text: its characters, a caret between them and a
// selection that runs from an anchor to the caret. Keys move the caret (Shift extends the
// selection), Backspace and Delete remove the selection or one character, typed text replaces
// the selection, and Ctrl+A/C/X/V select all and use the system clipboard. Indices count
// Unicode code points. Nothing here draws; a text field shows the result.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class TextEditing {
public:
    // What a key did, so a caller can report edits.
    enum class Edit { None, Moved, Typed, Backspace, Delete, Enter, Copied, Cut, Pasted };
    // Turns typed or pasted text into what may be inserted ("" refuses it).
    using Filter = std::function<std::string(const std::string&)>;

    const std::string& text() const { return text_; }
    // Replaces the text; caret and anchor are kept, clamped to the new length.
    void setText(const std::string& utf8);
    int length() const { return static_cast<int>(chars_.size()); }

    int caret() const { return caret_; }
    // Clamped to 0 .. length; extend keeps the anchor (a selection), otherwise it follows.
    void setCaret(int index, bool extend = false);
    int selectionBegin() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;
    void selectAll();

    // Inserts at the caret in place of the selection. maxChars 0 is no limit; text past the
    // limit is cut so the result never exceeds it. The number of characters inserted.
    int insert(const std::string& utf8, int maxChars = 0);
    // Removes the selection, else the character before (backspace) or after the caret.
    bool backspace();
    bool deleteForward();

    // Copies the selection to the clipboard; cut also removes it.
    bool copy() const;
    bool cut();
    // The clipboard text through the filter (line breaks become spaces on a one-line field).
    int paste(const Filter& filter = nullptr, int maxChars = 0, bool multiline = false);

    // One key press with the display layer's key codes and modifiers. Typed characters are not
    // handled here (they come as the character code of the key or as text input).
    Edit key(int keyCode, bool shift, bool ctrl, const Filter& filter = nullptr, int maxChars = 0);

    // The text as a password field shows it: one mask character per character.
    static std::string masked(const std::string& utf8, char32_t mask = U'*');

private:
    void removeRange(int begin, int end);
    void rebuildText();

    std::u32string chars_;
    std::string text_;
    int caret_ = 0;
    int anchor_ = 0;
};

}  // namespace platform
