// Bitmap helpers on small fixtures with exact pixel values, and the scratch bitmap pool.
#include "engine/util/PxBitmapDataPool.h"
#include "engine/util/PxBitmapDataUtil.h"
#include "runtime/Error.h"

#include <gtest/gtest.h>

#include <vector>

using platform::BitmapData;
using platform::BitmapDataPtr;

namespace {

// Opaque pixel whose colour names its own coordinates.
uint32_t at(int x, int y) { return 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | 0x33u; }

// Fills a bitmap so that each pixel holds its own position in red and green. A copied pixel then
// tells where it came from, and a shift by one pixel cannot go unnoticed. The coordinates must
// stay below 256 to fit their channels.
BitmapDataPtr coords(int w, int h) {
    auto b = BitmapData::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->setPixel32(x, y, at(x, y));
    return b;
}

// Makes a bitmap of one colour, transparent unless asked otherwise.
BitmapDataPtr filled(int w, int h, uint32_t argb, bool transparent = true) {
    return BitmapData::create(w, h, transparent, argb);
}

}  // namespace

TEST(BitmapDataUtil, ChannelArithmetic) {
    struct Case { int32_t source, dest, multiplier, merged; };
    // The multiplier counts in 256ths: (source * m + dest * (256 - m)) / 256, cut down. For 200,
    // 100 and 128 this is 38400 / 256 = 150. A multiplier of 255 is not quite full weight, since
    // 255 * 255 / 256 gives 254, and 256 is needed to keep the source exactly.
    for (const Case& c : std::vector<Case>{{200, 100, 128, 150}, {255, 0, 255, 254}, {255, 0, 256, 255},
                                           {0, 255, 0, 255}, {10, 30, 64, 25}}) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(PxBitmapDataUtil::mergeColorComponent(c.source, c.dest, c.multiplier), c.merged);
    }
    struct Diff { int32_t a, b, diff; };
    // The difference wraps within a byte: 10 - 20 = -10 becomes 246, and 0 - 255 becomes 1. The
    // order of the arguments therefore matters.
    for (const Diff& d : std::vector<Diff>{{10, 20, 246}, {20, 10, 10}, {7, 7, 0}, {0, 255, 1}})
        EXPECT_EQ(PxBitmapDataUtil::getDiff(d.a, d.b), d.diff) << d.a << " - " << d.b;
}

TEST(BitmapDataUtil, MergeWeighsEachChannel) {
    auto source = filled(4, 4, 0xFFC864FFu);
    auto dest = filled(4, 4, 0x8000FF01u);
    platform::Rectangle rect(1, 1, 2, 2);
    platform::Point point(0, 0);
    // The weights are given for red, green, blue and alpha in that order. Blue mixes 255 and 1 in
    // halves: 256 / 2 = 128, which is 80 in hex.
    PxBitmapDataUtil::merge(*source, rect, *dest, point, 256, 0, 128, 256);
    // alpha and red from the source, green from the destination, blue the truncated mean.
    EXPECT_EQ(dest->getPixel32(0, 0), 0xFFC8FF80u);
    EXPECT_EQ(dest->getPixel32(1, 1), 0xFFC8FF80u);
    // These two pixels lie just outside the 2 by 2 area at the right and below, and must keep the
    // old colour.
    EXPECT_EQ(dest->getPixel32(2, 0), 0x8000FF01u);
    EXPECT_EQ(dest->getPixel32(0, 2), 0x8000FF01u);
}

TEST(BitmapDataUtil, MergeClipsRectangleAndPointInPlace) {
    struct Case {
        const char* name;
        platform::Rectangle rect;
        platform::Point point;
        platform::Rectangle clippedRect;
        platform::Point clippedPoint;
    };
    // Clipping one side shifts the other by the same amount. A rectangle starting at -5 loses 5
    // columns, so its width goes from 20 to 15 and the point moves to 5. A point at -3 moves the
    // rectangle to x = 3 and leaves 7 columns. In the last row 0.5 becomes 1, 2.4 becomes 2 and
    // 1.5 becomes 2.
    const std::vector<Case> cases = {
        {"source left of the bitmap", {-5, 0, 20, 10}, {0, 0}, {0, 0, 15, 10}, {5, 0}},
        {"destination left of the bitmap", {0, 0, 10, 10}, {-3, 0}, {3, 0, 7, 10}, {0, 0}},
        {"past the source's bottom right", {15, 5, 10, 10}, {0, 0}, {15, 5, 5, 5}, {0, 0}},
        {"fractions round to nearest", {0.5, 0, 2.4, 1}, {1.5, 0}, {1, 0, 2, 1}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = coords(20, 10);
        auto dest = filled(30, 10, 0xFF000000u);
        // Merge writes the clipped values back into its arguments, so the table entries are copied
        // first. Callers that need their rectangle later have to do the same.
        platform::Rectangle rect = c.rect;
        platform::Point point = c.point;
        PxBitmapDataUtil::merge(*source, rect, *dest, point, 256, 256, 256, 256);
        EXPECT_EQ(rect, c.clippedRect);
        EXPECT_EQ(point, c.clippedPoint);
        // With full weights the area is an exact copy, and nothing else changes.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 30; ++x) {
                // Position inside the copied area, counted from the clipped point. Adding it to
                // the clipped rectangle's corner gives the source pixel expected here.
                const int i = x - int(point.x), j = y - int(point.y);
                const bool inside = i >= 0 && j >= 0 && i < rect.width && j < rect.height;
                const uint32_t want = inside ? at(int(rect.x) + i, int(rect.y) + j) : 0xFF000000u;
                ASSERT_EQ(dest->getPixel32(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(BitmapDataUtil, MergeWithNothingToCopyWritesNothing) {
    struct Case { const char* name; platform::Rectangle rect; platform::Point point; };
    // Each row leaves an area with no width. The first starts at x = 8 in a bitmap 8 wide, and the
    // fourth loses its 4 columns to the point at -4.
    const std::vector<Case> cases = {
        {"point past the destination", {0, 0, 4, 4}, {8, 0}},
        {"rectangle left of the source", {-10, 0, 10, 4}, {0, 0}},
        {"rectangle past the source", {4, 0, 2, 2}, {0, 0}},
        {"clipped away by a negative point", {0, 0, 4, 4}, {-4, 0}},
        {"empty rectangle", {0, 0, 0, 4}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = filled(4, 4, 0xFFFFFFFFu);
        auto dest = filled(8, 8, 0xFF010203u);
        platform::Rectangle rect = c.rect;
        platform::Point point = c.point;
        PxBitmapDataUtil::merge(*source, rect, *dest, point, 256, 256, 256, 256);
        // The whole destination is scanned, since a wrong clip could write somewhere far from the
        // asked point.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(dest->getPixel32(x, y), 0xFF010203u);
    }
}

TEST(BitmapDataUtil, CompareSizesAndDifferences) {
    auto a = filled(10, 10, 0xFF102030u);
    // The result is either a number or a bitmap. Equal pictures give 0, different sizes give a
    // code, and equal sizes with different pixels give a difference image. std::get throws if the
    // other kind comes back.
    EXPECT_EQ(std::get<int32_t>(PxBitmapDataUtil::compare(*a, *a)), 0);
    EXPECT_EQ(std::get<int32_t>(PxBitmapDataUtil::compare(*a, *filled(10, 10, 0xFF102030u))), 0);
    EXPECT_EQ(std::get<int32_t>(PxBitmapDataUtil::compare(*a, *filled(12, 10, 0))), PxBitmapDataUtil::kDifferentWidth);
    EXPECT_EQ(std::get<int32_t>(PxBitmapDataUtil::compare(*a, *filled(10, 12, 0))), PxBitmapDataUtil::kDifferentHeight);
    // Width is reported before height.
    EXPECT_EQ(std::get<int32_t>(PxBitmapDataUtil::compare(*a, *filled(9, 9, 0))), PxBitmapDataUtil::kDifferentWidth);

    auto b = filled(10, 10, 0xFF102030u);
    b->setPixel32(3, 4, 0xFF201040u);   // colour differs
    b->setPixel32(7, 1, 0x32102030u);   // only alpha differs: 255 against 50
    auto c = filled(10, 10, 0xFF102030u);
    c->setPixel32(7, 1, 0xC8102030u);
    auto alphaOnly = filled(10, 10, 0x32102030u);

    const auto diff = std::get<BitmapDataPtr>(PxBitmapDataUtil::compare(*a, *b));
    // Each colour channel is a wrapped difference, first picture minus second: 10 - 20 gives F0,
    // 20 - 10 gives 10 and 30 - 40 gives F0, in hex. Alpha is set to full.
    EXPECT_EQ(diff->getPixel32(3, 4), 0xFFF010F0u);
    // When the colours match and just alpha differs, the pixel is white and the alpha difference
    // goes into its alpha: 255 - 50 = 205, or CD in hex.
    EXPECT_EQ(diff->getPixel32(7, 1), 0xCDFFFFFFu);
    // Equal pixels stay fully transparent in the difference image.
    EXPECT_EQ(diff->getPixel32(0, 0), 0u);
    const auto alphaDiff = std::get<BitmapDataPtr>(PxBitmapDataUtil::compare(*c, *alphaOnly));
    EXPECT_EQ(alphaDiff->getPixel32(7, 1), 0x96FFFFFFu);   // 200 against 50
}

TEST(BitmapDataUtil, ReplaceColorResults) {
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    struct Case {
        const char* name;
        bool fetch;
        bool withRed;
        bool hasList;
        size_t points;
    };
    // The result is without a list in one case, when nothing matched and no points were asked for.
    // A match without fetching still gives a list, but an empty one, so the list's presence tells
    // a caller that something was replaced.
    for (const Case& c : std::vector<Case>{{"no match, no fetch", false, false, false, 0},
                                           {"no match, fetch", true, false, true, 0},
                                           {"match, no fetch", false, true, true, 0},
                                           {"match, fetch", true, true, true, 2}}) {
        SCOPED_TRACE(c.name);
        auto b = filled(4, 4, blue);
        if (c.withRed) {
            b->setPixel32(3, 0, red);
            b->setPixel32(1, 2, red);
        }
        const auto found = PxBitmapDataUtil::replaceColor(*b, red, 0u, c.fetch);
        ASSERT_EQ(found.has_value(), c.hasList);
        if (found) EXPECT_EQ(found->size(), c.points);
        // The replacement happens whether or not points are fetched.
        EXPECT_EQ(b->getPixel32(3, 0), c.withRed ? 0u : blue);
    }
}

TEST(BitmapDataUtil, ReplaceColorScansRowsInsideRectAndBitmap) {
    const uint32_t grey = 0xFF808080u;
    struct Case {
        const char* name;
        double x, y, w, h;
        int x0, y0, x1, y1;   // replaced area, exclusive end
    };
    // The second row is cut at the bitmap's edge of 10. The third runs from -2 for 4 columns and
    // from -1 for 3 rows, so it covers 0 and 1 on both axes. In the last, 1.9 is cut to 1 for
    // position and width, unlike merge, which rounds.
    for (const Case& c : std::vector<Case>{{"inner square", 2, 2, 3, 3, 2, 2, 5, 5},
                                           {"reaches past the edge", 8, 7, 5, 5, 8, 7, 10, 10},
                                           {"starts before the bitmap", -2, -1, 4, 3, 0, 0, 2, 2},
                                           {"fractions truncated", 1.9, 0, 1.9, 1, 1, 0, 2, 1}}) {
        SCOPED_TRACE(c.name);
        auto b = filled(10, 10, grey);
        const auto found = PxBitmapDataUtil::replaceColor(*b, grey, 0u, true, PxRect::get(c.x, c.y, c.w, c.h));
        ASSERT_TRUE(found);
        // The expected points are built row by row and compared as a sequence, so the scan order
        // is part of the check.
        std::vector<std::pair<int, int>> want;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) want.emplace_back(x, y);
        std::vector<std::pair<int, int>> got;
        for (const PxPointPtr& p : *found) got.emplace_back(int(p->x), int(p->y));
        EXPECT_EQ(got, want);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(b->getPixel32(x, y), inside ? 0u : grey) << x << "," << y;
            }
    }
}

TEST(BitmapDataUtil, AddSpacesAndBordersRepeatsTileEdges) {
    auto sheet = coords(32, 16);
    // Two 16-pixel tiles each gain a border pixel on both sides, and a gap of 2 lies between them:
    // 18 + 2 + 18 = 38 wide. The height is one bordered tile, 16 + 2 = 18.
    auto out = PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(16, 16), PxPoint::get(2, 2),
                                                     PxPoint::get(1, 1));
    ASSERT_EQ(out->width(), 38);
    ASSERT_EQ(out->height(), 18);
    // Tiles at (1, 1) and (21, 1).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(out->getPixel32(1 + x, 1 + y), at(x, y));
            ASSERT_EQ(out->getPixel32(21 + x, 1 + y), at(16 + x, y));
        }
    for (int y = 0; y < 18; ++y) {
        SCOPED_TRACE(y);
        // The clamp covers the corners too. At x = 0 and y = 0 the expected pixel is the tile's
        // own corner.
        const int row = std::clamp(y - 1, 0, 15);   // rows 0 and 17 repeat rows 1 and 16
        EXPECT_EQ(out->getPixel32(0, y), at(0, row));
        EXPECT_EQ(out->getPixel32(17, y), at(15, row));
        // Columns 18 and 19 are the gap between the two borders and stay transparent.
        EXPECT_EQ(out->getPixel32(18, y), 0u);
        EXPECT_EQ(out->getPixel32(19, y), 0u);
        EXPECT_EQ(out->getPixel32(20, y), at(16, row));
        EXPECT_EQ(out->getPixel32(37, y), at(31, row));
    }
}

TEST(BitmapDataUtil, AddSpacesAndBordersRegionAndRemainder) {
    auto sheet = coords(20, 12);
    // Region 10 wide cut into 4-pixel tiles: two tiles and a 2-pixel remainder at the right.
    auto out = PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(4, 4), nullptr, nullptr,
                                                     PxRect::get(5, 2, 10, 8));
    ASSERT_EQ(out->width(), 10);
    ASSERT_EQ(out->height(), 8);
    EXPECT_EQ(out->getPixel32(0, 0), at(5, 2));
    // The last pixel of the second tile comes from the region's corner plus 7: (5 + 7, 2 + 7) =
    // (12, 9).
    EXPECT_EQ(out->getPixel32(7, 7), at(12, 9));
    EXPECT_EQ(out->getPixel32(8, 0), 0u);
    EXPECT_EQ(out->getPixel32(9, 7), 0u);
}

TEST(BitmapDataUtil, AddSpacesAndBordersRefusesBadLayouts) {
    auto sheet = coords(8, 8);
    EXPECT_THROW(PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(0, 4)), rt::Error);
    EXPECT_THROW(PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(4, -1)), rt::Error);
    EXPECT_THROW(PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(4, 4), PxPoint::get(-1, 0)), rt::Error);
    EXPECT_THROW(PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(4, 4), nullptr, PxPoint::get(0, -2)),
                 rt::Error);
    // The layout is valid but far too large. Eight one-pixel tiles with 5000 border pixels on both
    // sides would need 8 * 10001 = 80008 columns.
    EXPECT_THROW(PxBitmapDataUtil::addSpacesAndBorders(*sheet, PxPoint::get(1, 1), nullptr, PxPoint::get(5000, 0)),
                 rt::Error);
    // No tile size is given here, and the region has no width to take one from.
    EXPECT_THROW(PxBitmapDataUtil::addSpacesAndBorders(*sheet, nullptr, nullptr, nullptr, PxRect::get(0, 0, 0, 8)),
                 rt::Error);
    EXPECT_THROW(PxBitmapDataUtil::copyBorderPixels(*sheet, 0, 4, 0, 0, 1, 1, 2, 2), rt::Error);
}

TEST(BitmapDataUtil, GenerateRotationsLayout) {
    struct Case { int frames; bool autoBuffer; int width, height; };
    auto brush = filled(20, 10, 0xFFFF0000u);
    // A cell is a square with the brush's longer side, 20 pixels, or 30 with the buffer on.
    // Sixteen frames make 4 by 4 cells, so 80 or 120 pixels a side. Ten frames need 4 columns and
    // 3 rows with two cells spare, and three fit in a single row, 60 by 20.
    for (const Case& c : std::vector<Case>{{16, false, 80, 80}, {16, true, 120, 120}, {10, false, 80, 60},
                                           {1, false, 20, 20}, {3, false, 60, 20}}) {
        SCOPED_TRACE(c.frames);
        auto sheet = PxBitmapDataUtil::generateRotations(*brush, c.frames, false, c.autoBuffer);
        EXPECT_EQ(sheet->width(), c.width);
        EXPECT_EQ(sheet->height(), c.height);
    }
    EXPECT_THROW(PxBitmapDataUtil::generateRotations(*brush, 0), rt::Error);
    EXPECT_THROW(PxBitmapDataUtil::generateRotations(*brush, -3), rt::Error);
    // A frame count this large is refused with an error and not tried as an allocation.
    EXPECT_THROW(PxBitmapDataUtil::generateRotations(*brush, 1 << 30), rt::Error);
}

TEST(BitmapDataUtil, GenerateRotationsTurnsEachCell) {
    // Four frames: 2 x 2 cells of 20 pixels, a quarter turn apart, each centred in its cell.
    auto brush = filled(20, 10, 0xFFFF0000u);
    auto sheet = PxBitmapDataUtil::generateRotations(*brush, 4);
    ASSERT_EQ(sheet->width(), 40);
    ASSERT_EQ(sheet->height(), 40);
    // The 20 by 10 brush centred in a 20-pixel cell covers rows 5 to 14 when it lies flat. So (10,
    // 2) is empty and (10, 7) is red. Turned upright in the next cell it covers columns 25 to 34,
    // which leaves (22, 10) empty.
    struct Probe { int x, y; bool red; };
    for (const Probe& p : std::vector<Probe>{
             {10, 2, false}, {10, 7, true}, {1, 12, true},      // 0 degrees: wide
             {30, 2, true}, {22, 10, false}, {30, 17, true},    // 90 degrees: tall
             {10, 27, true}, {10, 22, false},                   // 180 degrees: wide again
             {30, 22, true}, {22, 30, false}}) {                // 270 degrees: tall
        EXPECT_EQ(sheet->getPixel32(p.x, p.y), p.red ? 0xFFFF0000u : 0u) << p.x << "," << p.y;
    }
}

TEST(BitmapDataUtil, MemorySize) {
    // Four bytes for each pixel: 100 * 50 * 4 = 20000.
    EXPECT_EQ(PxBitmapDataUtil::getMemorySize(*filled(100, 50, 0)), 20000.0);
}

// ---- pool ----

class BitmapPool : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The pool is static and outlives a test, so it is emptied and given room for 8 before and
    // after each one. The eviction tests count on that number.
    static void reset() {
        PxBitmapDataPool::clear();
        PxBitmapDataPool::set_maxLength(8);
    }
};

TEST_F(BitmapPool, NewBitmapWhenNothingFits) {
    auto b = PxBitmapDataPool::get(6, 5);
    ASSERT_EQ(b->width(), 6);
    ASSERT_EQ(b->height(), 5);
    // Without a colour a new bitmap is white. Asking does not add it to the pool, so the length
    // stays 0 until someone puts it back.
    EXPECT_EQ(b->getPixel32(5, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 0);
    EXPECT_EQ(PxBitmapDataPool::get(2, 2, true, 0x11223344u)->getPixel32(1, 1), 0x11223344u);
}

TEST_F(BitmapPool, ReusesNewestFittingBitmap) {
    auto small = filled(32, 32, 0);
    auto big = filled(64, 64, 0);
    PxBitmapDataPool::put(small);
    PxBitmapDataPool::put(big);
    // The last argument asks for the exact size. Neither stored bitmap is 20 by 20, so a new one
    // is made and both stay in the pool.
    auto exact = PxBitmapDataPool::get(20, 20, true, std::nullopt, true);
    EXPECT_NE(exact, small);
    EXPECT_NE(exact, big);
    EXPECT_EQ(exact->width(), 20);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 2);

    // The search runs from the newest and takes the first bitmap that is large enough, not the
    // closest in size. The 64-pixel one was put last and goes out first, so the caller may get
    // more pixels than asked for.
    EXPECT_EQ(PxBitmapDataPool::get(20, 20), big);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 1);
    EXPECT_EQ(PxBitmapDataPool::get(20, 20), small);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 0);
    EXPECT_EQ(PxBitmapDataPool::newest(), nullptr);
    EXPECT_EQ(PxBitmapDataPool::oldest(), nullptr);
    // Taking a bitmap hands it over usable. Disposal belongs to eviction and clearing.
    EXPECT_FALSE(big->disposed());
}

TEST_F(BitmapPool, TakesFromTheMiddleOfTheList) {
    auto a = filled(8, 8, 0), tall = filled(8, 40, 0), c = filled(8, 8, 0);
    for (const auto& b : {a, tall, c}) PxBitmapDataPool::put(b);
    // The newest is only 8 high and is passed over. The match is then unlinked from between its
    // neighbours, and the following gets prove that both ends and the link between them still
    // hold.
    EXPECT_EQ(PxBitmapDataPool::get(4, 30), tall);
    EXPECT_EQ(PxBitmapDataPool::newest(), c);
    EXPECT_EQ(PxBitmapDataPool::oldest(), a);
    EXPECT_EQ(PxBitmapDataPool::get(1, 1), c);
    EXPECT_EQ(PxBitmapDataPool::get(1, 1), a);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 0);
}

TEST_F(BitmapPool, TransparencyMustMatch) {
    auto opaque = filled(64, 64, 0xFF000000u, false);
    PxBitmapDataPool::put(opaque);
    // The bitmap is large enough, so the transparency flag alone keeps it from being handed out.
    EXPECT_NE(PxBitmapDataPool::get(10, 10, true), opaque);
    EXPECT_EQ(PxBitmapDataPool::get(10, 10, false), opaque);
}

TEST_F(BitmapPool, FillTouchesOnlyTheAskedCorner) {
    auto b = filled(64, 64, 0xFF112233u);
    PxBitmapDataPool::put(b);
    // The returned bitmap keeps its 64 by 64 size. The colour fills columns and rows 0 to 9, and
    // the rest still holds old pixels that a caller must not read as cleared.
    ASSERT_EQ(PxBitmapDataPool::get(10, 10, true, 0u), b);
    EXPECT_EQ(b->getPixel32(9, 9), 0u);
    EXPECT_EQ(b->getPixel32(10, 9), 0xFF112233u);
    EXPECT_EQ(b->getPixel32(9, 10), 0xFF112233u);

    PxBitmapDataPool::put(b);
    ASSERT_EQ(PxBitmapDataPool::get(4, 4), b);   // no colour: old pixels stay
    EXPECT_EQ(b->getPixel32(0, 0), 0u);
}

TEST_F(BitmapPool, FullPoolDisposesOldest) {
    std::vector<BitmapDataPtr> put;
    // Nine puts into a pool of eight: the ninth pushes out the first, which is disposed and not
    // just forgotten.
    for (int i = 0; i < 9; ++i) {
        put.push_back(filled(4, 4, 0));
        PxBitmapDataPool::put(put.back());
    }
    EXPECT_EQ(PxBitmapDataPool::get_length(), 8);
    EXPECT_TRUE(put[0]->disposed());
    for (int i = 1; i < 9; ++i) EXPECT_FALSE(put[i]->disposed()) << i;
    EXPECT_EQ(PxBitmapDataPool::oldest(), put[1]);
    EXPECT_EQ(PxBitmapDataPool::newest(), put[8]);

    // The new limit trims the pool to put[8] at once. The next put then replaces the pool's single
    // entry, so that one bitmap is both newest and oldest.
    PxBitmapDataPool::set_maxLength(1);
    auto last = filled(4, 4, 0);
    PxBitmapDataPool::put(last);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 1);
    EXPECT_TRUE(put[8]->disposed());
    EXPECT_EQ(PxBitmapDataPool::newest(), last);
    EXPECT_EQ(PxBitmapDataPool::oldest(), last);
}

TEST_F(BitmapPool, LoweringTheMaximumTrimsOldest) {
    std::vector<BitmapDataPtr> put;
    for (int i = 0; i < 8; ++i) {
        put.push_back(filled(4, 4, 0));
        PxBitmapDataPool::put(put.back());
    }
    EXPECT_EQ(PxBitmapDataPool::set_maxLength(3), 3);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 3);
    // Going from 8 to 3 disposes the five oldest, numbers 0 to 4, and number 5 becomes the oldest
    // left.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(put[i]->disposed(), i < 5) << i;
    EXPECT_EQ(PxBitmapDataPool::oldest(), put[5]);
    // Raising the limit makes room but disposes nothing and brings nothing back.
    PxBitmapDataPool::set_maxLength(8);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 3);
    EXPECT_FALSE(put[5]->disposed());
}

TEST_F(BitmapPool, ClearDisposesAndEmpties) {
    PxBitmapDataPool::clear();   // empty: nothing happens
    auto b = filled(16, 16, 0);
    PxBitmapDataPool::put(b);
    PxBitmapDataPool::clear();
    // Clearing disposes what the pool holds, so a reference kept after put may point to a dead
    // bitmap.
    EXPECT_TRUE(b->disposed());
    EXPECT_EQ(PxBitmapDataPool::get_length(), 0);
    auto fresh = PxBitmapDataPool::get(4, 4);
    EXPECT_NE(fresh, b);
    EXPECT_FALSE(fresh->disposed());
}

TEST_F(BitmapPool, RefusesDoublePutAndKeepsNothingWithoutRoom) {
    auto b = filled(16, 16, 0);
    PxBitmapDataPool::put(b);
    // Storing the same bitmap twice would let two callers receive it and draw over each other, so
    // the second put is ignored, as is null.
    PxBitmapDataPool::put(b);
    PxBitmapDataPool::put(nullptr);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 1);
    EXPECT_EQ(PxBitmapDataPool::get(1, 1), b);
    EXPECT_NE(PxBitmapDataPool::get(1, 1), b);   // handed out once only

    PxBitmapDataPool::set_maxLength(0);
    // With room for nothing, put still takes ownership and disposes the bitmap at once. A caller
    // must treat it as gone after put, whatever the limit.
    PxBitmapDataPool::put(b);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 0);
    EXPECT_TRUE(b->disposed());
}

TEST_F(BitmapPool, MaximumByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxBitmapDataPool");
    ASSERT_NE(cls, nullptr);
    for (int i = 0; i < 4; ++i) PxBitmapDataPool::put(filled(2, 2, 0));
    // The class itself is wrapped here, so the name refers to a static property. The write has to
    // run the setter, which trims the four stored bitmaps to two.
    rt::Dynamic(cls).setField("maxLength", 2);
    EXPECT_EQ(PxBitmapDataPool::get_maxLength(), 2);
    EXPECT_EQ(PxBitmapDataPool::get_length(), 2);
    EXPECT_EQ(rt::Dynamic(cls).field("length").toNumber(), 2.0);
}
