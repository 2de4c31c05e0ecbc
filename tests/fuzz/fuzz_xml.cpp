// libFuzzer entry; see FuzzTargets.h for what counts as a fault.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::xml(data, size);
    return 0;
}
