#pragma once
// The recorded form of vector drawing calls: Graphics appends one GraphicsCommand per call and
// the renderers (GL, or CairoRaster for drawing into a BitmapData) replay the list in order.
// Heavy data (gradient stops, bitmaps, meshes) sits behind shared pointers, so a list that is
// cleared and refilled every frame with fills and rectangles does not allocate once warmed up.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/geom/Matrix.h"

namespace platform {

class BitmapData;

enum class GradientType { LINEAR, RADIAL };
enum class SpreadMethod { PAD, REFLECT, REPEAT };
enum class InterpolationMethod { RGB, LINEAR_RGB };
enum class LineScaleMode { NORMAL, NONE, HORIZONTAL, VERTICAL };
enum class CapsStyle { ROUND, NONE, SQUARE };
enum class JointStyle { ROUND, MITER, BEVEL };
enum class TriangleCulling { NONE, POSITIVE, NEGATIVE };

struct GradientStyle {
    GradientType type = GradientType::LINEAR;
    std::vector<uint32_t> colors;  // 0xRRGGBB
    std::vector<double> alphas;    // 0..1
    std::vector<double> ratios;    // 0..255, ascending
    Matrix matrix;                 // gradient square (centred on the origin) -> local space;
                                   // identity when the call gave none (see createGradientBox)
    SpreadMethod spread = SpreadMethod::PAD;
    InterpolationMethod interpolation = InterpolationMethod::RGB;
    double focalPointRatio = 0.0;  // radial only, -1..1 along the x axis
};

struct BitmapStyle {
    std::shared_ptr<BitmapData> bitmap;
    Matrix matrix;  // bitmap pixels -> local space; identity when the call gave none
    bool repeat = true;
    bool smooth = false;
};

struct LineStyle {
    // NaN means "no line": lineStyle() without a thickness switches the outline off.
    double thickness = std::numeric_limits<double>::quiet_NaN();
    uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1.0;
    bool pixelHinting = false;
    LineScaleMode scaleMode = LineScaleMode::NORMAL;
    CapsStyle caps = CapsStyle::ROUND;
    JointStyle joints = JointStyle::ROUND;
    double miterLimit = 3.0;
    bool enabled() const { return thickness == thickness; }
};

struct TriangleData {
    std::vector<double> vertices;  // x, y pairs in local space
    std::vector<int> indices;      // 3 per triangle; empty = vertices taken in order
    std::vector<double> uvtData;   // u, v pairs (0..1 over the fill bitmap), or u, v, t triples
    TriangleCulling culling = TriangleCulling::NONE;
    // contentHash of the above, taken when they were recorded (a mesh may be large, and its
    // hash is read every frame); 0 when not taken.
    uint64_t hash = 0;
};

// Folds v into the hash h. The renderers' caches of drawn pixels are keyed by these.
inline uint64_t hashMix(uint64_t h, uint64_t v) {
    h ^= v;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
}

// Hashes of everything a style or a mesh decides of the pixels, by content and never by
// address (a record let go by Graphics::clear comes back at the same address with other
// contents). A bitmap fill's bitmap counts by its serial and its pixels' version now.
uint64_t contentHash(const LineStyle& s);
uint64_t contentHash(const GradientStyle& g);
uint64_t contentHash(const BitmapStyle& b);
uint64_t contentHash(const TriangleData& t);

enum class GraphicsOp : uint8_t {
    BeginFill,             // color, alpha
    BeginGradientFill,     // gradient
    BeginBitmapFill,       // bitmap
    BeginShaderFill,       // payload (the display layer's shader); the CPU raster skips its shapes
    EndFill,
    LineStyle,             // line
    MoveTo,                // v: x, y
    LineTo,                // v: x, y
    CurveTo,               // v: controlX, controlY, anchorX, anchorY (quadratic)
    CubicCurveTo,          // v: control1X, control1Y, control2X, control2Y, anchorX, anchorY
    DrawRect,              // v: x, y, width, height
    DrawRoundRect,         // v: x, y, width, height, ellipseWidth, ellipseHeight (NaN = ellipseWidth)
    DrawRoundRectComplex,  // v: x, y, width, height, topLeft, topRight, bottomLeft, bottomRight radii
    DrawCircle,            // v: x, y, radius
    DrawEllipse,           // v: x, y, width, height
    DrawTriangles,         // triangles, drawn with the current fill
    DrawQuads,             // payload (the display layer's quad data); GL only
};

struct GraphicsCommand {
    GraphicsOp op = GraphicsOp::EndFill;
    double v[8] = {};
    uint32_t color = 0;  // BeginFill: 0xRRGGBB (the top byte is ignored)
    double alpha = 1.0;  // BeginFill: 0..1
    LineStyle line;      // LineStyle
    std::shared_ptr<const GradientStyle> gradient;
    std::shared_ptr<const BitmapStyle> bitmap;
    std::shared_ptr<const TriangleData> triangles;
    std::shared_ptr<const void> payload;

    static GraphicsCommand of(GraphicsOp op, double a = 0, double b = 0, double c = 0, double d = 0,
                              double e = 0, double f = 0, double g = 0, double h = 0) {
        GraphicsCommand cmd;
        cmd.op = op;
        cmd.v[0] = a; cmd.v[1] = b; cmd.v[2] = c; cmd.v[3] = d;
        cmd.v[4] = e; cmd.v[5] = f; cmd.v[6] = g; cmd.v[7] = h;
        return cmd;
    }
    static GraphicsCommand beginFill(uint32_t rgb, double a = 1.0) {
        GraphicsCommand cmd;
        cmd.op = GraphicsOp::BeginFill;
        cmd.color = rgb & 0xFFFFFFu;
        cmd.alpha = a;
        return cmd;
    }
    static GraphicsCommand lineStyle(const LineStyle& style) {
        GraphicsCommand cmd;
        cmd.op = GraphicsOp::LineStyle;
        cmd.line = style;
        return cmd;
    }
};

using GraphicsCommandList = std::vector<GraphicsCommand>;

} // namespace platform
