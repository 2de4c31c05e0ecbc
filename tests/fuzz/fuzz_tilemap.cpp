// libFuzzer entry; see TilemapFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/TilemapFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::tilemap(data, size);
    return 0;
}
