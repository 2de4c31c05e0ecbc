// libFuzzer entry for the PNG decoder (clang -fsanitize=fuzzer,address,undefined).
#include <cstddef>
#include <cstdint>

#include "platform/image/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // A low side limit keeps each run small; the limit itself is tested elsewhere.
        platform::DecodedImage img = platform::decodePng(data, size, 2048);
        if (img.argb.size() != std::size_t(img.width) * std::size_t(img.height)) __builtin_trap();
    } catch (const platform::ImageError&) {
    }
    return 0;
}
