#include "source/editors/chart/ChartWaveform.h"

#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphic.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"
#include "source/editors/chart/ChartingState.h"

#include <algorithm>
#include <cmath>
#include <limits>

RT_REGISTER_CLASS(ChartWaveform)

namespace {

constexpr int32_t kGrid = ChartingState::GRID_SIZE;
constexpr int32_t kWidth = kGrid * 8;
// Frame indices stay far below the point where 4 x index would overflow.
constexpr double kMaxFrame = double(std::numeric_limits<int64_t>::max() / 8);

int64_t wholeFrames(double v) {
    if (!(v >= 0)) return 0;  // also NaN
    return v >= kMaxFrame ? int64_t(kMaxFrame) : static_cast<int64_t>(v);
}

int32_t bitmapSide(double v) {
    if (!(v >= 0)) return 0;
    return v >= platform::BitmapData::kMaxSide ? platform::BitmapData::kMaxSide : static_cast<int32_t>(v);
}

}  // namespace

int32_t ChartWaveform::sectionSteps(const rt::Dynamic& section) {
    const rt::Dynamic length = section.field("lengthInSteps");
    const double steps = length.isNumber() ? length.toNumber() : 0;
    if (!(steps >= 1)) return 16;
    return steps >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                 : static_cast<int32_t>(steps);
}

int64_t ChartWaveform::startFrame(double sectionStartMs, double rateFactor) {
    return wholeFrames(sectionStartMs * 44.0875 * rateFactor);
}

int64_t ChartWaveform::framesPerRow(int32_t steps, double stepCrochet, double rateFactor, double zoom) {
    const double f = steps * stepCrochet * 1.1 * rateFactor * 0.0625 / zoom;
    // A zoom or step length of 0 gives no usable count: one frame per row then.
    if (!std::isfinite(f) || f < 1) return 1;
    return wholeFrames(f);
}

double ChartWaveform::sampleAt(const ChartAudioBuffer& buffer, int64_t frame) {
    const std::size_t n = buffer.data.size();
    if (frame < 0 || uint64_t(frame) >= n / 4 + 1) return 0;
    const std::size_t at = std::size_t(frame) * 4;
    const uint32_t lo = at < n ? buffer.data[at] : 0;
    const uint32_t hi = at + 1 < n ? buffer.data[at + 1] : 0;
    const double u = double(lo | (hi << 8));
    // 65535, not 65536: the full negative sample lands just short of -0.5, as the editor always drew it.
    const double v = u > 32767.5 ? u - 65535 : u;
    return v / 65535;
}

int32_t ChartWaveform::draw(platform::BitmapData& pixels, const ChartAudioBuffer& buffer, double sectionStartMs,
                            int32_t steps, double stepCrochet, double zoom, double gridHeight) {
    if (buffer.sampleRate <= 0) return 0;
    const double rate = buffer.sampleRate / 44100.0;
    int64_t i = startFrame(sectionStartMs, rate);
    const int64_t perRow = framesPerRow(steps, stepCrochet, rate, zoom);
    const int64_t n = int64_t(buffer.data.size());
    double lo = 0, hi = 0;
    int32_t y = 0;
    // A row ends on every frame that is a multiple of perRow: the first at or after i (never
    // negative), then perRow apart. A page turn walks some hundred thousand frames: no division each.
    int64_t rowEnd = (i + perRow - 1) / perRow * perRow;
    const uint8_t* bytes = buffer.data.data();
    // The loop bound compares a frame with a byte count, so it reads past the last frame;
    // sampleAt reads those frames as silence.
    while (i < n - 1) {
        double s;
        if (i * 4 + 1 < n) {
            // sampleAt's reading, inline where both bytes are there.
            const double u = double(uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8);
            s = (u > 32767.5 ? u - 65535 : u) / 65535;
        } else {
            s = sampleAt(buffer, i);
        }
        if (s > 0)
            hi = std::max(hi, s);
        else if (s < 0)
            lo = std::min(lo, s);
        if (i == rowEnd) {
            rowEnd += perRow;
            const double left = std::abs(lo * kWidth), right = hi * kWidth;
            pixels.fillRect(platform::Rectangle(std::trunc(kGrid * 4 - left), y, left + right, 1), BAR_COLOR);
            ++y;
            lo = hi = 0;
            if (y > gridHeight) break;
        }
        ++i;
    }
    return y;
}

void ChartWaveform::updateWaveform(PxSprite& sprite, bool& waveformPrinted, const Request& r) {
    if (waveformPrinted) {
        const int32_t height = bitmapSide(r.gridHeight);
        const auto kept = sprite.get_pixels();
        if (kept && sprite.graphic->unique && kept->width() == kWidth && kept->height() == height) {
            // The last section's bitmap, cleared: a new one every section would be a new texture
            // too, allocated and uploaded whole in the frame the page turns.
            kept->fillRect(platform::Rectangle(0, 0, kWidth, height), CLEAR_COLOR);
        } else {
            // A graphic of its own: the cache would share a plain one with other sprites.
            sprite.makeGraphic(kWidth, height, static_cast<int32_t>(CLEAR_COLOR), true);
            if (const auto pixels = sprite.get_pixels())
                pixels->fillRect(platform::Rectangle(0, 0, r.gridWidth, r.gridHeight), CLEAR_COLOR);
        }
        sprite.dirty = true;
    }
    waveformPrinted = false;
    if (!r.enabled) return;
    const ChartAudioBufferPtr& buffer = r.useInstrumental ? r.instrumental : r.vocals;
    if (!buffer) return;
    if (const auto pixels = sprite.get_pixels())
        draw(*pixels, *buffer, r.sectionStartMs, sectionSteps(r.section), r.stepCrochet, r.zoom, r.gridHeight);
    sprite.dirty = true;
    waveformPrinted = true;
}

void ChartWaveform::describe(rt::ClassBuilder<ChartWaveform>& c) {
    c.name("ChartWaveform").parent<rt::Object>();
    c.staticFunction("sectionSteps", &sectionSteps);
}
