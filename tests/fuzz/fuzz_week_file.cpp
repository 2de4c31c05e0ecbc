// libFuzzer entry; see WeekFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/WeekFuzzTargets.h"

#include "runtime/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Refused files are traced; the lines would only slow the run.
    static const bool quiet = (rt::setTraceSink([](const std::string&) {}), true);
    (void)quiet;
    fuzz::weekFile(data, size);
    return 0;
}
