/*
 * Turns volume and pan into one gain per side, clamping at each call because the public fields may
 * hold any number, NaN included.
 */
#include "platform/media/SoundTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

double SoundTransform::clampedVolume() const {
    if (!(volume > 0.0)) return 0.0;  // also NaN
    return std::min(volume, 1.0);
}

double SoundTransform::clampedPan() const {
    if (std::isnan(pan)) return 0.0;
    return std::clamp(pan, -1.0, 1.0);
}

// Volume 0.8 with pan 0.25 gives left 0.8 * 0.75 = 0.6 and right 0.8.
double SoundTransform::leftGain() const {
    double p = clampedPan();
    return clampedVolume() * (p > 0.0 ? 1.0 - p : 1.0);
}

double SoundTransform::rightGain() const {
    double p = clampedPan();
    return clampedVolume() * (p < 0.0 ? 1.0 + p : 1.0);
}

}  // namespace platform
