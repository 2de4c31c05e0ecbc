// Gradients: fill parameters, bitmaps (bands, rotation, interpolation), sprites and overlays.
#include "tests/engine/GfxTestSupport.h"

#include "engine/PxSprite.h"
#include "engine/util/PxGradient.h"
#include "runtime/Error.h"

#include <cmath>

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// The mask drops the channels above the wanted one: kRed >> 16 is 0xFFFF, and & 0xFF leaves 255.
// alpha needs no mask, since shifting an unsigned 32-bit value by 24 leaves just the top byte.
int red(uint32_t c) { return int((c >> 16) & 0xFF); }
int green(uint32_t c) { return int((c >> 8) & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }
int alpha(uint32_t c) { return int(c >> 24); }

// TEST_F takes the suite name from the fixture type, so this empty subclass names the suite
// Gradient and keeps the set-up of GfxTest.
struct Gradient : gfxtest::GfxTest {};

}  // namespace

TEST_F(Gradient, FillRecordRatiosAndAlphas) {
    struct Case { size_t colors; std::vector<int32_t> ratio; };
    // The step between ratios is 255 / (colors - 1) cut to a whole number, and the last entry is
    // 255 outright. With 5 colours the step is 63 (from 63.75), which gives 0, 63, 126, 189 and
    // then 255, not 252. One colour or none still gives the pair 0, 255.
    for (const Case& c : std::vector<Case>{{2, {0, 255}},
                                           {3, {0, 127, 255}},
                                           {4, {0, 85, 170, 255}},
                                           {5, {0, 63, 126, 189, 255}},
                                           {7, {0, 42, 84, 126, 168, 210, 255}},
                                           {1, {0, 255}},
                                           {0, {0, 255}}}) {
        SCOPED_TRACE(c.colors);
        const PxGradient::Colors colors(c.colors, kBlack);
        EXPECT_EQ(PxGradient::createGradientMatrix(10, 10, colors).ratio, c.ratio);
    }
    // Alpha is the top byte divided by 255, so 0x80 becomes 128 / 255, about 0.502. Fully opaque
    // and fully clear must come out exactly, hence the plain equality for those two.
    const auto record = PxGradient::createGradientMatrix(100, 50, {0xFF000000u, 0x80FFFFFFu, 0x00123456u});
    ASSERT_EQ(record.alpha.size(), 3u);
    EXPECT_EQ(record.alpha[0], 1.0);
    EXPECT_DOUBLE_EQ(record.alpha[1], 128.0 / 255.0);
    EXPECT_EQ(record.alpha[2], 0.0);
}

TEST_F(Gradient, FillBoxRunsAlongTheRotation) {
    // The chunk divides the height of the gradient box: for 100 x 50 and chunk 2 the ramp ends at
    // y = 25. Rotation 90 runs down the middle at x = 50, rotation 0 runs across at y = 25.
    struct Case { int32_t rotation, chunk; platform::Point start, end; };
    // The gradient square's left and right ends land on the box's edges.
    for (const Case& c : std::vector<Case>{{90, 1, {50, 0}, {50, 50}},
                                           {0, 1, {0, 25}, {100, 25}},
                                           {90, 2, {50, 0}, {50, 25}}}) {
        SCOPED_TRACE(c.rotation);
        const auto record = PxGradient::createGradientMatrix(100, 50, {kBlack, kWhite}, c.chunk, c.rotation);
        const platform::Point s = record.matrix.transformPoint({-platform::kGradientSquare / 2, 0});
        const platform::Point e = record.matrix.transformPoint({platform::kGradientSquare / 2, 0});
        EXPECT_NEAR(s.x, c.start.x, 1e-9);
        EXPECT_NEAR(s.y, c.start.y, 1e-9);
        EXPECT_NEAR(e.x, c.end.x, 1e-9);
        EXPECT_NEAR(e.y, c.end.y, 1e-9);
    }
}

TEST_F(Gradient, BitmapSizes) {
    struct Case { int32_t w, h, wantW, wantH; };
    // A side below 1 is raised to 1, so -4 x 3 becomes 1 x 3, while 16 x 10 is kept as asked.
    for (const Case& c : std::vector<Case>{{10, 0, 10, 1}, {0, 0, 1, 1}, {16, 10, 16, 10}, {-4, 3, 1, 3}}) {
        const auto data = PxGradient::createGradientBitmapData(c.w, c.h, {kBlack, kWhite});
        EXPECT_EQ(data->width(), c.wantW);
        EXPECT_EQ(data->height(), c.wantH);
        EXPECT_TRUE(data->transparent());
    }
}

TEST_F(Gradient, ColumnRunsFromFirstToLastColour) {
    const auto column = PxGradient::createGradientArray(1, 100, {kRed, kBlue});
    ASSERT_EQ(column.size(), 100u);
    // Over 100 rows a channel moves about 2.55 levels per row, so the end rows may sit slightly
    // off the pure colours. The bounds leave 10 levels for that.
    EXPECT_GE(red(column.front()), 245);
    EXPECT_LE(blue(column.front()), 10);
    EXPECT_LE(red(column.back()), 10);
    EXPECT_GE(blue(column.back()), 245);
    // The ends alone would not show a ramp that turns back halfway. Equal neighbours pass, because
    // rounding can repeat a level.
    for (size_t i = 1; i < column.size(); ++i) {
        ASSERT_LE(red(column[i]), red(column[i - 1])) << i;
        ASSERT_GE(blue(column[i]), blue(column[i - 1])) << i;
        ASSERT_EQ(alpha(column[i]), 255) << i;
    }
}

TEST_F(Gradient, RotationZeroRunsLeftToRight) {
    // Chunk 1 keeps the full height and rotation 0 turns the ramp sideways, so x picks the colour
    // and y must not matter.
    const auto data = PxGradient::createGradientBitmapData(100, 3, {kRed, kBlue}, 1, 0);
    EXPECT_GE(red(data->getPixel32(0, 1)), 245);
    EXPECT_GE(blue(data->getPixel32(99, 1)), 245);
    EXPECT_EQ(data->getPixel32(50, 0), data->getPixel32(50, 2));   // constant down a column
}

TEST_F(Gradient, AlphasFollowTheColours) {
    const auto column = PxGradient::createGradientArray(1, 50, {0x00FF0000u, 0xFFFF0000u});
    EXPECT_LE(alpha(column.front()), 10);
    EXPECT_GE(alpha(column.back()), 245);
    // Row 25 has its centre at 25.5 of 50 rows, so its alpha should be near 0.51 * 255 = 130.
    EXPECT_NEAR(alpha(column[25]), 130, 12);
}

TEST_F(Gradient, ChunksMakeBandsAndFillTheRemainder) {
    // Height 10 holds two whole bands of 4 rows, 0 to 3 and 4 to 7. Rows 8 and 9 are left over and
    // take the last colour.
    const auto data = PxGradient::createGradientBitmapData(16, 10, {kBlack, kWhite}, 4);
    ASSERT_EQ(data->height(), 10);
    for (int y = 0; y < 10; ++y) {
        SCOPED_TRACE(y);
        // Maps a row to the first row of its band, so row 6 is compared with row 4 and row 9 with
        // row 8.
        const int bandStart = y < 4 ? 0 : (y < 8 ? 4 : 8);
        EXPECT_EQ(data->getPixel32(7, y), data->getPixel32(7, bandStart));
        EXPECT_EQ(data->getPixel32(0, y), data->getPixel32(15, y));
    }
    EXPECT_LT(red(data->getPixel32(0, 0)), red(data->getPixel32(0, 4)));
    EXPECT_EQ(data->getPixel32(3, 8), kWhite);
    EXPECT_EQ(data->getPixel32(3, 9), kWhite);

    // A chunk taller than the bitmap leaves no band: all of it is the last colour.
    const auto tall = PxGradient::createGradientBitmapData(4, 3, {kBlack, kBlue}, 5);
    // A chunk of 5 does not fit once into 3 rows, so the fill for left-over rows covers the whole
    // height. Two opposite corners are sampled.
    EXPECT_EQ(tall->getPixel32(0, 0), kBlue);
    EXPECT_EQ(tall->getPixel32(3, 2), kBlue);
    // Chunk sizes below 1 count as 1.
    const auto zero = PxGradient::createGradientBitmapData(4, 20, {kBlack, kWhite}, 0);
    EXPECT_NE(zero->getPixel32(0, 0), zero->getPixel32(0, 19));
}

TEST_F(Gradient, LinearLightBlendIsBrighterInTheMiddle) {
    // The last argument picks the blend: true mixes the stored sRGB values, false mixes in linear
    // light. With 101 rows the centre of row 50 lies at 50.5 / 101 = 0.5, the exact midpoint.
    const auto plain = PxGradient::createGradientArray(1, 101, {kBlack, kWhite}, 1, 90, true);
    const auto linear = PxGradient::createGradientArray(1, 101, {kBlack, kWhite}, 1, 90, false);
    EXPECT_NEAR(red(plain[50]), 128, 8);
    EXPECT_NEAR(red(linear[50]), 188, 10);   // linear 0.5 is sRGB 0.735
    // The blend mode changes the path between the colours but not the colours at the ends.
    for (const auto* column : {&plain, &linear}) {
        EXPECT_LE(red(column->front()), 10);
        EXPECT_GE(red(column->back()), 245);
    }
}

TEST_F(Gradient, SpriteShowsTheGradient) {
    const auto sprite = PxGradient::createGradientPxSprite(16, 10, {kRed, kBlue});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->x, 0);
    EXPECT_EQ(sprite->y, 0);
    EXPECT_EQ(sprite->get_width(), 16);
    EXPECT_EQ(sprite->get_height(), 10);
    const auto pixels = sprite->get_pixels();
    ASSERT_TRUE(pixels);
    // The bitmap factory gets the same size and colours, so the sprite has to show the same rows.
    // One column is enough for a ramp that runs downwards.
    const auto want = PxGradient::createGradientBitmapData(16, 10, {kRed, kBlue});
    for (int y = 0; y < 10; ++y) ASSERT_EQ(pixels->getPixel32(5, y), want->getPixel32(5, y)) << y;
}

TEST_F(Gradient, OverlayOnBitmapStaysInsideAndBlends) {
    auto dest = platform::BitmapData::create(10, 10, true, 0xFF00FF00u);
    // Two equal colours make a flat fill, so covered pixels can be compared exactly without
    // working out a ramp.
    PxGradient::overlayGradientOnBitmapData(*dest, 50, 4, {kRed, kRed}, 3, 2);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The overlay is 50 wide from x = 3 and is cut at the right edge of the bitmap. Its 4
            // rows from y = 2 cover rows 2 to 5.
            const bool covered = x >= 3 && y >= 2 && y < 6;
            ASSERT_EQ(dest->getPixel32(x, y), covered ? kRed : 0xFF00FF00u) << x << "," << y;
        }

    auto under = platform::BitmapData::create(4, 4, true, 0xFF00FF00u);
    PxGradient::overlayGradientOnBitmapData(*under, 4, 4, {0x80FF0000u, 0x80FF0000u});
    const uint32_t mixed = under->getPixel32(1, 1);
    // Red with alpha 128 over opaque green gives red 128 and leaves green 255 - 128 = 127, and the
    // result stays opaque. The tolerance of 3 allows for rounding in the blend.
    EXPECT_NEAR(red(mixed), 128, 3);
    EXPECT_NEAR(green(mixed), 127, 3);
    EXPECT_EQ(alpha(mixed), 255);
}

TEST_F(Gradient, OverlayOnSpriteStampsItsGraphic) {
    auto dest = std::make_shared<PxSprite>();
    dest->makeGraphic(8, 8, int32_t(kBlue), true);
    PxGradient::overlayGradientOnPxSprite(dest, 20, 4, {kRed, kRed}, 0, 2);
    // The overlay is drawn into the bitmap of the sprite's graphic, so the result is read there
    // and not from a rendered copy.
    const auto& bitmap = dest->graphic->bitmap;
    for (int y = 0; y < 8; ++y) {
        SCOPED_TRACE(y);
        const uint32_t want = (y >= 2 && y < 6) ? kRed : kBlue;
        EXPECT_EQ(bitmap->getPixel32(0, y), want);
        EXPECT_EQ(bitmap->getPixel32(7, y), want);
    }
    auto bare = std::make_shared<PxSprite>();
    // With no graphic there is no bitmap to draw into, and the call must throw instead of quietly
    // doing nothing.
    bare->set_graphic(nullptr);
    EXPECT_THROW(PxGradient::overlayGradientOnPxSprite(bare, 4, 4, {kRed, kRed}), rt::Error);
}

TEST_F(Gradient, ColumnByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxGradient");
    ASSERT_NE(cls, nullptr);
    // Opaque colours do not fit a positive int32_t. The cast keeps the bits, so they travel as
    // negative numbers.
    const rt::Array colors = rt::makeArray({rt::Dynamic(int32_t(kRed)), rt::Dynamic(int32_t(kBlue))});
    // Width 1 and height 8 give 8 entries. Just three arguments are passed, so the call by name
    // has to supply the defaults for the rest.
    const rt::Dynamic column = rt::Dynamic(cls).field("createGradientArray").call(1, 8, colors);
    ASSERT_TRUE(column.isArray());
    EXPECT_EQ(column.asArray()->size(), 8u);
}
