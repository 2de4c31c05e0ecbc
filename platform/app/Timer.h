#pragma once
// The program's millisecond clock. Tests switch it to a manual clock and advance it by hand, so
// frames step without sleeping. The audio output mixes and times sounds on this clock too; any
// thread may read it.

#include <cstdint>

namespace platform {

// Whole milliseconds since the clock started (program start, or the manual clock's value).
int getTimer();

class Clock {
public:
    // Milliseconds, with fractions.
    static double now();
    static void useManual(bool manual, double startMs = 0);
    static bool manual();
    static void advance(double ms);
    // Sleeps (real clock) or advances (manual clock) by ms.
    static void sleep(double ms);
    // Wall-clock milliseconds since 1970.
    static double epochMs();
};

} // namespace platform
