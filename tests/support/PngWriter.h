#pragma once
// Test and tool helper: writes PNGs with libpng directly, so the decoder meets colour types,
// depths and interlacing that the engine's own encoder never makes.
#include <cstdint>
#include <vector>

#include <png.h>

namespace testsupport {

struct RawPng {
    RawPng(int w, int h, int type, int bits, bool adam7, std::vector<uint8_t> packed)
        : width(w), height(h), colorType(type), depth(bits), interlaced(adam7), rows(std::move(packed)) {}
    int width, height, colorType, depth;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // packed rows as libpng expects them
    std::vector<png_color> palette;
    std::vector<uint8_t> trnsAlpha;  // palette alphas
    bool grayTrns = false;
    uint16_t grayTrnsValue = 0;
};

// Empty when libpng refuses the description.
std::vector<uint8_t> writeRawPng(const RawPng& r);

}  // namespace testsupport
