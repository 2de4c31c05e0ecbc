// Nine-slice sprites: shared painted bitmaps, section use counts, resize ratio and point, and
// the slice text readers.
#include "engine/addons/ui/PxUI9SliceSprite.h"

#include "tests/engine/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The section cache and the use counts are static and outlive both sprites and tests. SetUp drops
// them so that counts start from nothing. The tests look into them after a sprite was made,
// because until then the pointers are null.
struct NineSlice : gfxtest::GfxTest {
    void SetUp() override {
        gfxtest::GfxTest::SetUp();
        // The image's pixels encode their own coordinates, so a painted pixel tells which source
        // pixel it came from.
        addImage("box.png", gfxtest::coordImage(16, 16));
        PxUI9SliceSprite::sectionCache.reset();
        PxUI9SliceSprite::cacheCounter.reset();
    }
    // The slices 6, 6, 11, 11 cut the 16 by 16 image at 6 and 11 on both axes, giving columns and
    // rows of 6, 5 and 5 pixels. A ratio of -1 fixes no proportion.
    std::shared_ptr<PxUI9SliceSprite> make(double w, double h, double ratio = -1, PxPointPtr point = nullptr) {
        return std::make_shared<PxUI9SliceSprite>(0, 0, std::string("box.png"), platform::Rectangle(0, 0, w, h),
                                                  std::vector<int32_t>{6, 6, 11, 11}, 0, false, std::nullopt, ratio,
                                                  point);
    }
};

TEST_F(NineSlice, SameLookAndSizeSharesOneBitmap) {
    auto a = make(100, 20);
    // SetUp does not reset this counter, so its present value is the base to compare with, not 0.
    const int cut = PxUI9SliceSprite::bitmapsCreated;
    auto b = make(100, 20);
    EXPECT_EQ(PxUI9SliceSprite::bitmapsCreated, cut) << "the second sprite paints nothing";
    EXPECT_EQ(a->graphic, b->graphic);
    EXPECT_EQ(a->graphic->key, "box.png_6,6,11,11_100x20_0_false");
    auto before = a->graphic;
    // The size is cut to whole pixels before the lookup: 100.6 by 20.3 becomes 100 by 20, the same
    // look as before, so the bitmap stays.
    a->resize(100.6, 20.3);
    EXPECT_EQ(a->graphic, before);
    EXPECT_EQ(a->paintScale9_id, "box.png_6,6,11,11_(x: 0 | y: 0 | w: 100 | h: 20)");
    EXPECT_EQ((*PxUI9SliceSprite::cacheCounter)[a->paintScale9_id].useCount, 1);
    // The painted pixels come from the source sections: corner, stretched edge, far corner.
    EXPECT_EQ(a->graphic->bitmap->getPixel32(2, 3), gfxtest::coordPixel(2, 3));
    // The right corner is 5 wide and starts at 95, so x 97 is source column 11 + 2 = 13. The
    // bottom one starts at 15, so y 18 is source row 11 + 3 = 14.
    EXPECT_EQ(a->graphic->bitmap->getPixel32(97, 18), gfxtest::coordPixel(13, 14));
}

TEST_F(NineSlice, LastUserGoneDropsItsSections) {
    auto a = make(40, 30);
    const std::string id = a->paintScale9_id;
    ASSERT_TRUE(PxUI9SliceSprite::cacheCounter->count(id));
    // The key names the image and the section's rectangle: x 6, y 0, width 11 - 6 = 5 and height
    // 6, which is the top edge between the corners.
    EXPECT_EQ(PxUI9SliceSprite::sectionCache->count("box.png_6_0_5_6_"), 1u);
    a->destroy();
    EXPECT_FALSE(PxUI9SliceSprite::cacheCounter->count(id));
    EXPECT_EQ(PxUI9SliceSprite::sectionCache->count("box.png_6_0_5_6_"), 0u);
    // Neither call has a matching entry to drop; both must simply return, so there is nothing to
    // assert.
    a->noLongerUsingCachedID("unknown");
    a->purgeSections("");
}

// A button's state images come as pixels without an id: each is painted from its own pixels,
// both by a sprite and by the painting the button calls itself.
TEST_F(NineSlice, PixelsWithoutAnIdArePaintedFromThemselves) {
    const std::vector<int32_t> grid{6, 6, 11, 11};
    const uint32_t colours[] = {0xFFC03020u, 0xFF2040C0u};
    std::vector<std::shared_ptr<PxUI9SliceSprite>> sprites;
    for (uint32_t colour : colours) {
        auto pixels = std::make_shared<platform::BitmapData>(18, 18, true, colour);
        sprites.push_back(std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(pixels), platform::Rectangle(0, 0, 80, 20), grid));
        auto canvas = std::make_shared<platform::BitmapData>(80, 20, true, 0);
        PxRect rect(0, 0, 80, 20);
        PxUI9SliceSprite::paintScale9(*canvas, "", grid, rect, 0, false, pixels);
        for (auto [x, y] : {std::pair{2, 2}, std::pair{40, 10}, std::pair{78, 18}})
            EXPECT_EQ(canvas->getPixel32(x, y), colour) << x << "," << y;
    }
    // Checked once both sprites exist, so a bitmap wrongly shared between them would show the same
    // colour twice.
    for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(sprites[i]->graphic->bitmap->getPixel32(40, 10), colours[i]);
}

// The ratio is width over height and the height follows the width: 100 / 2 = 50. A resize point of
// (0.5, 0.5) keeps the centre in place, so growing by 20 both ways moves x and y back by 10. Sizes
// below 1 are raised to 1.
TEST_F(NineSlice, RatioAndResizePoint) {
    auto ratio = make(100, 100, 2);
    EXPECT_EQ(ratio->get_width(), 100);
    EXPECT_EQ(ratio->get_height(), 50);
    auto anchored = make(100, 20, -1, PxPoint::get(0.5, 0.5));
    const double x0 = anchored->x, y0 = anchored->y;
    anchored->resize(120, 40);
    EXPECT_EQ(anchored->x, x0 - 10);
    EXPECT_EQ(anchored->y, y0 - 10);
    auto tiny = make(0, -5);
    EXPECT_EQ(tiny->get_width(), 1);
    EXPECT_EQ(tiny->get_height(), 1);
}

TEST_F(NineSlice, DegenerateSlicesAndMissingSourcesPaintNothingHarmful) {
    // Slices past the image give sections of no pixels; a missing image gives no sections at all.
    auto past = std::make_shared<PxUI9SliceSprite>(0, 0, std::string("box.png"), platform::Rectangle(0, 0, 30, 30),
                                                   std::vector<int32_t>{20, 20, 40, 40}, PxUI9SliceSprite::TILE_BOTH);
    // The sprite keeps the size asked for, though the slice lines at 20 and 40 lie outside the 16
    // pixel image.
    EXPECT_EQ(past->get_width(), 30);
    auto missing = std::make_shared<PxUI9SliceSprite>(0, 0, std::string("nope.png"), platform::Rectangle(0, 0, 8, 8));
    EXPECT_EQ(missing->paintScale9_id, "");
    EXPECT_EQ(missing->graphic->bitmap->getPixel32(3, 3), 0xFFFFFFFFu) << "the canvas stays as made";
}

// Four parts are required, so three give no rectangle. A part that is not a number reads as 0 and
// does not reject the text. Missing text gives no value rather than an empty list.
TEST(NineSliceText, RectanglesFromText) {
    EXPECT_EQ(PxUI9SliceSprite::getRectFromString(std::string("1,2,3")), std::nullopt);
    auto r = PxUI9SliceSprite::getRectFromString(std::string("1,a,3,4"));
    ASSERT_TRUE(r);
    EXPECT_EQ(std::make_tuple(r->x, r->y, r->width, r->height), std::make_tuple(1.0, 0.0, 3.0, 4.0));
    EXPECT_EQ(PxUI9SliceSprite::getRectIntsFromString(std::string("6,6,11,11")), (std::vector<int32_t>{6, 6, 11, 11}));
    EXPECT_EQ(PxUI9SliceSprite::getRectIntsFromString(std::nullopt), std::nullopt);
}

}  // namespace
