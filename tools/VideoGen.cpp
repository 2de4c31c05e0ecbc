// videogen: renders the story week's opening cutscene with Cairo, gives it a synthesised
// soundtrack, and encodes both as one Ogg file (Theora video, Vorbis sound).
//
//   videogen OUT
//
// The game asks for cutscenes by a ".mp4" name; the media player finds the streams by their
// content, so the file keeps that name and holds the Ogg streams.
#include "tools/art/Draw.h"
#include "tools/art/Figures.h"
#include "tools/synth/Synth.h"

#include "tests/support/OggWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Renders a five-second picture and its sound and interleaves them into one file. Each of the 120
// frames is drawn on a shared Cairo surface, converted to Y'CbCr planes and handed to the Theora
// encoder, whose packets become Ogg pages in a Muxer. The sound is then synthesised, encoded to
// Vorbis in memory, and its pages join the same Muxer, which sorts them all and writes the file
// last. Picture and sound both take their length from kFrames. Theora needs frame sides that are
// multiples of 16, so the 360 picture rows sit in a frame of 368.
constexpr int kWidth = 640, kHeight = 360, kFrameHeight = 368, kFps = 24, kFrames = 5 * kFps;

[[noreturn]] void fail(const std::string& m) { throw std::runtime_error(m); }

// Smoothstep: the clamp makes it 0 before a movement starts and 1 after it ends, so callers can
// pass times outside the range. For example, ease(0.25) is 0.0625 * 2.5, about 0.16.
double ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// One frame of the scene at time t seconds, drawn on a 1280 x 720 stage scaled by half.
void scene(cairo_t* cr, double t) {
    using namespace art;
    cairo_save(cr);
    cairo_scale(cr, 0.5, 0.5);
    verticalGradient(cr, 0, 0, 1280, 720, hex(0x120826), hex(0x3A1848));
    double lights = ease(t / 1.0);
    // Drifts from x 900 to x 700 between 0.5 and 2.5 seconds, following the opponent's walk to the
    // left.
    glow(cr, 900 - 200 * ease((t - 0.5) / 2), 420, 380, hex(0xFFF0C0), 0.35 * lights);
    glow(cr, 330, 420, 360, hex(0x60E0FF), 0.3 * ease((t - 2.4) / 0.6));
    stageFloor(cr, 1280, 600, 120);
    // The opponent walks in from the right and turns to sing.
    Style brass = styleFor("brass");
    brass.facesLeft = true;
    // The walk takes x from 1400, beyond the 1280 wide stage, to 880 at 2.2 seconds.
    double walk = ease(t / 2.2);
    // The idle phase runs from 0 to 1 twice a second, the same half-second beat as the drums in
    // soundtrack(). The sine then swings the singing strength between 0.8 and 1.
    Pose bp = t < 2.2 ? idlePose(std::fmod(t * 2, 1.0)) : singPose(brass, "LEFT", 0.9 + 0.1 * std::sin(t * 9));
    cairo_save(cr);
    cairo_translate(cr, 1400 - 520 * walk, 660);
    cairo_scale(cr, 0.8, 0.8);
    drawFigure(cr, brass, bp, 0, 0);
    cairo_restore(cr);
    // The player jumps in on the left.
    if (t > 2.4) {
        Style bf = styleFor("bf");
        bf.facesLeft = false;
        double in = ease((t - 2.4) / 0.5);
        Pose pp = t < 3.6 ? heyPose(std::fmod((t - 2.4) * 2, 1.0)) : singPose(bf, "RIGHT", 1);
        // The lift falls from 120 at 2.4 seconds to 0 at 2.9, which puts the feet on the floor.
        pp.lift = 120 * (1 - in);
        cairo_save(cr);
        cairo_translate(cr, 330, 660);
        drawFigure(cr, bf, pp, 0, 0);
        cairo_restore(cr);
    }
    double titleIn = ease((t - 3.6) / 0.6);
    if (titleIn > 0) {
        // Both lines are drawn opaque into a group and faded as one picture; fading each drawing
        // call by itself would let the outlines show through the letters.
        cairo_push_group(cr);
        text(cr, "BEST FRIENDS", "DejaVu Sans Bold 90", 640, 160, hex(0xFFE04A), 10, hex(0xC0206A));
        text(cr, "WEEK 1", "DejaVu Sans Bold 44", 640, 260, {1, 1, 1}, 5);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, titleIn);
    }
    // Black at t = 0, clear from 0.5 to 4.6 seconds, then darkening again. The last frame, at 119
    // / 24 = 4.96 seconds, is about 97 percent black.
    double fade = std::max(ease(1 - t / 0.5), ease((t - 4.6) / 0.4));
    cairo_rectangle(cr, 0, 0, 1280, 720);
    cairo_set_source_rgba(cr, 0, 0, 0, fade);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The pages of both streams, written in the order a player reads them: the two first pages,
// the other header pages, then the rest by time.
class Muxer {
public:
    // Copies the page's bytes, because an ogg_page only points into libogg's buffers, which later
    // calls reuse. Header pages are known by their granule position of 0, and the current page
    // count records the order of arrival.
    void add(const ogg_page& page, double time) {
        Page p{time, ogg_page_bos(&page) != 0, ogg_page_granulepos(&page) == 0, pages_.size(), {}};
        p.bytes.assign(page.header, page.header + page.header_len);
        p.bytes.insert(p.bytes.end(), page.body, page.body + page.body_len);
        pages_.push_back(std::move(p));
    }
    // Takes the pages of a whole Ogg Vorbis file.
    void addVorbis(const std::vector<uint8_t>& file, int rate) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole file goes into the sync buffer at once, so the loop below can take out page
        // after page without feeding in more data.
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
        std::copy(file.begin(), file.end(), buffer);
        ogg_sync_wrote(&sync, static_cast<long>(file.size()));
        ogg_page page;
        double last = 0;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            // A Vorbis granule position counts samples, so 64000 at a rate of 32000 means 2
            // seconds. A page with no positive position keeps the time of the one before.
            if (ogg_page_granulepos(&page) > 0) last = ogg_page_granulepos(&page) / double(rate);
            add(page, last);
        }
        ogg_sync_clear(&sync);
    }
    void write(const std::string& path) {
        // The ranks put first pages before the remaining headers and those before the data, since
        // a player must see every stream's start and set up its decoders before any data arrives.
        auto rank = [](const Page& p) { return p.first ? 0 : p.header ? 1 : 2; };
        std::stable_sort(pages_.begin(), pages_.end(), [&](const Page& a, const Page& b) {
            if (rank(a) != rank(b)) return rank(a) < rank(b);
            // Headers keep their order of arrival and data pages go by time. The sort is stable,
            // so pages of equal time stay as they were added, which keeps each stream's own pages
            // in sequence.
            return rank(a) == 2 ? a.time < b.time : a.order < b.order;
        });
        std::vector<uint8_t> bytes;
        for (const Page& p : pages_) bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
        if (!testsupport::writeBytes(path, bytes)) fail("cannot write \"" + path + "\"");
    }

private:
    struct Page {
        double time;
        bool first, header;
        size_t order;
        std::vector<uint8_t> bytes;
    };
    std::vector<Page> pages_;
};

// Drums on the beat while the opponent walks in, a chord when the player lands, a rising
// fanfare under the title.
std::vector<double> soundtrack(int rate) {
    // 32000 * 120 / 24 gives 160000 samples, the five seconds of the picture.
    std::vector<double> mix(static_cast<size_t>(rate * kFrames / kFps), 0.0);
    std::mt19937 rng(5);
    // Adds one note to the mix, so notes may overlap. The envelope rises over 5 ms, holds for
    // `length` seconds and falls to silence over another 0.1: a drum of 0.12 is at half volume
    // 0.17 seconds after its start. Samples past the end of the mix are dropped.
    auto tone = [&](double start, double length, double freq, synth::Wave wave, double volume) {
        size_t s = static_cast<size_t>(start * rate), n = static_cast<size_t>((length + 0.1) * rate);
        for (size_t i = 0; i < n && s + i < mix.size(); ++i) {
            double u = double(i) / rate, env = std::min(1.0, u / 0.005) * (u > length ? std::max(0.0, 1 - (u - length) / 0.1) : 1.0);
            mix[s + i] += volume * env * synth::oscillator(wave, freq * u, rng);
        }
    };
    // Beats fall at 0.5, 1.0, 1.5 and 2.0 seconds, each with a short burst of noise a quarter of a
    // second later.
    for (double t = 0.5; t < 2.4; t += 0.5) {
        tone(t, 0.12, 55, synth::Wave::Sine, 0.8);
        tone(t + 0.25, 0.03, 0, synth::Wave::Noise, 0.3);
    }
    for (const char* n : {"C4", "E4", "G4"}) tone(2.4, 1.0, synth::noteFrequency(n), synth::Wave::Triangle, 0.25);
    const char* fanfare[] = {"G4", "C5", "E5", "G5", "C6"};
    // The notes start 0.12 seconds apart from 3.6. The last starts at 4.08, is held for 0.8 and
    // has faded by 4.98, just inside the five seconds.
    for (int i = 0; i < 5; ++i) tone(3.6 + i * 0.12, i == 4 ? 0.8 : 0.1, synth::noteFrequency(fanfare[i]), synth::Wave::Square, 0.18);
    return mix;
}

// Cairo's ARGB (premultiplied, opaque here) to 4:2:0 Y'CbCr planes.
void toYCbCr(const unsigned char* argb, int stride, std::vector<unsigned char>& y, std::vector<unsigned char>& cb,
             std::vector<unsigned char>& cr) {
    auto px = [&](int x, int yy, double& r, double& g, double& b) {
        // Shifts a frame row to its picture row and clamps it, so the 4 padding rows at each end
        // repeat the picture's edge: row 0 reads picture row 0, and row 367 reads row 359. A hard
        // edge there would cost bits and could bleed into the picture.
        yy = std::clamp(yy - (kFrameHeight - kHeight) / 2, 0, kHeight - 1);
        // Cairo stores each pixel as a native 32-bit word, so on a little-endian machine the bytes
        // run blue, green, red.
        const unsigned char* p = argb + yy * stride + x * 4;
        b = p[0];
        g = p[1];
        r = p[2];
    };
    for (int j = 0; j < kFrameHeight; ++j)
        for (int i = 0; i < kWidth; ++i) {
            double r, g, b;
            px(i, j, r, g, b);
            // Video range: black gives 16 and white 235.
            y[j * kWidth + i] = static_cast<unsigned char>(std::clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b, 0.0, 255.0));
        }
    for (int j = 0; j < kFrameHeight / 2; ++j)
        for (int i = 0; i < kWidth / 2; ++i) {
            double r = 0, g = 0, b = 0;
            // k walks the 2 x 2 block that shares one chroma sample, and the colour is averaged
            // over it.
            for (int k = 0; k < 4; ++k) {
                double rr, gg, bb;
                px(i * 2 + k % 2, j * 2 + k / 2, rr, gg, bb);
                r += rr / 4;
                g += gg / 4;
                b += bb / 4;
            }
            // The weights of each chroma formula add up to zero, so any grey gives 128.
            cb[j * (kWidth / 2) + i] = static_cast<unsigned char>(std::clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b, 0.0, 255.0));
            cr[j * (kWidth / 2) + i] = static_cast<unsigned char>(std::clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b, 0.0, 255.0));
        }
}

int run(const std::string& out) {
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    th_info info;
    th_info_init(&info);
    info.frame_width = kWidth;
    info.frame_height = kFrameHeight;
    info.pic_width = kWidth;
    info.pic_height = kHeight;
    info.pic_x = 0;
    // 4 rows, the same shift that toYCbCr() applies; the two must agree for the player to crop
    // exactly the padding.
    info.pic_y = (kFrameHeight - kHeight) / 2;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 40;
    info.fps_numerator = kFps;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    std::unique_ptr<th_enc_ctx, void (*)(th_enc_ctx*)> enc(th_encode_alloc(&info), th_encode_free);
    th_info_clear(&info);
    if (!enc) fail("the Theora encoder refused these settings");
    int speed = 0;
    // The highest speed level shortens the encoding at some cost in compression. If the query
    // fails, the encoder keeps its default.
    if (th_encode_ctl(enc.get(), TH_ENCCTL_GET_SPLEVEL_MAX, &speed, sizeof speed) == 0)
        th_encode_ctl(enc.get(), TH_ENCCTL_SET_SPLEVEL, &speed, sizeof speed);

    Muxer mux;
    double lastTime = 0;  // a page that ends no frame keeps the time before it
    // Moves finished pages from the stream to the muxer. Without flush, libogg holds packets back
    // until a page is reasonably full; with it, whatever is left comes out too.
    auto pages = [&](ogg_stream_state& os, bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            // A Theora granule position packs a key frame number and an offset from it, so the
            // encoder has to turn it into seconds.
            if (ogg_page_granulepos(&page) > 0) lastTime = th_granule_time(enc.get(), ogg_page_granulepos(&page));
            mux.add(page, lastTime);
        }
    };
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b564c52);
    th_comment comment;
    th_comment_init(&comment);
    th_comment_add_tag(&comment, const_cast<char*>("TITLE"), const_cast<char*>("Best Friends"));
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(enc.get(), &comment, &packet) > 0) {
        ogg_stream_packetin(&os, &packet);
        if (first) pages(os, true);  // the identification header stands on a page of its own
        first = false;
    }
    // Ends the header pages here, so that the first frame starts on a fresh page, as Theora in Ogg
    // requires.
    pages(os, true);
    th_comment_clear(&comment);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    // The chroma planes have half the width and half the height, a quarter of the samples: 320 x
    // 184.
    std::vector<unsigned char> y(kWidth * kFrameHeight), cb(kWidth * kFrameHeight / 4), cr(kWidth * kFrameHeight / 4);
    for (int f = 0; f < kFrames; ++f) {
        cairo_t* c = cairo_create(surface);
        scene(c, f / double(kFps));
        cairo_destroy(c);
        // Cairo may hold back drawing, so the surface is flushed before its pixels are read.
        cairo_surface_flush(surface);
        toYCbCr(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), y, cb, cr);
        th_ycbcr_buffer planes = {{kWidth, kFrameHeight, kWidth, y.data()},
                                  {kWidth / 2, kFrameHeight / 2, kWidth / 2, cb.data()},
                                  {kWidth / 2, kFrameHeight / 2, kWidth / 2, cr.data()}};
        if (th_encode_ycbcr_in(enc.get(), planes) != 0) fail("the Theora encoder refused a frame");
        // The flag is true only for the last frame and makes the encoder mark its packet as the
        // end of the stream.
        while (th_encode_packetout(enc.get(), f == kFrames - 1, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            pages(os, false);
        }
    }
    pages(os, true);
    cairo_surface_destroy(surface);
    ogg_stream_clear(&os);

    constexpr int rate = 32000;
    std::vector<double> mix = soundtrack(rate);
    std::vector<float> samples(mix.begin(), mix.end());
    // Overlapping notes add up, so the sum is held within the range of full-scale samples.
    for (float& v : samples) v = std::clamp(v, -1.0f, 1.0f);
    std::vector<uint8_t> sound = testsupport::encodeOgg(samples, {1, rate, 0.1f, "Best Friends", "Kelvor"});
    if (sound.empty()) fail("the Vorbis encoder refused the soundtrack");
    // This must be the rate the soundtrack was made with, or the sound pages would be sorted in at
    // the wrong times.
    mux.addVorbis(sound, rate);
    mux.write(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: videogen OUT\n");
        return 1;
    }
    return synth::runTool("videogen", [&] { return run(argv[1]); });
}
