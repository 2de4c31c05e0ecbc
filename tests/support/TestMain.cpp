// Test entry: every test runs headless unless the caller chose otherwise.
#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/media/AudioDevice.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Seeds the engine draws from (a game reset reseeds its generator) come out the same every
    // run, so no test passes or fails by chance.
    setenv("KELVOR_RANDOM_SEED", "20261217", 0);
    // Sounds mix into memory on platform::Clock rather than on an output's own thread, so a
    // test on the manual clock decides exactly how far every playback has got.
    platform::AudioDevice::preferMode(platform::AudioDevice::Mode::Loopback);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
