#pragma once
// Per-channel colour adjustment: channel' = clamp(channel * multiplier + offset, 0, 255).
// A plain value type. Offsets are in channel units (-255 .. 255 is the useful range).

#include <cstdint>

namespace platform {

struct ColorTransform {
    double redMultiplier = 1.0, greenMultiplier = 1.0, blueMultiplier = 1.0, alphaMultiplier = 1.0;
    double redOffset = 0.0, greenOffset = 0.0, blueOffset = 0.0, alphaOffset = 0.0;

    ColorTransform() = default;
    ColorTransform(double rm, double gm, double bm, double am, double ro = 0.0, double go = 0.0,
                   double bo = 0.0, double ao = 0.0)
        : redMultiplier(rm), greenMultiplier(gm), blueMultiplier(bm), alphaMultiplier(am),
          redOffset(ro), greenOffset(go), blueOffset(bo), alphaOffset(ao) {}

    // The RGB offsets as 0xRRGGBB (each offset clamped to 0..255 and truncated).
    uint32_t color() const;
    // Makes the transform paint a solid colour: RGB multipliers 0, offsets from rgb; alpha untouched.
    void setColor(uint32_t rgb);

    // this = this applied after `second` (second first, then this).
    void concat(const ColorTransform& second);

    bool isIdentity() const {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
               redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
    }
    bool equals(const ColorTransform& o) const;
    bool operator==(const ColorTransform& o) const { return equals(o); }

    // Applies to one straight-alpha 0xAARRGGBB value.
    uint32_t apply(uint32_t argb) const;
};

} // namespace platform
