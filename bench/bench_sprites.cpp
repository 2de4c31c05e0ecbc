// Frame time of 1,000 to 20,000 animated, turning sprites cut from one 8-frame atlas, updated,
// drawn through one camera and composited by the GL renderer (headless, 1280x720). Every sprite
// shows a new frame at a new angle each frame, so nothing can be cached between frames.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"

#include "bench/CameraFrameBench.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr int kFrames = 8;
// A little over one animation frame per game frame, so every update moves every sprite on.
constexpr double kElapsed = 1.0 / 50.0;
constexpr double kFrameRate = 60.0;
// Degrees turned a frame.
constexpr double kTurn = 7.0;

using bench::window;

// A strip of eight size x size cells, each its own shade with a bar across it so turns show.
std::shared_ptr<BitmapData> atlas(int size) {
    auto bd = BitmapData::create(size * kFrames, size, true, 0);
    const int inset = size / 8;
    for (int f = 0; f < kFrames; ++f) {
        bd->fillRect(Rectangle(f * size + inset, inset, size - 2 * inset, size - 2 * inset),
                     0xFF000000u | uint32_t(f * 32) << 16 | uint32_t(255 - f * 32) << 8 | 0x80u);
        bd->fillRect(Rectangle(f * size + inset, size / 2 - inset / 2, size - 2 * inset, inset > 0 ? inset : 1),
                     0xFFFFFFFFu);
    }
    return bd;
}

// The sprites live in a group, as a state's members do, and turn by their own angular velocity.
struct Scene {
    PxCameraPtr camera;
    std::shared_ptr<PxTypedGroup<PxSprite>> group;
    std::vector<PxSpritePtr> sprites;
};

Scene makeScene(int count, int size) {
    Scene scene;
    scene.camera = bench::openCamera(kElapsed);
    scene.group = std::make_shared<PxTypedGroup<PxSprite>>();
    auto sheet = atlas(size);
    std::vector<int32_t> loop(kFrames);
    for (int f = 0; f < kFrames; ++f) loop[size_t(f)] = f;
    scene.sprites.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Scattered over the whole window (co-prime steps), all of them on screen.
        const double x = (i * 37) % (1280 - size);
        const double y = (i * 53) % (720 - size);
        auto s = std::make_shared<PxSprite>(x, y);
        s->loadGraphic(sheet, true, size, size);
        s->animation->add("spin", loop, kFrameRate, true);
        s->animation->play("spin", true, false, i % kFrames);
        s->set_angle(i % 360);
        s->angularVelocity = kTurn / kElapsed;
        scene.group->add(s);
        scene.sprites.push_back(std::move(s));
    }
    return scene;
}

void teardown(Scene& scene) {
    scene.group->clear();
    scene.group->destroy();
    bench::closeCamera(scene.camera, scene.sprites);
}


// Args: sprite count, sprite size in pixels.
void BM_AnimatedSprites(benchmark::State& state) {
    const int size = int(state.range(1));
    Scene scene = makeScene(int(state.range(0)), size);
    bench::measureCameraFrames(
        state, *scene.camera,
        [&] { scene.group->update(kElapsed); },
        [&] { scene.group->draw(); });
    state.counters["sprites"] = double(scene.sprites.size());
    teardown(scene);
}
BENCHMARK(BM_AnimatedSprites)
    ->ArgNames({"count", "px"})
    ->ArgsProduct({{1000, 5000, 20000}, {64, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
