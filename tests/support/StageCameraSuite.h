#pragma once
// A render suite with one camera on an empty 160 x 120 stage as the game's camera; each test's
// drawing is read back with frame(). Bitmaps cached by a test go with it.
#include "tests/support/EngineRenderState.h"
#include "tests/support/RenderWindow.h"

#include <memory>

namespace testsupport {

template <class Suite>
class StageCameraSuite : public WindowSuite<Suite> {
protected:
    void SetUp() override {
        resetDrawGlobals(160, 120);
        camera = addStageCamera(WindowSuite<Suite>::clearStage());
        mainCamera.use(camera);
    }
    void TearDown() override {
        mainCamera.restore();
        WindowSuite<Suite>::window_->stage().removeChildren();
        camera->destroy();
        PxG::bitmap().reset();
    }
    std::shared_ptr<platform::BitmapData> frame() {
        camera->render();
        return WindowSuite<Suite>::captureFrame();
    }

    PxCameraPtr camera;
    MainCameraSwap mainCamera;
};

}  // namespace testsupport
