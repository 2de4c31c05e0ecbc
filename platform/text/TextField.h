#pragma once
// A box of formatted text on the display list: the text, per-character formats, wrapping and
// automatic sizing, measurements, and drawing (into bitmaps and on the stage).
//
// The box has a fixed 2-pixel gutter on every side: unaligned text starts at (2, 2) and an
// automatically sized field is textWidth + 4 by textHeight + 4. Character indices count Unicode
// code points. Without tab stops a tab advances to the next multiple of eight space widths.
// Layout and pixels are cached and rebuilt only after something changed.
//
// Format ranges (setTextFormat, getTextFormat): a begin of -1 means from the start (to the given
// end, or to the end of the text when the end is -1 too); a begin of 0 or more with an end of -1
// means that one character; begin == end is an empty range; begin > end raises RangeError.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/InteractiveObject.h"
#include "platform/text/AntiAliasType.h"
#include "platform/text/GridFitType.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFieldType.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextLineMetrics.h"

namespace platform {

class TextField;
using TextFieldPtr = std::shared_ptr<TextField>;

class TextField : public InteractiveObject {
public:
    TextField();
    ~TextField() override;
    static TextFieldPtr create() { return std::make_shared<TextField>(); }

    // --- text. Invalid UTF-8 is stored as U+FFFD, so text() may differ from what was set.
    const std::string& text() const { return text_; }
    // Replaces the text; the whole text takes the default format. True when the text changed.
    bool setText(const std::string& value);
    // The appended characters take the default format.
    void appendText(const std::string& value);
    // Replaces characters [beginIndex, endIndex) (clamped to the text); new ones take the default format.
    void replaceText(int beginIndex, int endIndex, const std::string& value);
    int length() const { return int(cpCount_); }

    // --- formats
    TextFormat defaultTextFormat() const { return defaultFormat_; }
    // Sets the members `format` sets; the text already there keeps its format.
    void setDefaultTextFormat(const TextFormat& format);
    void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
    // The members shared by every character of the range; an empty range or text gives the
    // default format.
    TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;
    // Colour of the default format; setting recolours the whole text.
    uint32_t textColor() const;
    void setTextColor(uint32_t rgb);

    // --- behaviour
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    TextFieldAutoSize autoSize() const { return autoSize_; }
    void setAutoSize(TextFieldAutoSize v);
    bool displayAsPassword() const { return displayAsPassword_; }
    void setDisplayAsPassword(bool v);
    // On: font names refer to registered fonts (by name, alias or file); off: installed fonts.
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool v);
    bool selectable() const { return selectable_; }
    void setSelectable(bool v) { selectable_ = v; }
    TextFieldType type() const { return type_; }
    void setType(TextFieldType v) { type_ = v; }
    AntiAliasType antiAliasType() const { return antiAliasType_; }
    void setAntiAliasType(AntiAliasType v);
    GridFitType gridFitType() const { return gridFitType_; }
    void setGridFitType(GridFitType v);
    // Kept for callers; glyph smoothing does not depend on them.
    double sharpness() const { return sharpness_; }
    void setSharpness(double v) { sharpness_ = v; }
    double thickness() const { return thickness_; }
    void setThickness(double v) { thickness_ = v; }
    // Limits on typed input (0 / empty: none); text set by code is never cut.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int v) { maxChars_ = v < 0 ? 0 : v; }
    const std::optional<std::string>& restrict() const { return restrict_; }
    void setRestrict(std::optional<std::string> v) { restrict_ = std::move(v); }

    // --- box. Width and height are the box in the parent's space (scale applied).
    double width() const;
    double height() const;
    void setWidth(double v);
    void setHeight(double v);
    bool border() const { return border_; }
    void setBorder(bool v);
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t rgb);
    bool background() const { return background_; }
    void setBackground(bool v);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t rgb);

    // --- measurements (field pixels, without scale)
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // How often the field has laid its text out: the cost that grows with the text's length.
    uint64_t layouts() const { return layouts_; }
    // A line index outside 0 .. numLines-1 raises RangeError.
    TextLineMetrics getLineMetrics(int lineIndex) const;
    std::string getLineText(int lineIndex) const;
    int getLineOffset(int lineIndex) const;
    int getLineLength(int lineIndex) const;
    // -1 when the point (field pixels) is not over a line / character.
    int getLineIndexAtPoint(double x, double y) const;
    int getCharIndexAtPoint(double x, double y) const;
    std::optional<Rectangle> getCharBoundaries(int charIndex) const;

    // --- scrolling: scrollH in pixels, scrollV as the first shown line (from 1)
    double scrollH() const { return scrollH_; }
    void setScrollH(double v);
    double maxScrollH() const;
    int scrollV() const;
    void setScrollV(int v);
    int maxScrollV() const;
    int bottomScrollV() const;

    // --- drawing
    // Glyphs are drawn as vectors through the matrix, so any transform stays sharp; a whole-pixel
    // translation reuses the cached pixels.
    void drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                  BlendMode blendMode, const Rectangle* clip, bool smoothing) override;
    // The field's current pixels (straight alpha), rebuilt only after a change.
    BitmapData* contentBitmap(bool& smoothing) const override;
    bool contentBounds(Rectangle& out) const override;

private:
    void changed();           // layout and pixels are stale
    void repainted();         // only pixels are stale
    void ensureLayout() const;
    void ensureRaster() const;
    void resetFormats();
    const TextFormat& paragraphFormat() const;
    void applyRange(const TextFormat& format, int begin, int end);
    void mergeRuns();
    // True when applying `format` to [begin, end) would change a character's format.
    bool rangeChangedBy(const TextFormat& format, int begin, int end) const;
    // Run storage is recycled, strings and all, so re-applying formats allocates nothing.
    TextFormatRun& appendRun(std::vector<TextFormatRun>& runs);
    void dropRunsFrom(std::vector<TextFormatRun>& runs, std::size_t count);
    std::pair<int, int> paragraphAround(int begin, int end) const;
    void rebuildIndex();
    int byteOf(int cp) const;
    TextPaintStyle paintStyle() const;

    std::string text_;
    std::vector<int> cpByte_;  // byte offset of every character, plus the end
    std::size_t cpCount_ = 0;
    TextFormat defaultFormat_;
    std::vector<TextFormatRun> runs_;
    std::vector<TextFormatRun> runScratch_;  // applyRange's output, swapped with runs_
    std::vector<TextFormatRun> spareRuns_;   // runs no longer in use, kept with their storage
    TextFormat paragraphScratch_;
    std::string incoming_;                   // a new text, normalised

    bool multiline_ = false;
    bool wordWrap_ = false;
    bool displayAsPassword_ = false;
    bool embedFonts_ = false;
    bool selectable_ = true;
    TextFieldAutoSize autoSize_ = TextFieldAutoSize::NONE;
    TextFieldType type_ = TextFieldType::DYNAMIC;
    AntiAliasType antiAliasType_ = AntiAliasType::NORMAL;
    GridFitType gridFitType_ = GridFitType::PIXEL;
    double sharpness_ = 0;
    double thickness_ = 0;
    int maxChars_ = 0;
    std::optional<std::string> restrict_;

    mutable double width_ = 100;
    mutable double height_ = 100;
    bool border_ = false;
    uint32_t borderColor_ = 0x000000;
    bool background_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF;
    double scrollH_ = 0;
    mutable int scrollV_ = 1;

    mutable TextLayout layout_;
    mutable bool layoutDirty_ = true;
    mutable uint64_t layouts_ = 0;
    mutable bool rasterDirty_ = true;
    mutable bool bitmapDirty_ = true;
    mutable std::vector<uint32_t> raster_;  // premultiplied, rasterWidth_ x rasterHeight_
    mutable int rasterWidth_ = 0;
    mutable int rasterHeight_ = 0;
    mutable std::shared_ptr<BitmapData> bitmap_;
    std::vector<uint32_t> scratch_;
};

} // namespace platform
