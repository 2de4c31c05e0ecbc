// Nine-slice sprites drawn through a camera by the GL renderer and read back: corners keep their
// size, edges and the middle stretch or tile, and targets smaller than the corners overlap them.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/StageCameraSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace testsupport::argb;
// Draws a 9 x 9 picture as nine-slice sprites of several sizes and tells from the colour of a
// pixel which section was painted there. That works because the nine sections have nine different
// colours, these two and seven from the shared set. A test creates its sprites with slice(), calls
// drawn() to draw them and capture the frame, then checks points with at(). The points lie mostly
// on both sides of a section border, where a size wrong by one pixel shows.
constexpr uint32_t SECTION_GREY = 0xFF808080, SECTION_MAROON = 0xFF800000;

// 9 x 9 pixels, one colour per 3 x 3 section for the slices 3,3,6,6.
platform::BitmapDataPtr sectionImage() {
    const uint32_t colours[3][3] = {{RED, GREEN, BLUE}, {YELLOW, WHITE, CYAN}, {MAGENTA, SECTION_GREY, SECTION_MAROON}};
    auto b = platform::BitmapData::create(9, 9, true, 0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) b->fillRect(platform::Rectangle(col * 3, row * 3, 3, 3), colours[row][col]);
    return b;
}

// Keeps the sprites that slice() makes, so that drawn() can draw them in order of creation and
// TearDown can destroy them before the base suite's own teardown runs.
class NineSliceRenderTest : public testsupport::StageCameraSuite<NineSliceRenderTest> {
protected:
    void TearDown() override {
        for (auto& s : sprites) s->destroy();
        sprites.clear();
        StageCameraSuite::TearDown();
    }
    std::shared_ptr<PxUI9SliceSprite> slice(double x, double y, double w, double h,
                                            const platform::BitmapDataPtr& src, const char* id,
                                            int32_t tile = PxUI9SliceSprite::TILE_NONE) {
        // The slices 3,3,6,6 are the left, top, right and bottom borders of the middle section,
        // not widths: in a 9 px source the right column is 9 - 6 = 3 px wide.
        auto s = std::make_shared<PxUI9SliceSprite>(x, y, src, platform::Rectangle(0, 0, w, h),
                                                    std::vector<int32_t>{3, 3, 6, 6}, tile, false, std::string(id));
        sprites.push_back(s);
        return s;
    }
    std::shared_ptr<platform::BitmapData> drawn() {
        for (auto& s : sprites) s->draw();
        return frame();
    }
    ::testing::AssertionResult at(const platform::BitmapData& f, int x, int y, uint32_t want) {
        // Adds the position to the message, since a failure inside a loop of points would
        // otherwise not say which one it was.
        return testsupport::pixelNear(f.getPixel32(x, y), want, 3) << " at (" << x << ", " << y << ")";
    }

    std::vector<std::shared_ptr<PxUI9SliceSprite>> sprites;
};

TEST_F(NineSliceRenderTest, CornersKeepTheirSizeAtEverySize) {
    auto src = sectionImage();
    // 30 - 6 leaves 24 px for the middle column, x 13..36, and 12 - 6 leaves 6 rows, y 13..18. The
    // right corners start at x 37, the bottom ones at y 19.
    auto wide = slice(10, 10, 30, 12, src, "sections");
    auto same = slice(50, 10, 9, 9, src, "sections");
    auto tall = slice(70, 10, 8, 40, src, "sections");
    auto f = drawn();
    ASSERT_EQ(wide->get_width(), 30);
    struct Px {
        int x, y;
        uint32_t want;
    };
    const Px wideCases[] = {{10, 10, RED},    {12, 12, RED},    {13, 10, GREEN},  {36, 12, GREEN}, {37, 10, BLUE},
                            {39, 12, BLUE},   {11, 13, YELLOW}, {25, 15, WHITE},  {38, 18, CYAN},  {10, 19, MAGENTA},
                            {25, 21, SECTION_GREY},   {39, 21, SECTION_MAROON}, {40, 15, BLACK},  {25, 22, BLACK}};
    for (const Px& p : wideCases) EXPECT_TRUE(at(*f, p.x, p.y, p.want)) << "30 x 12";
    // At the source's own size nothing may move, so the expected colours are read from the source,
    // each at the centre of its section.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_TRUE(at(*f, 50 + col * 3 + 1, 10 + row * 3 + 1, src->getPixel32(col * 3, row * 3))) << "9 x 9";
    // 8 wide: the middle column is 2 pixels; 40 tall: the edges stretch over 34 rows.
    const Px tallCases[] = {{70, 12, RED}, {73, 12, GREEN}, {74, 12, GREEN}, {75, 12, BLUE},
                            {72, 30, YELLOW}, {73, 46, WHITE}, {77, 30, CYAN}, {73, 47, SECTION_GREY}, {77, 49, SECTION_MAROON}};
    for (const Px& p : tallCases) EXPECT_TRUE(at(*f, p.x, p.y, p.want)) << "8 x 40";
}

TEST_F(NineSliceRenderTest, SmallerThanTheCornersOverlapsThem) {
    // The right column starts at x 20 + 5 - 3 = 22 and the bottom row at y 62, so both cut into
    // the top-left corner, which keeps only 2 x 2 px.
    auto small = slice(20, 60, 5, 5, sectionImage(), "sections");
    auto f = drawn();
    // Corners of 3 on a 5-pixel target: top-right, bottom-left and bottom-right are painted later.
    const struct {
        int x, y;
        uint32_t want;
    } cases[] = {{20, 60, RED}, {22, 60, BLUE}, {24, 60, BLUE}, {20, 62, MAGENTA}, {22, 62, SECTION_MAROON}, {24, 64, SECTION_MAROON},
                 {25, 62, BLACK}};
    for (const auto& p : cases) EXPECT_TRUE(at(*f, p.x, p.y, p.want));
}

TEST_F(NineSliceRenderTest, TiledTopRepeatsItsColumns) {
    auto src = sectionImage();
    // Splits the top middle section into three columns of one pixel, so tiling and stretching give
    // different patterns.
    src->fillRect(platform::Rectangle(3, 0, 1, 3), RED);
    src->fillRect(platform::Rectangle(4, 0, 1, 3), GREEN);
    src->fillRect(platform::Rectangle(5, 0, 1, 3), BLUE);
    auto tiled = slice(10, 80, 16, 9, src, "striped", PxUI9SliceSprite::TILE_H);
    auto stretched = slice(40, 80, 16, 9, src, "striped");
    auto f = drawn();
    const uint32_t cycle[3] = {RED, GREEN, BLUE};
    // 16 - 6 leaves 10 px for 3 source columns: three full cycles and one more red pixel, so the
    // last tile is cut off instead of squeezed.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(at(*f, 13 + i, 81, cycle[i % 3])) << "tile column " << i;
    // Stretched, each source column is 10 / 3 px wide from x 43, so the borders fall near 46.3 and
    // 49.7, and 44, 48 and 52 are clear of them.
    EXPECT_TRUE(at(*f, 44, 81, RED)) << "stretched: the first source column covers a third";
    EXPECT_TRUE(at(*f, 48, 81, GREEN));
    EXPECT_TRUE(at(*f, 52, 81, BLUE));
}

}  // namespace
