// libFuzzer entry; see ManifestFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/ManifestFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::manifest(data, size);
    return 0;
}
