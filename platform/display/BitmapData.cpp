/*
 * Keeps an image as 32-bit ARGB with unpremultiplied colour and does the copying, filling,
 * blending and drawing on it in memory. The pixels sit in a block that clones share: a writing
 * method clips its area first, then calls writable(), which gives this bitmap its own block if
 * another holder exists, and raises version_ once it has written. A bitmap without pixels has size
 * 0 x 0, so the bounds checks turn work on it away. Renderer data is reached only through two
 * hooks, which keeps this code free of any graphics calls.
 */
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/display/PixelOps.h"
#include "platform/image/Png.h"

namespace platform {

namespace {

// Shared by all bitmaps. While a hook is null, its step is simply skipped.
BitmapData::ReleaseHook gReleaseHook = nullptr;
BitmapData::PrepareHook gPrepareHook = nullptr;

// A whole-pixel span [x0, x1) x [y0, y1).
struct Span {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
};

// Makes a coordinate fit an int before the cast: NaN becomes 0 and huge values stop at a thousand
// million. That limit also keeps the difference of two results, such as dx - sx in copyPixels,
// within an int. 2.9 gives 2 and -2.9 gives -2.
int toPixel(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);  // truncates toward zero
}

// rect truncated to whole pixels and clipped to w x h.
Span clipRect(const Rectangle& r, int w, int h) {
    Span s;
    long long x0 = toPixel(r.x), y0 = toPixel(r.y);
    // Origin and size are truncated separately, so x = 1.6 with width 2.6 covers columns 1 and 2,
    // although the exact right edge is 4.2.
    long long x1 = x0 + toPixel(r.width), y1 = y0 + toPixel(r.height);
    // A rectangle that misses the bitmap or has a negative size comes out with its end at or
    // before its start, which empty() reports.
    s.x0 = int(std::max<long long>(x0, 0));
    s.y0 = int(std::max<long long>(y0, 0));
    s.x1 = int(std::min<long long>(x1, w));
    s.y1 = int(std::min<long long>(y1, h));
    return s;
}

// n copies of v. One memset, or a first run copied onto what follows it in doubling lengths: the
// sanitizers check such a call once where a loop is checked store by store.
void fillValues(uint32_t* p, std::size_t n, uint32_t v) {
    if (n == 0) return;
    // True when all four bytes are alike, as in 0 or 0xFFFFFFFF, since memset can only repeat a
    // single byte.
    if ((v & 0xFFu) * 0x01010101u == v) {
        std::memset(p, int(v & 0xFFu), n * sizeof(uint32_t));
        return;
    }
    // The filled part is its own source: for n = 100, 16 values are stored, then runs of 16, 32
    // and 36 are copied. A run is never longer than what is done, so the two areas of memcpy do
    // not overlap.
    std::size_t done = std::min<std::size_t>(n, 16);
    for (std::size_t i = 0; i < done; ++i) p[i] = v;
    while (done < n) {
        const std::size_t run = std::min(done, n - done);
        std::memcpy(p + done, p, run * sizeof(uint32_t));
        done += run;
    }
}

bool sizeOk(int w, int h) {
    return w >= 1 && h >= 1 && w <= BitmapData::kMaxSide && h <= BitmapData::kMaxSide;
}

// Reads one channel only: with several bits set the first in the order red, green, blue, alpha
// wins, and with none of them the value is 0.
uint32_t channelValue(uint32_t p, uint32_t channel) {
    if (channel & BitmapDataChannel::RED) return pixel::red(p);
    if (channel & BitmapDataChannel::GREEN) return pixel::green(p);
    if (channel & BitmapDataChannel::BLUE) return pixel::blue(p);
    if (channel & BitmapDataChannel::ALPHA) return pixel::alpha(p);
    return 0;
}

// Unlike channelValue, this serves each bit that is set, so one value can go into several
// channels. v must be at most 255, or its upper bits would spill into the next channel.
uint32_t withChannel(uint32_t p, uint32_t channels, uint32_t v) {
    if (channels & BitmapDataChannel::RED) p = (p & 0xFF00FFFFu) | (v << 16);
    if (channels & BitmapDataChannel::GREEN) p = (p & 0xFFFF00FFu) | (v << 8);
    if (channels & BitmapDataChannel::BLUE) p = (p & 0xFFFFFF00u) | v;
    if (channels & BitmapDataChannel::ALPHA) p = (p & 0x00FFFFFFu) | (v << 24);
    return p;
}

// Bilinear sample at (u, v) in source pixel space (pixel centres at +0.5), edges clamped.
// Mixing happens premultiplied so transparent neighbours do not darken the colour.
uint32_t sampleBilinear(const uint32_t* px, int w, int h, double u, double v) {
    // Puts pixel centres on whole numbers: u = 2.75 gives 2.25, so pixel 2 weighs 192/256 and
    // pixel 3 weighs 64/256.
    double fx = u - 0.5, fy = v - 0.5;
    double flx = std::floor(fx), fly = std::floor(fy);
    int x0 = int(flx), y0 = int(fly);
    uint32_t wx = uint32_t((fx - flx) * 256.0), wy = uint32_t((fy - fly) * 256.0);
    int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    uint32_t p00 = pixel::premultiply(px[std::size_t(ya) * w + xa]);
    uint32_t p10 = pixel::premultiply(px[std::size_t(ya) * w + xb]);
    uint32_t p01 = pixel::premultiply(px[std::size_t(yb) * w + xa]);
    uint32_t p11 = pixel::premultiply(px[std::size_t(yb) * w + xb]);
    // Flat areas, empty ones included, need no mixing.
    if (p00 == p10 && p00 == p01 && p00 == p11) return pixel::unpremultiply(p00);
    // The four weights add up to 65536, so the shift by 16 in mix divides by their total and the
    // added 32768 rounds to nearest. The largest sum, 255 * 65536, fits well inside 32 bits.
    uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
    auto mix = [&](int shift) {
        uint32_t s = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                     ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11;
        return (s + 32768) >> 16;
    };
    uint32_t a = mix(24), r = mix(16), g = mix(8), b = mix(0);
    // A premultiplied colour may not exceed its alpha; this holds the rule before the colour is
    // divided back.
    r = std::min(r, a);
    g = std::min(g, a);
    b = std::min(b, a);
    return pixel::unpremultiply(pixel::pack(a, r, g, b));
}

} // namespace

// ---------------------------------------------------------------- pixel storage

// Either a decoded or generated vector taken over as it is, or a block of its own (zeroed memory
// for a blank bitmap: fresh pages stay untouched until drawn on).
class BitmapData::Pixels {
public:
    static std::shared_ptr<Pixels> adopt(std::vector<uint32_t>&& values) {
        auto p = std::make_shared<Pixels>();
        p->vector_ = std::move(values);
        // Taken after the move, so that it points into the vector this object holds.
        p->data_ = p->vector_.data();
        return p;
    }
    // Null when the memory cannot be had.
    static std::shared_ptr<Pixels> filled(std::size_t n, uint32_t value) {
        auto p = std::make_shared<Pixels>();
        p->block_.reset(static_cast<uint32_t*>(value == 0 ? std::calloc(n, sizeof(uint32_t))
                                                          : std::malloc(n * sizeof(uint32_t))));
        // malloc and calloc report failure by returning null, which usePixels() turns into an
        // empty bitmap.
        if (!p->block_) return nullptr;
        if (value != 0) fillValues(p->block_.get(), n, value);
        p->data_ = p->block_.get();
        return p;
    }
    static std::shared_ptr<Pixels> copyOf(const uint32_t* values, std::size_t n) {
        auto p = std::make_shared<Pixels>();
        p->block_.reset(static_cast<uint32_t*>(std::malloc(n * sizeof(uint32_t))));
        if (!p->block_) return nullptr;
        std::memcpy(p->block_.get(), values, n * sizeof(uint32_t));
        p->data_ = p->block_.get();
        return p;
    }
    uint32_t* data() const { return data_; }

private:
    // The block comes from malloc or calloc, so it has to go back through free and not delete.
    struct Free {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    // Only one of these two holds the pixels. data_ points into that one, so neither may be
    // resized or replaced later.
    std::vector<uint32_t> vector_;
    std::unique_ptr<uint32_t, Free> block_;
    uint32_t* data_ = nullptr;
};

// Changes the block, the cached pointer and the size together so they cannot disagree. Null pixels
// give 0 x 0. Raising version_ is left to the caller.
void BitmapData::usePixels(std::shared_ptr<Pixels> pixels, int width, int height) {
    pixels_ = std::move(pixels);
    px_ = pixels_ ? pixels_->data() : nullptr;
    width_ = px_ ? width : 0;
    height_ = px_ ? height : 0;
}

// Must be called before any pixel is stored. If another holder shares the block, such as a clone
// or the share copyPixels takes, this bitmap moves to a copy and the others keep the old values. A
// pointer read from px_ earlier may then belong to the old block, so write through the returned
// one. When the copy cannot be made it throws and the bitmap stays as it was.
uint32_t* BitmapData::writable() {
    if (pixels_.use_count() > 1) {
        auto own = Pixels::copyOf(px_, std::size_t(width_) * height_);
        if (!own) throw std::bad_alloc();
        usePixels(std::move(own), width_, height_);
    } else {
        // The last other holder may have let go on another thread after reading: its reads
        // come before these writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return px_;
}

// ---------------------------------------------------------------- life cycle

namespace {
std::atomic<uint64_t> gBitmapSerial{0};  // bitmaps are made on loading threads too
} // namespace

// Does not throw for a size out of range or for missing memory: the bitmap is then left without
// pixels, and callers test valid(). Serials start at 1, and relaxed ordering is enough because
// they only have to differ.
BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : transparent_(transparent), serial_(gBitmapSerial.fetch_add(1, std::memory_order_relaxed) + 1) {
    if (!sizeOk(width, height)) return;
    try {
        usePixels(Pixels::filled(std::size_t(width) * height, fixAlpha(fillColor)), width, height);
    } catch (const std::bad_alloc&) {
        usePixels(nullptr, 0, 0);
    }
}

BitmapData::~BitmapData() { releaseRendererData(); }

BitmapDataPtr BitmapData::create(int width, int height, bool transparent, uint32_t fillColor) {
    return std::make_shared<BitmapData>(width, height, transparent, fillColor);
}

// Starts from 0 x 0, a size the constructor leaves without pixels, and lets loadPng fill it in.
BitmapDataPtr BitmapData::fromBytes(const uint8_t* bytes, std::size_t size, std::string* error) {
    auto bmp = create(0, 0, true, 0);
    if (!bmp->loadPng(bytes, size, error)) return nullptr;
    return bmp;
}

// Only an ImageError becomes a null result with its text in error; other exceptions pass through
// to the caller.
BitmapDataPtr BitmapData::fromFile(const std::string& path, std::string* error, ImageLimit limit) {
    try {
        DecodedImage img = loadPngFile(path, limit);
        auto bmp = create(0, 0, true, 0);
        bmp->adoptPixels(img.width, img.height, std::move(img.argb));
        return bmp;
    } catch (const ImageError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

// Replaces the whole content and brings a disposed bitmap back into use. A size out of range, or a
// value count that does not match it, leaves the bitmap empty without an error; version_ rises in
// that case too, because the old pixels are gone.
void BitmapData::adoptPixels(int width, int height, std::vector<uint32_t>&& argb) {
    disposed_ = false;
    ++version_;
    if (!sizeOk(width, height) || argb.size() != std::size_t(width) * height) {
        usePixels(nullptr, 0, 0);
        return;
    }
    // An opaque bitmap stores full alpha in each pixel, whatever the image held.
    if (!transparent_)
        for (auto& p : argb) p |= 0xFF000000u;
    usePixels(Pixels::adopt(std::move(argb)), width, height);
}

// Decoding comes first, so when it fails the present pixels are untouched.
bool BitmapData::loadPng(const uint8_t* bytes, std::size_t size, std::string* error) {
    try {
        DecodedImage img = decodePng(bytes, size);
        adoptPixels(img.width, img.height, std::move(img.argb));
        return true;
    } catch (const ImageError& e) {
        if (error) *error = e.what();
        return false;
    }
}

// Renderer data goes before the disposed_ test, so a second call still releases data attached
// since the first. The pixel block itself lives on while a clone holds it.
void BitmapData::dispose() {
    releaseRendererData();
    if (disposed_) return;
    disposed_ = true;
    usePixels(nullptr, 0, 0);
    ++version_;
}

void BitmapData::setRendererReleaseHook(ReleaseHook hook) { gReleaseHook = hook; }
void BitmapData::setRendererPrepareHook(PrepareHook hook) { gPrepareHook = hook; }

void BitmapData::prepareTexture() {
    if (gPrepareHook && valid()) gPrepareHook(*this);
}

void BitmapData::releaseRendererData() {
    // The hook runs while rendererData is still set, so it can reach what it has to free. Clearing
    // the pointer afterwards makes a repeated release do nothing.
    if (rendererData && gReleaseHook) gReleaseHook(*this);
    rendererData = nullptr;
}

// Copies no pixels: both bitmaps hold one block until either is written and writable() separates
// them. The clone has a serial of its own, and a source without pixels gives a clone without
// pixels.
BitmapDataPtr BitmapData::clone() const {
    auto copy = create(0, 0, transparent_, 0);
    if (valid()) {
        copy->usePixels(pixels_, width_, height_);
        ++copy->version_;
    }
    return copy;
}

// ---------------------------------------------------------------- single pixels

uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0x00FFFFFFu; }

// Reads as 0 outside the bitmap. copyPixels relies on this for alpha maps smaller than the copied
// area.
uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return px_[std::size_t(y) * width_ + x];
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint32_t& p = writable()[std::size_t(y) * width_ + x];
    // The stored alpha stays: 0x80112233 set to 0x445566 becomes 0x80445566, and a fully
    // transparent pixel stays invisible.
    p = (p & 0xFF000000u) | (rgb & 0x00FFFFFFu);
    ++version_;
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    writable()[std::size_t(y) * width_ + x] = fixAlpha(argb);
    ++version_;
}

// ---------------------------------------------------------------- rectangles

void BitmapData::fillRect(const Rectangle& rect, uint32_t argb) {
    Span s = clipRect(rect, width_, height_);
    if (s.empty()) return;
    const uint32_t v = fixAlpha(argb);
    uint32_t* px = writable();
    // Rows of full width lie end to end in memory, so they can be filled as one run.
    if (s.x0 == 0 && s.x1 == width_) {
        fillValues(px + std::size_t(s.y0) * width_, std::size_t(s.h()) * width_, v);
    } else {
        for (int y = s.y0; y < s.y1; ++y) fillValues(px + std::size_t(y) * width_ + s.x0, std::size_t(s.w()), v);
    }
    ++version_;
}

// Copies a rectangle of src to destPoint, replacing pixels or, with mergeAlpha, laying them over
// what is there. An alpha map, if valid, scales the source alpha first. The span is kept in source
// coordinates throughout and trimmed to both bitmaps, so the loops need no bounds checks. When
// nothing overlaps, it returns before touching the block or version_.
void BitmapData::copyPixels(const BitmapData& src, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point* alphaPoint, bool mergeAlpha) {
    if (!valid() || !src.valid()) return;
    // Source rectangle in whole pixels (before clipping) and where its corner lands.
    int sx = toPixel(sourceRect.x), sy = toPixel(sourceRect.y);
    int dx = toPixel(destPoint.x), dy = toPixel(destPoint.y);
    Span s = clipRect(sourceRect, src.width_, src.height_);
    // Clip against the destination, moving the source span with it.
    int ox = dx - sx, oy = dy - sy;  // dest = source + offset
    // Destination column 0 is source column -ox. With ox = -3 the first three source columns fall
    // off the left and the span starts at 3; with ox = 5 and a destination 20 wide it ends at 15.
    s.x0 = std::max(s.x0, -ox);
    s.y0 = std::max(s.y0, -oy);
    s.x1 = std::min(s.x1, width_ - ox);
    s.y1 = std::min(s.y1, height_ - oy);
    if (s.empty()) return;

    // Held while writing: src may be this bitmap, whose writing then goes to a copy.
    const std::shared_ptr<Pixels> source = src.pixels_;
    uint32_t* px = writable();
    // Taken from the held block and not from src.px_, which already points at the new copy when
    // src is this bitmap.
    const uint32_t* srcPx = source->data();
    const bool useAlphaMap = alphaBitmap && alphaBitmap->valid();
    const int ax = alphaPoint ? toPixel(alphaPoint->x) : 0, ay = alphaPoint ? toPixel(alphaPoint->y) : 0;

    for (int y = s.y0; y < s.y1; ++y) {
        const uint32_t* in = srcPx + std::size_t(y) * src.width_;
        // Shifted by ox so that the same x picks matching pixels in both rows.
        uint32_t* out = px + std::size_t(y + oy) * width_ + ox;
        // Plain replacement needs no work per pixel. An opaque destination is kept out of this
        // path because its values must pass through fixAlpha().
        if (!useAlphaMap && !mergeAlpha && transparent_) {
            std::memcpy(out + s.x0, in + s.x0, std::size_t(s.w()) * 4);
            continue;
        }
        for (int x = s.x0; x < s.x1; ++x) {
            uint32_t p = in[x];
            if (useAlphaMap) {
                // Measured from the unclipped corner (sx, sy), so trimming the span does not slide
                // the map against the picture. Beyond the map's edge the alpha read is 0 and the
                // pixel turns transparent.
                uint32_t m = pixel::alpha(alphaBitmap->getPixel32(ax + x - sx, ay + y - sy));
                // The two alphas multiply: 128 under a map value of 128 gives 64.
                p = (p & 0x00FFFFFFu) | (pixel::div255(pixel::alpha(p) * m) << 24);
            }
            out[x] = fixAlpha(mergeAlpha ? pixel::sourceOver(out[x], p) : p);
        }
    }
    ++version_;
}

void BitmapData::copyChannel(const BitmapData& src, const Rectangle& sourceRect, const Point& destPoint,
                             uint32_t sourceChannel, uint32_t destChannel) {
    if (!valid() || !src.valid()) return;
    // The alpha of an opaque bitmap may not change, so that bit is dropped; if it was the only
    // one, nothing is left to write and the next test returns.
    if (!transparent_) destChannel &= ~BitmapDataChannel::ALPHA;
    if ((destChannel & 0xF) == 0) return;
    int sx = toPixel(sourceRect.x), sy = toPixel(sourceRect.y);
    int ox = toPixel(destPoint.x) - sx, oy = toPixel(destPoint.y) - sy;
    Span s = clipRect(sourceRect, src.width_, src.height_);
    s.x0 = std::max(s.x0, -ox);
    s.y0 = std::max(s.y0, -oy);
    s.x1 = std::min(s.x1, width_ - ox);
    s.y1 = std::min(s.y1, height_ - oy);
    if (s.empty()) return;
    const std::shared_ptr<Pixels> source = src.pixels_;  // see copyPixels
    uint32_t* px = writable();
    const uint32_t* srcPx = source->data();
    for (int y = s.y0; y < s.y1; ++y) {
        const uint32_t* in = srcPx + std::size_t(y) * src.width_;
        uint32_t* out = px + std::size_t(y + oy) * width_ + ox;
        // The channels not named in destChannel keep their values, so this cannot be a plain row
        // copy.
        for (int x = s.x0; x < s.x1; ++x) out[x] = withChannel(out[x], destChannel, channelValue(in[x], sourceChannel));
    }
    ++version_;
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& ct) {
    Span s = clipRect(rect, width_, height_);
    if (s.empty()) return;
    uint32_t* px = writable();
    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* row = px + std::size_t(y) * width_;
        // Working in place is fine because each result depends on its own pixel alone.
        for (int x = s.x0; x < s.x1; ++x) row[x] = fixAlpha(ct.apply(row[x]));
    }
    ++version_;
}

// Moves the content within the bitmap. The strip it moves away from keeps its old pixels, and a
// shift of a full width or height or more changes nothing.
void BitmapData::scroll(int dx, int dy) {
    if (!valid() || (dx == 0 && dy == 0)) return;
    if (dx >= width_ || -dx >= width_ || dy >= height_ || -dy >= height_) return;
    const int w = width_ - std::abs(dx);
    // For dx = 3 each row is read from column 0 and written at column 3; for dx = -3 it is read
    // from 3 and written at 0.
    const int sx = dx < 0 ? -dx : 0, tx = dx > 0 ? dx : 0;
    uint32_t* px = writable();
    auto moveRow = [&](int from, int to) {
        // memmove because source and target share a row when dy is 0.
        std::memmove(px + std::size_t(to) * width_ + tx, px + std::size_t(from) * width_ + sx, std::size_t(w) * 4);
    };
    // The order lets each row be read before it is overwritten: content moving down is copied from
    // the bottom row up, content moving up or sideways from the top row down.
    if (dy > 0)
        for (int y = height_ - 1; y >= dy; --y) moveRow(y - dy, y);
    else
        for (int y = 0; y < height_ + dy; ++y) moveRow(y - dy, y);
    ++version_;
}

void BitmapData::floodFill(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const uint32_t fill = fixAlpha(argb);
    const uint32_t target = px_[std::size_t(y) * width_ + x];
    // Filled pixels would still match the target, and neighbouring rows could then seed each other
    // without end.
    if (target == fill) return;
    uint32_t* px = writable();
    // Scanline fill: each stack entry is a seed; its whole run is filled, then rows above and
    // below are scanned for new runs.
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(x, y);
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        uint32_t* row = px + std::size_t(sy) * width_;
        // Different runs can seed the same stretch; the later seed finds it already filled.
        if (row[sx] != target) continue;
        int l = sx, r = sx;
        while (l > 0 && row[l - 1] == target) --l;
        while (r + 1 < width_ && row[r + 1] == target) ++r;
        // Covers columns l to r inclusive. Only the cells straight above and below these are
        // scanned next, so areas that touch just at a corner are not joined.
        std::fill(row + l, row + r + 1, fill);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            const uint32_t* nrow = px + std::size_t(ny) * width_;
            // Pushes one seed for each matching run under l..r: matches at columns 2, 3 and 6 push
            // 2 and 6. A run reaching past l or r is widened when its seed is popped.
            for (int i = l; i <= r; ++i)
                if (nrow[i] == target && (i == l || nrow[i - 1] != target)) stack.emplace_back(i, ny);
        }
    }
    ++version_;
}

// Finds the smallest rectangle around the pixels that equal color under mask or, with findColor
// false, around those that differ. For instance mask 0xFF000000, color 0 and findColor false
// enclose everything that is not fully transparent.
Rectangle BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
    // Starts inside out, so the first match sets all four sides, and a maxX still at -1 means
    // there was none.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = px_ + std::size_t(y) * width_;
        for (int x = 0; x < width_; ++x) {
            bool match = ((row[x] & mask) == (color & mask)) == findColor;
            if (!match) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    // Both ends are included, hence the 1: matches from column 3 to column 7 give a width of 5.
    return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

// ---------------------------------------------------------------- drawing

void BitmapData::draw(IBitmapDrawable& src, const Matrix* matrix, const ColorTransform* colorTransform,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    if (!valid()) return;
    Matrix m = matrix ? *matrix : Matrix();
    // The source decides how it is drawn. A BitmapData comes back through its drawInto to the
    // pixel overload of draw below.
    src.drawInto(*this, m, colorTransform, blendMode, clipRect, smoothing);
}

void BitmapData::drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                          BlendMode blendMode, const Rectangle* clip, bool smoothing) {
    // *this fits the const BitmapData overload better than the IBitmapDrawable one, so this call
    // does not circle back here.
    target.draw(*this, &matrix, colorTransform, blendMode, clip, smoothing);
}

namespace {

// The destination pixels whose centres fall inside clip (or the whole bitmap).
Span clipSpan(const Rectangle* clip, int w, int h) {
    Span s{0, 0, w, h};
    if (!clip) return s;
    // Pixel n has its centre at n + 0.5, so ceil(v - 0.5) is the first pixel whose centre is at or
    // past v. A clip from 1.4 to 3.5 covers pixels 1 and 2. Start and end follow the same rule, so
    // two clips that meet at an edge do not both claim a pixel there. NaN counts as 0.
    auto lo = [](double v) { return v != v ? 0.0 : std::ceil(v - 0.5); };
    double x0 = lo(clip->x), y0 = lo(clip->y), x1 = lo(clip->x + clip->width), y1 = lo(clip->y + clip->height);
    // Clamped while still a double, since casting a value too large for int is undefined.
    s.x0 = int(std::clamp(x0, 0.0, double(w)));
    s.y0 = int(std::clamp(y0, 0.0, double(h)));
    s.x1 = int(std::clamp(x1, 0.0, double(w)));
    s.y1 = int(std::clamp(y1, 0.0, double(h)));
    return s;
}

} // namespace

// Works backwards: each destination pixel in the drawn area is mapped through the inverse matrix
// to a source position and sampled there, so enlarging leaves no holes. A matrix without an
// inverse, such as a scale of 0, draws nothing. Plain shifts that need no mixing take a shorter
// path by rows.
void BitmapData::draw(const BitmapData& src, const Matrix* matrix, const ColorTransform* colorTransform,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    if (!valid() || !src.valid()) return;
    Matrix m = matrix ? *matrix : Matrix();
    Matrix inv = m;
    if (!inv.invert()) return;
    // An identity transform is treated as none, which spares a call for each pixel.
    const ColorTransform* ct = (colorTransform && !colorTransform->isIdentity()) ? colorTransform : nullptr;

    // Destination bounds of the transformed source, intersected with the clip.
    Span s = clipSpan(clipRect, width_, height_);
    {
        double sw = src.width_, sh = src.height_;
        // All four corners are needed, because rotation, skew or a negative scale can make any of
        // them the outermost.
        Point c[4] = {m.transformPoint({0, 0}), m.transformPoint({sw, 0}), m.transformPoint({0, sh}),
                      m.transformPoint({sw, sh})};
        double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
        for (const Point& p : c) {
            minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
        }
        if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
        // Clamped before the cast for the same reason as in clipSpan; the clip span, which starts
        // at 0 or later, then raises a -1.
        s.x0 = std::max(s.x0, int(std::clamp(std::floor(minX), -1.0, double(width_))));
        s.y0 = std::max(s.y0, int(std::clamp(std::floor(minY), -1.0, double(height_))));
        s.x1 = std::min(s.x1, int(std::clamp(std::ceil(maxX), 0.0, double(width_))));
        s.y1 = std::min(s.y1, int(std::clamp(std::ceil(maxY), 0.0, double(height_))));
    }
    if (s.empty()) return;

    const std::shared_ptr<Pixels> source = src.pixels_;  // see copyPixels
    uint32_t* px = writable();
    const uint32_t* srcPx = source->data();
    const int sw = src.width_, sh = src.height_;
    // The colour transform changes the source before it is blended, and fixAlpha() comes last so
    // that the stored result suits the bitmap.
    auto put = [&](uint32_t& out, uint32_t p) {
        if (ct) p = ct->apply(p);
        out = fixAlpha(blendMode == BlendMode::NORMAL ? pixel::sourceOver(out, p) : pixel::blend(out, p, blendMode));
    };

    // Translation by whole pixels (or any translation when sampling nearest): row copies.
    bool wholeShift = m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
    if (m.isTranslation() && (!smoothing || wholeShift)) {
        // Picks the pixel that nearest sampling would: tx = 2.3 gives floor(-1.8) = -2, so
        // destination column 2 shows source column 0.
        int ox = int(std::floor(0.5 - m.tx)), oy = int(std::floor(0.5 - m.ty));  // src = dest + offset
        s.x0 = std::max(s.x0, -ox);
        s.y0 = std::max(s.y0, -oy);
        s.x1 = std::min(s.x1, sw - ox);
        s.y1 = std::min(s.y1, sh - oy);
        for (int y = s.y0; y < s.y1; ++y) {
            const uint32_t* in = srcPx + std::size_t(y + oy) * sw + ox;
            uint32_t* out = px + std::size_t(y) * width_;
            for (int x = s.x0; x < s.x1; ++x) put(out[x], in[x]);
        }
        ++version_;
        return;
    }

    for (int y = s.y0; y < s.y1; ++y) {
        uint32_t* out = px + std::size_t(y) * width_;
        // Maps the centre of the row's first pixel; each step right then only adds inv.a and
        // inv.b. At double size inv.a is 0.5, so u runs 0.25, 0.75, 1.25, 1.75 and the source
        // columns are 0, 0, 1, 1.
        double u = inv.a * (s.x0 + 0.5) + inv.c * (y + 0.5) + inv.tx;
        double v = inv.b * (s.x0 + 0.5) + inv.d * (y + 0.5) + inv.ty;
        for (int x = s.x0; x < s.x1; ++x, u += inv.a, v += inv.b) {
            // The drawn area is an upright box, so around a rotated source some of its pixels map
            // outside. The test also fails for NaN and keeps the index casts below in range.
            if (!(u >= 0.0 && v >= 0.0 && u < sw && v < sh)) continue;
            uint32_t p = smoothing ? sampleBilinear(srcPx, sw, sh, u, v)
                                   : srcPx[std::size_t(v) * sw + std::size_t(u)];
            put(out[x], p);
        }
    }
    ++version_;
}

// Lays a block of premultiplied pixels over this bitmap with its top left corner at (dx, dy). The
// clip span is in destination coordinates, so the source is indexed by x - dx and y - dy.
void BitmapData::compositePremultiplied(const uint32_t* src, int srcWidth, int srcHeight, int srcStrideBytes,
                                        int dx, int dy, const ColorTransform* colorTransform,
                                        BlendMode blendMode, const Rectangle* clipRect) {
    if (!valid() || !src || srcWidth <= 0 || srcHeight <= 0) return;
    const ColorTransform* ct = (colorTransform && !colorTransform->isIdentity()) ? colorTransform : nullptr;
    Span s = clipSpan(clipRect, width_, height_);
    s.x0 = std::max(s.x0, dx);
    s.y0 = std::max(s.y0, dy);
    s.x1 = std::min(s.x1, dx + srcWidth);
    s.y1 = std::min(s.y1, dy + srcHeight);
    if (s.empty()) return;
    const auto* base = reinterpret_cast<const uint8_t*>(src);
    uint32_t* px = writable();
    for (int y = s.y0; y < s.y1; ++y) {
        // The stride counts bytes and may include padding after each row, so the row start is
        // found in bytes before going back to 32-bit values.
        const auto* in = reinterpret_cast<const uint32_t*>(base + std::size_t(y - dy) * srcStrideBytes);
        uint32_t* out = px + std::size_t(y) * width_;
        for (int x = s.x0; x < s.x1; ++x) {
            uint32_t pm = in[x - dx];
            // Empty source pixels are skipped before the colour transform, so an alpha offset does
            // not fill in the area around a shape. In ALPHA mode they still go through the blend.
            if (pm == 0 && blendMode != BlendMode::ALPHA) continue;
            // The colour transform and the blending here work on unpremultiplied colour.
            uint32_t p = pixel::unpremultiply(pm);
            if (ct) p = ct->apply(p);
            out[x] = fixAlpha(blendMode == BlendMode::NORMAL ? pixel::sourceOver(out[x], p)
                                                             : pixel::blend(out[x], p, blendMode));
        }
    }
    ++version_;
}

// ---------------------------------------------------------------- bulk access

std::vector<uint8_t> BitmapData::getPixels(const Rectangle& rect) const {
    std::vector<uint8_t> out;
    Span s = clipRect(rect, width_, height_);
    if (s.empty()) return out;
    out.reserve(std::size_t(s.w()) * s.h() * 4);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            uint32_t p = px_[std::size_t(y) * width_ + x];
            // Alpha, red, green, blue, whatever the machine's byte order: 0x80112233 becomes 80 11
            // 22 33. setPixels reads the same order.
            out.push_back(uint8_t(p >> 24));
            out.push_back(uint8_t(p >> 16));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p));
        }
    return out;
}

// Fills the clipped rectangle row by row from *position, or from 0 without one, and leaves the
// position after the last whole pixel used. Running short ends the fill early: 10 bytes set two
// pixels and leave the position at 8. No bytes are skipped for parts of rect that lie off the
// bitmap.
void BitmapData::setPixels(const Rectangle& rect, const std::vector<uint8_t>& bytes, std::size_t* position) {
    std::size_t pos = position ? *position : 0;
    Span s = clipRect(rect, width_, height_);
    bool changed = false;
    // Asks for a writable block only if at least one pixel will be stored, so an idle call does
    // not split a shared one.
    uint32_t* px = s.empty() || pos + 4 > bytes.size() ? nullptr : writable();
    for (int y = s.y0; y < s.y1 && px; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            if (pos + 4 > bytes.size()) goto done;
            px[std::size_t(y) * width_ + x] =
                fixAlpha(pixel::pack(bytes[pos], bytes[pos + 1], bytes[pos + 2], bytes[pos + 3]));
            pos += 4;
            changed = true;
        }
done:
    if (position) *position = pos;
    if (changed) ++version_;
}

std::vector<uint32_t> BitmapData::getVector(const Rectangle& rect) const {
    std::vector<uint32_t> out;
    Span s = clipRect(rect, width_, height_);
    if (s.empty()) return out;
    out.reserve(std::size_t(s.w()) * s.h());
    for (int y = s.y0; y < s.y1; ++y) {
        const uint32_t* row = px_ + std::size_t(y) * width_;
        out.insert(out.end(), row + s.x0, row + s.x1);
    }
    return out;
}

// Clips and stops early as setPixels does, one value for each pixel. Values beyond the rectangle
// are ignored.
void BitmapData::setVector(const Rectangle& rect, const std::vector<uint32_t>& argb) {
    Span s = clipRect(rect, width_, height_);
    if (s.empty() || argb.empty()) return;
    uint32_t* px = writable();
    std::size_t i = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            if (i >= argb.size()) goto done;
            px[std::size_t(y) * width_ + x] = fixAlpha(argb[i++]);
        }
done:
    if (i > 0) ++version_;
}

std::vector<uint8_t> BitmapData::encodePng() const {
    if (!valid()) return {};
    // The qualifier is needed: a plain encodePng would name this member and not the free function.
    return platform::encodePng(px_, width_, height_, true);
}

// Reports a bitmap without pixels and an ImageError alike, by false and a text in error if one was
// passed.
bool BitmapData::savePng(const std::string& path, std::string* error) const {
    if (!valid()) {
        if (error) *error = "cannot save a bitmap without pixels";
        return false;
    }
    try {
        savePngFile(path, px_, width_, height_, true);
        return true;
    } catch (const ImageError& e) {
        if (error) *error = e.what();
        return false;
    }
}

// dst must have room for width * height values; rows follow each other without padding. A bitmap
// without pixels writes nothing.
void BitmapData::exportPremultiplied(uint32_t* dst) const {
    const std::size_t n = std::size_t(width_) * height_;
    for (std::size_t i = 0; i < n; ++i) dst[i] = pixel::premultiply(px_[i]);
}

} // namespace platform
