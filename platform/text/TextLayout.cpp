/*
 * Lays out formatted text with Pango, then answers questions about lines and characters and draws
 * the result with Cairo. An update turns the runs into Pango attributes indexed by byte, lets
 * Pango break the lines, and copies their geometry into a list of lines. Horizontal alignment is
 * added afterwards as an offset per line, so a new field width can shift lines without breaking
 * them again. The queries and the painter read that list and the character-to-byte table, so both
 * must come from the same update.
 */
#include "platform/text/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/text/Font.h"
#include "platform/text/FontBackend.h"

namespace platform {

namespace {

// Held as a double so that dividing Pango's integer units by it keeps the fraction.
constexpr double kUnit = PANGO_SCALE;
constexpr double kMinSize = 1.0;
constexpr double kMaxSize = 2048.0;  // keeps glyph rasters and layouts bounded for any input

double px(int pangoUnits) { return pangoUnits / kUnit; }
// Pango units, kept finite and far from overflow whatever the input.
int units(double pixels) {
    if (!std::isfinite(pixels)) return 0;
    return int(std::lround(std::clamp(pixels, -1e6, 1e6) * kUnit));
}

// One line as Pango broke it. x is the line's own start inside the layout, such as a paragraph
// indent, while offset carries gutter, margins and alignment; a field position needs both added.
struct Line {
    PangoLayoutLine* pango = nullptr;  // owned by the layout
    int startCp = 0;
    int lengthCp = 0;
    double x = 0, width = 0, top = 0, height = 0, baseline = 0;  // layout pixels
    double offset = 0;                                          // field x of layout x = 0
};

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points.
bool isLeadByte(unsigned char c) { return (c & 0xC0) != 0x80; }

// An unset or non-finite size becomes 12; 0 and negative sizes are raised to 1.
double sizeOf(const TextFormat& f) {
    double size = f.size.value_or(12.0);
    return std::isfinite(size) ? std::clamp(size, kMinSize, kMaxSize) : 12.0;
}

// `family` is the caller's buffer for the resolved name, kept so a layout allocates nothing.
PangoFontDescription* describe(const TextFormat& f, bool embedFonts, std::string& family) {
    static const std::string noFont;
    PangoFontDescription* d = pango_font_description_new();
    Font::resolveFamilyInto(f.font ? *f.font : noFont, embedFonts, family);
    pango_font_description_set_family(d, family.c_str());
    // An absolute size is in device units, so Pango does not scale it by the font resolution as it
    // would a point size.
    pango_font_description_set_absolute_size(d, sizeOf(f) * kUnit);
    pango_font_description_set_weight(d, f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Sets the byte range [start, end) on the attribute and hands it to the list, which owns it from
// then on.
void insert(PangoAttrList* list, PangoAttribute* a, unsigned start, unsigned end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
}

} // namespace

struct TextLayout::Impl {
    PangoLayout* layout = nullptr;
    PangoContext* context = nullptr;
    uint64_t generation = 0;
    // With n characters it holds n + 1 ascending entries, so the end of the last character can be
    // looked up like any other position.
    std::vector<int> cpByte;  // byte offset in the laid-out string of each character, plus the end
    std::string masked;       // the shown string of a password field
    std::string family;       // the resolved family of the font being described
    std::vector<Line> lines;
    bool empty = true;
    double textWidth = 0, textHeight = 0;
    double leading = 0, leftMargin = 0, rightMargin = 0, blockIndent = 0;
    TextFormatAlign align = TextFormatAlign::LEFT;
    std::vector<std::pair<int, TextFormatAlign>> runAligns;  // paragraphs align on their own
    bool snap = true;
    double fieldWidth = 100;

    // The context is borrowed from the font backend, so the layout alone is released.
    ~Impl() {
        if (layout) g_object_unref(layout);
    }

    // Finds the character that contains a byte, even in the middle of a sequence. For "aéb" the
    // table is {0, 1, 3, 4}; byte 2 has its upper bound at entry 2, which gives character 1.
    int cpAtByte(int byte) const {
        auto it = std::upper_bound(cpByte.begin(), cpByte.end(), byte);
        return int(it - cpByte.begin()) - 1;
    }
    int byteAt(int cp) const { return cpByte[std::clamp(cp, 0, int(cpByte.size()) - 1)]; }
    // scrollV counts lines from 1 and is clamped, so scrollV 3 reads the top of lines[2] and a
    // value past the end reads the last line.
    double scrollTop(int scrollV) const {
        if (lines.empty()) return 0;
        return lines[std::clamp(scrollV, 1, int(lines.size())) - 1].top;
    }
    // A line's band includes the leading below it, so with positive leading a point in the gap
    // belongs to the line above. Points above the first band or below the last give null.
    const Line* lineAtY(double layoutY) const {
        for (const Line& l : lines)
            if (layoutY >= l.top && layoutY < l.top + l.height + leading) return &l;
        return nullptr;
    }

    // Makes the layout usable for this grid fit. A layout is tied to its context, so another
    // context needs a new layout; a changed font generation only makes Pango drop what it computed
    // with the old fonts.
    void prepare(GridFitType gridFit) {
        PangoContext* wanted = FontBackend::context(gridFit);
        if (layout && context != wanted) {
            g_object_unref(layout);
            layout = nullptr;
        }
        if (!layout) {
            context = wanted;
            layout = pango_layout_new(context);
            pango_layout_set_auto_dir(layout, FALSE);
            generation = FontBackend::generation();
        } else if (generation != FontBackend::generation()) {
            pango_layout_context_changed(layout);
            generation = FontBackend::generation();
        }
    }

    // Returns the string to lay out and rebuilds cpByte to match it. A password becomes one
    // asterisk per code point, so character indices stay those of the real text while byte offsets
    // equal character indices. The result refers to `text` or to `masked`, so both must stay
    // unchanged while it is in use.
    const std::string& layoutString(const std::string& text, bool password) {
        cpByte.clear();
        if (password) {
            int n = 0;
            for (unsigned char c : text) n += isLeadByte(c);
            masked.assign(std::size_t(n), '*');
            for (int i = 0; i <= n; ++i) cpByte.push_back(i);
            return masked;
        }
        for (std::size_t i = 0; i < text.size(); ++i)
            if (isLeadByte(static_cast<unsigned char>(text[i]))) cpByte.push_back(int(i));
        cpByte.push_back(int(text.size()));
        return text;
    }

    // Builds the attribute list, which the caller must unref. Run limits are clamped to the text
    // and empty runs skipped, because the byte table has no entries beyond the end.
    PangoAttrList* attributes(const std::vector<TextFormatRun>& runs, bool embedFonts) {
        PangoAttrList* list = pango_attr_list_new();
        int count = int(cpByte.size()) - 1;
        // One colour is the painter's, so recolouring the text needs no new layout.
        const bool oneColor = std::all_of(runs.begin(), runs.end(), [&runs](const TextFormatRun& r) {
            return r.format.color.value_or(0) == runs.front().format.color.value_or(0);
        });
        for (const TextFormatRun& run : runs) {
            int b = std::clamp(run.begin, 0, count), e = std::clamp(run.end, 0, count);
            if (b >= e) continue;
            unsigned sb = unsigned(cpByte[b]), eb = unsigned(cpByte[e]);
            const TextFormat& f = run.format;
            PangoFontDescription* d = describe(f, embedFonts, family);
            // The attribute keeps its own copy of the description, so it can be freed right after.
            insert(list, pango_attr_font_desc_new(d), sb, eb);
            pango_font_description_free(d);
            uint32_t c = f.color.value_or(0);
            // Pango colours have 16 bits per channel; multiplying by 257 maps 0xFF to 0xFFFF and
            // 0x80 to 0x8080.
            if (!oneColor)
                insert(list,
                       pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                                 guint16((c & 0xFF) * 257)),
                       sb, eb);
            if (f.underline.value_or(false)) insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), sb, eb);
            if (double ls = f.letterSpacing.value_or(0.0); ls != 0.0)
                insert(list, pango_attr_letter_spacing_new(units(ls)), sb, eb);
            // Fonts kern by default in Pango, so an unset or false kerning has to be switched off
            // explicitly.
            if (!f.kerning.value_or(false)) insert(list, pango_attr_font_features_new("kern=0"), sb, eb);
        }
        return list;
    }

    // Copies the paragraph settings into the layout and the fields that alignLines reads later.
    // Negative margins and block indent count as 0, while indent and leading may be negative.
    void applyParagraph(const TextFormat& p, const TextLayoutSettings& s) {
        align = p.align.value_or(TextFormatAlign::LEFT);
        leading = p.leading.value_or(0);
        leftMargin = std::max(0, p.leftMargin.value_or(0));
        rightMargin = std::max(0, p.rightMargin.value_or(0));
        blockIndent = std::max(0, p.blockIndent.value_or(0));
        pango_layout_set_indent(layout, units(p.indent.value_or(0)));
        pango_layout_set_spacing(layout, units(leading));
        // Pango is kept at left alignment because alignLines does the shifting; letting both align
        // would move the lines twice.
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, s.wordWrap && align == TextFormatAlign::JUSTIFY);
        if (p.tabStops && !p.tabStops->empty()) {
            // TRUE makes the tab positions pixels instead of Pango units, so they are not passed
            // through units().
            PangoTabArray* tabs = pango_tab_array_new(int(p.tabStops->size()), TRUE);
            for (std::size_t i = 0; i < p.tabStops->size(); ++i)
                pango_tab_array_set_tab(tabs, int(i), PANGO_TAB_LEFT, std::max(0, (*p.tabStops)[i]));
            pango_layout_set_tabs(layout, tabs);
            pango_tab_array_free(tabs);
        } else {
            pango_layout_set_tabs(layout, nullptr);
        }
        if (s.wordWrap) {
            double avail = s.width - 2 * kGutter - leftMargin - rightMargin - blockIndent;
            // A width of -1 means no wrapping, so margins wider than the field must not produce a
            // negative value. A field of 100 without margins gives 96 pixels, or 98304 units.
            pango_layout_set_width(layout, std::max(1, units(avail)));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        } else {
            pango_layout_set_width(layout, -1);
        }
    }

    // Reads the line geometry from Pango. The line pointers belong to the layout, so this must run
    // after the last change to it.
    void collectLines() {
        lines.clear();
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            Line l;
            l.pango = pango_layout_iter_get_line_readonly(it);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            l.x = px(logical.x);
            l.width = px(logical.width);
            l.top = px(logical.y);
            l.height = px(logical.height);
            l.baseline = px(pango_layout_iter_get_baseline(it));
            l.startCp = cpAtByte(l.pango->start_index);
            lines.push_back(l);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        int count = int(cpByte.size()) - 1;
        // A length reaches to the start of the next line, which counts the line break. "ab\ncd"
        // has starts 0 and 3 and lengths 3 and 2.
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].lengthCp = (i + 1 < lines.size() ? lines[i + 1].startCp : count) - lines[i].startCp;
    }

    void measure() {
        textWidth = textHeight = 0;
        // Pango gives an empty text one line with the height of the font, but its reported extent
        // must be 0.
        if (empty) return;
        for (const Line& l : lines) textWidth = std::max(textWidth, l.x + l.width);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        textHeight = px(logical.height);
    }

    // The last entry that begins at or before the character wins. This relies on the runs being in
    // ascending order, since the search stops at the first later one.
    TextFormatAlign alignAt(int cp) const {
        TextFormatAlign a = align;
        for (const auto& [begin, runAlign] : runAligns) {
            if (begin > cp) break;
            a = runAlign;
        }
        return a;
    }

    void alignLines() {
        double avail = fieldWidth - 2 * kGutter - leftMargin - rightMargin - blockIndent;
        for (Line& l : lines) {
            double free = avail - (l.x + l.width), shift = 0;
            TextFormatAlign a = alignAt(l.startCp);
            if (a == TextFormatAlign::CENTER) shift = free / 2;
            else if (a == TextFormatAlign::RIGHT || a == TextFormatAlign::END) shift = free;
            // A line wider than the room stays at the left edge instead of starting outside it.
            shift = std::max(0.0, shift);
            if (snap) shift = std::round(shift);
            l.offset = kGutter + leftMargin + blockIndent + shift;
        }
    }
};

TextLayout::TextLayout() : impl_(std::make_unique<Impl>()) {}
TextLayout::~TextLayout() = default;

// Rebuilds everything in a fixed order: byte table first, since the attributes need it, then the
// layout settings, then the lines, and last the alignment, which needs fieldWidth, snap and
// runAligns.
void TextLayout::update(const std::string& text, const std::vector<TextFormatRun>& runs, const TextFormat& paragraph,
                        const TextLayoutSettings& settings) {
    Impl& m = *impl_;
    m.prepare(settings.gridFit);
    const std::string& shown = m.layoutString(text, settings.displayAsPassword);
    m.empty = shown.empty();
    // Families resolve before the generation is taken: resolving may load a font file.
    PangoFontDescription* base = describe(paragraph, settings.embedFonts, m.family);
    PangoAttrList* attrs = m.attributes(runs, settings.embedFonts);
    // Records the generation again in case resolving a family raised it; otherwise stale() would
    // be true straight after the update.
    m.prepare(settings.gridFit);
    pango_layout_set_font_description(m.layout, base);
    pango_font_description_free(base);
    pango_layout_set_text(m.layout, shown.data(), int(shown.size()));
    pango_layout_set_attributes(m.layout, attrs);
    // The layout holds its own reference to the list, so ours is dropped here.
    pango_attr_list_unref(attrs);
    m.applyParagraph(paragraph, settings);
    m.snap = settings.gridFit != GridFitType::NONE;
    m.fieldWidth = settings.width;
    m.runAligns.clear();
    for (const TextFormatRun& r : runs)
        if (r.format.align) m.runAligns.emplace_back(r.begin, *r.format.align);
    m.collectLines();
    m.measure();
    m.alignLines();
}

// Wrapping and justification keep the width of the last update, so wrapped text needs update() to
// flow into the new width.
void TextLayout::setFieldWidth(double width) {
    impl_->fieldWidth = width;
    impl_->alignLines();
}

// Also true before the first update, when there is no layout yet.
bool TextLayout::stale() const {
    return !impl_->layout || impl_->generation != FontBackend::generation();
}

double TextLayout::textWidth() const { return impl_->textWidth; }
double TextLayout::textHeight() const { return impl_->textHeight; }
// Reports 1 even before the first update, when the list is empty.
int TextLayout::numLines() const { return std::max(1, int(impl_->lines.size())); }

TextLineMetrics TextLayout::lineMetrics(int line) const {
    const Impl& m = *impl_;
    if (line < 0 || line >= int(m.lines.size())) return {};
    const Line& l = m.lines[std::size_t(line)];
    double ascent = l.baseline - l.top;
    // Leading is added to the height but not to the descent: ascent 9, line height 12 and leading
    // 2 give height 14 and descent 3.
    return {l.offset + l.x, l.width, l.height + m.leading, ascent, l.height - ascent, m.leading};
}

int TextLayout::lineOffset(int line) const {
    if (line < 0 || line >= int(impl_->lines.size())) return -1;
    return impl_->lines[std::size_t(line)].startCp;
}

int TextLayout::lineLength(int line) const {
    if (line < 0 || line >= int(impl_->lines.size())) return -1;
    return impl_->lines[std::size_t(line)].lengthCp;
}

double TextLayout::lineTop(int line) const {
    if (line < 0 || line >= int(impl_->lines.size())) return 0;
    return kGutter + impl_->lines[std::size_t(line)].top;
}

int TextLayout::lineIndexAtPoint(double x, double y, double scrollH, int scrollV) const {
    (void)x;
    (void)scrollH;
    const Impl& m = *impl_;
    const Line* l = m.lineAtY(y - kGutter + m.scrollTop(scrollV));
    return l ? int(l - m.lines.data()) : -1;
}

int TextLayout::charIndexAtPoint(double x, double y, double scrollH, int scrollV) const {
    const Impl& m = *impl_;
    if (m.empty) return -1;
    const Line* l = m.lineAtY(y - kGutter + m.scrollTop(scrollV));
    if (!l) return -1;
    // Pango measures x from the line's own left edge, so both the alignment offset and the line's
    // x are taken off.
    double lx = x + scrollH - l->offset - l->x;
    if (lx < 0 || lx >= l->width) return -1;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(l->pango, units(lx), &index, &trailing);
    // `trailing` is ignored, so the right half of a character still gives that character and not
    // the next caret position.
    int cp = m.cpAtByte(index);
    return cp < int(m.cpByte.size()) - 1 ? cp : -1;
}

bool TextLayout::charBoundaries(int index, Rectangle& out) const {
    const Impl& m = *impl_;
    if (m.empty || index < 0 || index >= int(m.cpByte.size()) - 1) return false;
    PangoRectangle pos;
    pango_layout_index_to_pos(m.layout, m.byteAt(index), &pos);
    const Line* l = m.lineAtY(px(pos.y));
    double offset = l ? l->offset : kGutter;
    // Pango reports a negative width for right-to-left characters, with x at their right edge; the
    // smaller end is the left side.
    double left = px(std::min(pos.x, pos.x + pos.width)), w = px(std::abs(pos.width));
    out = Rectangle(offset + left, kGutter + px(pos.y), w, px(pos.height));
    return true;
}

int TextLayout::visibleLines(int scrollV, double height) const {
    const Impl& m = *impl_;
    if (m.lines.empty()) return 0;
    int first = std::clamp(scrollV, 1, int(m.lines.size())) - 1;
    double room = height - 2 * kGutter, top = m.lines[std::size_t(first)].top;
    int count = 0;
    for (std::size_t i = std::size_t(first); i < m.lines.size(); ++i) {
        if (count > 0 && m.lines[i].top + m.lines[i].height - top > room) break;
        ++count;
    }
    return count;
}

// Draws background, border and then text, so that later parts cover earlier ones. The surface
// wraps the caller's buffer without copying, so strideBytes must be a stride Cairo accepts for
// ARGB32.
void TextLayout::paint(uint32_t* pixels, int width, int height, int strideBytes, const Matrix& fieldToPixels,
                       const TextPaintStyle& style) const {
    const Impl& m = *impl_;
    if (!pixels || width <= 0 || height <= 0 || style.width <= 0 || style.height <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                   CAIRO_FORMAT_ARGB32, width, height, strideBytes);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, fieldToPixels.a, fieldToPixels.b, fieldToPixels.c, fieldToPixels.d, fieldToPixels.tx,
                      fieldToPixels.ty);
    // Set before the clip and the drawing, so that both use field pixels.
    cairo_set_matrix(cr, &cm);
    cairo_rectangle(cr, 0, 0, style.width, style.height);
    cairo_clip(cr);
    auto source = [cr](uint32_t rgb) {
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    };
    if (style.background) {
        source(style.backgroundColor);
        cairo_paint(cr);
    }
    if (style.border) {
        source(style.borderColor);
        cairo_set_line_width(cr, 1.0);
        // A stroke is centred on its path; the half-pixel inset makes the one-pixel border lie
        // inside the box and cover whole pixels when the matrix does not scale.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, style.width - 1), std::max(0.0, style.height - 1));
        cairo_stroke(cr);
    }
    if (!m.empty && !m.lines.empty()) {
        // Glyphs without a colour attribute take this source, which is how a text of one colour
        // gets its colour.
        source(style.textColor);
        int first = std::clamp(style.scrollV, 1, int(m.lines.size())) - 1;
        double top = m.lines[std::size_t(first)].top;
        for (std::size_t i = std::size_t(first); i < m.lines.size(); ++i) {
            const Line& l = m.lines[i];
            if (kGutter + l.top - top >= style.height) break;
            // Pango draws a line from its left end on the baseline, not from its top corner.
            cairo_move_to(cr, l.offset + l.x - style.scrollH, kGutter + l.baseline - top);
            pango_cairo_show_layout_line(cr, l.pango);
        }
    }
    cairo_destroy(cr);
    // Completes pending drawing, so the caller's buffer holds the final pixels.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

} // namespace platform
