/*
 * Computes the grey gradient from a table of knots instead of loading an image. brightnessAt()
 * evaluates the curve with slopes from tangents(), gradientPixels() fills one shared pixel buffer
 * on first use, and each bitmap constructed takes a copy of it. The class is registered during
 * static initialisation.
 */
#include "engine/addons/transition/GraphicDiagonalGradient.h"

#include "engine/system/PxAssets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

std::string GraphicDiagonalGradient::resourceName =
    "__ASSET__:bitmap_engine_addons_transition__TransitionFade_GraphicDiagonalGradient";

namespace {
// The fall of the cover's edge, as (x + y, brightness) knots; a monotone cubic runs between them.
constexpr std::array<double, 10> kSum{84, 90, 102, 114, 126, 138, 150, 162, 168, 170};
constexpr std::array<double, 10> kLevel{255, 246, 215, 176, 132, 88, 47, 14, 3, 0};

// Fritsch-Carlson tangents keep the curve from overshooting between knots.
std::array<double, 10> tangents() {
    constexpr size_t n = kSum.size();
    std::array<double, n> delta{}, m{};
    for (size_t i = 0; i + 1 < n; ++i) delta[i] = (kLevel[i + 1] - kLevel[i]) / (kSum[i + 1] - kSum[i]);
    m[0] = delta[0];
    m[n - 1] = delta[n - 2];
    // An inner knot takes the mean of its two neighbouring slopes, or 0 where they differ in sign
    // or one is flat, so no bump forms there.
    for (size_t i = 1; i + 1 < n; ++i) m[i] = delta[i - 1] * delta[i] <= 0 ? 0 : (delta[i - 1] + delta[i]) / 2;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (delta[i] == 0) continue;
        const double a = m[i] / delta[i], b = m[i + 1] / delta[i], h = a * a + b * b;
        // Slopes too steep for their interval are scaled back to a radius of 3, which is enough to
        // keep the cubic monotone.
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            m[i] = t * a * delta[i];
            m[i + 1] = t * b * delta[i];
        }
    }
    return m;
}

const std::vector<uint32_t>& gradientPixels() {
    static const std::vector<uint32_t> pixels = [] {
        constexpr int size = GraphicDiagonalGradient::SIZE;
        std::vector<uint32_t> out(size_t(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t v = static_cast<uint32_t>(GraphicDiagonalGradient::brightnessAt(x + y));
                // The same value fills red, green and blue at full alpha: 232 becomes 0xFFE8E8E8.
                out[size_t(y) * size + x] = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
        return out;
    }();
    return pixels;
}

const rt::ClassInfo* const registeredGraphicDiagonalGradient = GraphicDiagonalGradient::bitmapClass();
}  // namespace

int GraphicDiagonalGradient::brightnessAt(int sum) {
    if (sum <= kSum.front()) return 255;
    if (sum >= kSum.back()) return 0;
    static const std::array<double, 10> m = tangents();
    // The two early returns keep the search inside the table. For sum 96 it stops at the interval
    // from 90 to 102, so h is 12 and t is 0.5, and the curve gives about 231.8, rounded to 232.
    size_t i = 0;
    while (sum > kSum[i + 1]) ++i;
    const double h = kSum[i + 1] - kSum[i], t = (sum - kSum[i]) / h;
    const double t2 = t * t, t3 = t2 * t;
    const double v = (2 * t3 - 3 * t2 + 1) * kLevel[i] + (t3 - 2 * t2 + t) * h * m[i] +
                     (-2 * t3 + 3 * t2) * kLevel[i + 1] + (t3 - t2) * h * m[i + 1];
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

GraphicDiagonalGradient::GraphicDiagonalGradient(int, int, bool, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    // adoptPixels() is handed this buffer by move, so it must be a copy or the shared pixels would
    // be lost to later bitmaps.
    std::vector<uint32_t> copy = gradientPixels();
    adoptPixels(SIZE, SIZE, std::move(copy));
}

const rt::ClassInfo* GraphicDiagonalGradient::bitmapClass() {
    static const rt::ClassInfo* const cls = PxAssets::registerBitmapClass(
        typeid(GraphicDiagonalGradient), "engine.addons.transition._TransitionFade.GraphicDiagonalGradient",
        [] { return std::make_shared<GraphicDiagonalGradient>(); });
    return cls;
}
