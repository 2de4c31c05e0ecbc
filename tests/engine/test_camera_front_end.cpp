// The camera front end: the camera list and its IDs, the default draw targets, the background
// colour, and the per-frame lock, render and unlock passes in both render modes.
#include "GameLoopFixture.h"

#include "engine/PxCamera.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"

#include <algorithm>

using namespace gameloop;

namespace {

// Member initialisers read the size, render flags and default zoom while the fixture is being
// constructed, before SetUp replaces them, and TearDown writes them back. `front` is a direct
// member, so each test starts with a newly constructed front end.
struct CameraFrontEndTest : ::testing::Test {
    CameraFrontEnd front;
    PxCameraPtr oldCamera = PxG::camera;
    PxCameraList oldDefaults = PxBasic::defaultCameras();
    bool oldTile = PxG::renderTile, oldBlit = PxG::renderBlit;
    int32_t oldW = PxG::width, oldH = PxG::height;
    double oldZoom = PxCamera::defaultZoom;

    void SetUp() override {
        // The game size has to be in place before a test calls `front.reset()`, which sizes the
        // main camera from these globals. The reset test expects 64 and 32 back.
        PxG::width = 64;
        PxG::height = 32;
        PxCamera::defaultZoom = 1;
        tileMode(true);
    }
    void TearDown() override {
        PxG::camera = oldCamera;
        PxBasic::defaultCameras() = oldDefaults;
        PxG::renderTile = oldTile;
        PxG::renderBlit = oldBlit;
        PxG::width = oldW;
        PxG::height = oldH;
        PxCamera::defaultZoom = oldZoom;
    }
    // The two flags are written as opposites, so exactly one render mode is on after the call.
    static void tileMode(bool on) {
        PxG::renderTile = on;
        PxG::renderBlit = !on;
    }
    std::vector<int32_t> ids() const {
        std::vector<int32_t> out;
        for (const auto& c : front.list) out.push_back(c->ID);
        return out;
    }
};

TEST_F(CameraFrontEndTest, ConstructionMakesItsDefaultsTheSharedDefaultList) {
    EXPECT_EQ(PxBasic::defaultCameras(), front.defaults);
    // The shared pointer is swapped for an unrelated empty list, so the check after `reset` can't
    // pass merely because construction set it. The comparison is between pointers, not list
    // contents.
    PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
    front.reset();
    EXPECT_EQ(PxBasic::defaultCameras(), front.defaults) << "every reset puts it back";
}

TEST_F(CameraFrontEndTest, ResetLeavesOneMainCameraSizedToTheGame) {
    // No reset runs first, so the list holds just these two cameras and exactly two removals are
    // reported later.
    front.add(std::make_shared<PxCamera>());
    front.add(std::make_shared<PxCamera>());
    auto old = front.list[0];
    std::vector<PxCameraPtr> removed;
    front.cameraRemoved.add([&](PxCameraPtr c) { removed.push_back(c); });
    front.reset();
    // Both sizes are asserted, not merely expected, because the lines below index element 0 of
    // each list.
    ASSERT_EQ(front.list.size(), 1u);
    ASSERT_EQ(front.defaults->size(), 1u);
    EXPECT_EQ(front.list[0], (*front.defaults)[0]);
    EXPECT_EQ(PxG::camera, front.list[0]);
    EXPECT_EQ(PxG::camera->ID, 0);
    EXPECT_EQ(PxG::camera->width, 64);
    EXPECT_EQ(PxG::camera->height, 32);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], old) << "removed first to last";
    EXPECT_FALSE(old->exists) << "and destroyed";
}

TEST_F(CameraFrontEndTest, RemovalRenumbersOnlyInTileMode) {
    for (bool tiles : {true, false}) {
        tileMode(tiles);
        front.reset();
        auto a = front.add(std::make_shared<PxCamera>());
        auto b = front.add(std::make_shared<PxCamera>());
        // The main camera from `reset` takes 0, so a and b get 1 and 2. Removing a moves b to
        // index 1: tile mode rewrites its ID to match, while blit mode leaves it at 2.
        EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1, 2}));
        front.remove(a);
        EXPECT_EQ(b->ID, tiles ? 1 : 2);
        const size_t before = front.list.size();
        front.remove(a);  // not listed any more: ignored
        front.remove(nullptr);
        EXPECT_EQ(front.list.size(), before);
    }
}

TEST_F(CameraFrontEndTest, DefaultDrawTargetsAreASubsetWithoutDuplicates) {
    front.reset();
    // With false as the second argument the camera joins the list but not the default targets, so
    // the defaults still hold the main camera alone.
    auto side = front.add(std::make_shared<PxCamera>(), false);
    EXPECT_EQ(std::count(front.defaults->begin(), front.defaults->end(), side), 0);
    front.setDefaultDrawTarget(side, false);
    EXPECT_EQ(front.defaults->size(), 1u);
    front.setDefaultDrawTarget(side, true);
    front.setDefaultDrawTarget(side, true);
    EXPECT_EQ(std::count(front.defaults->begin(), front.defaults->end(), side), 1);
    // This camera was never added to the front end. Asking for it as a default must do nothing, or
    // the defaults would no longer be a subset of the list.
    auto stranger = std::make_shared<PxCamera>();
    front.setDefaultDrawTarget(stranger, true);
    EXPECT_EQ(std::count(front.defaults->begin(), front.defaults->end(), stranger), 0);
    front.setDefaultDrawTarget(side, false);
    EXPECT_EQ(std::count(front.defaults->begin(), front.defaults->end(), side), 0);
}

TEST_F(CameraFrontEndTest, BackgroundColourReadsTheMainCameraAndWritesEvery) {
    // With no main camera the getter has nothing to read and answers opaque black.
    PxG::camera = nullptr;
    EXPECT_EQ(front.get_bgColor(), 0xFF000000u);
    front.reset();
    auto other = front.add(std::make_shared<PxCamera>());
    EXPECT_EQ(front.set_bgColor(0xFF336699u), 0xFF336699u);
    EXPECT_EQ(PxG::camera->bgColor, 0xFF336699u);
    EXPECT_EQ(other->bgColor, 0xFF336699u);
    // Making the two cameras differ shows that the getter reads the main one: it still answers
    // 0xFF336699.
    other->bgColor = 0xFF000000u;
    EXPECT_EQ(front.get_bgColor(), 0xFF336699u);
}

TEST_F(CameraFrontEndTest, LockRenderAndUnlockSkipHiddenAndGoneCamerasInTileMode) {
    front.reset();
    auto hidden = front.add(std::make_shared<PxCamera>());
    hidden->visible = false;
    auto gone = front.add(std::make_shared<PxCamera>());
    gone->exists = false;
    const PxFramePtr pixel = PxG::bitmap().get_whitePixel();
    PxMatrix m;
    // Every camera gets an old rectangle on its canvas and a queued draw item. A camera that
    // `lock` handles loses both, and one that it skips keeps both, which is what the checks below
    // tell apart.
    for (const auto& c : front.list) {
        c->canvas->graphics().beginFill(0xFF0000, 1);
        c->canvas->graphics().drawRect(0, 0, 1, 1);
        c->canvas->graphics().endFill();
        c->drawPixels(pixel.get(), nullptr, m);
    }
    auto size = [](const PxCameraPtr& c) { return c->canvas->graphics().commands().size(); };
    const size_t hiddenBefore = size(hidden), goneBefore = size(gone);
    // What a canvas holds after a clear and the background fill alone.
    platform::Graphics reference;
    // Passing `reference` sends the fill to a separate graphics object. The expected command count
    // then comes from the same fill code as the real one, not from a fixed number.
    PxG::camera->fill(PxG::camera->bgColor & 0xFFFFFF, true, 1, &reference);

    front.lock();
    EXPECT_EQ(size(PxG::camera), reference.commands().size());
    EXPECT_EQ(PxG::camera->_headOfDrawStack, nullptr) << "last frame's items went back to their pools";
    EXPECT_EQ(size(hidden), hiddenBefore);
    EXPECT_NE(hidden->_headOfDrawStack, nullptr);
    EXPECT_EQ(size(gone), goneBefore);

    // `lock` emptied the draw stack, so a new item is queued here. Without it `render` would have
    // nothing to add to the canvas.
    PxG::camera->drawPixels(pixel.get(), nullptr, m);
    front.render();
    EXPECT_GT(size(PxG::camera), reference.commands().size()) << "the batch reaches the canvas";
    EXPECT_EQ(size(hidden), hiddenBefore);
    front.unlock();
    PxG::bitmap().reset();
}

TEST_F(CameraFrontEndTest, LockFillsTheBufferInBlitModeAndUpdateSkipsInactive) {
    tileMode(false);
    front.reset();
    PxG::camera->bgColor = 0xFF224466u;
    ASSERT_TRUE(PxG::camera->buffer);
    // The buffer is painted white first, so the background colour read back can only have been put
    // there by `lock`.
    PxG::camera->buffer->fillRect(PxG::camera->buffer->rect(), 0xFFFFFFFFu);
    front.lock();
    EXPECT_EQ(PxG::camera->buffer->getPixel32(1, 1), 0xFF224466u);

    // Update: active and existing cameras only, visible or not.
    auto follower = front.add(std::make_shared<PxCamera>());
    // The target lies far outside the 64 x 32 view, so following it has to change the scroll
    // position.
    auto target = std::make_shared<PxObject>(500, 300, 1, 1);
    follower->follow(target);
    follower->visible = false;
    const double startX = follower->scroll->x;
    front.update(1.0 / 60);
    EXPECT_NE(follower->scroll->x, startX) << "an invisible camera still updates";
    follower->active = false;
    const double stoppedX = follower->scroll->x;
    // The target moves again, so an update that still reached the inactive camera would have
    // something to follow. An unchanged scroll therefore means the camera was skipped.
    target->x = 900;
    front.update(1.0 / 60);
    EXPECT_EQ(follower->scroll->x, stoppedX);
}

}  // namespace
