// Two cameras on one stage: a zoomed world camera that follows a target, and a transparent HUD
// camera above it. Each sprite draws only to its own camera, the world camera shows through the
// HUD camera, and the world camera's effects stay inside its own area.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxRandom.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace testsupport::argb;
constexpr uint32_t WORLD_BG = 0xFF204080;

// World camera: screen area (0, 0)-(100, 80) at zoom 2, so it shows a 50 x 40 part of the world
// whose top-left lies 25, 20 into the camera. Screen point = 2 * (world - scroll - (25, 20)).
// The target (8 x 8 at world 300, 200) is followed LOCKON: scroll (254, 166), and the target lands
// on screen at (42, 28)-(58, 44), centred across, a quarter of its height above centre down.
constexpr double TARGET_X = 300, TARGET_Y = 200;
constexpr double SCROLL_X = 254, SCROLL_Y = 166;

class TwoCamerasRenderTest : public testsupport::WindowSuite<TwoCamerasRenderTest> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(160, 120);
        oldRandom = PxG::random;
        PxG::random = std::make_shared<PxRandom>(4242);
        auto& stage = clearStage();

        world = std::make_shared<PxCamera>(0, 0, 100, 80);
        stage.addChild(world->flashSprite);
        world->set_zoom(2);
        world->bgColor = WORLD_BG;
        hud = testsupport::addStageCamera(stage);  // above the world camera
        hud->bgColor = 0x00000000;
        hud->scroll->set(37, 23);  // must not move the HUD
        mainCamera.use(world);

        target = solid(TARGET_X, TARGET_Y, 8, 8, GREEN, world);
        // At camera point (30, 25): screen (10, 10)-(30, 22).
        nearWorld = solid(SCROLL_X + 30, SCROLL_Y + 25, 10, 6, RED, world);
        // At camera point (70, 25): screen (90, 10)-(110, 22), cut at the camera's right edge.
        edgeWorld = solid(SCROLL_X + 70, SCROLL_Y + 25, 10, 6, RED, world);
        // HUD pieces: one inside the world camera's area, one outside it.
        hudInside = solid(70, 60, 20, 10, BLUE, hud);
        hudInside->scrollFactor->set(0, 0);
        hudOutside = solid(120, 90, 20, 10, BLUE, hud);
        hudOutside->scrollFactor->set(0, 0);

        world->follow(target, PxCameraFollowStyle::LOCKON);
        world->update(1.0 / 60);
        hud->update(1.0 / 60);
    }
    void TearDown() override {
        for (auto& s : sprites) s->destroy();
        sprites.clear();
        mainCamera.restore();
        window_->stage().removeChildren();
        world->destroy();
        hud->destroy();
        PxG::bitmap().reset();
        PxG::random = oldRandom;
    }

    PxSpritePtr solid(double x, double y, int w, int h, uint32_t colour, const PxCameraPtr& camera) {
        auto s = std::make_shared<PxSprite>(x, y);
        s->makeGraphic(w, h, static_cast<int32_t>(colour), true);
        s->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, camera));
        sprites.push_back(s);
        return s;
    }

    // One frame as the game draws it: each camera's background, every sprite, the batches, then
    // the effects over them.
    std::shared_ptr<platform::BitmapData> frame() {
        for (auto* c : {world.get(), hud.get()}) {
            c->clearDrawStack();
            c->canvas->graphics().clear();
            c->fill(c->bgColor & 0xFFFFFF, c->useBgAlphaBlending, ((c->bgColor >> 24) & 0xFF) / 255.0);
        }
        for (auto& s : sprites) s->draw();
        for (auto* c : {world.get(), hud.get()}) c->render();
        for (auto* c : {world.get(), hud.get()}) c->drawFX();
        return captureFrame();
    }
    void update(double elapsed) {
        world->update(elapsed);
        hud->update(elapsed);
    }
    static ::testing::AssertionResult near(uint32_t got, uint32_t want, int tol = 3) {
        return testsupport::pixelNear(got, want, tol);
    }

    PxCameraPtr world, hud;
    PxSpritePtr target, nearWorld, edgeWorld, hudInside, hudOutside;
    std::vector<PxSpritePtr> sprites;
    testsupport::MainCameraSwap mainCamera;
    std::shared_ptr<PxRandom> oldRandom;
};

// The HUD pieces, which no world effect may touch.
void expectHud(const std::shared_ptr<platform::BitmapData>& f) {
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(71, 61), BLUE, 3)) << "HUD over the world camera";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(89, 69), BLUE, 3)) << "HUD over the world camera";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(121, 91), BLUE, 3)) << "HUD outside the world camera";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(139, 99), BLUE, 3)) << "HUD outside the world camera";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(141, 95), BLACK, 3)) << "HUD drawn at 1x, unscrolled";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(119, 95), BLACK, 3)) << "HUD drawn at 1x, unscrolled";
}

TEST_F(TwoCamerasRenderTest, FollowedTargetSitsAtTheWorldCameraCentreMagnified) {
    EXPECT_DOUBLE_EQ(world->scroll->x, SCROLL_X);
    EXPECT_DOUBLE_EQ(world->scroll->y, SCROLL_Y);
    auto f = frame();
    struct Probe {
        int x, y;
        uint32_t want;
        const char* what;
    };
    const Probe probes[] = {
        {43, 29, GREEN, "target top-left, 2x"},
        {57, 43, GREEN, "target bottom-right, 2x"},
        {50, 36, GREEN, "target centre"},
        {41, 36, WORLD_BG, "left of the target"},
        {59, 36, WORLD_BG, "right of the target"},
        {50, 27, WORLD_BG, "above the target"},
        {50, 45, WORLD_BG, "below the target"},
        {11, 11, RED, "world sprite top-left"},
        {29, 21, RED, "world sprite bottom-right"},
        {9, 15, WORLD_BG, "left of the world sprite"},
        {31, 15, WORLD_BG, "right of the world sprite"},
        {20, 23, WORLD_BG, "below the world sprite"},
        {95, 15, RED, "edge sprite inside the world camera"},
        {99, 15, RED, "edge sprite at the world camera's last column"},
        {101, 15, BLACK, "edge sprite cut at the world camera's edge"},
        {105, 15, BLACK, "edge sprite cut at the world camera's edge"},
        {2, 2, WORLD_BG, "world background through the HUD camera"},
        {98, 78, WORLD_BG, "world background through the HUD camera"},
        {50, 82, BLACK, "below the world camera: the stage"},
        {130, 20, BLACK, "beside the world camera: the stage"},
    };
    for (const auto& p : probes) EXPECT_TRUE(near(f->getPixel32(p.x, p.y), p.want)) << p.what << " at " << p.x << "," << p.y;
    expectHud(f);
}

TEST_F(TwoCamerasRenderTest, FollowKeepsTheMovedTargetCentred) {
    target->x += 13;
    target->y -= 7;
    update(1.0 / 60);
    EXPECT_DOUBLE_EQ(world->scroll->x, SCROLL_X + 13);
    EXPECT_DOUBLE_EQ(world->scroll->y, SCROLL_Y - 7);
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(43, 29), GREEN));
    EXPECT_TRUE(near(f->getPixel32(57, 43), GREEN));
    EXPECT_TRUE(near(f->getPixel32(41, 36), WORLD_BG));
    // The still world sprite slid the other way, twice as far: to screen x -16..4, y 24..36.
    EXPECT_TRUE(near(f->getPixel32(2, 30), RED));
    EXPECT_TRUE(near(f->getPixel32(6, 30), WORLD_BG));
    EXPECT_TRUE(near(f->getPixel32(2, 22), WORLD_BG));
    expectHud(f);
}

TEST_F(TwoCamerasRenderTest, FlashAndFadeColourOnlyTheWorldCamera) {
    world->flash(0xFFFFFFFF, 1);
    update(0.5);
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(5, 70), 0xFF8FA0BF)) << "half white over the world background";
    EXPECT_TRUE(near(f->getPixel32(98, 78), 0xFF8FA0BF)) << "the overlay reaches the camera's corner";
    EXPECT_TRUE(near(f->getPixel32(50, 36), 0xFF7FFF7F, 4)) << "half white over the target";
    EXPECT_TRUE(near(f->getPixel32(20, 15), 0xFFFF7F7F, 4)) << "half white over the world sprite";
    EXPECT_TRUE(near(f->getPixel32(101, 40), BLACK)) << "nothing right of the world camera";
    EXPECT_TRUE(near(f->getPixel32(50, 81), BLACK)) << "nothing below the world camera";
    expectHud(f);

    update(0.5);  // flash over
    world->fade(0xFFFF00FF, 0.5, false);
    update(0.25);
    f = frame();
    EXPECT_TRUE(near(f->getPixel32(5, 70), 0xFF8F20BF, 4)) << "half way to magenta";
    update(0.25);
    f = frame();
    for (auto [x, y] : {std::pair{5, 70}, std::pair{50, 36}, std::pair{20, 15}, std::pair{98, 2}})
        EXPECT_TRUE(near(f->getPixel32(x, y), 0xFFFF00FF)) << "faded out at " << x << "," << y;
    EXPECT_TRUE(near(f->getPixel32(101, 40), BLACK));
    EXPECT_TRUE(near(f->getPixel32(130, 20), BLACK));
    EXPECT_TRUE(near(f->getPixel32(50, 81), BLACK));
    expectHud(f);
    // A finished fade-out stays.
    update(1);
    f = frame();
    EXPECT_TRUE(near(f->getPixel32(50, 36), 0xFFFF00FF));
}

TEST_F(TwoCamerasRenderTest, ShakeMovesTheWorldPictureWithinItsIntensityAndEndsAtRest) {
    world->shake(0.05, 1, {}, true, PxAxes::X);
    PxRandom mirror(4242);
    update(0.25);
    // Up to a twentieth of the camera's 100 width, magnified by its zoom.
    const double offset = mirror.float_(-5, 5) * 2;
    ASSERT_LE(std::abs(offset), 10.0);
    const int dx = static_cast<int>(std::lround(offset));
    ASSERT_GE(std::abs(dx), 3) << "pick a seed with a visible offset";
    auto f = frame();
    EXPECT_TRUE(near(f->getPixel32(42 + dx + 1, 36), GREEN)) << dx;
    EXPECT_TRUE(near(f->getPixel32(58 + dx - 2, 36), GREEN)) << dx;
    EXPECT_TRUE(near(f->getPixel32(dx > 0 ? 42 + dx - 2 : 58 + dx + 1, 36), WORLD_BG)) << dx;
    // The camera's whole area moved, its edge too.
    EXPECT_TRUE(near(f->getPixel32(100 + dx - 2, 50), WORLD_BG)) << dx;
    EXPECT_TRUE(near(f->getPixel32(100 + dx + 1, 50), BLACK)) << dx;
    if (dx > 0) {
        EXPECT_TRUE(near(f->getPixel32(dx - 2, 50), BLACK)) << "stage bared at the left";
    }
    expectHud(f);

    update(1);
    f = frame();
    EXPECT_TRUE(near(f->getPixel32(43, 36), GREEN));
    EXPECT_TRUE(near(f->getPixel32(41, 36), WORLD_BG));
    EXPECT_TRUE(near(f->getPixel32(57, 36), GREEN));
    EXPECT_TRUE(near(f->getPixel32(59, 36), WORLD_BG));
    EXPECT_TRUE(near(f->getPixel32(99, 40), WORLD_BG));
    EXPECT_TRUE(near(f->getPixel32(101, 40), BLACK));
    expectHud(f);
}

} // namespace
