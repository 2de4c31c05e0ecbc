#pragma once
// How long the game takes from the start of its process to the first drawn frame of its first
// screen (the title screen, or the warning it hands over to). With KELVOR_STARTUP_TIME set in the
// environment the game prints that time on standard output and quits after that frame.

namespace StartupClock {

// Seconds since the process started (the kernel's record of the start, 10 ms steps).
double sinceProcessStart();
// Called by the first screens after they drew; only the first call of the run counts.
void firstScreenDrawn();
// The time of the first drawn screen, or a negative value before it.
double firstDrawnAt();

}  // namespace StartupClock
