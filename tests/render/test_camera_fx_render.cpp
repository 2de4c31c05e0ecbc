// Camera flash, fade and shake as they reach the screen: overlays blended over the picture in
// the same batch as other solid fills, and the shaken picture moved on screen.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/math/PxRandom.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "runtime/Reflect.h"

#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Starts a camera effect, advances it with update() by a chosen time step, then checks single
// pixels of the captured window. frame() never calls update(), so a test knows how far an effect
// has run from its own update() calls. It can be called again within a test, because it clears the
// camera's earlier drawing and reuses the same square.
class CameraFxRenderTest : public testsupport::WindowSuite<CameraFxRenderTest> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(160, 120);
        oldRandom = PxG::random;
        // The fixed seed makes the shake repeatable, and the shake test seeds a second generator
        // with the same 4242 to work out the offset. The generator is global, so TearDown puts the
        // old one back.
        PxG::random = std::make_shared<PxRandom>(4242);
        camera = testsupport::addStageCamera(clearStage());
    }
    void TearDown() override {
        window_->stage().removeChildren();
        camera->destroy();
        PxG::random = oldRandom;
    }

    // One frame as the game draws it: background, the red square at (40, 40), the batches,
    // then the effects.
    std::shared_ptr<platform::BitmapData> frame(uint32_t bg = 0x204080) {
        // Batches and canvas fills are both emptied first, since some tests take several frames
        // from one camera and an overlay left from the last frame would tint the next.
        camera->clearDrawStack();
        camera->canvas->graphics().clear();
        camera->fill(bg, false, 1.0);
        if (!square) {
            graphic = std::make_shared<PxGraphic>(std::nullopt, platform::BitmapData::create(20, 20, true, 0xFFFF0000));
            square = std::make_shared<PxFrame>(graphic);
            square->set_frame(PxRect::get(0, 0, 20, 20));
        }
        // The 20x20 square covers 40 to 59 on both axes, so (50, 50) probes its middle and (5, 5)
        // bare background.
        camera->copyPixels(square.get(), nullptr, nullptr, platform::Point(40, 40));
        camera->render();
        camera->drawFX();
        return captureFrame();
    }
    // The tolerance absorbs rounding in the blend, where a channel may land between two values,
    // such as 143.5.
    static ::testing::AssertionResult near(uint32_t got, uint32_t want, int tol = 3) {
        return testsupport::pixelNear(got, want, tol);
    }

    std::shared_ptr<PxCamera> camera;
    PxGraphicPtr graphic;
    PxFramePtr square;
    std::shared_ptr<PxRandom> oldRandom;
};

TEST_F(CameraFxRenderTest, HalfFlashBlendsOverBackgroundAndSprites) {
    camera->flash(0xFFFFFFFF, 1);
    // Half of the one second flash leaves white at alpha 0.5. Over 0x204080 that gives (32 + 255)
    // / 2 = 143.5, (64 + 255) / 2 = 159.5 and (128 + 255) / 2 = 191.5, hence 0x8FA0BF.
    camera->update(0.5);
    auto f = frame();
    // Half white over the background 0x204080 and over the red square.
    EXPECT_TRUE(near(f->getPixel32(5, 5), 0xFF8FA0BF));
    EXPECT_TRUE(near(f->getPixel32(50, 50), 0xFFFF7F7F));
    EXPECT_TRUE(near(f->getPixel32(159, 119), 0xFF8FA0BF)) << "the overlay reaches the view's edges";
    // Once the flash has run out the picture is back.
    camera->update(0.5);
    f = frame();
    EXPECT_TRUE(near(f->getPixel32(5, 5), 0xFF204080));
    EXPECT_TRUE(near(f->getPixel32(50, 50), 0xFFFF0000));
}

TEST_F(CameraFxRenderTest, FlashColourWithoutAlphaIsDrawnOpaqueAndFadeCoversIt) {
    camera->flash(0x0000FF00, 1);  // alpha byte 0
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(50, 50), 0xFF00FF00));
    camera->fade(0xFF000000, 0.5, false);
    camera->update(0.25);  // flash at 0.75, fade about half way
    f = frame();
    // Green at 0.75 over the background gives (8, 207, 32), and black at 0.5 over that gives (4,
    // 104, 16), which is 0x046810. In the opposite order green would be far stronger.
    EXPECT_TRUE(near(f->getPixel32(5, 5), 0xFF046810, 4)) << "fade drawn over the flash";
    // The fade has now run its full 0.5 seconds, so solid black hides the flash, which is itself
    // only halfway through.
    camera->update(0.25);
    f = frame();
    EXPECT_TRUE(near(f->getPixel32(5, 5), 0xFF000000));
    EXPECT_TRUE(near(f->getPixel32(50, 50), 0xFF000000));
}

// Draws without frame(), because the textured square would come between the background and the
// overlays. Only three solid fills remain, and they must share one draw call.
TEST_F(CameraFxRenderTest, OverlaysJoinTheBatchOfTheBackground) {
    camera->flash(0xFFFFFFFF, 1);
    camera->fade(0xFF000000, 1, true);
    camera->update(0.5);
    camera->clearDrawStack();
    camera->canvas->graphics().clear();
    camera->fill(0x204080, false, 1.0);
    camera->render();
    camera->drawFX();
    window_->captureFrame();
    EXPECT_EQ(window_->lastDrawCalls(), 1);
}

TEST_F(CameraFxRenderTest, ShakeMovesThePictureAndEndsAtRest) {
    camera->shake(0.1, 1, {}, true, PxAxes::X);
    PxRandom mirror(4242);
    camera->update(0.25);
    // A strength of 0.1 on a 160 pixel wide view allows 16 pixels either way. The mirror's first
    // number matches the shake's only if nothing else has drawn from the global generator since
    // SetUp.
    const int dx = static_cast<int>(std::lround(mirror.float_(-16, 16)));
    ASSERT_GE(std::abs(dx), 3) << "pick a seed with a visible offset";
    auto f = frame();
    // The square's left edge moved by dx; the row above it is background.
    EXPECT_TRUE(near(f->getPixel32(40 + dx + 1, 50), 0xFFFF0000));
    // Probes the side the square moved away from, at a point it covers when at rest. With dx = 5
    // that is x = 43, left of the new edge at 45; with dx = -5 it is x = 56, right of the new end
    // at 55. An offset of at least 3 keeps the probe inside the resting square.
    EXPECT_TRUE(near(f->getPixel32(dx > 0 ? 40 + dx - 2 : 60 + dx + 1, 50), 0xFF204080));
    // The total of 1.25 seconds exceeds the shake's duration of 1, so the left edge must be back
    // at exactly 40.
    camera->update(1);
    f = frame();
    EXPECT_TRUE(near(f->getPixel32(40, 50), 0xFFFF0000));
    EXPECT_TRUE(near(f->getPixel32(39, 50), 0xFF204080));
}

} // namespace

namespace {

TEST_F(CameraFxRenderTest, PostProcessPassLeavesTheScreenAlone) {
    const auto before = frame();
    const rt::ClassInfo* info = rt::findClass("engine.effects.postprocess.PostProcess");
    ASSERT_NE(info, nullptr);
    // The source is deliberately not valid GLSL, so the calls below must get through without a
    // working shader.
    rt::Dynamic pass(rt::createInstance(info, std::vector<rt::Dynamic>{rt::Dynamic("void main() { broken")}));
    const rt::Dynamic next(rt::createInstance(info));
    ASSERT_FALSE(pass.isNull());
    rt::callMethod(pass, "enable", std::vector<rt::Dynamic>{next});
    pass.setField("to", next);
    rt::callMethod(pass, "setUniform", std::vector<rt::Dynamic>{rt::Dynamic("uTime"), rt::Dynamic(1.5)});
    rt::callMethod(pass, "update", std::vector<rt::Dynamic>{rt::Dynamic(1.0 / 60)});
    rt::callMethod(pass, "capture");
    rt::callMethod(pass, "render", std::vector<rt::Dynamic>{rt::Dynamic()});
    rt::callMethod(pass, "rebuild");
    // The field was given a value above, yet must read null after these calls.
    EXPECT_TRUE(pass.field("to").isNull());
    const auto after = frame();
    // Every seventh pixel in both directions is compared exactly, without the tolerance of near().
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 160; x += 7) ASSERT_EQ(after->getPixel32(x, y), before->getPixel32(x, y)) << x << "," << y;
}

} // namespace
