// Vector runs: a shape's drawing commands between its quads, rasterised once into a bitmap
// that is kept while the commands stay the same.
#include "platform/gl/GLRendererImpl.h"

#include "platform/display/CairoRaster.h"

#include <cmath>

namespace platform {

namespace {

// The raster of one run, valid while the hash of its commands is the same. The bounds are in the
// shape's own coordinates, and empty records that the run covers no area, so it is not measured
// again each frame.
struct RunCache {
    uint64_t hash = 0;
    std::shared_ptr<BitmapData> bitmap;
    Rectangle bounds;
    bool empty = true;
};
// Hangs off the Graphics object, with runs indexed in the order they are drawn.
struct GraphicsCache {
    std::vector<RunCache> runs;
};

// Copies the exact bits, so any change of value changes the hash. 0.0 and -0.0 differ too, which
// costs at most a needless redraw.
uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

} // namespace

// Draws one run from its cached bitmap, rasterising it first if the commands changed. The paint is
// applied only when the bitmap is drawn and is not part of the hash, so a shape that moves or
// fades keeps its bitmap.
void GLRenderer::Impl::drawVectorRun(Graphics& g, std::size_t runIndex, const GraphicsCommandList& run, uint64_t hash,
                                     const Paint& paint, BlendMode bm) {
    if (!g.renderCache) g.renderCache = std::make_shared<GraphicsCache>();
    // renderCache carries no type, so nothing but a GraphicsCache may be stored in it.
    auto& cache = *static_cast<GraphicsCache*>(g.renderCache.get());
    if (cache.runs.size() <= runIndex) cache.runs.resize(runIndex + 1);
    RunCache& rc = cache.runs[runIndex];
    if (rc.hash != hash || (!rc.bitmap && !rc.empty)) {
        rc.hash = hash;
        // Set before measuring, so a run without area stays marked as empty and any old bitmap is
        // not drawn.
        rc.empty = true;
        Rectangle b;
        if (graphicsBounds(run, b) && b.width > 0 && b.height > 0) {
            // Grows the bounds outward to whole pixels plus one spare: x 10.3 with width 5.2
            // starts at 10 and gives ceil(5.5) + 1 = 7. What lies beyond 4096 pixels is cut off.
            const double x0 = std::floor(b.x), y0 = std::floor(b.y);
            const int w = std::min(4096, static_cast<int>(std::ceil(b.x + b.width - x0)) + 1);
            const int h = std::min(4096, static_cast<int>(std::ceil(b.y + b.height - y0)) + 1);
            // A bitmap of the same size is wiped and used again, which also lets its texture keep
            // its storage.
            if (!rc.bitmap || rc.bitmap->width() != w || rc.bitmap->height() != h)
                rc.bitmap = BitmapData::create(w, h, true, 0);
            else
                rc.bitmap->fillRect(rc.bitmap->rect(), 0);
            // Moves the bounds' corner to the bitmap's origin; the local matrix below moves it
            // back when drawing.
            Matrix m(1, 0, 0, 1, -x0, -y0);
            rasterizeGraphics(*rc.bitmap, run, m, nullptr, BlendMode::NORMAL, nullptr, true);
            rc.bounds = {x0, y0, double(w), double(h)};
            rc.empty = false;
        }
    }
    if (rc.empty || !rc.bitmap || !rc.bitmap->valid()) return;
    Paint local = paint;
    local.m = Matrix(1, 0, 0, 1, rc.bounds.x, rc.bounds.y);
    local.m.concat(paint.m);
    local.blend = bm;
    local.shader = nullptr;
    drawBitmap(*rc.bitmap, local, true);
}

// Chains one command onto the hash so far, so the order of commands counts as well as their
// contents.
uint64_t GLRenderer::Impl::hashCommand(uint64_t h, const GraphicsCommand& c) {
    // Everything the raster reads of the command: its styles and mesh by content (a record let go
    // by clear() comes back at the same address with other contents). Shader fills are not
    // rasterised.
    h = frameMix(h, static_cast<uint64_t>(c.op));
    for (double d : c.v) h = frameMix(h, bitsOf(d));
    h = frameMix(h, c.color);
    h = frameMix(h, bitsOf(c.alpha));
    if (c.op == GraphicsOp::LineStyle) h = frameMix(h, contentHash(c.line));
    if (c.gradient) h = frameMix(h, contentHash(*c.gradient));
    if (c.bitmap) h = frameMix(h, contentHash(*c.bitmap));
    // A mesh that carries its own non-zero hash spares a walk over its data.
    if (c.triangles) h = frameMix(h, c.triangles->hash ? c.triangles->hash : contentHash(*c.triangles));
    return h;
}

// Walks the commands once, drawing plain rectangles, quad batches and most meshes directly and
// collecting the rest into runs for drawVectorRun(). The fill and line in effect are pointers into
// the command list, so the list must not change during the walk.
void GLRenderer::Impl::drawGraphics(Graphics& g, const Paint& paint) {
    const auto& cmds = g.commands();
    const auto& blends = g.commandBlends();
    const GraphicsCommand* fill = nullptr;
    const GraphicsCommand* line = nullptr;
    bool solid = false, lineOn = false;
    uint32_t solidColor = 0;
    double solidAlpha = 1;
    // A shared buffer that keeps its capacity between shapes; it still holds the previous shape's
    // commands until cleared.
    GraphicsCommandList& run = runScratch;
    run.clear();
    uint64_t runHash = 1469598103934665603ull;
    std::size_t runIndex = 0;
    BlendMode runBlend = paint.blend;
    // Ends the current run, drawing it only if it holds more than style changes. The index
    // advances only for runs that are drawn, so cache slots stay consecutive. The hash goes back
    // to the same start value as above; a different one would make the same run miss its cache.
    auto flushRun = [&] {
        bool draws = false;
        for (auto& c : run)
            draws = draws || (c.op != GraphicsOp::BeginFill && c.op != GraphicsOp::LineStyle &&
                              c.op != GraphicsOp::BeginBitmapFill && c.op != GraphicsOp::BeginGradientFill &&
                              c.op != GraphicsOp::EndFill);
        if (draws) drawVectorRun(g, runIndex++, run, runHash, paint, runBlend);
        run.clear();
        runHash = 1469598103934665603ull;
    };
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        const GraphicsCommand& c = cmds[i];
        // The command's own blend mode wins over the paint's; a batch or mesh with a mode of its
        // own overrides both below.
        const BlendMode bm = i < blends.size() && blends[i] ? *blends[i] : paint.blend;
        switch (c.op) {
        case GraphicsOp::BeginFill:
            fill = &c;
            solid = true;
            solidColor = c.color;
            solidAlpha = c.alpha;
            break;
        case GraphicsOp::BeginGradientFill: case GraphicsOp::BeginBitmapFill: case GraphicsOp::BeginShaderFill:
            fill = &c;
            solid = false;
            break;
        case GraphicsOp::EndFill:
            fill = nullptr;
            solid = false;
            break;
        case GraphicsOp::LineStyle:
            line = &c;
            lineOn = c.line.enabled();
            break;
        default: break;
        }
        // Only with no run open: otherwise the rectangle would be drawn before the commands
        // collected ahead of it and end up beneath them.
        const bool fastRect = c.op == GraphicsOp::DrawRect && solid && !lineOn && run.empty();
        if (fastRect) {
            if (solidAlpha > 0)
                drawSolidRect(c.v[0], c.v[1], c.v[2], c.v[3], solidColor, solidAlpha, paint, bm);
            continue;
        }
        if (c.op == GraphicsOp::DrawQuads && c.payload) {
            // What was collected so far lies under the quads, so it has to be drawn first.
            flushRun();
            drawQuadBatch(*static_cast<const QuadBatch*>(c.payload.get()), paint,
                          static_cast<const QuadBatch*>(c.payload.get())->blend.value_or(bm));
            continue;
        }
        // A mesh under a gradient fill is left to the raster. With no fill, the mesh still ends
        // the run but draws nothing.
        if (c.op == GraphicsOp::DrawTriangles && c.payload &&
            (!fill || fill->op == GraphicsOp::BeginBitmapFill || fill->op == GraphicsOp::BeginFill ||
             fill->op == GraphicsOp::BeginShaderFill)) {
            flushRun();
            const auto* mesh = static_cast<const MeshBatch*>(c.payload.get());
            if (fill) drawMesh(*mesh, paint, mesh->blend.value_or(bm));
            continue;
        }
        const bool stateOnly = c.op == GraphicsOp::BeginFill || c.op == GraphicsOp::BeginGradientFill ||
                               c.op == GraphicsOp::BeginBitmapFill || c.op == GraphicsOp::BeginShaderFill ||
                               c.op == GraphicsOp::LineStyle;
        // Outside a run, a style is only remembered and added when one starts. Inside, it is
        // appended, as it changes how the following commands are drawn.
        if (stateOnly) {
            if (!run.empty()) {
                run.push_back(c);
                runHash = hashCommand(runHash, c);
            }
            continue;
        }
        if (c.op == GraphicsOp::EndFill) {
            if (!run.empty()) {
                run.push_back(c);
                flushRun();
            }
            continue;
        }
        // The run is rasterised on its own and knows nothing of earlier commands, so the current
        // line and fill are put in front. Its first drawing command sets the blend mode for the
        // whole run.
        if (run.empty()) {
            // A run starts: carry the fill and line in effect.
            runBlend = bm;
            if (line) {
                run.push_back(*line);
                runHash = hashCommand(runHash, *line);
            }
            if (fill) {
                run.push_back(*fill);
                runHash = hashCommand(runHash, *fill);
            }
        }
        run.push_back(c);
        runHash = hashCommand(runHash, c);
    }
    // Draws a last run that no EndFill closed.
    flushRun();
    // Lets go of bitmaps for runs the shape no longer has: with five cached and two drawn, slots 0
    // and 1 remain.
    if (g.renderCache) {
        auto& cache = *static_cast<GraphicsCache*>(g.renderCache.get());
        if (cache.runs.size() > runIndex) cache.runs.resize(runIndex);
    }
}

} // namespace platform
