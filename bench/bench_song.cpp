// CPU time of one frame of a dense song: eight notes a second in each of the eight lanes (both
// sides, some held), the stage, two singing characters and the whole HUD, played by the bot on
// the default content. The game runs in the headless GL window on the manual clock, sounds mixed
// into memory. frame_ms is the game's CPU work of a frame: the engine's update and draw (quads
// collected into the cameras); render_ms the GL composite after it, waited for. Counters also give
// notes_live (notes on screen) and allocs (heap allocations in a frame's update and draw, counted
// by this binary's operator new); draw_calls a frame, programs_linked (GL programs the renderer
// linked from the start, the count-in included), and resident memory: rss_1s_mb after the first
// measured second, rss_end_mb at the end, rss_peak_mb the most seen at any frame.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/PxSave.h"
#include "platform/app/FrameLog.h"
#include "platform/app/Timer.h"
#include "platform/system/Allocator.h"
#include "platform/gl/GLRenderer.h"
#include "platform/display/Stage.h"
#include "platform/media/AudioDevice.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/input/PlayerSettings.h"

#include "bench/CameraFrameBench.h"
#include "bench/GameContent.h"
#include "tests/support/CountingNew.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr double kNoteGapMs = 125;  // eight notes a second per lane
constexpr double kSongMs = 45000;

// The song's chart: its own music and characters, our dense notes.
rt::Dynamic denseChart() {
    auto sections = rt::makeArray();
    const double sectionMs = 16 * 60000.0 / 128 / 4;
    for (double start = 0; start < kSongMs; start += sectionMs) {
        auto entries = rt::makeArray();
        for (double t = start; t < start + sectionMs; t += kNoteGapMs)
            for (int data = 0; data < 8; ++data) {
                const int index = static_cast<int>(t / kNoteGapMs);
                const double hold = (index + data) % 16 == 0 ? 300 : 0;
                entries->push_back(rt::Dynamic(rt::makeArray({t + data * 3, data, hold, ""})));
            }
        sections->push_back(rt::Dynamic(rt::makeRecord({{"sectionNotes", entries}, {"mustHitSection", true},
                                                        {"gfSection", false}, {"lengthInSteps", 16}})));
    }
    return rt::Dynamic(rt::makeRecord({{"song", "Copper Line"},
                                       {"bpm", 128.0},
                                       {"speed", 2.1},
                                       {"needsVoices", true},
                                       {"player1", "bf"},
                                       {"player2", "brass"},
                                       {"gfVersion", "gf"},
                                       {"stage", "stage"},
                                       {"validScore", false},
                                       {"notes", sections},
                                       {"events", rt::makeArray()}}));
}

void BM_DenseSongFrame(benchmark::State& state) {
    rt::setTraceSink([](const std::string&) {});
    platform::Clock::useManual(true, 0);
    bench::enterContentRoot();
    ClientPrefs::resetToDefaults();
    ClientPrefs::gameplaySettings->set("botplay", rt::Dynamic(true));
    PlayerSettings::init();
    PxG::cameras = std::make_shared<CameraFrontEnd>();
    PxG::signals = std::make_shared<SignalFrontEnd>();
    PxG::save = std::make_shared<PxSave>();
    platform::Window& window = bench::window();
    platform::Stage* stage = &window.stage();
    stage->removeChildren();
    // The game finds the window's GL stage, so it draws tiles as the game does on screen.
    PxG::hostStage = std::shared_ptr<platform::Stage>(stage, [](platform::Stage*) {});
    PxTransitionableState::skipNextTransOut = true;
    PlayState::SONG = denseChart();

    int32_t now = 0;
    auto game = std::make_shared<PxGame>(1280, 720, PxGame::stateClass<PlayState>(), 1, 60, 60, true);
    game->getTimer = [&now] { return now; };
    stage->addChild(game);
    double clock = 0;
    const auto frame = [&] {
        clock += kFrameMs;
        now = static_cast<int32_t>(clock);
        platform::Clock::advance(kFrameMs);
        platform::AudioDevice::update();
        stage->broadcastEnterFrame();
    };
    uint8_t pixel[4] = {};
    const auto render = [&] {
        window.renderFrame();
        glFinish();
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    };
    // Past the count-in and the first screenful of notes.
    while (Conductor::songPosition < 4000 && clock < 20000) {
        frame();
        render();
    }
    const auto play = std::dynamic_pointer_cast<PlayState>(PxG::get_state());

    using Clock = std::chrono::steady_clock;
    double totalMs = 0, renderMs = 0;
    long frames = 0, allocs = 0, live = 0, drawCalls = 0;
    double rssFirstSecond = 0, rssPeak = 0;
    for (auto _ : state) {
        if (Conductor::songPosition > kSongMs - 3000) {
            state.SkipWithError("the song ran out before the measurement did");
            break;
        }
        const long before = testsupport::countedAllocations.load(std::memory_order_relaxed);
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        allocs += testsupport::countedAllocations.load(std::memory_order_relaxed) - before;
        render();
        totalMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        renderMs += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        live += play && play->notes ? play->notes->countLiving() : 0;
        drawCalls += window.lastDrawCalls();
        ++frames;
        const double rss = platform::FrameLog::residentMegabytes();
        rssPeak = std::max(rssPeak, rss);
        if (frames == 60) rssFirstSecond = rss;
    }
    const double n = frames ? static_cast<double>(frames) : 1;
    state.counters["frame_ms"] = totalMs / n;
    state.counters["render_ms"] = renderMs / n;
    state.counters["allocs"] = allocs / n;
    state.counters["notes_live"] = live / n;
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["programs_linked"] = static_cast<double>(window.renderer().programsLinked());
    state.counters["rss_1s_mb"] = rssFirstSecond;
    state.counters["rss_end_mb"] = platform::FrameLog::residentMegabytes();
    state.counters["rss_peak_mb"] = rssPeak;

    stage->removeChild(game.get());
    game.reset();
    PxG::hostStage = nullptr;
    platform::Assets::reset();
    platform::Clock::useManual(false);
}

}  // namespace

BENCHMARK(BM_DenseSongFrame)->Iterations(1200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runGameBenchmarks(argc, argv); }
