/*
 * Paints a display object and its descendants into a bitmap by recursion. The matrix, colour
 * transform, blend mode and clip travel down the tree as arguments, each child combining its own
 * with its parent's, so nothing is kept between calls. An object's bitmap is drawn first, then its
 * graphics, then its children in index order, which puts later children on top. Vector commands
 * and quad batches both end in rasterizeGraphics(), the batches after being rewritten as filled
 * paths.
 */
#include "platform/gl/SoftwareCompositor.h"

#include "platform/display/BitmapData.h"
#include "platform/display/CairoRaster.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Axis-aligned bounding box of a local rectangle under m.
Rectangle mappedBox(const Rectangle& r, const Matrix& m) {
    const Point p[4] = {m.transformPoint({r.x, r.y}), m.transformPoint({r.x + r.width, r.y}),
                        m.transformPoint({r.x, r.y + r.height}), m.transformPoint({r.x + r.width, r.y + r.height})};
    // All four corners are needed because rotation can make any of them the extreme. A 10x20
    // rectangle at the origin turned by 90 degrees has corners (0,0), (0,10), (-20,0) and
    // (-20,10), so the box is x -20, y 0, width 20, height 10.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Replays the quads of one batch as bitmap-filled paths through Cairo.
void drawQuadsCpu(const QuadBatch& q, BitmapData& target, const Matrix& m, const ColorTransform* ct,
                  BlendMode blend, const Rectangle* clip, bool smoothing) {
    if (!q.texture || !q.texture->valid()) return;
    const double tw = q.texture->width(), th = q.texture->height();
    GraphicsCommandList cmds;
    cmds.reserve(static_cast<std::size_t>(q.quads) * 6);
    for (int i = 0; i < q.quads; ++i) {
        // Each quad takes 16 floats: four corners of x, y, u, v. Corner 1 differs from corner 0
        // along u, corner 2 along v, and corner 3 is opposite corner 0.
        const float* c = q.vertices.data() + i * 16;
        // Corner k's position and texture coordinate.
        const float p[8] = {c[0], c[1], c[4], c[5], c[8], c[9], c[12], c[13]};
        const float uv[8] = {c[2], c[3], c[6], c[7], c[10], c[11], c[14], c[15]};
        // The quad maps texture pixels (u*tw, v*th) to local positions affinely; solve from corners.
        const double u0 = uv[0] * tw, v0 = uv[1] * th, u1 = uv[2] * tw, v2 = uv[5] * th;
        const double du = u1 - u0, dv = v2 - v0;
        // A quad without extent in the texture has no such mapping, and the divisions below would
        // be by zero.
        if (du == 0 || dv == 0) continue;
        // With a texture 64 pixels wide, u from 0 to 0.5 gives du = 32; if x runs from 100 to 164
        // over that span, a is 64 / 32 = 2 and tx becomes 100.
        Matrix fill((p[2] - p[0]) / du, (p[3] - p[1]) / du, (p[4] - p[0]) / dv, (p[5] - p[1]) / dv, 0, 0);
        fill.tx = p[0] - (fill.a * u0 + fill.c * v0);
        fill.ty = p[1] - (fill.b * u0 + fill.d * v0);
        auto style = std::make_shared<BitmapStyle>();
        style->bitmap = q.texture;
        style->matrix = fill;
        style->repeat = false;
        style->smooth = q.smooth || smoothing;
        GraphicsCommand b;
        b.op = GraphicsOp::BeginBitmapFill;
        b.bitmap = std::move(style);
        cmds.push_back(std::move(b));
        cmds.push_back(GraphicsCommand::of(GraphicsOp::MoveTo, p[0], p[1]));
        cmds.push_back(GraphicsCommand::of(GraphicsOp::LineTo, p[2], p[3]));
        // Corner 3 comes before corner 2 so that the path follows the outline instead of crossing
        // itself.
        cmds.push_back(GraphicsCommand::of(GraphicsOp::LineTo, p[6], p[7]));
        cmds.push_back(GraphicsCommand::of(GraphicsOp::LineTo, p[4], p[5]));
        cmds.push_back(GraphicsCommand::of(GraphicsOp::EndFill));
    }
    // A blend mode set on the batch wins over the inherited one.
    rasterizeGraphics(target, cmds, m, ct, q.blend.value_or(blend), clip, smoothing);
}

void drawGraphics(const Graphics& g, BitmapData& target, const Matrix& m, const ColorTransform* ct, BlendMode blend,
                  const Rectangle* clip, bool smoothing) {
    const auto& cmds = g.commands();
    // Vector runs go to Cairo as they are; quad batches in between keep painter's order.
    GraphicsCommandList run;
    auto flush = [&] {
        if (!run.empty()) rasterizeGraphics(target, run, m, ct, blend, clip, smoothing);
        run.clear();
    };
    for (const auto& c : cmds) {
        if (c.op == GraphicsOp::DrawQuads && c.payload) {
            flush();
            drawQuadsCpu(*static_cast<const QuadBatch*>(c.payload.get()), target, m, ct, blend, clip, smoothing);
        } else {
            run.push_back(c);
        }
    }
    // Draws the commands left after the last batch, or the whole list when it has no batches.
    flush();
}

void drawTree(DisplayObject& obj, BitmapData& target, const Matrix& m, const ColorTransform& ct, BlendMode blend,
              const Rectangle* clip, bool smoothing) {
    const ColorTransform* ctp = ct.isIdentity() ? nullptr : &ct;
    bool bmpSmooth = false;
    if (BitmapData* bmp = obj.contentBitmap(bmpSmooth)) target.draw(*bmp, &m, ctp, blend, clip, smoothing || bmpSmooth);
    if (Graphics* g = obj.contentGraphics()) drawGraphics(*g, target, m, ctp, blend, clip, smoothing);
    if (!obj.isContainer()) return;
    auto& c = static_cast<DisplayObjectContainer&>(obj);
    for (int i = 0; i < c.numChildren(); ++i) {
        DisplayObjectPtr child = c.getChildPtrAt(i);
        // Skipping a child here skips its whole subtree.
        if (!child || !child->visible() || child->alpha() <= 0) continue;
        // Child content goes to parent space first and then through m to target pixels; the order
        // of the product matters.
        Matrix cm = child->contentToParent();
        cm.concat(m);
        ColorTransform cct = ct;
        ColorTransform own = child->colorTransform();
        // Alpha scales the offset as well as the multiplier, so the whole alpha result fades:
        // alpha 0.5 turns multiplier 0.8 and offset 40 into 0.4 and 20.
        own.alphaMultiplier *= child->alpha();
        own.alphaOffset *= child->alpha();
        cct.concat(own);
        // NORMAL means inherit, so a plain child of a blended parent is drawn with the parent's
        // mode.
        const BlendMode cb = child->blendMode() == BlendMode::NORMAL ? blend : child->blendMode();
        if (const auto& sr = child->scrollRect()) {
            // The scroll rectangle is in the child's content space, while clips are in target
            // pixels, so it is mapped before it is intersected. Nested clips can therefore only
            // shrink.
            Rectangle box = mappedBox(*sr, cm);
            if (clip) box = box.intersection(*clip);
            if (box.isEmpty()) continue;
            drawTree(*child, target, cm, cct, cb, &box, smoothing);
        } else {
            drawTree(*child, target, cm, cct, cb, clip, smoothing);
        }
    }
}

} // namespace

void SoftwareCompositor::drawObject(DisplayObject& obj, BitmapData& target, const Matrix& matrix,
                                    const ColorTransform* colorTransform, BlendMode blendMode, const Rectangle* clip,
                                    bool smoothing) {
    const ColorTransform ct = colorTransform ? *colorTransform : ColorTransform();
    drawTree(obj, target, matrix, ct, blendMode, clip, smoothing);
}

} // namespace platform
