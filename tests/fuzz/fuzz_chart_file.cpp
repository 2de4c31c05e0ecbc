// libFuzzer entry; see ChartFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/ChartFuzzTargets.h"

#include "runtime/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The tempo map traces every build; the lines would only slow the run.
    static const bool quiet = (rt::setTraceSink([](const std::string&) {}), true);
    (void)quiet;
    fuzz::chartFile(data, size);
    return 0;
}
