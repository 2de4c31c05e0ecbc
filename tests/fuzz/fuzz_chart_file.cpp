// libFuzzer entry; see ChartFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/ChartFuzzTargets.h"

#include "tests/fuzz/ScratchTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // "Change Character" events build their characters, each falling back to the default one,
    // whose file the scratch tree holds (its sheet is missing, which the game traces and goes on).
    static const bool ready = [] {
        fuzz::enterScratchTree("chart");
        fuzz::writeTreeFile("assets/characters/bf.json",
                            R"({"animations": [], "image": "characters/BOYFRIEND", "healthicon": "bf", "scale": 1})");
        return true;
    }();
    (void)ready;
    fuzz::chartFile(data, size);
    return 0;
}
