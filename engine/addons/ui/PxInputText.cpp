/*
 * Turns stage key-downs and mouse presses into edits of a text field. A key press is replayed on a
 * temporary TextEditing model built from the text, caret and anchor, and applyEdit() copies the
 * result back and reports it. set_text() measures a box for each character, and these boxes drive
 * caret placement, scrolling and click hit-testing. calcFrame() repaints the border, background
 * and caret sprites and then places the caret again. A caretIndex of -1 stands for the end of the
 * text, and a selectionAnchor of -1 for no selection.
 */
#include "engine/addons/ui/PxInputText.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxDestroyUtil.h"
#include "engine/util/PxTimer.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "runtime/Function.h"
#include "runtime/Regex.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PxInputText)

namespace pxinputtext_keys {
// Prefixed: the object's collision flags LEFT and RIGHT would hide plain names in member functions.
constexpr int K_BACKSPACE = 8, K_ENTER = 13, K_SHIFT = 16, K_CONTROL = 17, K_ESCAPE = 27, K_END = 35, K_HOME = 36,
              K_LEFT = 37, K_RIGHT = 39, K_DELETE = 46, K_BACKSLASH = 220, K_A = 65, K_C = 67, K_V = 86, K_X = 88;

// Gives the border style a stable word for the caret's graphic key in calcFrame(); a style without
// its own case reads as NONE.
const char* borderStyleName(PxTextBorderStyle s) {
    switch (s) {
    case PxTextBorderStyle::SHADOW: return "SHADOW";
    case PxTextBorderStyle::OUTLINE: return "OUTLINE";
    case PxTextBorderStyle::OUTLINE_FAST: return "OUTLINE_FAST";
    default: return "NONE";
    }
}
}  // namespace pxinputtext_keys

PxInputText::PxInputText(double X, double Y, int32_t width, std::optional<std::string> initial, int32_t size,
                         int32_t textColor, int32_t bgColor, bool embeddedFont)
    : PxText(X, Y, width, initial.value_or(""), size, embeddedFont) {
    // The setters up to _constructed reach calcFrame(), which then stops after the base class's
    // part, since the caret and the decoration sprites do not exist yet.
    set_backgroundColor(bgColor);
    if (bgColor != 0) background = true;
    set_color(textColor);
    set_caretColor(textColor);
    caret = std::make_shared<PxSprite>();
    makeCaret(caretWidth, static_cast<int32_t>(size + 2), static_cast<int32_t>(0xFFFFFFFFu), std::nullopt);
    set_caretIndex(0);
    caret->visible = false;
    // Border and background sprites are made just here, and just for a non-zero background colour,
    // so the rest of the class has to test both for null. Turning background on later does not
    // create them.
    if (background) {
        fieldBorderSprite = std::make_shared<PxSprite>(X, Y);
        backgroundSprite = std::make_shared<PxSprite>(X, Y);
    }
    // From here on set_text() measures characters and calcFrame() paints. The text is therefore
    // set once more below, although the base constructor already received it.
    _constructed = true;
    set_lines(1);
    listen(true);
    set_text(initial.value_or(""));
    calcFrame();
}

PxInputText::~PxInputText() {
    // Covers a field dropped without destroy(). The key listener and the blink timer both hold a
    // raw this, so neither may outlive the object.
    if (!_destroyed) {
        listen(false);
        if (_caretTimer) _caretTimer->cancel();
    }
}

void PxInputText::listen(bool add) {
    // A new listener object is built for adding and for removing alike, so the two are matched by
    // the key made of this and the constant, not by the lambda.
    const auto listener = platform::EventListener::keyed(this, 0x6b64u, [this](platform::Event& e) { onKeyDown(e); });
    if (add) {
        platform::Stage* stage = PxG::get_stage();
        if (!stage) return;
        auto dispatcher = std::static_pointer_cast<platform::EventDispatcher>(stage->shared_from_this());
        dispatcher->addEventListener(platform::KeyboardEvent::KEY_DOWN, listener);
        // Remembered weakly so that removal goes to the dispatcher that was really used, even if
        // the engine's stage has changed or gone by then. Without a stage nothing is registered
        // and removal does nothing.
        _listeningOn = dispatcher;
    } else if (const auto dispatcher = _listeningOn.lock()) {
        dispatcher->removeEventListener(platform::KeyboardEvent::KEY_DOWN, listener);
        _listeningOn.reset();
    }
}

void PxInputText::makeCaret(int32_t w, int32_t h, int32_t color, const std::optional<std::string>& key) {
    // An empty size paints nothing: the caret is hidden and keeps its former graphic.
    if (w <= 0 || h <= 0) {
        caret->visible = false;
        return;
    }
    caret->makeGraphic(w, h, color, false, key);
}

// ---- keys ----

void PxInputText::onKeyDown(platform::Event& event) {
    using namespace pxinputtext_keys;
    if (!hasFocus || _destroyed) return;
    auto* key = dynamic_cast<platform::KeyboardEvent*>(&event);
    if (!key) return;
    const int code = key->keyCode;
    if (code == K_SHIFT || code == K_CONTROL || code == K_ESCAPE || code == K_BACKSLASH) return;

    platform::TextEditing editing;
    editing.setText(text);
    const int32_t len = static_cast<int32_t>(editing.length());
    // Rebuilds the selection in the model: the first setCaret places the anchor, the second
    // extends from it to the caret. With "hello", anchor 1 and caret 4, the model has "ell"
    // selected. Both indexes are capped at the length, because the text may have been shortened
    // since they were set.
    const int32_t at = caretIndex < 0 ? len : std::min(caretIndex, len);
    editing.setCaret(selectionAnchor < 0 ? at : std::min(selectionAnchor, len));
    editing.setCaret(at, true);
    const auto filterFn = [this](const std::string& s) { return filter(s); };

    switch (code) {
    case K_LEFT:
    case K_RIGHT:
    case K_HOME:
    case K_END: {
        // Without Shift, an arrow key at the edge of the text still has work to do if something is
        // selected. With "abc" fully selected and the caret at 3, Right drops the selection; with
        // nothing selected it returns at once.
        const bool collapse = editing.hasSelection() && !key->shiftKey;
        if (!collapse && ((code == K_LEFT && at <= 0) || (code == K_RIGHT && at >= len))) return;
        // The anchor is the caret position before the move, so it has to be taken before the model
        // handles the key.
        if (key->shiftKey && selectionAnchor < 0) selectionAnchor = at;
        editing.key(code, key->shiftKey, false);
        if (!key->shiftKey || !editing.hasSelection()) selectionAnchor = -1;
        set_caretIndex(editing.caret());
        // Setting the same text again reruns onSetTextCheck(), which scrolls the new caret
        // position into view.
        set_text(text);
        return;
    }
    case K_BACKSPACE:
        // The edit is stored and reported only when the model says that it deleted something, so a
        // Backspace with no effect raises no callback.
        if (editing.key(code, false, false) == platform::TextEditing::Edit::Backspace) applyEdit(editing, BACKSPACE_ACTION);
        return;
    case K_DELETE:
        if (editing.key(code, false, false) == platform::TextEditing::Edit::Delete) applyEdit(editing, DELETE_ACTION);
        return;
    // Enter is reported without touching the text; no line break is inserted here, whatever the
    // value of lines.
    case K_ENTER: onChange(ENTER_ACTION); return;
    default: break;
    }
    if (key->ctrlKey && !(code == K_V && ownerPastes)) {
        // Clipboard and select-all; other Ctrl chords type nothing.
        if (code == K_A) {
            setSelection(0, len);
        } else if (code == K_C) {
            editing.copy();
        } else if (code == K_X) {
            if (editing.cut()) applyEdit(editing, DELETE_ACTION);
        } else if (code == K_V) {
            // Pasted text passes the same filter as typed text. A limit of zero or less is handed
            // over as 0, and a paste that adds nothing is not reported.
            if (editing.paste(filterFn, maxLength > 0 ? maxLength : 0, lines > 1) > 0) applyEdit(editing, INPUT_ACTION);
        }
        return;
    }
    // Keys that carry no character end here. A character that the filter removes ends two lines
    // further down.
    if (key->charCode == 0) return;
    const std::string typed = filter(rt::str::fromCharCode(key->charCode));
    if (typed.empty()) return;
    // Typing replaces the selection, so just the unselected part counts towards the limit. With
    // maxLength 5 and "hello", a letter is refused (5 + 1 > 5), but with "ell" selected it is
    // taken (2 + 1 = 3).
    const int32_t kept = len - (editing.selectionEnd() - editing.selectionBegin());
    if (maxLength != 0 && kept + static_cast<int32_t>(rt::str::length(typed)) > maxLength) return;
    editing.insert(typed);
    applyEdit(editing, INPUT_ACTION);
}

void PxInputText::applyEdit(platform::TextEditing& editing, const char* action) {
    // The text goes first because set_caretIndex() checks the index against its length and reads
    // the boxes set_text() has just measured. The callback comes last, so it sees the finished
    // text, caret and selection.
    set_text(editing.text());
    selectionAnchor = -1;
    set_caretIndex(editing.caret());
    onChange(action);
}

void PxInputText::onChange(const std::string& action) {
    // Calls a copy, so the function object stays alive if the callback clears or replaces itself,
    // as destroy() would.
    if (const auto cb = callback) cb(text, action);
}

int32_t PxInputText::selectionBegin() const {
    // The lower end of anchor and caret, whichever way the selection was made. With length 5,
    // anchor 4 and caret 1, it runs from 1 to 4. Without an anchor both ends are the caret, which
    // makes the selection empty.
    const int32_t len = static_cast<int32_t>(rt::str::length(text));
    const int32_t c = caretIndex < 0 ? len : std::min(caretIndex, len);
    return selectionAnchor < 0 ? c : std::min(c, std::min(selectionAnchor, len));
}

int32_t PxInputText::selectionEnd() const {
    const int32_t len = static_cast<int32_t>(rt::str::length(text));
    const int32_t c = caretIndex < 0 ? len : std::min(caretIndex, len);
    return selectionAnchor < 0 ? c : std::max(c, std::min(selectionAnchor, len));
}

std::string PxInputText::selectedText() const {
    const int32_t b = selectionBegin(), e = selectionEnd();
    return rt::str::substr(text, b, e - b);
}

void PxInputText::setSelection(int32_t anchor, int32_t caretAt) {
    // Out-of-range ends are pulled into the text. Equal ends still set an anchor, but the
    // selection is then empty.
    const int32_t len = static_cast<int32_t>(rt::str::length(text));
    selectionAnchor = std::clamp(anchor, 0, len);
    set_caretIndex(std::clamp(caretAt, 0, len));
}

// ---- filtering ----

std::string PxInputText::filter(const std::string& value) const {
    // Case conversion comes before the pattern, so a custom pattern used with UPPER_CASE is
    // matched against capitals. With UPPER_CASE and ONLY_ALPHA, "a1b" becomes "A1B" and then "AB".
    std::string s = value;
    if (forceCase == UPPER_CASE) s = rt::str::toUpperCase(s);
    else if (forceCase == LOWER_CASE) s = rt::str::toLowerCase(s);
    const char* pattern = nullptr;
    switch (filterMode) {
    case ONLY_ALPHA: pattern = "[^a-zA-Z]*"; break;
    case ONLY_NUMERIC: pattern = "[^0-9]*"; break;
    case ONLY_ALPHANUMERIC: pattern = "[^a-zA-Z0-9]*"; break;
    // A custom pattern names what is removed, not what is kept; without a pattern the text passes
    // through, with just its case converted.
    case CUSTOM_FILTER:
        if (customFilterPattern) s = rt::Regex(*customFilterPattern).replace(s, "");
        return s;
    default: return s;
    }
    rt::Regex re(pattern, "g");
    return re.replace(s, "");
}

std::string PxInputText::insertSubstring(const std::string& source, const std::string& insertion, int32_t index) {
    // An index outside the source is clamped: "c" put into "abd" at 2 gives "abcd", at -3 it goes
    // to the front and at 9 to the end.
    const int32_t len = static_cast<int32_t>(rt::str::length(source));
    if (index == len) return source + insertion;
    const int32_t at = std::clamp(index, 0, len);
    return rt::str::substr(source, 0, at) + insertion + rt::str::substr(source, at, len - at);
}

// ---- setters ----

int32_t PxInputText::set_caretIndex(int32_t index) {
    // The character boxes are measured as if the text were left-aligned, so other alignments need
    // an added offset. For a field 150 wide with text 40 wide, right alignment adds 150 - 2 - 40 -
    // 2 = 106, and centring adds 54 when nothing is scrolled.
    double offset = 0;
    const std::string align = getAlignStr();
    const double fw = textField ? textField->width() : 0, tw = textField ? textField->textWidth() : 0;
    const double scroll = textField ? textField->scrollH() : 0;
    if (align == "right") {
        offset = std::max(0.0, fw - 2 - tw - 2);
    } else if (align == "center") {
        offset = (fw - 2 - tw) / 2 + scroll / 2;
        if (offset <= 1) offset = 0;
    }
    caretIndex = index;
    const int32_t len = static_cast<int32_t>(rt::str::length(text));
    // One past the length is still accepted; anything beyond becomes -1, which the other methods
    // read as the end of the text.
    if (index > len + 1) caretIndex = -1;
    if (!caret) return caretIndex;
    if (caretIndex != -1) {
        PxRectPtr b;
        // The caret stands at the left edge of the character it precedes. After the last character
        // there is no such box, so the right edge of the previous one is used, and an empty text
        // falls back to a fixed inset.
        if (caretIndex < len && (b = getCharBoundaries(caretIndex))) {
            caret->set_x(offset + b->get_left() + x);
            caret->set_y(b->get_top() + y);
        } else if ((b = getCharBoundaries(caretIndex - 1))) {
            caret->set_x(offset + b->get_right() + x);
            caret->set_y(b->get_top() + y);
        } else if (len == 0) {
            caret->set_x(x + offset + 2);
            caret->set_y(y + 2);
        }
        // The box is a pooled copy that belongs to this method and has to be handed back.
        if (b) b->put();
    }
    caret->set_x(caret->x - scroll);
    // On a single line a caret beyond the right edge is pulled back to two pixels inside it, so
    // that it stays visible.
    if (lines == 1 && caret->x + caret->get_width() > x + get_width()) caret->set_x(x + get_width() - 2);
    return caretIndex;
}

bool PxInputText::set_hasFocus(bool flag) {
    if (flag && !hasFocus) {
        // Gaining focus restarts the blink from a visible caret, drops the selection and puts the
        // caret at the end. An old timer is cancelled first, or two would toggle the same caret.
        if (_caretTimer) _caretTimer->cancel();
        _caretTimer = std::make_shared<PxTimer>();
        _caretTimer->start(0.5, rt::func([this](const rt::Dynamic&) { toggleCaret(); }), 0);
        if (caret) caret->visible = true;
        selectionAnchor = -1;
        set_caretIndex(static_cast<int32_t>(rt::str::length(text)));
    } else if (!flag) {
        if (caret) caret->visible = false;
        if (_caretTimer) _caretTimer->cancel();
    }
    // Compared before hasFocus is overwritten. update() calls this with false on presses
    // elsewhere, and an unfocused field then skips the repaint.
    const bool changed = flag != hasFocus;
    hasFocus = flag;
    if (changed) calcFrame();
    return flag;
}

int32_t PxInputText::set_lines(int32_t count) {
    // A count of 0 is ignored and the old value kept; more than one line turns on word wrap and
    // multiline together.
    if (count == 0) return 0;
    if (textField) {
        textField->setWordWrap(count > 1);
        textField->setMultiline(count > 1);
    }
    lines = count;
    calcFrame();
    return lines;
}

int32_t PxInputText::set_maxLength(int32_t limit) {
    maxLength = limit;
    // Text already over a positive limit is cut at once; 0 sets no limit.
    if (limit > 0 && static_cast<int32_t>(rt::str::length(text)) > limit) set_text(rt::str::substr(text, 0, limit));
    return maxLength;
}

int32_t PxInputText::set_filterMode(int32_t mode) {
    if (mode < NO_FILTER || mode > CUSTOM_FILTER) {
        RT_TRACE("PxInputText: Unknown filterMode (" + std::to_string(mode) + "), keeping " + std::to_string(filterMode));
        return filterMode;
    }
    filterMode = mode;
    // The text already in the field is filtered too, so characters the new mode refuses are lost
    // and do not return when the mode is changed back.
    set_text(filter(text));
    return filterMode;
}

int32_t PxInputText::set_forceCase(int32_t mode) {
    forceCase = mode;
    set_text(filter(text));
    return forceCase;
}

std::shared_ptr<rt::Regex> PxInputText::set_customFilterPattern(std::shared_ptr<rt::Regex> pattern) {
    customFilterPattern = std::move(pattern);
    // Assigning a pattern also switches the mode, even when the pattern is null; filter() then
    // removes nothing.
    filterMode = CUSTOM_FILTER;
    set_text(filter(text));
    return customFilterPattern;
}

bool PxInputText::get_passwordMode() const { return textField && textField->displayAsPassword(); }

bool PxInputText::set_passwordMode(bool flag) {
    // The flag lives in the platform field and not in a member, so without a text field it is not
    // kept.
    if (textField) textField->setDisplayAsPassword(flag);
    calcFrame();
    return flag;
}

int32_t PxInputText::set_backgroundColor(int32_t c) {
    backgroundColor = c;
    calcFrame();
    return backgroundColor;
}

int32_t PxInputText::set_fieldBorderColor(int32_t c) {
    fieldBorderColor = c;
    calcFrame();
    return fieldBorderColor;
}

int32_t PxInputText::set_fieldBorderThickness(int32_t pixels) {
    fieldBorderThickness = pixels;
    calcFrame();
    return fieldBorderThickness;
}

int32_t PxInputText::set_caretColor(int32_t c) {
    caretColor = c;
    // Marks the field dirty instead of repainting on the spot.
    dirty = true;
    return caretColor;
}

int32_t PxInputText::set_caretWidth(int32_t pixels) {
    caretWidth = pixels;
    dirty = true;
    return caretWidth;
}

rt::Array PxInputText::set_params(rt::Array list) {
    params = list ? list : rt::makeArray();
    params->push_back(rt::Dynamic(rt::makeRecord({{"name", rt::Dynamic(std::string("value"))}, {"value", rt::Dynamic(text)}})));
    // Answers the argument rather than params: a null list gives null back, although params then
    // holds a new array with the one record.
    return list;
}

// ---- text and measuring ----

const std::string& PxInputText::set_text(const std::string& value) {
    // Read before the text is replaced, because onSetTextCheck() scrolls relative to the earlier
    // position.
    if (textField) lastScroll = textField->scrollH();
    const std::string& stored = PxText::set_text(value);
    if (!textField || !_constructed) return stored;
    const std::u32string chars = rt::str::toUtf32(stored);
    const int32_t n = static_cast<int32_t>(chars.size());
    prepareCharBoundaries(n);
    // Measures by refilling the platform field one character at a time and noting how much the
    // width grows. If "a" is 5 wide and "ab" is 9, the boxes start at 2 and 7 with widths 5 and 4.
    // The field is written directly, since going through set_text() would recurse, and the full
    // text is put back afterwards.
    textField->setText("");
    double prev = 0, h = 0;
    std::string one;
    for (int32_t i = 0; i < n; ++i) {
        one.clear();
        rt::str::appendUtf8(one, chars[static_cast<size_t>(i)]);
        textField->appendText(one);
        const double w = textField->textWidth();
        if (i == 0) h = textField->textHeight();
        _charBoundaries[static_cast<size_t>(i)]->set(2 + prev, 2, w - prev, h);
        prev = w;
    }
    textField->setText(stored);
    onSetTextCheck();
    return text;
}

void PxInputText::prepareCharBoundaries(int32_t count) {
    // Keeps one pooled rectangle per character and reuses those already there. Going from five
    // characters to three returns two to the pool.
    _hasCharBoundaries = true;
    while (static_cast<int32_t>(_charBoundaries.size()) > count) {
        _charBoundaries.back()->put();
        _charBoundaries.pop_back();
    }
    while (static_cast<int32_t>(_charBoundaries.size()) < count) _charBoundaries.push_back(PxRect::get(0, 0, 0, 0));
}

PxRectPtr PxInputText::getCharBoundaries(int32_t index) const {
    // Answers a copy from the pool which the caller must put() back; the stored box is never
    // handed out. An index past the end gives the last character's box, a negative index or an
    // empty text gives null.
    if (_charBoundaries.empty() || index < 0) return nullptr;
    const auto& r = index >= static_cast<int32_t>(_charBoundaries.size()) ? _charBoundaries.back()
                                                                           : _charBoundaries[static_cast<size_t>(index)];
    return PxRect::get(r->x, r->y, r->width, r->height);
}

void PxInputText::onSetTextCheck() {
    if (!textField) return;
    const int32_t len = static_cast<int32_t>(rt::str::length(text));
    // Scrolls just far enough to show the character at the caret. In a field 100 wide with no
    // scroll, a right edge at 130 gives 32. With a scroll of 40, a left edge at 20 gives 18.
    const PxRectPtr b = caretIndex == -1 ? getCharBoundaries(len - 1) : getCharBoundaries(caretIndex);
    if (b) {
        const double fw = textField->width();
        double scroll = lastScroll;
        if (b->get_right() > lastScroll + fw - 2) scroll = -std::trunc(fw - 2 - b->get_right());
        else if (b->get_left() < lastScroll) scroll = std::trunc(b->get_left()) - 2;
        textField->setScrollH(scroll);
        b->put();
        // The caret sprite was placed with the old scroll, so the frame is recalculated to move
        // it.
        calcFrame();
    }
}

int32_t PxInputText::getCaretIndex() {
    if (!PxG::mouse) return 0;
    const PxPointPtr p = PxG::mouse->getWorldPosition();
    // The boxes are relative to the field, so the field's own position is taken off the mouse's
    // world position.
    const int32_t index = getCharIndexAtPoint(p->x - x, p->y - y);
    p->put();
    return index;
}

int32_t PxInputText::getCharIndexAtPoint(double px, double) const {
    if (!textField) return 0;
    px += textField->scrollH() + 2;
    const double fw = textField->width(), tw = textField->textWidth();
    // Text that fits is shifted by its alignment on screen, while the boxes are not, so the point
    // is moved back by the same shift before the search.
    if (!_charBoundaries.empty() && tw <= fw) {
        const std::string align = getAlignStr();
        if (align == "right") px = px - fw + tw;
        else if (align == "center") px = px - fw / 2 + tw / 2;
    }
    for (size_t i = 0; i < _charBoundaries.size(); ++i) {
        const auto& r = *_charBoundaries[i];
        // Neighbouring boxes share an edge and the first match wins: with boxes from 2 to 7 and 7
        // to 11, the point 7 gives index 0. A point beyond the text width gives the position after
        // the last character.
        if (r.x <= px && px <= r.x + r.width) return static_cast<int32_t>(i);
    }
    if (!_charBoundaries.empty() && px > tw) return static_cast<int32_t>(_charBoundaries.size());
    return 0;
}

std::string PxInputText::getAlignStr() const {
    // Left is the answer unless the default format carries an alignment of its own.
    if (textField && textField->defaultTextFormat().align) return get_alignment();
    return "left";
}

void PxInputText::toggleCaret() {
    if (caret) caret->visible = !caret->visible;
}

// ---- decorations and drawing ----

void PxInputText::calcFrame(bool runOnCpp) {
    // Runs the base class's work first, then refreshes the three separate sprites from the current
    // size. Sizes are cut to whole pixels.
    PxText::calcFrame(runOnCpp);
    if (!_constructed) return;
    const auto w = static_cast<int32_t>(std::trunc(get_width())), h = static_cast<int32_t>(std::trunc(get_height()));
    if (fieldBorderSprite) {
        if (fieldBorderThickness >= 1) {
            // The border is a filled rectangle larger on each side, drawn beneath the background
            // so that its rim shows. A field 150 wide with thickness 1 gets 152, placed one pixel
            // further left and up.
            const int32_t bw = w + 2 * fieldBorderThickness, bh = h + 2 * fieldBorderThickness;
            if (bw > 0 && bh > 0) {
                fieldBorderSprite->makeGraphic(bw, bh, fieldBorderColor);
                fieldBorderSprite->visible = true;
            } else {
                fieldBorderSprite->visible = false;
            }
            fieldBorderSprite->setPosition(x - fieldBorderThickness, y - fieldBorderThickness);
        } else if (fieldBorderThickness == 0) {
            fieldBorderSprite->visible = false;
        }
    }
    if (backgroundSprite) {
        if (background && w > 0 && h > 0) {
            backgroundSprite->makeGraphic(w, h, backgroundColor);
            backgroundSprite->visible = true;
            backgroundSprite->setPosition(x, y);
        } else {
            backgroundSprite->visible = false;
        }
    }
    if (caret) {
        const int32_t fontSize = get_size();
        int32_t cw = caretWidth, ch = fontSize + 2;
        // Sets the alpha byte to full, so a colour given as plain RGB is still painted opaque:
        // 0x00FF0000 becomes 0xFFFF0000.
        const int32_t cc = static_cast<int32_t>(static_cast<uint32_t>(caretColor) | 0xFF000000u);
        const int32_t bc = static_cast<int32_t>(static_cast<uint32_t>(borderColor) | 0xFF000000u);
        std::string bs = std::to_string(borderSize);
        if (borderSize == std::trunc(borderSize)) bs = std::to_string(static_cast<long long>(borderSize));
        // The key has to name each value that changes the painted caret, or two different looks
        // would meet under one key. A new style parameter belongs in it as well. Whole border
        // sizes are written without decimals, 2 rather than 2.000000.
        const std::string key = "caret" + std::to_string(cw) + "x" + std::to_string(ch) + "c:" + std::to_string(cc) +
                                "b:" + pxinputtext_keys::borderStyleName(borderStyle) + "," + bs + "," + std::to_string(bc);
        // Repainting must not disturb the blink, so the visibility is saved here and put back
        // afterwards.
        const bool shown = caret->visible;
        const auto fill = [&](double rx, double ry, int32_t color) {
            if (const auto px = caret->get_pixels())
                px->fillRect(platform::Rectangle(rx, ry, caretWidth, fontSize + 2), static_cast<uint32_t>(color));
        };
        switch (borderStyle) {
        case PxTextBorderStyle::SHADOW:
            // With caret width 1, font size 8 and border 2, the 1 by 10 bar grows to 3 by 12. The
            // shadow is painted first at (2, 2), then the caret over it at (0, 0).
            cw += static_cast<int32_t>(borderSize);
            ch += static_cast<int32_t>(borderSize);
            makeCaret(cw, ch, 0, key);
            if (cw > 0 && ch > 0) {
                fill(borderSize, borderSize, bc);
                fill(0, 0, cc);
            }
            caret->offset->set(0, 0);
            break;
        case PxTextBorderStyle::OUTLINE:
        case PxTextBorderStyle::OUTLINE_FAST:
            // The same caret grows to 5 by 14, filled with the border colour, and the bar is
            // painted inside at (2, 2). The offset moves the graphic back by the border, so the
            // bar itself stays at the caret position.
            cw += static_cast<int32_t>(2 * borderSize);
            ch += static_cast<int32_t>(2 * borderSize);
            makeCaret(cw, ch, bc, key);
            if (cw > 0 && ch > 0) fill(borderSize, borderSize, cc);
            caret->offset->set(borderSize, borderSize);
            break;
        default:
            makeCaret(cw, ch, cc, key);
            // Cleared explicitly, because an earlier outline style may have left an offset behind.
            caret->offset->set(0, 0);
            break;
        }
        caret->visible = shown;
        caret->set_width(cw);
        caret->set_height(ch);
        // Places the caret again, as its size, the scroll or the field's position may have
        // changed.
        set_caretIndex(caretIndex);
    }
}

void PxInputText::drawSprite(const PxSpritePtr& sprite) {
    if (!sprite || !sprite->visible) return;
    // The decorations are not children of the text, so scroll factor and cameras are copied on
    // each draw to keep them moving with it.
    sprite->scrollFactor = scrollFactor;
    sprite->set_cameras(get_cameras());
    sprite->draw();
}

void PxInputText::draw() {
    // Drawn from back to front: border, background, text, caret.
    drawSprite(fieldBorderSprite);
    drawSprite(backgroundSprite);
    PxText::draw();
    if (caret && ((caretColor & 0xFFFFFF) != (caret->color & 0xFFFFFF) || caret->get_height() != get_size() + 2))
        caret->set_color(caretColor);
    drawSprite(caret);
}

void PxInputText::update(double elapsed) {
    PxText::update(elapsed);
    if (_destroyed || !PxG::mouse || !PxG::mouse->get_justPressed()) return;
    // Taken before the focus changes, so the callbacks fire on a real gain or loss and not on
    // repeated presses.
    const bool had = hasFocus;
    // A hidden field takes no click: a press anywhere only takes its focus away.
    if (visible && PxG::mouse->overlaps(selfSprite())) {
        selectionAnchor = -1;
        // On a field that already has focus, the set_hasFocus(true) below changes nothing, so the
        // clicked index stands.
        set_caretIndex(getCaretIndex());
        set_hasFocus(true);
        if (!had && focusGained) focusGained();
    } else {
        set_hasFocus(false);
        if (had && focusLost) focusLost();
    }
}

double PxInputText::set_x(double value) {
    // The sprites carry their own positions and have to be moved along. With x at 20 and thickness
    // 1 the border goes to 19.
    if (fieldBorderSprite && fieldBorderThickness > 0) fieldBorderSprite->set_x(value - fieldBorderThickness);
    if (backgroundSprite && background) backgroundSprite->set_x(value);
    return PxText::set_x(value);
}

double PxInputText::set_y(double value) {
    if (fieldBorderSprite && fieldBorderThickness > 0) fieldBorderSprite->set_y(value - fieldBorderThickness);
    if (backgroundSprite && background) backgroundSprite->set_y(value);
    return PxText::set_y(value);
}

int32_t PxInputText::set_size(int32_t value) {
    const int32_t out = PxText::set_size(value);
    if (caret) makeCaret(1, static_cast<int32_t>(value + 2), static_cast<int32_t>(0xFFFFFFFFu), std::nullopt);
    return out;
}

void PxInputText::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // Listener and timer go first, since both call back into this object; the base class goes
    // last. The flag makes a second call, and the destructor's own clean-up, do nothing.
    listen(false);
    // The blink timer would otherwise keep calling into a destroyed field.
    if (_caretTimer) _caretTimer->cancel();
    _caretTimer = nullptr;
    hasFocus = false;
    backgroundSprite = PxDestroyUtil::destroy(backgroundSprite);
    fieldBorderSprite = PxDestroyUtil::destroy(fieldBorderSprite);
    caret = PxDestroyUtil::destroy(caret);
    // Dropping the callbacks also releases whatever they captured, which may include an owner that
    // holds this field.
    callback = nullptr;
    focusGained = nullptr;
    focusLost = nullptr;
    for (auto& r : _charBoundaries) r->put();
    _charBoundaries.clear();
    _hasCharBoundaries = false;
    PxText::destroy();
}

void PxInputText::describe(rt::ClassBuilder<PxInputText>& c) {
    c.name("engine.addons.ui.PxInputText").parent<PxText>();
    // Registered with their setters, so a write from a script has the same side effects as one
    // from code. background is a plain field, and writing it shows at the next calcFrame().
    c.property("hasFocus", &PxInputText::hasFocus, &PxInputText::set_hasFocus);
    c.property("caretIndex", &PxInputText::caretIndex, &PxInputText::set_caretIndex);
    c.property("maxLength", &PxInputText::maxLength, &PxInputText::set_maxLength);
    c.property("filterMode", &PxInputText::filterMode, &PxInputText::set_filterMode);
    c.property("forceCase", &PxInputText::forceCase, &PxInputText::set_forceCase);
    c.property("lines", &PxInputText::lines, &PxInputText::set_lines);
    c.property("passwordMode", &PxInputText::get_passwordMode, &PxInputText::set_passwordMode);
    c.property("backgroundColor", &PxInputText::backgroundColor, &PxInputText::set_backgroundColor);
    c.property("fieldBorderColor", &PxInputText::fieldBorderColor, &PxInputText::set_fieldBorderColor);
    c.property("fieldBorderThickness", &PxInputText::fieldBorderThickness, &PxInputText::set_fieldBorderThickness);
    c.property("caretColor", &PxInputText::caretColor, &PxInputText::set_caretColor);
    c.property("caretWidth", &PxInputText::caretWidth, &PxInputText::set_caretWidth);
    c.field("background", &PxInputText::background);
}
