// A camera's batches drawn through the sprite shader and read back from the GL renderer.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"
#include "platform/geom/ColorTransform.h"

#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using platform::ColorTransform;

namespace {

// Queues small solid textures on a camera, turns them into batches with render(), and reads pixels
// and draw call counts back from the window. frame() does not clear the camera's queue, so each
// test queues its whole picture before calling it. Texture packing is a renderer setting that
// outlives a single camera, so it is saved in SetUp and restored in TearDown for the tests that
// follow.
class CameraRenderTest : public testsupport::WindowSuite<CameraRenderTest> {
protected:
    void SetUp() override {
        // The probes and zoom sums below rely on this 160x120 view, whose centre is (80, 60).
        testsupport::resetDrawGlobals(160, 120);
        camera = testsupport::addStageCamera(clearStage());
        packingBefore = window_->renderer().texturePacking();
    }
    void TearDown() override {
        window_->renderer().setTexturePacking(packingBefore);
        window_->stage().removeChildren();
        camera->destroy();
    }

    // render() is needed once per queued picture. A later captureFrame() on its own draws the same
    // display list again, which the packing comparison uses.
    std::shared_ptr<platform::BitmapData> frame() {
        camera->render();
        return captureFrame();
    }

    // Frames hold their graphic weakly, so the test keeps every graphic it makes.
    PxGraphicPtr solid(uint32_t argb, int w = 4, int h = 4) {
        graphics.push_back(std::make_shared<PxGraphic>(std::nullopt, platform::BitmapData::create(w, h, true, argb)));
        return graphics.back();
    }
    // The frame's rectangle spans the whole graphic, so no part of the texture is cut off.
    static PxFramePtr whole(const PxGraphicPtr& g) {
        auto f = std::make_shared<PxFrame>(g);
        f->set_frame(PxRect::get(0, 0, g->width, g->height));
        return f;
    }
    // Draws the frame scaled by 5 with its top-left at (x, y).
    void draw(const PxFramePtr& f, double x, double y, const ColorTransform* t = nullptr) {
        // A default 4x4 texture becomes a 20x20 square, so squares placed 30 apart leave gaps of
        // 10 pixels between them.
        PxMatrix m(5, 0, 0, 5, x, y);
        camera->drawPixels(f.get(), nullptr, m, t);
    }

    std::shared_ptr<PxCamera> camera;
    bool packingBefore = true;
    std::vector<PxGraphicPtr> graphics;
};

::testing::AssertionResult near(uint32_t got, uint32_t want, int tol = 3) {
    return testsupport::pixelNear(got, want, tol);
}

// The order red, red, blue, red makes three runs. The last red cannot join the first two, because
// blue was queued in between and the drawing order has to hold.
TEST_F(CameraRenderTest, OneBatchPerRunOfTheSameGraphic) {
    auto red = whole(solid(0xFFFF0000));
    auto blue = whole(solid(0xFF0000FF));
    draw(red, 0, 0);
    draw(red, 30, 0);
    draw(blue, 60, 0);
    draw(red, 90, 0);
    // Each texture from its own: a draw call per run.
    window_->renderer().setTexturePacking(false);
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(10, 10), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(40, 10), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(70, 10), 0xFF0000FF));
    EXPECT_TRUE(near(f->getPixel32(100, 10), 0xFFFF0000));
    // The first square ends at 20 and the second starts at 30, so x = 25 falls in the gap.
    EXPECT_TRUE(near(f->getPixel32(25, 10), 0xFF000000));
    // The first count is the engine's own tally of batches, the second what the renderer issued.
    // Without packing they agree.
    EXPECT_EQ(PxDrawBaseItem::drawCalls, 3);
    EXPECT_EQ(drawCalls(), 3);
    // From the pack page the small textures share, the runs join one draw call, the pixels the same.
    window_->renderer().setTexturePacking(true);
    // Captures without calling render() again, so packing is the only thing that differs between
    // the two pictures.
    auto packed = captureFrame();
    EXPECT_EQ(drawCalls(), 1);
    int differing = 0;
    for (int y = 0; y < f->height(); ++y)
        for (int x = 0; x < f->width(); ++x) differing += packed->getPixel32(x, y) != f->getPixel32(x, y);
    // Packing must not change a single pixel, so this comparison has no tolerance. A texel
    // bleeding in from a neighbour on the page would show up here.
    EXPECT_EQ(differing, 0);
}

TEST_F(CameraRenderTest, ShaderAppliesAlphaAndColourTransforms) {
    auto red = whole(solid(0xFFFF0000));
    // Expected colours are red after the transform, blended over black. In the third case red is
    // halved by the tint and again by alpha, 255 * 0.5 * 0.5 = 63.75, about 0x40. In the fourth
    // the offset takes alpha from 255 to 0, so only the black behind is seen.
    struct Case { ColorTransform t; uint32_t want; const char* what; };
    const Case cases[] = {
        {ColorTransform(1, 1, 1, 0.5), 0xFF800000, "vertex alpha halves every channel"},
        {ColorTransform(0, 1, 1, 1, 0, 255, 0, 0), 0xFF00FF00, "red removed, green offset"},
        {ColorTransform(0.5, 1, 1, 0.5), 0xFF400000, "tint and alpha together"},
        {ColorTransform(1, 1, 1, 1, 0, 0, 0, -255), 0xFF000000, "alpha offset clears the texel"},
    };
    double x = 0;
    for (const auto& k : cases) {
        draw(red, x, 0, &k.t);
        x += 30;
    }
    auto f = frame();
    // Starts again from zero so that each case is read where the first loop drew it, 10 pixels in
    // from the square's corner.
    x = 0;
    for (const auto& k : cases) {
        EXPECT_TRUE(near(f->getPixel32(static_cast<int>(x) + 10, 10), k.want)) << k.what;
        x += 30;
    }
}

TEST_F(CameraRenderTest, TransparentTexelsStayTransparentUnderOffsets) {
    auto clear = whole(solid(0x00000000));
    // On an opaque texel these zero multipliers and full offsets would give white. On a fully
    // clear one the offsets must add nothing.
    const ColorTransform t(0, 0, 0, 1, 255, 255, 255, 0);
    // With a stage colour other than black, a texel wrongly drawn as opaque black would be noticed
    // too.
    window_->stage().setColor(0x204060);
    draw(clear, 0, 0, &t);
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(10, 10), 0xFF204060));
}

TEST_F(CameraRenderTest, ZoomMagnifiesAboutTheCentre) {
    auto red = whole(solid(0xFFFF0000, 2, 2));
    camera->set_zoom(2);
    // Screen position is centre + (position - centre) * zoom, so the left edge is 80 + (79 - 80) *
    // 2 = 78 and the right edge 80 + (81 - 80) * 2 = 82. The right and bottom edges are exclusive,
    // so 81 is still red and 82 already black.
    camera->copyPixels(red.get(), nullptr, nullptr, platform::Point(79, 59));
    auto f = frame();
    // Camera (79..81, 59..61) lands on screen (78..82, 58..62).
    EXPECT_TRUE(near(f->getPixel32(78, 58), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(81, 61), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(77, 57), 0xFF000000));
    EXPECT_TRUE(near(f->getPixel32(82, 62), 0xFF000000));
}

TEST_F(CameraRenderTest, ZoomOutShrinksAboutTheCentre) {
    auto red = whole(solid(0xFFFF0000, 8, 8));
    camera->set_zoom(0.5);
    // Camera (0..8) lands on screen 40 + x * 0.5, so (40..44); the camera centre stays put.
    camera->copyPixels(red.get(), nullptr, nullptr, platform::Point(0, 0));
    // This square spans the centre: x from 76 to 84 lands on 78 to 82, and y from 56 to 64 on 58
    // to 62.
    camera->copyPixels(red.get(), nullptr, nullptr, platform::Point(76, 56));
    auto f = frame();
    // Vertically the mapping is 30 + y * 0.5, so the first square covers 30 to 34 there, and (39,
    // 29) lies just outside its corner.
    EXPECT_TRUE(near(f->getPixel32(41, 31), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(39, 29), 0xFF000000));
    EXPECT_TRUE(near(f->getPixel32(79, 59), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(82, 62), 0xFF000000));
}

TEST_F(CameraRenderTest, BackgroundFillLiesBeneathTheBatches) {
    camera->fill(0x336699, false, 1.0);
    auto red = whole(solid(0xFFFF0000));
    camera->copyPixels(red.get(), nullptr, nullptr, platform::Point(30, 30));
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(2, 2), 0xFF336699));
    // Together with (2, 2) this checks opposite corners of the view, showing that the fill spans
    // it.
    EXPECT_TRUE(near(f->getPixel32(157, 117), 0xFF336699));
    // Drawn unscaled, the 4x4 square covers only 30 to 33, so the probe has to stay close to its
    // corner.
    EXPECT_TRUE(near(f->getPixel32(31, 31), 0xFFFF0000));
}

TEST_F(CameraRenderTest, GameShaderWithItsOwnFragmentSource) {
    // Swaps red and blue after the engine's sampling.
    auto swap = std::make_shared<PxGraphicsShader>(
        std::string{}, "#pragma header\nvoid main(void) {\n  gl_FragColor = engine_texture2D(bitmap, openfl_TextureCoordv).bgra;\n}\n");
    auto red = whole(solid(0xFFFF0000));
    PxMatrix m(5, 0, 0, 5, 0, 0);
    // Calls drawPixels directly because the draw() helper takes no shader. The matrix is the same
    // scale by 5, placed at the origin.
    camera->drawPixels(red.get(), nullptr, m, nullptr, std::nullopt, false, swap);
    auto f = frame();
    // The bgra swizzle turns red (1, 0, 0, 1) into (0, 0, 1, 1), so blue on screen shows that the
    // custom fragment source ran.
    EXPECT_TRUE(near(f->getPixel32(10, 10), 0xFF0000FF)) << swap->compileLog();
    EXPECT_FALSE(swap->compileFailed()) << swap->compileLog();
}

} // namespace
