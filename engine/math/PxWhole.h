#pragma once
// std::trunc and std::floor with no library call, for the per-sprite draw path: a call there
// makes the caller save every live floating-point register around it. Same values as the
// library's, the sign of a zero included.

#include <cmath>
#include <cstdint>

namespace PxWhole {

inline double trunc(double v) {
    // From 2^52 up every double is whole already; NaN and the infinities take this branch too.
    if (!(std::abs(v) < 4503599627370496.0)) return std::trunc(v);
    return std::copysign(static_cast<double>(static_cast<int64_t>(v)), v);
}

inline double floor(double v) {
    const double t = trunc(v);
    return t > v ? t - 1 : t;
}

}  // namespace PxWhole
