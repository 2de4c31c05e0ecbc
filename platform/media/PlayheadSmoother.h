#pragma once
// A sound card reports a source's offset once per mixing period. Between those reports the play
// head is carried on by the clock, never backwards and never more than about a period past the
// last report, so a song synced to it moves smoothly instead of in period steps.
#include <cstdint>

namespace platform {

class PlayheadSmoother {
public:
    // A new playback whose first report is `firstFrame` (its start offset within the buffer).
    void restart(int64_t firstFrame);
    // The smoothed play head for the report `raw` read at `nowMs` on Clock, for a sound of
    // `rate` frames per second on an output that mixes every `periodMs`. `queuedEnd` is
    // where the queued audio ends: the play head never passes it.
    int64_t next(int64_t raw, int64_t queuedEnd, double nowMs, double rate, double periodMs);

private:
    bool anchored_ = false;
    double anchorFrame_ = 0.0;
    double anchorMs_ = 0.0;
    int64_t first_ = 0;
    int64_t last_ = 0;
};

}  // namespace platform
