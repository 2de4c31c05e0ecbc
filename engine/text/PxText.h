#pragma once
// A sprite whose pixels are a text field drawn into its own cached bitmap. Property writes only
// mark the bitmap stale; it is rebuilt at most once, when the text is next drawn, measured or
// asked for its frame. Borders are offset copies of the text; format ranges colour parts of it.
//
// C++ note: the constructor reaches this class's own text and size setters, not a subclass's;
// a subclass that overrides them applies its construction values in its own constructor.

#include "engine/PxSprite.h"
#include "engine/text/PxTextBorderStyle.h"
#include "engine/text/PxTextFormat.h"
#include "engine/text/PxTextFormatMarkerPair.h"
#include "engine/text/PxTextFormatRange.h"
#include "platform/geom/ColorTransform.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class TextField; }
class PxAtlas;
class PxText;
using PxTextPtr = std::shared_ptr<PxText>;

class PxText : public PxSprite {
    RT_CLASS(PxText)

public:
    using OptString = std::optional<std::string>;

    // Pixels added below the text field's text height to make the bitmap height.
    static constexpr int32_t VERTICAL_GUTTER = 4;

    // A field width of 0 or less sizes the field to its text.
    explicit PxText(double x = 0, double y = 0, double fieldWidth = 0, OptString text = std::nullopt,
                    int32_t size = 8, bool embeddedFont = true);

    PxText& setFormat(OptString font = std::nullopt, int32_t size = 8,
                      int32_t color = static_cast<int32_t>(0xFFFFFFFFu), OptString alignment = std::nullopt,
                      std::optional<PxTextBorderStyle> borderStyle = std::nullopt, int32_t borderColor = 0,
                      bool embeddedFont = true);
    // A missing style is no border.
    PxText& setBorderStyle(std::optional<PxTextBorderStyle> style, int32_t color = 0, double size = 1,
                           double quality = 1);

    // ---- format ranges and markup ----
    // -1 for both ends formats the whole text; a missing format adds nothing.
    PxText& addFormat(const PxTextFormatPtr& format, int32_t start = -1, int32_t end = -1);
    // Without both ends every range of the format goes.
    PxText& removeFormat(const PxTextFormatPtr& format, std::optional<int32_t> start = std::nullopt,
                         std::optional<int32_t> end = std::nullopt);
    PxText& clearFormats();
    // The text becomes input without its markers, with one range per marked block. No rules:
    // nothing changes.
    virtual PxText& applyMarkup(const std::string& input, const std::vector<PxTextFormatMarkerPairPtr>& rules);

    // Rebuilds, then shows the bitmap from its place in the atlas; false when it found none.
    bool stampOnAtlas(const std::shared_ptr<PxAtlas>& atlas);

    // ---- sprite overrides ----
    void destroy() override;
    void draw() override;
    double get_width() const override;
    double get_height() const override;
    void updateHitbox() override;
    void drawFrame(bool force = false) override;
    void updateColorTransform() override;
    void calcFrame(bool runOnCpp = false) override;
    int32_t set_color(int32_t value) override;
    GraphicPtr set_graphic(GraphicPtr value) override;
    FramesPtr set_frames(FramesPtr frames) override;

    // ---- rebuilding the bitmap ----
    void regenGraphic();
    void updateDefaultFormat();
    static void copyTextFormat(const platform::TextFormat& from, platform::TextFormat& to, bool withAlign = true);
    platform::TextFormat dtfCopy() const;
    void drawTextFieldTo(platform::BitmapData& bitmap);
    void copyTextWithOffset(double x, double y);
    void applyBorderStyle();
    void applyBorderTransparency();
    void applyFormats(platform::TextFormat& formatAdjusted, bool useBorderColor = false);

    // ---- properties ----
    const std::string& get_text() const { return text; }
    virtual const std::string& set_text(const std::string& value);
    int32_t get_size() const;
    virtual int32_t set_size(int32_t value);
    const std::string& get_font() const { return _font; }
    std::string set_font(OptString value);
    bool get_embedded() const;
    std::string get_systemFont() const;
    std::string set_systemFont(std::string value);
    bool get_bold() const;
    bool set_bold(bool value);
    bool get_italic() const;
    bool set_italic(bool value);
    bool get_wordWrap() const;
    bool set_wordWrap(bool value);
    std::string get_alignment() const;
    std::string set_alignment(OptString value);
    PxTextBorderStyle set_borderStyle(std::optional<PxTextBorderStyle> value);
    int32_t set_borderColor(int32_t value);
    double set_borderSize(double value);
    double set_borderQuality(double value);
    double get_fieldWidth() const;
    double set_fieldWidth(double value);
    bool get_autoSize() const;
    bool set_autoSize(bool value);

    // ---- fields ----
    std::string text;
    PxTextBorderStyle borderStyle = PxTextBorderStyle::NONE;
    int32_t borderColor = 0;
    double borderSize = 1;
    double borderQuality = 1;
    std::shared_ptr<platform::TextField> textField;
    PxPointPtr shadowOffset;

    platform::TextFormat _defaultFormat;
    platform::TextFormat _formatAdjusted;
    std::vector<PxTextFormatRangePtr> _formatRanges;
    std::string _font;
    bool _regen = true;
    BitmapDataPtr _borderPixels;
    std::optional<platform::ColorTransform> _borderColorTransform;
    bool _hasBorderAlpha = false;

private:
    bool regenerating_ = false;
    std::vector<platform::TextFormat> rangeFormats_;  // the format applied for each range, reused
    void sortRanges();
    // Regeneration from const measurements: the bitmap is a cache of the text.
    void regenFromConst() const { const_cast<PxText*>(this)->regenGraphic(); }
    // The border buffer is needed only when border copies are drawn translucent.
    bool usesBorderBuffer() const { return _hasBorderAlpha && borderStyle != PxTextBorderStyle::NONE; }
    platform::BitmapData* pixelsOfGraphic() const;
};
