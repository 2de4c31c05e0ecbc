// Health-style bars drawn by the GL renderer and read back: two bars of a UI state, bound to one
// field of an owner and filling from opposite ends, follow the field as it changes while a UI
// substate is open over the state.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/addons/ui/PxUIState.h"
#include "engine/addons/ui/PxUISubState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/ui/PxBar.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"

#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace testsupport::argb;

class BarRenderTest : public testsupport::WindowSuite<BarRenderTest> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(160, 120);
        camera = testsupport::addStageCamera(clearStage());
        mainCamera.use(camera);
    }
    void TearDown() override {
        if (state) state->destroy();
        mainCamera.restore();
        window_->stage().removeChildren();
        camera->destroy();
        PxG::bitmap().reset();
    }
    std::shared_ptr<platform::BitmapData> frame() {
        state->draw();
        camera->render();
        return captureFrame();
    }
    PxBarPtr healthBar(double y, PxBarFillDirection direction) {
        auto bar = std::make_shared<PxBar>(10, y, direction, 100, 10, rt::Dynamic(owner), "health", 0, 2);
        bar->createFilledBar(static_cast<int32_t>(RED), static_cast<int32_t>(GREEN));
        bar->updateBar();
        state->add(bar);
        return bar;
    }
    // Where along the bar (0 to 99) the colour changes from `first` to the other, -1 if nowhere.
    static int edge(const platform::BitmapData& f, int y, uint32_t first) {
        for (int x = 0; x < 100; ++x)
            if (!testsupport::pixelNear(f.getPixel32(10 + x, y), first, 3)) return x;
        return -1;
    }

    PxCameraPtr camera;
    testsupport::MainCameraSwap mainCamera;
    std::shared_ptr<PxUIState> state;
    rt::Record owner = rt::makeRecord({{"health", 1}});
};

TEST_F(BarRenderTest, BarsFollowTheirFieldFromBothEnds) {
    state = std::make_shared<PxUIState>();
    state->create();
    state->persistentUpdate = true;  // the bars keep polling under the substate
    auto leftToRight = healthBar(10, PxBarFillDirection::LEFT_TO_RIGHT);
    auto rightToLeft = healthBar(40, PxBarFillDirection::RIGHT_TO_LEFT);
    auto sub = std::make_shared<PxUISubState>();
    state->openSubState(sub);
    state->tryUpdate(1.0 / 60);
    ASSERT_EQ(state->subState, sub);

    struct Case {
        double health;
        int ltrEdge, rtlEdge;  // first pixel of the second colour along each bar
    };
    for (Case c : {Case{1, 50, 50}, Case{1.5, 75, 25}, Case{0.2, 10, 90}}) {
        SCOPED_TRACE(c.health);
        owner->set("health", c.health);
        state->tryUpdate(1.0 / 60);
        EXPECT_EQ(leftToRight->value, c.health);
        auto f = frame();
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(10, 15), GREEN, 3)) << "fills from the left";
        EXPECT_EQ(edge(*f, 15, GREEN), c.ltrEdge);
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(109, 45), GREEN, 3)) << "fills from the right";
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(10, 45), RED, 3));
        EXPECT_EQ(edge(*f, 45, RED), c.rtlEdge);
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(111, 15), BLACK, 3)) << "nothing past the bar";
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(50, 25), BLACK, 3));
    }

    owner->set("health", 0);
    state->tryUpdate(1.0 / 60);
    auto empty = frame();
    EXPECT_EQ(edge(*empty, 15, RED), -1) << "no filled part at zero";
    EXPECT_EQ(edge(*empty, 45, RED), -1);
}

}  // namespace
