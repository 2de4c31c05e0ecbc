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
// BM_ChartEditorStacked: the same editor, waveform off, on a hostile chart whose second section
// piles 30,000 notes on eight spots (notes:8, the same spots with a note each, for reference).
// still_frame_ms and still_render_ms, a paused frame on that section (the update and draw; the
// composite's wall time, the GPU's work waited for); play_frame_ms, a frame while the song plays
// over it; select_ms, delete_ms and place_ms, an edit there (a note selected, one of a pile
// deleted, one placed) with the frame after it, and select_only_ms the selection alone;
// redraw_min_ms, the quickest redraw of the section (updateGrid); section_change_ms, a section
// change to or from it; enter_ms, the first change into it.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/group/PxTypedGroup.h"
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
#include "source/play/Note.h"
#include "source/play/PlayState.h"

#include "bench/CameraFrameBench.h"
#include "bench/GameContent.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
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

// The editor open on `chart` in the headless window, its frames on the driven clock; `frame` runs
// one (the main thread's CPU time of its update and draw in `cpu`).
struct EditorRun {
    std::shared_ptr<PxGame> game;
    platform::Stage* stage = nullptr;
    int32_t now = 0;
    double clock = 0;
    double cpu = 0;
    // Wall time of the composite, the GPU's work waited for (the software rasteriser's threads).
    double renderMs = 0;
    double openMs = 0;
    double loadBefore = 0;
    std::shared_ptr<ChartingState> editor;

    explicit EditorRun(const rt::Dynamic& chart, bool waveform) {
        rt::setTraceSink([](const std::string&) {});
        platform::Clock::useManual(true, 0);
        bench::enterContentRoot();
        ClientPrefs::resetToDefaults();
        PlayerSettings::init();
        PxG::cameras = std::make_shared<CameraFrontEnd>();
        PxG::signals = std::make_shared<SignalFrontEnd>();
        PxG::save = std::make_shared<PxSave>();
        PxG::save->data = rt::Dynamic(rt::makeRecord({{"chart_waveform", waveform}}));
        platform::Window& window = bench::window();
        stage = &window.stage();
        stage->removeChildren();
        PxG::hostStage = std::shared_ptr<platform::Stage>(stage, [](platform::Stage*) {});
        PxTransitionableState::skipNextTransOut = true;
        PxTransitionableState::skipNextTransIn = true;
        PlayState::SONG = chart;
        ChartingState::curSection = 0;
        ChartingState::lastSong.clear();
        game = std::make_shared<PxGame>(1280, 720, PxGame::stateClass<ChartingState>(), 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        stage->addChild(game);
        loadBefore = loadAverage();
        const double openStart = cpuMs();
        frame();
        openMs = cpuMs() - openStart;
        for (int i = 1; i < 30; ++i) frame();
        editor = std::dynamic_pointer_cast<ChartingState>(PxG::get_state());
    }
    ~EditorRun() {
        editor = nullptr;
        stage->removeChild(game.get());
        game.reset();
        PxG::hostStage = nullptr;
        platform::Assets::reset();
        platform::Clock::useManual(false);
    }
    void frame() {
        clock += kFrameMs;
        now = static_cast<int32_t>(clock);
        platform::Clock::advance(kFrameMs);
        platform::AudioDevice::update();
        const double t0 = cpuMs();
        stage->broadcastEnterFrame();
        cpu = cpuMs() - t0;
        const auto r0 = std::chrono::steady_clock::now();
        bench::window().renderFrame();
        glFinish();
        renderMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count();
    }
    void key(bool down, int32_t code, char c) { stage->dispatchKey(down, code, c, {}, false, false, false, false); }
};

void BM_ChartEditor(benchmark::State& state) {
    EditorRun run(bigChart(), true);
    const auto& editor = run.editor;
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
                run.frame();
                playMs += run.cpu;
                ++playFrames;
                break;
            case 1:  // scrolling with S held
                run.key(true, PxKey::S, 's');
                run.frame();
                scrollMs += run.cpu;
                ++scrollFrames;
                break;
            default: {
                run.key(false, PxKey::S, 's');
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
    state.counters["open_ms"] = run.openMs;
    state.counters["notes"] = kNotes;
    state.counters["load_1m"] = (run.loadBefore + loadAverage()) / 2;
}

// A hostile chart: section 1 holds `notes` entries on a few spots (a spot's entries 0.0001 ms
// apart, of one lane and look), a quarter with a short hold and a third typed, beside a few
// plain notes; section 0 shows them as its next section.
rt::Dynamic stackedChart(int notes) {
    rt::Dynamic chart = bigChart();
    const double sectionMs = 16 * 60000.0 / 128 / 4, stepMs = sectionMs / 16;
    auto stack = rt::makeArray();
    for (int i = 0; i < notes; ++i) {
        const int spot = i % 8;
        const double t = sectionMs + spot * 2 * stepMs + (i / 8) * 1e-4;
        const rt::Dynamic hold = i % 4 == 0 ? rt::Dynamic(50.0) : rt::Dynamic(0);
        stack->push_back(rt::Dynamic(rt::makeArray({t, spot, hold, i % 3 == 0 ? "Hurt Note" : ""})));
    }
    const rt::Array sections = chart.field("notes").asArray();
    sections->resize(4);
    sections->at(1).setField("sectionNotes", stack);
    return chart;
}

void BM_ChartEditorStacked(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    EditorRun run(stackedChart(notes), false);
    const auto& editor = run.editor;
    if (!editor || !PxG::sound || !PxG::sound->music) {
        state.SkipWithError("the editor or its music did not start");
        return;
    }
    const auto music = PxG::sound->music;
    double t0 = cpuMs();
    editor->changeSection(1);
    const double enterMs = cpuMs() - t0;

    double stillRenderMs = 0, redrawMs = 1e9, selectOnlyMs = 0;
    double stillMs = 0, playMs = 0, selectMs = 0, deleteMs = 0, placeMs = 0, changeMs = 0;
    long still = 0, played = 0, edits = 0, changes = 0;
    int phase = 0;
    for (auto _ : state) {
        switch (phase % 5) {
            case 0:  // paused on the piles
                music->pause();
                run.frame();
                stillMs += run.cpu;
                stillRenderMs += run.renderMs;
                ++still;
                break;
            case 1:  // playing over them
                if (!music->get_playing()) {
                    editor->changeSection(1);
                    music->play();
                }
                run.frame();
                playMs += run.cpu;
                ++played;
                break;
            case 2: {  // edits
                music->pause();
                editor->changeSection(1, false);
                const auto drawn = editor->curRenderedNotes->memberAt(0);
                if (!drawn) break;
                t0 = cpuMs();
                editor->selectNote(*drawn);
                selectOnlyMs += cpuMs() - t0;
                run.frame();
                selectMs += cpuMs() - t0;
                // A stacked entry out and back in: the section keeps its size.
                const rt::Array list = editor->sectionNotesOf(1);
                const rt::Dynamic first = list->front();
                t0 = cpuMs();
                editor->deleteNote(*editor->curRenderedNotes->memberAt(0));
                run.frame();
                deleteMs += cpuMs() - t0;
                list->insert(list->begin(), first);
                t0 = cpuMs();
                editor->addNote(editor->sectionStartTime() + 15 * Conductor::stepCrochet, 7, 0);
                run.frame();
                placeMs += cpuMs() - t0;
                list->pop_back();
                ++edits;
                break;
            }
            case 3:  // a redraw, then away from the section and back
                t0 = cpuMs();
                editor->updateGrid();
                redrawMs = std::min(redrawMs, cpuMs() - t0);
                t0 = cpuMs();
                editor->changeSection(0);
                changeMs += cpuMs() - t0;
                break;
            default:
                t0 = cpuMs();
                editor->changeSection(1);
                changeMs += cpuMs() - t0;
                changes += 2;
                break;
        }
        ++phase;
    }
    state.counters["still_frame_ms"] = stillMs / std::max(1L, still);
    state.counters["still_render_ms"] = stillRenderMs / std::max(1L, still);
    state.counters["play_frame_ms"] = playMs / std::max(1L, played);
    state.counters["select_ms"] = selectMs / std::max(1L, edits);
    state.counters["select_only_ms"] = selectOnlyMs / std::max(1L, edits);
    state.counters["delete_ms"] = deleteMs / std::max(1L, edits);
    state.counters["place_ms"] = placeMs / std::max(1L, edits);
    state.counters["section_change_ms"] = changeMs / std::max(1L, changes);
    state.counters["redraw_min_ms"] = redrawMs;
    state.counters["enter_ms"] = enterMs;
    state.counters["open_ms"] = run.openMs;
    state.counters["notes"] = notes;
    state.counters["load_1m"] = (run.loadBefore + loadAverage()) / 2;
}

}  // namespace

BENCHMARK(BM_ChartEditor)->Iterations(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartEditorStacked)->ArgName("notes")->Arg(8)->Arg(30000)->Iterations(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runGameBenchmarks(argc, argv); }
