/*
 * Turns cairo paths, Pango text and gradients into the outlined cartoon look. A caller lays a path
 * on the context first, then calls a fill or stroke helper, which colours the path and clears it.
 * Colour, line width, join and cap set along the way stay on the context, except in text(), which
 * saves and restores them. The text calls share makeLayout, which checks the font face before
 * anything is measured or drawn, and whose layout its caller releases.
 */
#include "tools/art/Draw.h"

#include "tools/fonts/Faces.h"

#include <algorithm>
#include <cmath>

namespace art {

const Rgb kInk = {0.08, 0.06, 0.12};

Rgb hex(std::uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The stroke is centred on the path's edge and goes on last, so half its width covers the fill: an
// outline of 8 shows 4 inside the shape and 4 outside.
void fillOutlined(cairo_t* cr, Rgb fill, double outline, Rgb lineColor) {
    setColor(cr, fill);
    if (outline <= 0) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    setColor(cr, lineColor);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Stroking first hides the inner half under the fill: an outline of 8 is stroked 16 wide and 8
// stay visible outside, so thin letters keep their full shape.
void fillOverOutline(cairo_t* cr, Rgb fill, double outline, Rgb lineColor) {
    if (outline > 0) {
        setColor(cr, lineColor);
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

void strokeOutlined(cairo_t* cr, Rgb color, double width, double outline) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (outline > 0) {
        setColor(cr, kInk);
        cairo_set_line_width(cr, width + 2 * outline);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs cross: a 100 x 20 box with r
    // 30 is cut to 10, which gives round ends.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo would join the first arc to the current point with a stray
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

PangoLayout* makeLayout(cairo_t* cr, const std::string& s, const std::string& font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, s.c_str(), -1);
    // The caller gets no pointer when this check throws, so the layout has to be released here.
    try {
        faces::requireLayoutFace(layout);
    } catch (...) {
        g_object_unref(layout);
        throw;
    }
    return layout;
}

double text(cairo_t* cr, const std::string& s, const std::string& font, double cx, double cy, Rgb fill,
            double outline, Rgb lineColor) {
    PangoLayout* layout = makeLayout(cr, s, font);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    cairo_save(cr);
    // Centres the inked box, not the line box: with cx 100, ink.x 2 and an ink width of 40 the
    // origin is 78 and the ink runs from 80 to 120.
    cairo_move_to(cr, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0);
    pango_cairo_layout_path(cr, layout);
    fillOverOutline(cr, fill, outline, lineColor);
    cairo_restore(cr);
    g_object_unref(layout);
    return ink.width;
}

void textSize(const std::string& s, const std::string& font, double& w, double& h) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = makeLayout(cr, s, font);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    w = ink.width;
    h = ink.height;
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

namespace {
void setTwoStops(cairo_t* cr, cairo_pattern_t* p, Rgb c0, double a0, Rgb c1, double a1) {
    cairo_pattern_add_color_stop_rgba(p, 0, c0.r, c0.g, c0.b, a0);
    cairo_pattern_add_color_stop_rgba(p, 1, c1.r, c1.g, c1.b, a1);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);  // the context keeps its own reference
}
}  // namespace

void linearSource(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c0, double a0, Rgb c1, double a1) {
    setTwoStops(cr, cairo_pattern_create_linear(x0, y0, x1, y1), c0, a0, c1, a1);
}

void radialSource(cairo_t* cr, double cx, double cy, double r0, double r1, Rgb c0, double a0, Rgb c1, double a1) {
    setTwoStops(cr, cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), c0, a0, c1, a1);
}

void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_rectangle(cr, x, y, w, h);
    linearSource(cr, 0, y, 0, y + h, top, 1, bottom, 1);
    cairo_fill(cr);
}

void glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha) {
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    // Both stops share one colour and just the opacity falls, so the rim fades out without a dark
    // ring.
    radialSource(cr, cx, cy, 0, radius, c, alpha, c, 0);
    cairo_fill(cr);
}

void stageFloor(cairo_t* cr, double width, double top, double height) {
    cairo_rectangle(cr, 0, top, width, height);
    setColor(cr, hex(0x3A2018));
    cairo_fill(cr);
    // The gold strip straddles the edge, 4 above and 6 below, so it has to be painted after the
    // boards.
    cairo_rectangle(cr, 0, top - 4, width, 10);
    setColor(cr, hex(0xF0C040));
    cairo_fill(cr);
}

}  // namespace art
