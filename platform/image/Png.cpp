/*
 * Connects libpng to memory buffers and turns its failures into ImageError. A PngContext is shared
 * by the callbacks of one run and holds the read position or output vector and the error text. The
 * public functions create the libpng structs and own every container; decodeInto() and
 * encodeInto() make the calls that may jump and hand back a Step. Only after the structs are
 * destroyed is a Step other than Ok thrown as an exception. The file functions add reading or
 * writing of the whole file around that.
 */
#include "platform/image/Png.h"

#include "platform/system/FileSystem.h"

#include <png.h>

#include <csetjmp>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace platform {

namespace {

// libpng reports errors by longjmp; everything it may jump over lives outside the jumping frame.
struct PngContext {
    // The input cursor, used when decoding. pos never passes size.
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    // Set only when encoding.
    std::vector<uint8_t>* out = nullptr;
    // A fixed array, so recording a message needs no allocation; longer messages are cut to fit.
    char error[200] = "broken PNG data";
};

PngContext* contextOf(png_structp png) { return static_cast<PngContext*>(png_get_error_ptr(png)); }

// libpng requires that an error handler does not return. The jump lands at the setjmp of the
// running decodeInto() or encodeInto(), with the message already stored in the context.
void onError(png_structp png, png_const_charp message) {
    PngContext* ctx = contextOf(png);
    std::snprintf(ctx->error, sizeof ctx->error, "broken PNG data: %s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; the run simply goes on.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    // Comparing with the remaining bytes avoids the overflow that pos + count could have. With
    // size 100 and pos 90, a request for 20 exceeds the 10 left, and png_error() leaves before the
    // copy.
    if (count > ctx->size - ctx->pos) png_error(png, "truncated data");
    std::memcpy(out, ctx->data + ctx->pos, count);
    ctx->pos += count;
}

void writeBytes(png_structp png, png_bytep in, png_size_t count) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    ctx->out->insert(ctx->out->end(), in, in + count);
}

// Bytes go straight into the vector, so there is nothing to flush.
void flushBytes(png_structp) {}

// Little-endian machines get B, G, R, A bytes straight from the decoder, which are 0xAARRGGBB
// values as they stand; elsewhere RGBA bytes are turned into them in place.
constexpr bool kDecodesToArgb = std::endian::native == std::endian::little;

// Works in place because all four bytes of a pixel are read before its value is stored. Bytes 11
// 22 33 FF (hex) become 0xFF112233.
void rgbaBytesToArgb(uint32_t* px, std::size_t count) {
    auto* bytes = reinterpret_cast<uint8_t*>(px);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* b = bytes + i * 4;
        uint32_t v = (uint32_t(b[3]) << 24) | (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
        px[i] = v;
    }
}

enum class Step { Ok, PngError, TooLarge, NoMemory };

// Deflate packs at most this many bytes of rows into one byte of data.
constexpr std::size_t kMostDeflateRatio = 1032;

// Whether the data could hold the image's filtered rows at all (a file whose rows cannot fit is
// cut short or lying about its size).
bool rowsCanFit(png_structp png, png_infop info, std::size_t dataSize) {
    // A row is its pixels rounded up to whole bytes plus one filter byte. A 100x100 image of 8-bit
    // RGBA needs 100 * 401 = 40100 bytes, so 38 bytes of data (at most 39216) cannot hold it and
    // 39 (40248) might.
    const std::size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const std::size_t bits = std::size_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    return h * (1 + (w * bits + 7) / 8) <= dataSize * kMostDeflateRatio;
}

Step decodeInto(png_structp png, png_infop info, PngContext& ctx, DecodedImage& img,
                std::vector<png_bytep>& rows, ImageLimit limit) {
    // Any libpng error below returns here a second time with a nonzero value. The image may be
    // partly filled by then; the caller drops it.
    if (setjmp(png_jmpbuf(png))) return Step::PngError;
    png_set_read_fn(png, &ctx, readBytes);
    // Lifts libpng's own side limits so that the checks below decide and supply the message.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    // A caller can lower the side limit but not raise it above kMaxImageSide.
    const int maxSide = std::min(limit.side, kMaxImageSide);
    const int64_t maxPixels = limit.pixels > 0 ? limit.pixels : int64_t(maxSide) * maxSide;
    if (w == 0 || h == 0 || w > png_uint_32(maxSide) || h > png_uint_32(maxSide)) {
        std::snprintf(ctx.error, sizeof ctx.error, "PNG image of %ux%u pixels is larger than the limit of %dx%d",
                      unsigned(w), unsigned(h), maxSide, maxSide);
        return Step::TooLarge;
    }
    // The product is 64-bit. A 2000x1000 image can pass the side check and still fail here under a
    // limit of 1000000 pixels.
    if (int64_t(w) * h > maxPixels) {
        std::snprintf(ctx.error, sizeof ctx.error, "PNG image of %ux%u pixels has more than the limit of %lld pixels",
                      unsigned(w), unsigned(h), static_cast<long long>(maxPixels));
        return Step::TooLarge;
    }

    // Must be asked before the transformations are applied to info, since it needs the channels
    // and depth as stored in the file.
    const bool canFit = rowsCanFit(png, info, ctx.size);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // The settings from here on bring every colour type to four 8-bit channels per pixel, the
    // layout of one uint32_t.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only where there is no alpha channel, so alpha from the file or
    // from tRNS is kept.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (kDecodesToArgb) png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    // Applies the settings to info; before this call the row size would still be that of the
    // stored format.
    png_read_update_info(png, info);
    // Rows are written directly into the pixel array, so a longer row would overrun its place.
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) png_error(png, "unexpected row layout");

    img.width = int(w);
    img.height = int(h);
    // An exception leaving this function would skip the caller's destruction of the libpng
    // structs, so lack of memory is returned as a Step.
    try {
        if (passes == 1) {
            // Row by row, so a truncated file fails before the whole image is written; room for
            // all of it at once only where the data can hold it, or a small file claiming a
            // large image would take that room before failing.
            if (canFit) img.argb.reserve(std::size_t(w) * h);
            for (png_uint_32 y = 0; y < h; ++y) {
                // Growing may move the pixels, which is why the row address is taken anew each
                // time.
                img.argb.resize(std::size_t(y + 1) * w);
                png_read_row(png, reinterpret_cast<png_bytep>(img.argb.data() + std::size_t(y) * w), nullptr);
            }
        } else {
            // Interlaced passes return to the same rows, so the whole image must exist first and
            // must not be resized while the row pointers are in use.
            img.argb.resize(std::size_t(w) * h);
            rows.resize(h);
            for (png_uint_32 y = 0; y < h; ++y)
                rows[y] = reinterpret_cast<png_bytep>(img.argb.data() + std::size_t(y) * w);
            png_read_image(png, rows.data());
        }
    } catch (const std::bad_alloc&) {
        std::snprintf(ctx.error, sizeof ctx.error, "not enough memory for a %ux%u PNG image", unsigned(w), unsigned(h));
        return Step::NoMemory;
    }
    return Step::Ok;
}

Step encodeInto(png_structp png, png_infop info, PngContext& ctx, const uint32_t* argb, int w, int h,
                bool withAlpha, int level, std::vector<uint8_t>& row) {
    if (setjmp(png_jmpbuf(png))) return Step::PngError;
    png_set_write_fn(png, &ctx, writeBytes, flushBytes);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // One fixed filter spares libpng from trying several on each row.
    if (level <= 3) png_set_filter(png, 0, PNG_FILTER_SUB);
    png_write_info(png, info);
    int channels = withAlpha ? 4 : 3;
    row.resize(std::size_t(w) * channels);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = argb + std::size_t(y) * w;
        uint8_t* o = row.data();
        for (int x = 0; x < w; ++x) {
            // Shifts give the byte order of the file on any machine: 0x80FF0000 is written as FF
            // 00 00 80, or FF 00 00 without alpha.
            uint32_t p = src[x];
            *o++ = uint8_t(p >> 16);
            *o++ = uint8_t(p >> 8);
            *o++ = uint8_t(p);
            if (withAlpha) *o++ = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return Step::Ok;
}

} // namespace

DecodedImage decodePng(const uint8_t* bytes, std::size_t size, ImageLimit limit) {
    // The size test comes first because the comparison reads 8 bytes. The signature is not
    // consumed; libpng reads it again from position 0.
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) throw ImageError("not a PNG file (bad signature)");
    PngContext ctx;
    ctx.data = bytes;
    ctx.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
    if (!png) throw ImageError("cannot start the PNG decoder");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw ImageError("cannot start the PNG decoder");
    }
    DecodedImage img;
    std::vector<png_bytep> rows;
    Step step = decodeInto(png, info, ctx, img, rows, limit);
    // The message lives in ctx, not in the libpng structs, so it can still be read after they are
    // gone.
    png_destroy_read_struct(&png, &info, nullptr);
    if (step != Step::Ok) throw ImageError(ctx.error);
    if (!kDecodesToArgb) rgbaBytesToArgb(img.argb.data(), img.argb.size());
    return img;
}

DecodedImage loadPngFile(const std::string& path, ImageLimit limit) {
    // Even a maximum-size image compresses far below the binary limit.
    std::vector<uint8_t> bytes;
    try {
        bytes = FileSystem::getBytes(path, FileSystem::kBinaryLimit);
    } catch (const FileError& e) {
        // Callers have one exception type to catch for both unreadable files and bad data.
        throw ImageError(std::string("cannot read image file ") + e.what());
    }
    try {
        return decodePng(bytes.data(), bytes.size(), limit);
    } catch (const ImageError& e) {
        throw ImageError(path + ": " + e.what());
    }
}

std::vector<uint8_t> encodePng(const uint32_t* argb, int width, int height, bool withAlpha, int compressionLevel) {
    if (!argb || width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        throw ImageError("cannot encode a PNG image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    std::vector<uint8_t> out;
    PngContext ctx;
    ctx.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
    if (!png) throw ImageError("cannot start the PNG encoder");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw ImageError("cannot start the PNG encoder");
    }
    std::vector<uint8_t> row;
    // Levels out of range are pulled in: 12 becomes 9, and -1, zlib's mark for its default,
    // becomes 0, which stores without compression.
    Step step = encodeInto(png, info, ctx, argb, width, height, withAlpha, std::clamp(compressionLevel, 0, 9), row);
    png_destroy_write_struct(&png, &info);
    if (step != Step::Ok) throw ImageError(ctx.error);
    return out;
}

void savePngFile(const std::string& path, const uint32_t* argb, int width, int height, bool withAlpha,
                 int compressionLevel) {
    // Encoding comes before the file is opened, so a failed encode leaves an existing file as it
    // was.
    std::vector<uint8_t> bytes = encodePng(argb, width, height, withAlpha, compressionLevel);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ImageError("cannot create image file \"" + path + "\"");
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered, so the check after it also catches a late failure
    // such as a full disk.
    out.close();
    if (!out) throw ImageError("cannot write image file \"" + path + "\"");
}

} // namespace platform
