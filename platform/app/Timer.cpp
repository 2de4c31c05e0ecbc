/*
 * Serves milliseconds from the steady clock, or from an atomic value moved by hand once manual
 * mode is on. In that mode sleep() adds to the value instead of blocking, so code that waits still
 * sees time pass.
 */
#include "platform/app/Timer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace platform {

namespace {
using SteadyClock = std::chrono::steady_clock;
const SteadyClock::time_point kStart = SteadyClock::now();
// Atomic: the audio refill thread reads the clock while a test advances it.
std::atomic<bool> gManual{false};
std::atomic<double> gManualMs{0.0};
} // namespace

double Clock::now() {
    if (gManual.load()) return gManualMs.load();
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - kStart).count();
}

void Clock::useManual(bool manual, double startMs) {
    // Stored before the flag, so a reader that sees manual mode come on finds the start time
    // already set.
    gManualMs.store(startMs);
    gManual.store(manual);
}

bool Clock::manual() { return gManual.load(); }

void Clock::advance(double ms) {
    if (gManual.load() && ms > 0) gManualMs.fetch_add(ms);
}

void Clock::sleep(double ms) {
    // Negated so that NaN returns here along with zero and negative waits.
    if (!(ms > 0)) return;
    if (gManual.load()) {
        gManualMs.fetch_add(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double Clock::epochMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int getTimer() { return static_cast<int>(std::floor(Clock::now())); }

} // namespace platform
