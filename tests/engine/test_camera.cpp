// Camera geometry, following, the draw stack's batching and the draw items' arrays.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/graphics/tile/PxDrawTrianglesItem.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/geom/ColorTransform.h"
#include "runtime/Reflect.h"

#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::ColorTransform;

namespace {

// Builds a solid bitmap in ARGB, opaque red by default. Two calls give two distinct graphics even
// when their pixels match, and the batching tests rely on that to make quads split.
PxGraphicPtr makeGraphic(int w = 8, int h = 8, uint32_t color = 0xFFFF0000) {
    return std::make_shared<PxGraphic>(std::nullopt, platform::BitmapData::create(w, h, true, color));
}

// The rectangle is in pixels of the graphic's bitmap, so the same numbers decide both the drawn
// size and the texture coordinates checked in the triangle tests.
PxFramePtr makeFrame(const PxGraphicPtr& g, double x, double y, double w, double h) {
    auto f = std::make_shared<PxFrame>(g);
    f->set_frame(PxRect::get(x, y, w, h));
    return f;
}

struct CameraTest : ::testing::Test {
    int resizes = 0;
    void SetUp() override {
        testsupport::resetDrawGlobals(1280, 720);
        // The two free lists are static and outlive any single camera. Emptying them means each
        // test allocates its own items, so a test can compare a whole free list with what it has
        // just cleared.
        PxCamera::_storageTilesHead = nullptr;
        PxCamera::_storageTrianglesHead = nullptr;
        // The callback captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed. Otherwise the static would call into a dead object.
        PxCamera::cameraResized = [this](PxCamera&) { ++resizes; };
    }
    void TearDown() override {
        PxCamera::cameraResized = nullptr;
        // The blit tests flip these two flags midway. Resetting them here also covers a test that
        // stops early on a failed ASSERT.
        PxG::renderTile = true;
        PxG::renderBlit = false;
    }
    // Items of the draw stack in render order.
    static std::vector<PxDrawBaseItem*> stack(const PxCamera& c) {
        std::vector<PxDrawBaseItem*> out;
        // The result holds plain pointers that own nothing. They stay usable only while the camera
        // or a free list keeps the items alive.
        for (auto* i = c._headOfDrawStack.get(); i; i = i->next) out.push_back(i);
        return out;
    }
    // The destination (10, 20) is fixed because the batching test looks for those two numbers as
    // the translation part of the transform.
    static void quad(PxCamera& c, const PxFramePtr& f, const ColorTransform* t = nullptr) {
        c.copyPixels(f.get(), nullptr, nullptr, platform::Point(10, 20), t);
    }
};

// ---------------------------------------------------------------- geometry

TEST_F(CameraTest, DefaultCameraCoversTheGame) {
    PxCamera c;
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_DOUBLE_EQ(c.zoom, 1);
    EXPECT_DOUBLE_EQ(c.initialZoom, 1);
    EXPECT_DOUBLE_EQ(c.viewOffsetX, 0);
    EXPECT_DOUBLE_EQ(c.viewWidth, 1280);
    EXPECT_DOUBLE_EQ(c.viewHeight, 720);
    EXPECT_DOUBLE_EQ(c.followLerp, 1);
    EXPECT_EQ(c.bgColor, 0xFF000000u);
    ASSERT_TRUE(c.canvas);
    EXPECT_FALSE(c.buffer);
    // The flash sprite's origin is the camera centre; the clip spans the camera.
    EXPECT_DOUBLE_EQ(c.flashSprite->x(), 640);
    // The clip is 1280 wide and sits at -640, minus half its width, because the flash sprite's
    // origin is the centre.
    EXPECT_DOUBLE_EQ(c._scrollRect->scrollRect()->width, 1280);
    EXPECT_DOUBLE_EQ(c._scrollRect->x(), -640);
}

// Zooming keeps the centre fixed. The left offset is width * (zoom - 1) / (2 * zoom), so 1280 at
// zoom 2 gives 320 and at zoom 0.5 gives -640. The view's right edge is 1280 minus that offset,
// 960 and 1920, and the canvas moves by 640 * (1 - zoom).
TEST_F(CameraTest, ZoomChangesTheViewAboutTheCentre) {
    struct Case { double zoom, offX, offY, offW, viewW, viewH, canvasX; };
    const Case cases[] = {
        {2, 320, 180, 960, 640, 360, -640},
        {0.5, -640, -360, 1920, 2560, 1440, 320},
        {0, 0, 0, 1280, 1280, 720, 0},  // 0 means the default zoom
    };
    for (const auto& k : cases) {
        PxCamera c;
        // Reset after construction so that only the notification from set_zoom is counted.
        resizes = 0;
        const double flashX = c.flashSprite->x();
        c.set_zoom(k.zoom);
        EXPECT_DOUBLE_EQ(c.viewOffsetX, k.offX) << k.zoom;
        EXPECT_DOUBLE_EQ(c.viewOffsetY, k.offY) << k.zoom;
        EXPECT_DOUBLE_EQ(c.viewOffsetWidth, k.offW) << k.zoom;
        EXPECT_DOUBLE_EQ(c.viewWidth, k.viewW) << k.zoom;
        EXPECT_DOUBLE_EQ(c.viewHeight, k.viewH) << k.zoom;
        EXPECT_DOUBLE_EQ(c.canvas->x(), k.canvasX) << k.zoom;
        EXPECT_DOUBLE_EQ(c.canvas->scaleX(), k.zoom == 0 ? 1 : k.zoom) << k.zoom;
        // Zoom scales the canvas inside the clip. The flash sprite and the clip rectangle describe
        // the camera's place on the stage, so neither may change.
        EXPECT_DOUBLE_EQ(c.flashSprite->x(), flashX);
        EXPECT_DOUBLE_EQ(c._scrollRect->scrollRect()->width, 1280);
        EXPECT_EQ(resizes, 1);
    }
}

TEST_F(CameraTest, StageScaleReachesCanvasAndClip) {
    // The scale is set before the camera is built. It multiplies the zoom, so the canvas scale is
    // 2 * 2 = 4, the canvas moves by 2 * -640 = -1280 and the clip becomes 2 * 1280 = 2560.
    PxCamera::stageScale().set(2, 2);
    PxCamera c;
    c.set_zoom(2);
    EXPECT_DOUBLE_EQ(c.canvas->x(), -1280);
    EXPECT_DOUBLE_EQ(c.canvas->scaleX(), 4);
    EXPECT_DOUBLE_EQ(c._scrollRect->scrollRect()->width, 2560);
    EXPECT_DOUBLE_EQ(c.flashSprite->x(), 1280);
    // The stage scale is static, so it is put back to keep later cameras from inheriting it.
    PxCamera::stageScale().set(1, 1);
}

TEST_F(CameraTest, InvalidOrUnchangedSizesAreIgnored) {
    PxCamera c;
    for (int v : {0, -5, 1280}) {
        resizes = 0;
        // The setter returns the value it was given even when it rejects it, so the result can't
        // be used to tell whether the size changed. Only the width field shows that.
        EXPECT_EQ(c.set_width(v), v);
        EXPECT_EQ(c.width, 1280);
        EXPECT_EQ(resizes, 0) << v;
    }
    c.set_width(640);
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(resizes, 1);
    EXPECT_DOUBLE_EQ(c._scrollRect->scrollRect()->width, 640);
}

// At zoom 1 the largest scroll is the bound minus the camera size: 2000 - 1280 = 720 and 1000 -
// 720 = 280. At zoom 2 the visible part runs from 320 to 960 within the camera, so scroll may go
// from 0 - 320 = -320 up to 2000 - 960 = 1040.
TEST_F(CameraTest, ScrollBoundsClampScroll) {
    struct Case { double zoom, sx, sy, wantX, wantY; };
    const Case cases[] = {
        {1, -50, -50, 0, 0},
        {1, 5000, 5000, 720, 280},
        {2, -5000, 0, -320, 0},
        {2, 5000, 0, 1040, 0},
    };
    for (const auto& k : cases) {
        PxCamera c;
        c.set_zoom(k.zoom);
        c.scroll->set(k.sx, k.sy);
        // Setting the bounds clamps the current scroll at once, with no update needed. That is why
        // the scroll is placed out of range first.
        c.setScrollBoundsRect(0, 0, 2000, 1000);
        EXPECT_DOUBLE_EQ(c.scroll->x, k.wantX) << k.zoom << " " << k.sx;
        if (k.zoom == 1) EXPECT_DOUBLE_EQ(c.scroll->y, k.wantY);
    }
    // Bounds narrower than the camera: the maximum wins.
    PxCamera c;
    c.scroll->set(100, 0);
    // The maximum gives 500 - 1280 = -780, which is below the minimum of 0 and still stands. The
    // missing vertical bounds leave y alone.
    c.setScrollBounds(0.0, 500.0, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(c.scroll->x, -780);
    EXPECT_DOUBLE_EQ(c.scroll->y, 0);
}

// The zones are for a 100 by 50 target in a 1280 by 720 camera. LOCKON takes the target's size,
// centred across at (1280 - 100) / 2 = 590 and raised by a quarter of its height: 335 - 12.5 =
// 322.5. PLATFORMER uses 1280 / 8 by 720 / 3, also raised by a quarter: 240 - 60 = 180. The two
// top-down zones are centred squares with sides of 320 and 160.
TEST_F(CameraTest, FollowStylesBuildTheirDeadZones) {
    struct Case { PxCameraFollowStyle style; bool has; double x, y, w, h; };
    const Case cases[] = {
        {PxCameraFollowStyle::LOCKON, true, 590, 322.5, 100, 50},
        {PxCameraFollowStyle::PLATFORMER, true, 560, 180, 160, 240},
        {PxCameraFollowStyle::TOPDOWN, true, 480, 200, 320, 320},
        {PxCameraFollowStyle::TOPDOWN_TIGHT, true, 560, 280, 160, 160},
        {PxCameraFollowStyle::SCREEN_BY_SCREEN, true, 0, 0, 1280, 720},
        {PxCameraFollowStyle::NO_DEAD_ZONE, false, 0, 0, 0, 0},
    };
    auto t = std::make_shared<PxObject>(0, 0, 100, 50);
    for (const auto& k : cases) {
        PxCamera c;
        c.follow(t, k.style);
        // This must stop the test on a mismatch, because the lines below dereference the dead
        // zone.
        ASSERT_EQ(c.deadzone != nullptr, k.has);
        if (!k.has) continue;
        EXPECT_DOUBLE_EQ(c.deadzone->x, k.x);
        EXPECT_DOUBLE_EQ(c.deadzone->y, k.y);
        EXPECT_DOUBLE_EQ(c.deadzone->width, k.w);
        EXPECT_DOUBLE_EQ(c.deadzone->height, k.h);
    }
}

TEST_F(CameraTest, LerpMovesAShareOfTheRemainingDistance) {
    auto t = std::make_shared<PxObject>(1590, 322.5, 100, 50);  // 1000 right of the dead zone
    PxCamera c;
    c.follow(t, PxCameraFollowStyle::LOCKON, 0.5);
    c.update(1 / 60.0);
    // The goal stays at 1000 while scroll closes half of the gap on each update: 0 to 500, then
    // 500 to 750.
    EXPECT_DOUBLE_EQ(c._scrollTarget->x, 1000);
    EXPECT_DOUBLE_EQ(c.scroll->x, 500);
    c.update(1 / 60.0);
    EXPECT_DOUBLE_EQ(c.scroll->x, 750);

    PxCamera snap;
    snap.follow(t, PxCameraFollowStyle::LOCKON, 2);
    // A lerp above 1 would overshoot the goal, so follow limits it to 1 and a single update
    // arrives exactly.
    EXPECT_DOUBLE_EQ(snap.followLerp, 1);
    snap.update(1 / 60.0);
    EXPECT_DOUBLE_EQ(snap.scroll->x, 1000);
}

// With no dead zone, scroll is the target's midpoint plus targetOffset minus half the camera: 1050
// + 10 - 640 = 420 and 525 - 10 - 360 = 155. One update gets there in full, so neither the lerp of
// 0.1 nor the lead of 5 has a say in this style.
TEST_F(CameraTest, NoDeadZoneCentresOnTheTarget) {
    auto t = std::make_shared<PxObject>(1000, 500, 100, 50);
    PxCamera c;
    c.follow(t, PxCameraFollowStyle::NO_DEAD_ZONE, 0.1);
    c.followLead->set(5, 5);
    c.targetOffset->set(10, -10);
    c.update(1 / 60.0);
    EXPECT_DOUBLE_EQ(c.scroll->x, 1050 + 10 - 640);
    EXPECT_DOUBLE_EQ(c.scroll->y, 525 - 10 - 360);
}

TEST_F(CameraTest, ScreenByScreenMovesOneScreenPerUpdate) {
    auto t = std::make_shared<PxObject>(3000, 100, 10, 10);
    PxCamera c;
    c.follow(t, PxCameraFollowStyle::SCREEN_BY_SCREEN);
    // The target at 3000 lies beyond two screens. Each update steps one 1280-wide screen, to 1280
    // and then 2560, and the third stays put because 3000 falls between 2560 and 3840.
    const double want[] = {1280, 2560, 2560};
    for (double w : want) {
        c.update(1 / 60.0);
        EXPECT_DOUBLE_EQ(c.scroll->x, w);
    }
}

TEST_F(CameraTest, PlainObjectTargetsGetNoLead) {
    auto t = std::make_shared<PxObject>(590, 322.5, 100, 50);
    PxCamera c;
    c.follow(t);
    c.followLead->set(2, 2);
    // The target starts exactly on the dead zone, so this update leaves scroll at 0 and the later
    // move of 10 is the only cause of scrolling. Any lead would push the result past 10.
    c.update(1 / 60.0);
    t->x += 10;
    c.update(1 / 60.0);
    EXPECT_DOUBLE_EQ(c.scroll->x, 10);
}

TEST_F(CameraTest, SettersClampAndCopyKeepsDeadZoneWithoutTarget) {
    PxCamera c;
    // As with the sizes, the setter returns the raw argument while the field holds the clamped
    // value.
    EXPECT_DOUBLE_EQ(c.set_alpha(1.5), 1.5);
    EXPECT_DOUBLE_EQ(c.alpha, 1);
    c.set_color(0xFF808000);
    // Each colour channel becomes a canvas multiplier by dividing by 255, so 0x80 gives 128 / 255
    // and a zero blue channel gives 0.
    EXPECT_NEAR(c.canvas->colorTransform().redMultiplier, 128 / 255.0, 1e-12);
    EXPECT_DOUBLE_EQ(c.canvas->colorTransform().blueMultiplier, 0);
    EXPECT_DOUBLE_EQ(c.canvas->colorTransform().alphaMultiplier, 1);

    auto t = std::make_shared<PxObject>(0, 0, 100, 50);
    c.follow(t);
    PxCamera other;
    other.setScrollBounds(1.0, 2.0, 3.0, 4.0);
    // The other camera follows nothing, so the copy clears the target. The dead zone built by
    // follow survives, still at 590, and the scroll bounds come across in the order min x, max x,
    // min y, max y.
    c.copyFrom(other);
    EXPECT_EQ(c.target, nullptr);
    ASSERT_TRUE(c.deadzone);
    EXPECT_DOUBLE_EQ(c.deadzone->x, 590);
    EXPECT_EQ(c.maxScrollY, 4.0);
}

// At zoom 2 the visible x range is 320 to 960, and merely touching an edge counts as outside. A
// point at 315 with width 6 reaches 321 and is in, while width 5 ends at 320 and is out. The
// rectangle at 950 overlaps the right edge, the one at 960 only touches it.
TEST_F(CameraTest, ContainsPointIsStrict) {
    PxCamera c;
    c.set_zoom(2);
    EXPECT_FALSE(c.containsPoint(PxPoint::weak(c.viewOffsetWidth, 400)));
    EXPECT_TRUE(c.containsPoint(PxPoint::weak(c.viewOffsetX - 5, 400), 6, 0));
    EXPECT_FALSE(c.containsPoint(PxPoint::weak(c.viewOffsetX - 5, 400), 5, 0));
    EXPECT_TRUE(c.containsRect(PxRect::weak(950, 530, 20, 20)));
    EXPECT_FALSE(c.containsRect(PxRect::weak(960, 530, 20, 20)));
}

TEST_F(CameraTest, TransformsDependOnRenderMode) {
    PxCamera tile;
    tile.set_zoom(0.5);
    PxRect r(tile.viewOffsetX + 10, tile.viewOffsetY + 10, 100, 50);
    // In tile mode the canvas itself carries the zoom, so the rectangle has to come back unchanged
    // or it would be scaled twice.
    tile.transformRect(r);
    EXPECT_DOUBLE_EQ(r.x, tile.viewOffsetX + 10);

    // The mode is switched before the second camera is built, as a camera sets itself up for the
    // mode in force at that time.
    PxG::renderTile = false;
    PxG::renderBlit = true;
    PxCamera blit;
    blit.set_zoom(0.5);
    EXPECT_TRUE(blit._useBlitMatrix);
    PxRect b(blit.viewOffsetX + 10, blit.viewOffsetY + 10, 100, 50);
    // Here the view offset is subtracted first and the rest is scaled by the zoom: (10, 10, 100,
    // 50) * 0.5 gives (5, 5, 50, 25).
    blit.transformRect(b);
    EXPECT_DOUBLE_EQ(b.x, 5);
    EXPECT_DOUBLE_EQ(b.y, 5);
    EXPECT_DOUBLE_EQ(b.width, 50);
    EXPECT_DOUBLE_EQ(b.height, 25);
}

TEST_F(CameraTest, BlitCopyPixelsShiftsByTheViewOffset) {
    PxG::renderTile = false;
    PxG::renderBlit = true;
    PxCamera c;
    // A zoom of 1.5 is used because it gives a fractional offset, 1280 * 0.5 / 3 = 213.33, which
    // shows how rounding works.
    c.set_zoom(1.5);
    EXPECT_NEAR(c.viewOffsetX, 213.333333, 1e-5);
    auto px = platform::BitmapData::create(4, 4, true, 0xFF00FF00);
    c.copyPixels(nullptr, px.get(), nullptr, platform::Point(300, 400));
    const int y = 400 - static_cast<int>(c.viewOffsetY);
    // The offset is cut to a whole number before it is subtracted, so x is 300 - 213 = 87. The
    // four pixels fill columns 87 to 90 without being scaled, and 86 and 91 stay empty.
    EXPECT_EQ(c.buffer->getPixel32(87, y), 0xFF00FF00u);
    EXPECT_EQ(c.buffer->getPixel32(86, y), 0u);
    EXPECT_EQ(c.buffer->getPixel32(91, y), 0u);
}

// ---------------------------------------------------------------- batching

TEST_F(CameraTest, ConsecutiveQuadsOfOneGraphicShareAnItem) {
    auto g = makeGraphic();
    auto f = makeFrame(g, 0, 0, 4, 4);
    PxCamera c;
    quad(c, f);
    quad(c, f);
    ASSERT_EQ(stack(c).size(), 1u);
    auto& item = static_cast<PxDrawQuadsItem&>(*c._headOfDrawStack);
    // Each quad adds four rectangle values and six transform values, so two quads make 8. Entries
    // 4 and 5 are the x and y translation of the first quad.
    EXPECT_EQ(item.rects.size(), 8u);
    // copyPixels places the frame by translation to the destination plus the frame offset.
    EXPECT_EQ(item.transforms[4], 10);
    EXPECT_EQ(item.transforms[5], 20);
    c.render();
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 1);
}

// Only the last item on the stack can take another quad. Returning to the first graphic therefore
// opens a third item, which keeps the drawing order right where sprites overlap.
TEST_F(CameraTest, ChangingGraphicOrSettingsStartsNewItems) {
    auto a = makeGraphic(), b = makeGraphic();
    auto fa = makeFrame(a, 0, 0, 4, 4), fb = makeFrame(b, 0, 0, 4, 4);
    PxCamera c;
    quad(c, fa);
    quad(c, fb);
    quad(c, fa);
    auto s = stack(c);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->graphics, a);
    EXPECT_EQ(s[1]->graphics, b);
    EXPECT_EQ(s[2]->graphics, a);

    // Alpha travels in its own array, so a quad that differs only in alpha can join a plain batch.
    // An alpha offset needs a separate item even though it doesn't set the coloured flag.
    struct Case { ColorTransform t; size_t items; bool colored; const char* what; };
    const Case cases[] = {
        {ColorTransform(0.5, 1, 1, 1), 2, true, "red multiplier splits"},
        {ColorTransform(1, 1, 1, 0.5), 1, false, "alpha alone joins"},
        {ColorTransform(1, 1, 1, 1, 0, 0, 0, 10), 2, false, "alpha offset splits"},
    };
    for (const auto& k : cases) {
        c.clearDrawStack();
        quad(c, fa);
        quad(c, fa, &k.t);
        auto st = stack(c);
        ASSERT_EQ(st.size(), k.items) << k.what;
        EXPECT_EQ(st.back()->colored, k.colored) << k.what;
    }
    // Blend, smoothing and shader each split.
    c.clearDrawStack();
    c.copyPixels(fa.get(), nullptr, nullptr, platform::Point(0, 0));
    c.copyPixels(fa.get(), nullptr, nullptr, platform::Point(0, 0), nullptr, platform::BlendMode::ADD);
    c.copyPixels(fa.get(), nullptr, nullptr, platform::Point(0, 0), nullptr, platform::BlendMode::ADD, true);
    auto sh = std::make_shared<PxGraphicsShader>();
    c.copyPixels(fa.get(), nullptr, nullptr, platform::Point(0, 0), nullptr, platform::BlendMode::ADD, true, sh);
    c.copyPixels(fa.get(), nullptr, nullptr, platform::Point(0, 0), nullptr, platform::BlendMode::ADD, true, sh);
    // Five calls give four items: plain, ADD, ADD with smoothing, and the shader pair, which
    // shares one because all its settings match.
    EXPECT_EQ(stack(c).size(), 4u);
}

TEST_F(CameraTest, MeshesInterruptQuadBatches) {
    auto g = makeGraphic();
    auto f = makeFrame(g, 0, 0, 4, 4);
    const std::vector<double> v{0, 0, 10, 0, 10, 10};
    const std::vector<int> i{0, 1, 2};
    const std::vector<double> uv{0, 0, 1, 0, 1, 1};
    const std::vector<int32_t> colors{-1, -1, -1};
    PxCamera c;
    quad(c, f);
    c.drawTriangles(g, v, i, uv);
    quad(c, f);
    auto s = stack(c);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->type, PxDrawItemType::TILES);
    EXPECT_EQ(s[1]->type, PxDrawItemType::TRIANGLES);
    // The quads share a graphic and settings, but joining them would draw the second quad beneath
    // the mesh between them.
    EXPECT_NE(s[0], s[2]);

    c.clearDrawStack();
    c.drawTriangles(g, v, i, uv);
    c.drawTriangles(g, v, i, uv);
    EXPECT_EQ(stack(c).size(), 1u);
    // The colours are all -1, which is 0xFFFFFFFF, opaque white. They change nothing visually, yet
    // a mesh with a colour array can't share an item with meshes that have none.
    c.drawTriangles(g, v, i, uv, &colors);
    EXPECT_EQ(stack(c).size(), 2u);
}

TEST_F(CameraTest, DroppedCameraFreesItsBatches) {
    // Weak pointers watch the graphic and shader without keeping them alive. Once the block ends,
    // anything still owning them, such as a free list or items that own each other, would show up
    // as a pointer that hasn't expired.
    std::weak_ptr<PxGraphic> graphic;
    std::weak_ptr<PxGraphicsShader> shader;
    {
        auto g = makeGraphic();
        auto sh = std::make_shared<PxGraphicsShader>();
        graphic = g;
        shader = sh;
        auto f = makeFrame(g, 0, 0, 4, 4);
        PxCamera c;
        // Interleaved kinds: the render order runs across both per-kind lists.
        quad(c, f);
        c.drawTriangles(g, {0, 0, 10, 0, 10, 10}, {0, 1, 2}, {0, 0, 1, 0, 1, 1});
        c.copyPixels(f.get(), nullptr, nullptr, platform::Point(0, 0), nullptr, std::nullopt, false, sh);
        c.drawTriangles(g, {0, 0, 10, 0, 10, 10}, {0, 1, 2}, {0, 0, 1, 0, 1, 1});
        ASSERT_EQ(stack(c).size(), 4u);
    }
    EXPECT_TRUE(graphic.expired());
    EXPECT_TRUE(shader.expired());
}

TEST_F(CameraTest, ClearedItemsAreReusedOldestFirst) {
    auto a = makeGraphic(), b = makeGraphic(), d = makeGraphic();
    PxCamera c;
    for (auto& g : {a, b, d}) quad(c, makeFrame(g, 0, 0, 4, 4));
    auto first = stack(c);
    c.clearDrawStack();
    EXPECT_EQ(c._headOfDrawStack, nullptr);
    std::vector<PxDrawBaseItem*> freeList;
    // The free list is chained through nextTyped, a separate link from the render-order link that
    // stack() follows.
    for (auto* i = PxCamera::_storageTilesHead.get(); i; i = i->nextTyped.get()) freeList.push_back(i);
    EXPECT_EQ(freeList, first);
    for (auto* i : freeList) {
        // Free items must let go of their graphic, or the static list would keep unused bitmaps in
        // memory.
        EXPECT_EQ(i->graphics, nullptr);
        EXPECT_TRUE(static_cast<PxDrawQuadsItem*>(i)->rects.empty());
    }
    // The next frame takes A first, reset and reconfigured.
    quad(c, makeFrame(d, 0, 0, 4, 4));
    // The item that first drew graphic a now draws d. Its four rectangle values show that nothing
    // from its earlier use is left.
    EXPECT_EQ(c._headOfDrawStack.get(), first[0]);
    EXPECT_EQ(c._headOfDrawStack->graphics, d);
    EXPECT_EQ(static_cast<PxDrawQuadsItem&>(*c._headOfDrawStack).rects.size(), 4u);
}

TEST_F(CameraTest, RenderHandsItemsToTheCanvasInOrder) {
    PxCamera c;
    // Rendering an empty stack must neither count a draw call nor leave a command on the canvas.
    c.render();
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 0);
    EXPECT_TRUE(c.canvas->graphics().commands().empty());
    auto a = makeGraphic(), b = makeGraphic();
    quad(c, makeFrame(a, 0, 0, 4, 4));
    quad(c, makeFrame(b, 0, 0, 4, 4));
    c.render();
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 2);
    EXPECT_FALSE(c.canvas->graphics().commands().empty());
}

// In tile mode the third argument gives the opacity, and at 0 no command is added. In blit mode
// the colour's own alpha is used, and the second argument chooses between blending and
// overwriting.
TEST_F(CameraTest, FillSkipsTransparentBackgroundsAndReplacesInBlitMode) {
    PxCamera tile;
    tile.fill(0x123456, false, 0.0);
    EXPECT_TRUE(tile.canvas->graphics().commands().empty());
    tile.fill(0x123456, false, 0.5);
    EXPECT_FALSE(tile.canvas->graphics().commands().empty());

    PxG::renderTile = false;
    PxG::renderBlit = true;
    PxCamera blit(0, 0, 8, 8);
    blit.buffer->fillRect(platform::Rectangle(0, 0, 8, 8), 0xFFFFFFFF);
    blit.fill(0x80FF0000, true);
    const uint32_t blended = blit.buffer->getPixel32(3, 3);
    EXPECT_EQ(blended >> 24, 0xFFu);
    // Half-transparent red over white keeps about 255 - 128 = 127 of the green, and the buffer
    // stays opaque.
    EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 0x7F, 2);
    blit.fill(0x80FF0000, false);
    const uint32_t replaced = blit.buffer->getPixel32(3, 3);
    EXPECT_EQ(replaced >> 24, 0x80u);
    // Overwriting stores the alpha of 0x80 as it is. Red may come back slightly under 0xFF, so the
    // check leaves room for rounding.
    EXPECT_GE(static_cast<int>((replaced >> 16) & 0xFF), 0xFD);
    EXPECT_EQ(replaced & 0xFFFF, 0u);
}

// ---------------------------------------------------------------- draw items

TEST_F(CameraTest, QuadsItemArrays) {
    auto g = makeGraphic();
    auto f = makeFrame(g, 2, 1, 4, 3);
    PxMatrix m(2, 0, 0, 3, 5, 6);
    PxDrawQuadsItem plain;
    for (int i = 0; i < 3; ++i) plain.addQuad(*f, m, nullptr);
    // Per quad the item holds 4 rectangle values, 6 transform values and 4 alphas, one for each
    // corner. Three quads give 12, 18 and 12, and the colour arrays aren't created for a plain
    // item.
    EXPECT_EQ(plain.rects.size(), 12u);
    EXPECT_EQ(plain.transforms.size(), 18u);
    EXPECT_EQ(plain.alphas.size(), 12u);
    EXPECT_FALSE(plain.colorMultipliers);
    EXPECT_EQ((std::vector<double>(plain.rects.begin(), plain.rects.begin() + 4)), (std::vector<double>{2, 1, 4, 3}));
    EXPECT_EQ((std::vector<double>(plain.transforms.begin(), plain.transforms.begin() + 6)),
              (std::vector<double>{2, 0, 0, 3, 5, 6}));

    PxDrawQuadsItem colored;
    // The flag has to be set before quads are added. A quad without a transform then still writes
    // neutral values, 4 channels for 4 corners, so that the colour arrays stay in step with the
    // other arrays.
    colored.colored = true;
    colored.addQuad(*f, m, nullptr);
    EXPECT_EQ(*colored.colorMultipliers, std::vector<double>(16, 1.0));
    EXPECT_EQ(*colored.colorOffsets, std::vector<double>(16, 0.0));

    const ColorTransform t(0.25, 0.5, 0.75, 0.5, 1, 2, 3, 4);
    // Without the reset the alphas would hold 8 values, and the loop below would read the first
    // quad's neutral colours.
    colored.reset();
    colored.addQuad(*f, m, &t);
    EXPECT_EQ(colored.alphas, std::vector<double>(4, 0.5));
    // The multiplier's fourth channel is 1 because the transform's alpha of 0.5 goes into alphas.
    // Writing it in both places would apply it twice.
    const std::vector<double> mul{0.25, 0.5, 0.75, 1};
    const std::vector<double> off{1, 2, 3, 4};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(std::vector<double>(colored.colorMultipliers->begin() + 4 * v, colored.colorMultipliers->begin() + 4 * v + 4), mul);
        EXPECT_EQ(std::vector<double>(colored.colorOffsets->begin() + 4 * v, colored.colorOffsets->begin() + 4 * v + 4), off);
    }
}

TEST_F(CameraTest, QuadsItemRenderFeedsTheShader) {
    auto g = makeGraphic();
    auto f = makeFrame(g, 0, 0, 4, 4);
    auto shader = std::make_shared<PxGraphicsShader>();
    PxCamera c;
    PxDrawQuadsItem empty;
    empty.graphics = g;
    empty.shader = shader;
    empty.render(c);
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 0);
    EXPECT_TRUE(c.canvas->graphics().commands().empty());

    // Smoothing asked for by either the camera or the item is enough for LINEAR filtering.
    struct Case { bool cameraSmooth, itemSmooth; platform::TextureFilter want; };
    const Case cases[] = {
        {false, false, platform::TextureFilter::NEAREST},
        {true, false, platform::TextureFilter::LINEAR},
        {false, true, platform::TextureFilter::LINEAR},
    };
    for (const auto& k : cases) {
        PxDrawQuadsItem item;
        item.graphics = g;
        item.shader = shader;
        item.antialiasing = k.itemSmooth;
        item.colored = k.cameraSmooth;  // vary the colour switch along with the cases
        const ColorTransform t(0.5, 1, 1, 0.25);
        item.addQuad(*f, PxMatrix(), &t);
        c.set_antialiasing(k.cameraSmooth);
        item.render(c);
        EXPECT_EQ(shader->bitmap->filter, k.want);
        EXPECT_EQ(shader->bitmap->input, g->bitmap);
        // One shader serves all three cases, so exactly four values here means that each render
        // replaces the previous data and doesn't append to it.
        EXPECT_EQ(*shader->alpha->value, std::vector<double>(4, 0.25));
        EXPECT_EQ(shader->hasTransform->value->at(0), 1.0);
        EXPECT_EQ(shader->hasColorTransform->value->at(0), k.cameraSmooth ? 1.0 : 0.0);
        if (k.cameraSmooth) EXPECT_EQ(shader->colorMultiplier->value->at(0), 0.5);
    }
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 3);
}

TEST_F(CameraTest, TrianglesItemQuadsAndColours) {
    auto g = makeGraphic(8, 8);
    auto f = makeFrame(g, 0, 0, 4, 8);
    PxDrawTrianglesItem item;
    item.addQuad(*f, PxMatrix(1, 0, 0, 1, 10, 20), nullptr);
    item.addQuad(*f, PxMatrix(1, 0, 0, 1, 100, 200), nullptr);
    // The first quad uses corners 0 to 3, so the second one's indices are shifted by 4. Each quad
    // is two triangles sharing a diagonal.
    EXPECT_EQ(std::vector<int>(item.indices.begin() + 6, item.indices.end()), (std::vector<int>{4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(std::vector<double>(item.vertices.begin() + 8, item.vertices.end()),
              (std::vector<double>{100, 200, 104, 200, 104, 208, 100, 208}));
    // Texture coordinates are fractions of the bitmap: a 4 by 8 frame on an 8 by 8 bitmap reaches
    // 0.5 across and 1 down.
    EXPECT_EQ(std::vector<double>(item.uvtData.begin(), item.uvtData.begin() + 8),
              (std::vector<double>{0, 0, 0.5, 0, 0.5, 1, 0, 1}));
    EXPECT_EQ(item.get_numTriangles(), 4);
    EXPECT_TRUE(item.colors.empty());

    PxDrawTrianglesItem tinted;
    tinted.colored = true;
    const ColorTransform t(1, 0.5, 0, 1);
    tinted.addQuad(*f, PxMatrix(), &t);
    // Triangle items pack the tint into one ARGB integer per corner. A multiplier of 0.5 rounds to
    // 0x80, giving 0xFFFF8000.
    EXPECT_EQ(tinted.colors, std::vector<int32_t>(4, static_cast<int32_t>(0xFFFF8000u)));
    EXPECT_EQ(tinted.colorsPosition, 4);
}

TEST_F(CameraTest, TrianglesOutsideTheBoundsAreDropped) {
    const std::vector<int> idx{0, 1, 2};
    const std::vector<double> uv{0, 0, 1, 0, 1, 1};
    struct Case { std::vector<double> v; bool kept; const char* what; };
    const Case cases[] = {
        {{-30, 0, -20, 0, -20, 10}, false, "left of the camera"},
        {{-10, 0, 0, 0, 0, 10}, false, "touching the left edge"},
        {{-10, 0, 1, 0, 1, 10}, true, "overlapping by one"},
    };
    for (const auto& k : cases) {
        PxDrawTrianglesItem item;
        // The mesh's bounding box is tested against the given bounds, and touching an edge isn't
        // enough to keep it. A dropped mesh must leave all the arrays and verticesPosition as they
        // were, or later indices would point at the wrong vertices.
        item.addTriangles(k.v, idx, uv, nullptr, nullptr, PxRect::weak(0, 0, 100, 100));
        EXPECT_EQ(item.vertices.size(), k.kept ? 6u : 0u) << k.what;
        EXPECT_EQ(item.indices.size(), k.kept ? 3u : 0u) << k.what;
        EXPECT_EQ(item.uvtData.size(), k.kept ? 6u : 0u) << k.what;
        EXPECT_EQ(item.verticesPosition, k.kept ? 6 : 0) << k.what;
    }
    // Indices are shifted past the vertices already held; position offsets the mesh.
    auto g = makeGraphic();
    PxDrawTrianglesItem item;
    item.addQuad(*makeFrame(g, 0, 0, 4, 4), PxMatrix(), nullptr);
    item.addTriangles({0, 0, 10, 0, 10, 10}, idx, uv, nullptr, PxPoint::weak(5, 5));
    EXPECT_EQ(std::vector<int>(item.indices.begin() + 6, item.indices.end()), (std::vector<int>{4, 5, 6}));
    // The quad fills coordinates 0 to 7, so the mesh starts at 8 with 0 + 5. Entry 13 is the y of
    // its last point, 10 + 5.
    EXPECT_EQ(item.vertices[8], 5);
    EXPECT_EQ(item.vertices[13], 15);
}

// Growing to the left or upwards moves the origin and widens by the same amount, so the far edge
// stays put: x of -5 gives a width of 15 and the right edge is still 10.
TEST_F(CameraTest, InflateBoundsGrowsInEveryDirection) {
    struct Case { double x, y, wx, wy, ww, wh; };
    const Case cases[] = {{5, 5, 0, 0, 10, 10}, {-5, 2, -5, 0, 15, 10}, {20, -3, 0, -3, 20, 13}};
    for (const auto& k : cases) {
        PxRect r(0, 0, 10, 10);
        PxDrawTrianglesItem::inflateBounds(r, k.x, k.y);
        EXPECT_DOUBLE_EQ(r.x, k.wx);
        EXPECT_DOUBLE_EQ(r.y, k.wy);
        EXPECT_DOUBLE_EQ(r.width, k.ww);
        EXPECT_DOUBLE_EQ(r.height, k.wh);
    }
}

TEST_F(CameraTest, TrianglesItemRendersOnlyInTileMode) {
    auto g = makeGraphic();
    PxCamera c;
    PxDrawTrianglesItem item;
    item.graphics = g;
    item.addQuad(*makeFrame(g, 0, 0, 4, 4), PxMatrix(), nullptr);
    PxG::renderTile = false;
    // The mode is read at render time, so the same filled item is skipped here and drawn once the
    // flag is back on.
    item.render(c);
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 0);
    PxG::renderTile = true;
    item.render(c);
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 1);
}

// ---------------------------------------------------------------- shader and reflection

TEST_F(CameraTest, ShaderKeepsGameSourcesAndDeclaresItsParameters) {
    PxGraphicsShader plain;
    for (auto* p : {plain.alpha, plain.colorMultiplier, plain.colorOffset, plain.hasColorTransform, plain.hasTransform})
        EXPECT_NE(p, nullptr);
    // Alpha differs from corner to corner and so is a vertex attribute, while hasTransform is not
    // one.
    EXPECT_TRUE(plain.alpha->attribute);
    EXPECT_FALSE(plain.hasTransform->attribute);
    ASSERT_NE(plain.bitmap, nullptr);
    EXPECT_TRUE(plain.isGenerated);

    const std::string frag = "#pragma header\nvoid main(void) {\n  gl_FragColor = engine_texture2D(bitmap, openfl_TextureCoordv).bgra;\n}\n";
    // With only a fragment source given, the vertex source falls back to the engine's. The game's
    // text is kept exactly as passed, and the helper functions appear only in the expanded source.
    PxGraphicsShader game({}, frag);
    EXPECT_EQ(game.glFragmentSource, frag);
    EXPECT_EQ(game.glVertexSource, PxGraphicsShader::engineVertexSource());
    EXPECT_NE(game.expandedFragmentSource().find("vec4 engine_texture2D"), std::string::npos);
    EXPECT_NE(game.hasTransform, nullptr);
}

// The lookup uses full dotted names as plain strings, so renaming or moving a class means its
// registered name and this list have to agree.
TEST_F(CameraTest, ClassesAreFoundByName) {
    for (const char* name : {"engine.PxCamera", "engine.graphics.tile.PxDrawQuadsItem",
                             "engine.graphics.tile.PxDrawTrianglesItem", "engine.graphics.tile.PxGraphicsShader"})
        EXPECT_NE(rt::findClass(name), nullptr) << name;
}

} // namespace
