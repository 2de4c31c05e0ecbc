#pragma once
// The laid-out text of a field: line breaking, alignment and measurement of formatted text, and
// painting it with Cairo. Positions are in field pixels with the 2-pixel gutter included;
// character indices count Unicode code points.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/text/GridFitType.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLineMetrics.h"

namespace platform {

// Characters [begin, end) drawn with `format`, whose members are all set.
struct TextFormatRun {
    int begin = 0;
    int end = 0;
    TextFormat format;

    bool operator==(const TextFormatRun&) const = default;
};

struct TextLayoutSettings {
    double width = 100.0;  // field width, gutter included
    bool wordWrap = false;
    bool displayAsPassword = false;
    bool embedFonts = false;
    GridFitType gridFit = GridFitType::PIXEL;
};

// What the field paints besides its text.
struct TextPaintStyle {
    double width = 0.0;  // field box
    double height = 0.0;
    bool background = false;
    uint32_t backgroundColor = 0xFFFFFF;
    bool border = false;
    uint32_t borderColor = 0x000000;
    double scrollH = 0.0;  // pixels
    int scrollV = 1;       // first shown line, from 1
    uint32_t textColor = 0x000000;  // a text of one colour is laid out without it and painted in this
};

class TextLayout {
public:
    static constexpr double kGutter = 2.0;

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays the text out again. The runs cover the text in order; paragraph gives the alignment,
    // margins, indent, leading and tab stops.
    void update(const std::string& text, const std::vector<TextFormatRun>& runs, const TextFormat& paragraph,
                const TextLayoutSettings& settings);
    // Re-aligns the lines for a new field width (no new line breaks).
    void setFieldWidth(double width);
    // True when the fonts changed since the last update, so the layout must be made again.
    bool stale() const;

    // Extent of the laid-out text without gutter; 0 for an empty text.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // Line index out of range gives all zeros.
    TextLineMetrics lineMetrics(int line) const;
    int lineOffset(int line) const;  // first character of the line, or -1
    int lineLength(int line) const;  // characters, the line break included; -1 when out of range
    double lineTop(int line) const;  // without scrolling, gutter included
    // The line at field-relative y (scroll applied), or -1.
    int lineIndexAtPoint(double x, double y, double scrollH, int scrollV) const;
    // The character under the field point (scroll applied), or -1.
    int charIndexAtPoint(double x, double y, double scrollH, int scrollV) const;
    // The box of a character in field pixels (no scroll); false when index is out of range.
    bool charBoundaries(int index, Rectangle& out) const;
    // The number of lines that fit from line `scrollV` down in a field of `height`.
    int visibleLines(int scrollV, double height) const;

    // Paints into a premultiplied ARGB32 buffer (Cairo's layout); fieldToPixels maps field
    // pixels to buffer pixels. Everything is clipped to the field box.
    void paint(uint32_t* pixels, int width, int height, int strideBytes, const Matrix& fieldToPixels,
               const TextPaintStyle& style) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
