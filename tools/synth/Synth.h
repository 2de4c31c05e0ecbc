#pragma once
// Oscillators, note names and Ogg output shared by the sound and music generators.
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace synth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A finite number, or an error naming `what`.
double parseNumber(const std::string& text, const std::string& what);
Wave parseWave(const std::string& name);                 // throws on an unknown name
double noteFrequency(const std::string& name);           // "A4", "C#5", "Eb3" or a number in Hz
double midiFrequency(double midi);                        // 69 = A4 = 440 Hz
double oscillator(Wave w, double phase, std::mt19937& rng);  // phase in cycles

// Clamps the mono mix to -1..1, copies it to every channel and writes it as Ogg Vorbis.
// Throws with a message when the encoder refuses or the file cannot be written.
void writeOgg(const std::string& path, const std::vector<double>& mix, int rate, int channels,
              float quality, const std::string& title, const std::string& artist = {});

// A tool's main: runs `body`, and turns an escaping error into "TOOL: message" and exit code 1.
int runTool(const char* tool, const std::function<int()>& body);

}  // namespace synth
