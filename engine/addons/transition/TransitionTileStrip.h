#pragma once
// The pixels of the tile transitions' animation strips: 17 frames of 32 by 32 side by side, a
// white shape growing from nothing (frame 0) to the full tile (frame 16).

#include <cstdint>
#include <vector>

enum class TileShape { SQUARE, CIRCLE, DIAMOND };

struct TransitionTileStrip {
    static constexpr int FRAME = 32;
    static constexpr int FRAMES = 17;
    static constexpr int WIDTH = FRAME * FRAMES;

    // Straight ARGB, row-major, WIDTH by FRAME; made once per shape.
    static const std::vector<uint32_t>& pixels(TileShape shape);
    // Whether the pixel (x, y) of frame k (0 to 16) is covered.
    static bool covers(TileShape shape, int k, int x, int y);
};
