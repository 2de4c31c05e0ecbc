// Load time of a 5,000-note and a 100,000-note chart through the chart loader (find, read, clean,
// check and count, stage step, upgrade) against a plain JSON parse of the same file read the same way. The "ratio" counter is
// the loader's time over the plain parse's; the reported time is the loader's.
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/content/Song.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int kNotesPerSection = 16;

// A chart as the editor writes it (tab-indented), with notes on every lane, sustains and note
// types, a tempo change every eighth section and a few events.
std::string chartText(int noteCount) {
    std::string notes;
    const int sections = (noteCount + kNotesPerSection - 1) / kNotesPerSection;
    int written = 0;
    for (int s = 0; s < sections; ++s) {
        if (s) notes += ",\n";
        notes += "\t\t\t{\n\t\t\t\t\"sectionNotes\": [";
        for (int n = 0; n < kNotesPerSection && written < noteCount; ++n, ++written) {
            if (n) notes += ", ";
            const double time = written * 150.0 + 0.25;
            notes += "[" + std::to_string(time) + ", " + std::to_string(written % 8) + ", " +
                     std::to_string(written % 5 == 0 ? 300.0 : 0.0) + ", \"" + (written % 50 == 0 ? "Hurt Note" : "") + "\"]";
        }
        notes += "],\n\t\t\t\t\"lengthInSteps\": 16,\n\t\t\t\t\"mustHitSection\": " + std::string(s % 2 ? "true" : "false") +
                 ",\n\t\t\t\t\"gfSection\": false,\n\t\t\t\t\"altAnim\": false,\n\t\t\t\t\"typeOfSection\": 0,\n\t\t\t\t\"changeBPM\": " +
                 (s % 8 == 7 ? "true" : "false") + ",\n\t\t\t\t\"bpm\": " + std::to_string(150 + s % 16) + "\n\t\t\t}";
    }
    return "{\n\t\"song\": {\n\t\t\"song\": \"Bench Song\",\n\t\t\"bpm\": 150,\n\t\t\"speed\": 2.4,\n\t\t\"needsVoices\": true,\n"
           "\t\t\"player1\": \"bf\",\n\t\t\"player2\": \"dad\",\n\t\t\"gfVersion\": \"gf\",\n\t\t\"stage\": \"stage\",\n"
           "\t\t\"events\": [[1000, [[\"Add Camera Zoom\", \"0.03\", \"0.04\"]]], [2000, [[\"Hey!\", \"\", \"0.6\"]]]],\n"
           "\t\t\"notes\": [\n" + notes + "\n\t\t]\n\t}\n}\n";
}

void BM_ChartLoad(benchmark::State& state) {
    char tmpl[] = "/tmp/kelvor-bench-chart-XXXXXX";
    const std::filesystem::path root = ::mkdtemp(tmpl);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(root);
    const auto oldSink = rt::setTraceSink([](const std::string&) {});
    const std::string file = "assets/data/bench-song/bench-song.json";
    std::filesystem::create_directories("assets/data/bench-song");
    const int notes = static_cast<int>(state.range(0));
    platform::FileSystem::saveContent(file, chartText(notes));

    using Clock = std::chrono::steady_clock;
    double loaderSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rt::Dynamic chart = Song::loadFromJson("Bench Song", "Bench Song");
        const auto t1 = Clock::now();
        rt::Dynamic plain = rt::json::parse(*Paths::readFile(file));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(chart);
        benchmark::DoNotOptimize(plain);
        const double loader = std::chrono::duration<double>(t1 - t0).count();
        loaderSeconds += loader;
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(loader);
    }
    state.counters["notes"] = notes;
    state.counters["json_ms"] = benchmark::Counter(plainSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = plainSeconds > 0 ? loaderSeconds / plainSeconds : 0;

    rt::setTraceSink(oldSink);
    std::filesystem::current_path(old);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ChartLoad)->ArgName("notes")->Arg(5000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
