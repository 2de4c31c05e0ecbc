#pragma once
// Per-pixel helpers for straight-alpha 0xAARRGGBB values: premultiplication and blending.

#include <cstdint>

#include "platform/display/BlendMode.h"

namespace platform::pixel {

inline constexpr uint32_t alpha(uint32_t p) { return p >> 24; }
inline constexpr uint32_t red(uint32_t p) { return (p >> 16) & 0xFF; }
inline constexpr uint32_t green(uint32_t p) { return (p >> 8) & 0xFF; }
inline constexpr uint32_t blue(uint32_t p) { return p & 0xFF; }
inline constexpr uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// v / 255 rounded to nearest, exact for 0 <= v <= 65535.
inline constexpr uint32_t div255(uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline constexpr uint32_t premultiply(uint32_t p) {
    uint32_t a = alpha(p);
    if (a == 255) return p;
    if (a == 0) return 0;
    return pack(a, div255(red(p) * a), div255(green(p) * a), div255(blue(p) * a));
}

inline constexpr uint32_t unpremultiplyChannel(uint32_t c, uint32_t a) {
    uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255 : v;
}

inline constexpr uint32_t unpremultiply(uint32_t p) {
    uint32_t a = alpha(p);
    if (a == 255) return p;
    if (a == 0) return 0;
    return pack(a, unpremultiplyChannel(red(p), a), unpremultiplyChannel(green(p), a),
                unpremultiplyChannel(blue(p), a));
}

// Source-over for straight-alpha values.
inline uint32_t sourceOver(uint32_t dst, uint32_t src) {
    uint32_t as = alpha(src);
    if (as == 255) return src;
    if (as == 0) return dst;
    uint32_t ad = alpha(dst);
    if (ad == 0) return src;
    if (ad == 255) {  // opaque below: the common case, no division needed
        uint32_t k = 255 - as;
        return pack(255, div255(red(src) * as + red(dst) * k), div255(green(src) * as + green(dst) * k),
                    div255(blue(src) * as + blue(dst) * k));
    }
    uint32_t wd = ad * (255 - as);          // dest weight, in 1/(255*255)
    uint32_t ws = as * 255;                 // source weight, same unit
    uint32_t wo = ws + wd;                  // resulting alpha, same unit
    uint32_t half = wo / 2;
    uint32_t r = (red(src) * ws + red(dst) * wd + half) / wo;
    uint32_t g = (green(src) * ws + green(dst) * wd + half) / wo;
    uint32_t b = (blue(src) * ws + blue(dst) * wd + half) / wo;
    return pack((wo + 127) / 255, r, g, b);
}

// Combines src onto dst with the given mode. NORMAL, LAYER and SHADER are source-over.
// ADD, SUBTRACT, MULTIPLY, SCREEN, LIGHTEN, DARKEN, DIFFERENCE, OVERLAY and HARDLIGHT mix the
// colours where both are present and keep each alone where only one is (separable compositing).
// INVERT inverts dst by the source's coverage, ALPHA scales dst's alpha by the source's, ERASE by
// its complement; these three keep dst's colour.
uint32_t blend(uint32_t dst, uint32_t src, BlendMode mode);

} // namespace platform::pixel
