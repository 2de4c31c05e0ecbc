/*
 * Extrapolates a play head from an anchor frame and time, re-anchoring whenever the clock's
 * prediction falls behind the raw report or runs past its lead.
 */
#include "platform/media/PlayheadSmoother.h"

#include <algorithm>

namespace platform {

void PlayheadSmoother::restart(int64_t firstFrame) {
    anchored_ = false;
    first_ = last_ = firstFrame;
}

int64_t PlayheadSmoother::next(int64_t raw, int64_t queuedEnd, double nowMs, double rate,
                               double periodMs) {
    // At 48000 frames per second and a 20 ms period the lead is (25 + 2) * 48 = 1296 frames.
    const double lead = (periodMs * 1.25 + 2.0) * rate / 1000.0;
    if (!anchored_) {
        anchored_ = true;
        anchorFrame_ = static_cast<double>(raw);
        anchorMs_ = nowMs;
    }
    double predicted = anchorFrame_ + (nowMs - anchorMs_) * rate / 1000.0;
    if (predicted < raw) {
        anchorFrame_ = predicted = static_cast<double>(raw);
        anchorMs_ = nowMs;
    } else if (predicted > raw + lead) {
        anchorFrame_ = predicted = raw + lead;
        anchorMs_ = nowMs;
    }
    // The prediction rides the top of the stepped reports; half a period lower is their mean.
    double centred = predicted - periodMs * 0.5 * rate / 1000.0;
    int64_t estimate = std::max(last_, static_cast<int64_t>(centred));
    // The upper bound is raised to first_ because clamp needs low <= high.
    estimate = std::clamp(estimate, first_, std::max(first_, queuedEnd));
    last_ = estimate;
    return estimate;
}

}  // namespace platform
