// Frame time of 500 text sprites whose text changes every frame (a running score), so each one
// lays out and rasterises its text again before it is drawn through a camera and composited by
// the GL renderer (headless, 1280x720).
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/text/PxTextBorderStyle.h"
#include "platform/app/Window.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include "bench/CameraFrameBench.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kTexts = 500;
constexpr double kElapsed = 1.0 / 60.0;

using bench::window;

struct Scene {
    PxCameraPtr camera;
    std::vector<PxTextPtr> texts;
};

Scene makeScene(bool border) {
    Scene scene;
    scene.camera = bench::openCamera(kElapsed);
    scene.texts.reserve(kTexts);
    // A 20 x 25 grid of 64 x 28 cells fills the window.
    for (int i = 0; i < kTexts; ++i) {
        auto t = std::make_shared<PxText>((i % 20) * 64.0, (i / 20) * 28.8, 0, "Score: 0", 16);
        if (border) t->setBorderStyle(PxTextBorderStyle::OUTLINE, static_cast<int32_t>(0xFF000000u), 1);
        scene.texts.push_back(std::move(t));
    }
    return scene;
}

void teardown(Scene& scene) { bench::closeCamera(scene.camera, scene.texts); }


// Arg: 1 draws each text with a one-pixel outline, as score lines usually are.
void BM_ChangingTexts(benchmark::State& state) {
    Scene scene = makeScene(state.range(0) != 0);
    int64_t score = 0;
    std::string line;
    line.reserve(32);
    bench::measureCameraFrames(
        state, *scene.camera,
        [&] {
            score += 350;
            for (size_t i = 0; i < scene.texts.size(); ++i) {
                line = "Score: ";
                line += std::to_string(score + int64_t(i) * 10);
                scene.texts[i]->set_text(line);
                scene.texts[i]->update(kElapsed);
            }
        },
        [&] {
            for (const auto& t : scene.texts) t->draw();
        });
    state.counters["texts"] = double(scene.texts.size());
    teardown(scene);
}
BENCHMARK(BM_ChangingTexts)->ArgName("outline")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
