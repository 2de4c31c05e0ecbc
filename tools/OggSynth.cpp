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

#include "tests/support/OggWriter.h"

namespace {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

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

struct Event {
    std::vector<double> freqs;  // empty: rest
    double duration = 0.0;
    double volume = 1.0;
};

struct Track {
    Voice voice;
    std::vector<Event> events;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

double number(const std::string& text, const std::string& what) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) fail("bad " + what + " \"" + text + "\"");
    return v;
}

double noteFrequency(const std::string& name) {
    if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '.'))
        return number(name, "frequency");
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name.empty() ? '?' : name[0])));
    if (letter < 'A' || letter > 'G') fail("bad note \"" + name + "\"");
    int semi = semis[letter - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') { ++semi; ++i; }
    else if (i < name.size() && name[i] == 'b') { --semi; ++i; }
    int octave = static_cast<int>(number(name.substr(i), "octave in \"" + name + "\""));
    if (octave < 0 || octave > 9) fail("octave out of range in \"" + name + "\"");
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

Event parseEvent(const std::string& text, const Settings& settings) {
    std::vector<std::string> f = split(text, ':');
    if (f.size() < 2 || f.size() > 3) fail("bad event \"" + text + "\" (want NOTE:DURATION[:VOLUME])");
    Event e;
    if (f[0] != "rest")
        for (const std::string& n : split(f[0], '+')) e.freqs.push_back(noteFrequency(n));
    e.duration = number(f[1], "duration");
    if (settings.bpm > 0) e.duration *= 60.0 / settings.bpm;
    if (e.duration < 0 || e.duration > 600) fail("duration out of range in \"" + text + "\"");
    if (f.size() == 3) e.volume = number(f[2], "volume");
    return e;
}

Wave parseWave(const std::string& w) {
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "triangle") return Wave::Triangle;
    if (w == "noise") return Wave::Noise;
    fail("unknown wave \"" + w + "\"");
}

bool voiceOption(Voice& v, const std::string& key, const std::string& value) {
    if (key == "wave") v.wave = parseWave(value);
    else if (key == "attack") v.attackMs = number(value, "attack");
    else if (key == "release") v.releaseMs = number(value, "release");
    else if (key == "volume") v.volume = number(value, "volume");
    else return false;
    return true;
}

Track readScore(const std::string& path, const Voice& defaults, const Settings& settings) {
    std::ifstream in(path);
    if (!in) fail("cannot read score \"" + path + "\"");
    Track t{defaults, {}};
    std::string line;
    int number_ = 0;
    while (std::getline(in, line)) {
        ++number_;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string a, b;
        if (!(words >> a)) continue;
        try {
            if (words >> b && voiceOption(t.voice, a, b)) continue;
            for (std::istringstream all(line); all >> a;) t.events.push_back(parseEvent(a, settings));
        } catch (const std::exception& e) {
            fail(path + ":" + std::to_string(number_) + ": " + e.what());
        }
    }
    return t;
}

double oscillator(Wave w, double phase, std::mt19937& rng) {
    double frac = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2.0 * M_PI * frac);
        case Wave::Square: return frac < 0.5 ? 0.6 : -0.6;
        case Wave::Saw: return 0.7 * (2.0 * frac - 1.0);
        case Wave::Triangle: return 4.0 * std::abs(frac - 0.5) - 1.0;
        case Wave::Noise: return std::uniform_real_distribution<double>(-0.5, 0.5)(rng);
    }
    return 0.0;
}

void render(const Track& t, int rate, std::vector<double>& mix) {
    std::mt19937 rng(7);
    size_t at = 0;
    for (const Event& e : t.events) {
        size_t frames = static_cast<size_t>(std::llround(e.duration * rate));
        if (mix.size() < at + frames) mix.resize(at + frames, 0.0);
        double attack = std::max(1.0, t.voice.attackMs * rate / 1000.0);
        double release = std::max(1.0, t.voice.releaseMs * rate / 1000.0);
        for (double f : e.freqs) {
            for (size_t i = 0; i < frames; ++i) {
                double env = std::min({1.0, static_cast<double>(i) / attack, static_cast<double>(frames - i) / release});
                double v = oscillator(t.voice.wave, f * i / rate, rng);
                mix[at + i] += v * env * t.voice.volume * e.volume / std::sqrt(e.freqs.size());
            }
        }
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
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--rate") settings.rate = static_cast<int>(number(value(), "rate"));
        else if (a == "--channels") settings.channels = static_cast<int>(number(value(), "channels"));
        else if (a == "--quality") settings.quality = static_cast<float>(number(value(), "quality"));
        else if (a == "--bpm") settings.bpm = number(value(), "bpm");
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
    if (!events.empty()) {
        Track t{voice, {}};
        for (const std::string& e : events) t.events.push_back(parseEvent(e, settings));
        tracks.push_back(std::move(t));
    }
    for (const std::string& s : scores) tracks.push_back(readScore(s, voice, settings));
    if (tracks.empty()) fail("nothing to render: give events or --score");

    std::vector<double> mix;
    for (const Track& t : tracks) render(t, settings.rate, mix);
    std::vector<float> samples(mix.size() * settings.channels);
    for (size_t i = 0; i < mix.size(); ++i)
        for (int c = 0; c < settings.channels; ++c)
            samples[i * settings.channels + c] = static_cast<float>(std::clamp(mix[i], -1.0, 1.0));

    testsupport::OggOptions o{settings.channels, settings.rate, settings.quality, settings.title,
                              settings.artist};
    std::vector<uint8_t> bytes = testsupport::encodeOgg(samples, o);
    if (bytes.empty()) fail("the Vorbis encoder refused these settings");
    if (!testsupport::writeBytes(out, bytes)) fail("cannot write \"" + out + "\"");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oggsynth: %s\n", e.what());
        return 1;
    }
}
