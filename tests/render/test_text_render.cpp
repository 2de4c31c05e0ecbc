// Text borders read back pixel by pixel: every border is the plain text's coverage copied at the
// style's offsets in the border colour, with the text drawn over it.
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "platform/display/BitmapData.h"

#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A shift in pixels, positive to the right and down. The pixel at (x, y) of a shifted copy comes
// from (x - o.x, y - o.y) of the plain text.
struct Offset {
    int x, y;
};

// Straight-alpha colour, channels 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// Source-over for straight alpha: the colours are weighted by alpha and divided by the result's
// alpha again. Two layers of alpha 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
Rgba over(const Rgba& s, const Rgba& d) {
    Rgba o;
    o.a = s.a + d.a * (1 - s.a);
    // Two clear layers would lead to a division by zero below, so the result is plain transparent.
    if (o.a <= 0) return {};
    o.r = (s.r * s.a + d.r * d.a * (1 - s.a)) / o.a;
    o.g = (s.g * s.a + d.g * d.a * (1 - s.a)) / o.a;
    o.b = (s.b * s.a + d.b * d.a * (1 - s.a)) / o.a;
    return o;
}

// The alpha byte of argb is ignored and `a` takes its place. Callers pass the glyph coverage here,
// and the border's own alpha is applied later, once for the whole layer.
Rgba rgbWithAlpha(uint32_t argb, double a) {
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, a};
}

// The rendering scope is a member, so it is set up before each test body runs and released after
// it, even when an assertion ends the test early.
struct TextRenderTest : ::testing::Test {
    testsupport::TileRenderingScope tileRendering;

    // Every call uses the same string, field width and font size, so a bordered text and the plain
    // one can be compared at the same coordinates.
    static PxTextPtr make(PxTextBorderStyle style, int32_t borderColor, double size, double quality) {
        auto t = std::make_shared<PxText>(0, 0, 90, std::string("Hi%"), 24);
        t->setFormat(std::nullopt, 24, int32_t(0xFFFFFFFFu), std::nullopt, style, borderColor);
        t->set_borderSize(size);
        t->set_borderQuality(quality);
        // The bitmap is built right here, so the tests can read it without drawing a frame.
        t->regenGraphic();
        return t;
    }
};

// The plain text's coverage at (x, y), 0 outside the bitmap.
double coverage(const platform::BitmapData& plain, int x, int y) {
    // Shifted lookups run past the edges: with an offset of 3, column 0 asks for column -3. That
    // has to count as no ink.
    if (x < 0 || y < 0 || x >= plain.width() || y >= plain.height()) return 0;
    return (plain.getPixel32(x, y) >> 24) / 255.0;
}

// What the bitmap must hold: the copies compounded in the border colour (scaled as one layer
// when translucent), then the white text at textAt.
Rgba expected(const platform::BitmapData& plain, int x, int y, const std::vector<Offset>& copies, Offset textAt,
              uint32_t borderColor) {
    Rgba layer;
    // All copies have one colour, so their order does not affect the result. The layer's alpha is
    // one minus the product of the uncovered shares.
    for (const Offset& o : copies) layer = over(rgbWithAlpha(borderColor, coverage(plain, x - o.x, y - o.y)), layer);
    // The border's alpha scales the finished layer, not each copy. At 0x80 two full copies give
    // 0.502 this way, where blending them one by one would give about 0.752.
    layer.a *= (borderColor >> 24) / 255.0;
    return over(rgbWithAlpha(0xFFFFFF, coverage(plain, x - textAt.x, y - textAt.y)), layer);
}

// Each pass adds eight copies at the corners and edge middles of a square, `delta` further out
// than the last. So outline(3, 1) has 24 copies at distances 1, 2 and 3, while outline(1, 3) has
// eight at distance 3.
std::vector<Offset> outline(int passes, int delta) {
    std::vector<Offset> out;
    for (int k = 1; k <= passes; ++k) {
        const int c = k * delta;
        for (Offset o : {Offset{-c, -c}, {0, -c}, {c, -c}, {c, 0}, {c, c}, {0, c}, {-c, c}, {-c, 0}}) out.push_back(o);
    }
    return out;
}

// Four corner copies per pass instead of eight: outlineFast(2, 1) gives (±1, ±1) and (±2, ±2).
std::vector<Offset> outlineFast(int passes, int delta) {
    std::vector<Offset> out;
    for (int k = 1; k <= passes; ++k) {
        const int c = k * delta;
        for (Offset o : {Offset{-c, -c}, {c, -c}, {c, c}, {-c, c}}) out.push_back(o);
    }
    return out;
}

// The copies run down one diagonal, so shadow(2, 1) is (1, 1) and (2, 2).
std::vector<Offset> shadow(int passes, int delta) {
    std::vector<Offset> out;
    for (int k = 1; k <= passes; ++k) out.push_back({k * delta, k * delta});
    return out;
}

struct Comparison {
    int worst = 0;       // largest channel difference (0..255) over all pixels
    int borderOnly = 0;  // pixels that hold border and no text
};

Comparison compare(const platform::BitmapData& got, const platform::BitmapData& plain,
                   const std::vector<Offset>& copies, Offset textAt, uint32_t borderColor) {
    Comparison c;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const Rgba e = expected(plain, x, y, copies, textAt, borderColor);
            const uint32_t p = got.getPixel32(x, y);
            const int a = int(p >> 24);
            // Alpha is compared at every pixel, so a missing or surplus copy shows up even where
            // the colours are skipped.
            int diff = std::abs(a - int(std::lround(e.a * 255)));
            if (a > 64 && e.a > 0.25) {  // colour is only meaningful where the pixel shows
                diff = std::max(diff, std::abs(int((p >> 16) & 0xFF) - int(std::lround(e.r * 255))));
                diff = std::max(diff, std::abs(int((p >> 8) & 0xFF) - int(std::lround(e.g * 255))));
                diff = std::max(diff, std::abs(int(p & 0xFF) - int(std::lround(e.b * 255))));
            }
            c.worst = std::max(c.worst, diff);
            // Alpha above 200 with no text coverage can only come from a strong border. A border
            // of alpha 0x80 stays below that, so this count is of use for opaque borders alone.
            if (a > 200 && coverage(plain, x - textAt.x, y - textAt.y) == 0) ++c.borderOnly;
        }
    return c;
}

}  // namespace

TEST_F(TextRenderTest, BordersAreOffsetCopiesOfTheText) {
    auto plainText = make(PxTextBorderStyle::NONE, 0, 1, 1);
    // The reference stays valid because plainText, which holds the graphic, lives to the end of
    // the test.
    const platform::BitmapData& plain = *plainText->graphic->bitmap;
    int painted = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) painted += (plain.getPixel32(x, y) >> 24) > 0;
    // The expected pictures are all computed from this bitmap. If it were blank, they would be
    // blank too and prove nothing.
    ASSERT_GT(painted, 50);

    const uint32_t red = 0xFFFF0000u;
    struct Case {
        const char* name;
        PxTextBorderStyle style;
        // The expected copies match size times quality cut to a whole number of passes, at least
        // one, with the size shared among them. 3 x 0.5 = 1.5 gives one pass at 3, and 2 x 0 gives
        // one pass at 2.
        double size, quality;
        std::vector<Offset> copies;
        Offset textAt;
    } cases[] = {
        {"outline 1", PxTextBorderStyle::OUTLINE, 1, 1, outline(1, 1), {0, 0}},
        {"outline 3: passes at 1, 2 and 3", PxTextBorderStyle::OUTLINE, 3, 1, outline(3, 1), {0, 0}},
        {"outline 3 at half quality: one pass at 3", PxTextBorderStyle::OUTLINE, 3, 0.5, outline(1, 3), {0, 0}},
        {"outline 2 at quality 0: one pass at 2", PxTextBorderStyle::OUTLINE, 2, 0, outline(1, 2), {0, 0}},
        {"outline fast 2", PxTextBorderStyle::OUTLINE_FAST, 2, 1, outlineFast(2, 1), {0, 0}},
        {"shadow 2", PxTextBorderStyle::SHADOW, 2, 1, shadow(2, 1), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make(c.style, int32_t(red), c.size, c.quality);
        // The border must not enlarge the bitmap. Equal sizes are also what makes the comparison
        // by coordinates meaningful, so a mismatch stops the test here.
        ASSERT_EQ(t->graphic->width, plain.width());
        ASSERT_EQ(t->graphic->height, plain.height());
        const Comparison r = compare(*t->graphic->bitmap, plain, c.copies, c.textAt, red);
        // Up to 24 blended copies are compared with a calculation in doubles, so a channel may be
        // off by 12 of 255, just under five percent.
        EXPECT_LE(r.worst, 12);
        EXPECT_GT(r.borderOnly, 20);  // a border is really there
    }
}

TEST_F(TextRenderTest, ShadowOffsetMovesTheTextAwayFromTheShadow) {
    auto plainText = make(PxTextBorderStyle::NONE, 0, 1, 1);
    const platform::BitmapData& plain = *plainText->graphic->bitmap;
    const uint32_t blue = 0xFF0000FFu;
    // The text is built by hand because make() would already have drawn it before the shadow
    // offset could be changed.
    auto t = std::make_shared<PxText>(0, 0, 90, std::string("Hi%"), 24);
    t->setFormat(std::nullopt, 24, int32_t(0xFFFFFFFFu), std::nullopt, PxTextBorderStyle::SHADOW, int32_t(blue));
    t->set_borderSize(2);
    t->shadowOffset->set(0, 1);
    // The offset was changed through the point itself, not through a setter of the text, so the
    // test marks the graphic as out of date before asking for it again.
    t->_regen = true;
    t->regenGraphic();
    // Copies at (1, 1) and (2, 2); the text then moves by minus (0, 1) x 2 from there.
    const Comparison r = compare(*t->graphic->bitmap, plain, shadow(2, 1), {2, 0}, blue);
    EXPECT_LE(r.worst, 12);
}

TEST_F(TextRenderTest, TranslucentBorderIsOneLayerOfUniformAlpha) {
    auto plainText = make(PxTextBorderStyle::NONE, 0, 1, 1);
    const platform::BitmapData& plain = *plainText->graphic->bitmap;
    const uint32_t halfRed = 0x80FF0000u;
    auto t = make(PxTextBorderStyle::OUTLINE, int32_t(halfRed), 2, 1);
    const platform::BitmapData& got = *t->graphic->bitmap;
    EXPECT_LE(compare(got, plain, outline(2, 1), {0, 0}, halfRed).worst, 12);

    // Sixteen overlapping copies, yet no border pixel is more opaque than the colour's alpha.
    int solid = 0, tooOpaque = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            // Pixels with any text coverage are skipped, since the white glyphs there raise the
            // alpha above the border's.
            if (coverage(plain, x, y) > 0) continue;
            const int a = int(got.getPixel32(x, y) >> 24);
            // Alphas from 126 to 130 count as the border's 128. Just two copies blended separately
            // would reach about 192 and be caught.
            if (a > 0x80 + 2) ++tooOpaque;
            if (std::abs(a - 0x80) <= 2) ++solid;
        }
    EXPECT_EQ(tooOpaque, 0);
    // This shows that a border is present. With none at all, the check for too opaque pixels would
    // pass as well.
    EXPECT_GT(solid, 50);
}

TEST_F(TextRenderTest, RangesDrawTheirColourAndBorderColour) {
    // Four equal letters put the start of the third one near the middle of the bitmap, so half the
    // width can serve as the border between the colours.
    auto t = std::make_shared<PxText>(0, 0, 0, std::string("AAAA"), 24);
    t->setFormat(std::nullopt, 24, int32_t(0xFFFFFFFFu), std::nullopt, PxTextBorderStyle::NONE);
    auto green = std::make_shared<PxTextFormat>(int32_t(0xFF00FF00u));
    // The range starts at index 2, so the first two letters keep the white format and the last two
    // turn green.
    t->addFormat(green, 2, 4);
    t->regenGraphic();
    const platform::BitmapData& px = *t->graphic->bitmap;
    // Left half white, right half green.
    int white = 0, greenish = 0, misplaced = 0;
    for (int y = 0; y < px.height(); ++y)
        for (int x = 0; x < px.width(); ++x) {
            const uint32_t p = px.getPixel32(x, y);
            // Soft glyph edges are left out, so the colour is judged on nearly opaque pixels
            // alone.
            if ((p >> 24) < 250) continue;
            const bool isGreen = ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) > 215;
            const bool isWhite = ((p >> 16) & 0xFF) > 215 && ((p >> 8) & 0xFF) > 215 && (p & 0xFF) > 215;
            const bool leftHalf = x < px.width() / 2;
            white += isWhite;
            greenish += isGreen;
            // Counts white in the right half and green in the left, so a range shifted by one
            // letter would be noticed.
            misplaced += (isWhite && !leftHalf) || (isGreen && leftHalf);
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(greenish, 20);
    EXPECT_EQ(misplaced, 0);
}
