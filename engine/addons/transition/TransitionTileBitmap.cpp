/*
 * Computes the tile animation strips in code instead of loading them. covers decides each pixel
 * from its distance to the tile's centre, pixels lays the frames side by side and keeps one
 * finished strip per shape, and the constructor gives each bitmap its own copy.
 */
#include "engine/addons/transition/TransitionTileBitmap.h"

#include <array>
#include <cmath>

namespace {
// Largest squared distance (from the tile's centre to a pixel's centre) each circle frame covers.
constexpr std::array<double, 17> kCircleReach{-1,    0.5,   6.5,   20.5,  44.5,  78.5,  116.5, 166.5, 228.5,
                                              254.5, 288.5, 320.5, 350.5, 396.5, 422.5, 450.5, 1e9};
}  // namespace

bool TransitionTileBitmap::covers(TileShape shape, int k, int x, int y) {
    // The first and last frames are settled here for every shape, so the end entries of
    // kCircleReach are never read.
    if (k <= 0) return false;
    if (k >= FRAMES - 1) return true;
    // Offsets run from -15.5 to 15.5, so the centre lies between pixels and the shapes stay
    // symmetric.
    const double dx = x + 0.5 - FRAME / 2, dy = y + 0.5 - FRAME / 2;
    switch (shape) {
        // Frame k is a square of side 2k: frame 3 covers 6 by 6 pixels.
        case TileShape::SQUARE: return std::abs(dx) < k && std::abs(dy) < k;
        // Frame 1 covers the four centre pixels; frame 15 allows sums up to 29 and misses only
        // three pixels in each corner.
        case TileShape::DIAMOND: return std::abs(dx) + std::abs(dy) <= 2 * k - 1;
        case TileShape::CIRCLE: {
            const double d2 = dx * dx + dy * dy;
            if (d2 <= kCircleReach[size_t(k)]) return true;
            // Frame 7 takes two pixels of the next ring, point-symmetric, to reach its 534.
            return k == 7 && d2 == 168.5 && std::abs(dx) == 12.5 && dx * dy > 0;
        }
    }
    return false;
}

const std::vector<uint32_t>& TransitionTileBitmap::pixels(TileShape shape) {
    auto make = [](TileShape s) {
        std::vector<uint32_t> out(size_t(WIDTH) * FRAME, 0);
        for (int k = 0; k < FRAMES; ++k)
            for (int y = 0; y < FRAME; ++y)
                for (int x = 0; x < FRAME; ++x)
                    if (covers(s, k, x, y)) out[size_t(y) * WIDTH + size_t(k) * FRAME + x] = 0xFFFFFFFFu;
        return out;
    };
    // The first call builds all three strips, whichever shape it asks for.
    static const std::vector<uint32_t> square = make(TileShape::SQUARE);
    static const std::vector<uint32_t> circle = make(TileShape::CIRCLE);
    static const std::vector<uint32_t> diamond = make(TileShape::DIAMOND);
    switch (shape) {
        case TileShape::SQUARE: return square;
        case TileShape::CIRCLE: return circle;
        default: return diamond;
    }
}

TransitionTileBitmap::TransitionTileBitmap(TileShape shape, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    // Copied because the bitmap takes over the buffer and may be drawn into, which must not change
    // the shared strip.
    std::vector<uint32_t> copy = pixels(shape);
    adoptPixels(WIDTH, FRAME, std::move(copy));
}
