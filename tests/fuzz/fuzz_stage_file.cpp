// libFuzzer entry; see StageFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/StageFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterScratchTree("stage");
    fuzz::stageFile(data, size);
    return 0;
}
