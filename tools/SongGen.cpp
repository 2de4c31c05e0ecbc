// songgen: composes a song from its sheet and writes what the game reads of it: the
// instrumental and vocal tracks (Ogg Vorbis) and the charts of each difficulty, all from one
// beat grid, so every chart note starts where the music has a note.
//
//   songgen SHEET.song ASSETS_DIR
//
// A song sheet ("key value..." lines, '#' starts a comment):
//   title T         song name as the chart names it (its folder is the lower-cased, dashed name)
//   kind song|music song: Inst, Voices and charts; music: one track music/<out>.ogg
//   out NAME        music only: the track name
//   bpm N  root MIDI  scale major|minor  chords D D D D (scale degree of each bar's chord)
//   intro BARS  bars BARS (after the intro; songs use pairs of bars, one phrase each)
//   closing 0|1     a last bar with one hit and a held chord (0 for music that loops)
//   drums none|light|full  bass 0|1  pad 0|1  lead none|square|triangle|vocal (music only)
//   density 1..3 (how busy the melody is)  seed N
//   player P  opponent O  girlfriend G  stage S  speed EASY NORMAL HARD
//   voices OPP PLAYER (vowel colour of each singer: ah, oh, eh, ee)
#include "tools/synth/Synth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kRate = 32000;
constexpr int kStepsPerBar = 16;
constexpr int kPhraseSteps = 32;  // two bars

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

struct SongSheet {
    std::string title, kind = "song", out;
    double bpm = 100;
    int root = 50;
    bool minor = false;
    std::vector<int> chords{0, 3, 4, 0};
    int intro = 1, bars = 16;
    bool closing = true;  // a last bar with one hit and a held chord
    std::string drums = "full", lead = "none";
    bool bass = true, pad = true;
    int density = 2;
    unsigned seed = 1;
    std::string player = "bf", opponent = "dad", girlfriend = "gf", stage = "stage";
    std::string onStage;  // a girlfriend brought onto the stage before the count-in (none: empty)
    double speed[3] = {1.6, 2.0, 2.4};
    std::string voices[2] = {"ah", "eh"};

    double stepSeconds() const { return 15.0 / bpm; }
    int totalBars() const { return intro + bars + (closing ? 1 : 0); }
};

SongSheet readSheet(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read \"" + path + "\"");
    SongSheet s;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::vector<std::string> v;
        for (std::string w; words >> w;) v.push_back(w);
        auto need = [&](size_t n) {
            if (v.size() < n) fail(path + ":" + std::to_string(lineNo) + ": \"" + key + "\" needs " + std::to_string(n) + " value(s)");
        };
        auto num = [&](size_t i) { return synth::parseNumber(v[i], key); };
        need(1);
        if (key == "title") {
            s.title = line.substr(line.find(v[0]));
            while (!s.title.empty() && std::isspace(static_cast<unsigned char>(s.title.back()))) s.title.pop_back();
        } else if (key == "kind") s.kind = v[0];
        else if (key == "out") s.out = v[0];
        else if (key == "bpm") s.bpm = num(0);
        else if (key == "root") s.root = static_cast<int>(num(0));
        else if (key == "scale") s.minor = v[0] == "minor";
        else if (key == "chords") { s.chords.clear(); for (size_t i = 0; i < v.size(); ++i) s.chords.push_back(static_cast<int>(num(i))); }
        else if (key == "intro") s.intro = static_cast<int>(num(0));
        else if (key == "bars") s.bars = static_cast<int>(num(0));
        else if (key == "closing") s.closing = num(0) != 0;
        else if (key == "drums") s.drums = v[0];
        else if (key == "bass") s.bass = num(0) != 0;
        else if (key == "pad") s.pad = num(0) != 0;
        else if (key == "lead") s.lead = v[0];
        else if (key == "density") s.density = std::clamp(static_cast<int>(num(0)), 1, 3);
        else if (key == "seed") s.seed = static_cast<unsigned>(num(0));
        else if (key == "player") s.player = v[0];
        else if (key == "opponent") s.opponent = v[0];
        else if (key == "girlfriend") s.girlfriend = v[0];
        else if (key == "onstage") s.onStage = v[0];
        else if (key == "stage") s.stage = v[0];
        else if (key == "speed") { need(3); for (int i = 0; i < 3; ++i) s.speed[i] = num(i); }
        else if (key == "voices") { need(2); s.voices[0] = v[0]; s.voices[1] = v[1]; }
        else fail(path + ":" + std::to_string(lineNo) + ": unknown key \"" + key + "\"");
    }
    if (s.title.empty()) fail(path + ": no title");
    if (!(s.bpm >= 40 && s.bpm <= 300)) fail(path + ": bpm out of range");
    if (s.bars < 1 || s.intro < 0 || s.chords.empty()) fail(path + ": needs bars and chords");
    if (s.kind == "song" && s.bars % 2) fail(path + ": a song's bars come in pairs (one phrase each)");
    if (s.kind == "music" && s.out.empty()) fail(path + ": music needs \"out\"");
    return s;
}

// ---- the composition --------------------------------------------------------------------

struct MelodyNote {
    int step;    // from the start of the song
    int length;  // in steps
    int degree;  // scale degree above the root
    int singer;  // 0 opponent, 1 player
};

int degreeToMidi(const SongSheet& s, int degree) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - octave * 7;
    return s.root + octave * 12 + (s.minor ? minor[d] : major[d]);
}

int chordAt(const SongSheet& s, int bar) { return s.chords[static_cast<size_t>(bar) % s.chords.size()]; }

// One phrase of two bars starting at `start`: a rhythm from per-beat patterns, pitches as a
// walk that lands on chord tones on strong beats.
std::vector<MelodyNote> composePhrase(const SongSheet& s, int start, int singer, std::mt19937& rng) {
    static const std::vector<std::vector<const char*>> patterns = {
        {"x...", "x...", "x.x.", "x..."},
        {"x...", "x.x.", "x.x.", "xxx.", "x..."},
        {"x.x.", "xxx.", "x.xx", "xxxx", "x...", "x.x."},
    };
    const auto& choice = patterns[static_cast<size_t>(s.density - 1)];
    std::string rhythm;
    for (int beat = 0; beat < 8; ++beat) {
        if (beat == 7) rhythm += std::uniform_int_distribution<int>(0, 2)(rng) ? "...." : "x...";
        else if (beat == 3 && std::uniform_int_distribution<int>(0, 3)(rng) == 0) rhythm += "....";  // held
        else rhythm += choice[std::uniform_int_distribution<size_t>(0, choice.size() - 1)(rng)];
    }
    std::vector<int> onsets;
    for (int i = 0; i < kPhraseSteps; ++i)
        if (rhythm[static_cast<size_t>(i)] == 'x') onsets.push_back(i);
    std::vector<MelodyNote> out;
    int degree = chordAt(s, start / kStepsPerBar) + 2 * std::uniform_int_distribution<int>(0, 2)(rng);
    for (size_t n = 0; n < onsets.size(); ++n) {
        int step = onsets[n];
        int next = n + 1 < onsets.size() ? onsets[n + 1] : std::min(kPhraseSteps, step + 8);
        if (n > 0) {
            static const int moves[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
            degree += moves[std::uniform_int_distribution<int>(0, 8)(rng)];
            if (step % 8 == 0) {  // strong beat: nearest chord tone
                int chord = chordAt(s, (start + step) / kStepsPerBar);
                int best = degree, bestDistance = 99;
                for (int t = chord - 7; t <= chord + 14; ++t) {
                    int inChord = ((t - chord) % 7 + 7) % 7;
                    if ((inChord == 0 || inChord == 2 || inChord == 4) && std::abs(t - degree) < bestDistance) {
                        best = t;
                        bestDistance = std::abs(t - degree);
                    }
                }
                degree = best;
            }
            degree = std::clamp(degree, -2, 9);
        }
        out.push_back({start + step, next - step, degree, singer});
    }
    return out;
}

struct Composition {
    std::vector<MelodyNote> melody;
    std::vector<int> phraseSinger;  // per phrase after the intro
};

Composition compose(const SongSheet& s) {
    std::mt19937 rng(s.seed);
    Composition c;
    const int firstStep = s.intro * kStepsPerBar;
    if (s.kind == "music") {
        for (int p = 0; p * 2 < s.bars; ++p) {
            auto phrase = composePhrase(s, firstStep + p * kPhraseSteps, 0, rng);
            c.melody.insert(c.melody.end(), phrase.begin(), phrase.end());
        }
        return c;
    }
    // Call and answer: the opponent sings a phrase, the player answers with it; every third
    // pair the player leads with a new one.
    std::vector<MelodyNote> call;
    for (int p = 0; p * 2 < s.bars; ++p) {
        int start = firstStep + p * kPhraseSteps;
        int pair = p / 2;
        bool answer = p % 2 == 1;
        int singer = (pair % 3 == 2) ? (answer ? 0 : 1) : (answer ? 1 : 0);
        std::vector<MelodyNote> phrase;
        if (!answer) {
            phrase = composePhrase(s, start, singer, rng);
            call = phrase;
        } else {
            for (MelodyNote n : call) {
                n.step += kPhraseSteps;
                n.singer = singer;
                phrase.push_back(n);
            }
            if (!phrase.empty()) phrase.back().degree = chordAt(s, (start + phrase.back().step % kPhraseSteps) / kStepsPerBar);
        }
        c.phraseSinger.push_back(singer);
        c.melody.insert(c.melody.end(), phrase.begin(), phrase.end());
    }
    return c;
}

// ---- sound ------------------------------------------------------------------------------

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    static Biquad bandPass(double freq, double q) {
        Biquad f;
        double w = 2 * M_PI * freq / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        f.b0 = alpha / a0;
        f.b1 = 0;
        f.b2 = -alpha / a0;
        f.a1 = -2 * std::cos(w) / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

class Mixer {
public:
    // A looping mix carries the tails of its last notes round to its start, so the loop is seamless.
    Mixer(double seconds, bool loops) : mix_(static_cast<size_t>(std::ceil(seconds * kRate)), 0.0), loops_(loops) {}
    std::vector<double>& samples() { return mix_; }
    static size_t at(double seconds) { return static_cast<size_t>(std::llround(seconds * kRate)); }

    // Kick: a falling sine with an instant attack, the sharpest onset of the song.
    void kick(double t, double volume) {
        size_t s = at(t);
        double phase = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.22 * kRate); ++i) {
            double u = static_cast<double>(i) / kRate;
            double f = 48 + 110 * std::exp(-u * 28);
            phase += f / kRate;
            double env = std::exp(-u * 14);
            double click = i < 48 ? 0.5 * (1.0 - i / 48.0) : 0.0;
            add(s + i, volume * (env * std::sin(2 * M_PI * phase) + click));
        }
    }
    void snare(double t, double volume) {
        size_t s = at(t);
        Biquad band = Biquad::bandPass(2600, 0.8);
        for (size_t i = 0; i < static_cast<size_t>(0.18 * kRate); ++i) {
            double u = static_cast<double>(i) / kRate;
            double noise = band.run(std::uniform_real_distribution<double>(-1, 1)(rng_));
            add(s + i, volume * (std::exp(-u * 22) * 1.6 * noise + std::exp(-u * 35) * 0.5 * std::sin(2 * M_PI * 190 * u)));
        }
    }
    void hat(double t, double volume) {
        size_t s = at(t);
        double prev = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.04 * kRate); ++i) {
            double u = static_cast<double>(i) / kRate;
            double n = std::uniform_real_distribution<double>(-1, 1)(rng_);
            double high = n - prev;  // crude high pass
            prev = n;
            add(s + i, volume * std::exp(-u * 90) * high * 0.5);
        }
    }
    // A tone with a given wave and envelope (attack and release in seconds).
    void tone(double t, double length, double freq, synth::Wave wave, double volume, double attack,
              double release, double lowPass = 0) {
        size_t s = at(t), n = at(length + release);
        double lp = 0, k = lowPass > 0 ? 1 - std::exp(-2 * M_PI * lowPass / kRate) : 1;
        for (size_t i = 0; i < n; ++i) {
            double u = static_cast<double>(i) / kRate;
            double env = std::min(1.0, attack > 0 ? u / attack : 1.0);
            if (u > length) env *= std::max(0.0, 1 - (u - length) / release);
            double v = synth::oscillator(wave, freq * u, rng_);
            lp += k * (v - lp);
            add(s + i, volume * env * lp);
        }
    }
    // A sung note: a buzzy source through two vowel formants, with vibrato that grows in.
    void sing(double t, double length, double freq, const std::string& vowel, double volume) {
        static const std::map<std::string, std::pair<double, double>> formants = {
            {"ah", {750, 1200}}, {"oh", {480, 850}}, {"eh", {560, 1800}}, {"ee", {320, 2300}}};
        auto f = formants.count(vowel) ? formants.at(vowel) : formants.at("ah");
        Biquad f1 = Biquad::bandPass(f.first, 4), f2 = Biquad::bandPass(f.second, 6);
        size_t s = at(t), n = at(length + 0.025);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            double u = static_cast<double>(i) / kRate;
            double vib = std::min(1.0, std::max(0.0, (u - 0.15) * 4)) * 0.012 * std::sin(2 * M_PI * 5.5 * u);
            phase += freq * (1 + vib) / kRate;
            double frac = phase - std::floor(phase);
            double src = (2 * frac - 1) * 0.6 + (frac < 0.5 ? 0.25 : -0.25);
            double env = std::min(1.0, u / 0.008);
            if (u > length) env *= std::max(0.0, 1 - (u - length) / 0.025);
            add(s + i, volume * env * (f1.run(src) * 1.6 + f2.run(src) * 0.9 + src * 0.08));
        }
    }
    void normalise(double peak) {
        double m = 1e-9;
        for (double v : mix_) m = std::max(m, std::abs(v));
        for (double& v : mix_) v *= peak / m;
    }

private:
    void add(size_t i, double v) {
        if (i < mix_.size()) mix_[i] += v;
        else if (loops_) mix_[i % mix_.size()] += v;
    }

    std::vector<double> mix_;
    bool loops_;
    std::mt19937 rng_{99};
};

void renderBacking(const SongSheet& s, Mixer& m) {
    const double step = s.stepSeconds();
    const int bars = s.totalBars();
    for (int bar = 0; bar < bars; ++bar) {
        bool closing = s.closing && bar == bars - 1;
        bool intro = bar < s.intro;
        int chord = chordAt(s, bar);
        double barStart = bar * kStepsPerBar * step;
        for (int st = 0; st < kStepsPerBar; ++st) {
            double t = barStart + st * step;
            if (closing && st > 0) break;
            if (s.drums != "none") {
                bool full = s.drums == "full";
                if (st % 4 == 0 && (full || st % 8 == 0)) m.kick(t, 0.9);
                if (!intro && st % 8 == 4) m.snare(t, full ? 0.55 : 0.35);
                if (st % 2 == 0 && (full || st % 4 == 2)) m.hat(t, st % 4 == 2 ? 0.35 : 0.2);
            }
            if (s.bass && !intro && st % 2 == 0) {
                int midi = degreeToMidi(s, chord) - 12 + ((st % 8 == 6) ? 12 : 0);
                m.tone(t, step * (closing ? 6 : 1.6), synth::midiFrequency(midi), synth::Wave::Saw, 0.28, 0.002, 0.03, 700);
            }
        }
        if (s.pad) {
            double length = (closing ? 8 : kStepsPerBar) * step;
            for (int k : {0, 2, 4})
                m.tone(barStart, length, synth::midiFrequency(degreeToMidi(s, chord + k)), synth::Wave::Triangle, 0.07,
                       0.08, 0.25);
        }
    }
}

void renderMelody(const SongSheet& s, const std::vector<MelodyNote>& melody, Mixer& m, const std::string& lead) {
    const double step = s.stepSeconds();
    for (const MelodyNote& n : melody) {
        // Each note ends before the next starts, so every sung note begins from quiet.
        double t = n.step * step, length = n.length * step - 0.3 * step - 0.03;
        int octave = n.singer == 1 ? 24 : 12;
        if (s.opponent.rfind("gf", 0) == 0 && n.singer == 0) octave = 24;
        double freq = synth::midiFrequency(degreeToMidi(s, n.degree) + octave);
        if (lead == "vocal") m.sing(t, length, freq, s.voices[n.singer], 0.5);
        else m.tone(t, length, freq, synth::parseWave(lead), 0.22, 0.005, 0.05, 3000);
    }
}

// ---- charts -----------------------------------------------------------------------------

// Lanes follow the pitch inside the phrase: lowest left, then down, up, highest right.
int laneFor(const MelodyNote& n, int low, int high) {
    if (high <= low) return 1 + (n.degree & 1);
    return std::clamp((n.degree - low) * 4 / (high - low + 1), 0, 3);
}

bool keptAt(int difficulty, const MelodyNote& n) {
    if (difficulty == 2) return true;
    if (difficulty == 1) return n.step % 2 == 0;
    return n.step % 4 == 0;
}

std::string songPath(std::string title) {
    for (char& ch : title) ch = ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return title;
}

json chart(const SongSheet& s, const Composition& c, int difficulty) {
    const double stepMs = s.stepSeconds() * 1000.0;
    json sections = json::array();
    const int bars = s.totalBars();
    for (int bar = 0; bar < bars; ++bar) {
        int phrase = (bar - s.intro) / 2;
        bool inSong = bar >= s.intro && phrase < static_cast<int>(c.phraseSinger.size());
        bool playerSings = inSong && c.phraseSinger[static_cast<size_t>(phrase)] == 1;
        sections.push_back({{"sectionNotes", json::array()}, {"lengthInSteps", kStepsPerBar},
                            {"mustHitSection", playerSings}, {"gfSection", false}, {"altAnim", false},
                            {"changeBPM", false}, {"bpm", s.bpm}, {"typeOfSection", 0}});
    }
    // Lane ranges per phrase.
    std::map<int, std::pair<int, int>> range;
    for (const MelodyNote& n : c.melody) {
        auto [it, fresh] = range.try_emplace(n.step / kPhraseSteps, n.degree, n.degree);
        if (!fresh) it->second = {std::min(it->second.first, n.degree), std::max(it->second.second, n.degree)};
    }
    int previousPhrase = -1;
    for (const MelodyNote& n : c.melody) {
        if (!keptAt(difficulty, n)) continue;
        int bar = n.step / kStepsPerBar;
        json& section = sections[static_cast<size_t>(bar)];
        bool playerSection = section["mustHitSection"].get<bool>();
        bool playerNote = n.singer == 1;
        auto [low, high] = range[n.step / kPhraseSteps];
        int lane = laneFor(n, low, high) + (playerNote == playerSection ? 0 : 4);
        double time = n.step * stepMs;
        double sustain = n.length >= 4 ? (n.length - 2) * stepMs : 0.0;
        if (difficulty == 0 && sustain > 0) sustain = std::min(sustain, 4 * stepMs);
        section["sectionNotes"].push_back({time, lane, sustain});
        int phrase = n.step / kPhraseSteps;
        if (difficulty == 2 && phrase != previousPhrase) {  // hard: the phrase opens with a jump
            section["sectionNotes"].push_back({time, (lane % 4 + 2) % 4 + (lane >= 4 ? 4 : 0), 0.0});
        }
        previousPhrase = phrase;
    }
    // Events: a camera bump every four bars, cheers at the end of the player's answers.
    // The bump moves the stage camera only: the HUD already pulses on every fourth beat, and the
    // two together would push the song line and the down-scroll time bar off the screen. The
    // tutorial has none, since play never eases its cameras back there.
    json events = json::array();
    // The song's first girlfriend is not drawn; a character change puts one on the stage. At
    // the clock's value while the song is made, so she stands there from the first frame.
    if (!s.onStage.empty()) events.push_back({-5000.0, {{"Change Character", "gf", s.onStage}}});
    const bool camerasEaseBack = songPath(s.title) != "tutorial";
    for (int bar = s.intro; camerasEaseBack && bar < bars - 1; bar += 4)
        events.push_back({bar * kStepsPerBar * stepMs, {{"Add Camera Zoom", "0.03", "0"}}});
    for (size_t p = 0; p < c.phraseSinger.size(); ++p) {
        if (c.phraseSinger[p] != 1 || p % 4 != 1) continue;
        double t = ((s.intro + 2 * static_cast<int>(p) + 2) * kStepsPerBar - 4) * stepMs;
        bool gfOpponent = s.opponent.rfind("gf", 0) == 0;
        events.push_back({t, {{"Hey!", gfOpponent ? "" : "bf", "0.6"}}});
    }
    json song = {{"song", s.title}, {"notes", sections}, {"events", events}, {"bpm", s.bpm},
                 {"needsVoices", true}, {"speed", s.speed[difficulty]}, {"stage", s.stage},
                 {"player1", s.player}, {"player2", s.opponent}, {"gfVersion", s.girlfriend},
                 {"arrowSkin", ""}, {"splashSkin", "noteSplashes"}, {"validScore", true}};
    return {{"song", song}};
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!(out << text)) fail("cannot write \"" + path.string() + "\"");
}

int run(int argc, char** argv) {
    if (argc != 3) fail("usage: songgen SHEET.song ASSETS_DIR");
    SongSheet s = readSheet(argv[1]);
    fs::path assets = argv[2];
    Composition c = compose(s);
    double seconds = s.totalBars() * kStepsPerBar * s.stepSeconds() + 0.5;
    if (s.kind == "music") {
        Mixer m(s.totalBars() * kStepsPerBar * s.stepSeconds() + (s.closing ? 0.5 : 0.0), !s.closing);
        renderBacking(s, m);
        if (s.lead != "none") renderMelody(s, c.melody, m, s.lead);
        m.normalise(0.8);
        fs::create_directories(assets / "music");
        synth::writeOgg((assets / "music" / (s.out + ".ogg")).string(), m.samples(), kRate, 1, 0.2f, s.title, "Kelvor");
        return 0;
    }
    const std::string name = songPath(s.title);
    fs::create_directories(assets / "songs" / name);
    Mixer inst(seconds, false), voices(seconds, false);
    renderBacking(s, inst);
    inst.normalise(0.8);
    renderMelody(s, c.melody, voices, "vocal");
    voices.normalise(0.7);
    synth::writeOgg((assets / "songs" / name / "Inst.ogg").string(), inst.samples(), kRate, 1, 0.2f, s.title, "Kelvor");
    synth::writeOgg((assets / "songs" / name / "Voices.ogg").string(), voices.samples(), kRate, 1, 0.1f, s.title, "Kelvor");
    static const char* suffix[] = {"-easy", "", "-hard"};
    for (int d = 0; d < 3; ++d)
        writeText(assets / "data" / name / (name + suffix[d] + ".json"), chart(s, c, d).dump(1, '\t') + "\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return synth::runTool("songgen", [&] { return run(argc, argv); });
}
