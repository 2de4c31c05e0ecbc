/*
 * Checks BitmapData by writing to very small bitmaps and comparing the result with pixels worked
 * out by hand. Pixels are 32-bit words with alpha in the top byte, then red, green and blue, and
 * colour is not multiplied by alpha. Most tests loop over a table of cases, make a new bitmap
 * inside the loop so that cases cannot affect one another, apply one operation and hand the result
 * to expectPixels or compare single pixels. Where rounding may differ, channelDiff allows a small
 * error instead. The tests are independent of each other except for the renderer release hook,
 * which is static, so the test that installs it must also remove it.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/PixelOps.h"

using namespace platform;

namespace {


// Rows of a bitmap as text, for readable failure output.
std::string dump(const BitmapData& b) {
    std::string s;
    // Eight hex digits, a space and the terminator take 10 bytes, so 16 leaves room.
    char buf[16];
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            std::snprintf(buf, sizeof buf, "%08X ", b.getPixel32(x, y));
            s += buf;
        }
        s += '\n';
    }
    return s;
}

// Expected pixels are listed row after row, so x, y is found at y * width + x. The size check
// comes first because an ASSERT returns from this helper at once, which keeps the loop from
// reading past the end of a short list. It does not end the calling test, which carries on after
// the call.
void expectPixels(const BitmapData& b, const std::vector<uint32_t>& want) {
    ASSERT_EQ(want.size(), std::size_t(b.width()) * b.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            EXPECT_EQ(b.getPixel32(x, y), want[std::size_t(y) * b.width() + x])
                << "at " << x << "," << y << "\n" << dump(b);
}

// Arguments go in reading order: a and b are the top row, c and d the bottom one.
BitmapDataPtr quad2x2(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    auto bmp = BitmapData::create(2, 2, true, 0);
    bmp->setPixel32(0, 0, a);
    bmp->setPixel32(1, 0, b);
    bmp->setPixel32(0, 1, c);
    bmp->setPixel32(1, 1, d);
    return bmp;
}

// Returns the largest difference found in any of the four bytes, alpha included. The bytes become
// int before the subtraction, since an unsigned difference would wrap: 0x10 against 0x12 gives 2
// here.
int channelDiff(uint32_t p, uint32_t q) {
    int m = 0;
    for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)));
    return m;
}

} // namespace

TEST(BitmapData, Pixel32RoundTripsExactly) {
    // Several values have alpha 0 or 1 with strong colour. Storing colour multiplied by alpha
    // would lose it, for example turning 0x00123456 into 0, so these values hold the bitmap to
    // keeping colour and alpha apart.
    const uint32_t values[] = {0x00000000u, 0x00FFFFFFu, 0x00123456u, 0x01020304u, 0x7F808080u,
                               0x80FF0000u, 0xFE00FF01u, 0xFF000000u, 0xFFFFFFFFu, 0x01FFFFFFu};
    auto bmp = BitmapData::create(3, 3);
    for (uint32_t v : values) {
        bmp->setPixel32(1, 2, v);
        EXPECT_EQ(bmp->getPixel32(1, 2), v) << std::hex << v;
        EXPECT_EQ(bmp->getPixel(1, 2), v & 0xFFFFFFu) << std::hex << v;
    }
}

TEST(BitmapData, OpaqueBitmapKeepsAlphaFull) {
    // The third argument turns transparency off, and from then on the alpha passed in is replaced
    // by 0xFF. That must hold for the initial fill, single pixel writes and rectangle fills alike,
    // which is why each is tried with an alpha below 0xFF.
    auto bmp = BitmapData::create(2, 2, false, 0x00FFFFCAu);
    EXPECT_FALSE(bmp->transparent());
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFFFFFCAu);
    bmp->setPixel32(1, 1, 0x00123456u);
    EXPECT_EQ(bmp->getPixel32(1, 1), 0xFF123456u);
    bmp->fillRect({0, 0, 1, 1}, 0x10ABCDEFu);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFABCDEFu);
}

TEST(BitmapData, DefaultFillIsOpaqueWhite) {
    auto bmp = BitmapData::create(4, 3);
    EXPECT_EQ(bmp->width(), 4);
    EXPECT_EQ(bmp->height(), 3);
    EXPECT_EQ(bmp->rect(), Rectangle(0, 0, 4, 3));
    EXPECT_EQ(bmp->getPixel32(3, 2), 0xFFFFFFFFu);
}

TEST(BitmapData, OutsideReadsAreZeroAndWritesIgnored) {
    auto bmp = BitmapData::create(3, 2, true, 0xFF112233u);
    struct P { int x, y; };
    // 3 and 2 are the first column and row past a 3x2 bitmap. The INT_MIN and INT_MAX cases need
    // the coordinates checked before an offset is computed from them, because that multiplication
    // could overflow.
    const P outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MIN}, {INT_MAX, 1}};
    uint64_t v0 = bmp->version();
    for (const P& p : outside) {
        EXPECT_EQ(bmp->getPixel32(p.x, p.y), 0u);
        EXPECT_EQ(bmp->getPixel(p.x, p.y), 0u);
        bmp->setPixel32(p.x, p.y, 0xFFFFFFFFu);
        bmp->setPixel(p.x, p.y, 0xFFFFFFu);
    }
    // An ignored write must not look like a change, so the version has to stay the same as well as
    // the pixels.
    EXPECT_EQ(bmp->version(), v0);
    expectPixels(*bmp, std::vector<uint32_t>(6, 0xFF112233u));
}

TEST(BitmapData, SetPixelKeepsAlpha) {
    auto bmp = BitmapData::create(1, 1, true, 0x40000000u);
    // The 0xFF in the top byte of the argument is dropped, and the pixel keeps its own alpha of
    // 0x40.
    bmp->setPixel(0, 0, 0xFFABCDEFu);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0x40ABCDEFu);
}

TEST(BitmapData, UnusableSizesGiveEmptyBitmaps) {
    struct Case { int w, h; };
    // Zero or negative on either side, one past the largest side, and a side far beyond it all end
    // as the same empty bitmap: 0 by 0 with a null data pointer, and never a null BitmapDataPtr,
    // so callers can go on using it.
    const Case cases[] = {{0, 0}, {0, 5}, {5, 0}, {-3, 4}, {BitmapData::kMaxSide + 1, 1}, {1, INT_MAX}};
    for (const Case& c : cases) {
        auto bmp = BitmapData::create(c.w, c.h);
        EXPECT_FALSE(bmp->valid()) << c.w << "x" << c.h;
        EXPECT_EQ(bmp->width(), 0);
        EXPECT_EQ(bmp->height(), 0);
        EXPECT_EQ(bmp->data(), nullptr);
        bmp->fillRect({0, 0, 10, 10}, 0xFFFFFFFFu);  // harmless
        EXPECT_EQ(bmp->getPixel32(0, 0), 0u);
    }
}

TEST(BitmapData, FillRectReplacesAndClips) {
    struct Case { const char* name; Rectangle r; std::vector<uint32_t> want; };
    const uint32_t o = 0x80102030u, X = 0x00FF00FFu;
    // The rows are 4 pixels wide. The corner case covers x from -2 to 0 and y from -2 to 1, so
    // clipping leaves column 0 of the first two rows. In the fractional case position and size are
    // cut separately: 0.9 becomes 0 and 1.7 becomes 1, giving one column, whereas cutting the
    // right edge 0.9 + 1.7 = 2.6 would give two. A NaN position counts as 0, and a negative width
    // paints nothing rather than being turned round.
    const Case cases[] = {
        {"inside", {1, 1, 2, 1}, {o, o, o, o, o, X, X, o, o, o, o, o}},
        {"over the top-left corner", {-2, -2, 3, 4}, {X, o, o, o, X, o, o, o, o, o, o, o}},
        {"past the bottom-right", {3, 2, 10, 10}, {o, o, o, o, o, o, o, o, o, o, o, X}},
        {"negative width", {2, 0, -2, 3}, {o, o, o, o, o, o, o, o, o, o, o, o}},
        {"fractional is truncated", {0.9, 0.2, 1.7, 1.9}, {X, o, o, o, o, o, o, o, o, o, o, o}},
        {"wholly outside", {5, 5, 2, 2}, {o, o, o, o, o, o, o, o, o, o, o, o}},
        {"NaN", {std::nan(""), 0, 2, 2}, {X, X, o, o, X, X, o, o, o, o, o, o}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = BitmapData::create(4, 3, true, o);
        bmp->fillRect(c.r, X);  // alpha 0 still replaces: fills do not blend
        expectPixels(*bmp, c.want);
    }
}

TEST(BitmapData, CopyPixelsReplacesOrMerges) {
    const uint32_t dst = 0xFF000000u, src = 0x80FFFFFFu;
    auto source = BitmapData::create(1, 1, true, src);
    struct Case { bool merge; uint32_t want; };
    // Without merging, the half-transparent white simply replaces the black. With merging it is
    // laid over opaque black: 255 * 0x80 / 255 gives 0x80 in each colour, and alpha stays at 0xFF.
    const Case cases[] = {{false, src}, {true, 0xFF808080u}};
    for (const Case& c : cases) {
        auto bmp = BitmapData::create(1, 1, true, dst);
        bmp->copyPixels(*source, source->rect(), {0, 0}, nullptr, nullptr, c.merge);
        EXPECT_EQ(bmp->getPixel32(0, 0), c.want) << "merge " << c.merge;
    }
    // Merging onto a fully transparent pixel takes the source as it is.
    auto clear = BitmapData::create(1, 1, true, 0x00FF0000u);
    clear->copyPixels(*source, source->rect(), {0, 0}, nullptr, nullptr, true);
    EXPECT_EQ(clear->getPixel32(0, 0), src);
}

TEST(BitmapData, CopyPixelsClipsToBothBitmaps) {
    auto source = quad2x2(0xFF0000A0u, 0xFF0000A1u, 0xFF0000A2u, 0xFF0000A3u);
    const uint32_t o = 0u;
    struct Case { const char* name; Rectangle sr; Point dp; std::vector<uint32_t> want; };
    // Whatever is cut off on one side must be cut off on the other too, or the image would slide.
    // With the source rectangle starting at -1, the missing column still takes up destination
    // column 0, so 0xA0 lands at x = 1. With the destination at -1, -1, the first row and column
    // are lost and 0xA3 lands at 0, 0.
    const Case cases[] = {
        {"plain", {0, 0, 2, 2}, {1, 0}, {o, 0xFF0000A0u, 0xFF0000A1u, o, 0xFF0000A2u, 0xFF0000A3u, o, o, o}},
        {"negative destination", {0, 0, 2, 2}, {-1, -1}, {0xFF0000A3u, o, o, o, o, o, o, o, o}},
        {"past the destination", {0, 0, 2, 2}, {2, 2}, {o, o, o, o, o, o, o, o, 0xFF0000A0u}},
        {"source rect past the source", {1, 1, 5, 5}, {0, 0}, {0xFF0000A3u, o, o, o, o, o, o, o, o}},
        {"source rect before the source", {-1, 0, 2, 1}, {0, 0}, {o, 0xFF0000A0u, o, o, o, o, o, o, o}},
        {"fractional point truncated", {0, 0, 1, 1}, {1.8, 0.6}, {o, 0xFF0000A0u, o, o, o, o, o, o, o}},
        {"empty source rect", {0, 0, 0, 2}, {0, 0}, {o, o, o, o, o, o, o, o, o}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = BitmapData::create(3, 3, true, 0);
        bmp->copyPixels(*source, c.sr, c.dp);
        expectPixels(*bmp, c.want);
    }
}

TEST(BitmapData, CopyPixelsWithAlphaBitmap) {
    auto source = BitmapData::create(2, 1, true, 0xFF336699u);
    auto mask = BitmapData::create(3, 1, true, 0);
    mask->setPixel32(1, 0, 0x80000000u);
    mask->setPixel32(2, 0, 0xFF000000u);
    auto bmp = BitmapData::create(2, 1, true, 0xFF000000u);
    // Reading of the mask starts at x = 1, so the two destination pixels meet mask alphas 0x80 and
    // 0xFF. If the point were ignored, the first pixel would meet the 0 at x = 0 and come out with
    // alpha 0.
    Point alphaAt(1, 0);
    bmp->copyPixels(*source, source->rect(), {0, 0}, mask.get(), &alphaAt, false);
    // The source alpha is scaled by the mask alpha, 0xFF * 0x80 / 0xFF = 0x80, while the colour
    // stays as it was.
    EXPECT_EQ(bmp->getPixel32(0, 0), 0x80336699u);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF336699u);
}

TEST(BitmapData, CopyPixelsOntoItselfOverlapping) {
    auto bmp = BitmapData::create(4, 1, true, 0);
    for (int x = 0; x < 4; ++x) bmp->setPixel32(x, 0, 0xFF000000u | uint32_t(x + 1));
    // Source and destination overlap by two pixels. A plain loop from left to right would read
    // pixels it had just overwritten and spread the 1 along the row, so the copy must act as if
    // the source had been read in full first.
    bmp->copyPixels(*bmp, {0, 0, 3, 1}, {1, 0});
    expectPixels(*bmp, {0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000003u});
}

TEST(BitmapData, CopyPixelsIntoOpaqueForcesAlpha) {
    auto source = BitmapData::create(1, 1, true, 0x00123456u);
    auto bmp = BitmapData::create(1, 1, false, 0xFF000000u);
    // Merging is off unless asked for. The source has alpha 0, so a merge would leave the black in
    // place; a plain copy takes its colour, and the opaque destination then sets alpha to 0xFF.
    bmp->copyPixels(*source, source->rect(), {0, 0});
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF123456u);
}

TEST(BitmapData, CopyChannel) {
    auto source = BitmapData::create(2, 1, true, 0);
    source->setPixel32(0, 0, 0xFF7F0000u);
    source->setPixel32(1, 0, 0xFF200000u);
    auto bmp = BitmapData::create(2, 1, true, 0xFF00FF00u);
    // The red bytes 0x7F and 0x20 become the alpha, and the other three channels of the
    // destination must survive.
    bmp->copyChannel(*source, source->rect(), {0, 0}, BitmapDataChannel::RED, BitmapDataChannel::ALPHA);
    expectPixels(*bmp, {0x7F00FF00u, 0x2000FF00u});
    // The second copy moves one pixel to x = 1, putting the source alpha 0xFF into blue. It works
    // on the result of the first, so the alpha of 0x20 must still be there.
    bmp->copyChannel(*source, {0, 0, 1, 1}, {1, 0}, BitmapDataChannel::ALPHA, BitmapDataChannel::BLUE);
    expectPixels(*bmp, {0x7F00FF00u, 0x2000FFFFu});
}

TEST(BitmapData, ColorTransformOnlyInsideRect) {
    auto bmp = BitmapData::create(2, 2, true, 0xFF808080u);
    // Four multipliers come first, then four offsets, both in the order red, green, blue, alpha.
    // On 0xFF808080 red becomes 128 * 0.5 = 0x40, blue 128 + 100 = 0xE4, and alpha 127.5, which is
    // cut to 0x7F rather than rounded up. The rectangle runs past the right edge and is clipped to
    // the single pixel at 1, 0.
    ColorTransform ct(0.5, 1, 1, 0.5, 0, 0, 100, 0);
    bmp->colorTransform({1, 0, 5, 1}, ct);
    expectPixels(*bmp, {0xFF808080u, 0x7F4080E4u, 0xFF808080u, 0xFF808080u});
}

// Each blend mode on one known pair of opaque pixels, and the alpha modes on a half-alpha source.
TEST(BitmapData, DrawBlendModes) {
    struct Case { BlendMode mode; uint32_t dst, src, want; };
    const uint32_t d = 0xFF80C040u, s = 0xFF4080FFu;
    // The three channels are picked to reach different branches. ADD gives 0x80 + 0x40 = 0xC0 in
    // red but is capped at 0xFF in green, and SUBTRACT stops at 0 in blue. OVERLAY chooses its
    // formula by the destination, HARDLIGHT by the source: for blue, OVERLAY doubles the product,
    // 2 * 0x40 * 0xFF / 0xFF = 0x80, while HARDLIGHT screens and gives 0xFF. ERASE and ALPHA
    // change only the alpha, so the colour stays readable even at alpha 0.
    const Case cases[] = {
        {BlendMode::NORMAL, d, s, 0xFF4080FFu},
        {BlendMode::LAYER, d, s, 0xFF4080FFu},
        {BlendMode::ADD, d, s, 0xFFC0FFFFu},
        {BlendMode::SUBTRACT, d, s, 0xFF404000u},
        {BlendMode::MULTIPLY, d, s, 0xFF206040u},
        {BlendMode::SCREEN, d, s, 0xFFA0E0FFu},
        {BlendMode::LIGHTEN, d, s, 0xFF80C0FFu},
        {BlendMode::DARKEN, d, s, 0xFF408040u},
        {BlendMode::DIFFERENCE, d, s, 0xFF4040BFu},
        {BlendMode::INVERT, d, s, 0xFF7F3FBFu},
        {BlendMode::OVERLAY, d, s, 0xFF41C080u},
        {BlendMode::HARDLIGHT, d, s, 0xFF40C0FFu},
        {BlendMode::ERASE, d, s, 0x0080C040u},
        {BlendMode::ALPHA, d, 0x80000000u, 0x8080C040u},
        {BlendMode::ERASE, d, 0x80000000u, 0x7F80C040u},
        {BlendMode::NORMAL, 0xFF000000u, 0x80FFFFFFu, 0xFF808080u},
        // Where the destination is empty the source shows as it is.
        {BlendMode::MULTIPLY, 0x00000000u, 0x80336699u, 0x80336699u},
        {BlendMode::ADD, 0x00000000u, 0x80336699u, 0x80336699u},
    };
    for (const Case& c : cases) {
        auto src = BitmapData::create(1, 1, true, c.src);
        auto bmp = BitmapData::create(1, 1, true, c.dst);
        bmp->draw(*src, nullptr, nullptr, c.mode);
        EXPECT_EQ(bmp->getPixel32(0, 0), c.want) << blendModeName(c.mode) << " dst " << std::hex << c.dst;
        // The general (transformed) path must agree with the copy path.
        auto again = BitmapData::create(2, 2, true, c.dst);
        // Doubling the 1x1 source covers the whole 2x2 target, so the pixel at 1, 1 must come out
        // as in the unscaled draw.
        Matrix m(2, 0, 0, 2, 0, 0);
        again->draw(*src, &m, nullptr, c.mode);
        EXPECT_EQ(again->getPixel32(1, 1), c.want) << blendModeName(c.mode) << " scaled";
    }
}

TEST(BitmapData, DrawScaleNearest) {
    auto src = quad2x2(0xFF0000A0u, 0xFF0000A1u, 0xFF0000A2u, 0xFF0000A3u);
    auto bmp = BitmapData::create(4, 4, true, 0);
    Matrix m;
    m.scale(2, 2);
    bmp->draw(*src, &m);
    const uint32_t A = 0xFF0000A0u, B = 0xFF0000A1u, C = 0xFF0000A2u, D = 0xFF0000A3u;
    // A destination pixel takes the source pixel under its centre, mapped back through the matrix.
    // Column 1 maps to 1.5 / 2 = 0.75, source column 0, and column 2 to 2.5 / 2 = 1.25, source
    // column 1.
    expectPixels(*bmp, {A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D});
}

TEST(BitmapData, DrawRotateAndTranslate) {
    const uint32_t A = 0xFF0000A0u, B = 0xFF0000A1u, C = 0xFF0000A2u, D = 0xFF0000A3u, o = 0;
    auto src = quad2x2(A, B, C, D);
    struct Case { const char* name; Matrix m; std::vector<uint32_t> want; };
    // Turning about the origin moves the image to negative x, so the later translation brings it
    // back into view. The centre of A, 0.5, 0.5, turns to -0.5, 0.5 and shifts to 1.5, 0.5, which
    // is column 1 of the top row. Swapping the two calls would give a different placement.
    Matrix quarter;
    quarter.rotate(std::numbers::pi / 2);
    quarter.translate(2, 0);
    Matrix half;
    half.rotate(std::numbers::pi);
    half.translate(3, 2);
    const Case cases[] = {
        {"quarter turn", quarter, {C, A, o, D, B, o}},
        {"half turn", half, {o, D, C, o, B, A}},
        {"whole-pixel shift", Matrix(1, 0, 0, 1, 1, 0), {o, A, B, o, C, D}},
        {"fractional shift rounds to centres", Matrix(1, 0, 0, 1, 0.6, 0), {o, A, B, o, C, D}},
        {"flip", Matrix(-1, 0, 0, 1, 3, 0), {o, B, A, o, D, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = BitmapData::create(3, 2, true, 0);
        bmp->draw(*src, &c.m);
        expectPixels(*bmp, c.want);
    }
}

TEST(BitmapData, DrawHonoursClip) {
    auto src = BitmapData::create(4, 4, true, 0xFFFF0000u);
    struct Case { const char* name; Rectangle clip; int painted; };
    // The counts are the pixels of the 4x4 target left inside the clip: the second case keeps rows
    // 2 and 3, hence 8. An empty clip paints nothing, unlike a null clip pointer, which sets no
    // limit.
    const Case cases[] = {
        {"inner", {1, 1, 2, 2}, 4},
        {"past edges", {-5, 2, 20, 20}, 8},
        {"empty", {1, 1, 0, 3}, 0},
        {"outside", {10, 10, 3, 3}, 0},
    };
    for (const Case& c : cases) {
        auto bmp = BitmapData::create(4, 4, true, 0);
        Matrix m;
        bmp->draw(*src, &m, nullptr, BlendMode::NORMAL, &c.clip);
        int painted = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                bool in = bmp->getPixel32(x, y) != 0;
                painted += in;
                if (in) {
                    // The count alone would accept the right number of pixels in the wrong place,
                    // so each painted pixel must also have its centre inside the clip.
                    EXPECT_TRUE(c.clip.contains(x + 0.5, y + 0.5)) << c.name << " " << x << "," << y;
                }
            }
        EXPECT_EQ(painted, c.painted) << c.name;
        // Rotated draws take the general path; the clip must hold there too.
        auto rot = BitmapData::create(4, 4, true, 0);
        Matrix r;
        // A half turn followed by a shift of 4, 4 maps the square onto itself, so the counts for
        // the unrotated draw apply unchanged.
        r.rotate(std::numbers::pi);
        r.translate(4, 4);
        rot->draw(*src, &r, nullptr, BlendMode::NORMAL, &c.clip);
        int rotPainted = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) rotPainted += rot->getPixel32(x, y) != 0;
        EXPECT_EQ(rotPainted, c.painted) << c.name << " rotated";
    }
}

TEST(BitmapData, DrawSmoothingInterpolates) {
    auto src = BitmapData::create(2, 1, true, 0xFF000000u);
    src->setPixel32(1, 0, 0xFFFFFFFFu);
    Matrix m(4, 0, 0, 1, 0, 0);
    auto nearest = BitmapData::create(8, 1, true, 0);
    nearest->draw(*src, &m, nullptr, BlendMode::NORMAL, nullptr, false);
    auto smooth = BitmapData::create(8, 1, true, 0);
    smooth->draw(*src, &m, nullptr, BlendMode::NORMAL, nullptr, true);
    EXPECT_EQ(nearest->getPixel32(3, 0), 0xFF000000u);
    EXPECT_EQ(nearest->getPixel32(4, 0), 0xFFFFFFFFu);
    // The outermost pixels map to places beyond the centres of the end source pixels. They must
    // repeat the end colour at full alpha, not fade into the empty space outside.
    EXPECT_EQ(smooth->getPixel32(0, 0), 0xFF000000u);
    EXPECT_EQ(smooth->getPixel32(7, 0), 0xFFFFFFFFu);
    // The centre of pixel 3 maps back to 3.5 / 4 = 0.875, which is 0.375 past the centre of the
    // first source pixel at 0.5. 255 * 3 / 8 is about 96, or 0x60; one step either way is allowed
    // for rounding.
    EXPECT_LE(channelDiff(smooth->getPixel32(3, 0), 0xFF606060u), 1);  // 3/8 of the way
    EXPECT_LE(channelDiff(smooth->getPixel32(4, 0), 0xFF9F9F9Fu), 1);  // 5/8
}

TEST(BitmapData, SmoothingDoesNotDarkenTransparentNeighbours) {
    // A transparent black pixel next to opaque red: mixing straight colour would give dark red.
    auto src = BitmapData::create(2, 1, true, 0x00000000u);
    src->setPixel32(1, 0, 0xFFFF0000u);
    Matrix m(4, 0, 0, 1, 0, 0);
    auto bmp = BitmapData::create(8, 1, true, 0);
    bmp->draw(*src, &m, nullptr, BlendMode::NORMAL, nullptr, true);
    uint32_t mid = bmp->getPixel32(3, 0);
    EXPECT_GT(pixel::alpha(mid), 0u);
    // The transparent neighbour may lower the alpha of the mix but must add nothing to its colour,
    // so each sample has to be weighted by its alpha. The red must come out exact, with no
    // tolerance.
    EXPECT_EQ(mid & 0xFFFFFFu, 0xFF0000u) << std::hex << mid;
}

TEST(BitmapData, DrawAppliesColorTransform) {
    auto src = BitmapData::create(1, 1, true, 0xFFFFFFFFu);
    auto bmp = BitmapData::create(1, 1, true, 0);
    // White gives red 127.5, cut to 0x7F, green unchanged at 0xFF, and blue 255 * 0 + 16 = 0x10.
    ColorTransform ct(0.5, 1, 0, 1, 0, 0, 16, 0);
    bmp->draw(*src, nullptr, &ct);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF7FFF10u);
}

TEST(BitmapData, DrawOntoItself) {
    auto bmp = BitmapData::create(3, 1, true, 0);
    bmp->setPixel32(0, 0, 0xFF0000A0u);
    bmp->setPixel32(1, 0, 0xFF0000A1u);
    Matrix m(1, 0, 0, 1, 1, 0);
    // Drawing one pixel to the right within the same bitmap needs the old pixels throughout. Drawn
    // in place from left to right, 0xA0 would be read again after being written and would also
    // fill the last pixel.
    bmp->draw(*bmp, &m);
    expectPixels(*bmp, {0xFF0000A0u, 0xFF0000A0u, 0xFF0000A1u});
}

TEST(BitmapData, SingularMatrixDrawsNothing) {
    auto src = BitmapData::create(2, 2, true, 0xFFFFFFFFu);
    auto bmp = BitmapData::create(2, 2, true, 0);
    // The first two have a determinant of 0 and cannot be inverted. The last has a determinant of
    // 1 but an infinite shift, so testing the determinant alone is not enough: the translation
    // must be finite too.
    const Matrix ms[] = {Matrix(0, 0, 0, 0, 0, 0), Matrix(1, 1, 1, 1, 0, 0),
                         Matrix(std::nan(""), 0, 0, 1, 0, 0), Matrix(1, 0, 0, 1, INFINITY, 0)};
    for (const Matrix& m : ms) bmp->draw(*src, &m);
    expectPixels(*bmp, {0, 0, 0, 0});
}

TEST(BitmapData, CloneIsIndependent) {
    auto bmp = BitmapData::create(2, 1, false, 0xFF010203u);
    auto copy = bmp->clone();
    EXPECT_FALSE(copy->transparent());
    EXPECT_EQ(copy->getPixel32(1, 0), 0xFF010203u);
    copy->setPixel32(1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF010203u);
}

// Each way of writing: a clone and its source share pixels until then, and the write reaches only
// the bitmap written, whichever of the two it is, also when it reads the bitmap it shares with.
TEST(BitmapData, ClonesShareUntilEitherIsWritten) {
    using Write = std::function<void(BitmapData& written, const BitmapData& partner)>;
    const auto other = BitmapData::create(3, 2, true, 0xFF00FF00u);
    const uint32_t premultiplied[] = {0x80400000u, 0xFF0000FFu};
    const Matrix shift(1, 0, 0, 1, 1, 0);
    const std::pair<const char*, Write> writes[] = {
        {"setPixel", [](BitmapData& b, const BitmapData&) { b.setPixel(1, 1, 0x123456u); }},
        {"setPixel32", [](BitmapData& b, const BitmapData&) { b.setPixel32(2, 0, 0x80123456u); }},
        {"fillRect", [](BitmapData& b, const BitmapData&) { b.fillRect({1, 0, 2, 2}, 0x80FF0000u); }},
        {"copyPixels", [&](BitmapData& b, const BitmapData&) { b.copyPixels(*other, {0, 0, 2, 2}, {1, 0}); }},
        {"copyPixels from the partner", [](BitmapData& b, const BitmapData& p) { b.copyPixels(p, {0, 0, 2, 2}, {1, 0}); }},
        {"copyChannel", [&](BitmapData& b, const BitmapData&) {
             b.copyChannel(*other, other->rect(), {0, 0}, BitmapDataChannel::GREEN, BitmapDataChannel::RED);
         }},
        {"colorTransform", [](BitmapData& b, const BitmapData&) { b.colorTransform(b.rect(), ColorTransform(1, 1, 1, 1, 16)); }},
        {"scroll", [](BitmapData& b, const BitmapData&) { b.scroll(1, 0); }},
        {"floodFill", [](BitmapData& b, const BitmapData&) { b.floodFill(0, 0, 0xFFFFFFFFu); }},
        {"draw", [&](BitmapData& b, const BitmapData&) { b.draw(*other, &shift); }},
        {"draw the partner", [&](BitmapData& b, const BitmapData& p) { b.draw(p, &shift, nullptr, BlendMode::ADD); }},
        {"compositePremultiplied", [&](BitmapData& b, const BitmapData&) { b.compositePremultiplied(premultiplied, 2, 1, 8, 1, 1); }},
        {"setPixels", [](BitmapData& b, const BitmapData&) { b.setPixels({0, 1, 1, 1}, {0xFF, 1, 2, 3}); }},
        {"setVector", [](BitmapData& b, const BitmapData&) { b.setVector({1, 1, 2, 1}, {7u, 8u}); }},
        {"mutableData", [](BitmapData& b, const BitmapData&) {
             // Index 4 is x = 1, y = 1, counting row after row at 3 pixels each. The write goes
             // through a bare pointer, so the caller reports it with markChanged.
             b.mutableData()[4] = 0xFF0000FFu;
             b.markChanged();
         }},
    };
    // All six values differ, so a moved or overwritten pixel shows up, and the flood fill from 0,
    // 0 stops after one pixel. One alpha is below 0xFF so that blending has something partly
    // transparent to work on.
    const std::vector<uint32_t> start = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0x80000004u, 0xFF000005u, 0xFF000006u};
    // Builds a separate bitmap on each call. Cloning one prepared bitmap instead would bring in
    // the very sharing that the reference result has to be free of.
    auto fresh = [&] {
        auto b = BitmapData::create(3, 2, true, 0);
        b->setVector(b->rect(), start);
        return b;
    };
    for (const auto& [name, write] : writes) {
        // What the write does to a bitmap that shares with nothing.
        auto alone = fresh();
        // The temporary partner lives until the end of this statement, long enough for writes that
        // read from it. It holds the same pixels as the partner used below, so both runs must give
        // the same result.
        write(*alone, *fresh());
        const std::vector<uint32_t> want = alone->getVector(alone->rect());
        // A write that changed nothing would make the comparisons below pass without proving
        // anything.
        ASSERT_NE(want, start) << name << " writes nothing";
        for (bool toClone : {true, false}) {
            SCOPED_TRACE(std::string(name) + (toClone ? " on the clone" : " on the source"));
            auto source = fresh();
            auto clone = source->clone();
            EXPECT_EQ(clone->data(), source->data()) << "shared until written";
            BitmapData& written = toClone ? *clone : *source;
            BitmapData& kept = toClone ? *source : *clone;
            const uint64_t version = written.version();
            // Four things must hold afterwards: the version has grown, the two no longer point at
            // the same pixels, the written one matches the unshared run, and the other still has
            // its starting pixels. For the writes that read their partner, the old pixels must
            // stay readable while the written bitmap gets its own.
            write(written, kept);
            EXPECT_GT(written.version(), version);
            EXPECT_NE(written.data(), kept.data());
            EXPECT_EQ(written.getVector(written.rect()), want);
            EXPECT_EQ(kept.getVector(kept.rect()), start);
        }
    }
}

// Fills of every kind of value (one repeated byte or not) over runs shorter and longer than the
// first run a fill copies from, in whole rows and in parts of rows.
TEST(BitmapData, FillsReachEveryPixelOfTheirRectAndNoOther) {
    const uint32_t values[] = {0u, 0xFFFFFFFFu, 0x01010101u, 0x80123456u, 0x00FF00FFu};
    // 15, 16 and 17 lie on both sides of a power of two, 33 is just past its double, and 1 is the
    // shortest possible row.
    const int widths[] = {1, 15, 16, 17, 33, 100};
    const uint32_t before = 0xFFA0B0C0u;
    for (uint32_t v : values)
        for (int w : widths) {
            SCOPED_TRACE("value " + std::to_string(v) + ", width " + std::to_string(w));
            auto made = BitmapData::create(w, 3, true, v);
            expectPixels(*made, std::vector<uint32_t>(std::size_t(w) * 3, v));
            auto opaque = BitmapData::create(w, 2, false, v);
            expectPixels(*opaque, std::vector<uint32_t>(std::size_t(w) * 2, v | 0xFF000000u));
            // The first rectangle covers whole rows 1 and 2, the second part of rows 0 and 1. For
            // width 33 the second starts at 11 and is 33 - 11 - 8 = 14 wide, leaving untouched
            // pixels on both sides; for width 1 it is still 1 wide, so it is never empty.
            const Rectangle rects[] = {{0, 1, double(w), 2}, {double(w / 3), 0, double(w - w / 3 - w / 4), 2}};
            for (const Rectangle& r : rects) {
                auto bmp = BitmapData::create(w, 3, true, before);
                bmp->fillRect(r, v);
                std::vector<uint32_t> want(std::size_t(w) * 3, before);
                for (int y = int(r.y); y < int(r.y + r.height); ++y)
                    for (int x = int(r.x); x < int(r.x + r.width); ++x) want[std::size_t(y) * w + x] = v;
                expectPixels(*bmp, want);
            }
        }
}

namespace {
// The hook is handed only the bitmap, so its calls are counted here; the test sets this to 0
// before use.
int gReleased = 0;
void countRelease(BitmapData& b) {
    ++gReleased;
    // The pointer must still be set when the hook runs, since the hook has no other way to find
    // what it should release.
    EXPECT_NE(b.rendererData, nullptr);
}
} // namespace

TEST(BitmapData, DisposedStaysSafe) {
    BitmapData::setRendererReleaseHook(countRelease);
    gReleased = 0;
    // The pointer is only compared and passed along, never read through, so the address of any
    // local variable will do.
    int texture = 0;
    auto bmp = BitmapData::create(4, 4, true, 0xFFFFFFFFu);
    auto other = BitmapData::create(4, 4, true, 0xFF000000u);
    bmp->rendererData = &texture;
    uint64_t before = bmp->version();
    bmp->dispose();
    EXPECT_GT(bmp->version(), before);
    EXPECT_EQ(gReleased, 1);
    EXPECT_EQ(bmp->rendererData, nullptr);
    // The first call cleared rendererData, so a second one has nothing left to release and the
    // count must stay at 1.
    bmp->dispose();
    EXPECT_EQ(gReleased, 1);
    EXPECT_TRUE(bmp->disposed());
    EXPECT_FALSE(bmp->valid());
    EXPECT_EQ(bmp->width(), 0);
    EXPECT_EQ(bmp->height(), 0);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);
    // From here each call meets a bitmap without pixels and must return without touching memory:
    // writes do nothing, reads come back empty, and a clone is just as invalid.
    bmp->setPixel32(0, 0, 1);
    bmp->fillRect({0, 0, 4, 4}, 0xFFFF0000u);
    bmp->copyPixels(*other, other->rect(), {0, 0});
    bmp->draw(*other);
    bmp->colorTransform({0, 0, 4, 4}, ColorTransform(0, 0, 0, 0));
    bmp->floodFill(0, 0, 0);
    bmp->scroll(1, 1);
    EXPECT_TRUE(bmp->getPixels({0, 0, 4, 4}).empty());
    EXPECT_FALSE(bmp->clone()->valid());
    // A disposed source draws nothing into a live bitmap.
    other->draw(*bmp);
    other->copyPixels(*bmp, {0, 0, 4, 4}, {0, 0}, nullptr, nullptr, true);
    expectPixels(*other, std::vector<uint32_t>(16, 0xFF000000u));
    // Destruction releases a texture that was attached later.
    {
        auto tmp = BitmapData::create(1, 1);
        tmp->rendererData = &texture;
    }
    EXPECT_EQ(gReleased, 2);
    // The hook is static and would otherwise stay installed for later tests. Both bitmaps still
    // alive here have a null rendererData, so removing it now loses no release.
    BitmapData::setRendererReleaseHook(nullptr);
}

TEST(BitmapData, VersionCountsChanges) {
    auto bmp = BitmapData::create(2, 2, true, 0);
    uint64_t v = bmp->version();
    bmp->setPixel32(0, 0, 1);
    EXPECT_GT(bmp->version(), v);
    v = bmp->version();
    bmp->fillRect({5, 5, 1, 1}, 1);  // nothing inside: no change
    EXPECT_EQ(bmp->version(), v);
    bmp->fillRect({0, 0, 1, 1}, 2);
    EXPECT_GT(bmp->version(), v);
}

TEST(BitmapData, PixelsBytesAreARGBRowAfterRow) {
    auto bmp = BitmapData::create(3, 2, true, 0);
    bmp->setPixel32(1, 0, 0x11223344u);
    bmp->setPixel32(2, 1, 0xAABBCCDDu);
    // Four pixels at 4 bytes each make 16. The first four bytes belong to x = 1, y = 0 and the
    // last four to x = 2, y = 1, with alpha first whatever the byte order of the machine.
    std::vector<uint8_t> bytes = bmp->getPixels({1, 0, 5, 5});  // clipped to 2x2
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}));

    auto dst = BitmapData::create(2, 2, true, 0xFFFFFFFFu);
    std::size_t pos = 0;
    dst->setPixels(dst->rect(), bytes, &pos);
    EXPECT_EQ(pos, 16u);
    expectPixels(*dst, {0x11223344u, 0, 0, 0xAABBCCDDu});
    // Short input stops early and leaves the rest.
    std::vector<uint8_t> five = {1, 2, 3, 4, 5};
    pos = 0;
    // Five bytes hold one whole pixel. The position moves to 4, past what was used, and the odd
    // byte is left for the caller instead of becoming part of a pixel.
    dst->setPixels(dst->rect(), five, &pos);
    EXPECT_EQ(pos, 4u);
    expectPixels(*dst, {0x01020304u, 0, 0, 0xAABBCCDDu});
}

TEST(BitmapData, VectorRoundTrip) {
    auto bmp = BitmapData::create(3, 3, true, 0);
    std::vector<uint32_t> v = {1, 2, 3, 4};
    bmp->setVector({1, 1, 2, 2}, v);
    EXPECT_EQ(bmp->getVector({1, 1, 2, 2}), v);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);
    EXPECT_EQ(bmp->getPixel32(2, 2), 4u);
}

TEST(BitmapData, FloodFillStopsAtOtherColours) {
    const uint32_t W = 0xFFFFFFFFu, K = 0xFF000000u, R = 0xFFFF0000u;
    auto bmp = BitmapData::create(4, 3, true, W);
    // A wall that leaves the right column as the only way round, plus a near-white pixel.
    bmp->setPixel32(1, 0, K);
    bmp->setPixel32(1, 1, K);
    bmp->setPixel32(1, 2, K);
    bmp->setPixel32(3, 0, 0xFEFFFFFFu);
    // Column 1 is closed from top to bottom, so the white pixels of column 0 are never reached.
    // The pixel with alpha 0xFE stays too: a match must be exact, alpha included.
    bmp->floodFill(2, 2, R);
    expectPixels(*bmp, {W, K, R, 0xFEFFFFFFu, W, K, R, R, W, K, R, R});
}

TEST(BitmapData, ScrollMovesImage) {
    auto bmp = BitmapData::create(3, 2, true, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) bmp->setPixel32(x, y, uint32_t(y * 3 + x + 1));
    bmp->scroll(1, 1);
    // Pixels that nothing moves onto keep their old value instead of being cleared. Here the top
    // row and the 4 stay, while 1 and 2 move down and to the right.
    expectPixels(*bmp, {1, 2, 3, 4, 1, 2});
    // This starts from the result above. Moving left by 2 puts the last pixel of each row into
    // column 0 and leaves the other two as they were.
    bmp->scroll(-2, 0);
    expectPixels(*bmp, {3, 2, 3, 2, 1, 2});
}

TEST(BitmapData, ColorBoundsRect) {
    auto bmp = BitmapData::create(5, 4, true, 0);
    bmp->setPixel32(1, 2, 0xFFFF0000u);
    bmp->setPixel32(3, 1, 0x80FF0000u);
    // The mask keeps only alpha, and false asks for the pixels that do not match 0, that is, all
    // that are not fully transparent. Those at 1, 2 and 3, 1 span columns 1 to 3 and rows 1 to 2,
    // hence a size of 3 by 2.
    EXPECT_EQ(bmp->getColorBoundsRect(0xFF000000u, 0, false), Rectangle(1, 1, 3, 2));
    EXPECT_EQ(bmp->getColorBoundsRect(0xFFFFFFFFu, 0xFFFF0000u, true), Rectangle(1, 2, 1, 1));
    // With no match at all the result is the empty rectangle.
    EXPECT_EQ(bmp->getColorBoundsRect(0xFFFFFFFFu, 0x12345678u, true), Rectangle());
}

TEST(BitmapData, AdoptPixelsChecksSize) {
    auto bmp = BitmapData::create(0, 0);
    bmp->adoptPixels(2, 1, {0x01020304u, 0xFFFFFFFFu});
    EXPECT_EQ(bmp->width(), 2);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0x01020304u);
    // 3 * 3 needs 9 values and only 2 are given. The pixels adopted before are dropped as well, so
    // the bitmap does not fall back to its earlier 2x1 content.
    bmp->adoptPixels(3, 3, {1, 2});  // mismatch: no pixels rather than a bad read later
    EXPECT_FALSE(bmp->valid());
    EXPECT_EQ(bmp->width(), 0);
}

TEST(BitmapData, ExportPremultiplied) {
    auto bmp = BitmapData::create(2, 1, true, 0);
    bmp->setPixel32(0, 0, 0x80FF8000u);
    bmp->setPixel32(1, 0, 0x00FFFFFFu);
    uint32_t out[2];
    bmp->exportPremultiplied(out);
    // Each colour is multiplied by alpha / 255: 0xFF becomes 0x80, and 0x80 becomes 128 * 128 /
    // 255, about 64, or 0x40. With alpha 0 the white of the second pixel vanishes completely.
    EXPECT_EQ(out[0], 0x80804000u);
    EXPECT_EQ(out[1], 0u);
}

TEST(BitmapData, MergeOverPartlyTransparentPixels) {
    // Straight-alpha source-over: alpha = as + ad(1 - as); colour weighted by each side's share.
    auto reference = [](uint32_t d, uint32_t s) {
        double as = pixel::alpha(s) / 255.0, ad = pixel::alpha(d) / 255.0;
        double ao = as + ad * (1 - as);
        auto ch = [&](int shift) {
            double cs = (s >> shift) & 0xFF, cd = (d >> shift) & 0xFF;
            return uint32_t(std::lround((cs * as + cd * ad * (1 - as)) / ao));
        };
        return pixel::pack(uint32_t(std::lround(ao * 255)), ch(16), ch(8), ch(0));
    };
    const uint32_t pairs[][2] = {{0x80FF0000u, 0x800000FFu}, {0x40FFFFFFu, 0xC0000000u}, {0x01FFFFFFu, 0x01000000u},
                                 {0xFE102030u, 0x02FFFFFFu}, {0x7F00FF00u, 0xFFABCDEFu}, {0xFF123456u, 0x7F654321u}};
    for (const auto& p : pairs) {
        auto src = BitmapData::create(1, 1, true, p[1]);
        auto bmp = BitmapData::create(1, 1, true, p[0]);
        bmp->copyPixels(*src, src->rect(), {0, 0}, nullptr, nullptr, true);
        uint32_t got = bmp->getPixel32(0, 0), want = reference(p[0], p[1]);
        // The reference works in double and rounds once at the end, so a merge done in integers
        // may differ by one step in a channel.
        EXPECT_LE(channelDiff(got, want), 1) << std::hex << p[0] << " + " << p[1] << " = " << got << " want " << want;
    }
}
