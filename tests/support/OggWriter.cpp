/*
 * Turns float samples into a complete Ogg Vorbis stream in memory, and makes the tones to feed it.
 * Samples go through the Vorbis encoder into packets, the packets into an Ogg stream, and each
 * finished page onto one byte vector. That vector can then have its last page altered in place or
 * be written to disk.
 */
#include "tests/support/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace testsupport {

namespace {

// Copies at once, because a page from libogg only points into the stream's own buffers, which
// later stream calls reuse.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> encodeOgg(const std::vector<float>& interleaved, const OggOptions& o) {
    std::vector<uint8_t> out;
    if (o.channels < 1) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, o.quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    if (!o.title.empty()) vorbis_comment_add_tag(&vc, "TITLE", o.title.c_str());
    if (!o.artist.empty()) vorbis_comment_add_tag(&vc, "ARTIST", o.artist.c_str());

    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b56);  // fixed serial: the same input gives the same bytes

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing closes the header pages here, so that audio starts on a fresh page as Vorbis in Ogg
    // requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) appendPage(out, page);

    const long frames = static_cast<long>(interleaved.size() / o.channels);
    const long block = 1024;
    long done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0 and signals the end of
        // input.
        long n = std::min(block, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < o.channels; ++c)
                    buf[c][i] = interleaved[(done + i) * o.channels + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);  // end of input
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Once the input has ended, packets still buffered go out as a short page, and the loop
        // stops even if no page carried the end flag.
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) {
                appendPage(out, page);
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    // The block and encoder state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<float> sineWave(double frequency, double seconds, int rate, int channels,
                            float amplitude, float rightScale) {
    long frames = std::lround(seconds * rate);
    std::vector<float> out(static_cast<size_t>(frames * channels));
    const double step = 2.0 * 3.14159265358979323846 * frequency / rate;
    for (long i = 0; i < frames; ++i) {
        float v = amplitude * static_cast<float>(std::sin(step * i));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = c == 1 ? v * rightScale : v;
    }
    return out;
}

// Finds the last page by its capture pattern; a buffer without one is left unchanged.
void setLastGranule(std::vector<uint8_t>& ogg, int64_t granule) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i + 27 <= ogg.size(); ++i)
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) last = i;
    if (last == std::string::npos) return;
    // The position is eight little-endian bytes from offset 6: 258 is stored as 2, 1, then six
    // zeros.
    for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = uint8_t(uint64_t(granule) >> (8 * i));
    ogg_page page;
    page.header = &ogg[last];
    // The header is 27 fixed bytes plus one per segment, with the segment count in byte 26.
    page.header_len = 27 + ogg[last + 26];
    page.body = &ogg[last] + page.header_len;
    page.body_len = static_cast<long>(ogg.size() - last) - page.header_len;
    ogg_page_checksum_set(&page);
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the close must succeed too, since buffered
    // bytes may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testsupport
