// libFuzzer entry; see DialogueFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/DialogueFuzzTargets.h"

#include "runtime/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Missing portraits and atlases are traced; the lines would only slow the run.
    static const bool quiet = (rt::setTraceSink([](const std::string&) {}), true);
    (void)quiet;
    (void)fuzz::dialogueFile(data, size);
    return 0;
}
