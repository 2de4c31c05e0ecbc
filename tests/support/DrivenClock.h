#pragma once
// Tests that play sounds run on the manual clock. The test entry makes the audio device mix into
// memory on platform::Clock, so a playback has got exactly as far as the test advanced the
// clock, whatever the load on the machine.
#include <functional>

#include "platform/app/Timer.h"
#include "platform/media/AudioDevice.h"

namespace testsupport {

// The manual clock for the scope of a test, starting at 0.
class DrivenClock {
public:
    DrivenClock() { platform::Clock::useManual(true, 0.0); }
    ~DrivenClock() { platform::Clock::useManual(false); }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    double now() const { return platform::Clock::now(); }
    void advance(double ms) const { platform::Clock::advance(ms); }

    // Frames of stepMs, `ms` in all: the clock moves on, the device's frame update runs, then
    // `frame`, which may end the run early by returning true.
    void runFrames(double ms, const std::function<bool()>& frame = {}, double stepMs = 5.0) const {
        for (double done = 0; done < ms; done += stepMs) {
            advance(stepMs);
            platform::AudioDevice::update();
            if (frame && frame()) return;
        }
    }
};

// One mixed frame at 44.1 kHz, in milliseconds: how close a position read can be to the clock.
constexpr double kFrameMs = 1000.0 / 44100.0;

}  // namespace testsupport
