/*
 * Paints, measures and hit-tests a list of vector drawing commands with Cairo. Replay turns the
 * commands into finished fills, strokes and triangle meshes and hands them in painting order to a
 * Sink, so the same geometry serves every purpose: one sink estimates the area to redraw, one
 * paints, one tests a point and one measures. Painting runs the list twice, first to size a
 * temporary surface and then to draw on it, and blends the result into the target bitmap. Gradient
 * and bitmap styles are borrowed from the command list, which has to outlive the replay.
 */
#include "platform/display/CairoRaster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/display/BitmapData.h"
#include "platform/display/PixelOps.h"

namespace platform {

namespace {

// Gradients are laid out on a square centred on the origin, so they run from -kHalfSquare to
// +kHalfSquare before the style's matrix places them on the shape.
constexpr double kHalfSquare = kGradientSquare / 2.0;
constexpr double kArc = 0.5522847498307936;  // cubic control distance for a quarter circle

// A plain function, because std::isfinite is overloaded and could not be passed by name to
// std::all_of.
bool finite(double v) { return std::isfinite(v); }

// A path in local coordinates, kept apart from Cairo so bounds and hit tests share it.
struct PathOp {
    // The kind decides how much of p is used: Move and Line read one x, y pair, Cubic reads two
    // control points and then the end point, and Close reads nothing.
    enum Kind : uint8_t { Move, Line, Cubic, Close } kind;
    double p[6];
};

// The start and last points let Replay tell whether an outline ended where it began. Replay also
// clears the open flag directly, without adding a Close, to make the next segment begin a new
// subpath.
struct ShapePath {
    std::vector<PathOp> ops;
    bool open = false;  // a subpath has started and not been closed
    double startX = 0, startY = 0, lastX = 0, lastY = 0;

    bool empty() const { return ops.empty(); }
    // The start and last points keep stale values here. They are read only while open is set, and
    // moveTo, which sets it, overwrites all four.
    void clear() { ops.clear(); open = false; }
    void moveTo(double x, double y) {
        ops.push_back({PathOp::Move, {x, y}});
        open = true;
        startX = lastX = x;
        startY = lastY = y;
    }
    void lineTo(double x, double y) {
        ops.push_back({PathOp::Line, {x, y}});
        lastX = x;
        lastY = y;
    }
    void cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
        ops.push_back({PathOp::Cubic, {x1, y1, x2, y2, x, y}});
        lastX = x;
        lastY = y;
    }
    // Does nothing without an open subpath. The last point returns to the start, as Cairo's
    // current point does after a close.
    void close() {
        if (!open) return;
        ops.push_back({PathOp::Close, {}});
        open = false;
        lastX = startX;
        lastY = startY;
    }
};

// The pointers are borrowed from the command being replayed. Replay sets kind to Gradient or
// Bitmap only when the matching pointer (and for Bitmap the image inside it) is not null, so sinks
// dereference them unchecked.
struct FillStyle {
    enum Kind { None, Solid, Gradient, Bitmap, Shader } kind = None;
    uint32_t color = 0;
    double alpha = 1.0;
    const GradientStyle* gradient = nullptr;
    const BitmapStyle* bitmap = nullptr;
};

// Receives the drawing the commands describe, in painting order.
struct Sink {
    virtual ~Sink() = default;
    // The path and style are working state of Replay that is cleared or changed after the call, so
    // a sink must copy whatever it wants to keep.
    virtual void fill(const ShapePath& path, const FillStyle& style) = 0;
    virtual void stroke(const ShapePath& path, const LineStyle& style) = 0;
    virtual void triangles(const TriangleData& mesh, const FillStyle& style) = 0;
};

// Turns the command list into fills and strokes. Strokes made while a fill is open are painted
// after that fill, so outlines stay on top of their shape.
class Replay {
public:
    explicit Replay(Sink& sink) : sink_(sink) {}

    // A list may end without an EndFill. The last shape is then still only collected in the paths,
    // and the flush after the loop is what paints it.
    void run(const GraphicsCommandList& commands) {
        for (const GraphicsCommand& cmd : commands) step(cmd);
        flushFill();
        flushStrokes();
    }

private:
    // A path command with a non-finite coordinate is skipped whole and leaves the pen alone, so
    // the next segment continues from the last good point. Cases that change the fill flush first,
    // because the path collected so far belongs to the old fill.
    void step(const GraphicsCommand& c) {
        const double* v = c.v;
        switch (c.op) {
        case GraphicsOp::BeginFill:
            flushFill();
            fill_ = FillStyle{};
            fill_.kind = FillStyle::Solid;
            fill_.color = c.color & 0xFFFFFFu;
            // NaN compares false with both limits and would pass through std::clamp unchanged, so
            // a non-finite alpha is replaced by opaque beforehand.
            fill_.alpha = finite(c.alpha) ? std::clamp(c.alpha, 0.0, 1.0) : 1.0;
            break;
        case GraphicsOp::BeginGradientFill:
            flushFill();
            fill_ = FillStyle{};
            // With no gradient the kind stays None: the path that follows is collected, then
            // dropped unpainted at the next flush.
            if (c.gradient) {
                fill_.kind = FillStyle::Gradient;
                fill_.gradient = c.gradient.get();
            }
            break;
        case GraphicsOp::BeginBitmapFill:
            flushFill();
            fill_ = FillStyle{};
            if (c.bitmap && c.bitmap->bitmap) {
                fill_.kind = FillStyle::Bitmap;
                fill_.bitmap = c.bitmap.get();
            }
            break;
        case GraphicsOp::BeginShaderFill:
            flushFill();
            fill_ = FillStyle{};
            // The kind is recorded even though CairoSink paints nothing for it, so that bounds and
            // hit tests still count the shape.
            fill_.kind = FillStyle::Shader;
            break;
        case GraphicsOp::EndFill:
            flushFill();
            fill_ = FillStyle{};
            break;
        case GraphicsOp::LineStyle:
            // The outline drawn so far must be queued before line_ changes, or it would be painted
            // in the new style. Inside a fill it then waits in the queue so that it ends up on top
            // of the fill; without one it is painted right away.
            endStrokeRun();
            line_ = c.line;
            if (fill_.kind == FillStyle::None) flushStrokes();
            break;
        case GraphicsOp::MoveTo:
            if (!finite(v[0]) || !finite(v[1])) break;
            penX_ = v[0];
            penY_ = v[1];
            // Only the flags change here. The Move op is added by begin() once a segment follows,
            // so a run of moves with nothing drawn between them leaves no trace in the paths.
            fillPath_.open = false;
            strokePath_.open = false;
            break;
        case GraphicsOp::LineTo:
            if (!finite(v[0]) || !finite(v[1])) break;
            begin();
            fillPath_.lineTo(v[0], v[1]);
            if (line_.enabled()) strokePath_.lineTo(v[0], v[1]);
            setPen(v[0], v[1]);
            break;
        case GraphicsOp::CurveTo: {
            if (!std::all_of(v, v + 4, finite)) break;
            begin();
            // Quadratic as cubic: controls two thirds of the way towards the quadratic's control.
            double x1 = penX_ + (v[0] - penX_) * 2.0 / 3.0, y1 = penY_ + (v[1] - penY_) * 2.0 / 3.0;
            // With the pen at (0, 0), control (3, 0) and end (3, 3), the cubic's controls become
            // (2, 0) and (3, 1). The pen is the curve's start point, so setPen must come after
            // both paths have been extended.
            double x2 = v[2] + (v[0] - v[2]) * 2.0 / 3.0, y2 = v[3] + (v[1] - v[3]) * 2.0 / 3.0;
            fillPath_.cubicTo(x1, y1, x2, y2, v[2], v[3]);
            if (line_.enabled()) strokePath_.cubicTo(x1, y1, x2, y2, v[2], v[3]);
            setPen(v[2], v[3]);
            break;
        }
        case GraphicsOp::CubicCurveTo:
            if (!std::all_of(v, v + 6, finite)) break;
            begin();
            fillPath_.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            if (line_.enabled()) strokePath_.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            setPen(v[4], v[5]);
            break;
        case GraphicsOp::DrawRect:
            if (!std::all_of(v, v + 4, finite)) break;
            roundRect(v[0], v[1], v[2], v[3], 0, 0, 0, 0);
            break;
        case GraphicsOp::DrawRoundRect: {
            if (!std::all_of(v, v + 5, finite)) break;
            // The command gives the full width and height of the corner ellipse, hence the
            // halving. The height is left out of the check above because a non-finite one means
            // "same as the width": v[4] = 20 with v[5] = NaN gives rx = ry = 10.
            double rx = v[4] / 2.0, ry = finite(v[5]) ? v[5] / 2.0 : rx;
            roundRectElliptic(v[0], v[1], v[2], v[3], rx, ry);
            break;
        }
        case GraphicsOp::DrawRoundRectComplex:
            if (!std::all_of(v, v + 8, finite)) break;
            roundRect(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            break;
        case GraphicsOp::DrawCircle:
            if (!std::all_of(v, v + 3, finite)) break;
            ellipse(v[0], v[1], v[2], v[2]);
            break;
        case GraphicsOp::DrawEllipse:
            if (!std::all_of(v, v + 4, finite)) break;
            // The command gives a corner and a size, while ellipse() wants centre and radii: x =
            // 10 with width 40 becomes cx = 30 and rx = 20.
            ellipse(v[0] + v[2] / 2.0, v[1] + v[3] / 2.0, v[2] / 2.0, v[3] / 2.0);
            break;
        case GraphicsOp::DrawTriangles:
            if (!c.triangles) break;
            // Shapes collected before the mesh have to be painted beneath it. The fill style
            // itself stays in force, so path segments after the mesh go on using it.
            flushFill();
            if (fill_.kind != FillStyle::None) sink_.triangles(*c.triangles, fill_);
            if (line_.enabled()) strokeMesh(*c.triangles);
            break;
        case GraphicsOp::DrawQuads:
            break;
        }
    }

    void setPen(double x, double y) { penX_ = x; penY_ = y; }

    // Starts subpaths at the pen when a segment follows a moveTo or a finished shape.
    void begin() {
        // The two paths open independently. When a line style is switched on halfway through a
        // shape, the outline starts at the current pen while the fill keeps its earlier start.
        if (!fillPath_.open) fillPath_.moveTo(penX_, penY_);
        if (line_.enabled() && !strokePath_.open) strokePath_.moveTo(penX_, penY_);
    }

    // Adds one closed figure to the fill path and, with a line style set, to the stroke path, so
    // emit can run twice and must only touch the path it is given. Clearing open makes a following
    // segment start a new subpath at the pen and not extend the figure.
    template <typename Emit> void shape(Emit emit) {
        emit(fillPath_);
        fillPath_.open = false;
        if (line_.enabled()) {
            emit(strokePath_);
            strokePath_.open = false;
        }
    }

    // Four cubic quarter arcs, starting at the rightmost point and heading towards larger y. For
    // rx = 100 the control points lie about 55.2 from the axis. The pen is left at the starting
    // point, where a following lineTo begins.
    void ellipse(double cx, double cy, double rx, double ry) {
        shape([&](ShapePath& p) {
            double kx = rx * kArc, ky = ry * kArc;
            p.moveTo(cx + rx, cy);
            p.cubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
            p.cubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
            p.cubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
            p.cubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
            p.close();
        });
        setPen(cx + rx, cy);
    }

    // Each radius is limited to half of its own side, so a 100 by 40 rectangle allows rx up to 50
    // and ry up to 20. If either radius is zero the corners are square.
    void roundRectElliptic(double x, double y, double w, double h, double rx, double ry) {
        rx = std::clamp(rx, 0.0, std::fabs(w) / 2.0);
        ry = std::clamp(ry, 0.0, std::fabs(h) / 2.0);
        if (rx <= 0 || ry <= 0) {
            roundRect(x, y, w, h, 0, 0, 0, 0);
            return;
        }
        double sx = w < 0 ? -1 : 1, sy = h < 0 ? -1 : 1;
        // A negative size puts the opposite edge on the other side of x or y, so the radii take
        // the sign of the size to keep pointing inwards. With x = 100, w = -40 and rx = 10, the
        // first edge runs from 90 to 70.
        rx *= sx;
        ry *= sy;
        // These are distances from the corner to the control point, not from the end of the arc:
        // rx = 10 gives about 4.48.
        double kx = rx * (1 - kArc), ky = ry * (1 - kArc);
        double r = x + w, b = y + h;
        shape([&](ShapePath& p) {
            p.moveTo(x + rx, y);
            p.lineTo(r - rx, y);
            p.cubicTo(r - kx, y, r, y + ky, r, y + ry);
            p.lineTo(r, b - ry);
            p.cubicTo(r, b - ky, r - kx, b, r - rx, b);
            p.lineTo(x + rx, b);
            p.cubicTo(x + kx, b, x, b - ky, x, b - ry);
            p.lineTo(x, y + ry);
            p.cubicTo(x, y + ky, x + kx, y, x + rx, y);
            p.close();
        });
        setPen(x, y);
    }

    // Rectangle with per-corner circular radii (0 for square corners).
    void roundRect(double x, double y, double w, double h, double tl, double tr, double bl, double br) {
        // One limit serves all four corners, so that two arcs on the shorter side cannot overlap:
        // in a 100 by 40 rectangle a radius of 30 becomes 20.
        double lim = std::min(std::fabs(w), std::fabs(h)) / 2.0;
        auto fix = [lim](double r) { return std::clamp(r, 0.0, lim); };
        tl = fix(tl); tr = fix(tr); bl = fix(bl); br = fix(br);
        double sx = w < 0 ? -1 : 1, sy = h < 0 ? -1 : 1;
        double r = x + w, b = y + h;
        shape([&](ShapePath& p) {
            p.moveTo(x + tl * sx, y);
            p.lineTo(r - tr * sx, y);
            // A square corner needs no curve, since the line before it already ends exactly at the
            // corner.
            if (tr > 0) p.cubicTo(r - tr * sx * (1 - kArc), y, r, y + tr * sy * (1 - kArc), r, y + tr * sy);
            p.lineTo(r, b - br * sy);
            if (br > 0) p.cubicTo(r, b - br * sy * (1 - kArc), r - br * sx * (1 - kArc), b, r - br * sx, b);
            p.lineTo(x + bl * sx, b);
            if (bl > 0) p.cubicTo(x + bl * sx * (1 - kArc), b, x, b - bl * sy * (1 - kArc), x, b - bl * sy);
            p.lineTo(x, y + tl * sy);
            if (tl > 0) p.cubicTo(x, y + tl * sy * (1 - kArc), x + tl * sx * (1 - kArc), y, x + tl * sx, y);
            p.close();
        });
        setPen(x, y);
    }

    // Outlines each triangle as a closed subpath of one stroke. The current outline is queued
    // first to keep the painting order, and the mesh's own outline joins the same queue, to be
    // painted at once if no fill is open.
    void strokeMesh(const TriangleData& mesh) {
        endStrokeRun();
        ShapePath p;
        std::size_t n = mesh.vertices.size() / 2;
        // Without an index list the vertices are taken three at a time in order. Rounding down to
        // a multiple of 3 drops an incomplete last triangle: 7 vertices give a count of 6.
        std::size_t count = mesh.indices.empty() ? n / 3 * 3 : mesh.indices.size() / 3 * 3;
        for (std::size_t i = 0; i < count; i += 3) {
            std::size_t idx[3];
            bool ok = true;
            for (int k = 0; k < 3; ++k) {
                long long j = mesh.indices.empty() ? (long long)(i + k) : mesh.indices[i + k];
                ok = ok && j >= 0 && std::size_t(j) < n;
                idx[k] = std::size_t(j);
            }
            // A negative or too large index drops its whole triangle, before idx is used to read
            // the vertices.
            if (!ok) continue;
            p.moveTo(mesh.vertices[idx[0] * 2], mesh.vertices[idx[0] * 2 + 1]);
            p.lineTo(mesh.vertices[idx[1] * 2], mesh.vertices[idx[1] * 2 + 1]);
            p.lineTo(mesh.vertices[idx[2] * 2], mesh.vertices[idx[2] * 2 + 1]);
            p.close();
        }
        if (!p.empty()) pendingStrokes_.emplace_back(std::move(p), line_);
        if (fill_.kind == FillStyle::None) flushStrokes();
    }

    // Moves the current stroke path to the pending list under the current line style.
    void endStrokeRun() {
        if (!strokePath_.empty() && line_.enabled()) pendingStrokes_.emplace_back(strokePath_, line_);
        strokePath_.clear();
    }

    // Ends the current outline first, so that it is painted last, after the ones already queued.
    void flushStrokes() {
        endStrokeRun();
        for (auto& [path, style] : pendingStrokes_) sink_.stroke(path, style);
        pendingStrokes_.clear();
    }

    void flushFill() {
        // The closing line must be added before the outline is queued by flushStrokes(), and the
        // fill is sent before that call so that its outlines cover its edge.
        if (fill_.kind != FillStyle::None && !fillPath_.empty()) {
            // An open outline of a fill is closed back to where it started.
            if (line_.enabled() && strokePath_.open &&
                (strokePath_.lastX != strokePath_.startX || strokePath_.lastY != strokePath_.startY))
                strokePath_.lineTo(strokePath_.startX, strokePath_.startY);
            sink_.fill(fillPath_, fill_);
        }
        // Cleared even when no fill was set, so segments drawn before a BeginFill do not become
        // part of the shape that follows it.
        fillPath_.clear();
        // Outlines made so far (with or without a fill) come before whatever is drawn next.
        flushStrokes();
    }

    Sink& sink_;
    FillStyle fill_;
    LineStyle line_;
    ShapePath fillPath_, strokePath_;
    // Each outline is stored with its own copy of the line style, because line_ may change before
    // the outline is painted.
    std::vector<std::pair<ShapePath, LineStyle>> pendingStrokes_;
    double penX_ = 0, penY_ = 0;
};

// ------------------------------------------------------------------ bounds

double matrixScale(const Matrix& m) {
    // The lengths of the two unit axes after the transform, of which the longer counts: scaling by
    // 2 in x and 3 in y gives 3.
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// Conservative bounds (control points included) of everything drawn, through a matrix.
class BoundsSink : public Sink {
public:
    explicit BoundsSink(const Matrix& m) : m_(m) {}
    // Stays false until a finite point has been added; the four limits mean nothing before that.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void fill(const ShapePath& path, const FillStyle& style) override {
        if (style.kind != FillStyle::None) addPath(path, 0.0);
    }
    void stroke(const ShapePath& path, const LineStyle& s) override {
        // Half the pen width lies on either side of the path. A thickness of 4 under a scale of 3
        // grows the box by 6, and with miter joints and a limit of 3 by 18, as a sharp corner can
        // reach that far. Square caps reach out diagonally, hence the root of 2.
        double half = s.thickness / 2.0;
        // Hairlines and unscaled lines are drawn in target pixels, so the matrix plays no part in
        // their width, and they count as at least one pixel wide.
        double device = s.scaleMode == LineScaleMode::NONE || s.thickness <= 0 ? std::max(half, 0.5)
                                                                              : half * matrixScale(m_);
        if (s.joints == JointStyle::MITER) device *= std::max(1.0, s.miterLimit);
        if (s.caps == CapsStyle::SQUARE) device *= std::sqrt(2.0);
        addPath(path, device);
    }
    void triangles(const TriangleData& mesh, const FillStyle&) override {
        // Takes every vertex, whether or not a triangle uses it, which can only enlarge the box.
        for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) add(mesh.vertices[i], mesh.vertices[i + 1], 0);
    }

private:
    void addPath(const ShapePath& path, double grow) {
        for (const PathOp& op : path.ops) {
            // A Bézier curve stays within the hull of its end and control points, so including the
            // controls covers it without solving for its extremes.
            int n = op.kind == PathOp::Cubic ? 3 : (op.kind == PathOp::Close ? 0 : 1);
            for (int i = 0; i < n; ++i) add(op.p[i * 2], op.p[i * 2 + 1], grow);
        }
    }
    void add(double x, double y, double grow) {
        if (!finite(x) || !finite(y)) return;
        Point p = m_.transformPoint({x, y});
        // Checked again after the transform, since large finite coordinates can overflow when
        // multiplied.
        if (!finite(p.x) || !finite(p.y)) return;
        if (!any) {
            minX = p.x - grow; maxX = p.x + grow; minY = p.y - grow; maxY = p.y + grow;
            any = true;
            return;
        }
        minX = std::min(minX, p.x - grow); maxX = std::max(maxX, p.x + grow);
        minY = std::min(minY, p.y - grow); maxY = std::max(maxY, p.y + grow);
    }
    Matrix m_;
};

// ------------------------------------------------------------------ Cairo

void setCairoMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    // Cairo takes the arguments as xx, yx, xy, yy, x0, y0, which matches the order a, b, c, d, tx,
    // ty.
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

// Coordinates pass through the context's matrix at the moment they are added, so the matrix has to
// be set before this call and can be changed after it without moving the path.
void appendPath(cairo_t* cr, const ShapePath& path) {
    for (const PathOp& op : path.ops) {
        switch (op.kind) {
        case PathOp::Move: cairo_move_to(cr, op.p[0], op.p[1]); break;
        case PathOp::Line: cairo_line_to(cr, op.p[0], op.p[1]); break;
        case PathOp::Cubic: cairo_curve_to(cr, op.p[0], op.p[1], op.p[2], op.p[3], op.p[4], op.p[5]); break;
        case PathOp::Close: cairo_close_path(cr); break;
        }
    }
}

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

void addStops(cairo_pattern_t* pat, const GradientStyle& g) {
    // The shortest of the three lists decides, so a colour lacking an alpha or a ratio is ignored.
    // With no complete entry the pattern gets no stops.
    std::size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
    auto rgb = [](uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0; };
    // Ratios run from 0 to 255 and Cairo's offsets from 0 to 1, so a ratio of 51 becomes 0.2.
    auto ratio = [&](std::size_t i) { return finite(g.ratios[i]) ? std::clamp(g.ratios[i] / 255.0, 0.0, 1.0) : 0.0; };
    auto alpha = [&](std::size_t i) { return finite(g.alphas[i]) ? std::clamp(g.alphas[i], 0.0, 1.0) : 1.0; };
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t c = g.colors[i];
        if (g.interpolation == InterpolationMethod::LINEAR_RGB && i > 0) {
            // Cairo mixes in sRGB; intermediate stops make the ramp follow linear light.
            constexpr int kSteps = 8;
            uint32_t p = g.colors[i - 1];
            // Adds seven stops between two neighbours. Halfway from black to white (s = 4, t =
            // 0.5) the linear value 0.5 turns into about 0.735 in sRGB, where plain mixing would
            // give 0.5. Offsets and alphas are mixed linearly, without the conversion.
            for (int s = 1; s < kSteps; ++s) {
                double t = double(s) / kSteps;
                auto mix = [&](int shift) {
                    return linearToSrgb(srgbToLinear(rgb(p, shift)) * (1 - t) + srgbToLinear(rgb(c, shift)) * t);
                };
                double off = ratio(i - 1) + (ratio(i) - ratio(i - 1)) * t;
                cairo_pattern_add_color_stop_rgba(pat, off, mix(16), mix(8), mix(0),
                                                  alpha(i - 1) * (1 - t) + alpha(i) * t);
            }
        }
        // Added after the stops leading up to it. Cairo keeps stops with equal offsets in the
        // order they were added, so two equal ratios make a hard edge from the earlier colour to
        // the later one.
        cairo_pattern_add_color_stop_rgba(pat, ratio(i), rgb(c, 16), rgb(c, 8), rgb(c, 0), alpha(i));
    }
}

cairo_extend_t extendOf(SpreadMethod s) {
    switch (s) {
    case SpreadMethod::REFLECT: return CAIRO_EXTEND_REFLECT;
    case SpreadMethod::REPEAT: return CAIRO_EXTEND_REPEAT;
    default: return CAIRO_EXTEND_PAD;
    }
}

// Sets the pattern's user->pattern matrix to the inverse of m; false if m is singular.
bool setPatternMatrix(cairo_pattern_t* pat, const Matrix& m) {
    // Inverts a copy, so the style's own matrix is left as it was.
    Matrix inv = m;
    if (!inv.invert()) return false;
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty);
    cairo_pattern_set_matrix(pat, &cm);
    return true;
}

void setLineStyle(cairo_t* cr, const LineStyle& s) {
    cairo_set_line_cap(cr, s.caps == CapsStyle::NONE     ? CAIRO_LINE_CAP_BUTT
                           : s.caps == CapsStyle::SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, s.joints == JointStyle::MITER   ? CAIRO_LINE_JOIN_MITER
                            : s.joints == JointStyle::BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, finite(s.miterLimit) ? std::max(1.0, s.miterLimit) : 3.0);
    // Zero thickness becomes a width of 1 in whatever space is current: one target pixel in
    // CairoSink, which drops the matrix for hairlines, and one local unit in the sinks that test
    // and measure.
    cairo_set_line_width(cr, s.thickness > 0 ? s.thickness : 1.0);
}

// Paints onto a context whose matrix already maps local coordinates to the surface. The context is
// borrowed, while the surfaces made from bitmaps belong to the sink and live as long as it does.
class CairoSink : public Sink {
public:
    CairoSink(cairo_t* cr, bool smoothing) : cr_(cr), smoothing_(smoothing) {}
    ~CairoSink() override {
        // Cairo counts references, so a surface that the context still uses as its source survives
        // until the context lets go of it.
        for (auto& [bmp, surf] : surfaces_) cairo_surface_destroy(surf);
    }

    void fill(const ShapePath& path, const FillStyle& style) override {
        cairo_pattern_t* pat = makeSource(style);
        // Null means there is nothing to paint with: a shader fill, a singular matrix or a bitmap
        // without pixels.
        if (!pat) return;
        cairo_new_path(cr_);
        appendPath(cr_, path);
        // Even-odd makes overlapping figures of one fill cut holes: a circle drawn inside a
        // rectangle stays empty.
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source(cr_, pat);
        cairo_fill(cr_);
        cairo_pattern_destroy(pat);
    }

    void stroke(const ShapePath& path, const LineStyle& s) override {
        cairo_new_path(cr_);
        appendPath(cr_, path);
        // Restoring afterwards brings back the matrix and the line settings for the next call. The
        // current path is not part of the saved state, so it is added before the save without
        // harm.
        cairo_save(cr_);
        cairo_set_source_rgba(cr_, ((s.color >> 16) & 0xFF) / 255.0, ((s.color >> 8) & 0xFF) / 255.0,
                              (s.color & 0xFF) / 255.0, finite(s.alpha) ? std::clamp(s.alpha, 0.0, 1.0) : 1.0);
        // Hairlines (thickness 0) and unscaled lines keep their width in target pixels; the path
        // was already built in target space, so dropping the matrix affects only the pen.
        bool deviceWidth = s.thickness <= 0 || s.scaleMode == LineScaleMode::NONE;
        if (deviceWidth) cairo_identity_matrix(cr_);
        setLineStyle(cr_, s);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    void triangles(const TriangleData& mesh, const FillStyle& style) override {
        std::size_t n = mesh.vertices.size() / 2;
        std::size_t count = mesh.indices.empty() ? n / 3 * 3 : mesh.indices.size() / 3 * 3;
        // Texture data holds either u, v or u, v, t for each vertex, told apart by length: 4
        // vertices with 12 values use a stride of 3, with 8 values a stride of 2. The third value
        // is not read.
        std::size_t uvStride = mesh.uvtData.size() >= n * 3 && n > 0 ? 3 : 2;
        // Only a bitmap fill with coordinates for all vertices is mapped triangle by triangle.
        // Everything else uses one source for the whole mesh, placed by the style's own matrix.
        bool mapped = style.kind == FillStyle::Bitmap && mesh.uvtData.size() >= n * uvStride;
        cairo_pattern_t* shared = mapped ? nullptr : makeSource(style);
        if (!mapped && !shared) return;
        cairo_new_path(cr_);
        cairo_save(cr_);
        if (mapped) cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);  // no seams between triangles
        for (std::size_t i = 0; i < count; i += 3) {
            std::size_t idx[3];
            bool ok = true;
            for (int k = 0; k < 3; ++k) {
                long long j = mesh.indices.empty() ? (long long)(i + k) : mesh.indices[i + k];
                ok = ok && j >= 0 && std::size_t(j) < n;
                idx[k] = ok ? std::size_t(j) : 0;
            }
            if (!ok) continue;
            double x[3], y[3];
            for (int k = 0; k < 3; ++k) {
                x[k] = mesh.vertices[idx[k] * 2];
                y[k] = mesh.vertices[idx[k] * 2 + 1];
            }
            if (!std::all_of(x, x + 3, finite) || !std::all_of(y, y + 3, finite)) continue;
            // Twice the signed area. For (0, 0), (1, 0), (0, 1) it is 1, which POSITIVE culling
            // drops and NEGATIVE keeps; swapping two vertices flips the sign. Triangles of zero
            // area pass both tests.
            double cross = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
            if ((mesh.culling == TriangleCulling::POSITIVE && cross > 0) ||
                (mesh.culling == TriangleCulling::NEGATIVE && cross < 0))
                continue;
            // Unmapped triangles gather in one path that is filled once after the loop, so
            // neighbours join without seams and a translucent colour is not applied twice where
            // they meet.
            if (!mapped) {
                cairo_move_to(cr_, x[0], y[0]);
                cairo_line_to(cr_, x[1], y[1]);
                cairo_line_to(cr_, x[2], y[2]);
                cairo_close_path(cr_);
                continue;
            }
            drawMappedTriangle(style, x, y, mesh, idx, uvStride);
        }
        if (shared) {
            // Under the even-odd rule used for shapes, two overlapping triangles of the same
            // direction would cancel out; the winding rule keeps them filled.
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
            cairo_set_source(cr_, shared);
            cairo_fill(cr_);
            cairo_pattern_destroy(shared);
        }
        cairo_restore(cr_);
    }

private:
    void drawMappedTriangle(const FillStyle& style, const double* x, const double* y, const TriangleData& mesh,
                            const std::size_t* idx, std::size_t uvStride) {
        const BitmapData& bmp = *style.bitmap->bitmap;
        cairo_surface_t* surf = surfaceFor(bmp);
        if (!surf) return;
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            // Texture coordinates are fractions of the bitmap: u = 0.5 on a width of 64 is pixel
            // 32.
            u[k] = mesh.uvtData[idx[k] * uvStride] * bmp.width();
            v[k] = mesh.uvtData[idx[k] * uvStride + 1] * bmp.height();
        }
        // Texture pixels -> local: solve the affine map taking (u, v) onto (x, y).
        double du1 = u[1] - u[0], dv1 = v[1] - v[0], du2 = u[2] - u[0], dv2 = v[2] - v[0];
        double det = du1 * dv2 - du2 * dv1;
        // Texture points on one line determine no affine map, so such a triangle is left out, and
        // the division below never sees a zero.
        if (det == 0 || !finite(det)) return;
        double dx1 = x[1] - x[0], dy1 = y[1] - y[0], dx2 = x[2] - x[0], dy2 = y[2] - y[0];
        Matrix m;
        // If (0, 0), (10, 0), (0, 10) in the texture map onto (0, 0), (20, 0), (0, 20), then det =
        // 100, a = d = 200 / 100 = 2 and b = c = 0. The translation then pins the first corner
        // exactly.
        m.a = (dx1 * dv2 - dx2 * dv1) / det;
        m.c = (dx2 * du1 - dx1 * du2) / det;
        m.b = (dy1 * dv2 - dy2 * dv1) / det;
        m.d = (dy2 * du1 - dy1 * du2) / det;
        m.tx = x[0] - m.a * u[0] - m.c * v[0];
        m.ty = y[0] - m.b * u[0] - m.d * v[0];
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(surf);
        if (!setPatternMatrix(pat, m)) {
            cairo_pattern_destroy(pat);
            return;
        }
        // Coordinates outside 0..1 tile the bitmap with repeat and stretch its edge pixels without
        // it.
        cairo_pattern_set_extend(pat, style.bitmap->repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pat, (style.bitmap->smooth || smoothing_) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_new_path(cr_);
        cairo_move_to(cr_, x[0], y[0]);
        cairo_line_to(cr_, x[1], y[1]);
        cairo_line_to(cr_, x[2], y[2]);
        cairo_close_path(cr_);
        cairo_set_source(cr_, pat);
        cairo_fill(cr_);
        cairo_pattern_destroy(pat);
    }

    // Returns a Cairo copy of the bitmap, made on first use and shared by later fills and
    // triangles. The sink keeps ownership, so callers must not destroy it. Because it is a copy,
    // painting a bitmap with its own pixels reads them as they were before the result is blended
    // in. Failures return null and are not remembered.
    cairo_surface_t* surfaceFor(const BitmapData& bmp) {
        auto it = surfaces_.find(&bmp);
        if (it != surfaces_.end()) return it->second;
        if (!bmp.valid()) return nullptr;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bmp.width(), bmp.height());
        // Cairo reports a failed creation through an error surface and not through null, so the
        // status is what has to be tested.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        const uint32_t* px = bmp.data();
        for (int yy = 0; yy < bmp.height(); ++yy) {
            // The stride is in bytes and chosen by Cairo, so rows are located through it, while
            // the bitmap's rows are packed. Cairo's ARGB32 expects premultiplied colours, and the
            // bitmap stores straight ones.
            auto* row = reinterpret_cast<uint32_t*>(data + std::size_t(yy) * stride);
            for (int xx = 0; xx < bmp.width(); ++xx) row[xx] = pixel::premultiply(px[std::size_t(yy) * bmp.width() + xx]);
        }
        // Tells Cairo that the pixels were changed behind its back; the flush above is the
        // matching step before direct access.
        cairo_surface_mark_dirty(s);
        surfaces_[&bmp] = s;
        return s;
    }

    // Builds a new pattern that the caller must destroy, or returns null when nothing can be
    // painted. Setting it as the source gives the context its own reference, so it can be released
    // right after the fill.
    cairo_pattern_t* makeSource(const FillStyle& style) {
        switch (style.kind) {
        case FillStyle::Solid:
            return cairo_pattern_create_rgba(((style.color >> 16) & 0xFF) / 255.0, ((style.color >> 8) & 0xFF) / 255.0,
                                             (style.color & 0xFF) / 255.0, style.alpha);
        case FillStyle::Gradient: {
            const GradientStyle& g = *style.gradient;
            // A radial gradient grows from a circle of radius 0 at the focal point to the full
            // circle around the origin. The focal ratio moves that point along the x axis, where 0
            // is the centre and 1 or -1 the rim. A linear one runs along x across the square.
            cairo_pattern_t* pat =
                g.type == GradientType::RADIAL
                    ? cairo_pattern_create_radial(std::clamp(finite(g.focalPointRatio) ? g.focalPointRatio : 0.0, -1.0, 1.0) * kHalfSquare,
                                                  0, 0, 0, 0, kHalfSquare)
                    : cairo_pattern_create_linear(-kHalfSquare, 0, kHalfSquare, 0);
            addStops(pat, g);
            cairo_pattern_set_extend(pat, extendOf(g.spread));
            // The style's matrix maps the gradient square to local coordinates, and Cairo wants
            // the opposite direction. A singular matrix has no inverse, so the fill is dropped.
            if (!setPatternMatrix(pat, g.matrix)) {
                cairo_pattern_destroy(pat);
                return nullptr;
            }
            return pat;
        }
        case FillStyle::Bitmap: {
            cairo_surface_t* surf = surfaceFor(*style.bitmap->bitmap);
            if (!surf) return nullptr;
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(surf);
            cairo_pattern_set_extend(pat, style.bitmap->repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pat, (style.bitmap->smooth || smoothing_) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
            if (!setPatternMatrix(pat, style.bitmap->matrix)) {
                cairo_pattern_destroy(pat);
                return nullptr;
            }
            return pat;
        }
        default: return nullptr;  // no fill, or a shader fill (GL only)
        }
    }

    cairo_t* cr_;
    bool smoothing_;
    std::unordered_map<const BitmapData*, cairo_surface_t*> surfaces_;
};

// Tests a point against the fills and strokes.
class HitSink : public Sink {
public:
    HitSink(cairo_t* cr, double x, double y) : cr_(cr), x_(x), y_(y) {}
    // Once set it stays set, and the remaining shapes return at once without touching Cairo.
    bool hit = false;

    void fill(const ShapePath& path, const FillStyle& style) override {
        if (hit || style.kind == FillStyle::None) return;
        cairo_new_path(cr_);
        appendPath(cr_, path);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        // Cairo tests the path's geometry alone, so the colour and alpha of the fill make no
        // difference, and neither does the size of the surface behind the context.
        hit = cairo_in_fill(cr_, x_, y_);
    }
    void stroke(const ShapePath& path, const LineStyle& s) override {
        if (hit) return;
        cairo_new_path(cr_);
        appendPath(cr_, path);
        // The pen's width, caps and joins decide what counts as being on the line, so they must be
        // set before the test.
        setLineStyle(cr_, s);
        hit = cairo_in_stroke(cr_, x_, y_);
    }
    void triangles(const TriangleData& mesh, const FillStyle&) override {
        if (hit) return;
        std::size_t n = mesh.vertices.size() / 2;
        std::size_t count = mesh.indices.empty() ? n / 3 * 3 : mesh.indices.size() / 3 * 3;
        cairo_new_path(cr_);
        for (std::size_t i = 0; i < count; i += 3) {
            bool ok = true;
            std::size_t idx[3];
            for (int k = 0; k < 3; ++k) {
                long long j = mesh.indices.empty() ? (long long)(i + k) : mesh.indices[i + k];
                ok = ok && j >= 0 && std::size_t(j) < n;
                idx[k] = ok ? std::size_t(j) : 0;
            }
            if (!ok) continue;
            cairo_move_to(cr_, mesh.vertices[idx[0] * 2], mesh.vertices[idx[0] * 2 + 1]);
            cairo_line_to(cr_, mesh.vertices[idx[1] * 2], mesh.vertices[idx[1] * 2 + 1]);
            cairo_line_to(cr_, mesh.vertices[idx[2] * 2], mesh.vertices[idx[2] * 2 + 1]);
            cairo_close_path(cr_);
        }
        // The same rule as when painting, so a point where triangles of the same direction overlap
        // still counts as inside.
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        hit = cairo_in_fill(cr_, x_, y_);
    }

private:
    cairo_t* cr_;
    double x_, y_;
};

// Tight local bounds as Cairo measures them (curves flattened, joins and caps included).
class ExtentsSink : public Sink {
public:
    explicit ExtentsSink(cairo_t* cr) : cr_(cr) {}
    // False until something has been measured, which tells an empty drawing from one whose box
    // happens to be all zeros.
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void fill(const ShapePath& path, const FillStyle& style) override {
        if (style.kind == FillStyle::None || path.empty()) return;
        // The context keeps its identity matrix, so the extents come back in the local units of
        // the commands.
        cairo_new_path(cr_);
        appendPath(cr_, path);
        double x0, y0, x1, y1;
        cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
        add(x0, y0, x1, y1);
    }
    void stroke(const ShapePath& path, const LineStyle& s) override {
        if (path.empty()) return;
        cairo_new_path(cr_);
        appendPath(cr_, path);
        // Cairo measures the stroke with the current pen settings, so they have to be in place
        // before the extents are asked for.
        setLineStyle(cr_, s);
        double x0, y0, x1, y1;
        cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
        add(x0, y0, x1, y1);
    }
    void triangles(const TriangleData& mesh, const FillStyle&) override {
        for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) {
            double x = mesh.vertices[i], y = mesh.vertices[i + 1];
            if (finite(x) && finite(y)) add(x, y, x, y);
        }
    }

private:
    // Merges one box into the total. The first box is taken as it is, because starting from zeros
    // would wrongly pull the origin into the bounds.
    void add(double x0, double y0, double x1, double y1) {
        if (!any) {
            minX = x0; minY = y0; maxX = x1; maxY = y1;
            any = true;
            return;
        }
        minX = std::min(minX, x0); minY = std::min(minY, y0);
        maxX = std::max(maxX, x1); maxY = std::max(maxY, y1);
    }
    cairo_t* cr_;
};

} // namespace

// Draws only as large a surface as the drawing needs, then hands it to the target, which applies
// the colour transform, blend mode and clip. An invalid target, an empty list or a failed surface
// leaves the target untouched.
void rasterizeGraphics(BitmapData& target, const GraphicsCommandList& commands, const Matrix& matrix,
                       const ColorTransform* colorTransform, BlendMode blendMode, const Rectangle* clip,
                       bool smoothing) {
    if (!target.valid() || commands.empty()) return;
    // A singular or non-finite matrix would put the Cairo context into an error state, and a
    // drawing flattened to a line or a point covers no area.
    if (!finite(matrix.a) || !finite(matrix.b) || !finite(matrix.c) || !finite(matrix.d) || !finite(matrix.tx) ||
        !finite(matrix.ty) || matrix.determinant() == 0.0)
        return;

    // First pass, without Cairo: it only collects the box of everything the second pass could
    // paint.
    BoundsSink bounds(matrix);
    Replay(bounds).run(commands);
    if (!bounds.any) return;
    // Region of the target that can change: drawn bounds (+1 for antialiasing) within clip and target.
    double x0 = std::floor(bounds.minX) - 1, y0 = std::floor(bounds.minY) - 1;
    double x1 = std::ceil(bounds.maxX) + 1, y1 = std::ceil(bounds.maxY) + 1;
    double cx0 = 0, cy0 = 0, cx1 = target.width(), cy1 = target.height();
    if (clip) {
        // The clip is widened to whole pixels: x = 2.5 with width 10 covers 2 to 13. The clip
        // itself is passed on to the compositing step.
        cx0 = std::max(cx0, std::floor(clip->x));
        cy0 = std::max(cy0, std::floor(clip->y));
        cx1 = std::min(cx1, std::ceil(clip->x + clip->width));
        cy1 = std::min(cy1, std::ceil(clip->y + clip->height));
    }
    x0 = std::max(x0, cx0); y0 = std::max(y0, cy0);
    x1 = std::min(x1, cx1); y1 = std::min(y1, cy1);
    // Written as a negated comparison so that NaN limits also end here.
    if (!(x1 > x0) || !(y1 > y0)) return;
    // The limits now lie within the target, so the conversions to int cannot overflow. Bounds from
    // 10.3 to 20.2 give x0 = 9, x1 = 22 and a width of 13.
    int ix = int(x0), iy = int(y0), w = int(x1 - x0), h = int(y1 - y0);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    Matrix m = matrix;
    // Shifts the drawing so that target pixel (ix, iy) lands on pixel (0, 0) of the smaller
    // surface. Compositing at ix, iy undoes the shift.
    m.translate(-ix, -iy);
    setCairoMatrix(cr, m);
    {
        // The inner scope releases the sink's bitmap copies before the context is destroyed.
        CairoSink sink(cr, smoothing);
        Replay(sink).run(commands);
    }
    cairo_destroy(cr);
    // Pending drawing must be finished before the pixels are read directly. The data belongs to
    // the surface, so the surface is destroyed only after compositing.
    cairo_surface_flush(surface);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    target.compositePremultiplied(data, w, h, cairo_image_surface_get_stride(surface), ix, iy, colorTransform,
                                  blendMode, clip);
    cairo_surface_destroy(surface);
}

// Measures in local coordinates; the tiny surface exists only because Cairo needs one to make a
// context, and it does not limit the extents. When nothing was measured, out keeps its old value.
bool graphicsBounds(const GraphicsCommandList& commands, Rectangle& out) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ExtentsSink sink(cr);
    Replay(sink).run(commands);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!sink.any) return false;
    out = {sink.minX, sink.minY, sink.maxX - sink.minX, sink.maxY - sink.minY};
    return true;
}

// The point is in the same local coordinates as the commands, so a caller with a transformed
// object has to map the point back first.
bool graphicsHitTest(const GraphicsCommandList& commands, double x, double y) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    HitSink sink(cr, x, y);
    Replay(sink).run(commands);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return sink.hit;
}

} // namespace platform
