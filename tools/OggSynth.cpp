// oggsynth: renders simple scores to Ogg Vorbis for the game's own sounds and music.
//
//   oggsynth OUT.ogg [options] [EVENT...]
//     --rate N  --channels 1|2  --quality Q (-0.1..1)  --wave sine|square|saw|triangle|noise
//     --attack MS  --release MS  --volume V  --bpm N (durations in beats instead of seconds)
//     --title T  --artist A  --score FILE (may repeat: every score is a track, tracks are mixed)
//   EVENT: NOTE[+NOTE...]:DURATION[:VOLUME] or rest:DURATION. NOTE is a name (A4, C#5, Eb3)
//   or a frequency in Hz. A score file holds the same events, one per line, with the
//   wave/attack/release/volume options as "key value" lines; '#' starts a comment.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/synth/Synth.h"

namespace {

using synth::Wave;

// Voice options hold for a whole track, because render reads them from the Track and not from each
// Event.
struct Voice {
    Wave wave = Wave::Sine;
    double attackMs = 5.0;
    double releaseMs = 30.0;
    double volume = 0.5;
};

struct Settings {
    int rate = 44100;
    int channels = 1;
    float quality = 0.3f;
    double bpm = 0.0;  // 0: durations are seconds
    std::string title, artist;
};

// The volume here is multiplied with the voice's volume, so 1.0 leaves a note at the level of its
// track.
struct Event {
    std::vector<double> freqs;  // empty: rest
    double duration = 0.0;
    double volume = 1.0;
};

struct Track {
    Voice voice;
    std::vector<Event> events;
};

// Throws instead of exiting, so that readScore can catch the error and add the place in the score
// to it.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }


// Empty parts between separators are kept, but getline yields nothing after a final separator, so
// "A4:1:" gives two parts, and an empty string gives none.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

// Needs the final settings, since bpm decides what the duration means.
Event parseEvent(const std::string& text, const Settings& settings) {
    std::vector<std::string> f = split(text, ':');
    if (f.size() < 2 || f.size() > 3) fail("bad event \"" + text + "\" (want NOTE:DURATION[:VOLUME])");
    Event e;
    if (f[0] != "rest")
        for (const std::string& n : split(f[0], '+')) e.freqs.push_back(synth::noteFrequency(n));
    e.duration = synth::parseNumber(f[1], "duration");
    // At 120 bpm a duration of 2 becomes 2 * 60 / 120 = 1 second. The range check comes after
    // this, so its limit of 600 is in seconds either way.
    if (settings.bpm > 0) e.duration *= 60.0 / settings.bpm;
    if (e.duration < 0 || e.duration > 600) fail("duration out of range in \"" + text + "\"");
    if (f.size() == 3) e.volume = synth::parseNumber(f[2], "volume");
    return e;
}

// Returns false for a key it does not know and leaves the voice alone, so the caller can try
// another reading of the word.
bool voiceOption(Voice& v, const std::string& key, const std::string& value) {
    if (key == "wave") v.wave = synth::parseWave(value);
    else if (key == "attack") v.attackMs = synth::parseNumber(value, "attack");
    else if (key == "release") v.releaseMs = synth::parseNumber(value, "release");
    else if (key == "volume") v.volume = synth::parseNumber(value, "volume");
    else return false;
    return true;
}

// The track starts from a copy of the command line's voice, and option lines change only that
// copy. When a key is repeated, the last value counts for the whole score, earlier events
// included.
Track readScore(const std::string& path, const Voice& defaults, const Settings& settings) {
    std::ifstream in(path);
    if (!in) fail("cannot read score \"" + path + "\"");
    Track t{defaults, {}};
    std::string line;
    int number_ = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so that error messages give the real line of the
        // file.
        ++number_;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string a, b;
        if (!(words >> a)) continue;
        try {
            // A line is an option only if it has a second word and its first is a voice key;
            // otherwise the loop below reads the line again from its start as events.
            if (words >> b && voiceOption(t.voice, a, b)) continue;
            for (std::istringstream all(line); all >> a;) t.events.push_back(parseEvent(a, settings));
        } catch (const std::exception& e) {
            fail(path + ":" + std::to_string(number_) + ": " + e.what());
        }
    }
    return t;
}

// Adds one track to the mix from time zero, so tracks sound together and the mix grows to the
// longest of them.
void render(const Track& t, int rate, std::vector<double>& mix) {
    // A fixed seed gives the same noise on every run.
    std::mt19937 rng(7);
    size_t at = 0;
    for (const Event& e : t.events) {
        size_t frames = static_cast<size_t>(std::llround(e.duration * rate));
        if (mix.size() < at + frames) mix.resize(at + frames, 0.0);
        // At least one frame, so that a time of 0 ms does not divide by zero below.
        double attack = std::max(1.0, t.voice.attackMs * rate / 1000.0);
        double release = std::max(1.0, t.voice.releaseMs * rate / 1000.0);
        for (double f : e.freqs) {
            for (size_t i = 0; i < frames; ++i) {
                // The release lies inside the note's duration, so notes never overlap the next
                // event. At 44100 Hz, 30 ms is 1323 frames, and the last frame has a level of
                // 1/1323.
                double env = std::min({1.0, static_cast<double>(i) / attack, static_cast<double>(frames - i) / release});
                double v = synth::oscillator(t.voice.wave, f * i / rate, rng);
                // Dividing by the root of the note count keeps chords from growing too loud: each
                // of four notes gets half the level.
                mix[at + i] += v * env * t.voice.volume * e.volume / std::sqrt(e.freqs.size());
            }
        }
        // A rest has no frequencies, so it only moves the position on and leaves silence.
        at += frames;
    }
}

int run(int argc, char** argv) {
    if (argc < 2) fail("usage: oggsynth OUT.ogg [options] [EVENT...]");
    std::string out = argv[1];
    Settings settings;
    Voice voice;
    std::vector<std::string> scores, events;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value, so the loop does not take it for an event.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--rate") settings.rate = static_cast<int>(synth::parseNumber(value(), "rate"));
        else if (a == "--channels") settings.channels = static_cast<int>(synth::parseNumber(value(), "channels"));
        else if (a == "--quality") settings.quality = static_cast<float>(synth::parseNumber(value(), "quality"));
        else if (a == "--bpm") settings.bpm = synth::parseNumber(value(), "bpm");
        else if (a == "--title") settings.title = value();
        else if (a == "--artist") settings.artist = value();
        else if (a == "--score") scores.push_back(value());
        else if (a.rfind("--", 0) == 0 && voiceOption(voice, a.substr(2), value())) continue;
        else if (a.rfind("--", 0) == 0) fail("unknown option " + a);
        else events.push_back(a);
    }
    if (settings.rate < 8000 || settings.rate > 192000) fail("rate out of range");
    if (settings.channels != 1 && settings.channels != 2) fail("channels must be 1 or 2");

    std::vector<Track> tracks;
    // Events are parsed only now, so options count even when they come after them.
    if (!events.empty()) {
        Track t{voice, {}};
        for (const std::string& e : events) t.events.push_back(parseEvent(e, settings));
        tracks.push_back(std::move(t));
    }
    for (const std::string& s : scores) tracks.push_back(readScore(s, voice, settings));
    if (tracks.empty()) fail("nothing to render: give events or --score");

    std::vector<double> mix;
    for (const Track& t : tracks) render(t, settings.rate, mix);
    synth::writeOgg(out, mix, settings.rate, settings.channels, settings.quality, settings.title,
                    settings.artist);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return synth::runTool("oggsynth", [&] { return run(argc, argv); });
}
