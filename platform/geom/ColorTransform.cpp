/*
 * Packs, combines and applies per-channel colour adjustments. The stored multipliers and offsets
 * are unbounded doubles; clamping to 0..255 happens only when color() or apply() produces a packed
 * integer.
 */
#include "platform/geom/ColorTransform.h"

#include <cmath>

namespace platform {

namespace {

uint32_t clampChannel(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 255.0) return 255;
    // The cast truncates, so 127.9 becomes 127.
    return static_cast<uint32_t>(v);
}

} // namespace

uint32_t ColorTransform::color() const {
    return (clampChannel(redOffset) << 16) | (clampChannel(greenOffset) << 8) | clampChannel(blueOffset);
}

void ColorTransform::setColor(uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0.0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
}

// Offsets must be updated first, since they need the multipliers from before the merge. With
// multiplier 0.5 and offset 10 here and 2 and 20 in s, the result is offset 10 + 0.5 * 20 = 20 and
// multiplier 1. Nothing is clamped between the two stages.
void ColorTransform::concat(const ColorTransform& s) {
    redOffset += redMultiplier * s.redOffset;
    greenOffset += greenMultiplier * s.greenOffset;
    blueOffset += blueMultiplier * s.blueOffset;
    alphaOffset += alphaMultiplier * s.alphaOffset;
    redMultiplier *= s.redMultiplier;
    greenMultiplier *= s.greenMultiplier;
    blueMultiplier *= s.blueMultiplier;
    alphaMultiplier *= s.alphaMultiplier;
}

// Exact comparison: transforms that differ only by rounding are unequal, and a NaN field makes a
// transform unequal even to itself.
bool ColorTransform::equals(const ColorTransform& o) const {
    return redMultiplier == o.redMultiplier && greenMultiplier == o.greenMultiplier &&
           blueMultiplier == o.blueMultiplier && alphaMultiplier == o.alphaMultiplier &&
           redOffset == o.redOffset && greenOffset == o.greenOffset && blueOffset == o.blueOffset &&
           alphaOffset == o.alphaOffset;
}

uint32_t ColorTransform::apply(uint32_t argb) const {
    uint32_t a = clampChannel(((argb >> 24) & 0xFF) * alphaMultiplier + alphaOffset);
    uint32_t r = clampChannel(((argb >> 16) & 0xFF) * redMultiplier + redOffset);
    uint32_t g = clampChannel(((argb >> 8) & 0xFF) * greenMultiplier + greenOffset);
    uint32_t b = clampChannel((argb & 0xFF) * blueMultiplier + blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace platform
