#pragma once
// Pixel comparison for render tests: each ARGB channel within a tolerance, for rounding in the
// GPU path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

inline ::testing::AssertionResult pixelNear(uint32_t got, uint32_t want, int tol = 3) {
    for (int sh = 0; sh < 32; sh += 8) {
        const int g = static_cast<int>((got >> sh) & 0xFF), w = static_cast<int>((want >> sh) & 0xFF);
        if (std::abs(g - w) > tol) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "got %08X want %08X", got, want);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// Pixels of a frame that are not the black of an empty stage.
template <class Image>
int paintedPixels(const Image& f) {
    int n = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) n += f.getPixel32(x, y) != 0xFF000000u;
    return n;
}

// Pixels at which two frames of one size differ at all.
template <class Image>
int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.getPixel32(x, y) != b.getPixel32(x, y);
    return n;
}

// Opaque colours the render tests draw and expect.
namespace argb {
inline constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF,
                          BLACK = 0xFF000000, YELLOW = 0xFFFFFF00, MAGENTA = 0xFFFF00FF, CYAN = 0xFF00FFFF;
}  // namespace argb

} // namespace testsupport
