// Runs the Lua-value fuzz target over mutated copies of its seed programs (fixed seed), so every
// normal test run sends odd tables, cycles and values that cannot cross through the conversion.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/Trace.h"
#include "tests/fuzz/LuaValueFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

namespace {

constexpr int kRunsPerSeed = 300;

void runLuaValues(const std::string& input) {
    fuzz::luaValues(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(LuaValueFuzzCorpus, MutatedProgramsNeverFault) {
    // Values that cannot cross are traced; the mutants make thousands of them.
    const rt::TraceSink old = rt::setTraceSink([](const std::string&) {});
    std::mt19937 rng(20261216);
    int faults = 0;
    for (const auto& [name, bytes] : fuzz::luaValueSeeds()) {
        SCOPED_TRACE(name);
        const std::string seed(bytes.begin(), bytes.end());
        EXPECT_NO_THROW(runLuaValues(seed));
        for (int i = 0; i < kRunsPerSeed && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(seed, rng, std::string("\x00\x05\x06\x07\x15\x09\xff\x01", 8), 24);
            try {
                runLuaValues(m);
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what();
            }
        }
    }
    rt::setTraceSink(old);
}

}  // namespace
