// Cached frame collections are reused when their geometry matches within this tolerance.
#pragma once

#include <cmath>

inline constexpr double kFrameTolerance = 0.0000001;
inline bool nearlyEqual(double a, double b) { return std::abs(a - b) <= kFrameTolerance; }
