// libFuzzer entry; see ConsoleFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/ConsoleFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::consoleCommand(data, size);
    return 0;
}
