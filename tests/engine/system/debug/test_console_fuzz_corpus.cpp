// Runs the console-command fuzz target over mutated copies of typed lines (fixed seed), so every
// normal test run feeds the console's parser broken and deeply nested commands.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/ConsoleFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

namespace {

constexpr int kRunsPerSample = 400;

// A leading byte the mutator keeps; the target reads the whole line.
const std::vector<std::string> kSamples = {
    " game.camera.zoom = 1.5;",
    " var x:Array<Int> = [1, 2, 0x1F]; x[1] += 3 * -(2 % 5)",
    " {a: \"s\\n\", b: [true, null]}.a.length > 2 ? f(1, 2.5e3) : new engine.math.PxPoint(1, 2).x",
    " a.b.c(d[0]).e++ << 2 | ~1 && !b || c != d",
    " ((((((((((((((((((((1))))))))))))))))))))",
};

TEST(ConsoleFuzzCorpus, MutatedCommandsNeverFault) {
    std::mt19937 rng(20261217);
    int faults = 0;
    for (const std::string& s : kSamples) {
        for (int i = 0; i < kRunsPerSample && faults < 5; ++i) {
            std::string m = testsupport::mutateAfterModeByte(s, rng, "()[]{}.,;:?=+-*/%<>!~&|^'\"0x1e_ ", 24);
            // Now and then a slice repeated many times: the nesting bound must hold.
            if (i % 50 == 0) m = std::string(2000, m[m.size() / 2]) + m;
            try {
                fuzz::consoleCommand(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
}

}  // namespace
