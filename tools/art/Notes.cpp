// Notes in the four lane colours, their hold pieces and ends, the grey receptors with their press
// and confirm poses, and the splash a well-timed hit leaves.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Draw.h"

#include <cmath>
#include <string>

namespace art {

namespace {

struct Lane {
    const char* colour;    // note prefix colour
    const char* endName;   // hold end prefix (the first one is spelt as the game reads it)
    const char* dir;       // receptor names
    const char* upper;
    double angle;          // arrow rotation from pointing up
    Rgb fill;
};

const Lane kLanes[4] = {
    {"purple", "pruple end hold", "left", "LEFT", -M_PI / 2, hex(0xB54CE6)},
    {"blue", "blue hold end", "down", "DOWN", M_PI, hex(0x2CC6F2)},
    {"green", "green hold end", "up", "UP", 0, hex(0x3AD95A)},
    {"red", "red hold end", "right", "RIGHT", M_PI / 2, hex(0xF03C55)},
};

constexpr int kNote = 160;

// A chunky arrow pointing up in a box of `size` centred on the origin.
void arrowPath(cairo_t* cr, double size) {
    const double s = size / 2;
    polygon(cr, {{0, -s * 0.86}, {s * 0.84, s * 0.02}, {s * 0.36, s * 0.02}, {s * 0.36, s * 0.84},
                 {-s * 0.36, s * 0.84}, {-s * 0.36, s * 0.02}, {-s * 0.84, s * 0.02}});
}

void arrow(cairo_t* cr, double cx, double cy, double size, double angle, Rgb fill, bool shine) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    arrowPath(cr, size);
    setColor(cr, kInk);
    cairo_set_line_width(cr, size * 0.14);
    cairo_stroke_preserve(cr);
    linearSource(cr, 0, -size / 2, 0, size / 2, fill.mix({1, 1, 1}, 0.35), 1, fill.scaled(0.7), 1);
    cairo_fill(cr);
    if (shine) {
        arrowPath(cr, size * 0.7);
        setColor(cr, {1, 1, 1}, 0.55);
        cairo_set_line_width(cr, size * 0.04);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void noteAtlas(const std::filesystem::path& images) {
    Atlas a;
    for (const Lane& l : kLanes) {
        a.animation(std::string(l.colour) + "0", 1, kNote, kNote, [l](cairo_t* cr, int) {
            arrow(cr, kNote / 2.0, kNote / 2.0, kNote * 0.86, l.angle, l.fill, true);
        });
    }
    // Hold pieces tile vertically; the end closes the trail with a rounded tip. The game stretches
    // a piece from its own height by stepCrochet / 100 x 1.05 x speed, while one step of the
    // trail is stepCrochet x 0.45 x speed pixels long: 45 / 1.05 = 42.9 rows just cover a step.
    // A piece is drawn to meet the next on the pixel grid whatever its height; 43 rows keep the
    // distance it is drawn stretched or shrunk by under a pixel.
    constexpr int kPieceRows = 43;
    for (const Lane& l : kLanes) {
        a.stackedPiece(std::string(l.colour) + " hold piece", 52, kPieceRows, [l](cairo_t* cr, int) {
            cairo_rectangle(cr, 8, 0, 36, kPieceRows);
            setColor(cr, kInk);
            cairo_fill(cr);
            cairo_rectangle(cr, 14, 0, 24, kPieceRows);
            setColor(cr, l.fill);
            cairo_fill(cr);
            cairo_rectangle(cr, 18, 0, 6, kPieceRows);
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_fill(cr);
        });
        a.stackedPiece(l.endName, 52, 64, [l](cairo_t* cr, int) {
            cairo_move_to(cr, 8, 0);
            cairo_line_to(cr, 8, 40);
            cairo_arc_negative(cr, 26, 40, 18, M_PI, 0);
            cairo_line_to(cr, 44, 0);
            cairo_close_path(cr);
            setColor(cr, kInk);
            cairo_fill(cr);
            cairo_move_to(cr, 14, 0);
            cairo_line_to(cr, 14, 40);
            cairo_arc_negative(cr, 26, 40, 12, M_PI, 0);
            cairo_line_to(cr, 38, 0);
            cairo_close_path(cr);
            setColor(cr, l.fill);
            cairo_fill(cr);
            // The pieces' highlight runs on into the end and stops short of its tip, rounded.
            cairo_rectangle(cr, 18, 0, 6, 42);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 21, 42, 3, 0, M_PI);
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_fill(cr);
        });
    }
    // Receptors: grey at rest, a darker squashed press, a bright confirm with a glow.
    for (const Lane& l : kLanes) {
        a.animation(std::string("arrow") + l.upper, 1, kNote, kNote, [l](cairo_t* cr, int) {
            arrow(cr, kNote / 2.0, kNote / 2.0, kNote * 0.86, l.angle, hex(0x8FA3B8), false);
        });
        a.animation(std::string(l.dir) + " press", 4, kNote, kNote, [l](cairo_t* cr, int f) {
            double k = 0.8 + 0.03 * f;
            arrow(cr, kNote / 2.0, kNote / 2.0, kNote * 0.86 * k, l.angle, l.fill.mix(hex(0x8FA3B8), 0.55), false);
        });
        constexpr int big = 230;
        a.animation(std::string(l.dir) + " confirm", 4, big, big, [l](cairo_t* cr, int f) {
            double k = f == 0 ? 1.08 : 1.0 - 0.01 * f;
            glow(cr, big / 2.0, big / 2.0, big * (0.5 - 0.03 * f), l.fill.mix({1, 1, 1}, 0.5), 0.8 - 0.12 * f);
            arrow(cr, big / 2.0, big / 2.0, kNote * 0.86 * k, l.angle, l.fill.mix({1, 1, 1}, 0.4 - 0.08 * f), true);
        });
    }
    a.write(images / "NOTE_assets");
}

void splashAtlas(const std::filesystem::path& images) {
    Atlas a;
    constexpr int size = 340;
    for (int variant = 1; variant <= 2; ++variant) {
        for (const Lane& l : kLanes) {
            a.animation(std::string("note splash ") + l.colour + " " + std::to_string(variant), 5, size, size,
                        [l, variant](cairo_t* cr, int f) {
                            double t = (f + 1) / 5.0, c = size / 2.0, fade = 1.0 - t * 0.8;
                            Rgb col = l.fill.mix({1, 1, 1}, 0.3);
                            int rays = variant == 1 ? 8 : 12;
                            for (int i = 0; i < rays; ++i) {
                                double ang = 2 * M_PI * i / rays + variant * 0.2;
                                double r0 = 40 + 90 * t, r1 = r0 + 50 * (1 - t) + 10;
                                cairo_move_to(cr, c + std::cos(ang) * r0, c + std::sin(ang) * r0);
                                cairo_line_to(cr, c + std::cos(ang) * r1, c + std::sin(ang) * r1);
                                setColor(cr, col, fade);
                                cairo_set_line_width(cr, (variant == 1 ? 18 : 10) * (1.2 - t));
                                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                                cairo_stroke(cr);
                            }
                            cairo_arc(cr, c, c, 30 + 100 * t, 0, 2 * M_PI);
                            setColor(cr, col, fade * 0.8);
                            cairo_set_line_width(cr, 12 * (1.1 - t));
                            cairo_stroke(cr);
                            glow(cr, c, c, 70 * (1.2 - t), {1, 1, 1}, 0.5 * fade);
                        });
        }
    }
    a.write(images / "noteSplashes");
}

}  // namespace

void makeNotes(const std::filesystem::path& assets) {
    noteAtlas(assets / "shared" / "images");
    splashAtlas(assets / "shared" / "images");
}

}  // namespace art
