// The chart editor on a 5,000-note chart of the default content's "Copper Line" with the
// waveform on, in the headless GL window on the manual clock, sounds mixed into memory.
// Counters, each the main thread's CPU time (so a loaded machine does not inflate them):
// play_frame_ms, a frame (update and draw) while the song plays under the strum line and the
// pages turn; scroll_frame_ms, a frame while S is held (the music seeks every frame);
// section_change_ms, one section change (grid, notes, labels and waveform rebuilt);
// open_ms, the editor's creation and first frame (the two tracks decoded for the waveform among
// it). CPU time still moves with what the other processes do to the caches and the memory bus:
// load_1m, the machine's one-minute load average over the run, says how busy it was, so runs
// compare at like loads.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "platform/app/Timer.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"
#include "platform/media/AudioDevice.h"
#include "platform/system/Allocator.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/chart/ChartingState.h"
#include "source/input/ClientPrefs.h"
#include "source/input/PlayerSettings.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"

#include "bench/CameraFrameBench.h"
#include "bench/GameContent.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kNotes = 5000;

// The one-minute load average (/proc/loadavg), -1 where it cannot be read.
double loadAverage() {
    double v = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &v) != 1) v = -1;
        std::fclose(f);
    }
    return v;
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// 5,000 notes over the song's sections at 128 BPM, some held, and an event a section.
rt::Dynamic bigChart() {
    auto sections = rt::makeArray();
    auto events = rt::makeArray();
    const double sectionMs = 16 * 60000.0 / 128 / 4;
    const int perSection = 40;
    for (int s = 0; s * perSection < kNotes; ++s) {
        auto entries = rt::makeArray();
        for (int i = 0; i < perSection && s * perSection + i < kNotes; ++i) {
            const double t = s * sectionMs + i * (sectionMs / perSection);
            entries->push_back(rt::Dynamic(rt::makeArray({t, i % 8, i % 7 == 0 ? 300 : 0, i % 11 == 0 ? "Hurt Note" : ""})));
        }
        sections->push_back(rt::Dynamic(rt::makeRecord({{"sectionNotes", entries}, {"mustHitSection", s % 2 == 0},
                                                        {"gfSection", false}, {"lengthInSteps", 16}, {"bpm", 128},
                                                        {"changeBPM", false}})));
        events->push_back(rt::Dynamic(rt::makeArray({s * sectionMs, rt::makeArray({rt::makeArray({"Hey!", "BF", ""})})})));
    }
    return rt::Dynamic(rt::makeRecord({{"song", "Copper Line"}, {"bpm", 128.0}, {"speed", 2.1}, {"needsVoices", true},
                                       {"player1", "bf"}, {"player2", "brass"}, {"gfVersion", "gf"}, {"stage", "stage"},
                                       {"validScore", false}, {"notes", sections}, {"events", events}}));
}

void BM_ChartEditor(benchmark::State& state) {
    rt::setTraceSink([](const std::string&) {});
    platform::Clock::useManual(true, 0);
    bench::enterContentRoot();
    ClientPrefs::resetToDefaults();
    PlayerSettings::init();
    PxG::cameras = std::make_shared<CameraFrontEnd>();
    PxG::signals = std::make_shared<SignalFrontEnd>();
    PxG::save = std::make_shared<PxSave>();
    PxG::save->data = rt::Dynamic(rt::makeRecord({{"chart_waveform", true}}));
    platform::Window& window = bench::window();
    platform::Stage* stage = &window.stage();
    stage->removeChildren();
    PxG::hostStage = std::shared_ptr<platform::Stage>(stage, [](platform::Stage*) {});
    PxTransitionableState::skipNextTransOut = true;
    PxTransitionableState::skipNextTransIn = true;
    PlayState::SONG = bigChart();
    ChartingState::curSection = 0;
    ChartingState::lastSong.clear();

    int32_t now = 0;
    auto game = std::make_shared<PxGame>(1280, 720, PxGame::stateClass<ChartingState>(), 1, 60, 60, true);
    game->getTimer = [&now] { return now; };
    stage->addChild(game);
    double clock = 0;
    double cpu = 0;
    const auto frame = [&] {
        clock += kFrameMs;
        now = static_cast<int32_t>(clock);
        platform::Clock::advance(kFrameMs);
        platform::AudioDevice::update();
        const double t0 = cpuMs();
        stage->broadcastEnterFrame();
        cpu = cpuMs() - t0;
        window.renderFrame();
        glFinish();
    };
    const double loadBefore = loadAverage();
    const double openStart = cpuMs();
    frame();
    const double openMs = cpuMs() - openStart;
    for (int i = 1; i < 30; ++i) frame();
    auto editor = std::dynamic_pointer_cast<ChartingState>(PxG::get_state());
    if (!editor || !PxG::sound || !PxG::sound->music) {
        state.SkipWithError("the editor or its music did not start");
        return;
    }

    double playMs = 0, scrollMs = 0, changeMs = 0;
    long playFrames = 0, scrollFrames = 0, changes = 0;
    int phase = 0;
    for (auto _ : state) {
        const auto music = PxG::sound->music;
        switch (phase % 3) {
            case 0:  // playing: the strum line runs and the pages turn on their own
                if (!music->get_playing()) music->play();
                frame();
                playMs += cpu;
                ++playFrames;
                break;
            case 1:  // scrolling with S held
                stage->dispatchKey(true, PxKey::S, 's', {}, false, false, false, false);
                frame();
                scrollMs += cpu;
                ++scrollFrames;
                break;
            default: {
                stage->dispatchKey(false, PxKey::S, 's', {}, false, false, false, false);
                const int sections = static_cast<int>(editor->sections()->size());
                const double t0 = cpuMs();
                editor->changeSection((ChartingState::curSection + 7) % sections);
                changeMs += cpuMs() - t0;
                ++changes;
                break;
            }
        }
        ++phase;
    }
    state.counters["play_frame_ms"] = playMs / std::max(1L, playFrames);
    state.counters["scroll_frame_ms"] = scrollMs / std::max(1L, scrollFrames);
    state.counters["section_change_ms"] = changeMs / std::max(1L, changes);
    state.counters["open_ms"] = openMs;
    state.counters["notes"] = kNotes;
    state.counters["load_1m"] = (loadBefore + loadAverage()) / 2;

    stage->removeChild(game.get());
    game.reset();
    PxG::hostStage = nullptr;
    platform::Assets::reset();
    platform::Clock::useManual(false);
}

}  // namespace

BENCHMARK(BM_ChartEditor)->Iterations(900)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runGameBenchmarks(argc, argv); }
