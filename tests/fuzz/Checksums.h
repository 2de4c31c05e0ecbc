// Rewrites the checksums of PNG chunks and Ogg pages in place, so that mutated input reaches the
// decoder instead of stopping at the first checksum test. Pieces that run past the end are left
// as they are (the decoder must refuse those anyway).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

namespace detail {

inline uint32_t readBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void writeBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// PNG: the zlib CRC-32 (reflected, 0xEDB88320).
inline uint32_t pngCrc(const uint8_t* p, std::size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Ogg: CRC-32 with polynomial 0x04C11DB7, not reflected, no initial or final inversion.
inline uint32_t oggCrc(const uint8_t* p, std::size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0;
    for (std::size_t i = 0; i < n; ++i) c = (c << 8) ^ table[((c >> 24) ^ p[i]) & 0xFF];
    return c;
}

}  // namespace detail

// Every whole chunk after the signature gets the CRC of its type and data.
inline void repairPngChecksums(std::vector<uint8_t>& png) {
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const std::size_t length = detail::readBe32(&png[pos]);
        if (length > png.size() - pos - 12) break;
        detail::writeBe32(&png[pos + 8 + length], detail::pngCrc(&png[pos + 4], 4 + length));
        pos += 12 + length;
    }
}

// Every whole page (found at "OggS", as a reader resynchronises) gets its checksum.
inline void repairOggChecksums(std::vector<uint8_t>& ogg) {
    constexpr std::size_t kHeader = 27;
    std::size_t pos = 0;
    while (pos + kHeader <= ogg.size()) {
        if (std::memcmp(&ogg[pos], "OggS", 4) != 0) {
            ++pos;
            continue;
        }
        const std::size_t segments = ogg[pos + 26];
        if (pos + kHeader + segments > ogg.size()) break;
        std::size_t length = kHeader + segments;
        for (std::size_t i = 0; i < segments; ++i) length += ogg[pos + kHeader + i];
        if (length > ogg.size() - pos) {
            ++pos;
            continue;
        }
        std::memset(&ogg[pos + 22], 0, 4);
        const uint32_t crc = detail::oggCrc(&ogg[pos], length);
        for (int i = 0; i < 4; ++i) ogg[pos + 22 + i] = uint8_t(crc >> (8 * i));  // little-endian
        pos += length;
    }
}

}  // namespace fuzz
