#pragma once
// A CPU image of 32-bit pixels with the drawing operations the engine relies on.
//
// Pixels are stored as straight (not premultiplied) 0xAARRGGBB, row-major, so every 32-bit value
// written with setPixel32 reads back exactly. A bitmap made with transparent = false keeps every
// alpha at 0xFF. A bitmap of width or height below 1 (or above kMaxSide) has no pixels and is not
// valid(); so is a disposed one: it reports width = height = 0, reads 0 and ignores every write.
//
// Coordinates in Rectangles and Points are truncated toward zero to whole pixels.
// Every operation clips to both bitmaps, so negative or oversized rectangles are safe.
//
// A clone shares its source's pixels until either of them is written: the first write copies them
// (a copy that cannot be allocated throws std::bad_alloc there). A bitmap made with fill 0 starts
// on zeroed memory that it does not write itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BlendMode.h"
#include "platform/display/IBitmapDrawable.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/image/Png.h"
#include "platform/geom/Rectangle.h"

namespace platform {

class BitmapData;
using BitmapDataPtr = std::shared_ptr<BitmapData>;

// Channel flags for copyChannel.
namespace BitmapDataChannel {
inline constexpr uint32_t RED = 1;
inline constexpr uint32_t GREEN = 2;
inline constexpr uint32_t BLUE = 4;
inline constexpr uint32_t ALPHA = 8;
} // namespace BitmapDataChannel

class BitmapData : public IBitmapDrawable {
public:
    static constexpr int kMaxSide = 16384;

    // Prefer create(); the constructor is public so image classes can derive from BitmapData.
    BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    ~BitmapData() override;
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    static BitmapDataPtr create(int width, int height, bool transparent = true,
                                uint32_t fillColor = 0xFFFFFFFF);
    // Decodes a PNG file or PNG bytes. Returns null on failure and, when error is given, why.
    // A file past the limit is refused from its header.
    static BitmapDataPtr fromFile(const std::string& path, std::string* error = nullptr, ImageLimit limit = {});
    static BitmapDataPtr fromBytes(const uint8_t* bytes, std::size_t size, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rectangle rect() const { return {0.0, 0.0, double(width_), double(height_)}; }
    // Has pixels: not disposed and of a size of at least 1x1.
    bool valid() const { return px_ != nullptr; }
    bool disposed() const { return disposed_; }

    // Replaces size and pixels (straight ARGB, row-major, width*height values); used by image
    // classes that decode into themselves. A size mismatch or an out-of-range size leaves the
    // bitmap empty. Un-disposes the bitmap.
    void adoptPixels(int width, int height, std::vector<uint32_t>&& argb);
    // Decodes PNG bytes into this bitmap (see adoptPixels). On failure keeps the old pixels.
    bool loadPng(const uint8_t* bytes, std::size_t size, std::string* error = nullptr);

    // --- single pixels (outside reads give 0, outside writes are ignored)
    uint32_t getPixel(int x, int y) const;    // 0xRRGGBB
    uint32_t getPixel32(int x, int y) const;  // 0xAARRGGBB
    void setPixel(int x, int y, uint32_t rgb);  // keeps the pixel's alpha
    void setPixel32(int x, int y, uint32_t argb);

    // --- rectangles
    // Replaces the pixels (no blending).
    void fillRect(const Rectangle& rect, uint32_t argb);
    // Copies src's sourceRect to destPoint. Without mergeAlpha pixels are replaced (alpha too);
    // with it they are composited source-over. alphaBitmap, when given, multiplies the source alpha
    // by its alpha at alphaPoint + (offset within sourceRect). src may be this bitmap.
    void copyPixels(const BitmapData& src, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmap = nullptr, const Point* alphaPoint = nullptr,
                    bool mergeAlpha = false);
    // Copies one channel of src into one channel of this bitmap (BitmapDataChannel flags).
    void copyChannel(const BitmapData& src, const Rectangle& sourceRect, const Point& destPoint,
                     uint32_t sourceChannel, uint32_t destChannel);
    void colorTransform(const Rectangle& rect, const ColorTransform& ct);
    // Moves the whole image by (dx, dy); uncovered pixels keep their old values.
    void scroll(int dx, int dy);
    // Four-connected fill of the region of pixels equal (all 32 bits) to the one at (x, y).
    void floodFill(int x, int y, uint32_t argb);
    // Bounds of the pixels where (pixel & mask) == color (findColor) or != color (!findColor).
    Rectangle getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;

    // --- drawing
    // Paints src through matrix (src pixels -> this bitmap's pixels). Null matrix = identity,
    // null colorTransform = none, null clip = whole bitmap; smoothing picks bilinear over nearest.
    void draw(const BitmapData& src, const Matrix* matrix = nullptr,
              const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
              const Rectangle* clipRect = nullptr, bool smoothing = false);
    void draw(IBitmapDrawable& src, const Matrix* matrix = nullptr,
              const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
              const Rectangle* clipRect = nullptr, bool smoothing = false);
    void drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                  BlendMode blendMode, const Rectangle* clip, bool smoothing) override;
    // Blends a premultiplied 0xAARRGGBB buffer (Cairo's ARGB32 layout; stride in bytes) with its
    // top-left at (dx, dy). This is how vector and text rasters reach the pixels.
    void compositePremultiplied(const uint32_t* src, int srcWidth, int srcHeight, int srcStrideBytes,
                                int dx, int dy, const ColorTransform* colorTransform = nullptr,
                                BlendMode blendMode = BlendMode::NORMAL, const Rectangle* clipRect = nullptr);

    // --- whole-image and bulk access
    BitmapDataPtr clone() const;
    // Frees the pixels; idempotent. See the class comment for what a disposed bitmap does.
    void dispose();
    void lock() {}
    void unlock() {}
    // Bytes A, R, G, B per pixel, row after row, for the part of rect inside the bitmap.
    std::vector<uint8_t> getPixels(const Rectangle& rect) const;
    // Writes bytes as getPixels gives them, starting at *position (0 when null) and advancing it.
    // Stops at the end of the bytes.
    void setPixels(const Rectangle& rect, const std::vector<uint8_t>& bytes, std::size_t* position = nullptr);
    std::vector<uint32_t> getVector(const Rectangle& rect) const;
    void setVector(const Rectangle& rect, const std::vector<uint32_t>& argb);
    // PNG bytes of the image (empty for a bitmap without pixels).
    std::vector<uint8_t> encodePng() const;
    bool savePng(const std::string& path, std::string* error = nullptr) const;

    // --- renderer support
    // Increments on every change of the pixels (or of the size).
    uint64_t version() const { return version_; }
    // Names this bitmap among every one the process made: an address comes back for another
    // bitmap after this one goes, this never does. With version(), it names the pixels.
    uint64_t serial() const { return serial_; }
    // Row-major straight ARGB, width()*height() values; null when there are no pixels.
    const uint32_t* data() const { return px_; }
    // Direct write access for rasterisers (the pixels are this bitmap's own from here until the
    // next clone); call markChanged() when done.
    uint32_t* mutableData() { return px_ ? writable() : nullptr; }
    void markChanged() { ++version_; }
    // Writes the pixels premultiplied (same layout) into dst, which holds width()*height() values.
    void exportPremultiplied(uint32_t* dst) const;

    // A slot the renderer may use for its texture. When it is not null on dispose or destruction,
    // the release hook is called with this bitmap (and then the slot is cleared).
    void* rendererData = nullptr;
    using ReleaseHook = void (*)(BitmapData&);
    static void setRendererReleaseHook(ReleaseHook hook);
    // Has the renderer make this bitmap's texture now rather than at its first draw, so that a
    // large image a screen shows only later (the chart editor's note atlas, first drawn when a
    // note scrolls into view) is uploaded while the screen loads, not in a frame of play. Does
    // nothing without a renderer; a texture drawn already is only refreshed when it changed.
    void prepareTexture();
    using PrepareHook = void (*)(BitmapData&);
    static void setRendererPrepareHook(PrepareHook hook);

private:
    class Pixels;
    void usePixels(std::shared_ptr<Pixels> pixels, int width, int height);
    // The pixels for writing: copied first while another bitmap shares them. Requires valid().
    uint32_t* writable();
    void releaseRendererData();
    uint32_t fixAlpha(uint32_t argb) const { return transparent_ ? argb : (argb | 0xFF000000u); }

    int width_ = 0;
    int height_ = 0;
    bool transparent_ = true;
    bool disposed_ = false;
    uint64_t version_ = 0;
    uint64_t serial_;
    std::shared_ptr<Pixels> pixels_;
    uint32_t* px_ = nullptr;  // pixels_'s values; null without pixels
};

} // namespace platform
