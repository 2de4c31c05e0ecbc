// libFuzzer entry; see LayoutFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/LayoutFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::layout(data, size);
    return 0;
}
