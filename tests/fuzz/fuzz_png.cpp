// libFuzzer entry for the PNG decoder and encoder (clang -fsanitize=fuzzer,address,undefined).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/Png.h"
#include "tests/fuzz/Checksums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // With the chunk CRCs made right again, mutations reach the decoder instead of the CRC test.
    std::vector<uint8_t> bytes(data, data + size);
    fuzz::repairPngChecksums(bytes);
    platform::DecodedImage img;
    try {
        // A low side limit keeps each run small; the limit itself is tested elsewhere.
        img = platform::decodePng(bytes.data(), bytes.size(), 2048);
    } catch (const platform::ImageError&) {
        return 0;
    }
    if (img.argb.size() != std::size_t(img.width) * std::size_t(img.height)) __builtin_trap();
    // What decodes must save and read back unchanged, with alpha and (made opaque) without.
    if (img.argb.size() > 256 * 256) return 0;
    for (bool alpha : {true, false}) {
        std::vector<uint32_t> want = img.argb;
        if (!alpha)
            for (uint32_t& p : want) p |= 0xFF000000u;
        const std::vector<uint8_t> saved = platform::encodePng(img.argb.data(), img.width, img.height, alpha);
        const platform::DecodedImage back = platform::decodePng(saved.data(), saved.size(), 2048);
        if (back.width != img.width || back.height != img.height || back.argb != want) __builtin_trap();
    }
    return 0;
}
