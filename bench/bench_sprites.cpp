// Frame time of 2,000 and 10,000 sprites (no animations) cut from one atlas, drawn through a
// camera and composited by the GL renderer (headless, 1280x720).
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

Window& window() {
    static std::unique_ptr<Window> w = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        WindowAttributes a;
        a.width = 1280;
        a.height = 720;
        a.title = "bench_sprites";
        return std::make_unique<Window>(a);
    }();
    return *w;
}

// A 128x128 sheet of sixty-four 16x16 cells, each its own shade.
std::shared_ptr<BitmapData> atlas() {
    auto bd = BitmapData::create(128, 128, true, 0);
    for (int cy = 0; cy < 8; ++cy)
        for (int cx = 0; cx < 8; ++cx)
            bd->fillRect(Rectangle(cx * 16 + 1, cy * 16 + 1, 14, 14),
                         0xFF000000u | uint32_t(cx * 32) << 16 | uint32_t(cy * 32) << 8 | 0x80u);
    return bd;
}

struct Scene {
    PxCameraPtr camera;
    std::vector<PxSpritePtr> sprites;
};

Scene makeScene(int count) {
    Window& w = window();
    PxG::width = 1280;
    PxG::height = 720;
    PxG::renderTile = true;
    PxG::renderBlit = false;
    PxCamera::defaultZoom = 1;
    PxCamera::gameInitialZoom = 1;
    w.stage().removeChildren();
    Scene scene;
    scene.camera = std::make_shared<PxCamera>();
    w.stage().addChild(scene.camera->flashSprite);
    PxG::camera = scene.camera;
    PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>(1, scene.camera);
    auto sheet = atlas();
    scene.sprites.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto s = std::make_shared<PxSprite>(i % 100 * 12.8, (i / 100) % 72 * 10.0);
        s->loadGraphic(sheet, true, 16, 16);
        s->animation->set_frameIndex(i % 64);
        // A mix of plain, scaled, turned, tinted and faded sprites, as a busy song shows.
        if (i % 3 == 1) s->scale->set(1.5, 1.5);
        if (i % 5 == 2) s->set_angle(i % 360);
        // Tinted sprites come in runs (a layer of them), so batches break only at the run edges.
        if ((i / 500) % 4 == 3) s->set_color(0xFF8040);
        if (i % 4 == 0) s->set_alpha(0.75);
        scene.sprites.push_back(std::move(s));
    }
    return scene;
}

void teardown(Scene& scene) {
    for (auto& s : scene.sprites) s->destroy();
    scene.sprites.clear();
    window().stage().removeChildren();
    scene.camera->destroy();
    PxG::camera = nullptr;
    PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
    PxG::bitmap().reset();
}

void runSprites(benchmark::State& state, bool composite) {
    Window& w = window();
    Scene scene = makeScene(int(state.range(0)));
    double totalMs = 0, drawMs = 0;
    int frames = 0;
    int drawCalls = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.camera->clearDrawStack();
        scene.camera->canvas->graphics().clear();
        PxDrawBaseItem::drawCalls = 0;
        for (const auto& s : scene.sprites) s->draw();
        const auto t1 = std::chrono::steady_clock::now();
        scene.camera->render();
        if (composite) {
            w.renderer().render(w.stage(), w.width(), w.height());
            glFinish();
        }
        const auto t2 = std::chrono::steady_clock::now();
        drawMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        totalMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
        drawCalls = composite ? w.renderer().lastFrame().drawCalls : PxDrawBaseItem::drawCalls;
        ++frames;
    }
    state.counters["frame_ms"] = frames ? totalMs / frames : 0;
    state.counters["sprite_draw_ms"] = frames ? drawMs / frames : 0;
    state.counters["draw_calls"] = drawCalls;
    state.counters["sprites"] = double(scene.sprites.size());
    teardown(scene);
}

// Sprite draws, camera batching and GL compositing: the whole frame.
void BM_SpritesFrame(benchmark::State& state) { runSprites(state, true); }
BENCHMARK(BM_SpritesFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Sprite draws and camera batching only: the engine's share of the frame.
void BM_SpritesDrawOnly(benchmark::State& state) { runSprites(state, false); }
BENCHMARK(BM_SpritesDrawOnly)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
