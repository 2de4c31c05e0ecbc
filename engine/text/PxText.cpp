/*
 * Renders a string through a text field into a bitmap that the base sprite then shows like an
 * image. _defaultFormat holds the look of the whole text and _formatRanges the exceptions; setters
 * change these or the field and set _regen. regenGraphic acts on that flag: it sizes or clears the
 * bitmap, draws border copies by moving _matrix step by step, blends in a translucent border from
 * _borderPixels, then restores the real colours and draws the text on top. The order matters
 * because the field holds one set of formats at a time.
 */
#include "engine/text/PxText.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/atlas/PxAtlas.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/system/PxAssets.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxTextAlign.h"
#include "engine/text/PxTextMarkup.h"
#include "engine/util/PxDestroyUtil.h"
#include "engine/util/PxDirectionFlags.h"
#include "platform/display/BitmapData.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/utils/Assets.h"

#include <algorithm>
#include <cmath>
#include <utility>

RT_REGISTER_CLASS(PxText)

using platform::TextFormat;

namespace {

uint32_t rgbOf(int32_t argb) { return static_cast<uint32_t>(argb) & 0xFFFFFFu; }
// The top byte as a fraction of 1: 0x80000000 gives 128/255, about 0.5, and a colour written
// without that byte gives 0.
double alphaOf(int32_t argb) { return double((static_cast<uint32_t>(argb) >> 24) & 0xFFu) / 255.0; }

// Resets the flag however the rebuild ends.
struct Reentry {
    bool& flag;
    explicit Reentry(bool& f) : flag(f) { flag = true; }
    ~Reentry() { flag = false; }
};

}  // namespace

PxText::PxText(double x, double y, double fieldWidth, OptString initialText, int32_t size, bool embeddedFont)
    : PxSprite(x, y) {
    std::string fieldText;
    if (!initialText || initialText->empty()) {
        // No text field exists yet, so set_text only stores the string here; the field receives
        // fieldText further down.
        set_text("");
        fieldText = " ";  // an empty text still measures one line
    } else {
        set_text(*initialText);
        fieldText = *initialText;
    }

    textField = std::make_shared<platform::TextField>();
    textField->setSelectable(false);
    textField->setMultiline(true);
    textField->setWordWrap(true);
    _defaultFormat = TextFormat(std::nullopt, double(size), 0xFFFFFFu);
    set_font(PxAssets::FONT_DEFAULT);
    _formatAdjusted = TextFormat();
    textField->setDefaultTextFormat(_defaultFormat);
    textField->setText(fieldText);
    set_fieldWidth(fieldWidth);
    // set_font has just switched embedding on, so the caller's choice has to come after it.
    textField->setEmbedFonts(embeddedFont);
    textField->setSharpness(100);
    textField->setHeight(10);

    set_allowCollisions(PxDirectionFlags::NONE);
    set_moves(false);
    // shadowOffset is still null at this point, but only the SHADOW style reads it and a new text
    // has no border.
    drawFrame();
    shadowOffset = PxPoint::get(1, 1);
}

// ---------------------------------------------------------------------------------------------
// styling in one call

PxText& PxText::setFormat(OptString font, int32_t size, int32_t color, OptString alignment,
                          std::optional<PxTextBorderStyle> style, int32_t newBorderColor, bool embeddedFont) {
    const PxTextBorderStyle chosen = style.value_or(PxTextBorderStyle::NONE);
    // An embedded request without a font picks the default font, while a system font request
    // without one keeps the current font.
    if (embeddedFont)
        set_font(std::move(font));
    else if (font)
        set_systemFont(*font);
    set_size(size);
    set_color(color);
    if (alignment) set_alignment(alignment);
    // Size and quality go back to 1 on each call, so a thicker border has to be set after
    // setFormat, not before.
    setBorderStyle(chosen, newBorderColor, 1, 1);
    updateDefaultFormat();
    return *this;
}

PxText& PxText::setBorderStyle(std::optional<PxTextBorderStyle> style, int32_t color, double size, double quality) {
    set_borderStyle(style);
    set_borderColor(color);
    set_borderSize(size);
    set_borderQuality(quality);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// format ranges and markup

void PxText::sortRanges() {
    // Stable, so ranges with equal starts stay in the order they were added, and applyFormats
    // applies the later one on top. Whole-text ranges start at -1 and therefore sort ahead of
    // ranges that start inside the text.
    std::stable_sort(_formatRanges.begin(), _formatRanges.end(),
                     [](const PxTextFormatRangePtr& a, const PxTextFormatRangePtr& b) {
                         return a->range.start < b->range.start;
                     });
}

// The range is not checked against the text: applyFormats cuts it to the current length at each
// rebuild, so a range may be added before the text it is meant for.
PxText& PxText::addFormat(const PxTextFormatPtr& format, int32_t start, int32_t end) {
    if (!format) return *this;
    _formatRanges.push_back(std::make_shared<PxTextFormatRange>(format, start, end));
    sortRanges();
    _regen = true;
    return *this;
}

PxText& PxText::removeFormat(const PxTextFormatPtr& format, std::optional<int32_t> start,
                             std::optional<int32_t> end) {
    // The format's ranges, last first, taken before the walk so re-sorting cannot skip any.
    std::vector<PxTextFormatRangePtr> mine;
    for (auto it = _formatRanges.rbegin(); it != _formatRanges.rend(); ++it)
        if ((*it)->format == format) mine.push_back(*it);

    for (const PxTextFormatRangePtr& r : mine) {
        if (!start || !end) {
            std::erase(_formatRanges, r);
            continue;
        }
        const int32_t s = r->range.start, e = r->range.end;
        // No overlap, and touching does not count: removing 5 to 8 leaves a range of 2 to 5 whole.
        if (*start >= e || *end <= s) continue;
        if (s < *start && *end < e) {
            addFormat(format, *end + 1, e);
            r->range.end = *start;
        } else if (*start <= s && *end < e) {
            r->range.start = *end;
        } else if (s < *start && e <= *end) {
            r->range.end = *start;
        } else {
            std::erase(_formatRanges, r);
        }
    }
    _regen = true;
    return *this;
}

PxText& PxText::clearFormats() {
    _formatRanges.clear();
    updateDefaultFormat();
    return *this;
}

PxText& PxText::applyMarkup(const std::string& input, const std::vector<PxTextFormatMarkerPairPtr>& rules) {
    if (rules.empty()) return *this;
    // Old ranges index the old text, so they go first. The new block positions count characters of
    // parsed.text, not of input.
    clearFormats();
    PxTextMarkup::Result parsed = PxTextMarkup::parse(input, rules);
    set_text(std::move(parsed.text));
    for (const PxTextMarkup::Block& b : parsed.blocks) addFormat(b.format, b.start, b.end);
    return *this;
}

bool PxText::stampOnAtlas(const std::shared_ptr<PxAtlas>& atlas) {
    regenGraphic();
    if (!atlas || !graphic || !graphic->bitmap) return false;
    PxNodePtr node = atlas->addNode(PxAssets::Source(graphic->bitmap), graphic->key);
    if (!node) return false;
    // The set_frames override clears _regen, so the atlas image stays in use until a change marks
    // the text stale again.
    set_frames(node->getImageFrame());
    return true;
}

// ---------------------------------------------------------------------------------------------
// sprite overrides

void PxText::destroy() {
    // Dropping the field first makes regenGraphic and calcFrame return at once, so nothing the
    // base destroy calls can rebuild the bitmap.
    textField = nullptr;
    _font.clear();
    _defaultFormat = TextFormat();
    _formatAdjusted = TextFormat();
    _formatRanges.clear();
    rangeFormats_.clear();
    _borderPixels = nullptr;
    _borderColorTransform.reset();
    shadowOffset = PxDestroyUtil::put(shadowOffset);
    PxSprite::destroy();
}

void PxText::draw() {
    regenGraphic();
    PxSprite::draw();
}

double PxText::get_width() const {
    regenFromConst();
    return PxSprite::get_width();
}

double PxText::get_height() const {
    regenFromConst();
    return PxSprite::get_height();
}

void PxText::updateHitbox() {
    regenGraphic();
    PxSprite::updateHitbox();
}

void PxText::drawFrame(bool force) {
    if (force) _regen = true;
    PxSprite::drawFrame(_regen);
}

// Only alpha travels through the transform. The colour is already in the pixels, because set_color
// writes it into the text format, and tinting here would apply it twice.
void PxText::updateColorTransform() {
    if (!colorTransform) colorTransform = std::make_shared<platform::ColorTransform>();
    if (alpha != 1) {
        colorTransform->alphaMultiplier = alpha;
        useColorTransform = true;
    } else {
        colorTransform->alphaMultiplier = 1;
        useColorTransform = false;
    }
    dirty = true;
}

void PxText::calcFrame(bool runOnCpp) {
    if (!textField) return;
    if (PxG::renderTile && !runOnCpp) return;
    regenGraphic();
    PxSprite::calcFrame(runOnCpp);
}

int32_t PxText::set_color(int32_t value) {
    // Only the RGB part is compared, and a format without a colour counts as white. On white text
    // 0x80FFFFFF therefore changes nothing, and the old color, top byte included, is returned.
    if (rgbOf(value) == _defaultFormat.color.value_or(0xFFFFFFu)) return color;
    _defaultFormat.color = rgbOf(value);
    color = value;
    updateDefaultFormat();
    return color;
}

PxSprite::GraphicPtr PxText::set_graphic(GraphicPtr value) {
    GraphicPtr previous = graphic;
    GraphicPtr result = PxSprite::set_graphic(std::move(value));
    // Rebuilds at a new size use a new key each time, so without this the replaced bitmaps would
    // pile up in the cache. It needs the base setter's result to know whether the old graphic was
    // really replaced.
    if (previous && previous != graphic) PxG::bitmap().removeIfNoUse(previous);
    return result;
}

PxSprite::FramesPtr PxText::set_frames(FramesPtr value) {
    FramesPtr result = PxSprite::set_frames(std::move(value));
    // New frames count as up to date, so a rebuild still pending at this moment is dropped until
    // the next change sets the flag.
    _regen = false;
    return result;
}

// ---------------------------------------------------------------------------------------------
// rebuilding the bitmap

platform::BitmapData* PxText::pixelsOfGraphic() const {
    return graphic ? graphic->bitmap.get() : nullptr;
}

void PxText::regenGraphic() {
    // Installing the new graphic measures the sprite, which must not start a second rebuild.
    if (!textField || !_regen || regenerating_) return;
    Reentry guard(regenerating_);

    const int32_t oldWidth = graphic ? graphic->width : 0;
    const int32_t oldHeight = graphic ? graphic->height : VERTICAL_GUTTER;
    const double newWidth = textField->width();
    const double textHeight = textField->textHeight();
    // A measured height of 0 keeps the old height rather than shrinking the sprite. A text height
    // of 12.6 gives 16.6, which still fits an existing 16-pixel bitmap in the test below.
    const double newHeight = textHeight == 0 ? double(oldHeight) : textHeight + VERTICAL_GUTTER;

    // Whole pixels decide: a fractional text height must not cost a new bitmap per rebuild.
    if (int32_t(newWidth) != oldWidth || int32_t(newHeight) != oldHeight) {
        set_height(newHeight);
        const std::string key = PxG::bitmap().getUniqueKey(std::string("text"));
        makeGraphic(int32_t(newWidth), int32_t(newHeight), 0, false, key);
        if (usesBorderBuffer() && pixelsOfGraphic()) _borderPixels = pixelsOfGraphic()->clone();
        frameHeight = int32_t(height);
        // The field is made a fifth higher than the bitmap, 24 for a height of 20, leaving room
        // below the last line.
        textField->setHeight(height * 1.2);
        _flashRect = platform::Rectangle(0, 0, newWidth, newHeight);
    } else if (platform::BitmapData* pixels = pixelsOfGraphic()) {
        pixels->fillRect(_flashRect, 0);
        if (usesBorderBuffer()) {
            // The size can be unchanged while the buffer is missing or outdated, for instance when
            // the border has only now become translucent.
            if (!_borderPixels || _borderPixels->width() != pixels->width() ||
                _borderPixels->height() != pixels->height())
                _borderPixels = platform::BitmapData::create(pixels->width(), pixels->height(), true, 0);
            else
                _borderPixels->fillRect(_flashRect, 0);
        }
    }

    platform::BitmapData* pixels = pixelsOfGraphic();
    if (pixels && !textField->text().empty()) {
        // The only step of the rebuild that brings the alignment into _formatAdjusted;
        // applyFormats copies the other values but leaves that one alone.
        copyTextFormat(_defaultFormat, _formatAdjusted);
        // Border copies move this matrix step by step, so each rebuild has to begin at the origin.
        _matrix.identity();
        applyBorderStyle();
        applyBorderTransparency();
        // Replaces the border colours that applyBorderStyle left on the field with the real ones.
        applyFormats(_formatAdjusted, false);
        drawTextFieldTo(*pixels);
    }

    _regen = false;
    set_frame(frame);
}

void PxText::updateDefaultFormat() {
    if (textField) {
        // The default format serves text set later, and setTextFormat the text already there. The
        // second call also overwrites the look of the format ranges, which the rebuild applies
        // again.
        textField->setDefaultTextFormat(_defaultFormat);
        textField->setTextFormat(_defaultFormat);
    }
    _regen = true;
}

// An unset value is copied as unset, so it clears what the target had. Underline, url and target
// are not touched.
void PxText::copyTextFormat(const TextFormat& from, TextFormat& to, bool withAlign) {
    to.font = from.font;
    to.bold = from.bold;
    to.italic = from.italic;
    to.size = from.size;
    to.color = from.color;
    to.leading = from.leading;
    if (withAlign) to.align = from.align;
}

TextFormat PxText::dtfCopy() const {
    const TextFormat d = textField ? textField->defaultTextFormat() : TextFormat();
    return TextFormat(d.font, d.size, d.color, d.bold, d.italic, d.underline, d.url, d.target, d.align);
}

void PxText::drawTextFieldTo(platform::BitmapData& bitmap) {
    if (textField) bitmap.draw(*textField, &_matrix);
}

// Offsets add up: each is measured from the previous copy, not from the origin, so (-1,-1)
// followed by (1,0) draws at (-1,-1) and (0,-1).
void PxText::copyTextWithOffset(double x, double y) {
    _matrix.translate(x, y);
    // Translucent borders are first collected in the buffer at full strength, since overlapping
    // translucent copies drawn straight onto the bitmap would add up to denser patches.
    platform::BitmapData* target = (_hasBorderAlpha && _borderPixels) ? _borderPixels.get() : pixelsOfGraphic();
    if (target) drawTextFieldTo(*target);
}

void PxText::applyBorderStyle() {
    if (borderStyle == PxTextBorderStyle::NONE) return;
    const double wanted = borderQuality * borderSize;
    // Quality sets the number of steps, not the reach: size 4 at quality 0.5 gives 2 passes of 2
    // pixels, and at quality 0 one pass of 4. The cap keeps the conversion within int32_t.
    const int32_t passes = wanted >= 1 ? int32_t(std::min(wanted, double(INT32_MAX))) : 1;
    const double delta = borderSize / passes;
    // Each pass moves its copies one step further out; once a step passes the bitmap's own size
    // every later copy lands outside it, so those passes draw nothing and are not run.
    int32_t drawn = passes;
    if (const platform::BitmapData* pixels = pixelsOfGraphic(); pixels && delta != 0) {
        // For a 100 by 20 bitmap and a step of 1 this is 101 + 1 = 102, so a border size of 1000
        // runs only 102 passes.
        const double reach = std::ceil((std::max(pixels->width(), pixels->height()) + 1.0) / std::abs(delta)) + 1;
        if (reach < passes) drawn = int32_t(reach);
    }

    applyFormats(_formatAdjusted, true);
    switch (borderStyle) {
        case PxTextBorderStyle::SHADOW:
            for (int32_t i = 0; i < drawn; ++i) copyTextWithOffset(delta, delta);
            // The text itself still goes where the full number of steps would have put it.
            _matrix.translate(delta * (passes - drawn), delta * (passes - drawn));
            // For shadowOffset it is the text that moves: after size 2, an offset of (1,1) takes
            // the matrix from (2,2) back to (0,0), up and left of the shadow.
            _matrix.translate(-shadowOffset->x * borderSize, -shadowOffset->y * borderSize);
            break;
        case PxTextBorderStyle::OUTLINE: {
            // The ring's distance from the text. Size 2 at quality 1 draws rings at 1 and 2,
            // sixteen copies in all.
            double c = delta;
            for (int32_t i = 0; i < drawn; ++i) {
                copyTextWithOffset(-c, -c);  // the square's corners and edge middles, clockwise
                copyTextWithOffset(c, 0);
                copyTextWithOffset(c, 0);
                copyTextWithOffset(0, c);
                copyTextWithOffset(0, c);
                copyTextWithOffset(-c, 0);
                copyTextWithOffset(-c, 0);
                copyTextWithOffset(0, -c);
                // The eighth copy sits at (-c,0), so this returns to the origin, where the next
                // ring and the text itself need the matrix. Skipped passes therefore need no
                // correction here.
                _matrix.translate(c, 0);
                c += delta;
            }
            break;
        }
        case PxTextBorderStyle::OUTLINE_FAST: {
            double c = delta;
            for (int32_t i = 0; i < drawn; ++i) {
                // Corners only, half the copies of OUTLINE: for c = 1 they fall at (-1,-1),
                // (1,-1), (1,1) and (-1,1).
                copyTextWithOffset(-c, -c);
                copyTextWithOffset(2 * c, 0);
                copyTextWithOffset(0, 2 * c);
                copyTextWithOffset(-2 * c, 0);
                _matrix.translate(c, -c);
                c += delta;
            }
            break;
        }
        case PxTextBorderStyle::NONE: break;
    }
}

void PxText::applyBorderTransparency() {
    platform::BitmapData* pixels = pixelsOfGraphic();
    if (!usesBorderBuffer() || !_borderPixels || !pixels) return;
    if (!_borderColorTransform) _borderColorTransform.emplace();
    // The copies were drawn opaque, so the colour's alpha is applied here once for the whole
    // border: a top byte of 0x80 multiplies the buffer's alpha by about 0.5.
    _borderColorTransform->alphaMultiplier = alphaOf(borderColor);
    _borderPixels->colorTransform(_borderPixels->rect(), *_borderColorTransform);
    pixels->draw(*_borderPixels);
}

void PxText::applyFormats(TextFormat& formatAdjusted, bool useBorderColor) {
    if (!textField) return;
    // Alignment is left out, so the value regenGraphic put there survives both the border call and
    // the text call.
    copyTextFormat(_defaultFormat, formatAdjusted, false);
    formatAdjusted.color = useBorderColor ? std::optional<uint32_t>(rgbOf(borderColor)) : _defaultFormat.color;
    // Formatting the whole text first overwrites what the earlier call left on the ranges; the
    // loop then lays the ranges back over it.
    textField->setTextFormat(formatAdjusted);

    const int32_t length = textField->length();
    std::size_t slot = 0;
    for (const PxTextFormatRangePtr& r : _formatRanges) {
        const int32_t start = r->range.start;
        if (start > length - 1) break;  // sorted by start: no later range applies
        // In a text of 5 characters a range of 2 to 9 ends at 5. An end of -1 passes through
        // unchanged.
        const int32_t end = std::min(r->range.end, length);
        // A reversed range would make the text field raise; it formats nothing.
        if (start >= 0 && end >= 0 && start > end) continue;
        // The whole text's alignment with the range's own look. Each range keeps its own format
        // object, so a font set by one range and unset by the next costs no new string per rebuild.
        if (slot == rangeFormats_.size()) rangeFormats_.emplace_back();
        TextFormat& ranged = rangeFormats_[slot++];
        const TextFormat& own = r->format->format;
        ranged.align = formatAdjusted.align;
        copyTextFormat(own, ranged, false);
        // Each range brings its own border colour, so one text can have borders of several
        // colours. The alpha byte is dropped here; translucency follows the text's own
        // borderColor.
        ranged.color = useBorderColor ? std::optional<uint32_t>(rgbOf(r->format->borderColor)) : own.color;
        textField->setTextFormat(ranged, start, end);
    }
}

// ---------------------------------------------------------------------------------------------
// properties

const std::string& PxText::set_text(const std::string& value) {
    text.assign(value);  // into the text's own storage: a changing score allocates nothing
    // Setting the same text again would only reset the field's formats.
    if (textField && text != textField->text() && textField->setText(text)) _regen = true;
    return text;
}

int32_t PxText::get_size() const {
    return int32_t(_defaultFormat.size.value_or(0));
}

int32_t PxText::set_size(int32_t value) {
    _defaultFormat.size = double(value);
    updateDefaultFormat();
    return value;
}

std::string PxText::set_font(OptString value) {
    if (textField) textField->setEmbedFonts(true);
    std::string name = PxAssets::FONT_DEFAULT;
    if (value) {
        name = *value;
        // A name that is a font asset is replaced by the font's own name, so the return value can
        // differ from the argument; other names are used as given.
        if (platform::Assets::exists(*value, platform::AssetType::FONT))
            if (auto font = platform::Assets::getFont(*value)) name = font->fontName();
    }
    _defaultFormat.font = name;
    updateDefaultFormat();
    _font = _defaultFormat.font.value_or(std::string());
    return _font;
}

bool PxText::get_embedded() const {
    return textField && textField->embedFonts();
}

std::string PxText::get_systemFont() const {
    return _defaultFormat.font.value_or(std::string());
}

std::string PxText::set_systemFont(std::string value) {
    if (textField) textField->setEmbedFonts(false);
    _defaultFormat.font = value;
    updateDefaultFormat();
    return value;
}

bool PxText::get_bold() const { return _defaultFormat.bold.value_or(false); }

bool PxText::set_bold(bool value) {
    // An unset value equals neither true nor false, so the first set_bold(false) still writes and
    // marks the bitmap stale.
    if (_defaultFormat.bold != value) {
        _defaultFormat.bold = value;
        updateDefaultFormat();
    }
    return value;
}

bool PxText::get_italic() const { return _defaultFormat.italic.value_or(false); }

bool PxText::set_italic(bool value) {
    if (_defaultFormat.italic != value) {
        _defaultFormat.italic = value;
        updateDefaultFormat();
    }
    return value;
}

bool PxText::get_wordWrap() const { return textField && textField->wordWrap(); }

bool PxText::set_wordWrap(bool value) {
    if (textField && textField->wordWrap() != value) {
        textField->setWordWrap(value);
        _regen = true;
    }
    return value;
}

std::string PxText::get_alignment() const {
    return PxTextAlign::fromOpenFL(_defaultFormat.align);
}

std::string PxText::set_alignment(OptString value) {
    _defaultFormat.align = PxTextAlign::toOpenFL(value);
    updateDefaultFormat();
    return get_alignment();
}

PxTextBorderStyle PxText::set_borderStyle(std::optional<PxTextBorderStyle> value) {
    const PxTextBorderStyle style = value.value_or(PxTextBorderStyle::NONE);
    if (style != borderStyle) _regen = true;
    borderStyle = style;
    return borderStyle;
}

int32_t PxText::set_borderColor(int32_t value) {
    // Without a border the colour is stored but costs no rebuild; switching a style on later marks
    // the bitmap stale itself.
    if (borderColor != value && borderStyle != PxTextBorderStyle::NONE) _regen = true;
    borderColor = value;
    _hasBorderAlpha = alphaOf(value) < 1;
    return value;
}

double PxText::set_borderSize(double value) {
    if (!std::isfinite(value)) return borderSize;  // no drawable border
    if (value != borderSize && borderStyle != PxTextBorderStyle::NONE) _regen = true;
    borderSize = value;
    return value;
}

double PxText::set_borderQuality(double value) {
    // Above 1 the passes could be spaced closer than a pixel.
    value = std::clamp(value, 0.0, 1.0);
    if (value != borderQuality && borderStyle != PxTextBorderStyle::NONE) _regen = true;
    borderQuality = value;
    return value;
}

double PxText::get_fieldWidth() const { return textField ? textField->width() : 0; }

double PxText::set_fieldWidth(double value) {
    if (!textField) return value;
    if (value <= 0) {
        set_wordWrap(false);
        textField->setAutoSize(platform::TextFieldAutoSize::LEFT);
    } else {
        // Autosizing goes off before the width is set, or the field would go on fitting itself to
        // its text.
        textField->setAutoSize(platform::TextFieldAutoSize::NONE);
        set_wordWrap(true);
        textField->setWidth(value);
    }
    _regen = true;
    return value;
}

bool PxText::get_autoSize() const {
    return textField && textField->autoSize() != platform::TextFieldAutoSize::NONE;
}

bool PxText::set_autoSize(bool value) {
    if (textField) {
        textField->setAutoSize(value ? platform::TextFieldAutoSize::LEFT : platform::TextFieldAutoSize::NONE);
        _regen = true;
    }
    return value;
}

// ---------------------------------------------------------------------------------------------
// reflection

void PxText::describe(rt::ClassBuilder<PxText>& c) {
    c.name("engine.text.PxText").parent<PxSprite>();
    c.constructor<double, double, double, OptString, int32_t, bool>(
        {"X", "Y", "FieldWidth", "Text", "Size", "EmbeddedFont"},
        {0.0, 0.0, 0.0, rt::Dynamic(), int32_t(8), true});
    c.staticProperty("VERTICAL_GUTTER", [] { return VERTICAL_GUTTER; });
    c.property("text", &PxText::text, &PxText::set_text);
    c.property("size", &PxText::get_size, &PxText::set_size);
    c.property("font", &PxText::get_font, &PxText::set_font);
    // No setter, since set_font turns embedding on and set_systemFont turns it off.
    c.property("embedded", &PxText::get_embedded);
    c.property("systemFont", &PxText::get_systemFont, &PxText::set_systemFont);
    c.property("bold", &PxText::get_bold, &PxText::set_bold);
    c.property("italic", &PxText::get_italic, &PxText::set_italic);
    c.property("wordWrap", &PxText::get_wordWrap, &PxText::set_wordWrap);
    c.property("alignment", &PxText::get_alignment, &PxText::set_alignment);
    c.property("borderStyle", &PxText::borderStyle, &PxText::set_borderStyle);
    c.property("borderColor", &PxText::borderColor, &PxText::set_borderColor);
    c.property("borderSize", &PxText::borderSize, &PxText::set_borderSize);
    c.property("borderQuality", &PxText::borderQuality, &PxText::set_borderQuality);
    c.property("fieldWidth", &PxText::get_fieldWidth, &PxText::set_fieldWidth);
    c.property("autoSize", &PxText::get_autoSize, &PxText::set_autoSize);
    // Plain field access, so a new offset marks nothing stale and shows at the next rebuild.
    c.field("shadowOffset", &PxText::shadowOffset);
    c.method("setFormat", [](PxText& t, OptString font, std::optional<int32_t> size, std::optional<int32_t> color,
                             OptString alignment, std::optional<PxTextBorderStyle> style,
                             std::optional<int32_t> borderColor, std::optional<bool> embedded) {
        // C++ default arguments do not reach reflected calls, so missing values are filled in here
        // to match the declaration.
        t.setFormat(std::move(font), size.value_or(8), color.value_or(static_cast<int32_t>(0xFFFFFFFFu)),
                    std::move(alignment), style, borderColor.value_or(0), embedded.value_or(true));
        return std::static_pointer_cast<PxText>(t.shared_from_this());
    });
    c.method("setBorderStyle", [](PxText& t, std::optional<PxTextBorderStyle> style, std::optional<int32_t> color,
                                  std::optional<double> size, std::optional<double> quality) {
        t.setBorderStyle(style, color.value_or(0), size.value_or(1), quality.value_or(1));
        return std::static_pointer_cast<PxText>(t.shared_from_this());
    });
    c.method("addFormat", [](PxText& t, PxTextFormatPtr format, std::optional<int32_t> start,
                             std::optional<int32_t> end) {
        t.addFormat(format, start.value_or(-1), end.value_or(-1));
        return std::static_pointer_cast<PxText>(t.shared_from_this());
    });
    c.method("removeFormat", [](PxText& t, PxTextFormatPtr format, std::optional<int32_t> start,
                                std::optional<int32_t> end) {
        // Missing ends are passed on as missing, not as -1, because that is what tells
        // removeFormat to drop whole ranges.
        t.removeFormat(format, start, end);
        return std::static_pointer_cast<PxText>(t.shared_from_this());
    });
    c.method("clearFormats", [](PxText& t) {
        t.clearFormats();
        return std::static_pointer_cast<PxText>(t.shared_from_this());
    });
    c.method("applyMarkup", [](PxText& t, std::string input, std::vector<PxTextFormatMarkerPairPtr> rules) {
        t.applyMarkup(input, rules);
        return std::static_pointer_cast<PxText>(t.shared_from_this());
    });
    c.method("regenGraphic", &PxText::regenGraphic);
    c.method("stampOnAtlas", &PxText::stampOnAtlas);
    c.method("drawFrame", [](PxText& t, std::optional<bool> force) { t.drawFrame(force.value_or(false)); });
    c.method("updateHitbox", &PxText::updateHitbox);
}
