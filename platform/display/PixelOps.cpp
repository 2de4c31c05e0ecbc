/*
 * Blends one straight-alpha source pixel onto a destination pixel. blend() picks the route by
 * mode: source-over, an alpha-only change, inversion, premultiplied add or subtract, or the
 * general separable formula, which gets its per-channel mix from mixChannel().
 */
#include "platform/display/PixelOps.h"

#include <algorithm>
#include <cmath>

namespace platform::pixel {

namespace {

float mixChannel(BlendMode mode, float cd, float cs) {
    switch (mode) {
    case BlendMode::ADD: return std::min(1.0f, cd + cs);
    case BlendMode::SUBTRACT: return std::max(0.0f, cd - cs);
    case BlendMode::MULTIPLY: return cd * cs;
    case BlendMode::SCREEN: return cd + cs - cd * cs;
    case BlendMode::LIGHTEN: return std::max(cd, cs);
    case BlendMode::DARKEN: return std::min(cd, cs);
    case BlendMode::DIFFERENCE: return std::fabs(cd - cs);
    // OVERLAY chooses its half by the destination and HARDLIGHT by the source; both halves give
    // the same value at 0.5, so there is no step.
    case BlendMode::OVERLAY:
        return cd <= 0.5f ? 2.0f * cs * cd : 1.0f - 2.0f * (1.0f - cs) * (1.0f - cd);
    case BlendMode::HARDLIGHT:
        return cs <= 0.5f ? 2.0f * cs * cd : 1.0f - 2.0f * (1.0f - cs) * (1.0f - cd);
    default: return cs;
    }
}

// Rounds to nearest and clamps. The negated test also sends NaN to 0, which a plain s <= 0 would
// let through to the cast.
uint32_t toByte(float v) {
    float s = v * 255.0f + 0.5f;
    if (!(s > 0.0f)) return 0;
    if (s >= 255.0f) return 255;
    return static_cast<uint32_t>(s);
}

// Weights the destination alone, the source alone and their mix by coverage, then divides by the
// resulting alpha to get straight colour. Black at alpha 128 multiplied onto opaque white leaves
// 127 in each channel.
uint32_t separable(uint32_t dst, uint32_t src, BlendMode mode) {
    constexpr float k = 1.0f / 255.0f;
    float as = alpha(src) * k, ad = alpha(dst) * k;
    float ao = as + ad - as * ad;
    if (ao <= 0.0f) return 0;
    auto channel = [&](uint32_t d8, uint32_t s8) {
        float cd = d8 * k, cs = s8 * k;
        float co = (1.0f - as) * ad * cd + (1.0f - ad) * as * cs + as * ad * mixChannel(mode, cd, cs);
        return toByte(co / ao);
    };
    return pack(toByte(ao), channel(red(dst), red(src)), channel(green(dst), green(src)),
                channel(blue(dst), blue(src)));
}

// Add and subtract work on premultiplied colour and saturate, as the GPU's fixed-function
// blending does, so both paths give one result and the common modes stay single-pass there.
uint32_t additive(uint32_t dst, uint32_t src, bool subtract) {
    constexpr float k = 1.0f / 255.0f;
    const float as = alpha(src) * k, ad = alpha(dst) * k;
    // Subtracting darkens colour but still joins the coverages, so opaque red 200 minus opaque red
    // 50 gives 150 at alpha 255.
    const float ao = subtract ? as + ad - as * ad : std::min(1.0f, as + ad);
    if (ao <= 0.0f) return 0;
    auto channel = [&](uint32_t d8, uint32_t s8) {
        const float cd = d8 * k * ad, cs = s8 * k * as;
        const float p = subtract ? std::max(0.0f, cd - cs) : std::min(1.0f, cd + cs);
        return toByte(std::min(p, ao) / ao);
    };
    return pack(toByte(ao), channel(red(dst), red(src)), channel(green(dst), green(src)),
                channel(blue(dst), blue(src)));
}

uint32_t invert(uint32_t dst, uint32_t src) {
    uint32_t as = alpha(src);
    if (as == 0 || alpha(dst) == 0) return dst;
    // The weights add up to 255, so the sum stays within div255's range. With cd 200 and as 128
    // the result is 127.
    auto channel = [as](uint32_t cd) { return div255(cd * (255 - as) + (255 - cd) * as); };
    return pack(alpha(dst), channel(red(dst)), channel(green(dst)), channel(blue(dst)));
}

} // namespace

uint32_t blend(uint32_t dst, uint32_t src, BlendMode mode) {
    switch (mode) {
    case BlendMode::NORMAL:
    case BlendMode::LAYER:
    case BlendMode::SHADER: return sourceOver(dst, src);
    // Colour is straight, so only the alpha byte has to change. Alpha 200 with source alpha 128
    // becomes 100.
    case BlendMode::ALPHA: return (dst & 0x00FFFFFFu) | (div255(alpha(dst) * alpha(src)) << 24);
    case BlendMode::ERASE: return (dst & 0x00FFFFFFu) | (div255(alpha(dst) * (255 - alpha(src))) << 24);
    case BlendMode::INVERT: return invert(dst, src);
    case BlendMode::ADD: return additive(dst, src, false);
    case BlendMode::SUBTRACT: return additive(dst, src, true);
    default: return separable(dst, src, mode);
    }
}

} // namespace platform::pixel
