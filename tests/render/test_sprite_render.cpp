// Sprites drawn through a camera by the GL renderer and read back: placement, flips, scale,
// rotation, tint, alpha, clipping and batching.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "source/editors/DropDownButton.h"

#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"
#include "tests/support/StageCameraSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The base suite supplies the camera and window. Tests build sprites into the list, draw them in
// that order, and take one frame to probe.
class SpriteRenderTest : public testsupport::StageCameraSuite<SpriteRenderTest> {
protected:
    void TearDown() override {
        // Sprites are destroyed before the base class tears down, while the camera and window they
        // were drawn with still exist.
        for (auto& s : sprites) s->destroy();
        sprites.clear();
        StageCameraSuite::TearDown();
    }
    // A sprite over a bitmap whose left half is red and right half is blue.
    PxSpritePtr halves(double x, double y, int w = 20, int h = 10) {
        auto b = platform::BitmapData::create(w, h, true, 0xFFFF0000);
        // The blue part takes w - w / 2 columns so that odd widths are covered as well: for w = 21
        // it starts at 10 and is 11 wide.
        b->fillRect(platform::Rectangle(w / 2, 0, w - w / 2, h), 0xFF0000FF);
        auto s = std::make_shared<PxSprite>(x, y);
        s->set_pixels(b);
        sprites.push_back(s);
        return s;
    }

    // Holds the sprites from creation to TearDown. A sprite made without halves() must be pushed
    // here by the test, or the draw loop skips it.
    std::vector<PxSpritePtr> sprites;
};

using namespace testsupport::argb;

TEST_F(SpriteRenderTest, PlacementFlipScaleAndRotation) {
    auto plain = halves(10, 10);
    auto flipped = halves(40, 10);
    flipped->set_flipX(true);
    auto scaled = halves(80, 10);
    scaled->scale->set(2, 2);  // about its centre: covers x 70..110, y 5..25
    auto turned = halves(10, 60);
    turned->set_angle(90);  // about (20, 65): red half on top, blue below
    auto scrolledOut = halves(0, 100);
    // The camera is not scrolled in this test, so a factor of zero must leave the sprite at its
    // own position; the probe at (2, 105) checks that.
    scrolledOut->scrollFactor->set(0, 0);
    for (auto& s : sprites) s->draw();
    auto f = frame();

    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(12, 15), RED));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(27, 15), BLUE));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(9, 15), BLACK));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(31, 15), BLACK));

    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(42, 15), BLUE)) << "mirrored";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(57, 15), RED)) << "mirrored";

    // Both corner probes lie outside the unscaled area of x 80..100, y 10..20, so they hold colour
    // only if the sprite grew in both directions.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(72, 7), RED));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(108, 23), BLUE));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(69, 15), BLACK));

    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(20, 57), RED)) << "turned a quarter clockwise";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(20, 73), BLUE)) << "turned a quarter clockwise";
    // This point is inside the sprite before turning, x 10..30, y 60..70, but outside it
    // afterwards, when it covers x 15..25, y 55..75.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(12, 65), BLACK));

    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(2, 105), RED));
}

TEST_F(SpriteRenderTest, CameraScrollMovesScrollingSpritesOnly) {
    // With a scroll of 20 the world sprite moves from x 30..50 to 10..30, so 12 is red and 32, red
    // if nothing had moved, is black. The sprite with factor zero stays at 30..50.
    camera->scroll->set(20, 0);
    auto world = halves(30, 10);
    auto hud = halves(30, 40);
    hud->scrollFactor->set(0, 0);
    for (auto& s : sprites) s->draw();
    auto f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(12, 15), RED));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(32, 15), BLACK));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(32, 45), RED));
}

TEST_F(SpriteRenderTest, TintAlphaAndClip) {
    auto tinted = halves(10, 10);
    tinted->set_color(0x00FF00);  // red * green tint = black, blue * green = black
    auto white = std::make_shared<PxSprite>(40, 10);
    // The colour parameter is a signed 32-bit value, and opaque white does not fit one without the
    // cast.
    white->makeGraphic(20, 10, static_cast<int32_t>(0xFFFFFFFFu));
    sprites.push_back(white);
    white->set_color(0x00FF00);
    auto faded = std::make_shared<PxSprite>(70, 10);
    faded->makeGraphic(20, 10, static_cast<int32_t>(0xFFFFFFFFu));
    sprites.push_back(faded);
    faded->set_alpha(0.5);
    auto clipped = halves(100, 10);
    // The rectangle is in the sprite's own pixels, so it keeps screen x 110..120, y 10..15. The
    // probe at (102, 12) is left of it and (112, 17) below it.
    clipped->set_clipRect(PxRect::get(10, 0, 10, 5));
    for (auto& s : sprites) s->draw();
    auto f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(12, 15), BLACK));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(45, 15), 0xFF00FF00));
    // White at half alpha over black gives about 80 in each channel; the wider tolerance allows
    // for rounding in the blend.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(75, 15), 0xFF808080, 4));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(102, 12), BLACK)) << "clipped away";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(112, 12), BLUE)) << "kept in place";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(112, 17), BLACK)) << "clipped away";
}

TEST_F(SpriteRenderTest, SpritesOfOneAtlasAreOneDrawCall) {
    auto sheet = platform::BitmapData::create(20, 10, true, 0xFFFF0000);
    sheet->fillRect(platform::Rectangle(10, 0, 10, 10), 0xFF00FF00);
    for (int i = 0; i < 8; ++i) {
        auto s = std::make_shared<PxSprite>(i * 15.0, 30);
        // All eight sprites load the same bitmap object, cut into two 10x10 frames. They show
        // different frames but share one texture, which is what lets the renderer batch them.
        s->loadGraphic(sheet, true, 10, 10);
        // Even sprites show the red frame and odd ones the green. Sprite 1 starts at x = 15, so
        // the probe at 20 falls on green.
        s->animation->set_frameIndex(i % 2);
        sprites.push_back(s);
    }
    for (auto& s : sprites) s->draw();
    auto f = frame();
    // The count belongs to the last rendered frame, so it is read after frame() and before
    // anything else is rendered.
    EXPECT_EQ(window_->lastDrawCalls(), 1);
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5, 35), RED));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(20, 35), 0xFF00FF00));
}

}  // namespace

TEST_F(SpriteRenderTest, AToolkitButtonsLookAndLabelStayWithTheButtonUnderAScrolledCamera) {
    // An editor's panel is fixed to the screen while its camera follows the chart.
    camera->scroll->set(50, 30);
    PxUIDefaultImages::get(PxUIAssets::IMG_BUTTON_THIN);
    auto label = std::make_shared<PxSprite>();
    // A 6x6 label has 36 red pixels, the exact number expected below, so a label that is scaled,
    // clipped or partly covered fails.
    label->makeGraphic(6, 6, static_cast<int32_t>(0xFFFF0000u));
    auto button = std::make_shared<DropDownButton>(20, 20, label);
    button->loadGraphicSlice9({PxUIAssets::IMG_BUTTON_THIN}, 20, 20, {{2, 2, 15, 15}}, 18, 18);
    // Only the button's factor is set, and the label has to follow it. Anything still scrolling
    // would shift by (-50, -30); from x 20..40 that is -30..-10, off the screen, so its count
    // would drop to zero.
    button->scrollFactor->set(0, 0);
    button->draw();
    auto f = frame();
    int look = 0, red = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t p = f->getPixel32(x, y);
            const bool in = x >= 20 && x < 40 && y >= 20 && y < 40;
            // Pure black counts as background, also inside the button, so look holds only the
            // pixels that are neither black nor near red.
            if (p == 0xFF000000u) continue;
            if (!in) ++outside;
            else if (testsupport::pixelNear(p, RED)) ++red;
            else ++look;
        }
    // The area has 400 pixels, 36 of them under the label. A loose lower bound shows that the
    // image was drawn without fixing its exact artwork.
    EXPECT_GT(look, 100) << "the button's look in its place";
    EXPECT_EQ(red, 36) << "the label in its place";
    EXPECT_EQ(outside, 0);
    // The button was never added to the sprites list, so TearDown would not destroy it.
    button->destroy();
}
