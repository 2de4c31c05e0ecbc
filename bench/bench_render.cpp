// Frame time of the GL compositor on 10,000 textured quads from one texture (headless 1280x720).
#include "platform/app/Window.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace platform;

namespace {

constexpr int kQuads = 10000;

Window& window() {
    // Built on the first call and kept in a static, so both benchmarks draw to the same window and
    // stage.
    static std::unique_ptr<Window> w = [] {
        // The final 0 leaves a value already set in the environment alone. Both variables have to
        // be in place before the Window is constructed below.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        WindowAttributes a;
        a.title = "bench_render";
        return std::make_unique<Window>(a);
    }();
    return *w;
}

std::shared_ptr<BitmapData> atlas() {
    auto bd = BitmapData::create(64, 64, true, 0xFF2080C0);
    // Every eighth row, y = 0, 8 and so on to 56, is written in half-transparent white, so the
    // texture mixes opaque and translucent texels.
    for (int y = 0; y < 64; y += 8)
        for (int x = 0; x < 64; ++x) bd->setPixel32(x, y, 0x80FFFFFF);
    return bd;
}

// Renders frames until the benchmark has enough; beforeFrame (timed too) records the frame's content.
template <typename BeforeFrame>
void runFrames(benchmark::State& state, Window& w, BeforeFrame beforeFrame) {
    double totalMs = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        beforeFrame();
        w.renderer().render(w.stage(), w.width(), w.height());
        // Blocks until the GL commands have completed, so the time covers the drawing and not just
        // its submission.
        glFinish();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    // Draw calls and quads come from the last frame alone, while frame_ms is the mean over the
    // whole run.
    state.counters["draw_calls"] = w.renderer().lastFrame().drawCalls;
    state.counters["quads"] = w.renderer().lastFrame().quads;
    state.counters["frame_ms"] = frames ? totalMs / frames : 0;
}

// Ten thousand display objects sharing one bitmap.
void BM_BitmapObjects(benchmark::State& state) {
    Window& w = window();
    w.stage().removeChildren();
    auto tex = atlas();
    for (int i = 0; i < kQuads; ++i) {
        auto b = Bitmap::create(tex);
        // A grid of 100 columns by 100 rows; the integer division picks the row. For i = 250 the
        // column is 50 and the row 2, giving x = 625 and y = 14.
        b->setX(i % 100 * 12.5);
        b->setY(i / 100 * 7.0);
        b->setScaleX(0.5);
        b->setScaleY(0.5);
        b->setRotation(i % 7 * 3.0);
        b->setAlpha(0.5 + (i % 5) * 0.1);
        w.stage().addChild(b);
    }
    // The objects stay on the stage unchanged, so there is nothing to record per frame.
    runFrames(state, w, [] {});
    w.stage().removeChildren();
}
BENCHMARK(BM_BitmapObjects)->Unit(benchmark::kMillisecond);

// The engine's way: one canvas, its quads re-recorded every frame with drawQuads.
void BM_DrawQuadsRerecorded(benchmark::State& state) {
    Window& w = window();
    w.stage().removeChildren();
    auto tex = atlas();
    auto canvas = Sprite::create();
    w.stage().addChild(canvas);
    std::vector<double> rects{0, 0, 32, 32};
    // Every quad uses rectangle 0, the one 32x32 region in rects.
    std::vector<int> indices(kQuads, 0);
    std::vector<double> transforms;
    for (int i = 0; i < kQuads; ++i) {
        const double a = 0.4 + (i % 3) * 0.1;
        // Six numbers per quad: a 2x2 matrix holding only the uniform scale (0.4, 0.5 or 0.6),
        // then the x and y offset.
        transforms.insert(transforms.end(), {a, 0.0, 0.0, a, i % 100 * 12.5, i / 100 * 7.0});
    }
    runFrames(state, w, [&] {
        auto& g = canvas->graphics();
        // Drops the previous frame's recording; otherwise the quads would pile up from frame to
        // frame.
        g.clear();
        g.beginBitmapFill(tex, nullptr, false, true);
        g.drawQuads(rects, &indices, &transforms);
    });
    w.stage().removeChildren();
}
BENCHMARK(BM_DrawQuadsRerecorded)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
