// Runs the atlas fuzz target over mutated copies of valid descriptions (fixed seed), so every
// normal test run feeds the readers broken and truncated files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/AtlasFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

namespace {

// With the six samples below this makes up to 2400 mutated inputs in a normal run.
constexpr int kAtlasRunsPerSample = 400;

// The first byte of each sample picks the reader (0 Sparrow .. 4 TexturePacker JSON).
const std::vector<std::string> kAtlasSamples = {
    std::string(1, '\0') +
        "<?xml version=\"1.0\"?><TextureAtlas imagePath=\"a.png\">"
        "<SubTexture name=\"a0000\" x=\"0\" y=\"0\" width=\"10\" height=\"12\" frameX=\"-1\" frameY=\"-2\" frameWidth=\"12\" frameHeight=\"14\"/>"
        "<SubTexture name=\"a0001\" x=\"10\" y=\"0\" width=\"12\" height=\"10\" rotated=\"true\" flipX=\"true\"/></TextureAtlas>",
    std::string(1, '\1') + "idle_0 = 0 0 10 12\r\nidle_1 = 10 0 10 12\r\n",
    std::string(1, '\2') +
        "a.png\nsize: 32, 32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "walk\n  rotate: true\n  xy: 2, 4\n  size: 10, 8\n  orig: 12, 10\n  offset: 1, 1\n  index: 2\n",
    std::string(1, '\3') +
        "<TextureAtlas><sprite n=\"p\" x=\"1\" y=\"2\" w=\"10\" h=\"12\" oX=\"1\" oY=\"2\" oW=\"12\" oH=\"14\" r=\"y\"/></TextureAtlas>",
    std::string(1, '\4') +
        "{\"frames\":{\"a\":{\"frame\":{\"x\":1,\"y\":2,\"w\":10,\"h\":8},\"rotated\":true,"
        "\"sourceSize\":{\"w\":12,\"h\":10},\"spriteSourceSize\":{\"x\":1,\"y\":1}}}}",
    std::string(1, '\4') +
        "{\"frames\":[{\"filename\":\"b\",\"frame\":{\"x\":0,\"y\":0,\"w\":4,\"h\":4},"
        "\"sourceSize\":{\"w\":4,\"h\":4},\"spriteSourceSize\":{\"x\":0,\"y\":0}}]}",
};

std::string mutate(const std::string& sample, std::mt19937& rng) {
    static const std::string interesting = "<>/=\"' \r\n\t:,{}[]-0123456789.exXtrue\x00\xff";
    return testsupport::mutateAfterModeByte(sample, rng, interesting, 12);
}

// The length is passed along with the pointer because the Sparrow samples begin with a zero byte,
// which would end a C string at once.
void run(const std::string& input) {
    fuzz::atlas(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(AtlasFuzzCorpus, ValidSamplesRead) {
    // The failure message leaves out the first byte, which only selects the reader.
    for (const std::string& s : kAtlasSamples) EXPECT_NO_THROW(run(s)) << s.substr(1);
}

TEST(AtlasFuzzCorpus, MutatedSamplesNeverFault) {
    // One generator runs through all samples, so a failure repeats exactly on the next run. Adding
    // a sample or changing the run count shifts the mutations of the samples after it.
    std::mt19937 rng(20261215);
    // The count is shared by all samples. Once it reaches 5 the inner loop no longer starts for
    // the remaining ones, which keeps a broad breakage from flooding the log.
    int faults = 0;
    for (const std::string& s : kAtlasSamples) {
        for (int i = 0; i < kAtlasRunsPerSample && faults < 5; ++i) {
            // The input is made outside the try block so that the handler can still print it.
            const std::string m = mutate(s, rng);
            try {
                run(m);
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m.substr(1);
            }
        }
    }
}

}  // namespace
