#pragma once
// PNG decoding and encoding to and from straight-alpha 0xAARRGGBB pixels.
// Decoding accepts every colour type and bit depth (16-bit reduced to 8, palette and grey
// expanded, interlacing and tRNS honoured) and refuses images above a size limit before
// allocating their pixels.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // row-major, width*height
};

inline constexpr int kMaxImageSide = 16384;

// The largest image a reader takes: each side and the pixels in all (0: the square of the side).
// An image past it is refused from its header, before any pixel is decoded.
struct ImageLimit {
    ImageLimit(int maxSide = kMaxImageSide, int64_t maxPixels = 0) : side(maxSide), pixels(maxPixels) {}
    int side;
    int64_t pixels;
};

// Throws ImageError with a readable reason for broken, truncated or oversized data.
DecodedImage decodePng(const uint8_t* bytes, std::size_t size, ImageLimit limit = {});
DecodedImage loadPngFile(const std::string& path, ImageLimit limit = {});

// Encodes as 8-bit RGBA (or RGB when withAlpha is false). Throws ImageError on bad sizes.
// A compression level of 3 or less takes the fast road (one cheap row filter), for generators
// that write many large images.
std::vector<uint8_t> encodePng(const uint32_t* argb, int width, int height, bool withAlpha = true,
                               int compressionLevel = 6);
void savePngFile(const std::string& path, const uint32_t* argb, int width, int height,
                 bool withAlpha = true, int compressionLevel = 6);

} // namespace platform
