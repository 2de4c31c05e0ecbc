// libFuzzer entry; see LuaHostFuzzTargets.h for what counts as a fault.
#include "tests/fuzz/LuaHostFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::luaHost(data, size);
    return 0;
}
