#pragma once
// Pixel comparison for render tests: each ARGB channel within a tolerance, for rounding in the
// GPU path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

inline ::testing::AssertionResult pixelNear(uint32_t got, uint32_t want, int tol) {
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

} // namespace testsupport
