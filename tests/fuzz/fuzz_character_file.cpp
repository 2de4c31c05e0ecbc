// libFuzzer entry; see CharacterFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/CharacterFuzzTargets.h"

#include "runtime/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Refused images are traced; the lines would only slow the run.
    static const bool quiet = (rt::setTraceSink([](const std::string&) {}), true);
    (void)quiet;
    (void)fuzz::characterFile(data, size);
    return 0;
}
