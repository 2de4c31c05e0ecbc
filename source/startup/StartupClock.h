#pragma once
// How long the game takes from the start of its process to the first drawn frame of its first
// screen (the title screen, or the warning it hands over to). With KELVOR_STARTUP_TIME set in the
// environment the game prints that time on standard output and quits after that frame. With
// KELVOR_STARTUP_TRACE set it also prints a line as each step of start-up is reached:
//   startup_step <seconds since the process started> <step>

namespace StartupClock {

// Seconds since the process started (the kernel's record of the start, 10 ms steps).
double sinceProcessStart();
// Called by the first screens after they drew; only the first call of the run counts.
void firstScreenDrawn();
// The time of the first drawn screen, or a negative value before it.
double firstDrawnAt();
// Marks that start-up has reached the named step (printed only with the trace on).
void step(const char* name);

}  // namespace StartupClock
