/*
 * Encodes a described image to PNG bytes in memory: libpng hands its output to a callback that
 * appends to the result vector.
 */
#include "tests/support/PngWriter.h"

namespace testsupport {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

}  // namespace

std::vector<uint8_t> writeRawPng(const RawPng& r) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler installed, libpng reports an error by jumping back here, and bytes
    // already gathered are dropped for an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, r.width, r.height, r.depth, r.colorType,
                 r.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!r.palette.empty()) png_set_PLTE(png, info, r.palette.data(), int(r.palette.size()));
    if (!r.trnsAlpha.empty()) png_set_tRNS(png, info, r.trnsAlpha.data(), int(r.trnsAlpha.size()), nullptr);
    if (r.grayTrns) {
        png_color_16 c{};
        c.gray = r.grayTrnsValue;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    // Two rows in 24 bytes give a stride of 12; a zero height does not get here, since
    // png_set_IHDR rejects it.
    std::size_t rowBytes = r.rows.size() / r.height;
    std::vector<png_bytep> rows(r.height);
    for (int y = 0; y < r.height; ++y) rows[y] = const_cast<png_bytep>(r.rows.data() + y * rowBytes);
    // Takes all row pointers together, because Adam7 passes over the whole image repeatedly.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace testsupport
