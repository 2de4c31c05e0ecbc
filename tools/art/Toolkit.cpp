// The widget toolkit's own images under engine/engine-ui/img/: button, tab, panel and box skins,
// check boxes, radio buttons, steppers' signs, arrows, the tooltip's arrow and the cursor's finger.
//
// Skins are cut by nine-slice grids the toolkit hands them (x1, y1, x2, y2): every bevel and
// outline stays inside the grid's border slices, so a skin stretched to any size keeps its edges
// and only flat face is repeated.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Draw.h"

#include <cmath>
#include <string>

namespace art {

// Named, for the unity build: the other generators have helpers of the same names.
namespace toolkit_skins {

const Rgb kLine = hex(0x1E2028);
const Rgb kFace = hex(0xB9BDC7), kFaceLit = hex(0xD8DCE4), kFaceDark = hex(0x8E929C);
const Rgb kBevelHi = hex(0xF5F7FB), kBevelLo = hex(0x6C707A);
// The tab menus' page and tabs: dark enough under the toolkit's white, outlined labels.
// chrome_flat and the front tab share a face, so the chosen tab opens into its page.
const Rgb kPanel = hex(0x676C77), kPanelLit = hex(0x9499A4);
const Rgb kTabBack = hex(0x474B54), kTabBackLit = hex(0x5E626C);
const Rgb kWhite = hex(0xFFFFFF);
const Rgb kSelect = hex(0x3C78C8), kSelectEdge = hex(0x2A5A9C);

// Whole-pixel rectangles: the skins are pixel art, so their edges are never blended.
void block(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// A rectangle with its corner pixels clipped away by `cut` (0, 1 or 2 pixels on each axis).
void clipped(cairo_t* cr, double x, double y, double w, double h, int cut, Rgb c) {
    if (cut <= 0) {
        block(cr, x, y, w, h, c);
        return;
    }
    block(cr, x + cut, y, w - 2 * cut, h, c);
    block(cr, x, y + cut, w, h - 2 * cut, c);
    if (cut > 1) {
        block(cr, x + 1, y + 1, w - 2, h - 2, c);
    }
}

// A bevelled face of w x h at (x, y): outline `line` pixels wide, bevel `bevel` pixels, raised
// (light top-left) or sunken (light bottom-right), corners clipped by `cut`.
void bevelled(cairo_t* cr, double x, double y, double w, double h, int line, int bevel, int cut, Rgb face,
              bool sunken) {
    const Rgb hi = sunken ? kBevelLo : kBevelHi, lo = sunken ? kBevelHi : kBevelLo;
    clipped(cr, x, y, w, h, cut, kLine);
    const double ix = x + line, iy = y + line, iw = w - 2 * line, ih = h - 2 * line;
    const int innerCut = cut > line ? cut - line : 0;
    clipped(cr, ix, iy, iw, ih, innerCut, lo);
    clipped(cr, ix, iy, iw - bevel, ih - bevel, innerCut, hi);
    block(cr, ix + bevel, iy + bevel, iw - 2 * bevel, ih - 2 * bevel, face);
}

// Button frames of S x S stacked top to bottom: normal, highlight, pressed, then for a toggle
// button the toggled three, all sunken.
void buttonSheet(const std::filesystem::path& path, int frames, int line, int bevel, int cut) {
    constexpr int S = 18;
    image(path, S, S * frames, [=](cairo_t* cr) {
        for (int f = 0; f < frames; ++f) {
            const bool lit = f % 3 == 1;
            const bool sunken = f % 3 == 2 || f >= 3;
            bevelled(cr, 0, f * S, S, S, line, bevel, cut, lit ? kFaceLit : kFace, sunken);
        }
    });
}

// A tab of 18 x 18 with rounded top corners. The front one has no line at its foot and the
// panel's face, so the chosen tab runs into the page below it; the back ones are closed and darker.
void tab(const std::filesystem::path& path, bool front) {
    image(path, 18, 18, [front](cairo_t* cr) {
        roundedRect(cr, 0, 0, 18, 22, 4);
        setColor(cr, kLine);
        cairo_fill(cr);
        roundedRect(cr, 1, 1, 16, 22, 3);
        setColor(cr, front ? kPanelLit : kTabBackLit);
        cairo_fill(cr);
        roundedRect(cr, 2, 2, 14, 22, 2);
        setColor(cr, front ? kPanel : kTabBack);
        cairo_fill(cr);
        if (!front) block(cr, 0, 17, 18, 1, kLine);
    });
}

// Panels of 11 x 11 for the nine-slice sprite's own grid (4, 4, 7, 7).
void chrome(const std::filesystem::path& path, Rgb face, int bevel, bool sunken) {
    image(path, 11, 11, [=](cairo_t* cr) {
        if (bevel > 0) bevelled(cr, 0, 0, 11, 11, 1, bevel, 0, face, sunken);
        else {
            block(cr, 0, 0, 11, 11, kLine);
            block(cr, 1, 1, 9, 9, face);
        }
    });
}

// A triangle pointing `dir` (0 right, 1 down, 2 left, 3 up) filling a square of `side` at (x, y)
// with `margin` pixels free around it.
void triangle(cairo_t* cr, double x, double y, double side, double margin, int dir, Rgb c) {
    const double a = margin, b = side - margin, m = side / 2;
    cairo_save(cr);
    cairo_translate(cr, x + m, y + m);
    cairo_rotate(cr, dir * M_PI / 2);
    cairo_translate(cr, -m, -m);
    // Pointing right: a flat back at a, the tip at b.
    polygon(cr, {{a + (b - a) * 0.15, a}, {b - (b - a) * 0.1, m}, {a + (b - a) * 0.15, b}});
    setColor(cr, c);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Small bevelled buttons of 16 x 16 with an arrow, three frames stacked: up, over, down.
void arrowButton(const std::filesystem::path& path, int dir) {
    constexpr int S = 16;
    image(path, S, S * 3, [dir](cairo_t* cr) {
        for (int f = 0; f < 3; ++f) {
            bevelled(cr, 0, f * S, S, S, 1, 1, 1, f == 1 ? kFaceLit : kFace, f == 2);
            // Pressed, the arrow sinks by a pixel with the face.
            const double sink = f == 2 ? 1 : 0;
            triangle(cr, sink, f * S + sink, S, 4, dir, kLine);
        }
    });
}

void checkAndRadio(const std::filesystem::path& img) {
    image(img / "check_box", 16, 16, [](cairo_t* cr) {
        clipped(cr, 0, 0, 16, 16, 1, kLine);
        block(cr, 1, 1, 14, 14, kWhite);
        block(cr, 1, 1, 14, 1, kFace);  // a shade under the top edge: the box reads as hollow
        block(cr, 1, 1, 1, 14, kFace);
    });
    image(img / "check_mark", 16, 16, [](cairo_t* cr) {
        cairo_move_to(cr, 3.5, 8.5);
        cairo_line_to(cr, 6.5, 11.5);
        cairo_line_to(cr, 12.5, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.6);
        setColor(cr, kLine);
        cairo_stroke(cr);
    });
    image(img / "radio", 16, 16, [](cairo_t* cr) {
        cairo_arc(cr, 8, 8, 7.5, 0, 2 * M_PI);
        setColor(cr, kLine);
        cairo_fill(cr);
        cairo_arc(cr, 8, 8, 6.5, 0, 2 * M_PI);
        setColor(cr, kFace);
        cairo_fill(cr);
        cairo_arc(cr, 8.5, 8.5, 6, 0, 2 * M_PI);
        setColor(cr, kWhite);
        cairo_fill(cr);
    });
    image(img / "radio_dot", 16, 16, [](cairo_t* cr) {
        cairo_arc(cr, 8, 8, 3.5, 0, 2 * M_PI);
        setColor(cr, kLine);
        cairo_fill(cr);
    });
}

// The steppers' signs: bars two pixels thick across an 8 x 8 square.
void sign(const std::filesystem::path& path, bool plus) {
    image(path, 8, 8, [plus](cairo_t* cr) {
        block(cr, 1, 3, 6, 2, kLine);
        if (plus) block(cr, 3, 1, 2, 6, kLine);
    });
}

// The cursor's finger, pointing right at the widget it stands beside.
void finger(const std::filesystem::path& path, int side) {
    image(path, side, side, [side](cairo_t* cr) {
        const double s = side / 20.0;
        cairo_scale(cr, s, s);
        // A fist at the left, the index finger stretched out to the right.
        roundedRect(cr, 1.5, 6, 9, 12, 3);
        roundedRect(cr, 6, 7, 12.5, 4, 2);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        fillOverOutline(cr, kWhite, 1.2, kLine);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1);
        line(cr, 4, 11.5, 10, 11.5);
        line(cr, 4, 14.5, 10, 14.5);
        cairo_stroke(cr);
    });
}

}  // namespace toolkit_skins

void makeToolkit(const std::filesystem::path& assets) {
    using namespace toolkit_skins;
    const std::filesystem::path img = assets / "engine" / "engine-ui" / "img";
    std::filesystem::create_directories(img);
    // Plain and toggle buttons, grid 6, 6, 11, 11: outline and bevels within six pixels of an edge.
    buttonSheet(img / "button", 3, 1, 2, 2);
    buttonSheet(img / "button_toggle", 6, 1, 2, 2);
    // The thin button's grid is 2, 2, 15, 15: a line and a one-pixel bevel.
    buttonSheet(img / "button_thin", 3, 1, 1, 1);
    tab(img / "tab", true);
    tab(img / "tab_back", false);
    chrome(img / "chrome", kFace, 1, false);
    chrome(img / "chrome_light", kFaceLit, 1, false);
    chrome(img / "chrome_inset", kFaceDark, 1, true);
    chrome(img / "chrome_flat", kPanel, 0, false);
    // Lists and drop-down boxes, grid 1, 1, 14, 14: a one-pixel line round a white field.
    image(img / "box", 15, 15, [](cairo_t* cr) {
        block(cr, 0, 0, 15, 15, kLine);
        block(cr, 1, 1, 13, 13, kWhite);
    });
    // Drop-down rows, grid 1, 1, 3, 3: the chosen row, and a clear one for the others.
    image(img / "hilight", 4, 4, [](cairo_t* cr) {
        block(cr, 0, 0, 4, 4, kSelectEdge);
        block(cr, 1, 1, 2, 2, kSelect);
    });
    image(img / "invis", 4, 4, [](cairo_t*) {});
    image(img / "swatch", 16, 16, [](cairo_t* cr) {
        block(cr, 0, 0, 16, 16, kLine);
        block(cr, 1, 1, 14, 14, kWhite);
    });
    image(img / "dropdown_mark", 10, 10, [](cairo_t* cr) { triangle(cr, 0, 0, 10, 1, 1, kLine); });
    sign(img / "plus_mark", true);
    sign(img / "minus_mark", false);
    checkAndRadio(img);
    arrowButton(img / "button_arrow_right", 0);
    arrowButton(img / "button_arrow_down", 1);
    arrowButton(img / "button_arrow_left", 2);
    arrowButton(img / "button_arrow_up", 3);
    // Four 15 x 15 frames: right, down, left, up; white, so the tooltip tints it to its colours.
    image(img / "tooltip_arrow", 60, 15, [](cairo_t* cr) {
        for (int f = 0; f < 4; ++f) triangle(cr, f * 15, 0, 15, 2, f, kWhite);
    });
    finger(img / "finger_small", 12);
    finger(img / "finger_big", 20);
}

}  // namespace art
