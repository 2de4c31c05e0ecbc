#include "platform/app/Timer.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace platform {

namespace {
using SteadyClock = std::chrono::steady_clock;
const SteadyClock::time_point kStart = SteadyClock::now();
bool gManual = false;
double gManualMs = 0;
} // namespace

double Clock::now() {
    if (gManual) return gManualMs;
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - kStart).count();
}

void Clock::useManual(bool manual, double startMs) {
    gManual = manual;
    gManualMs = startMs;
}

bool Clock::manual() { return gManual; }

void Clock::advance(double ms) {
    if (gManual && ms > 0) gManualMs += ms;
}

void Clock::sleep(double ms) {
    if (!(ms > 0)) return;
    if (gManual) {
        gManualMs += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double Clock::epochMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int getTimer() { return static_cast<int>(std::floor(Clock::now())); }

} // namespace platform
