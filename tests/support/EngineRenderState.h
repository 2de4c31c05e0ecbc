#pragma once
// Engine draw globals put in one known state for tests: the game size, tile rendering, 1x zoom,
// no cached bitmaps and a zero batch counter, whatever an earlier test left behind.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <memory>
#include <vector>

namespace testsupport {

inline void useTileRendering() {
    PxG::renderTile = true;
    PxG::renderBlit = false;
    PxG::bitmap().reset();
}

inline void resetDrawGlobals(int width, int height) {
    PxG::width = width;
    PxG::height = height;
    useTileRendering();
    PxCamera::defaultZoom = 1;
    PxCamera::gameInitialZoom = 1;
    PxCamera::updateFramerate = 60;
    PxCamera::stageScale().set(1, 1);
    PxDrawBaseItem::drawCalls = 0;
}

// Tile rendering for the holder's lifetime; the earlier render mode comes back after, with the
// bitmap cache emptied at both ends so no graphic outlives its test.
class TileRenderingScope {
public:
    TileRenderingScope() : tile_(PxG::renderTile), blit_(PxG::renderBlit) { useTileRendering(); }
    ~TileRenderingScope() {
        PxG::bitmap().reset();
        PxG::renderTile = tile_;
        PxG::renderBlit = blit_;
    }
    TileRenderingScope(const TileRenderingScope&) = delete;
    TileRenderingScope& operator=(const TileRenderingScope&) = delete;

private:
    bool tile_, blit_;
};

// Makes a camera the game's camera and its objects' only default camera for one test; the
// earlier ones come back on restore (or at the latest when the swap goes away).
class MainCameraSwap {
public:
    MainCameraSwap() = default;
    MainCameraSwap(const MainCameraSwap&) = delete;
    MainCameraSwap& operator=(const MainCameraSwap&) = delete;
    ~MainCameraSwap() { restore(); }

    void use(const PxCameraPtr& camera) {
        if (!active_) {
            oldCamera_ = PxG::camera;
            oldDefaults_ = PxBasic::defaultCameras();
            active_ = true;
        }
        PxG::camera = camera;
        PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>(1, camera);
    }
    void restore() {
        if (!active_) return;
        PxBasic::defaultCameras() = oldDefaults_;
        PxG::camera = oldCamera_;
        oldCamera_.reset();
        oldDefaults_.reset();
        active_ = false;
    }

private:
    bool active_ = false;
    PxCameraPtr oldCamera_;
    PxCameraList oldDefaults_;
};

// A new camera as the stage's only child, with nothing queued to draw.
inline PxCameraPtr addStageCamera(platform::Stage& stage) {
    auto camera = std::make_shared<PxCamera>();
    stage.addChild(camera->flashSprite);
    camera->clearDrawStack();
    camera->canvas->graphics().clear();
    return camera;
}

} // namespace testsupport
