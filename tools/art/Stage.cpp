// The concert stage (back wall, floor, lights, curtains) and the play HUD: bars, countdown,
// judgement words, combo digits and the two screen overlays.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Draw.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace art {

namespace {

const std::string kDisplayFont = "DejaVu Sans Bold ";

void backWall(cairo_t* cr, int w, int h) {
    verticalGradient(cr, 0, 0, w, h, hex(0x1A1030), hex(0x3A1E48));
    // Brick rows.
    for (int row = 0; row * 40 < h; ++row) {
        for (int col = -1; col * 110 < w; ++col) {
            double x = col * 110 + (row % 2) * 55, y = row * 40;
            roundedRect(cr, x + 3, y + 3, 104, 34, 5);
            setColor(cr, hex(0x2C1A3C).mix(hex(0x40244E), ((row * 7 + col * 3) % 5) / 5.0));
            cairo_fill(cr);
        }
    }
    // Speaker stacks on both sides, standing on the floor line (the floor covers the wall
    // from `floorLine` down).
    const double floorLine = 800;
    for (int side = 0; side < 2; ++side) {
        double x = side ? w - 640 : 380;
        for (int i = 0; i < 3; ++i) {
            double y = floorLine + 20 - 230 * (i + 1);
            roundedRect(cr, x, y, 260, 220, 14);
            fillOutlined(cr, hex(0x1C1824), 8);
            cairo_arc(cr, x + 130, y + 110, 78, 0, 2 * M_PI);
            fillOutlined(cr, hex(0x2E2A3A), 6);
            cairo_arc(cr, x + 130, y + 110, 34, 0, 2 * M_PI);
            fillOutlined(cr, hex(0x141018), 5);
        }
    }
    // The neon sign.
    const double cx = w / 2.0, cy = 300;
    roundedRect(cr, cx - 470, cy - 150, 940, 300, 40);
    fillOutlined(cr, hex(0x120A1C), 10);
    glow(cr, cx, cy, 520, hex(0xFF40B0), 0.25);
    text(cr, "KELVOR", kDisplayFont + "190", cx, cy, hex(0xFFE0F4), 14, hex(0xFF3AA8));
    for (int i = 0; i < 9; ++i) {
        double x = cx - 440 + i * 110;
        cairo_arc(cr, x, cy + 130, 12, 0, 2 * M_PI);
        fillOutlined(cr, i % 2 ? hex(0x40F0E0) : hex(0xFFD040), 4);
    }
}

void floorBoards(cairo_t* cr, int w, int h) {
    verticalGradient(cr, 0, 0, w, h, hex(0x6A3C28), hex(0x3A2018));
    cairo_set_line_width(cr, 4);
    setColor(cr, hex(0x2A140C));
    for (int i = 0; i <= 24; ++i) {  // boards run toward the back
        double xb = w / 2.0 + (i - 12) * 200.0, xt = w / 2.0 + (i - 12) * 120.0;
        line(cr, xt, 0, xb, h);
    }
    cairo_stroke(cr);
    for (double y : {60.0, 150.0, 270.0}) {
        line(cr, 0, y, w, y);
    }
    setColor(cr, hex(0x2A140C), 0.6);
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, 0, w, 18);
    setColor(cr, hex(0xF0C040));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 18, w, 8);
    setColor(cr, kInk);
    cairo_fill(cr);
}

void stageLight(cairo_t* cr, int w, int h) {
    polygon(cr, {{w / 2.0 - 40, 110}, {w / 2.0 + 40, 110}, {w - 10.0, double(h)}, {10, double(h)}});
    linearSource(cr, 0, 110, 0, h, {1, 0.95, 0.8}, 0.45, {1, 0.95, 0.8}, 0);
    cairo_fill(cr);
    line(cr, w / 2.0, 0, w / 2.0, 40);
    strokeOutlined(cr, hex(0x505060), 8, 3);
    roundedRect(cr, w / 2.0 - 60, 36, 120, 80, 18);
    fillOutlined(cr, hex(0x2A2A36), 6);
    cairo_arc(cr, w / 2.0, 112, 34, 0, M_PI);
    fillOutlined(cr, hex(0xFFF4C0), 5);
}

void curtains(cairo_t* cr, int w, int h) {
    auto drape = [&](double x0, double x1, double bottom, bool left) {
        // From the outer edge across the top, then down the inner edge, which is tied back.
        double inner = left ? x1 : x0, outer = left ? x0 : x1;
        cairo_move_to(cr, outer, 0);
        cairo_line_to(cr, inner, 0);
        cairo_curve_to(cr, inner + (left ? -120 : 120), bottom * 0.5, inner + (left ? -40 : 40), bottom * 0.8,
                       inner + (left ? -170 : 170), bottom);
        cairo_line_to(cr, outer, bottom);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
        for (int i = 0; i <= 8; ++i) {
            Rgb c = (i % 2) ? hex(0x8A1020) : hex(0xC8283A);
            cairo_pattern_add_color_stop_rgb(p, i / 8.0, c.r, c.g, c.b);
        }
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
    };
    drape(0, 520, h, true);
    drape(w - 520, w, h, false);
    // Valance across the top with a gold fringe.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w, 170);
    for (int i = 20; i >= 0; --i) cairo_curve_to(cr, w * (i + 0.66) / 21.0, 240, w * (i + 0.33) / 21.0, 240, w * i / 21.0, 170);
    cairo_close_path(cr);
    fillOutlined(cr, hex(0xA01828), 8);
    cairo_rectangle(cr, 0, 150, w, 16);
    fillOutlined(cr, hex(0xF0C040), 4);
}

void bar(const std::filesystem::path& path, int w, int h) {
    image(path, w, h, [w, h](cairo_t* cr) {
        roundedRect(cr, 1, 1, w - 2, h - 2, 4);
        fillOutlined(cr, hex(0x202028), 2, hex(0x000000));
        roundedRect(cr, 4, 4, w - 8, h - 8, 2);
        setColor(cr, hex(0x404050));
        cairo_fill(cr);
    });
}

// A word picture at least w wide, wider when the word needs it (`pad` more than its ink).
void word(const std::filesystem::path& path, int w, int h, const std::string& s, Rgb fill, Rgb rim, double size,
          int pad = 40) {
    double tw = 0, th = 0;
    textSize(s, kDisplayFont + std::to_string(static_cast<int>(size)), tw, th);
    w = std::max(w, static_cast<int>(tw) + pad);
    image(path, w, h, [&](cairo_t* cr) {
        text(cr, s, kDisplayFont + std::to_string(static_cast<int>(size)), w / 2.0 + 5, h / 2.0 + 6, kInk, 10, kInk);
        text(cr, s, kDisplayFont + std::to_string(static_cast<int>(size)), w / 2.0, h / 2.0, fill, 9, rim);
    });
}

}  // namespace

void makeStage(const std::filesystem::path& assets) {
    const std::filesystem::path images = assets / "shared" / "images";
    // The stage's layout is fixed: the wall at (-600, -200) and the floor at (-650, 600) move at
    // 0.9 of the camera, the curtains at (-500, -300) at 1.3. Sized so that every camera focus of
    // the songs (on either singer, the girlfriend or the song's start) sees wall and floor to the
    // view's edges, and one curtain at each side.
    // The floor hides the wall from about its row 780 down (the floor's top edge, scaled 1.1
    // about its centre, sits at y 579): the wall stops a little below that, so the rasteriser
    // never shades wall that the opaque floor then covers.
    image(images / "stageback", 2500, 840, [](cairo_t* cr) { backWall(cr, 2500, 1300); });
    image(images / "stagefront", 2400, 420, [](cairo_t* cr) { floorBoards(cr, 2400, 420); });
    image(images / "stage_light", 280, 560, [](cairo_t* cr) { stageLight(cr, 280, 560); });
    image(images / "stagecurtains", 2900, 1500, [](cairo_t* cr) { curtains(cr, 2900, 1500); });

    bar(images / "healthBar", 601, 19);
    bar(images / "timeBar", 400, 19);
    word(images / "ready", 620, 240, "READY?", hex(0xFFE050), hex(0xC03070), 130);
    word(images / "set", 520, 240, "SET", hex(0x60F0FF), hex(0x3040C0), 140);
    word(images / "go", 460, 260, "GO!", hex(0x70FF70), hex(0x208040), 170);
    word(images / "sick", 420, 160, "SICK!!", hex(0x70F0FF), hex(0x9030D0), 90);
    word(images / "good", 400, 160, "GOOD", hex(0x80FF80), hex(0x208040), 90);
    word(images / "bad", 340, 160, "BAD", hex(0xFFB060), hex(0xA04010), 90);
    word(images / "shit", 340, 160, "OOF", hex(0xC0A0A0), hex(0x503030), 90);
    word(images / "combo", 360, 140, "COMBO", hex(0xFFE050), hex(0xC03070), 70);
    // Combo digits stand 43 pixels apart at half size: each picture is under 86 wide, rim and
    // shadow included.
    for (int d = 0; d <= 9; ++d)
        word(images / ("num" + std::to_string(d)), 74, 120, std::to_string(d), {1, 1, 1}, hex(0x3040C0), 60, 26);

    image(images / "red_bruh", 1280, 720, [](cairo_t* cr) {
        radialSource(cr, 640, 360, 250, 780, {1, 0, 0}, 0, {0.9, 0, 0.05}, 0.85);
        cairo_paint(cr);
    });
    image(images / "mic_warning_at_start_of_song", 1280, 720, [](cairo_t* cr) {
        roundedRect(cr, 390, 250, 500, 220, 30);
        fillOutlined(cr, hex(0x201830), 8, hex(0xFFD040));
        roundedRect(cr, 430, 290, 60, 100, 30);  // a microphone
        fillOutlined(cr, hex(0x9090A8), 6);
        line(cr, 460, 390, 460, 430);
        strokeOutlined(cr, hex(0x505060), 10, 3);
        text(cr, "GET READY", kDisplayFont + "40", 680, 320, {1, 1, 1}, 4);
        text(cr, "the song starts", kDisplayFont + "26", 680, 380, hex(0xFFD040), 3);
    });
}

}  // namespace art
