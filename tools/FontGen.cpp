// fontgen IN FACE OUT [FAMILY XSCALE TEXT EMS]: checks that the font file IN is the face FACE (a
// font description such as "Inconsolata Medium"), then copies it to OUT; or, given FAMILY and
// XSCALE, writes a TrueType font of IN's outlines narrowed by XSCALE under the family name FAMILY
// (so it never stands in for the font it came from), and checks that TEXT is EMS em wide in it.
//
// The HUD's lettering needs a monospace narrower than any packaged one: the song line is centred
// on x 115 and must keep clear of the screen's edge when the HUD zooms on the beat. The outlines
// are read through FreeType in font units, each cubic piece becomes two quadratic ones, and the
// font carries no hinting: the game draws it smoothed at sizes from 16 to 32 px.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "tools/fonts/Faces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fontgen: %s\n", what.c_str());
    std::exit(1);
}

struct Bytes {
    std::vector<uint8_t> b;
    void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(int v) { u8(v >> 8), u8(v); }
    void u32(uint32_t v) { u16(static_cast<int>(v >> 16)), u16(static_cast<int>(v & 0xFFFF)); }
    void pad4() { while (b.size() % 4) u8(0); }
};

struct Pt {
    double x, y;
    bool on;
};
using Contour = std::vector<Pt>;

struct Glyph {
    std::vector<Contour> contours;
    int advance = 0;
};

struct Collect {
    std::vector<Contour>* out;
    double sx;
    Pt last{};
};

Pt scaled(const FT_Vector* v, double sx, bool on) { return {v->x * sx, static_cast<double>(v->y), on}; }

int moveTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collect*>(user);
    c->out->push_back({});
    c->last = scaled(to, c->sx, true);
    c->out->back().push_back(c->last);
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collect*>(user);
    c->last = scaled(to, c->sx, true);
    c->out->back().push_back(c->last);
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* c = static_cast<Collect*>(user);
    c->out->back().push_back(scaled(control, c->sx, false));
    c->last = scaled(to, c->sx, true);
    c->out->back().push_back(c->last);
    return 0;
}
// A cubic as two quadratics, split at its middle; each half's control point is where its end
// tangents meet, which at these sizes is within a hundredth of a pixel.
int cubicTo(const FT_Vector* c1v, const FT_Vector* c2v, const FT_Vector* tov, void* user) {
    auto* c = static_cast<Collect*>(user);
    const Pt p0 = c->last, p1 = scaled(c1v, c->sx, false), p2 = scaled(c2v, c->sx, false), p3 = scaled(tov, c->sx, true);
    auto mid = [](Pt a, Pt b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2, false}; };
    const Pt a = mid(p0, p1), b = mid(p1, p2), d = mid(p2, p3), e = mid(a, b), f = mid(b, d), m = mid(e, f);
    auto control = [](Pt q0, Pt q1, Pt q2, Pt q3) {
        return Pt{(3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4, false};
    };
    Contour& out = c->out->back();
    out.push_back(control(p0, a, e, m));
    out.push_back({m.x, m.y, true});
    out.push_back(control(m, f, d, p3));
    out.push_back(p3);
    c->last = p3;
    return 0;
}

void table(std::map<std::string, Bytes>& tables, const std::string& tag, Bytes bytes) { tables[tag] = std::move(bytes); }

uint32_t checksum(const std::vector<uint8_t>& data) {
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? data[i + k] : 0);
        sum += word;
    }
    return sum;
}

void utf16(Bytes& out, const std::string& ascii) {
    for (char ch : ascii) out.u16(static_cast<unsigned char>(ch));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 8) fail("usage: fontgen IN FACE OUT [FAMILY XSCALE TEXT EMS]");
    const std::string in = argv[1], out = argv[3];
    try {
        faces::requireFileFace(in, argv[2]);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (argc == 4) {
        std::ifstream from(in, std::ios::binary);
        std::ofstream to(out, std::ios::binary);
        to << from.rdbuf();
        if (!from || !to) fail("cannot copy " + in + " to " + out);
        return 0;
    }
    const std::string family = argv[4], text = argv[6];
    const double sx = std::atof(argv[5]), ems = std::atof(argv[7]);
    if (!(sx > 0.3 && sx <= 1)) fail("XSCALE must lie in (0.3, 1]");

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, in.c_str(), 0, &face)) fail("cannot read " + in);
    const int upem = face->units_per_EM;

    // Glyph 0 is the missing-glyph box; the rest follow the character map in code order.
    std::vector<Glyph> glyphs(1);
    std::vector<std::pair<uint32_t, int>> cmap;
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    auto load = [&](FT_UInt index, Glyph& g) {
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
        g.advance = static_cast<int>(std::lround(face->glyph->metrics.horiAdvance * sx));
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
        Collect c{&g.contours, sx};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &c);
        return true;
    };
    load(0, glyphs[0]);
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        if (code > 0xFFFD) break;
        Glyph g;
        if (!load(index, g)) continue;
        cmap.emplace_back(static_cast<uint32_t>(code), static_cast<int>(glyphs.size()));
        glyphs.push_back(std::move(g));
    }
    if (cmap.empty()) fail("no characters");

    // The screens were laid out for this width of TEXT: another font, or another make of this
    // one, would move their lines out of the places given them.
    double width = 0;
    for (unsigned char ch : text) {
        auto at = std::find_if(cmap.begin(), cmap.end(), [ch](const auto& c) { return c.first == ch; });
        if (at == cmap.end()) fail("\"" + text + "\" has a character that " + in + " lacks");
        width += glyphs[at->second].advance / double(upem);
    }
    if (std::abs(width - ems) > ems / 100)
        fail("\"" + text + "\" is " + std::to_string(width) + " em wide in the font made from " + in + ", and the screens " +
             "were laid out for " + std::to_string(ems) + " em: that font is not the one they were measured with");

    // glyf and loca. The outline's closing point repeats its first; TrueType closes by itself.
    Bytes glyf, loca;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxPoints = 0, maxContours = 0, advanceMax = 0, minLsb = 1 << 20,
        minRsb = 1 << 20, maxExtent = 0;
    bool any = false;
    std::vector<int> lsbs;
    for (Glyph& g : glyphs) {
        loca.u32(static_cast<uint32_t>(glyf.b.size()));
        advanceMax = std::max(advanceMax, g.advance);
        std::vector<Contour> cs;
        for (Contour& c : g.contours) {
            if (c.size() > 1 && std::lround(c.front().x) == std::lround(c.back().x) &&
                std::lround(c.front().y) == std::lround(c.back().y) && c.back().on)
                c.pop_back();
            if (c.size() >= 2) cs.push_back(c);
        }
        if (cs.empty()) {
            lsbs.push_back(0);
            continue;
        }
        int gx0 = 1 << 20, gy0 = 1 << 20, gx1 = -(1 << 20), gy1 = -(1 << 20), points = 0;
        for (Contour& c : cs) {
            // CFF outlines run counter-clockwise, TrueType ones clockwise: the same ink either way
            // under the non-zero rule, but rasterisers that test the direction expect the latter.
            std::reverse(c.begin() + 1, c.end());
            for (const Pt& p : c) {
                const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
                gx0 = std::min(gx0, x), gy0 = std::min(gy0, y), gx1 = std::max(gx1, x), gy1 = std::max(gy1, y);
            }
            points += static_cast<int>(c.size());
        }
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, static_cast<int>(cs.size()));
        if (!any) xMin = gx0, yMin = gy0, xMax = gx1, yMax = gy1, any = true;
        xMin = std::min(xMin, gx0), yMin = std::min(yMin, gy0), xMax = std::max(xMax, gx1), yMax = std::max(yMax, gy1);
        minLsb = std::min(minLsb, gx0);
        minRsb = std::min(minRsb, g.advance - gx1);
        maxExtent = std::max(maxExtent, gx1);
        lsbs.push_back(gx0);
        glyf.u16(static_cast<int>(cs.size()));
        glyf.u16(gx0), glyf.u16(gy0), glyf.u16(gx1), glyf.u16(gy1);
        int end = -1;
        for (const Contour& c : cs) glyf.u16(end += static_cast<int>(c.size()));
        glyf.u16(0);  // no instructions
        for (const Contour& c : cs)
            for (const Pt& p : c) glyf.u8(p.on ? 1 : 0);
        int prev = 0;
        for (const Contour& c : cs)
            for (const Pt& p : c) {
                const int x = static_cast<int>(std::lround(p.x));
                glyf.u16(x - prev), prev = x;
            }
        prev = 0;
        for (const Contour& c : cs)
            for (const Pt& p : c) {
                const int y = static_cast<int>(std::lround(p.y));
                glyf.u16(y - prev), prev = y;
            }
        glyf.pad4();
    }
    loca.u32(static_cast<uint32_t>(glyf.b.size()));
    if (minLsb == 1 << 20) minLsb = minRsb = 0;

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const int ascender = face->ascender, descender = face->descender, lineGap = face->height - ascender + descender;
    const int n = static_cast<int>(glyphs.size());
    std::map<std::string, Bytes> tables;

    Bytes head;
    head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
    head.u16(0x000B), head.u16(upem);
    for (int i = 0; i < 4; ++i) head.u32(0);  // created, modified
    head.u16(xMin), head.u16(yMin), head.u16(xMax), head.u16(yMax);
    head.u16(0), head.u16(8), head.u16(2), head.u16(1), head.u16(0);
    table(tables, "head", head);

    Bytes hhea;
    hhea.u32(0x00010000), hhea.u16(ascender), hhea.u16(descender), hhea.u16(std::max(0, lineGap));
    hhea.u16(advanceMax), hhea.u16(minLsb), hhea.u16(minRsb), hhea.u16(maxExtent);
    hhea.u16(1), hhea.u16(0), hhea.u16(0);
    for (int i = 0; i < 5; ++i) hhea.u16(0);
    hhea.u16(n);
    table(tables, "hhea", hhea);

    Bytes maxp;
    maxp.u32(0x00010000), maxp.u16(n), maxp.u16(maxPoints), maxp.u16(maxContours), maxp.u16(0), maxp.u16(0);
    maxp.u16(2);
    for (int i = 0; i < 8; ++i) maxp.u16(0);
    table(tables, "maxp", maxp);

    Bytes hmtx;
    long advanceSum = 0;
    for (int i = 0; i < n; ++i) hmtx.u16(glyphs[i].advance), hmtx.u16(lsbs[i]), advanceSum += glyphs[i].advance;
    table(tables, "hmtx", hmtx);

    Bytes os;
    os.u16(4), os.u16(static_cast<int>(advanceSum / n)), os.u16(os2 ? os2->usWeightClass : 400), os.u16(5), os.u16(0);
    for (int i = 0; i < 10; ++i) os.u16(0);  // sub- and superscripts, strikeout
    os.u16(0);                               // family class
    for (int i = 0; i < 10; ++i) os.u8(i == 3 ? 9 : 0);  // PANOSE: monospaced
    for (int i = 0; i < 4; ++i) os.u32(i == 0 ? 1u : 0u);  // Basic Latin
    os.u8('K'), os.u8('L'), os.u8('V'), os.u8('R');
    os.u16(0x0040), os.u16(static_cast<int>(cmap.front().first)), os.u16(static_cast<int>(cmap.back().first));
    os.u16(ascender), os.u16(descender), os.u16(std::max(0, lineGap));
    os.u16(os2 ? os2->usWinAscent : ascender), os.u16(os2 ? os2->usWinDescent : -descender);
    os.u32(1), os.u32(0);
    os.u16(os2 ? os2->sxHeight : 0), os.u16(os2 ? os2->sCapHeight : 0), os.u16(0), os.u16(' '), os.u16(1);
    table(tables, "OS/2", os);

    // cmap: one format 4 table, a segment per run of codes whose glyphs follow each other.
    struct Seg {
        uint32_t start, end;
        int delta;
    };
    std::vector<Seg> segs;
    for (const auto& [code, gid] : cmap) {
        const int delta = gid - static_cast<int>(code);
        if (!segs.empty() && segs.back().end + 1 == code && segs.back().delta == delta) segs.back().end = code;
        else segs.push_back({code, code, delta});
    }
    segs.push_back({0xFFFF, 0xFFFF, 1});
    Bytes sub;
    const int segX2 = static_cast<int>(segs.size()) * 2;
    int searchRange = 2, selector = 0;
    while (searchRange * 2 <= segX2) searchRange *= 2, ++selector;
    sub.u16(4), sub.u16(16 + segX2 * 4), sub.u16(0), sub.u16(segX2), sub.u16(searchRange), sub.u16(selector),
        sub.u16(segX2 - searchRange);
    for (const Seg& s : segs) sub.u16(static_cast<int>(s.end));
    sub.u16(0);
    for (const Seg& s : segs) sub.u16(static_cast<int>(s.start));
    for (const Seg& s : segs) sub.u16(s.delta & 0xFFFF);
    for (size_t i = 0; i < segs.size(); ++i) sub.u16(0);
    Bytes cm;
    cm.u16(0), cm.u16(1), cm.u16(3), cm.u16(1), cm.u32(12);
    cm.b.insert(cm.b.end(), sub.b.begin(), sub.b.end());
    table(tables, "cmap", cm);

    Bytes name;
    const std::string names[] = {family, "Regular", family + " Regular 1.0", family + " Regular", family};
    const int ids[] = {1, 2, 3, 4, 6};
    name.u16(0), name.u16(5), name.u16(6 + 5 * 12);
    int offset = 0;
    for (int i = 0; i < 5; ++i) {
        name.u16(3), name.u16(1), name.u16(0x409), name.u16(ids[i]);
        name.u16(static_cast<int>(names[i].size() * 2)), name.u16(offset);
        offset += static_cast<int>(names[i].size() * 2);
    }
    for (const std::string& s : names) utf16(name, s);
    table(tables, "name", name);

    Bytes post;
    post.u32(0x00030000), post.u32(0), post.u16(face->underline_position), post.u16(face->underline_thickness);
    post.u32(1);  // fixed pitch
    for (int i = 0; i < 4; ++i) post.u32(0);
    table(tables, "post", post);
    table(tables, "glyf", glyf);
    table(tables, "loca", loca);

    // The file: offset table, directory in tag order, tables on 4-byte bounds.
    Bytes file;
    const int count = static_cast<int>(tables.size());
    int range = 1, entry = 0;
    while (range * 2 <= count) range *= 2, ++entry;
    file.u32(0x00010000), file.u16(count), file.u16(range * 16), file.u16(entry), file.u16(count * 16 - range * 16);
    uint32_t at = 12 + 16 * static_cast<uint32_t>(count);
    size_t headAt = 0;
    for (auto& [tag, t] : tables) {
        std::string padded = tag;
        padded.resize(4, ' ');
        for (char ch : padded) file.u8(ch);
        file.u32(checksum(t.b)), file.u32(at), file.u32(static_cast<uint32_t>(t.b.size()));
        if (tag == "head") headAt = at;
        at += static_cast<uint32_t>((t.b.size() + 3) / 4 * 4);
    }
    for (auto& [tag, t] : tables) {
        file.b.insert(file.b.end(), t.b.begin(), t.b.end());
        file.pad4();
    }
    const uint32_t adjust = 0xB1B0AFBAu - checksum(file.b);
    for (int k = 0; k < 4; ++k) file.b[headAt + 8 + k] = static_cast<uint8_t>(adjust >> (24 - 8 * k));

    std::ofstream written(out, std::ios::binary);
    written.write(reinterpret_cast<const char*>(file.b.data()), static_cast<std::streamsize>(file.b.size()));
    if (!written) fail("cannot write " + out);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
