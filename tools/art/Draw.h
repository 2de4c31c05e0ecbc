#pragma once
// Drawing helpers shared by the image, atlas and video generators: colours, outlined shapes
// in the game's cartoon style (a dark outline under every fill), and text through Pango.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb mix(Rgb o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
    Rgb scaled(double k) const { return {r * k, g * k, b * k}; }
};
Rgb hex(std::uint32_t rgb);
extern const Rgb kInk;  // the outline colour

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
// Fills the current path, then outlines it; the path is consumed.
void fillOutlined(cairo_t* cr, Rgb fill, double outline, Rgb line = kInk);
// Outlines the current path with a stroke of twice `outline` under its fill (text); consumed.
void fillOverOutline(cairo_t* cr, Rgb fill, double outline, Rgb line = kInk);
// A closed path through the points.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points);
// Strokes the current path as a thick round-capped line with an outline; the path is consumed.
void strokeOutlined(cairo_t* cr, Rgb color, double width, double outline);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void line(cairo_t* cr, double x0, double y0, double x1, double y1);
// Text centred on (cx, cy) in the Pango font description `font`, filled and outlined.
// Returns the text's width.
double text(cairo_t* cr, const std::string& s, const std::string& font, double cx, double cy, Rgb fill,
            double outline = 0, Rgb line = kInk);
// A Pango layout of `s` in the font description `font` for drawing on cr (g_object_unref it).
// Throws when the font library would set it in any other face (see tools/fonts/Faces.h).
PangoLayout* makeLayout(cairo_t* cr, const std::string& s, const std::string& font);
// The inked size of a text in a Pango font description.
void textSize(const std::string& s, const std::string& font, double& w, double& h);
// Linear vertical gradient over a rectangle.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom);
// Gradients from one colour and opacity to another, set as the source for the next fill or paint.
void linearSource(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c0, double a0, Rgb c1, double a1);
void radialSource(cairo_t* cr, double cx, double cy, double r0, double r1, Rgb c0, double a0, Rgb c1, double a1);
// The stage floor seen from the front: boards below `top` with a gold edge.
void stageFloor(cairo_t* cr, double width, double top, double height);
// A soft radial glow.
void glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha);

}  // namespace art
