// libFuzzer entry; see MenuFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/MenuFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterScratchTree("menu");
    fuzz::menuFiles(data, size);
    return 0;
}
