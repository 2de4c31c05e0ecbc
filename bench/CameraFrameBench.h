#pragma once
// The headless 1280x720 window and the per-frame measurement shared by the camera benchmarks:
// update, draw into the camera, render the camera, then the finished frame with the GPU's work
// waited for, each timed and reported as counters; and loop_ms, the throughput of the same frames
// run back to back without waiting for the GPU in between; update_cpu_ms and draw_cpu_ms, the main
// thread's CPU time in update and draw.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "platform/app/Window.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/media/AudioDevice.h"
#include "platform/system/Allocator.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace bench {

// The benchmarks' main: started as the game starts, with the game's allocator settings.
inline int runBenchmarks(int argc, char** argv) {
    platform::configureAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of benchmarks that run the game itself: headless video, and sounds mixed into memory on
// the driven clock, as the tests run it.
inline int runGameBenchmarks(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::AudioDevice::preferMode(platform::AudioDevice::Mode::Loopback);
    return runBenchmarks(argc, argv);
}

inline platform::Window& window() {
    static std::unique_ptr<platform::Window> w = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        platform::WindowAttributes a;
        a.width = 1280;
        a.height = 720;
        a.title = "camera benchmark";
        return std::make_unique<platform::Window>(a);
    }();
    return *w;
}

// A tile-mode game the window's size with one main camera on an empty stage.
inline PxCameraPtr openCamera(double elapsed) {
    platform::Window& w = window();
    PxG::width = 1280;
    PxG::height = 720;
    PxG::renderTile = true;
    PxG::renderBlit = false;
    PxG::elapsed = elapsed;
    PxCamera::defaultZoom = 1;
    PxCamera::gameInitialZoom = 1;
    PxG::bitmap().reset();
    w.stage().removeChildren();
    auto camera = std::make_shared<PxCamera>();
    w.stage().addChild(camera->flashSprite);
    PxG::camera = camera;
    PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>(1, camera);
    return camera;
}

// Destroys the objects, then the camera, and empties the graphic cache.
template <class Objects>
void closeCamera(const PxCameraPtr& camera, Objects& objects) {
    for (auto& o : objects) o->destroy();
    objects.clear();
    window().stage().removeChildren();
    camera->destroy();
    PxG::camera = nullptr;
    PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
    PxG::bitmap().reset();
}

// Runs the benchmark loop: update() moves the scene on, draw() draws every object into the camera.
template <class Update, class Draw>
void measureCameraFrames(benchmark::State& state, PxCamera& cam, Update&& update, Draw&& draw) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    platform::Window& w = window();
    // The main thread's own CPU time: unlike wall time it leaves out the time the thread waits
    // while others run, so it stays readable on a loaded machine.
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    double totalMs = 0, updateMs = 0, drawMs = 0, renderMs = 0, updateCpuMs = 0, drawCpuMs = 0;
    int frames = 0, drawCalls = 0;
    uint8_t pixel[4] = {};
    auto drawFrame = [&] {
        cam.clearDrawStack();
        cam.canvas->graphics().clear();
        cam.fill(cam.bgColor & 0xFFFFFF, cam.useBgAlphaBlending, ((cam.bgColor >> 24) & 0xFF) / 255.0);
        PxDrawBaseItem::drawCalls = 0;
        draw();
        cam.render();
    };
    for (auto _ : state) {
        const double c0 = threadMs();
        const auto t0 = Clock::now();
        update();
        const auto t1 = Clock::now();
        const double c1 = threadMs();
        drawFrame();
        const auto t2 = Clock::now();
        const double c2 = threadMs();
        w.renderFrame();
        // One pixel back from the GPU: the frame counts only once its drawing has finished.
        glFinish();
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(pixel);
        updateCpuMs += c1 - c0;
        drawCpuMs += c2 - c1;
        updateMs += ms(t0, t1);
        drawMs += ms(t1, t2);
        renderMs += ms(t2, t3);
        totalMs += ms(t0, t3);
        drawCalls = w.lastDrawCalls();
        ++frames;
    }
    // Throughput as the game's own loop runs (update, draw, render, swap): no wait for the GPU
    // inside the loop, so one frame's CPU work overlaps the rasteriser's work on the last; one
    // wait after the last frame. This is how other engines' frame times are usually measured.
    constexpr int kLoopFrames = 60;
    const auto l0 = Clock::now();
    for (int i = 0; i < kLoopFrames; ++i) {
        update();
        drawFrame();
        w.renderFrame();
    }
    glFinish();
    state.counters["loop_ms"] = ms(l0, Clock::now()) / kLoopFrames;
    const double n = frames ? frames : 1;
    state.counters["frame_ms"] = totalMs / n;
    state.counters["update_ms"] = updateMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["render_ms"] = renderMs / n;
    state.counters["update_cpu_ms"] = updateCpuMs / n;
    state.counters["draw_cpu_ms"] = drawCpuMs / n;
    state.counters["draw_calls"] = drawCalls;
}

}  // namespace bench
