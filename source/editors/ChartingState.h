#pragma once
// What the rest of the game knows of the chart editor so far: the size of its grid cells.

#include <cstdint>

class ChartingState {
public:
    ChartingState() = delete;
    static constexpr int32_t GRID_SIZE = 40;
};
