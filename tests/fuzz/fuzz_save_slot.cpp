// libFuzzer entry; see SaveFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/SaveFuzzTargets.h"
#include "tests/fuzz/ScratchTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterScratchTree("save");
    fuzz::saveSlot(data, size);
    return 0;
}
