// Sprite helpers: shapes drawn into a sprite's pixels, masks, fills, screen and camera edges,
// row and column layout, fades and flicker shortcuts.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxDirectionFlags.h"
#include "engine/util/PxSpriteUtil.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include "tests/engine/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using SU = PxSpriteUtil;
// The top byte is alpha, followed by red, green and blue. The constants are unsigned like the
// values getPixel32 is compared with, so they are cast where a drawing call takes a signed colour.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

struct SpriteUtilTest : gfxtest::GfxTest {
    PxCameraPtr camera, oldCamera;

    // The game is 1280 by 720 and the camera 640 by 480, so a helper that used the wrong one of
    // the two would give other numbers. With a zoom of 1 the view is as large as the camera.
    void SetUp() override {
        GfxTest::SetUp();
        PxG::width = 1280;
        PxG::height = 720;
        PxCamera::defaultZoom = 1;
        PxCamera::gameInitialZoom = 1;
        camera = std::make_shared<PxCamera>(0, 0, 640, 480);
        oldCamera = PxG::camera;
        PxG::camera = camera;
    }
    void TearDown() override {
        // The global goes back to the earlier camera before this one is destroyed.
        PxG::camera = oldCamera;
        camera->destroy();
        GfxTest::TearDown();
    }
    // A sprite on its own transparent bitmap.
    static std::shared_ptr<PxSprite> canvas(int w = 64, int h = 32) {
        auto s = std::make_shared<PxSprite>();
        // Unique, so two canvases of the same size do not share a bitmap and a test can draw on
        // one without marking the other.
        s->makeGraphic(w, h, 0, true);
        return s;
    }
    static uint32_t px(const std::shared_ptr<PxSprite>& s, int x, int y) { return s->get_pixels()->getPixel32(x, y); }
    // A style with just the colour given, or nothing at all. The other fields stay empty so that
    // tests can see which ones a drawing call fills in.
    static SU::LineStyleRecord line(std::optional<int32_t> color) {
        auto ls = std::make_shared<SU::LineStyle>();
        ls->color = color;
        return ls;
    }
};

TEST_F(SpriteUtilTest, RectFillsWhiteWithoutOutlineByDefault) {
    auto s = canvas();
    // Cleared first, because making the graphic may have set it already. What is true afterwards
    // comes from the drawing.
    s->dirty = false;
    EXPECT_EQ(SU::drawRect(s, 0, 0, 10, 10), s);
    EXPECT_TRUE(s->dirty);
    struct Probe {
        int x, y;
        uint32_t want;
    };
    // The right and bottom edges are exclusive: a width of 10 from x 0 fills columns 0 to 9 and
    // leaves column 10 empty.
    for (const Probe& p : {Probe{0, 0, kWhite}, Probe{9, 9, kWhite}, Probe{5, 5, kWhite}, Probe{10, 5, 0u},
                           Probe{5, 10, 0u}, Probe{40, 20, 0u}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(px(s, p.x, p.y), p.want);
    }
}

TEST_F(SpriteUtilTest, LineStyleDrawsTheOutlineAndWritesItsDefaultsBack) {
    auto s = canvas();
    auto red = line(static_cast<int32_t>(kRed));
    // On half pixels a one-pixel stroke covers whole pixels: column 10 and row 10.
    SU::drawRect(s, 10.5, 10.5, 10, 10, SU::WHITE, red);
    EXPECT_EQ(px(s, 10, 15), kRed);
    EXPECT_EQ(px(s, 15, 10), kRed);
    EXPECT_EQ(px(s, 15, 15), kWhite);
    EXPECT_EQ(px(s, 8, 15), 0u);
    // The missing fields are written into the caller's own record, so a style used again has them
    // set.
    ASSERT_TRUE(red->thickness && red->pixelHinting && red->miterLimit);
    EXPECT_EQ(*red->thickness, 1);
    EXPECT_FALSE(*red->pixelHinting);
    EXPECT_EQ(*red->miterLimit, 3);

    // With no colour a rectangle's outline is black, and the colour field alone is left empty.
    auto uncoloured = line(std::nullopt);
    SU::drawRect(s, 40.5, 10.5, 10, 10, SU::WHITE, uncoloured);
    EXPECT_EQ(px(s, 40, 15), kBlack);
    EXPECT_FALSE(uncoloured->color.has_value());
    EXPECT_TRUE(uncoloured->thickness.has_value());
}

TEST_F(SpriteUtilTest, FillColourAlphaAndNoFillAtZero) {
    auto s = canvas();
    SU::drawRect(s, 0, 0, 10, 10, static_cast<int32_t>(0x80FF0000u));
    const uint32_t p = px(s, 5, 5);
    // Storing a half-transparent colour can round its channels, so a small difference is allowed.
    // Green and blue are zero and have to stay exactly zero.
    EXPECT_NEAR(int(p >> 24), 128, 1);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 255, 2);
    EXPECT_EQ(p & 0xFFFFu, 0u);

    // A zero colour means no fill, whatever the line style; the outline still shows.
    SU::drawRect(s, 20.5, 0.5, 10, 10, 0, line(static_cast<int32_t>(kRed)));
    EXPECT_EQ(px(s, 25, 5), 0u);
    EXPECT_EQ(px(s, 20, 5), kRed);
}

TEST_F(SpriteUtilTest, LinesAndCurvesGetAWhiteOnePixelStrokeByDefault) {
    auto s = canvas();
    // The stroke reaches half a pixel either side of y 5.5, from 5 to 6, which is row 5 alone.
    SU::drawLine(s, 0, 5.5, 20, 5.5);
    EXPECT_EQ(px(s, 10, 5), kWhite);
    EXPECT_EQ(px(s, 10, 4), 0u);
    EXPECT_EQ(px(s, 10, 6), 0u);

    // Unlike a rectangle's outline, a line with no colour is white, and here the colour is written
    // back to the record too.
    auto given = line(std::nullopt);
    SU::drawLine(s, 30.5, 0, 30.5, 20, given);
    EXPECT_EQ(px(s, 30, 10), kWhite);
    ASSERT_TRUE(given->color && given->thickness);
    EXPECT_EQ(uint32_t(*given->color), kWhite);
    EXPECT_EQ(*given->thickness, 1);

    // The curve's apex (t = 0.5) lies at y = 10.5; the area under it stays empty without a fill.
    auto c = canvas();
    // The middle pair is the control point, which the curve does not touch. At t = 0.5 the height
    // is 20.5 / 4 + 0.5 / 2 + 20.5 / 4 = 10.5 and x is 16.5.
    SU::drawCurve(c, 0.5, 20.5, 16.5, 0.5, 32.5, 20.5);
    // The stroke is curved here and need not cover the pixel fully, so more than half the alpha is
    // enough.
    EXPECT_GT(px(c, 16, 10) >> 24, 0x80u);
    EXPECT_EQ(px(c, 16, 16), 0u);
    // With a fill the same area is painted.
    SU::drawCurve(c, 0.5, 20.5, 16.5, 0.5, 32.5, 20.5, static_cast<int32_t>(kRed));
    EXPECT_EQ(px(c, 16, 16), kRed);
}

TEST_F(SpriteUtilTest, CircleDefaultsToTheFrameMiddleAndHalfTheSmallerSide) {
    auto s = canvas(64, 32);
    s->setPosition(300, 200);  // defaults are in graphic space, not on screen
    SU::drawCircle(s);
    struct Probe {
        int x, y;
        bool inside;
    };
    // The centre is 32, 16 and the radius 16, half of the height. Column 17 is about 15 from the
    // centre and filled; columns 14 and 49 are more than 16 away and empty.
    for (const Probe& p : {Probe{32, 16, true}, Probe{32, 1, true}, Probe{17, 16, true}, Probe{46, 16, true},
                           Probe{14, 16, false}, Probe{49, 16, false}, Probe{2, 2, false}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(px(s, p.x, p.y), p.inside ? kWhite : 0u);
    }
    auto e = canvas(64, 32);
    SU::drawEllipse(e, 0, 0, 64, 32, static_cast<int32_t>(kRed));
    EXPECT_EQ(px(e, 60, 16), kRed);
    // This point is inside the 64 by 32 box but outside the ellipse, so it tells the two shapes
    // apart.
    EXPECT_EQ(px(e, 60, 2), 0u);
}

TEST_F(SpriteUtilTest, TriangleHasItsApexAtTheTopCentre) {
    auto s = canvas();
    SU::drawTriangle(s, 0, 0, 20);
    // Row 19 is filled as far out as column 17, while rows 3 and 5 are still empty near the sides.
    // The shape therefore widens downwards.
    EXPECT_EQ(px(s, 10, 10), kWhite);
    EXPECT_EQ(px(s, 17, 19), kWhite);
    EXPECT_EQ(px(s, 1, 5), 0u);
    EXPECT_EQ(px(s, 18, 3), 0u);
}

TEST_F(SpriteUtilTest, RoundedRectanglesLeaveTheirCornersEmpty) {
    auto s = canvas();
    // The two 20s are the full width and height of the corner ellipse, so the corners have a
    // radius of 10. The middle of the top edge, at x 15, lies between them and is filled.
    SU::drawRoundRect(s, 0, 0, 30, 30, 20, 20);
    EXPECT_EQ(px(s, 0, 0), 0u);
    EXPECT_EQ(px(s, 15, 15), kWhite);
    EXPECT_EQ(px(s, 15, 0), kWhite);

    auto c = canvas();
    // The last four numbers are radii in the order top-left, top-right, bottom-left, bottom-right.
    SU::drawRoundRectComplex(c, 0, 0, 30, 30, 0, 10, 10, 0);
    EXPECT_EQ(px(c, 0, 0), kWhite);   // top-left square
    EXPECT_EQ(px(c, 29, 0), 0u);      // top-right rounded
    EXPECT_EQ(px(c, 0, 29), 0u);      // bottom-left rounded
    EXPECT_EQ(px(c, 29, 29), kWhite); // bottom-right square
}

TEST_F(SpriteUtilTest, PolygonIsAnOpenPathAndLeavesTheArrayAsItWas) {
    auto s = canvas();
    std::vector<PxPointPtr> vertices{PxPoint::get(2.5, 2.5), PxPoint::get(30.5, 2.5), PxPoint::get(30.5, 20.5)};
    // Copies the pointers, so the comparison notices a vertex added, dropped or exchanged during
    // the draw.
    const auto before = vertices;
    SU::drawPolygon(s, vertices, 0, line(static_cast<int32_t>(kRed)));
    EXPECT_EQ(vertices, before);
    EXPECT_EQ(px(s, 16, 2), kRed);   // first edge
    EXPECT_EQ(px(s, 30, 12), kRed);  // second edge
    // A closing edge from 30.5, 20.5 to 2.5, 2.5 would pass x 16.5 at y 2.5 + 14 * 18 / 28 = 11.5,
    // which is this pixel.
    EXPECT_EQ(px(s, 16, 11), 0u);    // no closing edge back to the first vertex
    // An empty list is accepted and the sprite still returned.
    EXPECT_EQ(SU::drawPolygon(s, {}), s);
    // The points came from the pool and are handed back once nothing reads them.
    for (auto& v : vertices) v->put();
}

TEST_F(SpriteUtilTest, DrawStyleMatrixMovesTheShapeAndSmoothingIsWrittenBack) {
    auto s = canvas();
    auto style = std::make_shared<SU::DrawStyle>();
    platform::Matrix m;
    m.translate(20, 0);
    // The columns 0 to 10 become 20 to 30, so the old place stays empty.
    style->matrix = m;
    SU::drawRect(s, 0, 0, 10, 10, SU::WHITE, nullptr, style);
    EXPECT_EQ(px(s, 5, 5), 0u);
    EXPECT_EQ(px(s, 25, 5), kWhite);
    ASSERT_TRUE(style->smoothing.has_value());
    EXPECT_FALSE(*style->smoothing);
}

TEST_F(SpriteUtilTest, ShapesDrawOverExistingPixelsAndReachEverySpriteOfASharedGraphic) {
    auto a = std::make_shared<PxSprite>();
    // The same key without the unique flag gives both sprites one bitmap, which the ASSERT
    // confirms before the result is relied on.
    a->makeGraphic(16, 16, static_cast<int32_t>(kRed), false, "shared-canvas");
    auto b = std::make_shared<PxSprite>();
    b->makeGraphic(16, 16, static_cast<int32_t>(kRed), false, "shared-canvas");
    ASSERT_EQ(a->get_pixels(), b->get_pixels());
    SU::drawRect(a, 0, 0, 4, 4);
    EXPECT_EQ(px(b, 1, 1), kWhite);
    // Outside the 4 by 4 square the old red is still there: drawing adds to the bitmap and does
    // not clear it.
    EXPECT_EQ(px(b, 8, 8), kRed);
}

TEST_F(SpriteUtilTest, CustomCommandsBetweenBeginAndEndDraw) {
    auto s = canvas();
    SU::drawRect(s, 0, 0, 4, 4);  // leaves its commands on the canvas
    // The order matters: beginDraw sets the fill, the commands go to the canvas that all these
    // helpers share, and endDraw puts the result on the sprite. Another helper called in between
    // would use the same canvas.
    SU::beginDraw(static_cast<int32_t>(kRed));
    SU::flashGfx().drawRect(40, 10, 4, 4);
    SU::endDraw(s);
    EXPECT_EQ(px(s, 41, 11), kRed);
    EXPECT_EQ(SU::getDefaultLineStyle()->thickness, 1);
    EXPECT_EQ(uint32_t(*SU::getDefaultLineStyle()->color), kWhite);
}

TEST_F(SpriteUtilTest, FillPaintsTheWholeBitmap) {
    auto s = canvas(8, 8);
    s->dirty = false;
    SU::fill(s, static_cast<int32_t>(0x8000FF00u));
    EXPECT_EQ(px(s, 0, 0), 0x8000FF00u);
    EXPECT_EQ(px(s, 7, 7), 0x8000FF00u);
    EXPECT_TRUE(s->dirty);
    // A sprite that was given no graphic has nothing to draw on, and the call returns it without
    // failing.
    auto bare = std::make_shared<PxSprite>();
    EXPECT_EQ(SU::drawRect(bare, 0, 0, 1, 1), bare);  // no pixels: left alone
}

TEST_F(SpriteUtilTest, AlphaMaskTakesTheMasksAlpha) {
    auto source = platform::BitmapData::create(4, 4, true, kRed);
    auto mask = platform::BitmapData::create(4, 4, true, 0);
    // The mask's colour is deliberately odd. Just its alpha of 0x40 may reach the result, over the
    // source's red.
    mask->setPixel32(1, 1, 0x40123456u);
    mask->setPixel32(2, 2, 0xFF000000u);
    auto out = std::make_shared<PxSprite>();
    EXPECT_EQ(SU::alphaMask(out, source, mask), out);
    EXPECT_EQ(px(out, 1, 1), 0x40FF0000u);
    EXPECT_EQ(px(out, 2, 2), kRed);
    // Compares alpha alone, since a fully transparent pixel shows no colour.
    EXPECT_EQ(px(out, 0, 0) >> 24, 0u);
    EXPECT_EQ(source->getPixel32(0, 0), kRed);  // the source is not changed

    auto untouched = canvas(4, 4);
    const auto pixels = untouched->get_pixels();
    // The source cannot be loaded. The result is null rather than the sprite, and the sprite keeps
    // the bitmap it had.
    EXPECT_EQ(SU::alphaMask(untouched, "no/such/image.png", mask), nullptr);
    EXPECT_EQ(untouched->get_pixels(), pixels);
}

TEST_F(SpriteUtilTest, AlphaMaskFromSpritesStopsAtTheHitbox) {
    auto sprite = std::make_shared<PxSprite>();
    sprite->makeGraphic(8, 8, static_cast<int32_t>(kRed), true);
    // Narrows the hitbox and leaves the 8-pixel bitmap as it is. The mask is fully transparent, so
    // the masked columns come out clear and the rest stay red.
    sprite->set_width(4);
    auto mask = std::make_shared<PxSprite>();
    mask->makeGraphic(8, 8, 0, true);
    auto out = std::make_shared<PxSprite>();
    SU::alphaMaskPxSprite(sprite, mask, out);
    EXPECT_EQ(px(out, 2, 2) >> 24, 0u);  // inside the 4-wide hitbox: masked
    EXPECT_EQ(px(out, 6, 2), kRed);      // beyond it: kept
}

TEST_F(SpriteUtilTest, ScreenWrapAndBound) {
    struct Wrap {
        double x, y;
        double wantX, wantY;
    };
    // A 100 by 50 sprite on a 1280 by 720 game.
    for (const Wrap& c : {Wrap{-50, 10, 1280, 10}, Wrap{-49, 10, -49, 10}, Wrap{1280, 10, 0, 10},
                          Wrap{10, -25, 10, 720}, Wrap{10, 720, 10, 0}, Wrap{1279, 719, 1279, 719}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto s = std::make_shared<PxSprite>(c.x, c.y);
        s->makeGraphic(100, 50);
        SU::screenWrap(s);
        EXPECT_EQ(s->x, c.wantX);
        EXPECT_EQ(s->y, c.wantY);
    }
    auto s = std::make_shared<PxSprite>(-50, 1280);
    s->makeGraphic(100, 50);
    // The flags are left, right, top and bottom. The sprite is past the left and the bottom, just
    // the two that are switched off, so it stays where it is.
    SU::screenWrap(s, false, true, true, false);
    EXPECT_EQ(s->x, -50);
    EXPECT_EQ(s->y, 1280);

    struct Bound {
        double x, y, minX, maxX;
        double wantX, wantY;
    };
    // A maximum of 0 stands for the game's size: 2000 becomes 1280 - 100 = 1180 and 900 becomes
    // 720 - 50 = 670. In the last row the limits cross. The upper one is applied last and wins,
    // giving 200 - 100 = 100.
    for (const Bound& c : {Bound{-10, -10, 0, 0, 0, 0}, Bound{2000, 900, 0, 0, 1180, 670},
                           Bound{500, 300, 0, 0, 500, 300}, Bound{0, 0, 300, 200, 100, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.minX);
        auto b = std::make_shared<PxSprite>(c.x, c.y);
        b->makeGraphic(100, 50);
        SU::bound(b, c.minX, c.maxX);
        EXPECT_EQ(b->x, c.wantX);
        EXPECT_EQ(b->y, c.wantY);
    }
}

TEST_F(SpriteUtilTest, CameraBoundAndWrapWorkInTheCamerasView) {
    camera->scroll->set(100, 0);  // the view shows world x 100..740
    struct Case {
        bool wrap;
        double x, y;
        // Bit flags for the edges to act on. A sprite past an edge that is not named is left
        // alone, as the last row of the table shows.
        int32_t edges;
        double wantX, wantY;
    };
    const Case cases[] = {
        {false, 80, 10, PxDirectionFlags::ANY, 100, 10},     // pulled in on the left
        {false, 700, 10, PxDirectionFlags::ANY, 640, 10},    // right edge: 740 - 100
        {false, 300, 450, PxDirectionFlags::ANY, 300, 430},  // bottom: 480 - 50
        {false, 80, 10, PxDirectionFlags::RIGHT, 80, 10},    // left edge not asked for
        {true, -10, 10, PxDirectionFlags::ANY, 740, 10},     // wholly past the left: to the right side
        {true, 50, 10, PxDirectionFlags::ANY, 50, 10},       // still partly visible: stays
        {true, 760, 10, PxDirectionFlags::ANY, 0, 10},       // past the right: 100 - 100
        {true, 300, -60, PxDirectionFlags::ANY, 300, 480},   // past the top: to the bottom
        {true, 300, 500, PxDirectionFlags::ANY, 300, -50},   // past the bottom: above the top
        {true, -10, 10, PxDirectionFlags::UP, -10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wrap << " " << c.x << "," << c.y);
        auto s = std::make_shared<PxSprite>(c.x, c.y);
        s->makeGraphic(100, 50);
        // The wrap rows pass a null camera, which falls back to PxG::camera, set to the same
        // camera by the fixture. The bound rows name it, so both ways of choosing one are covered.
        if (c.wrap)
            SU::cameraWrap(s, nullptr, c.edges);
        else
            SU::cameraBound(s, camera, c.edges);
        EXPECT_DOUBLE_EQ(s->x, c.wantX);
        EXPECT_DOUBLE_EQ(s->y, c.wantY);
    }
}

TEST_F(SpriteUtilTest, CameraEdgeTestsGiveTheirScratchValuesBack) {
    auto s = std::make_shared<PxSprite>(-500, -500);
    s->makeGraphic(10, 10);
    // A warm-up for the pools: the first calls may have to create objects, which would change the
    // lengths measured below.
    SU::cameraWrap(s);
    SU::cameraBound(s);
    // The pools hold the objects that are free. One not given back would make a pool shorter, and
    // a newly made one given back would make it longer.
    const int32_t rects = PxRect::get_pool().length();
    const int32_t points = PxPoint::get_pool().length();
    for (int i = 0; i < 3; ++i) {
        SU::cameraWrap(s);
        SU::cameraBound(s);
    }
    EXPECT_EQ(PxRect::get_pool().length(), rects);
    EXPECT_EQ(PxPoint::get_pool().length(), points);
}

TEST_F(SpriteUtilTest, SpaceLaysObjectsOutFromTheirBoundsOrByFixedSteps) {
    // All objects start at 3, 7 with a height of half their width, so an axis that space leaves
    // alone is recognised by its 3 or 7.
    auto make = [](std::vector<double> widths) {
        std::vector<PxObjectPtr> objects;
        for (double w : widths) objects.push_back(std::make_shared<PxObject>(3, 7, w, w / 2));
        return objects;
    };
    struct Case {
        std::optional<double> h, v;
        bool fromBounds;
        std::vector<double> wantX, wantY;
    };
    // From the bounds, an object starts where the last one ended plus the gap: 0, 0 + 20 + 10 =
    // 30, 30 + 30 + 10 = 70. Downwards the heights are 10, 15 and 20, giving 100, 115 and 135.
    // With fixed steps the sizes play no part. An axis with no gap given keeps its position.
    const Case cases[] = {
        {10, std::nullopt, true, {0, 30, 70}, {7, 7, 7}},
        {10, std::nullopt, false, {0, 10, 20}, {7, 7, 7}},
        {std::nullopt, 5, true, {3, 3, 3}, {100, 115, 135}},
        {2, 2, false, {0, 2, 4}, {100, 102, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromBounds);
        auto objects = make({20, 30, 40});
        SU::space(objects, 0, 100, c.h, c.v, c.fromBounds);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i]->x, c.wantX[i]) << i;
            EXPECT_EQ(objects[i]->y, c.wantY[i]) << i;
        }
    }
    auto objects = make({20, 30});
    std::vector<double> placed;
    SU::space(objects, 0, 0, 10, std::nullopt, true, rt::func([&](PxObjectPtr o, double x, double y) {
                 placed.push_back(x);
                 placed.push_back(y);
                 EXPECT_TRUE(o);
             }));
    // The function receives the finished position: x is 0 and then 0 + 20 + 10 = 30, and y is each
    // object's own 7.
    EXPECT_EQ(placed, (std::vector<double>{0, 7, 30, 7}));
    EXPECT_EQ(objects[1]->x, 3);  // the position function places instead
    SU::space({}, 0, 0, 10);
}

// Fades and flickers run on the global managers. The fixture installs its own, and time passes in
// them just when a test calls update.
struct FadeTest : SpriteUtilTest {
    std::shared_ptr<PxTweenManager> tweens;
    std::shared_ptr<PxTimerManager> timers;
    void SetUp() override {
        SpriteUtilTest::SetUp();
        tweens = std::make_shared<PxTweenManager>();
        PxTween::globalManager = tweens;
        timers = std::make_shared<PxTimerManager>();
        PxTimer::globalManager = timers;
    }
    void TearDown() override {
        // The globals are cleared before the base fixture is taken down, so no later test reaches
        // these managers.
        PxTween::globalManager = nullptr;
        PxTimer::globalManager = nullptr;
        SpriteUtilTest::TearDown();
    }
};

TEST_F(FadeTest, FadeInResetsThenReachesFullAlphaAfterTheDuration) {
    auto s = std::make_shared<PxSprite>();
    s->set_alpha(0.6);
    int completions = 0;
    EXPECT_EQ(SU::fadeIn(s, 0.5, true, rt::func([&](rt::Dynamic) { ++completions; })), s);
    // The reset takes effect within the call, before the tween has had an update. Without it the
    // fade would start from 0.6.
    EXPECT_EQ(s->alpha, 0);
    tweens->update(0.25);
    EXPECT_GT(s->alpha, 0);
    EXPECT_LT(s->alpha, 1);
    // The two steps add up to exactly the 0.5 duration. The callback has to have run once by then,
    // and not at the halfway step.
    tweens->update(0.25);
    EXPECT_DOUBLE_EQ(s->alpha, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(FadeTest, FadeOutRunsFromTheCurrentAlpha) {
    auto s = std::make_shared<PxSprite>();
    s->set_alpha(0.8);
    SU::fadeOut(s, 1);
    EXPECT_DOUBLE_EQ(s->alpha, 0.8);
    tweens->update(0.5);
    // The fade is linear from the sprite's own 0.8, so half the time leaves 0.4. A start at full
    // alpha would give 0.5.
    EXPECT_NEAR(s->alpha, 0.4, 1e-9);
    tweens->update(0.5);
    EXPECT_DOUBLE_EQ(s->alpha, 0);
}

TEST_F(FadeTest, FlickerShortcutsDriveTheFlickerEffect) {
    auto o = std::make_shared<PxObject>();
    auto f = SU::flicker(o, 1, 0.1);
    ASSERT_TRUE(f);
    EXPECT_TRUE(SU::isFlickering(o));
    // One interval of 0.1 has passed, which is enough for the first switch to hidden.
    timers->update(0.1);
    EXPECT_FALSE(o->visible);
    // Stopped long before the duration of 1 is over and while the object is hidden. Stopping
    // therefore has to show it again, or it would stay invisible.
    EXPECT_EQ(SU::stopFlickering(o), o);
    EXPECT_FALSE(SU::isFlickering(o));
    EXPECT_TRUE(o->visible);
}

TEST_F(SpriteUtilTest, ReachableByNameWithLooseStyleRecords) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxSpriteUtil");
    ASSERT_NE(cls, nullptr);
    auto s = canvas();
    // A plain record with named fields takes the place of the typed style. The defaults have to be
    // written back into this same record, under the names read below.
    rt::Record style = rt::makeRecord({{"color", static_cast<int32_t>(kRed)}});
    // Called through the class's runtime information, with the arguments passed as dynamic values.
    // The empty one is the fill colour.
    cls->getStatic("drawRect").call(rt::Dynamic(s), 10.5, 10.5, 10, 10, rt::Dynamic(), rt::Dynamic(style));
    EXPECT_EQ(px(s, 10, 15), kRed);
    EXPECT_EQ(px(s, 15, 15), kWhite);  // a null fill colour is the default white
    EXPECT_EQ(style->get("thickness"), rt::Dynamic(1.0));
    EXPECT_EQ(style->get("miterLimit"), rt::Dynamic(3.0));
    EXPECT_EQ(style->get("pixelHinting"), rt::Dynamic(false));

    rt::Record noColor = rt::makeRecord({{"thickness", 1}});
    cls->getStatic("setLineStyle").call(rt::Dynamic(noColor));
    // The absent colour must not turn into a field holding null; has tells the two apart.
    EXPECT_FALSE(noColor->has("color"));
    const rt::Dynamic fresh = cls->getStatic("getDefaultLineStyle").call();
    EXPECT_EQ(fresh.field("color"), rt::Dynamic(static_cast<int32_t>(kWhite)));
}

}  // namespace
