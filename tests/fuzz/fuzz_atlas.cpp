// libFuzzer entry; see AtlasFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/AtlasFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::atlas(data, size);
    return 0;
}
