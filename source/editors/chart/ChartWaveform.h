#pragma once
// The chart editor's waveform: one track's samples for the section shown, drawn as one 1-pixel
// row of blue bars per run of frames around the centre of a 320-pixel-wide sprite. Every sample
// read is bounds-checked: frames past the data read as silence.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PxSprite;
namespace platform { class BitmapData; }

// Decoded samples of a track: signed 16-bit little-endian, two channels interleaved (a mono
// track is widened to two equal channels so that every frame is 4 bytes).
struct ChartAudioBuffer {
    int32_t sampleRate = 0;
    std::vector<uint8_t> data;
};
using ChartAudioBufferPtr = std::shared_ptr<ChartAudioBuffer>;

class ChartWaveform : public rt::Object {
    RT_CLASS(ChartWaveform)

public:
    ChartWaveform() = delete;

    static constexpr uint32_t BAR_COLOR = 0xFF0000FF;
    static constexpr uint32_t CLEAR_COLOR = 0x00FFFFFF;

    // What a redraw needs of the editor.
    struct Request {
        bool enabled = false;            // "Visible Waveform"
        bool useInstrumental = false;    // "Waveform for Instrumental"
        ChartAudioBufferPtr instrumental;
        ChartAudioBufferPtr vocals;
        double sectionStartMs = 0;       // start of the section shown
        rt::Dynamic section;             // the section record shown (its "lengthInSteps")
        double stepCrochet = 0;          // the conductor's step length, ms
        double zoom = 1;                 // the grid's zoom factor
        double gridWidth = 0;            // the note grid's size bounds the drawing
        double gridHeight = 0;
    };

    // Clears the sprite when something was drawn since, then draws the chosen track unless the
    // waveform is off or the track has no data. `waveformPrinted` is the editor's field.
    static void updateWaveform(PxSprite& sprite, bool& waveformPrinted, const Request& request);

    // Draws the rows into pixels; returns how many rows were filled.
    static int32_t draw(platform::BitmapData& pixels, const ChartAudioBuffer& buffer, double sectionStartMs,
                        int32_t steps, double stepCrochet, double zoom, double gridHeight);

    // The section's step count: its "lengthInSteps" as an integer, 16 when missing or below 1.
    static int32_t sectionSteps(const rt::Dynamic& section);
    // First frame read: the start time scaled to frames (0 for a time that is not finite or
    // below 0).
    static int64_t startFrame(double sectionStartMs, double rateFactor);
    // Frames each row stands for, at least 1 (also for lengths that are not finite).
    static int64_t framesPerRow(int32_t steps, double stepCrochet, double rateFactor, double zoom);
    // The first channel's sample of a frame scaled to about -0.5 .. 0.5; 0 past the data.
    static double sampleAt(const ChartAudioBuffer& buffer, int64_t frame);
};
