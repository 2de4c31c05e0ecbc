/*
 * Turns note names and wave names into numbers and samples, and a finished mix into an Ogg file.
 * Bad input and failed output are raised as exceptions through fail, which runTool catches at the
 * top of a tool and turns into an exit code. Phase and random state belong to the caller, so
 * nothing is remembered between calls.
 */
#include "tools/synth/Synth.h"

#include "tests/support/OggWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace synth {

namespace {
// Being noreturn, it lets parseWave end without a return value.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

double parseNumber(const std::string& text, const std::string& what) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, because strtod then stops at the terminator just as it does
    // after a full number. The finite test rejects "inf", "nan" and overflows such as "1e999".
    if (text.empty() || *end != '\0' || !std::isfinite(v)) fail("bad " + what + " \"" + text + "\"");
    return v;
}

Wave parseWave(const std::string& w) {
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "triangle") return Wave::Triangle;
    if (w == "noise") return Wave::Noise;
    fail("unknown wave \"" + w + "\"");
}

// Twelve steps double the frequency: 57 gives 440 * 2^-1 = 220 Hz. Fractions give pitches between
// notes.
double midiFrequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double noteFrequency(const std::string& name) {
    // Note names start with a letter, so a leading digit or point marks a plain frequency.
    if (!name.empty() && (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '.'))
        return parseNumber(name, "frequency");
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name.empty() ? '?' : name[0])));
    if (letter < 'A' || letter > 'G') fail("bad note \"" + name + "\"");
    int semi = semis[letter - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') { ++semi; ++i; }
    else if (i < name.size() && name[i] == 'b') { --semi; ++i; }
    int octave = static_cast<int>(parseNumber(name.substr(i), "octave in \"" + name + "\""));
    if (octave < 0 || octave > 9) fail("octave out of range in \"" + name + "\"");
    // Octaves start at C, with C4 as 60. "A4" gives 5 * 12 + 9 = 69, and "Eb3" gives 4 * 12 + 3 =
    // 51. An accidental may cross the octave: "Cb4" gives 59, the same as "B3".
    return midiFrequency((octave + 1) * 12 + semi);
}

double oscillator(Wave w, double phase, std::mt19937& rng) {
    // Using floor keeps negative phases in the cycle too: -0.25 becomes 0.75.
    double frac = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2.0 * M_PI * frac);
        case Wave::Square: return frac < 0.5 ? 0.6 : -0.6;
        case Wave::Saw: return 0.7 * (2.0 * frac - 1.0);
        // Starts at its peak: 1 at phase 0, -1 at 0.5.
        case Wave::Triangle: return 4.0 * std::abs(frac - 0.5) - 1.0;
        // Ignores the phase and advances the caller's generator, so the order of calls decides the
        // samples.
        case Wave::Noise: return std::uniform_real_distribution<double>(-0.5, 0.5)(rng);
    }
    return 0.0;
}

void writeOgg(const std::string& path, const std::vector<double>& mix, int rate, int channels,
              float quality, const std::string& title, const std::string& artist) {
    // Channels are interleaved: in stereo, mix sample 3 lands at 6 and 7.
    std::vector<float> samples(mix.size() * channels);
    for (size_t i = 0; i < mix.size(); ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<float>(std::clamp(mix[i], -1.0, 1.0));
    testsupport::OggOptions o{channels, rate, quality, title, artist};
    std::vector<uint8_t> bytes = testsupport::encodeOgg(samples, o);
    if (bytes.empty()) fail("the Vorbis encoder refused these settings");
    if (!testsupport::writeBytes(path, bytes)) fail("cannot write \"" + path + "\"");
}

int runTool(const char* tool, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return 1;
    }
}

}  // namespace synth
