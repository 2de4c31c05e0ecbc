/*
 * Turns drawing functions into sprite sheets with an XML listing, or into single images.
 * animation() and stackedPiece() only queue frames; write() draws each on a surface of its own,
 * trims it to its inked box, gives it a place on a shelf, then paints the sheet and lists the
 * frames from those same places. The sheet and its listing therefore belong together and are
 * written by one call. image() takes the short way, with no trimming or packing.
 */
#include "tools/art/Atlas.h"

#include "platform/image/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace art {

namespace {

// Works character by character into a new string, so the ampersands it inserts are not escaped
// again. The results stand inside double quotes, which is why that quote is escaped and the
// apostrophe is not.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Cairo keeps premultiplied pixels; PNG wants them straight. Fast compression: these are
// remade on every change of the generators.
void writePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x], a = p >> 24;
            // Clear and opaque pixels need no division, and alpha 0 must not reach it.
            if (a == 0 || a == 255) {
                argb[static_cast<size_t>(y) * w + x] = a ? p : 0;
                continue;
            }
            // Divides the alpha out with rounding: a stored 64 at alpha 128 becomes (16320 + 64) /
            // 128 = 128. The minimum keeps a channel from spilling into its neighbour.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            argb[static_cast<size_t>(y) * w + x] =
                (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
    }
    try {
        platform::savePngFile(path.string(), argb.data(), w, h, true, 1);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot write \"" + path.string() + "\": " + e.what());
    }
}

}  // namespace

void Atlas::animation(const std::string& prefix, int count, int w, int h, FrameFn fn, int listedH) {
    for (int i = 0; i < count; ++i) {
        char index[16];
        std::snprintf(index, sizeof index, "%04d", i);
        // A listed height outside 1 to h - 1 falls back to h: with h 60, a listedH of 40 is kept,
        // while 0 or 75 gives 60.
        frames_.push_back({prefix + index, w, h, i, fn, listedH > 0 && listedH < h ? listedH : h});
    }
}

void Atlas::stackedPiece(const std::string& prefix, int w, int h, FrameFn fn) {
    animation(prefix, 1, w, h, std::move(fn));
    // animation() was called with a count of 1, so the last entry is the piece just added.
    frames_.back().stacked = true;
}

namespace {

// A drawn frame cut down to the rectangle its pixels cover.
struct Trimmed {
    std::string name;
    int w, h;             // the frame as listed (drawn: w by at least h)
    int left, top;        // where the kept part starts in it
    // Owned by hand: repeatEdgeRows() may replace it, and Atlas::write() destroys it once it is
    // painted on the sheet.
    cairo_surface_t* kept;
    int keptW, keptH;
    int x = 0, y = 0;     // place in the sheet
    int margin = 0;       // rows repeated above and below the kept part in the sheet
};

// The kept part with its top and bottom rows repeated once outside it.
void repeatEdgeRows(Trimmed& t) {
    cairo_surface_t* grown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.keptW, t.keptH + 2);
    cairo_t* cr = cairo_create(grown);
    // SOURCE copies pixels with their alpha instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Each pair is a row of the kept part and its target row. With 10 kept rows, row 0 goes to 0
    // and row 9 to 11; the body then fills rows 1 to 10.
    for (const auto& [from, to] : {std::pair{0, 0}, std::pair{t.keptH - 1, t.keptH + 1}}) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, to, t.keptW, 1);
        cairo_clip(cr);
        cairo_set_source_surface(cr, t.kept, 0, to - from);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_set_source_surface(cr, t.kept, 0, 1);
    cairo_rectangle(cr, 0, 1, t.keptW, t.keptH);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(t.kept);
    t.kept = grown;
    // keptH still counts only the real rows; the margin tells the packer about the extra ones.
    t.margin = 1;
}

Trimmed drawTrimmed(const std::string& name, int w, int h, int index, const FrameFn& fn) {
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(full);
    fn(cr, index);
    cairo_destroy(cr);
    cairo_surface_flush(full);
    const unsigned char* data = cairo_image_surface_get_data(full);
    const int stride = cairo_image_surface_get_stride(full);
    // The box starts inside out, so the first inked pixel sets all four sides, and x1 stays -1
    // when nothing is inked. Any alpha above 0 counts, which keeps soft edges whole.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // an empty frame keeps one pixel
    // In a 100 x 80 frame inked over columns 10 to 29 and rows 5 to 44, left is 10, top is 5 and
    // the kept part is 20 x 40.
    Trimmed t{name, w, h, x0, y0, nullptr, x1 - x0 + 1, y1 - y0 + 1};
    t.kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.keptW, t.keptH);
    cairo_t* copy = cairo_create(t.kept);
    cairo_set_source_surface(copy, full, -x0, -y0);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_paint(copy);
    cairo_destroy(copy);
    cairo_surface_destroy(full);
    return t;
}

}  // namespace

void Atlas::write(const std::filesystem::path& path) const {
    constexpr int pad = 2;
    std::vector<Trimmed> frames;
    double area = 0;
    int widest = 0;
    for (const Frame& f : frames_) {
        frames.push_back(drawTrimmed(f.name, f.w, f.h, f.index, f.fn));
        // The listed height replaces the drawn one only after trimming, so ink below it is still
        // kept.
        frames.back().h = f.listedH;
        if (f.stacked) repeatEdgeRows(frames.back());
        area += double(frames.back().keptW + pad) * (frames.back().keptH + pad);
        widest = std::max(widest, frames.back().keptW + pad);
    }
    // Aims at a roughly square sheet: an area of 250000 gives a width of about 550. It is never
    // less than the widest frame, so each frame fits on a shelf.
    const int sheetWidth = std::max(widest, static_cast<int>(std::ceil(std::sqrt(area) * 1.1)));
    // Shelves in the order given: frames of one animation stay together.
    int x = 0, y = 0, shelf = 0;
    for (Trimmed& f : frames) {
        // Counts the repeated rows too, or the next shelf would overlap them.
        const int rows = f.keptH + 2 * f.margin;
        if (x + f.keptW + pad > sheetWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        f.x = x;
        f.y = y;
        x += f.keptW + pad;
        shelf = std::max(shelf, rows + pad);
    }
    const int sheetHeight = y + shelf;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetWidth, sheetHeight);
    cairo_t* cr = cairo_create(sheet);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"" +
                      xmlEscape(path.filename().string()) + ".png\">\n";
    for (Trimmed& f : frames) {
        cairo_set_source_surface(cr, f.kept, f.x, f.y);
        cairo_paint(cr);
        cairo_surface_destroy(f.kept);
        auto n = [](int v) { return std::to_string(v); };
        // y skips the margin, so the repeated rows stay outside the listed rectangle. frameX and
        // frameY are negative offsets: a part kept from column 10 is listed with -10, which lets
        // the game put it back in its place in the full frame.
        xml += "\t<SubTexture name=\"" + xmlEscape(f.name) + "\" x=\"" + n(f.x) + "\" y=\"" + n(f.y + f.margin) + "\" width=\"" +
               n(f.keptW) + "\" height=\"" + n(f.keptH) + "\" frameX=\"" + n(-f.left) + "\" frameY=\"" + n(-f.top) +
               "\" frameWidth=\"" + n(f.w) + "\" frameHeight=\"" + n(f.h) + "\"/>\n";
    }
    cairo_destroy(cr);
    xml += "</TextureAtlas>\n";
    std::filesystem::path png = path;
    // Appending keeps a dot that is part of the name, where replacing the extension would cut it
    // off.
    png += ".png";
    writePng(sheet, png);
    cairo_surface_destroy(sheet);
    std::filesystem::path xmlPath = path;
    xmlPath += ".xml";
    std::ofstream out(xmlPath, std::ios::binary);
    // A file that did not open makes the insertion fail as well, so this one test covers both
    // cases.
    if (!(out << xml)) throw std::runtime_error("cannot write \"" + xmlPath.string() + "\"");
}

void image(const std::filesystem::path& path, int w, int h, const std::function<void(cairo_t*)>& fn) {
    // A new ARGB surface starts fully transparent, so whatever fn leaves undrawn stays clear in
    // the PNG.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    fn(cr);
    cairo_destroy(cr);
    std::filesystem::path png = path;
    png += ".png";
    writePng(s, png);
    cairo_surface_destroy(s);
}

}  // namespace art
