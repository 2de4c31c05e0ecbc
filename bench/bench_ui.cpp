// The layout container: reading a document of 500 widgets (boxes, nine-slices, texts, regions,
// lines with positions and sizes written as formulas, defaults and definitions), and one frame of
// a screen holding 200 of them with a tooltip manager over them and a UI cursor (update, draw,
// render), headless at 1280x720.
#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUITooltip.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "runtime/Trace.h"
#include "runtime/Xml.h"

#include "bench/CameraFrameBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// One frame at 60 a second; BM_ScreenFrame passes it to the camera, the screen and the tooltips
// alike.
constexpr double kElapsed = 1.0 / 60.0;

// count widgets in five kinds, each placed and sized against the one before it.
std::string document(int count) {
    // The two definitions come ahead of the widgets that name them: cell serves the boxes and
    // label the texts.
    std::string d = "<data><point_size value='2'/><default name='box' color='0xff203040' thickness='2'/>"
                    "<definition name='cell' width='60' height='18'/>"
                    "<definition name='label' size='10' color='0xffffffff'/>";
    for (int i = 0; i < count; ++i) {
        const std::string n = "w" + std::to_string(i);
        const std::string prev = i ? "w" + std::to_string(i - 1) : "screen";
        // Strides of 67 and 29 share no factor with 1200 and 680, so the widgets scatter instead
        // of lining up. For i = 20, x is 1340 % 1200 = 140 and y is 580.
        const std::string pos = " x='" + std::to_string((i * 67) % 1200) + "' y='" + std::to_string((i * 29) % 680) + "'";
        switch (i % 5) {
            case 0: d += "<box name='" + n + "' use_def='cell'" + pos + "/>"; break;
            // The formula names the widget written just before, so it refers back to something
            // already in the document: w1 takes its width from the box w0, w6 from w5.
            case 1: d += "<chrome name='" + n + "' width='" + prev + ".width+4pt' height='24' slice9='4,4,12,12'" + pos + "/>"; break;
            case 2: d += "<text name='" + n + "' use_def='label' text='Item " + std::to_string(i) + "' width='80'" + pos + "/>"; break;
            case 3: d += "<region name='" + n + "' width='5%' height='" + prev + ".height*0.5'" + pos + "/>"; break;
            // The first line is w4, so w0 and w1 precede it whatever the count.
            default: d += "<line name='" + n + "' width='stretch:w0,w1' thickness='2'" + pos + "/>"; break;
        }
    }
    // And a few of the widgets made of buttons, one in fifty.
    for (int i = 0; i < count / 50; ++i) {
        // Integer division sets the number: 500 widgets add ten of these, 200 add four, one of
        // each kind. The prefixes b, c, d and t keep their names apart from the w names above.
        const std::string n = std::to_string(i);
        const std::string pos = " x='" + std::to_string((i * 131) % 1100) + "' y='" + std::to_string((i * 53) % 600) + "'";
        switch (i % 4) {
            case 0: d += "<button name='b" + n + "' label='Button " + n + "'" + pos + "/>"; break;
            case 1: d += "<checkbox name='c" + n + "' label='Check " + n + "'" + pos + "/>"; break;
            case 2:
                d += "<dropdown name='d" + n + "'" + pos + "><data name='a' label='A'/><data name='b' label='B'/></dropdown>";
                break;
            default:
                d += "<tab_menu name='t" + n + "' width='200' height='120'" + pos +
                     "><tab name='one' label='One'/><tab name='two' label='Two'/><group name='one'/></tab_menu>";
                break;
        }
    }
    return d + "</data>";
}

void BM_LoadLayout(benchmark::State& state) {
    // No camera is opened in this benchmark, so it sets the game size itself before anything is
    // loaded.
    PxG::width = 1280;
    PxG::height = 720;
    const int count = int(state.range(0));
    const std::string text = document(count);
    // An empty sink swallows trace output during the runs, keeping printing out of the timings.
    // The old sink goes back once the loop ends.
    rt::TraceSink old = rt::setTraceSink([](const std::string&) {});
    double totalMs = 0;
    int runs = 0;
    for (auto _ : state) {
        rt::Xml root = rt::Xml::parse(text).firstElement();
        // The clock starts after the parse, so load_ms covers make() and load() alone, while the
        // benchmark's own time includes the parse too.
        const auto t0 = std::chrono::steady_clock::now();
        PxUIPtr ui = PxUI::make();
        ui->load(root);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        state.counters["widgets"] = double(ui->getAssetKeys().size() - 1);
        // Teardown runs with timing paused, so it weighs on neither figure.
        state.PauseTiming();
        ui->destroy();
        PxG::bitmap().reset();
        state.ResumeTiming();
    }
    rt::setTraceSink(old);
    state.counters["load_ms"] = totalMs / (runs ? runs : 1);
}
// The fixed count makes load_ms an average over 20 loads.
BENCHMARK(BM_LoadLayout)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ScreenFrame(benchmark::State& state) {
    PxCameraPtr camera = bench::openCamera(kElapsed);
    const int count = int(state.range(0));
    auto screen = std::make_shared<PxState>();
    PxUIPtr ui = PxUI::make();
    ui->load(rt::Xml::parse(document(count)).firstElement());
    screen->add(ui);
    auto tips = std::make_shared<PxUITooltipManager>(screen, std::weak_ptr<PxSubState>());
    // Each widget gets its own info object and is registered with the manager, so tips->update()
    // has the whole screen to watch.
    for (const PxSpritePtr& w : ui->getAllAssets()) {
        auto info = std::make_shared<PxUITooltipInfo>();
        info->title = "tip";
        tips->add(w, info);
    }
    bench::measureCameraFrames(
        state, *camera,
        [&] {
            screen->update(kElapsed);
            tips->update(kElapsed);
        },
        [&] { screen->draw(); });
    // Reports the count asked for; the button-like extras that document() adds are not in it.
    state.counters["widgets"] = double(count);
    // The tooltip manager goes before the screen and widgets it was built over, and the camera
    // closes last. The vector is there because closeCamera() takes a list of objects.
    tips->destroy();
    std::vector<PxUIPtr> objects{ui};
    screen->destroy();
    bench::closeCamera(camera, objects);
}
BENCHMARK(BM_ScreenFrame)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
