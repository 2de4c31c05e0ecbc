/*
 * Checks pixel-level overlap, camera walls and tile blocks on small bitmaps made in the tests, so
 * that each expected value can be worked out by hand. The fixture's helpers make one-coloured
 * sprites, paint single pixels and count the pixels that aren't fully transparent; most tests then
 * run a table of cases through the engine. Two pieces of shared state need care: the scaled-sprite
 * test counts what lies in the bitmap pool and so empties it before and after, and the wall test
 * saves the world bounds before overwriting them. The tile block tests build their sheets in
 * memory and look at the size and pixels of the block after loading.
 */
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/tile/PxTileblock.h"
#include "engine/util/PxBitmapDataPool.h"
#include "engine/util/PxCollision.h"
#include "platform/display/BitmapData.h"
#include "tests/engine/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CollisionTest : gfxtest::GfxTest {
    // A sprite with its own w x h picture of one colour at (x, y).
    PxSpritePtr solid(double x, double y, int w, int h, uint32_t colour = 0xFFFF0000) {
        auto s = std::make_shared<PxSprite>(x, y);
        // The last argument asks for a picture of the sprite's own. `paint` writes straight into
        // it, which would otherwise also change other sprites of the same size and colour.
        s->makeGraphic(w, h, int32_t(colour), true);
        return s;
    }
    static void paint(const PxSpritePtr& s, int x, int y, uint32_t argb) {
        s->get_pixels()->setPixel32(x, y, argb);
        // The pixels were changed without the sprite's knowledge. The flag tells it that its
        // picture has to be refreshed before use.
        s->dirty = true;
    }
    static int countOpaque(const platform::BitmapData& b) {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) n += (b.getPixel32(x, y) >> 24) != 0;
        return n;
    }
};

// ---- pixel-perfect overlap ----

TEST_F(CollisionTest, PixelPerfectCheckOnSmallFixtures) {
    struct Case {
        const char* name;
        // A function rather than a ready pair, so that sprites are built only when their case runs
        // and no case sees pixels painted by another.
        std::function<std::pair<PxSpritePtr, PxSpritePtr>()> make;
        int32_t tolerance;
        bool expected;
    };
    // The tolerance is an inclusive lower limit on alpha: 0x80 passes at 0x80 and fails at 0x81.
    // At 0 even transparent pixels pass, so the answer rests on the overlap alone, which must hold
    // at least one whole pixel; the sprite at x 7.5 shares only half a column and misses.
    const std::vector<Case> cases = {
        {"opaque overlap", [&] { return std::pair{solid(0, 0, 8, 8), solid(4, 4, 8, 8)}; }, 1, true},
        {"bounds only touch", [&] { return std::pair{solid(0, 0, 8, 8), solid(8, 0, 8, 8)}; }, 0, false},
        {"half a pixel of overlap", [&] { return std::pair{solid(0, 0, 8, 8), solid(7.5, 0, 8, 8)}; }, 0, false},
        {"transparent over opaque", [&] { return std::pair{solid(0, 0, 8, 8, 0), solid(2, 2, 8, 8)}; }, 1, false},
        {"tolerance 0 takes any whole-pixel overlap",
         [&] { return std::pair{solid(0, 0, 8, 8, 0), solid(2, 2, 8, 8, 0)}; }, 0, true},
        {"alpha below the tolerance",
         [&] { return std::pair{solid(0, 0, 4, 4, 0x80FFFFFF), solid(0, 0, 4, 4)}; }, 0x81, false},
        {"alpha at the tolerance", [&] { return std::pair{solid(0, 0, 4, 4, 0x80FFFFFF), solid(0, 0, 4, 4)}; }, 0x80,
         true},
        {"only an odd pixel hits",
         [&] {
             auto a = solid(0, 0, 3, 3, 0);
             // The single opaque pixel has index 1 of the nine, so a scan that looked only at even
             // positions would miss it.
             paint(a, 1, 0, 0xFF00FF00);
             return std::pair{a, solid(0, 0, 3, 3)};
         },
         1, true},
        {"only the last pixel of an odd overlap hits",
         [&] {
             auto a = solid(0, 0, 3, 3, 0);
             // This is index 8, the last of nine. A scan that works in pairs and drops the
             // remainder would miss it.
             paint(a, 2, 2, 0xFF00FF00);
             return std::pair{a, solid(0, 0, 3, 3)};
         },
         1, true},
        {"opaque pixels that sit apart on screen",
         [&] {
             // The sprites share only screen columns 2 and 3. Each gets one opaque pixel outside
             // that strip, so the bounds overlap but nothing meets.
             auto a = solid(0, 0, 4, 4, 0);
             auto b = solid(2, 0, 4, 4, 0);
             paint(a, 0, 0, 0xFF0000FF);  // screen (0, 0): outside b
             paint(b, 3, 3, 0xFF0000FF);  // screen (5, 3): outside a
             return std::pair{a, b};
         },
         1, false},
        {"opaque pixels that meet on screen",
         [&] {
             auto a = solid(0, 0, 4, 4, 0);
             auto b = solid(2, 1, 4, 4, 0);
             paint(a, 3, 2, 0xFF0000FF);  // screen (3, 2)
             paint(b, 1, 1, 0xFF0000FF);  // screen (3, 2)
             return std::pair{a, b};
         },
         1, true},
    };
    for (const Case& c : cases) {
        auto [a, b] = c.make();
        EXPECT_EQ(PxCollision::pixelPerfectCheck(a, b, c.tolerance), c.expected) << c.name;
        // The answer must not depend on which sprite comes first.
        EXPECT_EQ(PxCollision::pixelPerfectCheck(b, a, c.tolerance), c.expected) << c.name << " (swapped)";
    }
}

TEST_F(CollisionTest, ScaledSpritesAreComparedAsDrawn) {
    // Emptied first, so the count of 2 further down covers just the bitmaps used by this test's
    // scaled comparison.
    PxBitmapDataPool::clear();
    auto a = solid(16, 0, 4, 4);
    auto b = solid(20, 0, 4, 4);
    EXPECT_FALSE(PxCollision::pixelPerfectCheck(a, b)) << "unscaled, the boxes only touch";
    // Scaled 2 about its centre, b covers x 18..26 on screen.
    b->scale->set(2, 2);
    // Sprite a covers x 16 to 20, so the enlarged b now overlaps it by two columns.
    EXPECT_TRUE(PxCollision::pixelPerfectCheck(a, b));
    EXPECT_EQ(PxBitmapDataPool::get_length(), 2) << "both re-rendered bitmaps go back to the pool";
    // A 3 x 9 bar opaque only in its top row; a quarter turn about its centre brings that row to
    // the right end (screen column 35), while both dots stay inside the turned bounds.
    auto bar = solid(30, 0, 3, 9, 0);
    for (int x = 0; x < 3; ++x) paint(bar, x, 0, 0xFFFFFFFF);
    EXPECT_TRUE(PxCollision::pixelPerfectCheck(bar, solid(30, 0, 2, 2)));
    bar->set_angle(90);
    // The bar's centre is (31.5, 4.5), so turned it covers x 27 to 36 and y 3 to 6. This dot
    // covers columns 34 and 35 and meets the opaque one; the dot at x 27 lies over transparent
    // pixels only.
    EXPECT_TRUE(PxCollision::pixelPerfectCheck(bar, solid(34, 4, 2, 2)));
    EXPECT_FALSE(PxCollision::pixelPerfectCheck(bar, solid(27, 4, 2, 2)));
    PxBitmapDataPool::clear();
}

TEST_F(CollisionTest, PointCheckReadsTheUnscaledFrame) {
    auto s = solid(10, 10, 4, 4);
    paint(s, 1, 1, 0x80FFFFFF);
    struct Case {
        int32_t x, y, tolerance;
        bool expected;
    };
    // The sprite stands at (10, 10), so screen point (11, 11) reads frame pixel (1, 1), the one
    // painted with alpha 0x80. At (14, 10) there is no frame pixel and the alpha reads as 0, which
    // passes a tolerance of 0 but not 1.
    const std::vector<Case> cases = {
        {10, 10, 255, true}, {11, 11, 0x80, true}, {11, 11, 0x81, false}, {9, 10, 0, false},
        {14, 10, 1, false},  // the right edge passes the bounds test but lies outside the frame
        {14, 10, 0, true},   {10, 15, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PxCollision::pixelPerfectPointCheck(c.x, c.y, s, c.tolerance), c.expected)
            << c.x << "," << c.y << " tolerance " << c.tolerance;

    // Half alpha: 255 becomes about 127, counted once (twice would give 63).
    s->set_alpha(0.5);
    EXPECT_TRUE(PxCollision::pixelPerfectPointCheck(12, 12, s, 127));
    // 128 is left untested because 255 * 0.5 is 127.5 and either rounding would be acceptable.
    EXPECT_FALSE(PxCollision::pixelPerfectPointCheck(12, 12, s, 129));
    s->set_alpha(1);
    EXPECT_TRUE(PxCollision::pixelPerfectPointCheck(12, 12, s, 255));
    s->scale->set(3, 3);
    // Drawn at scale 3 about its centre (12, 12) the sprite would cover 6 to 18, so (16, 16) lies
    // on the picture but outside the unscaled frame of 10 to 14.
    EXPECT_FALSE(PxCollision::pixelPerfectPointCheck(16, 16, s, 0)) << "scale is ignored";
}

// ---- camera walls ----

TEST_F(CollisionTest, CameraWallsOutsideAndInside) {
    auto camera = std::make_shared<PxCamera>(0, 0, 640, 480, 1);
    struct Case {
        bool outside;
        std::vector<std::vector<double>> walls;  // left, right, top, bottom: x, y, w, h
        std::vector<double> world;
    };
    // The walls are 10 thick. Outside, they widen the world by 10 on each side, to 660 x 500 from
    // (-10, -10); inside, the world stays at the camera's 640 x 480.
    const std::vector<Case> cases = {
        {true,
         {{-10, 10, 10, 460}, {640, 10, 10, 460}, {-10, -10, 660, 10}, {-10, 480, 660, 10}},
         {-10, -10, 660, 500}},
        {false, {{0, 10, 10, 460}, {630, 10, 10, 460}, {0, 0, 640, 10}, {0, 470, 640, 10}}, {0, 0, 640, 480}},
    };
    if (!PxG::worldBounds) PxG::worldBounds = PxRect::get();
    const PxRect& live = *PxG::worldBounds;
    // The numbers are copied because `live` refers to the very object that the loop overwrites.
    const std::vector<double> savedBounds = {live.x, live.y, live.width, live.height};
    for (const Case& c : cases) {
        // These values match no expected world, so bounds that were changed without being asked
        // for can't go unnoticed.
        PxG::worldBounds->set(1, 2, 3, 4);
        auto group = PxCollision::createCameraWall(camera, c.outside, 10, false);
        // Asserted because the loop below reads members 0 to 3.
        ASSERT_EQ(group->length, 4);
        for (int i = 0; i < 4; ++i) {
            auto wall = std::dynamic_pointer_cast<PxTileblock>(group->memberAt(i));
            ASSERT_TRUE(wall) << i;
            const auto& w = c.walls[size_t(i)];
            EXPECT_EQ((std::vector<double>{wall->x, wall->y, wall->get_width(), wall->get_height()}), w)
                << (c.outside ? "outside " : "inside ") << i;
            EXPECT_TRUE(wall->immovable);
            EXPECT_FALSE(wall->moves);
            EXPECT_FALSE(wall->active);
            EXPECT_EQ(countOpaque(*wall->get_pixels()), 0) << "an unloaded block is transparent";
        }
        EXPECT_TRUE(PxG::worldBounds->equals(PxRect::weak(1, 2, 3, 4))) << "bounds kept unless asked";
        PxCollision::createCameraWall(camera, c.outside, 10, true);
        const PxRect& b = *PxG::worldBounds;
        EXPECT_EQ((std::vector<double>{b.x, b.y, b.width, b.height}), c.world);
    }
    PxG::worldBounds->set(savedBounds[0], savedBounds[1], savedBounds[2], savedBounds[3]);
}

// ---- tile blocks ----

// A sheet of w x 16 made of 16 x 16 tiles: the first opaque red, the rest transparent.
platform::BitmapDataPtr sheet(int tiles) {
    // The sheet starts fully transparent, so every tile after the first stays empty unless a test
    // paints it.
    auto b = platform::BitmapData::create(16 * tiles, 16, true, 0);
    b->fillRect(platform::Rectangle(0, 0, 16, 16), 0xFFFF0000);
    return b;
}

TEST_F(CollisionTest, TileblockGrowsToWholeTiles) {
    struct Case {
        int w, h;
        int expectedW, expectedH;
    };
    // Sizes round up to whole tiles: 100 / 16 is 6.25, so seven tiles make 112, and 17 needs two
    // tiles, 32. An exact fit such as 64 stays as it is.
    for (const Case& c : std::vector<Case>{{100, 32, 112, 32}, {64, 32, 64, 32}, {10, 17, 16, 32}}) {
        auto block = std::make_shared<PxTileblock>(0, 0, c.w, c.h);
        block->loadTiles(sheet(1), 16, 16, 0);
        EXPECT_EQ(block->get_width(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(block->get_height(), c.expectedH) << c.w << "x" << c.h;
        const auto pixels = block->get_pixels();
        ASSERT_EQ(pixels->width(), c.expectedW);
        // With no empties every cell holds the red tile.
        EXPECT_EQ(countOpaque(*pixels), c.expectedW * c.expectedH) << c.w << "x" << c.h;
    }
}

TEST_F(CollisionTest, TileblockRedrawClearsTheOldPicture) {
    auto block = std::make_shared<PxTileblock>(0, 0, 64, 32);
    block->get_pixels()->fillRect(platform::Rectangle(0, 0, 64, 32), 0xFF00FF00);
    // The second tile of this sheet is transparent. Stamped without a clear, it would let the old
    // green show through.
    block->loadTiles(sheet(2), 16, 16, 0);
    const auto pixels = block->get_pixels();
    int green = 0, cellsFilled = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) green += pixels->getPixel32(x, y) == 0xFF00FF00;
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 4; ++cx) {
            // Five pixels into the cell samples the inside of its tile. Either tile may have been
            // chosen, so both red and transparent are accepted.
            const uint32_t p = pixels->getPixel32(cx * 16 + 5, cy * 16 + 5);
            EXPECT_TRUE(p == 0xFFFF0000 || p == 0) << cx << "," << cy;
            cellsFilled += p != 0;
        }
    EXPECT_EQ(green, 0);
    EXPECT_EQ(block->get_width(), 64);
}

TEST_F(CollisionTest, TileblockSheetsWithoutSizesAndBadSources) {
    auto wide = platform::BitmapData::create(48, 16, true, 0xFFFFFFFF);
    auto tall = platform::BitmapData::create(16, 48, true, 0xFFFFFFFF);
    for (const auto& source : {wide, tall}) {
        auto block = std::make_shared<PxTileblock>(0, 0, 32, 32);
        // No tile size is given, so the shorter side of the sheet sets a square frame. Both 48 x
        // 16 and 16 x 48 then hold three frames of 16 x 16.
        block->loadTiles(source);
        ASSERT_TRUE(block->tileSprite);
        EXPECT_EQ(block->tileSprite->numFrames, 3);
        EXPECT_EQ(block->tileSprite->get_width(), 16);
        EXPECT_EQ(block->tileSprite->get_height(), 16);
    }
    // Neither an empty asset nor a path without a picture may leave a tile sprite behind; the
    // block stays transparent.
    for (const PxGraphicAsset& bad : {PxGraphicAsset(), PxGraphicAsset(std::string("no/such.png"))}) {
        auto block = std::make_shared<PxTileblock>(0, 0, 32, 32);
        block->loadTiles(bad, 16, 16);
        EXPECT_FALSE(block->tileSprite);
        EXPECT_EQ(countOpaque(*block->get_pixels()), 0);
        block->setTile(0, 0, 0);  // no brush yet: nothing happens
        EXPECT_EQ(countOpaque(*block->get_pixels()), 0);
    }
}

TEST_F(CollisionTest, TileblockEmptiesShareAndSetTile) {
    // One 1 x 1 frame and one empty: each cell has an even chance.
    auto dot = platform::BitmapData::create(1, 1, true, 0xFF0000FF);
    auto block = std::make_shared<PxTileblock>(0, 0, 40, 40);
    block->loadTiles(dot, 1, 1, 1);
    const int filled = countOpaque(*block->get_pixels());
    // The 40 x 40 block has 1600 cells, so about 800 are filled with a standard deviation of 20.
    // The limits lie ten deviations away, so chance alone practically never fails the test.
    EXPECT_GT(filled, 600);
    EXPECT_LT(filled, 1000);

    auto painted = std::make_shared<PxTileblock>(0, 0, 48, 16);
    auto three = sheet(3);
    three->fillRect(platform::Rectangle(32, 0, 16, 16), 0xFF0000FF);
    painted->loadTiles(three, 16, 16, 1000000);  // practically all empty
    // A few of the three cells could still have received a tile, so the picture is wiped. What
    // shows afterwards comes from `setTile` alone.
    painted->get_pixels()->fillRect(platform::Rectangle(0, 0, 48, 16), 0);
    painted->setTile(1, 0, 2);
    const auto pixels = painted->get_pixels();
    // The three samples lie in different cells: x 5 in cell 0, 20 in cell 1 and 40 in cell 2. Only
    // the middle one may be blue.
    EXPECT_EQ(pixels->getPixel32(20, 5), 0xFF0000FFu) << "frame 2 stamped at cell (1, 0)";
    EXPECT_EQ(pixels->getPixel32(5, 5), 0u);
    EXPECT_EQ(pixels->getPixel32(40, 5), 0u);
    EXPECT_TRUE(painted->dirty);
    painted->destroy();
    EXPECT_FALSE(painted->tileSprite);
}

}  // namespace
