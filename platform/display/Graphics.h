#pragma once
// The drawing surface of a Sprite or Shape: records vector commands (fills, lines, curves,
// shapes), bitmap-filled triangle meshes and shader-filled quad batches, in painter's order.
// The GL renderer draws the batches directly and rasterises vector runs to cached textures; a
// BitmapData.draw of the owner replays everything on the CPU.
//
// Clearing and refilling every frame does not allocate once warmed up: command storage and
// quad/mesh payloads are kept and reused.

#include "platform/display/BlendMode.h"
#include "platform/display/GraphicsCommands.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class BitmapData;
class Shader;

// One drawQuads call as the renderer needs it, captured at the time of the call (a shader's
// parameter values change between calls, so they are copied here).
struct QuadBatch {
    std::shared_ptr<Shader> shader;        // null: the default shader
    std::shared_ptr<BitmapData> texture;   // bitmap fill or the shader's "bitmap" input
    bool smooth = false;
    bool repeat = false;
    std::optional<BlendMode> blend;        // from overrideBlendMode
    int quads = 0;
    // x, y, u, v per corner, corners (0,0) (w,0) (0,h) (w,h): 16 per quad. Positions are in local
    // space, texture coordinates normalised over the texture; the order the renderer streams.
    std::vector<float> vertices;
    static constexpr int kVertexFloats = 4;
    std::vector<float> attributes; // shader's custom attributes, 4 vertices per quad
    int attributeFloats = 0;       // per vertex
    // The shader draws plainly for this batch (Shader::plainForm): `attributes` stays empty and
    // `alphas` holds the alpha attribute per vertex (empty: 1).
    bool plain = false;
    bool plainIgnoresPaintColorTransform = false;
    std::vector<float> alphas;
    bool sameAlpha = true;  // every value in `alphas` is the first
    // Plain once the texture is put through this one colour transform (PlainForm's tint): red,
    // green, blue, alpha multipliers, then offsets out of 255.
    bool tinted = false;
    float tint[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    // Uniform values: one entry per non-built-in uniform of the shader, in parameter order.
    std::vector<double> uniformValues;
    std::vector<int> uniformOffsets;  // start in uniformValues, -1 when the parameter had no value
    std::vector<std::shared_ptr<BitmapData>> samplerInputs;  // per shader input, in order
    double bounds[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in local space
};

// A drawTriangles call with a bitmap or solid fill.
struct MeshBatch {
    std::shared_ptr<BitmapData> texture;  // null: solid colour
    uint32_t color = 0xFFFFFF;
    double alpha = 1;
    bool smooth = false;
    bool repeat = true;
    std::optional<BlendMode> blend;
    std::shared_ptr<Shader> shader;
    TriangleData data;
};

class Graphics {
public:
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Drops every command and the fill and line settings.
    void clear();
    void beginFill(uint32_t rgb = 0, double alpha = 1.0);
    void beginGradientFill(GradientType type, const std::vector<uint32_t>& colors,
                           const std::vector<double>& alphas, const std::vector<double>& ratios,
                           const Matrix* matrix = nullptr, SpreadMethod spread = SpreadMethod::PAD,
                           InterpolationMethod interpolation = InterpolationMethod::RGB,
                           double focalPointRatio = 0.0);
    void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix* matrix = nullptr,
                         bool repeat = true, bool smooth = false);
    void beginShaderFill(std::shared_ptr<Shader> shader, const Matrix* matrix = nullptr);
    void endFill();
    // No thickness (NaN) switches lines off.
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), uint32_t color = 0,
                   double alpha = 1.0, bool pixelHinting = false, LineScaleMode scaleMode = LineScaleMode::NORMAL,
                   CapsStyle caps = CapsStyle::ROUND, JointStyle joints = JointStyle::ROUND,
                   double miterLimit = 3.0);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                       double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
    void drawRoundRectComplex(double x, double y, double w, double h, double tl, double tr, double bl, double br);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double w, double h);
    // uvtData: u, v per vertex over the fill bitmap (or u, v, t). Indices: 3 per triangle.
    void drawTriangles(const std::vector<double>& vertices, const std::vector<int>* indices = nullptr,
                       const std::vector<double>* uvtData = nullptr, TriangleCulling culling = TriangleCulling::NONE);
    // rects: x, y, w, h per rectangle (texture pixels); indices pick rectangles (null: all in
    // order); transforms: a, b, c, d, tx, ty per quad (or tx, ty only when 2 per quad).
    void drawQuads(const std::vector<double>& rects, const std::vector<int>* indices = nullptr,
                   const std::vector<double>* transforms = nullptr);
    // Blend mode for what is drawn after this call; nothing restores the owner's.
    void overrideBlendMode(std::optional<BlendMode> mode) { override_ = mode; }

    // --- for renderers
    const GraphicsCommandList& commands() const { return commands_; }
    // Blend override in effect at each command (parallel to commands()).
    const std::vector<std::optional<BlendMode>>& commandBlends() const { return blends_; }
    // Changes with every recorded call.
    uint64_t version() const { return version_; }
    bool bounds(Rectangle& out) const;
    bool hitTest(double x, double y) const;
    // Renderer-owned cache of rasterised vector runs.
    std::shared_ptr<void> renderCache;

private:
    void push(GraphicsCommand cmd);
    void touch() { ++version_; boundsValid_ = false; }

    GraphicsCommandList commands_;
    std::vector<std::optional<BlendMode>> blends_;
    std::vector<std::shared_ptr<QuadBatch>> quadPool_;
    std::size_t quadsUsed_ = 0;
    // The most quads one batch has held: pooled batches are refilled in the order drawn, which
    // shifts when batches come and go, so each gets room for the largest at once.
    std::size_t quadHighWater_ = 0;
    std::vector<std::shared_ptr<MeshBatch>> meshPool_;
    std::size_t meshesUsed_ = 0;
    std::optional<BlendMode> override_;
    // The current fill, needed to capture quad and mesh batches.
    std::shared_ptr<BitmapData> fillBitmap_;
    Matrix fillMatrix_;
    bool fillRepeat_ = true, fillSmooth_ = false;
    std::shared_ptr<Shader> fillShader_;
    uint32_t fillColor_ = 0;
    double fillAlpha_ = 1;
    bool hasSolidFill_ = false;
    uint64_t version_ = 0;
    mutable Rectangle bounds_;
    mutable bool boundsAny_ = false;
    mutable bool boundsValid_ = false;
};

} // namespace platform
