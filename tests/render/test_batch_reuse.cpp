// Frames of a camera's quad batches drawn again and again through the GL renderer: the batch
// storage is kept from frame to frame, steady frames allocate nothing, and what a frame shows
// never carries anything over from a larger or differently laid out frame before it.
#include "engine/PxCamera.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/geom/ColorTransform.h"

#include "tests/support/CountingNew.h"
#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <vector>

using platform::ColorTransform;

namespace {

constexpr uint32_t kReuseBlack = 0xFF000000u, kReuseRed = 0xFFFF0000u, kReuseGreen = 0xFF00FF00u;

class BatchReuseTest : public testsupport::WindowSuite<BatchReuseTest> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(160, 120);
        camera = testsupport::addStageCamera(clearStage());
        red = std::make_shared<PxGraphic>(std::nullopt, platform::BitmapData::create(4, 4, true, kReuseRed));
        green = std::make_shared<PxGraphic>(std::nullopt, platform::BitmapData::create(4, 4, true, kReuseGreen));
        redFrame = whole(red);
        greenFrame = whole(green);
    }
    void TearDown() override {
        window_->stage().removeChildren();
        camera->destroy();
    }

    static PxFramePtr whole(const PxGraphicPtr& g) {
        auto f = std::make_shared<PxFrame>(g);
        f->set_frame(PxRect::get(0, 0, g->width, g->height));
        return f;
    }

    struct Quad {
        bool green;
        double x, y;
        const ColorTransform* colour;
    };
    // One game frame: the camera's batches refilled and turned into draw commands.
    void drawFrame(const std::vector<Quad>& quads) {
        camera->clearDrawStack();
        camera->canvas->graphics().clear();
        PxDrawBaseItem::drawCalls = 0;
        for (const auto& q : quads) {
            PxMatrix m(4, 0, 0, 4, q.x, q.y);  // 16 x 16 on screen
            camera->drawPixels(q.green ? greenFrame.get() : redFrame.get(), nullptr, m, q.colour);
        }
        camera->render();
    }
    // The first quad batch of the camera's canvas.
    const platform::QuadBatch* firstBatch() const {
        for (const auto& c : camera->canvas->graphics().commands())
            if (c.op == platform::GraphicsOp::DrawQuads && c.payload)
                return static_cast<const platform::QuadBatch*>(c.payload.get());
        return nullptr;
    }

    std::shared_ptr<PxCamera> camera;
    PxGraphicPtr red, green;
    PxFramePtr redFrame, greenFrame;
};

::testing::AssertionResult reuseNear(uint32_t got, uint32_t want) { return testsupport::pixelNear(got, want, 3); }

TEST_F(BatchReuseTest, BatchStorageIsKeptAcrossFrames) {
    const std::vector<Quad> many{{false, 0, 0, nullptr}, {false, 20, 0, nullptr}, {false, 40, 0, nullptr},
                                 {false, 60, 0, nullptr}, {false, 80, 0, nullptr}, {false, 100, 0, nullptr}};
    drawFrame(many);
    window_->renderFrame();
    auto& item = static_cast<PxDrawQuadsItem&>(*camera->_headOfDrawStack);
    const double* rects = item.rects.data();
    const platform::QuadBatch* batch = firstBatch();
    ASSERT_NE(batch, nullptr);
    const float* vertices = batch->vertices.data();

    // Fewer quads, elsewhere: the same item and batch, in the same storage.
    drawFrame({{false, 10, 60, nullptr}, {false, 50, 60, nullptr}});
    EXPECT_EQ(&static_cast<PxDrawQuadsItem&>(*camera->_headOfDrawStack), &item);
    EXPECT_EQ(item.rects.data(), rects);
    EXPECT_EQ(item.rects.size(), 8u);
    EXPECT_EQ(item.alphas, std::vector<double>(8, 1.0));
    EXPECT_EQ(firstBatch(), batch);
    EXPECT_EQ(batch->vertices.data(), vertices);
    ASSERT_EQ(batch->quads, 2);
    EXPECT_EQ((std::vector<float>(batch->vertices.begin(), batch->vertices.begin() + 16)),
              (std::vector<float>{10, 60, 0, 0, 26, 60, 1, 0, 10, 76, 0, 1, 26, 76, 1, 1}));

    // The smaller upload reuses the renderer's buffer; nothing of the six quads before is left.
    auto f = captureFrame();
    EXPECT_TRUE(reuseNear(f->getPixel32(15, 65), kReuseRed));
    EXPECT_TRUE(reuseNear(f->getPixel32(55, 65), kReuseRed));
    for (int x : {5, 25, 45, 65, 85, 105}) EXPECT_TRUE(reuseNear(f->getPixel32(x, 5), kReuseBlack)) << x;
    EXPECT_EQ(drawCalls(), 1);
}

TEST_F(BatchReuseTest, SteadyFramesThroughTheRendererAllocateNothing) {
#if !COUNTING_NEW_ENABLED
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    const ColorTransform half(1, 1, 1, 0.5), tint(0, 1, 1, 1, 0, 255, 0, 0);
    // Batches of changing size and program: plain, per-vertex alpha, colour transformed, and
    // a second graphic; each frame moves everything a little.
    auto frameAt = [&](int i) {
        const double dx = i % 3;
        std::vector<Quad> quads;
        for (int k = 0; k < 4 + i % 5; ++k) quads.push_back({false, dx + k * 18.0, 0, nullptr});
        quads.push_back({false, dx, 30, &half});
        quads.push_back({false, dx + 20, 30, &tint});
        quads.push_back({true, dx, 60, nullptr});
        return quads;
    };
    std::vector<std::vector<Quad>> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(frameAt(i));
    const long probe = testsupport::countedAllocations.load();
    { auto p = std::make_shared<int>(1); }
    ASSERT_GT(testsupport::countedAllocations.load(), probe) << "the counter sees allocations";

    for (int i = 0; i < 3; ++i) {
        drawFrame(frames[static_cast<std::size_t>(4 + i)]);  // the largest frames warm everything up
        window_->renderFrame();
    }
    const long before = testsupport::countedAllocations.load();
    for (int i = 0; i < 8; ++i) {
        drawFrame(frames[static_cast<std::size_t>(i)]);
        window_->renderFrame();
    }
    EXPECT_EQ(testsupport::countedAllocations.load() - before, 0);
}

TEST_F(BatchReuseTest, ProgramsChangingBetweenBatchesKeepTheirVertexLayout) {
    // Lean, full (colour transform) and lean again, then the same frame once more: each batch
    // must read its own vertex layout whatever the batch before it used.
    const ColorTransform tint(0, 1, 1, 1, 0, 255, 0, 0), half(1, 1, 1, 0.5);
    const std::vector<Quad> quads{{false, 0, 0, nullptr}, {true, 30, 0, nullptr}, {false, 60, 0, &tint},
                                  {true, 90, 0, &half},   {false, 120, 0, nullptr}};
    for (int round = 0; round < 2; ++round) {
        drawFrame(quads);
        auto f = captureFrame();
        EXPECT_TRUE(reuseNear(f->getPixel32(8, 8), kReuseRed)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(38, 8), kReuseGreen)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(68, 8), kReuseGreen)) << round;  // red removed, green added
        EXPECT_TRUE(reuseNear(f->getPixel32(98, 8), 0xFF008000u)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(128, 8), kReuseRed)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(8, 40), kReuseBlack)) << round;
        EXPECT_EQ(PxDrawBaseItem::drawCalls, 5) << round;
    }
}

TEST_F(BatchReuseTest, QuadBatchesJoiningOneDrawKeepEveryQuad) {
    // Two camera batches of one texture whose shaders both draw plainly (the engine's own and a
    // second copy of it) become one GL draw; the second must not lose the first's vertices.
    auto twin = std::make_shared<PxGraphicsShader>();
    for (int round = 0; round < 2; ++round) {
        camera->clearDrawStack();
        camera->canvas->graphics().clear();
        PxDrawBaseItem::drawCalls = 0;
        const PxMatrix left(4, 0, 0, 4, 10, 10), right(4, 0, 0, 4, 90, 10), below(4, 0, 0, 4, 50, 60);
        camera->drawPixels(redFrame.get(), nullptr, left, nullptr);
        camera->drawPixels(redFrame.get(), nullptr, right, nullptr, std::nullopt, false, twin);
        camera->drawPixels(redFrame.get(), nullptr, below, nullptr);
        camera->render();
        EXPECT_EQ(PxDrawBaseItem::drawCalls, 3) << round;
        auto f = captureFrame();
        EXPECT_EQ(drawCalls(), 1) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(18, 18), kReuseRed)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(98, 18), kReuseRed)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(58, 68), kReuseRed)) << round;
        EXPECT_TRUE(reuseNear(f->getPixel32(58, 18), kReuseBlack)) << round;
    }
}

} // namespace
