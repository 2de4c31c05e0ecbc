// libFuzzer entry; see DialogueFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/DialogueFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterScratchTree("dialogue");
    fuzz::dialogueFile(data, size);
    fuzz::dialoguePortrait(data, size);
    fuzz::plainDialogue(data, size);
    return 0;
}
