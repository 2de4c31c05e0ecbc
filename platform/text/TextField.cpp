/*
 * Keeps a text with its format runs and turns it into a layout, then pixels, only when something
 * asks. Setters call changed() when the layout must be redone or repainted() when only pixels
 * differ; measurements go through ensureLayout() and drawing through ensureRaster() or a direct
 * paint. Indices count characters, while text_ is UTF-8, and cpByte_ links the two, so it must be
 * rebuilt after each text change and before indices are used. The runs in runs_ are sorted and
 * cover the text without gaps; an empty text has none.
 */
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/text/Font.h"

namespace platform {

namespace {

constexpr double kGutter = TextLayout::kGutter;
constexpr uint32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF, as decodeAt returns, and does not check it. U+00E9, for
// example, becomes the bytes C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one character at s[i], advancing i; malformed input gives U+FFFD and skips one byte.
uint32_t decodeAt(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The number of bytes that follow the lead byte. Continuation bytes (80 to BF), C0 and C1
    // (which could only start overlong forms) and F5 upwards (beyond U+10FFFF) cannot start a
    // character.
    int extra = c < 0xC2 ? -1 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : -1;
    if (extra < 0 || i + std::size_t(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    // The mask keeps the payload of the lead byte: 0x1F for two-byte characters, 0x0F for three
    // and 0x07 for four.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + std::size_t(k)]);
        if ((t & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a good character after it survives: C3 41 decodes
            // to U+FFFD and then "A".
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    // The smallest code point that needs each length. A lower value was written in too many bytes
    // and is refused, as are surrogates and values past U+10FFFF.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += std::size_t(extra) + 1;
    return cp;
}

// Valid UTF-8 without NUL characters, which the layout cannot carry; into `out`'s storage.
void normaliseInto(const std::string& s, std::string& out) {
    out.clear();
    // Only an estimate: a bad byte or a NUL turns into the three bytes of U+FFFD, so the result
    // can be longer than the input.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        uint32_t cp = decodeAt(s, i);
        appendUtf8(out, cp == 0 ? kReplacement : cp);
    }
}

std::string normalise(const std::string& s) {
    std::string out;
    normaliseInto(s, out);
    return out;
}

bool isParagraphEnd(uint32_t cp) { return cp == '\n' || cp == '\r' || cp == 0x2029; }

TextFormat builtInFormat() {
    TextFormat f;
    f.align = TextFormatAlign::LEFT;
    f.blockIndent = 0;
    f.bold = false;
    f.bullet = false;
    f.color = 0x000000;
    f.font = Font::defaultFamily();
    f.indent = 0;
    f.italic = false;
    f.kerning = false;
    f.leading = 0;
    f.leftMargin = 0;
    f.letterSpacing = 0.0;
    f.rightMargin = 0;
    f.size = 12.0;
    f.tabStops = std::vector<int>();
    f.target = std::string();
    f.underline = false;
    f.url = std::string();
    return f;
}

// The paragraph-wide members of a format, which apply to whole paragraphs, into `p`, whose
// other members stay unset.
void paragraphPartInto(const TextFormat& f, TextFormat& p) {
    p.align = f.align;
    p.blockIndent = f.blockIndent;
    p.bullet = f.bullet;
    p.indent = f.indent;
    p.leading = f.leading;
    p.leftMargin = f.leftMargin;
    p.rightMargin = f.rightMargin;
    p.tabStops = f.tabStops;
}

[[noreturn]] void outOfBounds() {
    throw RangeError("The supplied index is out of bounds.");
}

// Applies the range convention; false for an empty range.
bool resolveRange(int length, int& begin, int& end) {
    // A negative begin means the start and, with a negative end, the whole text; a negative end
    // alone means one character. For length 10, (-1, -1) gives 0 to 10, (3, -1) gives 3 to 4 and
    // (-1, 4) gives 0 to 4.
    if (begin < 0) {
        begin = 0;
        if (end < 0) end = length;
    } else if (end < 0) {
        end = begin + 1;
    }
    // Tested before end is cut to the length, so a range wholly past the text, such as (12, 20) in
    // 10 characters, is merely empty, while a reversed one, such as (5, 2), throws.
    if (begin > end) outOfBounds();
    end = std::min(end, length);
    return begin < end;
}

uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    // Rounds to nearest: a channel of 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. The cap
    // covers a channel larger than its alpha, which would otherwise spill into the neighbouring
    // one.
    auto ch = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

int pixelSize(double v) {
    // Written this way round so that NaN also gives 0.
    if (!(v > 0)) return 0;
    // The small subtraction absorbs rounding noise, so a box of 100.0000000001 is 100 pixels wide
    // and not 101.
    return int(std::min<double>(BitmapData::kMaxSide, std::ceil(v - 1e-9)));
}

} // namespace

TextField::TextField() : defaultFormat_(builtInFormat()) {
    // Even an empty text needs its closing entry in cpByte_, because byteOf(0) reads it.
    rebuildIndex();
}

TextField::~TextField() = default;

// --- text

bool TextField::setText(const std::string& value) {
    // Compared after cleaning, since text_ holds the cleaned form; raw input with bad bytes would
    // look different every time.
    normaliseInto(value, incoming_);
    const bool same = incoming_ == text_;
    if (!same) {
        text_.assign(incoming_);  // into the text's own storage: no allocation once it is big enough
        rebuildIndex();
    }
    // Already one default run over the whole text: resetting would change nothing.
    const bool reset = cpCount_ == 0 ? runs_.empty()
                                     : runs_.size() == 1 && runs_[0].begin == 0 && runs_[0].end == int(cpCount_) &&
                                           runs_[0].format == defaultFormat_;
    if (!reset) resetFormats();
    if (!same || !reset) changed();
    // Reports only a change of text. The formats may have been reset, and a new layout requested,
    // when this is false.
    return !same;
}

void TextField::appendText(const std::string& value) {
    replaceText(length(), length(), value);
}

void TextField::replaceText(int beginIndex, int endIndex, const std::string& value) {
    // The old length and both byte offsets are taken before text_ changes, as they refer to the
    // old index. Inserted text takes the default format, not that of its neighbours.
    int n = length();
    int b = std::clamp(beginIndex, 0, n), e = std::clamp(endIndex, b, n);
    std::string inserted = normalise(value);
    std::size_t bb = std::size_t(byteOf(b)), eb = std::size_t(byteOf(e));
    text_ = text_.substr(0, bb) + inserted + text_.substr(eb);
    rebuildIndex();
    int delta = length() - n;
    // Replacing 2 to 4 of "abcdef" with "XYZ" gives delta 1 and m 3: a single run 0 to 6 becomes 0
    // to 2, the new run 2 to 5 and the rest 5 to 7.
    int m = (e - b) + delta;  // characters inserted
    std::vector<TextFormatRun> before, after;
    for (const TextFormatRun& r : runs_) {
        if (r.begin < b) before.push_back({r.begin, std::min(r.end, b), r.format});
        if (r.end > e) after.push_back({std::max(r.begin, e) + delta, r.end + delta, r.format});
    }
    runs_ = std::move(before);
    if (m > 0) runs_.push_back({b, b + m, defaultFormat_});
    runs_.insert(runs_.end(), after.begin(), after.end());
    mergeRuns();
    changed();
}

// Records the byte where each character starts, which in valid UTF-8 is any byte that is not a
// continuation. The total size closes the list as the end of the last character: "aé" gives 0, 1,
// 3 with a count of 2.
void TextField::rebuildIndex() {
    cpByte_.clear();
    for (std::size_t i = 0; i < text_.size(); ++i)
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) cpByte_.push_back(int(i));
    cpCount_ = cpByte_.size();
    cpByte_.push_back(int(text_.size()));
}

int TextField::byteOf(int cp) const {
    return cpByte_[std::size_t(std::clamp(cp, 0, int(cpCount_)))];
}

// --- formats

TextFormatRun& TextField::appendRun(std::vector<TextFormatRun>& runs) {
    // A recycled run still holds its old begin, end and format, so the caller must set all three.
    // The reference lasts only until the vector grows again.
    if (spareRuns_.empty()) return runs.emplace_back();
    runs.push_back(std::move(spareRuns_.back()));
    spareRuns_.pop_back();
    return runs.back();
}

// Moves the surplus runs to spareRuns_ instead of destroying them, so appendRun can use the
// storage of their formats again.
void TextField::dropRunsFrom(std::vector<TextFormatRun>& runs, std::size_t count) {
    while (runs.size() > count) {
        spareRuns_.push_back(std::move(runs.back()));
        runs.pop_back();
    }
}

void TextField::resetFormats() {
    dropRunsFrom(runs_, cpCount_ > 0 ? 1 : 0);
    if (cpCount_ == 0) return;
    TextFormatRun& run = runs_.empty() ? appendRun(runs_) : runs_.front();
    run.begin = 0;
    run.end = int(cpCount_);
    run.format = defaultFormat_;
}

// Existing runs keep their formats; the new default reaches text inserted later, or all of it at
// the next setText.
void TextField::setDefaultTextFormat(const TextFormat& format) {
    if (!defaultFormat_.mergeChanges(format)) return;
    defaultFormat_.merge(format);
    if (runs_.empty()) changed();  // an empty field's line height follows it
}

bool TextField::rangeChangedBy(const TextFormat& format, int begin, int end) const {
    // Ranges are half open, so a run that ends exactly at begin does not overlap.
    for (const TextFormatRun& r : runs_)
        if (r.end > begin && r.begin < end && r.format.mergeChanges(format)) return true;
    return false;
}

void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
    int b = beginIndex, e = endIndex;
    if (!resolveRange(length(), b, e)) return;
    paragraphPartInto(format, paragraphScratch_);
    const bool paragraph = !paragraphScratch_.empty();
    // Alignment, margins and the like cannot hold for part of a paragraph, so they are spread to
    // the full paragraphs that the range touches.
    const auto [pb, pe] = paragraph ? paragraphAround(b, e) : std::pair<int, int>(0, 0);
    // Callers re-apply the same formats before every redraw; that must not cost a new layout.
    if (!rangeChangedBy(format, b, e) && !(paragraph && rangeChangedBy(paragraphScratch_, pb, pe))) return;
    // A text of one format only recoloured (a sprite drawing its border, then its text): the
    // layout carries no colour then, so the pixels are painted again and the layout is kept.
    if (runs_.size() == 1 && b == 0 && e == int(cpCount_) && format.color) {
        TextFormat& only = runs_.front().format;
        const std::optional<uint32_t> was = only.color;
        // Tries the new colour first: if the format then has nothing else to change, the call was
        // only a recolouring. Otherwise the old colour is put back and the general path starts
        // from the untouched run.
        only.color = format.color;
        if (!only.mergeChanges(format)) {
            repainted();
            return;
        }
        only.color = was;
    }
    applyRange(format, b, e);
    if (paragraph) applyRange(paragraphScratch_, pb, pe);
    mergeRuns();
    changed();
}

void TextField::applyRange(const TextFormat& format, int begin, int end) {
    dropRunsFrom(runScratch_, 0);
    for (const TextFormatRun& r : runs_) {
        // Splits a run into the parts before, inside and after the range. Run 0 to 10 with range 3
        // to 6 is cut at 0, 3, 6 and 10, and only the middle part takes the format. A run outside
        // the range keeps one non-empty part and stays whole.
        int cuts[] = {r.begin, std::clamp(begin, r.begin, r.end), std::clamp(end, r.begin, r.end), r.end};
        for (int k = 0; k < 3; ++k) {
            if (cuts[k] >= cuts[k + 1]) continue;
            TextFormatRun& cut = appendRun(runScratch_);
            cut.begin = cuts[k];
            cut.end = cuts[k + 1];
            cut.format = r.format;
            if (k == 1) cut.format.merge(format);
        }
    }
    // The old runs become the scratch list, which the next call empties into the spare ones.
    runs_.swap(runScratch_);
}

// In place; the runs left over keep their storage for later.
void TextField::mergeRuns() {
    // Counts the finished runs at the front; the loop either extends the last of them or moves the
    // current run up behind it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        TextFormatRun& r = runs_[i];
        if (r.begin >= r.end) continue;
        if (kept > 0 && runs_[kept - 1].end == r.begin && runs_[kept - 1].format == r.format) {
            runs_[kept - 1].end = r.end;
        } else {
            // A swap, not an assignment, so the discarded run moves towards the tail and
            // dropRunsFrom can save its storage.
            if (kept != i) std::swap(runs_[kept], r);
            ++kept;
        }
    }
    dropRunsFrom(runs_, kept);
}

std::pair<int, int> TextField::paragraphAround(int begin, int end) const {
    auto at = [this](int cp) {
        std::size_t i = std::size_t(byteOf(cp));
        return decodeAt(text_, i);
    };
    int n = length();
    // At least one character is covered, so that at(pe - 1) below looks at a character of the
    // range. In "ab\ncd\n" the range 4 to 5 grows to 3 to 6: the line break belongs to the
    // paragraph it ends.
    int pb = begin, pe = std::max(end, begin + 1);
    while (pb > 0 && !isParagraphEnd(at(pb - 1))) --pb;
    while (pe < n && !isParagraphEnd(at(pe - 1))) ++pe;
    return {pb, std::min(pe, n)};
}

TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
    int b = beginIndex, e = endIndex;
    if (!resolveRange(length(), b, e)) return defaultFormat_;
    std::optional<TextFormat> common;
    for (const TextFormatRun& r : runs_) {
        if (r.end <= b || r.begin >= e) continue;
        // Begins with the first run in the range and intersects it with the later ones. An empty
        // range never gets here and reports the default format.
        if (!common) common = r.format;
        else common->intersect(r.format);
    }
    return common ? *common : defaultFormat_;
}

uint32_t TextField::textColor() const {
    return defaultFormat_.color.value_or(0);
}

void TextField::setTextColor(uint32_t rgb) {
    const uint32_t colour = rgb & 0xFFFFFFu;
    // Must be worked out before the runs are overwritten below. Runs that differed only in colour
    // become equal, which is why they are merged afterwards.
    const bool recoloured = std::any_of(runs_.begin(), runs_.end(),
                                        [colour](const TextFormatRun& r) { return r.format.color != colour; });
    defaultFormat_.color = colour;
    for (TextFormatRun& r : runs_) r.format.color = colour;
    mergeRuns();
    if (recoloured || runs_.empty()) changed();
}

// The first run speaks for the whole field where the layout and the painter take a single format;
// an empty field uses the default.
const TextFormat& TextField::paragraphFormat() const {
    return runs_.empty() ? defaultFormat_ : runs_.front().format;
}

// --- behaviour

void TextField::setWordWrap(bool v) {
    if (wordWrap_ != v) {
        wordWrap_ = v;
        changed();
    }
}

void TextField::setAutoSize(TextFieldAutoSize v) {
    if (autoSize_ != v) {
        autoSize_ = v;
        changed();
    }
}

void TextField::setDisplayAsPassword(bool v) {
    if (displayAsPassword_ != v) {
        displayAsPassword_ = v;
        changed();
    }
}

void TextField::setEmbedFonts(bool v) {
    if (embedFonts_ != v) {
        embedFonts_ = v;
        changed();
    }
}

void TextField::setAntiAliasType(AntiAliasType v) {
    if (antiAliasType_ != v) {
        antiAliasType_ = v;
        repainted();
    }
}

void TextField::setGridFitType(GridFitType v) {
    if (gridFitType_ != v) {
        gridFitType_ = v;
        changed();
    }
}

// --- box

double TextField::width() const {
    // Auto-sizing may change width_ during layout, so the layout has to come first. width_ is
    // unscaled, and callers see it multiplied by the scale.
    ensureLayout();
    return width_ * std::abs(scaleX());
}

double TextField::height() const {
    ensureLayout();
    return height_ * std::abs(scaleY());
}

void TextField::setWidth(double v) {
    double sx = std::abs(scaleX());
    // The inverse of width(): asking for 100 at scale 2 stores 50. At scale 0 there is nothing to
    // divide by, so the value is stored as given.
    double w = std::max(0.0, sx > 0 ? v / sx : v);
    if (!(w == w)) w = 0;  // NaN
    if (w != width_) {
        width_ = w;
        changed();
    }
}

void TextField::setHeight(double v) {
    double sy = std::abs(scaleY());
    double h = std::max(0.0, sy > 0 ? v / sy : v);
    if (!(h == h)) h = 0;
    if (h != height_) {
        height_ = h;
        // The layout settings do not include the height, so new pixels are enough here, whereas a
        // new width can move line breaks.
        repainted();
    }
}

void TextField::setBorder(bool v) {
    if (border_ != v) {
        border_ = v;
        repainted();
    }
}

void TextField::setBorderColor(uint32_t rgb) {
    borderColor_ = rgb & 0xFFFFFFu;
    if (border_) repainted();
}

void TextField::setBackground(bool v) {
    if (background_ != v) {
        background_ = v;
        repainted();
    }
}

void TextField::setBackgroundColor(uint32_t rgb) {
    backgroundColor_ = rgb & 0xFFFFFFu;
    if (background_) repainted();
}

// --- layout

void TextField::changed() {
    layoutDirty_ = true;
    rasterDirty_ = true;
    // A field that grows from its centre or right edge moves at once, as a later x write must win.
    if (!wordWrap_ && (autoSize_ == TextFieldAutoSize::CENTER || autoSize_ == TextFieldAutoSize::RIGHT))
        ensureLayout();
}

void TextField::repainted() {
    rasterDirty_ = true;
}

void TextField::ensureLayout() const {
    // The layout can also declare itself stale when no setter of this field has run.
    if (!layoutDirty_ && !layout_.stale()) return;
    const TextFormat& paragraph = paragraphFormat();
    TextLayoutSettings settings{width_, wordWrap_, displayAsPassword_, embedFonts_, gridFitType_};
    layout_.update(text_, runs_, paragraph, settings);
    ++layouts_;
    if (autoSize_ != TextFieldAutoSize::NONE) {
        double margins = paragraph.leftMargin.value_or(0) + paragraph.rightMargin.value_or(0) +
                         paragraph.blockIndent.value_or(0);
        // With word wrap the width is the caller's and only the height follows the text.
        if (!wordWrap_) {
            double w = layout_.textWidth() + 2 * kGutter + std::max(0.0, margins);
            // If the text makes the field grow from 100 to 140 at scale 1, a centred field moves
            // left by 20 and a right-aligned one by 40, while a left-aligned one keeps its x.
            double grow = w - width_;
            double shift = autoSize_ == TextFieldAutoSize::CENTER  ? grow / 2
                           : autoSize_ == TextFieldAutoSize::RIGHT ? grow
                                                                   : 0.0;
            // The anchor edge stays where it was: the field grows away from it.
            if (shift != 0) const_cast<TextField*>(this)->setX(x() - shift * scaleX());
            width_ = w;
        }
        height_ = layout_.textHeight() + 2 * kGutter;
        // update() above ran with the old width, so the layout is told the new one before anything
        // is measured or painted.
        layout_.setFieldWidth(width_);
    }
    layoutDirty_ = false;
    rasterDirty_ = true;
}

// --- measurements

double TextField::textWidth() const {
    ensureLayout();
    return layout_.textWidth();
}

double TextField::textHeight() const {
    ensureLayout();
    return layout_.textHeight();
}

int TextField::numLines() const {
    ensureLayout();
    return layout_.numLines();
}

TextLineMetrics TextField::getLineMetrics(int lineIndex) const {
    ensureLayout();
    if (lineIndex < 0 || lineIndex >= layout_.numLines()) outOfBounds();
    return layout_.lineMetrics(lineIndex);
}

int TextField::getLineOffset(int lineIndex) const {
    ensureLayout();
    if (lineIndex < 0 || lineIndex >= layout_.numLines()) outOfBounds();
    return std::max(0, layout_.lineOffset(lineIndex));
}

int TextField::getLineLength(int lineIndex) const {
    ensureLayout();
    if (lineIndex < 0 || lineIndex >= layout_.numLines()) outOfBounds();
    return std::max(0, layout_.lineLength(lineIndex));
}

std::string TextField::getLineText(int lineIndex) const {
    // Both calls check the line index and throw if it is outside the layout. They count
    // characters, so the offsets are turned into bytes before the text is cut.
    int offset = getLineOffset(lineIndex);
    int len = getLineLength(lineIndex);
    std::size_t b = std::size_t(byteOf(offset)), e = std::size_t(byteOf(offset + len));
    return text_.substr(b, e - b);
}

int TextField::getLineIndexAtPoint(double x, double y) const {
    ensureLayout();
    return layout_.lineIndexAtPoint(x, y, scrollH_, scrollV());
}

int TextField::getCharIndexAtPoint(double x, double y) const {
    ensureLayout();
    return layout_.charIndexAtPoint(x, y, scrollH_, scrollV());
}

std::optional<Rectangle> TextField::getCharBoundaries(int charIndex) const {
    ensureLayout();
    Rectangle r;
    if (!layout_.charBoundaries(charIndex, r)) return std::nullopt;
    return r;
}

// --- scrolling

void TextField::setScrollH(double v) {
    // NaN passes through std::clamp unchanged, so it is turned into 0 first.
    double h = std::clamp(v == v ? v : 0.0, 0.0, maxScrollH());
    if (h != scrollH_) {
        scrollH_ = h;
        repainted();
    }
}

double TextField::maxScrollH() const {
    ensureLayout();
    // The text width beyond the space between the gutters, rounded up: 250.3 pixels of text in a
    // space of 200 can scroll by 51.
    return std::max(0.0, std::ceil(layout_.textWidth() - (width_ - 2 * kGutter)));
}

int TextField::scrollV() const {
    // Clamped at each read because the text may have become shorter since scrollV_ was stored.
    // Lines count from 1 here, unlike the line indices above.
    return std::clamp(scrollV_, 1, maxScrollV());
}

void TextField::setScrollV(int v) {
    int s = std::clamp(v, 1, maxScrollV());
    if (s != scrollV_) {
        scrollV_ = s;
        repainted();
    }
}

int TextField::maxScrollV() const {
    ensureLayout();
    int n = layout_.numLines();
    int s = n;
    // The first line from which every remaining line still fits.
    while (s > 1 && layout_.visibleLines(s - 1, height_) >= n - s + 2) --s;
    return s;
}

int TextField::bottomScrollV() const {
    int s = scrollV();
    return s + std::max(1, layout_.visibleLines(s, height_)) - 1;
}

// --- drawing

TextPaintStyle TextField::paintStyle() const {
    TextPaintStyle s;
    s.width = width_;
    s.height = height_;
    s.background = background_;
    s.backgroundColor = backgroundColor_;
    s.border = border_;
    s.borderColor = borderColor_;
    s.scrollH = scrollH_;
    s.scrollV = scrollV();
    // Passed apart from the layout, so a recolouring that kept the layout still reaches the
    // pixels.
    s.textColor = paragraphFormat().color.value_or(0);
    return s;
}

void TextField::ensureRaster() const {
    // Has to come before the test below, because a new layout marks the raster as out of date and
    // may change the box size.
    ensureLayout();
    if (!rasterDirty_) return;
    rasterWidth_ = pixelSize(width_);
    rasterHeight_ = pixelSize(height_);
    // Starts from fully transparent pixels, so nothing of the previous drawing shows through where
    // no glyph or background is painted.
    raster_.assign(std::size_t(rasterWidth_) * std::size_t(rasterHeight_), 0u);
    if (!raster_.empty())
        layout_.paint(raster_.data(), rasterWidth_, rasterHeight_, rasterWidth_ * 4, Matrix(), paintStyle());
    rasterDirty_ = false;
    bitmapDirty_ = true;
}

BitmapData* TextField::contentBitmap(bool& smoothing) const {
    ensureRaster();
    smoothing = true;
    if (rasterWidth_ <= 0 || rasterHeight_ <= 0) return nullptr;
    if (bitmapDirty_ || !bitmap_) {
        // The bitmap object is kept while its size is unchanged and only its pixels are rewritten;
        // a new size replaces it.
        if (!bitmap_ || bitmap_->width() != rasterWidth_ || bitmap_->height() != rasterHeight_)
            bitmap_ = BitmapData::create(rasterWidth_, rasterHeight_, true, 0);
        if (uint32_t* out = bitmap_->mutableData()) {
            // The raster is premultiplied, the form drawInto composites, so the colours are
            // divided by their alpha for the bitmap.
            std::transform(raster_.begin(), raster_.end(), out, unpremultiply);
            bitmap_->markChanged();
        }
        bitmapDirty_ = false;
    }
    return bitmap_.get();
}

bool TextField::contentBounds(Rectangle& out) const {
    ensureLayout();
    out = Rectangle(0, 0, width_, height_);
    return true;
}

void TextField::drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                         BlendMode blendMode, const Rectangle* clip, bool smoothing) {
    (void)smoothing;  // glyphs are always drawn smooth, as vectors
    ensureLayout();
    if (!target.valid() || !(width_ > 0) || !(height_ > 0)) return;
    // The target pixels the field box can reach.
    double xs[4], ys[4];
    // All four corners are transformed, since under rotation or a flip any of them can be the
    // outermost.
    const double cx[4] = {0, width_, 0, width_}, cy[4] = {0, 0, height_, height_};
    for (int i = 0; i < 4; ++i) {
        Point p = matrix.transformPoint({cx[i], cy[i]});
        xs[i] = p.x;
        ys[i] = p.y;
    }
    Rectangle reach(0, 0, target.width(), target.height());
    // The extra pixel makes up for flooring the origin: a clip from 0.5 to 10.5 becomes 0 to 11,
    // where 0 to 10 would lose its last half pixel.
    if (clip) reach = reach.intersection(Rectangle(std::floor(clip->x), std::floor(clip->y), std::ceil(clip->width) + 1,
                                                   std::ceil(clip->height) + 1));
    double x0 = std::max(reach.x, std::floor(*std::min_element(xs, xs + 4)));
    double y0 = std::max(reach.y, std::floor(*std::min_element(ys, ys + 4)));
    double x1 = std::min(reach.right(), std::ceil(*std::max_element(xs, xs + 4)));
    double y1 = std::min(reach.bottom(), std::ceil(*std::max_element(ys, ys + 4)));
    if (!(x1 > x0) || !(y1 > y0)) return;
    int w = int(x1 - x0), h = int(y1 - y0);

    bool wholePixels = matrix.isTranslation() && matrix.tx == std::floor(matrix.tx) && matrix.ty == std::floor(matrix.ty);
    double fieldArea = std::ceil(width_) * std::ceil(height_);
    // The stored raster fits only an unscaled field on whole pixels, and pays off only if the
    // field is not much larger than the part in reach. With 100 by 100 pixels in reach the limit
    // is 44096, so a 200 by 200 field uses the raster and a 300 by 300 one is painted directly.
    if (wholePixels && fieldArea <= 4.0 * w * h + 4096) {
        ensureRaster();
        if (!raster_.empty())
            target.compositePremultiplied(raster_.data(), rasterWidth_, rasterHeight_, rasterWidth_ * 4,
                                          int(matrix.tx), int(matrix.ty), colorTransform, blendMode, clip);
        return;
    }
    scratch_.assign(std::size_t(w) * std::size_t(h), 0u);
    Matrix local = matrix;
    // Moves the drawing so that pixel (0, 0) of the scratch buffer is (x0, y0) of the target, the
    // point where it is composited below.
    local.tx -= x0;
    local.ty -= y0;
    layout_.paint(scratch_.data(), w, h, w * 4, local, paintStyle());
    target.compositePremultiplied(scratch_.data(), w, h, w * 4, int(x0), int(y0), colorTransform, blendMode, clip);
}

} // namespace platform
