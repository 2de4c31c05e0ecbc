#pragma once
// The way a bar's filled part grows as its value rises.

enum class PxBarFillDirection {
    LEFT_TO_RIGHT,
    RIGHT_TO_LEFT,
    TOP_TO_BOTTOM,
    BOTTOM_TO_TOP,
    HORIZONTAL_INSIDE_OUT,
    HORIZONTAL_OUTSIDE_IN,
    VERTICAL_INSIDE_OUT,
    VERTICAL_OUTSIDE_IN,
};

// The four directions whose fill runs along the bar's width.
constexpr bool fillsHorizontally(PxBarFillDirection d) {
    return d == PxBarFillDirection::LEFT_TO_RIGHT || d == PxBarFillDirection::RIGHT_TO_LEFT ||
           d == PxBarFillDirection::HORIZONTAL_INSIDE_OUT || d == PxBarFillDirection::HORIZONTAL_OUTSIDE_IN;
}
