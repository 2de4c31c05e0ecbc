#pragma once
// Test and tool helper: synthesises tones and encodes float samples as Ogg Vorbis bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct OggOptions {
    int channels = 1;
    int rate = 44100;
    float quality = 0.1f;  // Vorbis VBR quality, -0.1 .. 1
    std::string title;     // written as TITLE / ARTIST comments when not empty
    std::string artist;
};

// interleaved: frames * channels samples in -1..1. Empty result on encoder failure.
std::vector<uint8_t> encodeOgg(const std::vector<float>& interleaved, const OggOptions& options);

// A sine tone; with two channels the right side is scaled by rightScale.
std::vector<float> sineWave(double frequency, double seconds, int rate, int channels,
                            float amplitude = 0.5f, float rightScale = 1.0f);

// Rewrites the granule position (the stream's length in frames so far) of the last page, and
// that page's checksum, as a damaged or hostile file would claim it.
void setLastGranule(std::vector<uint8_t>& ogg, int64_t granule);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testsupport
