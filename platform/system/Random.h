#pragma once
// The platform's uniform random number, the one source behind the engine's seeds and the
// preloader's flicker. KELVOR_RANDOM_SEED=<integer> makes its draws the same every run (the test
// entry sets it, so no test depends on chance); otherwise it is seeded from the system.

namespace platform {

// A uniform number in [0, 1).
double random();

}  // namespace platform
