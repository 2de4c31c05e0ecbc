// Text field layout, measurement, format ranges and the font registry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextFormatAlign.h"

using namespace platform;

namespace {

// Exercises text fields through their public calls and reads back widths, line counts, formats,
// scroll limits and pixels. Most checks compare one measured field with another, or with the box
// it was given, so they do not depend on exact glyph widths. The helpers build a fresh field for
// each measurement and turn per-character bold flags into a string that can be compared at once.
// Font cases use static calls on Font, so a face registered in one call is found by later lookups
// and by fields that name it. The DejaVu fonts must be installed, with the bold face at this path.
const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The default format has to be in place before setText, because text takes the default of that
// moment and a later default leaves existing characters alone.
TextFieldPtr field(const std::string& text, double size = 16, const std::string& font = "DejaVu Sans") {
    auto tf = TextField::create();
    tf->setDefaultTextFormat(TextFormat(font, size, 0x000000));
    tf->setText(text);
    return tf;
}

// Measures through a fresh field so that no earlier format or width can leak in. The embed flag
// and the bold default are both set before the text, so the whole string is laid out with them.
double widthOf(const std::string& text, double size, const std::string& font, bool bold = false,
               bool embed = false) {
    auto tf = TextField::create();
    tf->setEmbedFonts(embed);
    TextFormat f(font, size, 0x000000);
    f.bold = bold;
    tf->setDefaultTextFormat(f);
    tf->setText(text);
    return tf->textWidth();
}

// The bold member is optional, so an unset value counts as not bold.
bool boldAt(const TextField& tf, int i) {
    return tf.getTextFormat(i).bold.value_or(false);
}

// Writes one mark per character, B for bold and a dot otherwise. The loop runs to length(), which
// counts code points, so a multi-byte character gives a single mark.
std::string boldMask(const TextField& tf) {
    std::string m;
    for (int i = 0; i < tf.length(); ++i) m += boldAt(tf, i) ? 'B' : '.';
    return m;
}

} // namespace

TEST(TextMeasure, WidthGrowsWithTextAndSize) {
    // Each string starts with the one before it, so every step only adds characters and the width
    // has to rise strictly.
    const std::vector<std::string> texts = {"i", "il", "ilW", "ilW ilW", "ilW ilW ilW ilW"};
    double last = 0;
    for (const auto& t : texts) {
        double w = field(t)->textWidth();
        EXPECT_GT(w, last) << t;
        last = w;
    }
    // The size series starts again from small text, so the widest string of the loop above must
    // not serve as its lower bound.
    last = 0;
    for (double size : {8.0, 12.0, 16.0, 24.0, 40.0}) {
        auto tf = field("Measure me", size);
        EXPECT_GT(tf->textWidth(), last) << size;
        // The bound scales with the size: 40 needs a height above 36.
        EXPECT_GT(tf->textHeight(), size * 0.9) << size;
        last = tf->textWidth();
    }
}

TEST(TextMeasure, PrefixWidthsNeverShrink) {
    // Caret placement measures the text one appended character at a time.
    auto tf = field("");
    // Holds letter pairs that fonts often kern or join, where adding a character could pull the
    // width back. It is plain ASCII, so each char appended below is a complete character and never
    // half of a UTF-8 sequence.
    const std::string text = "Type: Wave, AV, fi ffl 1.25";
    double last = 0;
    for (char c : text) {
        tf->appendText(std::string(1, c));
        // Equal widths are allowed; only a shrinking prefix would make a caret step backwards.
        EXPECT_GE(tf->textWidth(), last) << tf->text();
        last = tf->textWidth();
    }
    EXPECT_EQ(tf->text(), text);
    // Text built up piece by piece must end at the same width as text set in one call, so layout
    // may not depend on how the text arrived.
    EXPECT_DOUBLE_EQ(last, field(text)->textWidth());
}

// An empty field has zero width and height but still reports one line. Going back from "x" to
// empty must also drop the height that the letter gave.
TEST(TextMeasure, EmptyTextHasNoExtentButOneLine) {
    auto tf = field("");
    EXPECT_EQ(tf->textWidth(), 0);
    EXPECT_EQ(tf->textHeight(), 0);
    EXPECT_EQ(tf->numLines(), 1);
    tf->setText("x");
    EXPECT_GT(tf->textHeight(), 0);
    tf->setText("");
    EXPECT_EQ(tf->textHeight(), 0);
}

TEST(TextLayoutLines, WrapAndBreaks) {
    const std::string words = "one two three four five six seven eight nine ten";
    // Wrapped rows accept a span of line counts because the exact number depends on glyph widths.
    // The other rows are exact: without wrap a narrow box does not break the words, "\r\n" is one
    // break and not two, and a trailing newline opens an empty last line.
    struct Case {
        std::string text;
        bool wrap;
        double width;
        int minLines, maxLines;
    } cases[] = {
        {words, false, 60, 1, 1},
        {words, true, 2000, 1, 1},
        {words, true, 120, 3, 10},
        {words, true, 60, 5, 12},
        {"a\nb\nc", false, 100, 3, 3},
        {"a\r\nb", false, 100, 2, 2},
        {"trailing\n", false, 100, 2, 2},
    };
    for (const Case& c : cases) {
        auto tf = field(c.text, 14);
        tf->setWordWrap(c.wrap);
        tf->setWidth(c.width);
        int n = tf->numLines();
        EXPECT_GE(n, c.minLines) << c.text << " @" << c.width;
        EXPECT_LE(n, c.maxLines) << c.text << " @" << c.width;
        // Wrapped lines fit the box inside the gutter.
        if (c.wrap) {
            // The gutter takes 2 from each side, so a box of 120 leaves 116 for a line. The extra
            // 0.01 absorbs rounding.
            for (int i = 0; i < n; ++i) EXPECT_LE(tf->getLineMetrics(i).width, c.width - 4 + 0.01) << i;
        }
    }
    // Narrower boxes never give fewer lines.
    int last = 0;
    // Widths run from wide to narrow, so last holds the count of a wider box and is a lower bound
    // for the next one.
    for (double w : {400.0, 200.0, 120.0, 80.0, 50.0}) {
        auto tf = field(words, 14);
        tf->setWordWrap(true);
        tf->setWidth(w);
        EXPECT_GE(tf->numLines(), last) << w;
        last = tf->numLines();
    }
}

TEST(TextLayoutLines, LineTextsCoverTheText) {
    auto tf = field("The quick brown fox jumps over the lazy dog\nand runs", 14);
    tf->setWordWrap(true);
    tf->setWidth(110);
    // The newline alone accounts for two lines, so a third proves that wrapping took place and
    // that the loop below also crosses soft breaks.
    ASSERT_GT(tf->numLines(), 2);
    std::string joined;
    int offset = 0;
    for (int i = 0; i < tf->numLines(); ++i) {
        // Each line must start where the previous one ended. Break characters and the spaces at a
        // wrap belong to some line; otherwise the joined text and the final offset would fall
        // short of the whole.
        EXPECT_EQ(tf->getLineOffset(i), offset);
        offset += tf->getLineLength(i);
        joined += tf->getLineText(i);
    }
    EXPECT_EQ(joined, tf->text());
    EXPECT_EQ(offset, tf->length());
    // Valid line numbers run from 0 to numLines() - 1, and both the first number past the end and
    // a negative one throw.
    EXPECT_THROW(tf->getLineText(tf->numLines()), RangeError);
    EXPECT_THROW(tf->getLineMetrics(-1), RangeError);
}

TEST(TextLayoutLines, MetricsAndGutter) {
    auto tf = field("Hello", 20);
    tf->setWidth(200);
    TextLineMetrics m = tf->getLineMetrics(0);
    EXPECT_DOUBLE_EQ(m.x, 2.0);
    EXPECT_DOUBLE_EQ(m.width, tf->textWidth());
    EXPECT_DOUBLE_EQ(m.leading, 0.0);
    // Height is the sum of the three parts. With no leading and a single line it also equals the
    // height of the whole text.
    EXPECT_NEAR(m.ascent + m.descent + m.leading, m.height, 1e-9);
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_NEAR(m.height, tf->textHeight(), 1e-9);

    struct Case {
        TextFormatAlign align;
        double expectedX;
    } cases[] = {
        {TextFormatAlign::LEFT, 2.0},
        {TextFormatAlign::START, 2.0},
        {TextFormatAlign::RIGHT, 200 - 2 - m.width},
        {TextFormatAlign::END, 200 - 2 - m.width},
        {TextFormatAlign::CENTER, 2 + std::round((196 - m.width) / 2)},
    };
    for (const Case& c : cases) {
        // Only align is set, so font and size stay as they were and the m.width measured above
        // remains right for every row.
        TextFormat f;
        f.align = c.align;
        tf->setTextFormat(f);
        EXPECT_DOUBLE_EQ(tf->getLineMetrics(0).x, c.expectedX) << textFormatAlignName(c.align);
    }
}

TEST(TextLayoutLines, LeadingAddsSpaceBetweenLines) {
    auto plain = field("a\nb\nc", 16);
    auto spaced = field("a\nb\nc", 16);
    TextFormat f;
    f.leading = 10;
    spaced->setTextFormat(f);
    // Three lines with a leading of 10 grow by 20 and not 30, because the leading after the last
    // line does not count towards the text height. The metrics of a line that has another below it
    // do include it.
    EXPECT_NEAR(spaced->textHeight() - plain->textHeight(), 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(spaced->getLineMetrics(1).leading, 10.0);
    EXPECT_NEAR(spaced->getLineMetrics(1).height, plain->getLineMetrics(1).height + 10, 1e-9);
}

TEST(TextAutoSize, WidthFollowsTextFromTheAnchor) {
    // If the box grows by 40 from x = 100, LEFT stays at 100, CENTER moves to 80 and RIGHT to 60,
    // which keeps the left edge, the middle or the right edge in place.
    struct Case {
        TextFieldAutoSize mode;
        double shiftFactor;  // share of the growth the x position moves left
    } cases[] = {
        {TextFieldAutoSize::LEFT, 0.0},
        {TextFieldAutoSize::CENTER, 0.5},
        {TextFieldAutoSize::RIGHT, 1.0},
    };
    for (const Case& c : cases) {
        auto tf = field("short", 16);
        tf->setX(100);
        tf->setAutoSize(c.mode);
        double w1 = tf->width();
        // The box is the text plus the gutter of 2 on both sides, in width and height alike.
        EXPECT_DOUBLE_EQ(w1, tf->textWidth() + 4) << textFieldAutoSizeName(c.mode);
        EXPECT_DOUBLE_EQ(tf->height(), tf->textHeight() + 4);
        // Taken after the mode is switched on, so that only the shift caused by the longer text is
        // measured.
        double x1 = tf->x();
        tf->setText("a good deal longer text");
        double w2 = tf->width();
        EXPECT_GT(w2, w1);
        EXPECT_DOUBLE_EQ(w2, tf->textWidth() + 4);
        EXPECT_NEAR(x1 - tf->x(), (w2 - w1) * c.shiftFactor, 1e-9) << textFieldAutoSizeName(c.mode);
    }
    // A position written after the text wins over the growth.
    auto centred = field("short", 16);
    centred->setAutoSize(TextFieldAutoSize::CENTER);
    centred->setText("much longer than before");
    centred->setX(7);
    // Width is read before x, so a layout carried out by that read would show up as a changed x in
    // the next check.
    EXPECT_DOUBLE_EQ(centred->width(), centred->textWidth() + 4);
    EXPECT_DOUBLE_EQ(centred->x(), 7);
    // Off: the box keeps its size whatever the text.
    auto fixed = field("a good deal longer text than the box", 16);
    fixed->setWidth(50);
    // A height of 10 is less than one line of this size, so the box neither grows nor snaps to the
    // text.
    fixed->setHeight(10);
    EXPECT_DOUBLE_EQ(fixed->width(), 50);
    EXPECT_DOUBLE_EQ(fixed->height(), 10);
    // With word wrap the width stays and the height follows the lines.
    auto wrapped = field("one two three four five six seven eight", 16);
    wrapped->setWordWrap(true);
    wrapped->setWidth(90);
    wrapped->setAutoSize(TextFieldAutoSize::LEFT);
    EXPECT_DOUBLE_EQ(wrapped->width(), 90);
    // More than one line shows that the width of 90 really wrapped the text, which gives the
    // height check its meaning.
    EXPECT_GT(wrapped->numLines(), 1);
    EXPECT_DOUBLE_EQ(wrapped->height(), wrapped->textHeight() + 4);
}

// The conversions return an empty optional for an unknown number or name instead of throwing or
// picking a default. Names are matched with their case, so "Justify" is not found.
TEST(TextAutoSize, EnumValuesAreStable) {
    EXPECT_EQ(textFieldAutoSizeFromInt(1), TextFieldAutoSize::LEFT);
    EXPECT_EQ(textFieldAutoSizeFromInt(2), TextFieldAutoSize::NONE);
    EXPECT_EQ(textFieldAutoSizeFromInt(4), std::nullopt);
    EXPECT_EQ(textFormatAlignFromName("justify"), TextFormatAlign::JUSTIFY);
    EXPECT_EQ(textFormatAlignFromName("Justify"), std::nullopt);
}

TEST(TextFormats, RangeConvention) {
    // The end is exclusive: 1 to 4 covers characters 1, 2 and 3. A value of -1 means "not given",
    // so 2 with -1 is the one character at 2, while 2 with 2 covers nothing.
    struct Case {
        int begin, end;
        const char* mask;  // bold characters of "abcdef" afterwards
    } cases[] = {
        {-1, -1, "BBBBBB"},  // whole text
        {-1, 3, "BBB..."},   // from the start to the end given
        {2, -1, "..B..."},   // one character
        {2, 2, "......"},    // empty range
        {1, 4, ".BBB.."},
        {4, 99, "....BB"},   // end cut to the text
        {6, -1, "......"},   // one past the end: nothing
        {0, 0, "......"},
    };
    TextFormat bold;
    bold.bold = true;
    for (const Case& c : cases) {
        auto tf = field("abcdef");
        tf->setTextFormat(bold, c.begin, c.end);
        EXPECT_EQ(boldMask(*tf), c.mask) << c.begin << "," << c.end;
    }
    auto tf = field("abcdef");
    // A begin past the end throws, unlike an end past the text, which is cut. The mask afterwards
    // shows that the failed call formatted no character.
    EXPECT_THROW(tf->setTextFormat(bold, 4, 2), RangeError);
    EXPECT_EQ(boldMask(*tf), "......");
}

// Two partial formats overlap here. Red covers 0 to 2 and the larger size covers 2 to 4, so
// character 2 has both, 3 only the size, and 5 neither.
TEST(TextFormats, OnlySetMembersApply) {
    auto tf = field("abcdef", 16);
    TextFormat red;
    red.color = 0xFF0000;
    tf->setTextFormat(red, 0, 3);
    TextFormat big;
    big.size = 30;
    tf->setTextFormat(big, 2, 5);
    struct Case {
        int i;
        uint32_t color;
        double size;
    } cases[] = {{0, 0xFF0000, 16}, {2, 0xFF0000, 30}, {3, 0x000000, 30}, {5, 0x000000, 16}};
    for (const Case& c : cases) {
        TextFormat f = tf->getTextFormat(c.i);
        EXPECT_EQ(f.color, c.color) << c.i;
        EXPECT_EQ(f.size, c.size) << c.i;
        EXPECT_EQ(f.font, "DejaVu Sans") << c.i;
    }
    // A range that mixes values leaves those members unset and keeps the common ones.
    TextFormat mixed = tf->getTextFormat(1, 4);
    // The range holds characters 1, 2 and 3. Their colours are red, red and black and their sizes
    // 16, 30 and 30, so neither member has a common value.
    EXPECT_EQ(mixed.color, std::nullopt);
    EXPECT_EQ(mixed.size, std::nullopt);
    EXPECT_EQ(mixed.font, "DejaVu Sans");
    // Bold was never set on this text, yet it reads as false and not as unset: formats read back
    // are filled in, and an empty member means that the range disagrees.
    EXPECT_EQ(mixed.bold, false);
    EXPECT_THROW(tf->getTextFormat(3, 1), RangeError);
    // Formats change the measurement of exactly the characters they cover.
    EXPECT_GT(tf->textWidth(), field("abcdef", 16)->textWidth());
}

TEST(TextFormats, TextAndDefaultFormat) {
    auto tf = field("abc");
    TextFormat bold;
    bold.bold = true;
    tf->setTextFormat(bold);
    tf->appendText("de");
    // Appended text takes the default format and not that of the character before it.
    EXPECT_EQ(boldMask(*tf), "BBB..");
    // Replaces only "b". The two new characters get the default format, while "c" and what follows
    // keep their own formats at their shifted positions.
    tf->replaceText(1, 2, "XY");
    EXPECT_EQ(tf->text(), "aXYcde");
    EXPECT_EQ(boldMask(*tf), "B..B..");
    // Setting the text gives every character the default format again.
    tf->setText("abc");
    EXPECT_EQ(boldMask(*tf), "...");
    // The default format merges: unset members keep their values, and old text keeps its format.
    tf->setDefaultTextFormat(bold);
    EXPECT_EQ(tf->defaultTextFormat().font, "DejaVu Sans");
    EXPECT_EQ(tf->defaultTextFormat().bold, true);
    EXPECT_EQ(boldMask(*tf), "...");
    // The default changed above shows only on text added from now on.
    tf->appendText("d");
    EXPECT_EQ(boldMask(*tf), "...B");
    // textColor recolours everything and becomes the default colour.
    tf->setTextColor(0x123456);
    for (int i = 0; i < tf->length(); ++i) EXPECT_EQ(tf->getTextFormat(i).color, 0x123456u);
    EXPECT_EQ(tf->textColor(), 0x123456u);
}

TEST(TextFormats, ParagraphMembersCoverWholeParagraphs) {
    // Paragraphs start at 0, 4 and 8, as each has three letters and a newline. That is where the p
    // * 4 in the loop below comes from.
    auto tf = field("abc\ndef\nghi");
    TextFormat center;
    center.align = TextFormatAlign::CENTER;
    // Only "e" is in the range, but alignment applies to a whole paragraph, so "d" and "f" have to
    // report it too while the neighbouring paragraphs stay left.
    tf->setTextFormat(center, 5, 6);  // inside "def"
    const TextFormatAlign expected[] = {TextFormatAlign::LEFT, TextFormatAlign::CENTER, TextFormatAlign::LEFT};
    for (int p = 0; p < 3; ++p)
        for (int i = p * 4; i < p * 4 + 3; ++i) EXPECT_EQ(tf->getTextFormat(i).align, expected[p]) << i;
    tf->setWidth(300);
    EXPECT_DOUBLE_EQ(tf->getLineMetrics(0).x, 2.0);
    EXPECT_GT(tf->getLineMetrics(1).x, 100.0);
}

TEST(TextFormats, CodePointsAndBadBytes) {
    auto tf = field("h\xC3\xA9llo \xF0\x9F\x8E\xB5!");
    // The text has a two-byte and a four-byte character, yet each counts as one. Length and format
    // ranges use code points, so 1 to 2 and 6 to 7 each cover one whole character.
    EXPECT_EQ(tf->length(), 8);
    TextFormat bold;
    bold.bold = true;
    tf->setTextFormat(bold, 1, 2);
    tf->setTextFormat(bold, 6, 7);
    EXPECT_EQ(boldMask(*tf), ".B....B.");
    // Malformed bytes become U+FFFD so the text stays valid UTF-8.
    struct Case {
        // The literals are split where a "b" follows a hex escape, since the escape would
        // otherwise take it as another digit. The row with a zero byte passes its length, because
        // the string would end at that byte without it. Three bytes of a surrogate give three
        // replacements, one per byte.
        std::string in, out;
    } cases[] = {
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"a\xC3", "a\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
        {std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        tf->setText(c.in);
        EXPECT_EQ(tf->text(), c.out);
        EXPECT_GT(tf->textWidth(), 0);
    }
}

TEST(TextScroll, VerticalScrollLimits) {
    auto tf = field("1\n2\n3\n4\n5\n6\n7\n8", 16);
    double line = tf->getLineMetrics(0).height;
    tf->setHeight(4 + line * 3);
    EXPECT_EQ(tf->numLines(), 8);
    EXPECT_EQ(tf->maxScrollV(), 6);
    EXPECT_EQ(tf->bottomScrollV(), 3);
    // Positions out of range are moved to the nearest limit and do not throw.
    tf->setScrollV(100);
    EXPECT_EQ(tf->scrollV(), 6);
    EXPECT_EQ(tf->bottomScrollV(), 8);
    tf->setScrollV(-3);
    EXPECT_EQ(tf->scrollV(), 1);
    tf->setHeight(1000);
    // When everything fits, the limit is 1 and not 0, as the first line is number 1.
    EXPECT_EQ(tf->maxScrollV(), 1);
}

TEST(TextScroll, HorizontalScrollLimits) {
    auto tf = field("a line much wider than its box", 16);
    tf->setWidth(60);
    // Horizontal scrolling counts from 0, unlike the vertical kind, and a line that fits has a
    // limit of 0.
    EXPECT_GT(tf->maxScrollH(), 0);
    tf->setScrollH(1e9);
    EXPECT_DOUBLE_EQ(tf->scrollH(), tf->maxScrollH());
    tf->setScrollH(-5);
    EXPECT_DOUBLE_EQ(tf->scrollH(), 0);
    auto fits = field("ab", 16);
    fits->setWidth(300);
    EXPECT_DOUBLE_EQ(fits->maxScrollH(), 0);
}

TEST(TextHitTest, CharactersAndBoundaries) {
    auto tf = field("abc", 20);
    tf->setWidth(200);
    auto first = tf->getCharBoundaries(0), third = tf->getCharBoundaries(2);
    ASSERT_TRUE(first && third);
    EXPECT_DOUBLE_EQ(first->x, 2.0);
    EXPECT_GT(third->x, first->x);
    // The middle of a character's own box must lead back to its index, which ties the two lookups
    // together.
    EXPECT_EQ(tf->getCharIndexAtPoint(third->x + third->width / 2, third->y + third->height / 2), 2);
    // The point lies inside the box of 200 but right of the text, so no character is hit. A point
    // below the last line likewise gives no line.
    EXPECT_EQ(tf->getCharIndexAtPoint(190, 10), -1);
    EXPECT_EQ(tf->getLineIndexAtPoint(10, 10), 0);
    EXPECT_EQ(tf->getLineIndexAtPoint(10, 90), -1);
    // An index at or past the end, or below zero, gives an empty result here, whereas the line
    // calls throw.
    EXPECT_FALSE(tf->getCharBoundaries(3));
    EXPECT_FALSE(tf->getCharBoundaries(-1));
}

TEST(TextPassword, MasksEveryCharacter) {
    auto tf = field("W\xC3\xA9W", 16);
    double plain = tf->textWidth();
    tf->setDisplayAsPassword(true);
    // The text has three characters in four bytes, so three stars are expected. Only the display
    // is masked; text() still returns what was set.
    EXPECT_DOUBLE_EQ(tf->textWidth(), field("***", 16)->textWidth());
    EXPECT_NE(tf->textWidth(), plain);
    EXPECT_EQ(tf->text(), "W\xC3\xA9W");
}

TEST(TextCache, PixelsRebuildOnlyAfterAChange) {
    auto tf = field("cached", 16);
    tf->setAutoSize(TextFieldAutoSize::LEFT);
    bool smooth = false;
    BitmapData* bmp = tf->contentBitmap(smooth);
    ASSERT_NE(bmp, nullptr);
    uint64_t v = bmp->version();
    // Repeated reads without a change must give the same version, which shows that the pixels were
    // not rebuilt.
    EXPECT_EQ(tf->contentBitmap(smooth)->version(), v);
    EXPECT_EQ(tf->contentBitmap(smooth)->version(), v);
    tf->setTextColor(0xFF0000);
    EXPECT_NE(tf->contentBitmap(smooth)->version(), v);
    // A new starting point after the recolouring, so the writes below are compared with the red
    // pixels.
    v = tf->contentBitmap(smooth)->version();
    // Writing what is already there changes nothing.
    tf->setText("cached");
    TextFormat same;
    same.color = 0xFF0000;
    tf->setTextFormat(same);
    // Formatting part of the text with the colour it already has must not count as a change
    // either.
    tf->setTextFormat(same, 0, 3);
    EXPECT_EQ(tf->contentBitmap(smooth)->version(), v);
    tf->setTextFormat(same, 0, 3);
    TextFormat other;
    other.color = 0x00FF00;
    tf->setTextFormat(other, 0, 3);
    EXPECT_NE(tf->contentBitmap(smooth)->version(), v);
    // The bitmap is the field's width rounded up to whole pixels, so a field 45.2 wide would need
    // 46.
    EXPECT_EQ(int(std::ceil(tf->width())), tf->contentBitmap(smooth)->width());
}

// --- fonts

TEST(TextFonts, UnknownNamesFallBackToTheDefault) {
    const std::string sample = "Fallback sample 0123";
    double reference = widthOf(sample, 16, Font::defaultFamily());
    // Whether or not embedding is asked for, a name without a usable font must resolve to the
    // default family and measure exactly like it.
    for (const char* name : {"No Such Family 42", "", "assets/fonts/missing.ttf"}) {
        EXPECT_EQ(Font::resolveFamily(name), Font::defaultFamily()) << name;
        EXPECT_DOUBLE_EQ(widthOf(sample, 16, name, false, true), reference) << name;
        EXPECT_DOUBLE_EQ(widthOf(sample, 16, name, false, false), reference) << name;
    }
    // An installed family is not the fallback.
    EXPECT_EQ(Font::resolveFamily("DejaVu Serif", false), "DejaVu Serif");
    // A different width shows that the serif face was really used and not just reported by name.
    EXPECT_NE(widthOf(sample, 16, "DejaVu Serif"), reference);
}

TEST(TextFonts, RegisteredFileUnderAnotherName) {
    std::string error;
    FontPtr font = Font::registerFile(kBoldFile, "Fixture Heavy", &error);
    ASSERT_TRUE(font) << error;
    // The name and style come from the font file, while the alias is only a further key for
    // lookups.
    EXPECT_EQ(font->fontName(), "DejaVu Sans");
    EXPECT_EQ(font->fontStyle(), FontStyle::BOLD);
    EXPECT_EQ(font->fontType(), FontType::EMBEDDED);
    // Alias, path and a second load must all give the same object, so these compare pointers and
    // not just names.
    EXPECT_EQ(Font::find("Fixture Heavy"), font);
    EXPECT_EQ(Font::find(kBoldFile), font);
    EXPECT_EQ(Font::fromFile(kBoldFile), font);  // loaded once
    EXPECT_TRUE(Font::hasFamily("Fixture Heavy"));

    // The alias draws that very face: not-bold text under the alias measures as bold.
    const std::string sample = "Weighty sample text";
    double regular = widthOf(sample, 16, "DejaVu Sans");
    double bold = widthOf(sample, 16, "DejaVu Sans", true);
    // If regular and bold had the same width, the alias checks below would pass even with the
    // wrong face, so the test stops here.
    ASSERT_NE(regular, bold);
    EXPECT_DOUBLE_EQ(widthOf(sample, 16, "Fixture Heavy", false, true), bold);
    EXPECT_DOUBLE_EQ(widthOf(sample, 16, "fixture heavy", false, true), bold);  // names ignore case
}

TEST(TextFonts, FontFilesNamedByPath) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("kelvor_text_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path copy = dir / "heavy.ttf";
    fs::copy_file(kBoldFile, copy, fs::copy_options::overwrite_existing);
    fs::path bogus = dir / "bogus.ttf";
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before any font call reads it.
    std::ofstream(bogus) << "this is not a font";

    const std::string sample = "Path named font";
    double bold = widthOf(sample, 16, "DejaVu Sans", true);
    // The copy is never registered by the test; giving its path as the font name is enough to have
    // it loaded and drawn.
    EXPECT_DOUBLE_EQ(widthOf(sample, 16, copy.string(), false, true), bold);
    EXPECT_EQ(Font::find(copy.string())->fontName(), "DejaVu Sans");

    std::string error;
    // Both a file that is no font and a missing file return null, and the first also fills in the
    // error text. As a font name, such a path falls back to the default family.
    EXPECT_EQ(Font::fromFile(bogus.string(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Font::fromFile((dir / "absent.ttf").string(), &error), nullptr);
    EXPECT_EQ(Font::resolveFamily(bogus.string()), Font::defaultFamily());
    EXPECT_DOUBLE_EQ(widthOf(sample, 16, bogus.string(), false, true), widthOf(sample, 16, Font::defaultFamily()));
    fs::remove_all(dir);
}

TEST(TextFonts, FormatTextForm) {
    TextFormat f("VCR OSD Mono", 16, 0xFFFFFF);
    f.align = TextFormatAlign::CENTER;
    // Only members that are set appear, so an untouched format prints as empty braces. Colour is
    // written as six hex digits.
    EXPECT_EQ(f.toString(), "{font: VCR OSD Mono, size: 16, color: 0xFFFFFF, align: center}");
    EXPECT_EQ(TextFormat().toString(), "{}");
    TextFormat merged;
    // Merging into an empty format copies every set member, so the result equals the source.
    merged.merge(f);
    EXPECT_EQ(merged, f);
}

TEST(TextRobustness, HostileValuesStayFiniteAndDrawable) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        TextFormat format;
        double width;
        bool wrap;
    };
    // Takes a function that changes one member, so each row names only the value under test and
    // leaves the rest of the format unset.
    auto with = [](auto set) {
        TextFormat f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"nan size", with([&](TextFormat& f) { f.size = nan; }), 100, false},
        {"huge size", with([](TextFormat& f) { f.size = 1e9; }), 100, true},
        {"negative size", with([](TextFormat& f) { f.size = -4; }), 100, false},
        {"nan spacing", with([&](TextFormat& f) { f.letterSpacing = nan; }), 100, false},
        {"huge leading", with([](TextFormat& f) { f.leading = 1 << 30; }), 100, false},
        {"negative margins", with([](TextFormat& f) { f.leftMargin = -50, f.rightMargin = -9; }), 100, true},
        {"huge width", TextFormat(), 1e300, true},
        {"nan width", TextFormat(), nan, true},
        {"negative width", TextFormat(), -5, true},
    };
    // Each row combines a bad format or width with otherwise ordinary text. NaN is not finite, so
    // the checks catch a value that leaks from the input into a measurement or the box.
    for (const Case& c : cases) {
        auto tf = field("some text\nwith lines", 12);
        tf->setTextFormat(c.format);
        tf->setWordWrap(c.wrap);
        tf->setWidth(c.width);
        tf->setHeight(50);
        EXPECT_TRUE(std::isfinite(tf->textWidth())) << c.name;
        EXPECT_TRUE(std::isfinite(tf->textHeight())) << c.name;
        EXPECT_GE(tf->numLines(), 1) << c.name;
        EXPECT_TRUE(std::isfinite(tf->width())) << c.name;
        auto bmp = BitmapData::create(64, 64, true, 0);
        // Shifts by half a pixel, so the field is drawn once off the pixel grid and once without a
        // matrix. Nothing is compared afterwards; both draws just have to finish.
        Matrix m(1, 0, 0, 1, 0.5, 0.5);
        bmp->draw(*tf, &m);
        bmp->draw(*tf);
    }
}

TEST(TextTabs, DefaultAndExplicitStops) {
    // Eight spaces and an "x" are as wide as a tab and an "x" with default stops. "ab" is narrower
    // than eight spaces, so a tab after it ends at that same stop.
    auto eightSpaces = field("        x", 16)->textWidth();
    struct Case {
        std::string text;
        // Left empty, the row keeps the default stops. With stops at 30 and 100, the first tab
        // puts "b" at 30 and the second puts "x" at 100, so the total is 100 plus the width of
        // "x".
        std::optional<std::vector<int>> stops;
        double expected;
    } cases[] = {
        {"\tx", std::nullopt, eightSpaces},       // every eight space widths
        {"ab\tx", std::nullopt, eightSpaces},     // to the next stop, not one tab further
        {"\tx", std::vector<int>{100}, 100 + field("x", 16)->textWidth()},
        {"a\tb\tx", std::vector<int>{30, 100}, 100 + field("x", 16)->textWidth()},
    };
    for (const Case& c : cases) {
        auto tf = field(c.text, 16);
        if (c.stops) {
            TextFormat f;
            f.tabStops = c.stops;
            tf->setTextFormat(f);
        }
        EXPECT_DOUBLE_EQ(tf->textWidth(), c.expected) << c.text;
    }
}
