/*
 * Edits one string held as UTF-32, so that caret and anchor are plain character indices, and keeps
 * a UTF-8 copy for readers. An edit changes chars_, puts caret and anchor back within 0 to length,
 * and then calls rebuildText(), without which text() would return the old string. key() maps key
 * presses onto these operations and reports what happened.
 */
#include "platform/text/TextEditing.h"

#include "platform/system/Clipboard.h"
#include "runtime/Str.h"

#include <algorithm>

namespace platform {

namespace textedit_keys {
constexpr int BACKSPACE = 8, ENTER = 13, END = 35, HOME = 36, LEFT = 37, RIGHT = 39, DELETE = 46;
constexpr int A = 65, C = 67, V = 86, X = 88;
}  // namespace textedit_keys

// Caret and anchor stay where they were if they still fit: a caret at 8 moves to 5 when the new
// text has five characters.
void TextEditing::setText(const std::string& utf8) {
    chars_ = rt::str::toUtf32(utf8);
    rebuildText();
    caret_ = std::clamp(caret_, 0, length());
    anchor_ = std::clamp(anchor_, 0, length());
}

void TextEditing::rebuildText() { text_ = rt::str::fromUtf32(chars_); }

void TextEditing::setCaret(int index, bool extend) {
    caret_ = std::clamp(index, 0, length());
    if (!extend) anchor_ = caret_;
}

std::string TextEditing::selectedText() const {
    const int b = selectionBegin(), e = selectionEnd();
    return rt::str::fromUtf32(std::u32string_view(chars_).substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
}

void TextEditing::selectAll() {
    // With the anchor at the start, a following Shift+Left shortens the selection from its end.
    anchor_ = 0;
    caret_ = length();
}

// Expects 0 <= begin <= end <= length and does not check it. Caret and anchor both land on begin,
// so no selection is left.
void TextEditing::removeRange(int begin, int end) {
    chars_.erase(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
    caret_ = anchor_ = begin;
    rebuildText();
}

int TextEditing::insert(const std::string& utf8, int maxChars) {
    std::u32string add = rt::str::toUtf32(utf8);
    // The selection does not count against the limit, as it is about to be replaced. With 10
    // characters, 4 of them selected, and maxChars 8, kept is 6 and room is 2, so "abcde" goes in
    // as "ab".
    const int kept = length() - (selectionEnd() - selectionBegin());
    if (maxChars > 0) {
        const int room = std::max(0, maxChars - kept);
        if (static_cast<int>(add.size()) > room) add.resize(static_cast<size_t>(room));
    }
    // Nothing to insert leaves the selection in place, so text refused by the filter or by the
    // limit deletes nothing.
    if (add.empty()) return 0;
    const int at = selectionBegin();
    chars_.erase(static_cast<size_t>(at), static_cast<size_t>(selectionEnd() - at));
    chars_.insert(static_cast<size_t>(at), add);
    caret_ = anchor_ = at + static_cast<int>(add.size());
    rebuildText();
    return static_cast<int>(add.size());
}

bool TextEditing::backspace() {
    if (hasSelection()) {
        removeRange(selectionBegin(), selectionEnd());
        return true;
    }
    if (caret_ <= 0) return false;
    removeRange(caret_ - 1, caret_);
    return true;
}

bool TextEditing::deleteForward() {
    if (hasSelection()) {
        removeRange(selectionBegin(), selectionEnd());
        return true;
    }
    if (caret_ >= length()) return false;
    removeRange(caret_, caret_ + 1);
    return true;
}

bool TextEditing::copy() const {
    if (!hasSelection()) return false;
    Clipboard::setText(selectedText());
    return true;
}

bool TextEditing::cut() {
    if (!copy()) return false;
    removeRange(selectionBegin(), selectionEnd());
    return true;
}

int TextEditing::paste(const Filter& filter, int maxChars, bool multiline) {
    auto clip = Clipboard::getText();
    if (!clip) return 0;
    std::string s = std::move(*clip);
    if (!multiline) {
        std::string flat;
        for (char c : s) {
            // Dropping the carriage return makes "\r\n" one space instead of two.
            if (c == '\r') continue;
            flat.push_back(c == '\n' ? ' ' : c);
        }
        s = std::move(flat);
    }
    // The filter runs after flattening, so on a one-line field it sees spaces where the line
    // breaks were.
    if (filter) s = filter(s);
    return insert(s, maxChars);
}

TextEditing::Edit TextEditing::key(int keyCode, bool shift, bool ctrl, const Filter& filter, int maxChars) {
    using namespace textedit_keys;
    switch (keyCode) {
    case LEFT:
        // Without Shift, an arrow key closes the selection at the edge it points to instead of
        // stepping from the caret.
        if (!shift && hasSelection()) setCaret(selectionBegin());
        else setCaret(caret_ - 1, shift);
        return Edit::Moved;
    case RIGHT:
        if (!shift && hasSelection()) setCaret(selectionEnd());
        else setCaret(caret_ + 1, shift);
        return Edit::Moved;
    case HOME: setCaret(0, shift); return Edit::Moved;
    case END: setCaret(length(), shift); return Edit::Moved;
    case BACKSPACE: return backspace() ? Edit::Backspace : Edit::None;
    case DELETE: return deleteForward() ? Edit::Delete : Edit::None;
    case ENTER: return Edit::Enter;
    default: break;
    }
    if (!ctrl) return Edit::None;
    switch (keyCode) {
    case A: selectAll(); return Edit::Moved;
    case C: return copy() ? Edit::Copied : Edit::None;
    case X: return cut() ? Edit::Cut : Edit::None;
    case V: return paste(filter, maxChars) > 0 ? Edit::Pasted : Edit::None;
    default: return Edit::None;
    }
}

// Counts characters, not bytes: "año" is four bytes but gives "***".
std::string TextEditing::masked(const std::string& utf8, char32_t mask) {
    std::string out;
    const size_t n = rt::str::length(utf8);
    for (size_t i = 0; i < n; ++i) rt::str::appendUtf8(out, mask);
    return out;
}

}  // namespace platform
