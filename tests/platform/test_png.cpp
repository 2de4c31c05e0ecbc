/*
 * Checks PNG encoding and decoding with pixels known in advance, damaged bytes and paths that must
 * not be read as images. Valid files come either from encodePng or from a raw writer that stores
 * chosen sample bytes in a chosen colour type. They are decoded directly with decodePng, which
 * reports failure by throwing ImageError, or through BitmapData, which returns null or false
 * instead, with a message where an error string is passed. Several tests damage one small sample
 * at fixed byte offsets, so they depend on the PNG layout of an 8-byte signature followed by the
 * IHDR chunk.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/image/Png.h"
#include "tests/fuzz/Checksums.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TempDir.h"

using namespace platform;

namespace {

using testsupport::RawPng;

// ASSERT macros cannot be used in a function that returns a value, so a failed write is recorded
// here and the empty vector is handed back for the caller to check.
std::vector<uint8_t> writeRaw(const RawPng& r) {
    std::vector<uint8_t> out = testsupport::writeRawPng(r);
    if (out.empty()) ADD_FAILURE() << "test PNG could not be written";
    return out;
}

// The multiplier changes all four channels from pixel to pixel and the XOR mixes in high alpha:
// pixel 0 is 0x80FF00FF and pixel 1 is 0x81FC05F8. The 7 by 5 size matters to callers that compare
// against it.
std::vector<uint8_t> samplePng() {
    std::vector<uint32_t> px(7 * 5);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 0x01030507u) ^ 0x80FF00FFu;
    return encodePng(px.data(), 7, 5);
}

// The process id in the directory name keeps test processes running at the same time from
// overwriting each other's files. The directory is created here, so callers can write to the
// returned path at once.
std::string tempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("kelvor_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace

TEST(Png, SaveLoadRoundTripKeepsEveryValue) {
    // Colours under zero or very low alpha are the point here: 0x00123456 and 0x01020304 would
    // come back changed if colour were multiplied by alpha on the way.
    const uint32_t values[] = {0x00000000u, 0x00FFFFFFu, 0x00123456u, 0x01020304u, 0x7F808080u,
                               0x80FF0000u, 0xFFFFFFFFu, 0xFF000000u, 0xFE01FE01u};
    const int n = int(std::size(values));
    auto bmp = BitmapData::create(n, 2, true, 0);
    for (int i = 0; i < n; ++i) {
        bmp->setPixel32(i, 0, values[i]);
        // The second row holds the same values mirrored, so swapped rows or a reversed row would
        // show up: values[0] sits at x 0 in the first row and at x 8 in the second.
        bmp->setPixel32(n - 1 - i, 1, values[i]);
    }
    std::string path = tempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(bmp->savePng(path, &error)) << error;
    auto back = BitmapData::fromFile(path, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), n);
    ASSERT_EQ(back->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x) EXPECT_EQ(back->getPixel32(x, y), bmp->getPixel32(x, y)) << x << "," << y;
    std::filesystem::remove(path);
}

TEST(Png, DecodesEveryColourType) {
    struct Case { const char* name; RawPng raw; std::vector<uint32_t> want; };
    std::vector<Case> cases;
    // 1-bit grey: 0b10100000 -> white, black, white, black.
    cases.push_back({"grey 1-bit", RawPng(4, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA0}),
                     {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}});
    // 2-bit grey levels 0..3 expand to 0, 85, 170, 255.
    cases.push_back({"grey 2-bit", RawPng(4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0x1B}),
                     {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}});
    {
        // A grey sample equal to the key 0x80 becomes fully transparent but keeps its colour,
        // hence 0x00808080 and not plain zero.
        RawPng r{2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x10, 0x80}};
        r.grayTrns = true;
        r.grayTrnsValue = 0x80;
        cases.push_back({"grey with transparent key", r, {0xFF101010u, 0x00808080u}});
    }
    cases.push_back({"grey+alpha 16-bit", RawPng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {0xFF, 0xFF, 0x80, 0x00}),
                     {0x80FFFFFFu}});
    {
        // The row holds palette indices, so 2, 0, 1 reads as blue, red, green, and only red, entry
        // 0, takes the alpha 0x40.
        RawPng r{3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {2, 0, 1}};
        r.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        r.trnsAlpha = {0x40};  // only the first entry has an alpha; the rest are opaque
        cases.push_back({"palette with tRNS", r, {0xFF0000FFu, 0x40FF0000u, 0xFF00FF00u}});
    }
    {
        // Two 4-bit indices share a byte with the high half first, so 0x10 means entry 1 and then
        // entry 0.
        RawPng r{2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x10}};
        r.palette = {{1, 2, 3}, {4, 5, 6}};
        cases.push_back({"palette 4-bit", r, {0xFF040506u, 0xFF010203u}});
    }
    cases.push_back({"rgb 8-bit", RawPng(1, 1, PNG_COLOR_TYPE_RGB, 8, false, {0x12, 0x34, 0x56}), {0xFF123456u}});
    // 16-bit samples are big-endian and must be rounded to 8 bits, not cut: 0x34FF is 13567, and
    // 13567 / 257 is about 52.8, giving 0x35 where dropping the low byte would give 0x34.
    cases.push_back({"rgb 16-bit", RawPng(1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0x12, 0x00, 0x34, 0xFF, 0xFF, 0xFF}),
                     {0xFF1235FFu}});
    cases.push_back({"rgba 8-bit", RawPng(1, 1, PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 0}), {0x00010203u}});
    {
        // Samples are listed in normal row order although the file is stored interlaced, so the
        // decoder has to put the passes back in place. Pixel 4, for example, must come out as
        // 0xFB04080C.
        RawPng r{3, 3, PNG_COLOR_TYPE_RGBA, 8, true, {}};
        for (int i = 0; i < 9; ++i) r.rows.insert(r.rows.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3), uint8_t(255 - i)});
        std::vector<uint32_t> want;
        for (uint32_t i = 0; i < 9; ++i) want.push_back(((255 - i) << 24) | (i << 16) | (i * 2 << 8) | (i * 3));
        cases.push_back({"rgba interlaced", r, want});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = writeRaw(c.raw);
        ASSERT_FALSE(bytes.empty());
        DecodedImage img = decodePng(bytes.data(), bytes.size());
        ASSERT_EQ(img.width, c.raw.width);
        ASSERT_EQ(img.height, c.raw.height);
        // The sizes must agree before the loop below indexes both arrays.
        ASSERT_EQ(img.argb.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(img.argb[i], c.want[i]) << "pixel " << i << std::hex;
    }
}

TEST(Png, BrokenInputGivesClearErrors) {
    std::vector<uint8_t> good = samplePng();
    std::vector<uint8_t> badCrc = good;
    // Offset 29 is the signature (8), the chunk length and type (4 + 4) and the 13 bytes of IHDR
    // data.
    badCrc[29] ^= 0xFF;  // inside the IHDR chunk's CRC
    std::vector<uint8_t> badSig = good;
    badSig[1] = 'X';
    struct Case { const char* name; std::vector<uint8_t> bytes; const char* says; };
    const Case cases[] = {
        {"empty", {}, "not a PNG"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "truncated"},
        {"bad signature", badSig, "not a PNG"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "truncated"},
        {"cut in the image data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), "broken PNG"},
        {"header checksum", badCrc, "broken PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a PNG"},
    };
    // Each input takes both routes: decodePng must throw with the expected phrase, and fromBytes
    // must turn the same failure into null and a non-empty message.
    for (const Case& c : cases) {
        try {
            decodePng(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
        std::string error;
        EXPECT_EQ(BitmapData::fromBytes(c.bytes.data(), c.bytes.size(), &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Png, EveryTruncationFailsCleanly) {
    std::vector<uint8_t> good = samplePng();
    // Up to the end of the image data every prefix must fail; past it the image is complete.
    for (std::size_t n = 0; n + 12 < good.size(); ++n) {
        // The closing IEND chunk is 12 bytes long, so the longest prefix tried still lacks the
        // last byte of the chunk before it.
        EXPECT_THROW(decodePng(good.data(), n), ImageError) << "prefix " << n;
    }
}

namespace {

// Replaces the IHDR size fields and fixes the chunk CRC, so only the size check can refuse it.
std::vector<uint8_t> withClaimedSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // PNG stores integers with the high byte first: 16385 is written as 0, 0, 0x40, 1.
    auto put = [&](std::size_t at, uint32_t v) {
        png[at] = uint8_t(v >> 24); png[at + 1] = uint8_t(v >> 16); png[at + 2] = uint8_t(v >> 8); png[at + 3] = uint8_t(v);
    };
    // Width starts at 16, after the signature, chunk length and chunk type; height follows at 20.
    put(16, w);
    put(20, h);
    fuzz::repairPngChecksums(png);
    return png;
}

} // namespace

TEST(Png, RefusesOversizedImagesBeforeAllocating) {
    std::vector<uint8_t> good = samplePng();
    struct Case { uint32_t w, h; int limit; bool ok; };
    // The limit applies to each side and is inclusive: 7 by 5 fails at limit 6 and passes at 7.
    // The case of 2000000 by 2000000 has 4e12 pixels, a count that does not fit in 32 bits.
    const Case cases[] = {
        {20000, 10, kMaxImageSide, false},
        {10, 16385, kMaxImageSide, false},
        {2000000, 2000000, kMaxImageSide, false},
        {7, 5, 6, false},   // a small limit refuses the real size too
        {7, 5, 7, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = withClaimedSize(good, c.w, c.h);
        if (c.ok) {
            EXPECT_NO_THROW(decodePng(bytes.data(), bytes.size(), c.limit));
            continue;
        }
        try {
            decodePng(bytes.data(), bytes.size(), c.limit);
            ADD_FAILURE() << c.w << "x" << c.h << " decoded";
        } catch (const ImageError& e) {
            std::string msg = e.what();
            // The word "limit" shows that the size check refused the file, and not a later failure
            // such as image data too short for the claimed size.
            EXPECT_TRUE(msg.find("limit") != std::string::npos) << msg;
        }
    }
}

TEST(Png, MutatedFilesNeverCrash) {
    std::vector<std::vector<uint8_t>> seeds = {samplePng()};
    {
        // Five 2-bit pixels need 10 bits, so each of the 4 rows takes 2 bytes. 0x1B holds the
        // indices 0, 1, 2, 3, so every palette entry is used.
        RawPng r{5, 4, PNG_COLOR_TYPE_PALETTE, 2, true, {}};
        r.rows.assign(4 * 2, 0x1B);
        r.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
        r.trnsAlpha = {0, 128};
        seeds.push_back(writeRaw(r));
    }
    // A fixed seed repeats the same edits on every run, so a failing round can be reproduced.
    std::mt19937 rng(1234567);
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = seeds[round % seeds.size()];
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
            case 0: bytes[at] = uint8_t(rng()); break;
            case 1: bytes[at] ^= uint8_t(1u << (rng() % 8)); break;
            // At least one byte is kept, because the next edit takes a remainder by bytes.size()
            // and zero would be undefined.
            case 2: bytes.resize(std::max<std::size_t>(at, 1)); break;
            }
        }
        try {
            DecodedImage img = decodePng(bytes.data(), bytes.size());
            // Some edited files still decode, and then the pixel count must match the reported
            // size. An exception of another type escapes the catch and fails the test.
            ASSERT_EQ(img.argb.size(), std::size_t(img.width) * img.height);
        } catch (const ImageError&) {
            ++refused;
        }
    }
    // Guards against a run in which no edit did damage and the error path was never taken.
    EXPECT_GT(refused, 0);
}

TEST(Png, MissingFileNamesThePath) {
    std::string error;
    EXPECT_EQ(BitmapData::fromFile("/nonexistent/dir/x.png", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos) << error;
}

// Reading such a device never reaches an end, so the file type has to be checked before the
// contents are read. The link itself has a harmless .png name, and the message must quote that
// name and not the device.
TEST(Png, LinksToEndlessDevicesAreRefusedAtOnce) {
    testsupport::TempDir dir{"kelvor-png"};
    const std::string link = dir / "device.png";
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        // create_symlink fails if the name exists, so the link of the previous round goes first;
        // removing an absent one is no error.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(device, link);
        std::string error;
        EXPECT_EQ(BitmapData::fromFile(link, &error), nullptr) << device;
        EXPECT_NE(error.find("\"" + link + "\": is not a regular file"), std::string::npos) << error;
    }
}

// A failed load must leave size and pixels as they were, while a good one replaces both: the same
// bitmap goes from 2 by 2 to 7 by 5.
TEST(Png, LoadPngKeepsOldPixelsOnFailure) {
    auto bmp = BitmapData::create(2, 2, true, 0xFF00FF00u);
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(bmp->loadPng(junk, sizeof junk));
    EXPECT_EQ(bmp->width(), 2);
    EXPECT_EQ(bmp->getPixel32(1, 1), 0xFF00FF00u);
    std::vector<uint8_t> good = samplePng();
    EXPECT_TRUE(bmp->loadPng(good.data(), good.size()));
    EXPECT_EQ(bmp->width(), 7);
    EXPECT_EQ(bmp->height(), 5);
}

TEST(Png, DirectoryIsRefusedWithItsName) {
    // tempPath creates the directory but not the file "x", so the parent path is a directory that
    // really exists.
    std::string dir = std::filesystem::path(tempPath("x")).parent_path().string();
    std::string error;
    EXPECT_EQ(BitmapData::fromFile(dir, &error), nullptr);
    EXPECT_NE(error.find(dir), std::string::npos) << error;
}
