// libFuzzer entry; see LuaValueFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/LuaValueFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::luaValues(data, size);
    return 0;
}
