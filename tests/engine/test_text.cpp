// The text sprite: sizing, styling, staleness of its bitmap, format ranges and markup.
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/atlas/PxAtlas.h"
#include "engine/system/PxAssets.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/text/PxTextAlign.h"
#include "engine/text/PxTextFormat.h"
#include "engine/text/PxTextFormatMarkerPair.h"
#include "engine/text/PxTextMarkup.h"
#include "engine/text/PxUnicodeUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/text/TextField.h"
#include "runtime/Dynamic.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"

#include "tests/support/EngineRenderState.h"
// The counter's operator new is defined by test_sprite.cpp.
#define COUNTING_NEW_COUNTER_ONLY
#include "tests/support/CountingNew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::TextFormatAlign;

namespace {

// Checks the text sprite and its helpers: cutting strings by character, alignment names, markup,
// format ranges, sizing, styling, and the reuse and release of bitmaps. The sprite keeps its text
// and style in a text field and draws that field into a bitmap. The flag _regen links the two: a
// change marks the bitmap stale, and regenGraphic() or a size getter rebuilds it. Tests therefore
// clear the flag with regenGraphic() before checking which call sets it again, and compare the
// bitmap's version to see whether pixels were written.
struct TextTest : ::testing::Test {
    // Held as a member, the scope is set up before a test's body runs and ends with the fixture,
    // even when an assertion leaves the body early.
    testsupport::TileRenderingScope tileRendering;
};

// Adds full alpha to a plain RGB value. The text field reports colours without alpha, so the
// checks compare with 0xFF0000 and not 0xFFFF0000.
PxTextFormatPtr colour(uint32_t rgb) { return std::make_shared<PxTextFormat>(int32_t(0xFF000000u | rgb)); }

// Both parts may be missing: a null format or an absent marker are cases of their own in the
// markup table.
PxTextFormatMarkerPairPtr rule(const PxTextFormatPtr& f, std::optional<std::string> marker) {
    return std::make_shared<PxTextFormatMarkerPair>(f, std::move(marker));
}

// Lists the ranges in their stored order, so comparing the result checks the sorting as well as
// the values. The end is the first character after the range.
std::vector<std::pair<int, int>> spans(const PxText& t) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : t._formatRanges) out.emplace_back(r->range.start, r->range.end);
    return out;
}

}  // namespace

// ---- character helpers and alignment names ----

TEST(TextUnicode, CountsAndCutsByCharacter) {
    const std::string s = "h\xC3\xA9llo\xF0\x9F\x8E\xB5";  // "héllo" and a musical note: 6 characters
    EXPECT_EQ(PxUnicodeUtil::uLength(s), 6);
    // A negative position counts from the end, so -1 is character 5, and -20 stops at the start. A
    // negative length leaves that many characters off the end: from 0, -5 keeps 6 - 5 = 1 and -6
    // keeps none. A length beyond the end is cut there.
    struct Case {
        int pos, len;
        const char* expected;
    } cases[] = {
        {0, 2, "h\xC3\xA9"}, {1, 1, "\xC3\xA9"},       {5, 1, "\xF0\x9F\x8E\xB5"}, {-1, 1, "\xF0\x9F\x8E\xB5"},
        {-20, 1, "h"},       {0, -5, "h"},             {2, 0, ""},                 {0, -6, ""},
        {6, 3, ""},          {4, 100, "o\xF0\x9F\x8E\xB5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PxUnicodeUtil::uSub(s, c.pos, c.len), c.expected) << c.pos << "," << c.len;
    // The note takes four bytes but is one character with one code. Unlike uSub, a negative index
    // does not count from the end here; it gives no value, as does an index past the last
    // character.
    EXPECT_EQ(PxUnicodeUtil::uCharCodeAt(s, 5), 0x1F3B5);
    EXPECT_EQ(PxUnicodeUtil::uCharCodeAt(s, 6), std::nullopt);
    EXPECT_EQ(PxUnicodeUtil::uCharCodeAt(s, -1), std::nullopt);
    // Null equals null but differs from the empty string, so the two must not be merged before
    // comparing.
    EXPECT_TRUE(PxUnicodeUtil::uEquals(std::nullopt, std::nullopt));
    EXPECT_FALSE(PxUnicodeUtil::uEquals(std::string(), std::nullopt));
    // A buffer started from null behaves as an empty one, and 0xE9 is written as the two UTF-8
    // bytes C3 A9, not as a single byte.
    EXPECT_EQ(UnicodeBuffer(std::nullopt).addChar('a').addChar(0xE9).toString(), "a\xC3\xA9");
}

TEST(TextAlign, NamesMapOntoTheFieldAndBack) {
    // The match is exact, including case: "CENTER" and "middle" fall back to left, as a missing
    // name does. That is why the name read back is listed apart from the name given.
    struct Case {
        std::optional<std::string> name;
        TextFormatAlign field;
        const char* back;
    } cases[] = {
        {"left", TextFormatAlign::LEFT, "left"},       {"center", TextFormatAlign::CENTER, "center"},
        {"right", TextFormatAlign::RIGHT, "right"},    {"justify", TextFormatAlign::JUSTIFY, "justify"},
        {std::nullopt, TextFormatAlign::LEFT, "left"}, {"CENTER", TextFormatAlign::LEFT, "left"},
        {"middle", TextFormatAlign::LEFT, "left"},
    };
    for (const Case& c : cases) {
        const TextFormatAlign a = PxTextAlign::toOpenFL(c.name);
        EXPECT_EQ(a, c.field) << c.name.value_or("null");
        EXPECT_EQ(PxTextAlign::fromOpenFL(a), c.back);
    }
    // Field alignments without a name of their own read back as "left", even END.
    EXPECT_EQ(PxTextAlign::fromOpenFL(TextFormatAlign::START), "left");
    EXPECT_EQ(PxTextAlign::fromOpenFL(TextFormatAlign::END), "left");
    EXPECT_EQ(PxTextAlign::fromOpenFL(std::nullopt), "left");
}

TEST(TextBorderStyle, EnumIsFoundByNameAndPrintsQualified) {
    // The lookup needs the full dotted path, while the printed form keeps just the type's last
    // name.
    const rt::EnumInfo* e = rt::findEnum("engine.text.PxTextBorderStyle");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->constructorNames(), (std::vector<std::string>{"NONE", "SHADOW", "OUTLINE", "OUTLINE_FAST"}));
    EXPECT_EQ(rt::EnumInfo::qualifiedText(*e->create("OUTLINE_FAST")), "PxTextBorderStyle.OUTLINE_FAST");
    // Written by name, the style reaches the setter.
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("x"));
    rt::Dynamic(t).setField("borderStyle", rt::Dynamic(e->create("SHADOW")));
    EXPECT_EQ(t->borderStyle, PxTextBorderStyle::SHADOW);
}

// ---- markup ----

TEST(TextMarkup, MarkersBecomeRanges) {
    auto star = colour(0xFF0000), hash = colour(0x00FF00), tag = colour(0x0000FF);
    // An expected block. Start and end count characters of the text with its markers removed, not
    // of the input.
    struct Block {
        PxTextFormatPtr format;
        int start, end;
    };
    // Blocks are listed rule by rule, not by position: in "#a#*b*" the star rule comes first, so
    // its block 1 to 2 precedes the hash block 0 to 1. The b sits at 1 because the markers of both
    // rules are gone from the final text. An unclosed marker is also removed, and an empty pair
    // still yields a block, from 1 to 1 in "a**b".
    struct Case {
        const char* name;
        std::string input;
        std::vector<PxTextFormatMarkerPairPtr> rules;
        std::string text;
        std::vector<Block> blocks;
    } cases[] = {
        {"one block", "Hello *big*", {rule(star, "*")}, "Hello big", {{star, 6, 9}}},
        {"two rules, blocks in rule order", "#a#*b*", {rule(star, "*"), rule(hash, "#")}, "ab",
         {{star, 1, 2}, {hash, 0, 1}}},
        {"several blocks of one rule", "*a*b*c*", {rule(star, "*")}, "abc", {{star, 0, 1}, {star, 2, 3}}},
        {"longer marker", "x<b>yy<b>z", {rule(tag, "<b>")}, "xyyz", {{tag, 1, 3}}},
        {"characters, not bytes", "\xC3\xA9*\xC3\xBC*!", {rule(star, "*")}, "\xC3\xA9\xC3\xBC!", {{star, 1, 2}}},
        {"marker absent", "plain", {rule(star, "*")}, "plain", {}},
        {"unclosed block formats nothing", "a *b", {rule(star, "*")}, "a b", {}},
        {"unclosed block leaves earlier blocks alone", "*a* *b", {rule(star, "*")}, "a b", {{star, 0, 1}}},
        {"unclosed block of one rule leaves the other rule's blocks alone", "#x# *y",
         {rule(star, "*"), rule(hash, "#")}, "x y", {{hash, 0, 1}}},
        {"rule without format removes its marker, makes no block", "a*b*", {rule(nullptr, "*")}, "ab", {}},
        {"rule without marker does nothing", "a*b*", {rule(star, std::nullopt)}, "a*b*", {}},
        {"empty marker does nothing", "ab", {rule(star, "")}, "ab", {}},
        {"empty block", "a**b", {rule(star, "*")}, "ab", {{star, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PxTextMarkup::Result r = PxTextMarkup::parse(c.input, c.rules);
        EXPECT_EQ(r.text, c.text);
        // Stops this test on a different count, since the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(r.blocks.size(), c.blocks.size());
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(r.blocks[i].format, c.blocks[i].format) << i;
            EXPECT_EQ(r.blocks[i].start, c.blocks[i].start) << i;
            EXPECT_EQ(r.blocks[i].end, c.blocks[i].end) << i;
        }
    }
}

TEST_F(TextTest, ApplyMarkupSetsTextAndRanges) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("keep"));
    auto red = colour(0xFF0000);
    t->addFormat(red, 0, 2);

    t->applyMarkup("new *text*", {});  // no rules: nothing at all changes
    EXPECT_EQ(t->text, "keep");
    EXPECT_EQ(spans(*t), (std::vector<std::pair<int, int>>{{0, 2}}));

    t->applyMarkup("no markers", {rule(red, "*")});  // rules that do not occur still clear the ranges
    EXPECT_EQ(t->text, "no markers");
    EXPECT_TRUE(t->_formatRanges.empty());

    t->applyMarkup("Hello *big*", {rule(red, "*")});
    EXPECT_EQ(t->text, "Hello big");
    EXPECT_EQ(t->textField->text(), "Hello big");
    EXPECT_EQ(spans(*t), (std::vector<std::pair<int, int>>{{6, 9}}));
    // The ranges reach the field's characters when the bitmap is rebuilt, so the colours are read
    // after this call. Characters 0 to 6 keep the default white.
    t->regenGraphic();
    EXPECT_EQ(t->textField->getTextFormat(6, 9).color, 0xFF0000u);
    EXPECT_EQ(t->textField->getTextFormat(0, 6).color, 0xFFFFFFu);
}

// ---- format ranges ----

TEST_F(TextTest, RemoveFormatCutsOverlappingRanges) {
    // The format starts on 0 to 10. Removing 2 to 4 from the middle leaves 0 to 2 and 5 to 10, so
    // character 4 loses the format too, whereas removing 0 to 4 at the edge leaves 4 to 10 and
    // keeps it. Ranges that merely touch, such as 10 to 12, cut nothing.
    struct Case {
        const char* name;
        int start, end;
        std::vector<std::pair<int, int>> left;
    } cases[] = {
        {"inside splits, keeping the end character out", 2, 4, {{0, 2}, {5, 10}}},
        {"no overlap on the right", 10, 12, {{0, 10}}},
        {"no overlap on the left", -5, 0, {{0, 10}}},
        {"over the start", 0, 4, {{4, 10}}},
        {"over the end", 6, 10, {{0, 6}}},
        {"covering", -1, 11, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = std::make_shared<PxText>(0, 0, 0, std::string("0123456789"));
        auto f = colour(0xFF0000), other = colour(0x00FF00);
        t->addFormat(f, 0, 10);
        // A second format inside the first one's range. Removal goes by format, so this range must
        // still be 3 to 5 in every case, even where the first one is cut away completely.
        t->addFormat(other, 3, 5);
        t->removeFormat(f, c.start, c.end);
        std::vector<std::pair<int, int>> left;
        for (const auto& r : t->_formatRanges)
            if (r->format == f) left.emplace_back(r->range.start, r->range.end);
            else EXPECT_EQ(std::make_pair(r->range.start, r->range.end), std::make_pair(3, 5));
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(TextTest, RangesStaySortedAndApplyToTheirCharacters) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("abcdefgh"));
    auto red = colour(0xFF0000), green = colour(0x00FF00), blue = colour(0x0000FF);
    // Added out of order on purpose: the list is kept sorted by start. The blue range lies past
    // the eight characters; it stays in the list and colours nothing.
    t->addFormat(green, 4, 6).addFormat(red, 0, 2).addFormat(blue, 20, 30);
    EXPECT_EQ(spans(*t), (std::vector<std::pair<int, int>>{{0, 2}, {4, 6}, {20, 30}}));
    t->regenGraphic();
    EXPECT_EQ(t->textField->getTextFormat(0, 2).color, 0xFF0000u);
    EXPECT_EQ(t->textField->getTextFormat(2, 4).color, 0xFFFFFFu);
    EXPECT_EQ(t->textField->getTextFormat(4, 6).color, 0x00FF00u);

    // A reversed range formats nothing instead of raising in the middle of a draw.
    t->addFormat(blue, 5, 1);
    // Sets the flag by hand, so the rebuild is certain to run with the reversed range in the list.
    t->_regen = true;
    EXPECT_NO_THROW(t->regenGraphic());
    EXPECT_EQ(t->textField->getTextFormat(1, 5).color, std::nullopt);  // red, white, green: mixed

    // A start of -1 with a given end runs from the first character.
    t->clearFormats();
    t->addFormat(blue, -1, 3);
    t->regenGraphic();
    EXPECT_EQ(t->textField->getTextFormat(0, 3).color, 0x0000FFu);
    EXPECT_EQ(t->textField->getTextFormat(3, 8).color, 0xFFFFFFu);

    // Clearing has to undo the colours already written into the field, not just empty the list;
    // after the rebuild all eight characters are white again.
    t->clearFormats();
    EXPECT_TRUE(t->_formatRanges.empty());
    t->regenGraphic();
    EXPECT_EQ(t->textField->getTextFormat(0, 8).color, 0xFFFFFFu);
}

// ---- size and sizing ----

TEST_F(TextTest, EmptyTextKeepsOneLineOfBitmap) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::nullopt);
    EXPECT_EQ(t->text, "");
    // The field holds a space in place of an empty text, because a line needs a character to have
    // a height. The sprite's own text still reads as empty.
    EXPECT_EQ(t->textField->text(), " ");
    ASSERT_TRUE(t->graphic);
    const int lineHeight = int(t->textField->textHeight() + PxText::VERTICAL_GUTTER);
    EXPECT_GT(t->textField->textHeight(), 0);
    EXPECT_EQ(t->graphic->height, lineHeight);
    EXPECT_EQ(t->frameHeight, lineHeight);

    t->set_text("");
    t->regenGraphic();
    EXPECT_EQ(t->graphic->height, lineHeight);
    const platform::BitmapData& px = *t->graphic->bitmap;
    for (int y = 0; y < px.height(); ++y)
        for (int x = 0; x < px.width(); ++x) ASSERT_EQ(px.getPixel32(x, y) >> 24, 0u) << x << "," << y;
}

TEST_F(TextTest, FieldWidthChoosesWrappingOrAutoSize) {
    const std::string longText = "a fairly long line of words that cannot fit in a narrow field at all";
    // A field width of 0 means the width follows the text and nothing wraps. A positive width is
    // fixed and turns word wrap on, so the same text grows in height instead.
    auto autoSized = std::make_shared<PxText>(0, 0, 0, longText, 16);
    EXPECT_TRUE(autoSized->get_autoSize());
    EXPECT_FALSE(autoSized->get_wordWrap());
    EXPECT_EQ(autoSized->textField->numLines(), 1);
    EXPECT_GT(autoSized->get_width(), 200);
    EXPECT_EQ(autoSized->graphic->width, int(autoSized->textField->width()));

    auto fixed = std::make_shared<PxText>(0, 0, 200, longText, 16);
    EXPECT_FALSE(fixed->get_autoSize());
    EXPECT_TRUE(fixed->get_wordWrap());
    EXPECT_EQ(fixed->get_fieldWidth(), 200);
    EXPECT_EQ(fixed->graphic->width, 200);
    EXPECT_GT(fixed->textField->numLines(), 1);
    EXPECT_EQ(fixed->graphic->height, int(fixed->textField->textHeight() + PxText::VERTICAL_GUTTER));
    EXPECT_GT(fixed->graphic->height, autoSized->graphic->height);

    // Switching back to automatic width unwraps.
    fixed->set_fieldWidth(0);
    fixed->regenGraphic();
    EXPECT_EQ(fixed->textField->numLines(), 1);
    EXPECT_EQ(fixed->graphic->width, autoSized->graphic->width);
}

TEST_F(TextTest, FieldNarrowerThanAPixelDoesNotBreakTheRebuild) {
    // Half a pixel leaves no whole pixel of width to draw into. The translucent border adds a
    // second buffer of the bitmap's size, so both have to cope with it.
    auto t = std::make_shared<PxText>(0, 0, 0.5, std::string("squeezed"), 16);
    t->setBorderStyle(PxTextBorderStyle::OUTLINE, int32_t(0x80000000u), 2);
    EXPECT_NO_THROW(t->regenGraphic());
    // The rebuild counts as done although there was hardly anything to draw; a flag left set would
    // make later draws try again.
    EXPECT_FALSE(t->_regen);
    t->set_fieldWidth(120);
    t->regenGraphic();
    EXPECT_EQ(t->graphic->width, 120);
    ASSERT_TRUE(t->_borderPixels);
    EXPECT_EQ(t->_borderPixels->width(), 120);
}

// A border far wider than the bitmap draws what the widest border that still reaches into it
// draws, without running the passes that land outside.
TEST_F(TextTest, BordersWiderThanTheBitmapStopAtItsEdge) {
    for (PxTextBorderStyle style : {PxTextBorderStyle::OUTLINE, PxTextBorderStyle::OUTLINE_FAST}) {
        // Returns the bitmap's longer side and a copy of its pixels. The copy is needed because
        // the text and its bitmap are gone when the lambda returns.
        auto pixelsWith = [style](double size) {
            auto t = std::make_shared<PxText>(0, 0, 40, std::string("ab"), 16);
            t->setBorderStyle(style, int32_t(0xFF0000FFu), size);
            t->regenGraphic();
            const platform::BitmapData& px = *t->graphic->bitmap;
            return std::make_pair(std::max(px.width(), px.height()),
                                  std::vector<uint32_t>(px.data(), px.data() + size_t(px.width()) * px.height()));
        };
        const auto [side, small] = pixelsWith(1);
        // One pixel per pass; the last pass that still reaches into the bitmap.
        const auto reaching = pixelsWith(side + 2).second;
        EXPECT_NE(small, reaching) << "the wide border covers more than the thin one";
        // The largest int as a size. At one pass per pixel this would be over two billion passes,
        // so the test finishes in reasonable time only if the drawing stops at the bitmap's edge.
        EXPECT_EQ(pixelsWith(2147483647.0).second, reaching);
        EXPECT_EQ(pixelsWith(100000).second, reaching);
    }
    // Sizes that are no number of pixels are refused.
    auto t = std::make_shared<PxText>(0, 0, 40, std::string("ab"), 16);
    t->setBorderStyle(PxTextBorderStyle::OUTLINE, int32_t(0xFF0000FFu), 3);
    // The setter returns the size now in force, so a refused value hands back the old 3.
    EXPECT_EQ(t->set_borderSize(std::numeric_limits<double>::infinity()), 3);
    EXPECT_EQ(t->set_borderSize(std::nan("")), 3);
    EXPECT_EQ(t->borderSize, 3);
}

TEST_F(TextTest, TranslucentBorderBufferFollowsTheBitmapSize) {
    auto t = std::make_shared<PxText>(0, 0, 100, std::string("a"), 16);
    // Alpha 0x80 makes the border translucent, and such a border is drawn through the separate
    // buffer _borderPixels.
    t->setBorderStyle(PxTextBorderStyle::OUTLINE, int32_t(0x80000000u));
    t->regenGraphic();
    ASSERT_TRUE(t->_borderPixels);
    EXPECT_EQ(t->_borderPixels->width(), 100);
    // Resized while the border is opaque, then made translucent again at the new size.
    t->set_borderColor(int32_t(0xFF000000u));
    t->set_fieldWidth(150);
    t->regenGraphic();
    t->set_borderColor(int32_t(0x80000000u));
    t->regenGraphic();
    // The buffer must match the bitmap in both directions after the switch back; one left at 100
    // would be too narrow for the 150 pixel bitmap.
    EXPECT_EQ(t->_borderPixels->width(), 150);
    EXPECT_EQ(t->_borderPixels->height(), t->graphic->height);
}

TEST_F(TextTest, MeasurementsDescribeTheCurrentText) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("ab"), 16);
    const double narrow = t->get_width();
    t->set_text("abcdefghijkl");
    // Ten more characters at size 16 add far more than 20 pixels, so the margin does not depend on
    // the exact font.
    EXPECT_GT(t->get_width(), narrow + 20);  // the getter rebuilt first
    EXPECT_FALSE(t->_regen);
    const double oneLine = t->get_height();
    t->set_text("two\nlines");
    // The factor is 1.5 and not 2 because the gutter is added once per bitmap, not per line, so
    // two lines come to less than twice the height of one.
    EXPECT_GT(t->get_height(), oneLine * 1.5);
}

// ---- styling ----

TEST_F(TextTest, StylePropertiesReachTheField) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("x"));
    EXPECT_EQ(t->get_font(), PxAssets::FONT_DEFAULT);
    EXPECT_TRUE(t->get_embedded());
    EXPECT_EQ(t->get_size(), 8);
    EXPECT_EQ(t->get_alignment(), "left");

    // The colour goes two ways: the field gets it without alpha, 0x00FF00, while the sprite's own
    // colour keeps all 32 bits. The border colour is opaque, so no border alpha is noted.
    t->setFormat(std::nullopt, 24, int32_t(0xFF00FF00u), std::string("center"), PxTextBorderStyle::OUTLINE,
                 int32_t(0xFF000000u));
    const platform::TextFormat f = t->textField->defaultTextFormat();
    EXPECT_EQ(f.size, 24);
    EXPECT_EQ(f.color, 0x00FF00u);
    EXPECT_EQ(f.align, TextFormatAlign::CENTER);
    EXPECT_EQ(t->get_alignment(), "center");
    EXPECT_EQ(t->color, int32_t(0xFF00FF00u));
    EXPECT_EQ(t->borderStyle, PxTextBorderStyle::OUTLINE);
    EXPECT_FALSE(t->_hasBorderAlpha);

    // setFormat resets the border size and quality.
    t->set_borderSize(2);
    t->set_borderQuality(0.5);
    // Leaves out the alignment and the border colour. A missing alignment keeps the current one,
    // but a missing border colour is set to its default, which replaces the black given before.
    t->setFormat(std::nullopt, 24, int32_t(0xFF00FF00u), std::nullopt, PxTextBorderStyle::OUTLINE);
    EXPECT_EQ(t->borderSize, 1);
    EXPECT_EQ(t->borderQuality, 1);
    EXPECT_TRUE(t->_hasBorderAlpha);  // the default border colour 0 is transparent
    EXPECT_EQ(t->get_alignment(), "center");  // no alignment given: kept

    // An unregistered font reads back as given; a system font leaves the embedded name.
    t->set_font(std::string("No Such Font Family"));
    EXPECT_EQ(t->get_font(), "No Such Font Family");
    // The system font and the embedded font are remembered separately: get_font() still gives the
    // earlier name while embedded is off. Setting the font to null goes back to the default font
    // and turns embedded on again.
    t->set_systemFont("DejaVu Sans");
    EXPECT_FALSE(t->get_embedded());
    EXPECT_EQ(t->get_systemFont(), "DejaVu Sans");
    EXPECT_EQ(t->get_font(), "No Such Font Family");
    t->set_font(std::nullopt);
    EXPECT_EQ(t->get_font(), PxAssets::FONT_DEFAULT);
    EXPECT_TRUE(t->get_embedded());

    t->set_bold(true);
    t->set_italic(true);
    EXPECT_EQ(t->textField->getTextFormat(0, 1).bold, true);
    EXPECT_EQ(t->textField->getTextFormat(0, 1).italic, true);
}

TEST_F(TextTest, ColourOnlyChangesWithItsRgbPart) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("x"));
    t->regenGraphic();
    // Only RGB is compared, so this write is ignored as a whole: the colour keeps its old value
    // and the new alpha is not stored. A write with a different RGB stores all 32 bits, alpha
    // included.
    t->set_color(int32_t(0x80FFFFFFu));  // same RGB as the default white
    EXPECT_FALSE(t->_regen);
    EXPECT_EQ(t->color, 0xffffff);
    t->set_color(int32_t(0x80FF0000u));
    EXPECT_TRUE(t->_regen);
    EXPECT_EQ(t->color, int32_t(0x80FF0000u));
    EXPECT_EQ(t->textField->defaultTextFormat().color, 0xFF0000u);
    // The colour is in the text, never a tint.
    EXPECT_FALSE(t->useColorTransform);
    // Alpha does go through the colour transform, since it applies to the finished bitmap. The red
    // multiplier stays 1, because tinting as well would apply the colour a second time.
    t->set_alpha(0.5);
    EXPECT_TRUE(t->useColorTransform);
    EXPECT_DOUBLE_EQ(t->colorTransform->alphaMultiplier, 0.5);
    EXPECT_DOUBLE_EQ(t->colorTransform->redMultiplier, 1);
}

TEST_F(TextTest, BorderSettersAndMissingStyle) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("x"));
    t->regenGraphic();
    // With no border, border settings do not make the bitmap stale.
    t->set_borderColor(int32_t(0xFFFF0000u));
    t->set_borderSize(3);
    t->set_borderQuality(0.5);
    EXPECT_FALSE(t->_regen);
    // Quality is clamped to the range 0 to 1, and the setter returns the clamped value rather than
    // the one given.
    EXPECT_EQ(t->set_borderQuality(7), 1);
    EXPECT_EQ(t->set_borderQuality(-2), 0);

    t->setBorderStyle(PxTextBorderStyle::SHADOW, int32_t(0xFF0000FFu), 2, 1);
    EXPECT_TRUE(t->_regen);
    t->regenGraphic();
    // Now that a border is shown, a setter marks the bitmap stale, but only when the value
    // differs: 2 to 2 does not, 2 to 3 does.
    t->set_borderSize(2);  // unchanged
    EXPECT_FALSE(t->_regen);
    t->set_borderSize(3);
    EXPECT_TRUE(t->_regen);

    // A missing style is stored as NONE, so the drawing code never meets an absent value.
    t->setBorderStyle(std::nullopt);
    EXPECT_EQ(t->borderStyle, PxTextBorderStyle::NONE);
    EXPECT_NO_THROW(t->regenGraphic());
}

// ---- the bitmap is rebuilt only when something changed ----

TEST_F(TextTest, RebuildsOnlyWhenStale) {
    auto t = std::make_shared<PxText>(0, 0, 200, std::string("Score: 0"), 16);
    t->setFormat(std::nullopt, 16, int32_t(0xFFFFFFFFu), std::nullopt, PxTextBorderStyle::OUTLINE,
                 int32_t(0xFF000000u));
    t->set_bold(false);  // the first write sets a flag the format left unset
    t->regenGraphic();
    ASSERT_FALSE(t->_regen);
    const auto graphic = t->graphic;
    // The version rises when the bitmap's pixels are written, so equal versions mean that no
    // rebuild took place in between.
    const uint64_t version = graphic->bitmap->version();

    // Unchanged: drawing, measuring and writing the same values rebuild nothing.
    for (int frame = 0; frame < 5; ++frame) {
        t->set_text("Score: 0");
        t->set_size(16);  // always stale by contract: check separately below
        t->regenGraphic();
    }
    const uint64_t afterSize = graphic->bitmap->version();
    t->set_text("Score: 0");
    t->set_bold(false);
    // Word wrap is already on because of the fixed width of 200, so this too writes an unchanged
    // value.
    t->set_wordWrap(true);
    t->set_borderColor(int32_t(0xFF000000u));
    t->set_color(int32_t(0xFFFFFFFFu));
    EXPECT_FALSE(t->_regen);
    // The size getters rebuild a stale bitmap, so they belong in this check: on a current one they
    // must leave the pixels alone.
    t->get_width();
    t->get_height();
    t->updateHitbox();
    t->calcFrame(false);  // tile mode: nothing
    EXPECT_EQ(graphic->bitmap->version(), afterSize);
    EXPECT_GT(afterSize, version);  // the size writes did rebuild

    // Many changes between two draws cost one rebuild, and the same size keeps the bitmap.
    t->set_text("Score: 10");
    t->set_text("Score: 20");
    t->set_color(int32_t(0xFFFF0000u));
    EXPECT_TRUE(t->_regen);
    t->regenGraphic();
    // The fixed width and the single line give the same bitmap size for the new text, so the same
    // graphic object is drawn into again.
    EXPECT_EQ(t->graphic, graphic);
    EXPECT_FALSE(t->_regen);
}

// Texts that change on every beat of play (the song clock, the score line) reuse their field's
// runs, layout strings and their bitmap: once each string was shown, showing it again allocates
// nothing, and draws exactly what a fresh text with that string draws.
TEST_F(TextTest, ChangingAmongShownTextsAllocatesNothingAndDrawsTheSame) {
#if !COUNTING_NEW_ENABLED
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    // One kind of text that changes during play. The field is wide enough for each string to stay
    // on one line, so the bitmap keeps its size and can be reused.
    struct Case {
        const char* name;
        double fieldWidth;
        int32_t size;
        PxTextBorderStyle border;
        uint32_t borderColour;
        bool ranges;
        std::vector<std::string> texts;  // one bitmap size: the first comes back after the others
    };
    const Case cases[] = {
        {"clock", 400, 32, PxTextBorderStyle::OUTLINE, 0xFF000000u, false, {"12", "345", "0:07"}},
        {"score line", 1000, 20, PxTextBorderStyle::OUTLINE, 0xFF000000u, false,
         {"Score: 350 | Misses: 0 | Rating: Sick! (100%) - SFC", "Score: 12700 | Misses: 3 | Rating: Good (91.5%) - SDCB",
          "Score: 0 | Misses: 0 | Rating: ?"}},
        // Wide enough that the longest line stays one line in every font a suite may have
        // registered before (the engine's own is wider than the fallback).
        {"ranges, translucent shadow", 600, 16, PxTextBorderStyle::SHADOW, 0x80000000u, true,
         {"a coloured line of text here", "ab", "another coloured line, longer still"}},
    };
    // Builds both the text under test and the fresh one it is compared with, so the two differ
    // just in what they showed before. The ranges 1 to 4 and 6 to 9 reach past the end of the
    // short "ab", which covers ranges that fit one string and not the next.
    const auto make = [](const Case& c, const std::string& text) {
        auto t = std::make_shared<PxText>(0, 0, c.fieldWidth, text, c.size);
        t->setFormat(std::nullopt, c.size, int32_t(0xFFFFFFFFu), std::string("center"), c.border,
                     int32_t(c.borderColour));
        if (c.ranges) {
            t->addFormat(colour(0xFF0000), 1, 4);
            t->addFormat(std::make_shared<PxTextFormat>(int32_t(0xFF00FF00u), true, std::nullopt, 0xFF0000FF), 6, 9);
        }
        t->regenGraphic();
        return t;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make(c, c.texts.front());
        // Warm-up: each string is shown twice, so whatever is set up on a first showing exists
        // before counting starts.
        for (int round = 0; round < 2; ++round)
            for (const std::string& s : c.texts) {
                t->set_text(s);
                t->draw();
            }
        const auto graphic = t->graphic;
        // The counter covers each allocation made through operator new, whoever makes it. The loop
        // up to the check must therefore hold nothing else that allocates, which is why no
        // expectations stand inside it.
        const long before = testsupport::countedAllocations.load();
        for (int round = 0; round < 3; ++round)
            for (const std::string& s : c.texts) {
                t->set_text(s);
                t->regenGraphic();
                t->draw();
            }
        EXPECT_EQ(testsupport::countedAllocations.load() - before, 0);
        EXPECT_EQ(t->graphic, graphic) << "the bitmap of the same size is drawn into again";

        // What the reused bitmap shows is what a fresh text with that string shows.
        t->set_text(c.texts.front());
        t->regenGraphic();
        const auto fresh = make(c, c.texts.front());
        const platform::BitmapData& got = *t->graphic->bitmap;
        const platform::BitmapData& want = *fresh->graphic->bitmap;
        ASSERT_EQ(got.width(), want.width());
        ASSERT_EQ(got.height(), want.height());
        // Counts pixels that are not fully transparent. Without it, two blank bitmaps would
        // compare equal and the test would pass with no text drawn.
        int inked = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                ASSERT_EQ(got.getPixel32(x, y), want.getPixel32(x, y)) << x << "," << y;
                inked += (want.getPixel32(x, y) >> 24) != 0;
            }
        EXPECT_GT(inked, 20) << "the text is drawn at all";
    }
}

TEST_F(TextTest, NewSizeReplacesTheCachedGraphic) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("ab"), 16);
    t->regenGraphic();
    // Keeps the old graphic alive past the change, so the new one cannot reuse its address and the
    // pointer comparison below means something.
    const auto first = t->graphic;
    ASSERT_TRUE(first->key);
    const std::string firstKey = *first->key;
    EXPECT_TRUE(PxG::bitmap().checkCache(firstKey));

    t->set_text("a much longer text");
    t->regenGraphic();
    ASSERT_NE(t->graphic, first);
    // The test still holds a pointer to the old graphic, yet its key has left the cache: the cache
    // goes by the graphic's use count, not by who holds a pointer.
    EXPECT_FALSE(PxG::bitmap().checkCache(firstKey));  // dropped as soon as unused
    EXPECT_TRUE(PxG::bitmap().checkCache(*t->graphic->key));
    EXPECT_EQ(t->graphic->get_useCount(), 1);
    // The frame size and the source rectangle are kept apart from the graphic and have to follow
    // it; stale ones would show a part of the new bitmap cut to the old size.
    EXPECT_EQ(t->frameWidth, t->graphic->width);
    EXPECT_EQ(t->_flashRect.width, t->graphic->width);
}

TEST_F(TextTest, ForcedDrawFrameRebuilds) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("x"));
    t->regenGraphic();
    const uint64_t version = t->graphic->bitmap->version();
    // Without force a current bitmap is left alone. With force it is redrawn although nothing
    // changed, which shows as a higher version.
    t->drawFrame(false);
    EXPECT_EQ(t->graphic->bitmap->version(), version);
    t->drawFrame(true);
    EXPECT_FALSE(t->_regen);
    EXPECT_GT(t->graphic->bitmap->version(), version);
}

TEST_F(TextTest, StampedOnAnAtlasUntilTheTextChanges) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("stamp"), 16);
    t->regenGraphic();
    const auto own = t->graphic;
    // The size is noted first, because the sprite's graphic is about to be replaced by the
    // atlas's, while the frame must still measure just the text.
    const int w = own->width, h = own->height;
    auto atlas = std::make_shared<PxAtlas>("textAtlas");
    ASSERT_TRUE(t->stampOnAtlas(atlas));
    EXPECT_NE(t->graphic, own);
    EXPECT_EQ(t->frameWidth, w);
    EXPECT_EQ(t->frameHeight, h);
    // Stamping must leave the flag clear. A set flag would make the next draw rebuild the text's
    // own bitmap and drop the atlas frame.
    EXPECT_FALSE(t->_regen);
    t->draw();  // installed frames stay until something changes
    EXPECT_NE(t->graphic, own);

    t->set_text("stamp again");
    t->regenGraphic();
    EXPECT_EQ(t->graphic->key.value_or("").rfind("text", 0), 0u);
    // A null atlas is refused with false instead of raising.
    EXPECT_FALSE(t->stampOnAtlas(nullptr));
}

TEST_F(TextTest, DestroyReleasesFieldAndGraphic) {
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("bye"));
    t->regenGraphic();
    // Copied before destroy(), which releases the graphic; the key is needed afterwards to see
    // that the cache let it go as well.
    const std::string key = *t->graphic->key;
    t->destroy();
    EXPECT_EQ(t->textField, nullptr);
    // The getters must answer without a text field: width 0 and no automatic size.
    EXPECT_EQ(t->get_fieldWidth(), 0);
    EXPECT_FALSE(t->get_autoSize());
    EXPECT_EQ(t->shadowOffset, nullptr);
    EXPECT_FALSE(PxG::bitmap().checkCache(key));
    // Marks the destroyed text stale, so that regenGraphic() cannot return early for a current
    // bitmap and has to cope with the missing field.
    t->_regen = true;
    EXPECT_NO_THROW(t->regenGraphic());
    EXPECT_NO_THROW(t->calcFrame(true));
}

TEST_F(TextTest, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.text.PxText");
    ASSERT_NE(cls, nullptr);
    // The arguments go by position as in the constructor: x, y, field width and text. The ones
    // after them are left out and take their defaults.
    const rt::Dynamic args[] = {rt::Dynamic(0.0), rt::Dynamic(0.0), rt::Dynamic(0.0), rt::Dynamic("hi")};
    rt::Dynamic t(cls->create(args));
    EXPECT_EQ(t.field("text").toString(), "hi");
    // Reads and writes by name must reach the getter and setter: the size given as a whole number
    // comes back as "20", and the alignment as its name.
    t.setField("size", rt::Dynamic(20));
    EXPECT_EQ(t.field("size").toString(), "20");
    t.setField("alignment", rt::Dynamic("right"));
    EXPECT_EQ(t.field("alignment").toString(), "right");
}
