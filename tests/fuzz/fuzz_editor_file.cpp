// libFuzzer entry; see EditorFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/EditorFuzzTargets.h"

#include "runtime/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (rt::setTraceSink([](const std::string&) {}), true);
    (void)quiet;
    fuzz::editorFile(data, size);
    return 0;
}
