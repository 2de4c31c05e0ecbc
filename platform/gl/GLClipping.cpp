// Clipping: scroll rectangles as scissor rectangles, or in the stencil under rotation.
#include "platform/gl/GLRendererImpl.h"

#include <cmath>

namespace platform {

// Limits drawing to a stack of clip rectangles. An axis-aligned one becomes a scissor rectangle;
// any other is drawn into the stencil, where pushClip raises the count inside its quad and popClip
// lowers it. Both flush first, because the pending batch belongs to the old clip. Pushes and pops
// must pair up in stack order.
void GLRenderer::Impl::applyScissor() {
    const Clip* top = scissorClip();
    if (!top) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    const int y = flipY ? H - (top->sy + top->sh) : top->sy;
    glScissor(top->sx, y, std::max(0, top->sw), std::max(0, top->sh));
}

namespace {

// Writes only the stencil while it lives: colour writes are off, and the frame's reuse keeps no
// picture meanwhile. Both come back however the write ends.
class StencilOnly {
public:
    explicit StencilOnly(bool& masked) : masked_(masked) {
        masked_ = true;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    ~StencilOnly() {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        masked_ = false;
    }
    StencilOnly(const StencilOnly&) = delete;
    StencilOnly& operator=(const StencilOnly&) = delete;

private:
    bool& masked_;
};

}  // namespace

// Applies op to the stencil where it equals ref inside the quad. The first flush must run before
// colour writes go off, and the last one while they still are, or the quad itself would show.
void GLRenderer::Impl::stencilQuad(const float* quad, int ref, GLenum op) {
    flush();
    const StencilOnly stencilOnly(reuse.masked);
    Program* p = defaultProgram();
    glStencilFunc(GL_EQUAL, ref, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, op);
    float* v = begin({.program = p, .shader = defaultShader.get(), .texture = white, .vertices = 4});
    const Matrix id;
    const ColorTransform ct;
    for (int k = 0; k < 4; ++k) {
        writeVertex(v, quad[k * 2], quad[k * 2 + 1], id, 0.5f, 0.5f, 1.0f, ct);
        v += p->stride;
    }
    quadIndices();
    flush();
}

void GLRenderer::Impl::pushClip(const Rectangle& r, const Matrix& m) {
    flush();
    Clip c{};
    // A quarter turn also fails this test, since its b and c are not zero, and takes the stencil
    // path.
    const bool axis = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9;
    if (axis) {
        double x0 = m.a * r.x + m.tx, x1 = m.a * (r.x + r.width) + m.tx;
        double y0 = m.d * r.y + m.ty, y1 = m.d * (r.y + r.height) + m.ty;
        // A negative scale reverses the edges: a = -1 and tx = 50 map 0..10 to 50..40.
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        // Edges are rounded, not sizes, so clips that touch share an edge without a gap.
        int sx = static_cast<int>(std::lround(x0)), sy = static_cast<int>(std::lround(y0));
        int ex = static_cast<int>(std::lround(x1)), ey = static_cast<int>(std::lround(y1));
        cutToScissor(sx, sy, ex, ey);
        c.stencil = false;
        c.sx = sx;
        c.sy = sy;
        c.sw = std::max(0, ex - sx);
        c.sh = std::max(0, ey - sy);
        clips.push_back(c);
        applyScissor();
        return;
    }
    c.stencil = true;
    const double xs[4] = {r.x, r.x + r.width, r.x, r.x + r.width};
    const double ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
    for (int k = 0; k < 4; ++k) {
        c.quad[k * 2] = static_cast<float>(m.a * xs[k] + m.c * ys[k] + m.tx);
        c.quad[k * 2 + 1] = static_cast<float>(m.b * xs[k] + m.d * ys[k] + m.ty);
    }
    if (stencilDepth == 0) {
        useStencilFrame();
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glClearStencil(0);
        if (const PixelWrite write(*this, 0); write) glClear(GL_STENCIL_BUFFER_BIT);
    }
    // Nested clips intersect: the second raises 1 to 2 only where the first already left 1, and
    // drawing then requires 2.
    stencilQuad(c.quad, stencilDepth, GL_INCR);
    ++stencilDepth;
    glStencilFunc(GL_EQUAL, stencilDepth, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    clips.push_back(c);
}

void GLRenderer::Impl::popClip() {
    flush();
    // The stack must not be empty here.
    Clip c = clips.back();
    clips.pop_back();
    if (!c.stencil) {
        applyScissor();
        return;
    }
    --stencilDepth;
    // Drawing the same quad again undoes the push: at depth 2 it turns the 2s back into 1s, which
    // the outer clip tests for.
    stencilQuad(c.quad, stencilDepth + 1, GL_DECR);
    if (stencilDepth == 0) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glStencilFunc(GL_EQUAL, stencilDepth, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

} // namespace platform
