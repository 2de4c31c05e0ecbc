// The generated songs keep time with their charts: the instrumental's onsets fall on the
// chart's beats, and the chart's notes on its step grid where the vocals start a note.
#include "ContentRoot.h"

#include "platform/media/VorbisDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using nlohmann::json;

// Samples averaged to one channel, within -1 to 1. A rate of 0 marks a track that was not decoded;
// seconds() then gives 0 instead of dividing by zero.
struct Track {
    std::vector<float> mono;
    int rate = 0;
    double seconds() const { return rate ? double(mono.size()) / rate : 0; }
};

// A file that cannot be opened is recorded as a non-fatal failure and yields an empty track, for
// which onsets() finds nothing, so the caller runs on to its own checks.
Track decode(const std::string& relative) {
    Track t;
    std::string error;
    auto d = platform::VorbisDecoder::openFile((content::root() / relative).string(), error);
    if (!d) {
        ADD_FAILURE() << relative << ": " << error;
        return t;
    }
    t.rate = d->sampleRate();
    // Room for 4096 sample frames with their channels interleaved; read() counts frames, not
    // single values.
    std::vector<int16_t> block(4096 * d->channels());
    for (long n; (n = d->read(block.data(), 4096)) > 0;)
        for (long i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < d->channels(); ++c) sum += block[i * d->channels() + c];
            t.mono.push_back(sum / (32768.0f * d->channels()));
        }
    return t;
}

// Onsets in seconds. The signal is first differenced, which keeps attacks and drops the slow
// swell of low notes; then an audible 1 ms block whose energy jumps well above the 25 ms
// before it (silence before the track starts) is an onset, timed at the first sample that
// rises clearly above that earlier level.
std::vector<double> onsets(const Track& t) {
    // Whole samples per millisecond, rounded down: 44 at 44100 Hz. The minimum of 1 keeps an
    // undecoded track, with rate 0, from causing a division by zero below.
    const int block = std::max(1, t.rate / 1000);
    std::vector<float> edge(t.mono.size(), 0.0f);
    for (size_t i = 1; i < t.mono.size(); ++i) edge[i] = t.mono[i] - t.mono[i - 1];
    const size_t blocks = edge.size() / block;
    std::vector<double> energy(blocks, 0.0);
    for (size_t b = 0; b < blocks; ++b)
        for (int i = 0; i < block; ++i) energy[b] += double(edge[b * block + i]) * edge[b * block + i];
    std::vector<double> out;
    size_t last = 0;
    bool any = false;
    for (size_t b = 0; b < blocks; ++b) {
        double before = 0;
        // Sums blocks b-28 to b-4, for b = 30 blocks 2 to 26. The three blocks right before b are
        // left out so that the start of an attack doesn't raise its own reference level. Writing k
        // + 3 < b avoids unsigned wrap-around when b is below 3.
        for (size_t k = b >= 28 ? b - 28 : 0; k + 3 < b; ++k) before += energy[k];
        // Near the start fewer than 25 blocks were summed; dividing by 25 anyway counts the
        // missing ones as silence.
        before /= 25;
        // The added floor stops faint noise after pure silence from counting. After an onset the
        // next 30 blocks can't start another unless they are past that gap: one at block 100
        // allows the next at 130. `any` lets the first onset come earlier than block 30.
        if (energy[b] < 10 * before + 1e-4 * block || (any && b - last < 30)) continue;
        const double level = 3 * std::sqrt(before / block) + 1e-3;
        // The attack may begin late in the previous block, so the search starts there. The energy
        // test above guarantees that block b holds a sample over the level, so the search ends
        // inside it.
        size_t s = b ? (b - 1) * block : 0;
        while (s < (b + 1) * size_t(block) && std::abs(edge[s]) <= level) ++s;
        out.push_back(double(s) / t.rate);
        last = b;
        any = true;
    }
    return out;
}

// Signed distance from t to the closest entry, negative when that entry is earlier. For {1.0, 2.0}
// and t = 1.4 the candidates are 0.6 and -0.4, and -0.4 wins. An empty list gives 1e9, which fails
// every tolerance used here.
double nearest(const std::vector<double>& sorted, double t) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    double best = 1e9;
    if (it != sorted.end()) best = *it - t;
    if (it != sorted.begin() && t - *(it - 1) < std::abs(best)) best = *(it - 1) - t;
    return best;
}

std::vector<std::string> allSongs() {
    std::vector<std::string> songs;
    auto list = content::readText("assets/weeks/weekList.txt");
    std::istringstream weeks(list.value_or(""));
    for (std::string name; std::getline(weeks, name);) {
        auto week = content::readJson("assets/weeks/" + name + ".json");
        if (week)
            for (const auto& s : (*week)["songs"]) songs.push_back(content::songPath(s.at(0).get<std::string>()));
    }
    return songs;
}

// Gives null when the file can't be read or has no "song" entry, so callers check is_object()
// before using it.
json chartOf(const std::string& song, const std::string& suffix = "") {
    auto c = content::readJson("assets/data/" + song + "/" + song + suffix + ".json");
    return c ? (*c)["song"] : json();
}

TEST(SongTiming, InstrumentalOnsetsFallOnTheChartBeatsWithinFiveMilliseconds) {
    const auto songs = allSongs();
    ASSERT_GE(songs.size(), 4u);
    for (const auto& song : songs) {
        const json chart = chartOf(song);
        ASSERT_TRUE(chart.is_object()) << song;
        const double beat = 60.0 / chart["bpm"].get<double>();
        const Track inst = decode("assets/songs/" + song + "/Inst.ogg");
        const auto found = onsets(inst);
        // Every beat up to the closing bar's downbeat.
        const int lastBeat = (static_cast<int>(chart["notes"].size()) - 1) * 4;
        // Sections count as four beats each: 33 sections at 120 bpm put the last beat at 128 * 0.5
        // = 64 seconds.
        ASSERT_LT(lastBeat * beat, inst.seconds()) << song << ": the track is shorter than its chart";
        int beats = 0, late = 0;
        double worst = 0;
        for (int k = 0; k <= lastBeat; ++k, ++beats) {
            const double t = k * beat;
            double d = nearest(found, t);
            worst = std::max(worst, std::abs(d));
            if (std::abs(d) > 0.005) ++late;
        }
        // Needs at least 11 sections, so a nearly empty chart can't pass by having few beats to
        // miss.
        EXPECT_GT(beats, 40) << song;
        EXPECT_EQ(late, 0) << song << ": " << late << " of " << beats << " beats have no onset within 5 ms (worst "
                           << worst * 1000 << " ms)";
        // And the music is on the grid: nearly every onset sits on a sixteenth.
        const double step = beat / 4;
        int offGrid = 0;
        for (double o : found) {
            double d = std::fmod(o, step);
            // An onset slightly early leaves a remainder close to a whole step, so both sides are
            // measured: with a step of 0.125, 0.998 leaves 0.123 and is 0.002 off.
            if (std::min(d, step - d) > 0.005) ++offGrid;
        }
        // One onset in twenty may stray, rounded down; with fewer than 20 onsets none may.
        EXPECT_LE(offGrid, static_cast<int>(found.size() / 20)) << song << ": onsets off the step grid";
    }
}

TEST(SongTiming, ChartNotesSitOnTheStepGridWhereTheVocalsStartANote) {
    for (const auto& song : allSongs()) {
        const Track voices = decode("assets/songs/" + song + "/Voices.ogg");
        const auto sung = onsets(voices);
        size_t notes[3] = {0, 0, 0};
        const char* suffixes[] = {"-easy", "", "-hard"};
        for (int d = 0; d < 3; ++d) {
            const json chart = chartOf(song, suffixes[d]);
            ASSERT_TRUE(chart.is_object()) << song << suffixes[d];
            // Chart times are in milliseconds, a quarter beat being 125 at 120 bpm; onsets are in
            // seconds, hence the division by 1000 below.
            const double stepMs = 15000.0 / chart["bpm"].get<double>();
            bool playerSings = false, opponentSings = false, sustains = false;
            int missed = 0;
            for (const auto& section : chart["notes"]) {
                for (const auto& n : section["sectionNotes"]) {
                    double time = n.at(0).get<double>(), lane = n.at(1).get<double>();
                    ++notes[d];
                    double steps = time / stepMs;
                    EXPECT_NEAR(steps, std::round(steps), 1e-6) << song << suffixes[d] << " note at " << time;
                    if (std::abs(nearest(sung, time / 1000)) > 0.005) ++missed;
                    // Lanes 0 to 3 belong to the side the section names and the rest to the other
                    // side: lane 5 with mustHitSection false is the player's.
                    bool player = (lane < 4) == section["mustHitSection"].get<bool>();
                    (player ? playerSings : opponentSings) = true;
                    sustains = sustains || n.at(2).get<double>() > 0;
                }
            }
            EXPECT_TRUE(playerSings && opponentSings) << song << suffixes[d] << ": both sides sing";
            EXPECT_TRUE(sustains) << song << suffixes[d] << " has held notes";
            EXPECT_LE(missed, static_cast<int>(notes[d] / 20)) << song << suffixes[d] << ": notes without a sung onset";
            EXPECT_FALSE(chart["events"].empty()) << song << suffixes[d];
        }
        // The counts follow the order of `suffixes`: easy, normal, hard.
        EXPECT_LT(notes[0], notes[1]) << song << ": easy is lighter than normal";
        EXPECT_LT(notes[1], notes[2]) << song << ": normal is lighter than hard";
    }
}

}  // namespace
