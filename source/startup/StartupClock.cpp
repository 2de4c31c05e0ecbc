#include "source/startup/StartupClock.h"

#include "platform/app/Application.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace StartupClock {

namespace {
double startupClockFirstDrawn = -1;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The kernel's start record comes in 10 ms steps: it is read once, and later steps are timed
// from there on a finer clock so the gaps between them are exact.
struct TraceBase {
    double sinceStart;
    double at;
};

const TraceBase& traceBase() {
    static const TraceBase base{sinceProcessStart(), monotonicSeconds()};
    return base;
}

bool traceOn() {
    static const bool on = std::getenv("KELVOR_STARTUP_TRACE") != nullptr;
    return on;
}
}  // namespace

double sinceProcessStart() {
    // Field 22 of /proc/self/stat is the start time in clock ticks after boot; the name in field 2
    // may hold spaces, so the fields are counted after its closing parenthesis.
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {}
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return 0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / ticks;
}

void step(const char* name) {
    if (!traceOn()) return;
    const TraceBase& base = traceBase();
    std::printf("startup_step %.4f %s\n", base.sinceStart + (monotonicSeconds() - base.at), name);
    std::fflush(stdout);
}

void firstScreenDrawn() {
    if (startupClockFirstDrawn >= 0) return;
    startupClockFirstDrawn = sinceProcessStart();
    step("first screen drawn");
    if (!std::getenv("KELVOR_STARTUP_TIME")) return;
    std::printf("startup_seconds %.3f\n", startupClockFirstDrawn);
    std::fflush(stdout);
    if (platform::Application* app = platform::Application::current()) app->exit(0);
}

double firstDrawnAt() { return startupClockFirstDrawn; }

}  // namespace StartupClock
