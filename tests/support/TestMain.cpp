// Test entry: every test runs headless unless the caller chose otherwise.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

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
    // Saves go to a folder of this run's own, whatever the caller's environment: a player's
    // settings, scores and key bindings never reach a test, and no test writes over them.
    // A death test's child process runs in its parent's folder, which the parent removes.
    const bool child = std::getenv("KELVOR_TEST_SAVES") != nullptr;
    char data[] = "/tmp/kelvor-test-data-XXXXXX";
    if (!child) {
        if (!::mkdtemp(data)) {
            std::perror("cannot make the tests' save folder");
            return 1;
        }
        setenv("KELVOR_TEST_SAVES", data, 1);
        setenv("XDG_DATA_HOME", data, 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    if (!child) std::filesystem::remove_all(data, ec);
    return result;
}
