// Quads and meshes into the batch: bitmaps, solid rectangles (as scissored clears where they
// can be), quad batches on the lean, flat, pack-page or tinted paths, cut to their inked cells.
#include "platform/gl/GLRendererImpl.h"

#include <cmath>

namespace platform {

// Turns bitmaps, rectangles, quad batches and triangle meshes into vertices of the shared batch. A
// draw picks a program, calls begin() with the state it needs, writes its vertices at that
// program's stride and then adds indices. drawQuadBatch() chooses the path: tinted, packed, lean
// or flat, else the batch's own shader or the default one. The paths share prog, batchAlpha,
// vertexCount and verts; batchAlpha is set after begin(), since one flat batch has a single alpha.
// cutVerts, solidVerts and runs are scratch that cutClearRegions() refills.
void GLRenderer::Impl::drawBitmap(BitmapData& bd, const Paint& paint, bool sm) {
    TextureEntry* e = textureFor(bd);
    Shader* used = nullptr;
    Program* p = programOr(paint.shader, used);
    if (!p) return;
    float* v = begin({.program = p, .shader = used, .texture = e->id, .texW = bd.width(), .texH = bd.height(), .entry = e,
                      .smooth = sm, .blend = paint.blend, .vertices = 4, .colorTransform = paint.hasCT});
    const double w = bd.width(), h = bd.height();
    // Corners go top left, top right, bottom left, bottom right, so bit 0 of k means right and bit
    // 1 means bottom.
    const double xs[4] = {0, w, 0, w}, ys[4] = {0, 0, h, h};
    const float us[4] = {0, 1, 0, 1}, ts[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        writeVertex(v, xs[k], ys[k], paint.m, us[k], ts[k], static_cast<float>(paint.alpha), paint.ct);
        liveAttributes(v, *p, used, k);
        v += p->stride;
    }
    quadIndices();
    ++stats.quads;
}

// Returns true when the rectangle is dealt with, even if none of it is visible, and false when it
// has to be drawn as a quad. A clear writes its colour without blending, so the caller must ask
// only for opaque NORMAL fills.
bool GLRenderer::Impl::clearRect(double x, double y, double w, double h, const Matrix& m, float r, float g, float b) {
    if (stencilDepth != 0) return false;  // clears ignore the stencil test
    // Corners exactly as the vertices would carry them; they must form an upright rectangle.
    const auto px = [&m](double u, double v) { return static_cast<float>(m.a * u + m.c * v + m.tx); };
    const auto py = [&m](double u, double v) { return static_cast<float>(m.b * u + m.d * v + m.ty); };
    // The corners are compared for exact equality: a turn or skew that shows in the floats makes
    // px(x, y + h) differ from fx0, and a NaN is unequal to itself, so both are refused.
    float fx0 = px(x, y), fx1 = px(x + w, y), fy0 = py(x, y), fy1 = py(x, y + h);
    if (px(x, y + h) != fx0 || px(x + w, y + h) != fx1 || py(x + w, y) != fy0 || py(x + w, y + h) != fy1)
        return false;
    if (fx0 > fx1) std::swap(fx0, fx1);
    if (fy0 > fy1) std::swap(fy0, fy1);
    // An edge past the target's own edge covers whole pixels there too (a camera's backdrop a
    // little larger than the screen under a zoom).
    const auto whole = [](float v, bool beyond) { return std::isfinite(v) && (beyond || v == std::nearbyint(v)); };
    // With W at 1280, edges at -10.5 and 1290.25 pass and are clamped to 0 and 1280, while a left
    // edge at 10.5 fails: it would cover part of a pixel, which a clear cannot do.
    if (!whole(fx0, fx0 <= 0) || !whole(fx1, fx1 >= static_cast<float>(W)) || !whole(fy0, fy0 <= 0) ||
        !whole(fy1, fy1 >= static_cast<float>(H)))
        return false;
    const auto pixel = [](float v, int hi) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi))); };
    int x0 = pixel(fx0, W), x1 = pixel(fx1, W), y0 = pixel(fy0, H), y1 = pixel(fy1, H);
    // glScissor() below replaces the active clip, so the clip is first worked into the rectangle.
    cutToScissor(x0, y0, x1, y1);
    if (x1 <= x0 || y1 <= y0) return true;
    // Quads batched earlier lie under this rectangle, so they have to reach the target first.
    flush();
    const auto bits = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
    // The key covers what decides the pixels: the rectangle and the colour. Two coordinates share
    // one word, x0 = 3 and y0 = 5 giving 3 << 32 | 5; the cast through uint32_t keeps the low one
    // from spilling into the high half.
    uint64_t key = frameMix(0x636c656172ull, bits(x0) << 32 | bits(y0));
    key = frameMix(key, bits(x1) << 32 | bits(y1));
    key = frameMix(key, floatBits(r) << 32 | floatBits(g));
    key = frameMix(key, floatBits(b));
    if (const PixelWrite write(*this, key, double(x1 - x0) * double(y1 - y0)); write) {
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom: with flipY, H = 720 and rows 10 to 30, the box starts at
        // 690.
        glScissor(x0, flipY ? H - y1 : y0, x1 - x0, y1 - y0);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        applyScissor();
    }
    return true;
}

void GLRenderer::Impl::drawSolidRect(double x, double y, double w, double h, uint32_t rgb, double fillAlpha,
                                     const Paint& paint, BlendMode bm) {
    Program* p = defaultProgram();
    if (!p) return;
    // White texel times a multiplier of the transformed fill colour.
    ColorTransform c;
    const auto ch = [](uint32_t v, int sh) { return static_cast<double>((v >> sh) & 0xFF); };
    // A channel of 128 with multiplier 0.5 and offset 10 becomes 74, then 74 / 255. The clamp is
    // made in 0 to 255 because the offsets are on that scale.
    c.redMultiplier = std::clamp(ch(rgb, 16) * paint.ct.redMultiplier + paint.ct.redOffset, 0.0, 255.0) / 255.0;
    c.greenMultiplier = std::clamp(ch(rgb, 8) * paint.ct.greenMultiplier + paint.ct.greenOffset, 0.0, 255.0) / 255.0;
    c.blueMultiplier = std::clamp(ch(rgb, 0) * paint.ct.blueMultiplier + paint.ct.blueOffset, 0.0, 255.0) / 255.0;
    const double a = std::clamp(fillAlpha * paint.ct.alphaMultiplier + paint.ct.alphaOffset / 255.0, 0.0, 1.0) *
                     paint.alpha;
    // Compared as a float since the vertex would carry one: a double a hair under 1 that rounds to
    // 1 counts as opaque.
    if (static_cast<float>(a) == 1.0f && bm == BlendMode::NORMAL &&
        clearRect(x, y, w, h, paint.m, static_cast<float>(c.redMultiplier), static_cast<float>(c.greenMultiplier),
                  static_cast<float>(c.blueMultiplier))) {
        ++stats.quads;
        return;
    }
    float* v = begin({.program = p, .shader = defaultShader.get(), .texture = white, .blend = bm, .vertices = 4,
                      .colorTransform = true});
    const double xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    for (int k = 0; k < 4; ++k) {
        writeVertex(v, xs[k], ys[k], paint.m, 0.5f, 0.5f, static_cast<float>(a), c);
        v += p->stride;
    }
    quadIndices();
    ++stats.quads;
}

// The order of the paths matters: tinted batches leave first because the packed and lean paths
// take no account of q.tint, and the packed path is tried before the batch's own texture is looked
// up.
void GLRenderer::Impl::drawQuadBatch(const QuadBatch& q, const Paint& paint, BlendMode bm) {
    Shader* used = nullptr;
    Program* p = programOr(q.shader.get(), used);
    if (!p) return;
    const bool plain = q.plain && (q.plainIgnoresPaintColorTransform || !paint.hasCT) &&
                       (!q.shader || used == q.shader.get());
    if (plain && q.tinted) {
        drawTintedQuads(q, paint, bm);
        return;
    }
    if (plain && drawPackedQuads(q, paint, bm)) return;
    GLuint texture = white;
    int tw = 1, th = 1;
    TextureEntry* e = batchTexture(q, texture, tw, th);
    const float baseAlpha = static_cast<float>(paint.alpha);
    if (plain) {
        if (Program* lean = leanProgram()) {
            drawLeanQuads(q, paint, bm, *lean, texture, tw, th, e);
            return;
        }
        // No lean program: the default one draws plainly too without a colour transform.
        p = defaultProgram();
        used = defaultShader.get();
        if (!p) return;
    }
    // Captured uniforms and attributes belong to the batch's own shader, so they are passed on
    // only when that shader is the one in use.
    const QuadBatch* uniforms = used == q.shader.get() ? &q : nullptr;
    float* v = begin({.program = p, .shader = used, .uniforms = uniforms, .texture = texture, .texW = tw, .texH = th,
                      .entry = e, .smooth = q.smooth, .repeat = q.repeat, .blend = bm, .vertices = q.quads * 4,
                      .colorTransform = plain ? false : paint.hasCT});
    const bool captured = uniforms && q.attributeFloats > 0;
    const bool perVertexAlpha = q.plain && q.alphas.size() >= static_cast<std::size_t>(q.quads) * 4;
    const int extra = p->stride - kBaseFloats;
    for (int i = 0; i < q.quads; ++i) {
        for (int k = 0; k < 4; ++k) {
            const float* c = q.vertices.data() + static_cast<std::size_t>(i * 4 + k) * QuadBatch::kVertexFloats;
            const float alpha = perVertexAlpha ? baseAlpha * q.alphas[static_cast<std::size_t>(i * 4 + k)] : baseAlpha;
            writeVertex(v, c[0], c[1], paint.m, c[2], c[3], alpha, paint.ct);
            if (captured) {
                const float* src = q.attributes.data() + static_cast<std::size_t>((i * 4 + k) * q.attributeFloats);
                // With 3 captured floats and room for 5, three are copied and two zeroed; with
                // room for 2, the third is dropped. src still moves on by q.attributeFloats for
                // each corner.
                const int n = std::min(q.attributeFloats, extra);
                std::memcpy(v + kBaseFloats, src, static_cast<std::size_t>(n) * 4);
                if (n < extra) std::fill(v + kBaseFloats + n, v + p->stride, 0.0f);
            } else if (extra > 0) {
                std::fill(v + kBaseFloats, v + p->stride, 0.0f);
            }
            v += p->stride;
        }
        quadIndices();
    }
    stats.quads += q.quads;
}

// A tinted copy of the texture lets the quads go down the lean path like plain ones. Without an
// entry, such a copy or a lean program, the default program applies the tint as a colour
// transform. paint.ct is used on neither way; drawQuadBatch() sends a paint with a transform here
// only if the batch ignores it.
void GLRenderer::Impl::drawTintedQuads(const QuadBatch& q, const Paint& paint, BlendMode bm) {
    GLuint texture = white;
    int tw = 1, th = 1;
    TextureEntry* e = batchTexture(q, texture, tw, th);
    if (e)
        if (TextureEntry* t = tintedFor(*q.texture, *e, q.tint))
            if (Program* lean = leanProgram()) {
                drawLeanQuads(q, paint, bm, *lean, t->id, tw, th, t);
                stats.quadsTinted += q.quads;
                return;
            }
    Program* p = defaultProgram();
    if (!p) return;
    const ColorTransform ct(q.tint[0], q.tint[1], q.tint[2], q.tint[3], q.tint[4], q.tint[5], q.tint[6], q.tint[7]);
    float* v = begin({.program = p, .shader = defaultShader.get(), .texture = texture, .texW = tw, .texH = th, .entry = e,
                      .smooth = q.smooth, .repeat = q.repeat, .blend = bm, .vertices = q.quads * 4,
                      .colorTransform = true});
    const std::size_t n = static_cast<std::size_t>(q.quads) * 4;
    const float* alphas = q.alphas.size() >= n ? q.alphas.data() : nullptr;
    const float base = static_cast<float>(paint.alpha);
    for (std::size_t i = 0; i < n; ++i) {
        const float* c = q.vertices.data() + i * QuadBatch::kVertexFloats;
        writeVertex(v, c[0], c[1], paint.m, c[2], c[3], alphas ? base * alphas[i] : base, ct);
        v += p->stride;
        if (i % 4 == 3) quadIndices();
    }
    stats.quads += q.quads;
}

// Each refusal comes before begin(), so false means that no quad has been added and the caller may
// draw them another way.
bool GLRenderer::Impl::drawPackedQuads(const QuadBatch& q, const Paint& paint, BlendMode bm) {
    if (!packing || !q.texture || !q.texture->valid() || q.repeat) return false;
    const int w = q.texture->width(), h = q.texture->height();
    if (!packable(w, h)) return false;
    // Past the layer's own edge the sampler clamps to the copied texels as the image would.
    const float umax = w + kPackGutter >= kPackW ? 1e30f : 1.0f + 1.0f / static_cast<float>(w);
    // The limit lets sampling run one texel past the image, to 1 + 1/64 for a height of 64. There
    // is no lower limit: the image starts at the layer's corner, so coordinates under 0 meet the
    // sampler's clamp.
    const float vmax = h + kPackGutter >= kPackH ? 1e30f : 1.0f + 1.0f / static_cast<float>(h);
    const std::size_t n = static_cast<std::size_t>(q.quads) * 4;
    const float* src = q.vertices.data();
    for (std::size_t i = 0; i < n; ++i)
        if (!(src[i * 4 + 2] <= umax && src[i * 4 + 3] <= vmax)) return false;  // NaN too
    Program* pk = packProgram();
    if (!pk) return false;
    TextureEntry* e = packedFor(*q.texture);
    if (!e) return false;
    float* v = begin({.program = pk, .shader = packShader.get(), .texture = packPages[static_cast<std::size_t>(e->packPage)],
                      .texW = kPackW, .texH = kPackH, .page = e->packPage, .smooth = q.smooth, .blend = bm,
                      .vertices = q.quads * 4});
    writeLean(v, kPackFloats, src, n, paint.m, static_cast<float>(paint.alpha),
              q.alphas.size() >= n ? q.alphas.data() : nullptr);
    // Width and layer share one float: a width of 100 in layer 2 gives 2 * kPackStride + 100. The
    // pack shader gets the layer back by dividing by kPackStride and the width as the rest, so the
    // width has to stay below kPackStride.
    const float k0 = static_cast<float>(w) + kPackStride * static_cast<float>(e->packLayer);
    const float k1 = static_cast<float>(h);
    for (std::size_t i = 0; i < n; ++i, v += kPackFloats) {
        v[5] = k0;
        v[6] = k1;
    }
    addQuads(q.quads);
    stats.quads += q.quads;
    stats.quadsPacked += q.quads;
    return true;
}

// Sorts a plain batch by its alphas. Mixed ones go to drawAlphaRuns() or a lean batch; a single
// alpha prefers the flat program, unless joining the open batch as lean saves a draw call. Large
// smooth quads are first cut to their inked cells, which changes src, n and quads for all that
// follows.
void GLRenderer::Impl::drawLeanQuads(const QuadBatch& q, const Paint& paint, BlendMode bm, Program& lean,
                                     GLuint texture, int tw, int th, TextureEntry* e) {
    const Matrix& m = paint.m;
    float baseAlpha = static_cast<float>(paint.alpha);
    std::size_t n = static_cast<std::size_t>(q.quads) * 4;
    int quads = q.quads;
    const float* src = q.vertices.data();
    // Content that lands on the stage unmoved (a camera at 1x zoom) streams as it is.
    const bool identity = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0;
    const float* alphas = q.alphas.size() >= n ? q.alphas.data() : nullptr;
    const bool same = !alphas || q.sameAlpha;
    if (!same && raster.alphaRuns()) {
        if (Program* flat = flatProgram()) {
            drawAlphaRuns(q, m, baseAlpha, *flat, lean, texture, tw, th, e, bm);
            return;
        }
    }
    Program* flat = same ? flatProgram() : nullptr;
    const float a = alphas ? baseAlpha * alphas[0] : baseAlpha;
    stats.quads += q.quads;  // the batch's own quads, however many parts they go out as
    bool cut = false;
    // Smooth only: nearest sampling would show the parts' corners rounding apart from the
    // whole quad's as the odd texel taken beside the right one.
    if (e && e->cellsX > 0 && same && bm == BlendMode::NORMAL && !q.repeat && q.smooth) {
        const int kept = cutClearRegions(q, m, *e, tw, th, flat && a == 1.0f);
        if (kept >= 0) {
            cut = true;
            // Solid parts are split off only with the flat program at alpha 1, so a non-empty
            // solidVerts implies that flat is set.
            if (!solidVerts.empty()) drawSolidParts(*flat, texture, tw, th, e, m);
            quads = kept;
            n = static_cast<std::size_t>(kept) * 4;
            src = cutVerts.data();
            // cutVerts no longer matches q.alphas corner for corner, so the one alpha moves into
            // baseAlpha.
            alphas = nullptr;
            baseAlpha = a;
            if (kept == 0) return;  // all of it clear
        }
    }
    const bool joins = vertexCount > 0 && texture == tex && q.smooth == smooth && q.repeat == repeat && bm == blend &&
                       !batchSolid;
    if (flat && joins && prog == flat && !(batchAlpha == a) && !raster.alphaRuns()) {
        // Quads of another alpha: the batch takes its alpha per vertex and goes on, rather
        // than a draw call per alpha (sprites of a few alphas, interleaved).
        widenToLean(lean);
        flat = nullptr;
    } else if (flat && joins && prog == &lean) {
        flat = nullptr;  // a lean batch takes quads of one alpha as they are
    }
    if (flat) {
        // begin() is not told the alpha, so a flat batch with another one has to be ended here,
        // before its batchAlpha is overwritten.
        if (vertexCount > 0 && prog == flat && !(batchAlpha == a)) flush();
        static_assert(kFlatFloats == QuadBatch::kVertexFloats, "the flat layout is the batch's own");
        // A lone batch is drawn from q.vertices itself. That works only for the first quads of an
        // empty batch, and not for cut ones, whose vertices sit in scratch that the next cut
        // clears. The borrowed vertices must stay put until the flush or ownBorrowed().
        const bool lone = identity && !cut && vertexCount == 0 && verts.size() == 0;
        float* v = begin({.program = flat, .shader = flatShader.get(), .texture = texture, .texW = tw, .texH = th,
                          .entry = e, .smooth = q.smooth, .repeat = q.repeat, .blend = bm,
                          .vertices = lone ? 0 : quads * 4});
        batchAlpha = a;
        if (lone) {
            borrowed = src;
            borrowedFloats = n * kFlatFloats;
        } else if (identity) {
            std::memcpy(v, src, n * kFlatFloats * sizeof(float));
        } else {
            writeFlat(v, src, n, m);
        }
    } else {
        float* v = begin({.program = &lean, .shader = leanShader.get(), .texture = texture, .texW = tw, .texH = th,
                          .entry = e, .smooth = q.smooth, .repeat = q.repeat, .blend = bm, .vertices = quads * 4});
        writeLean(v, kLeanFloats, src, n, m, baseAlpha, alphas);
    }
    addQuads(quads);
}

// Splits the batch into runs so that quads of even alpha keep the flat program. Quad alphas of 1,
// 1, 0.5 and then one with uneven corners give a flat run of two, a flat run of one and a lean
// quad.
void GLRenderer::Impl::drawAlphaRuns(const QuadBatch& q, const Matrix& m, float baseAlpha, Program& flat, Program& lean,
                                     GLuint texture, int tw, int th, TextureEntry* e, BlendMode bm) {
    const float* al = q.alphas.data();
    const float* src = q.vertices.data();
    stats.quads += q.quads;
    // Every corner of quad k at alpha v.
    const auto allAt = [al](int k, float v) {
        const float* c = al + static_cast<std::size_t>(k) * 4;
        return c[0] == v && c[1] == v && c[2] == v && c[3] == v;
    };
    for (int i = 0; i < q.quads;) {
        const float* qa = al + static_cast<std::size_t>(i) * 4;
        const bool even = allAt(i, qa[0]);
        int j = i + 1;
        if (even)
            while (j < q.quads && allAt(j, qa[0])) ++j;
        const std::size_t n = static_cast<std::size_t>(j - i) * 4;
        const float* from = src + static_cast<std::size_t>(i) * 4 * QuadBatch::kVertexFloats;
        if (even) {
            const float a = baseAlpha * qa[0];
            if (vertexCount > 0 && !(prog == &flat && batchAlpha == a)) flush();
            float* v = begin({.program = &flat, .shader = flatShader.get(), .texture = texture, .texW = tw, .texH = th,
                              .entry = e, .smooth = q.smooth, .repeat = q.repeat, .blend = bm,
                              .vertices = static_cast<int>(n)});
            batchAlpha = a;
            writeFlat(v, from, n, m);
        } else {
            float* v = begin({.program = &lean, .shader = leanShader.get(), .texture = texture, .texW = tw, .texH = th,
                              .entry = e, .smooth = q.smooth, .repeat = q.repeat, .blend = bm,
                              .vertices = static_cast<int>(n)});
            writeLean(v, kLeanFloats, from, n, m, baseAlpha, qa);
        }
        addQuads(j - i);
        i = j;
    }
}

// Takes positions not yet transformed, four floats a vertex, and draws them at alpha 1. It has to
// follow cutClearRegions() directly, since the next call of that clears solidVerts.
void GLRenderer::Impl::drawSolidParts(Program& flat, GLuint texture, int tw, int th, TextureEntry* e, const Matrix& m) {
    const std::size_t n = solidVerts.size() / 4;
    // A batch of its own: begin() flushes whatever came before, solid parts of one alpha aside.
    float* v = begin({.program = &flat, .shader = flatShader.get(), .texture = texture, .texW = tw, .texH = th, .entry = e,
                      .smooth = true, .solid = true, .vertices = static_cast<int>(n)});
    batchAlpha = 1.0f;
    writeFlat(v, solidVerts.data(), n, m);
    addQuads(static_cast<int>(n / 4));
    stats.solidParts += static_cast<int>(n / 4);
}

// Fills cutVerts with the parts to blend and, when splitSolid holds, solidVerts with the solid
// ones, both still in the batch's own coordinates; m serves just to measure size. Returns the
// number of quads in cutVerts, or -1 if no quad was cut and the caller keeps its own vertices. 0
// means that what was left was clear or went to solidVerts.
int GLRenderer::Impl::cutClearRegions(const QuadBatch& q, const Matrix& m, const TextureEntry& e, int tw, int th,
                                      bool splitSolid) {
    constexpr double kWorthCutting = 128.0 * 128.0;  // screen pixels of one quad
    // The determinant turns area in the batch into area on screen: a 100 by 100 quad at scale 2
    // counts 40000 and can be cut, at scale 1 it counts 10000 and stays whole.
    const double det = std::abs(m.a * m.d - m.b * m.c);
    // Solid parts go out before the rest, which with several quads could change which one lies on
    // top.
    splitSolid = splitSolid && q.quads == 1;
    cutVerts.clear();
    solidVerts.clear();
    bool any = false;
    const float* c = q.vertices.data();
    for (int i = 0; i < q.quads; ++i, c += 16) {
        const float *c0 = c, *c1 = c + 4, *c2 = c + 8, *c3 = c + 12;
        const double area = std::abs((c1[0] - c0[0]) * (c2[1] - c0[1]) - (c1[1] - c0[1]) * (c2[0] - c0[0])) * det;
        const float u0 = c0[2], v0 = c0[3], u1 = c1[2], v1 = c2[3];
        // The texture rectangle must be upright, though it may be mirrored, and lie within 0 to 1,
        // where the cell map applies. Unequal ends also keep emit from dividing by zero.
        const bool upright = c1[3] == v0 && c2[2] == u0 && c3[2] == u1 && c3[3] == v1 && u0 != u1 && v0 != v1 &&
                             std::min(u0, u1) >= 0 && std::max(u0, u1) <= 1 && std::min(v0, v1) >= 0 &&
                             std::max(v0, v1) <= 1;
        // With the fourth corner in its place, texture coordinates are linear over the quad, so a
        // part can be placed by its fractions along two edges alone.
        const bool parallelogram = std::abs(c3[0] - (c1[0] + c2[0] - c0[0])) < 1e-3f &&
                                   std::abs(c3[1] - (c1[1] + c2[1] - c0[1])) < 1e-3f;
        // Quads left whole are copied in turn, so cutVerts keeps the batch's order.
        if (area < kWorthCutting || !upright || !parallelogram) {
            cutVerts.insert(cutVerts.end(), c, c + 16);
            continue;
        }
        any = true;
        ++stats.quadsCut;
        // The quad's edges (u runs along e, v along f) and their cross product.
        const double ex = double(c1[0]) - c0[0], ey = double(c1[1]) - c0[1];
        const double fx = double(c2[0]) - c0[0], fy = double(c2[1]) - c0[1];
        const double cross = ex * fy - ey * fx;
        const double umin = std::min(u0, u1), umax = std::max(u0, u1);
        const double vmin = std::min(v0, v1), vmax = std::max(v0, v1);
        const double ta = umin * tw, tb = umax * tw, sa = vmin * th, sb = vmax * th;
        // First and last cell touched. If kCell were 32, texels 40 to 96 would give floor(1.25) =
        // 1 and ceil(3) - 1 = 2: an edge right on a boundary does not pull in the next cell.
        const int cxa = std::clamp(static_cast<int>(std::floor(ta / kCell)), 0, e.cellsX - 1);
        const int cxb = std::clamp(static_cast<int>(std::ceil(tb / kCell)) - 1, cxa, e.cellsX - 1);
        const int cya = std::clamp(static_cast<int>(std::floor(sa / kCell)), 0, e.cellsY - 1);
        const int cyb = std::clamp(static_cast<int>(std::ceil(sb / kCell)) - 1, cya, e.cellsY - 1);
        // One rectangle in texture space: corners in the quad's own orientation, positions on
        // the quad's plane.
        const auto emit = [&](int xa, int xb, int ya, int yb, uint8_t kind) {
            std::vector<float>& out = kind == kSolidCell ? solidVerts : cutVerts;
            const double xl = xa * kCell, xr = (xb + 1) * kCell, yt = ya * kCell, yb2 = (yb + 1) * kCell;
            // An edge at or beyond the quad's own takes the quad's exact coordinate; inner edges
            // come from the cell boundary by one formula, so neighbouring parts share them.
            const float ua = xl <= ta ? static_cast<float>(umin) : static_cast<float>(xl / tw);
            const float ub = xr >= tb ? static_cast<float>(umax) : static_cast<float>(xr / tw);
            const float va = yt <= sa ? static_cast<float>(vmin) : static_cast<float>(yt / th);
            const float vb = yb2 >= sb ? static_cast<float>(vmax) : static_cast<float>(yb2 / th);
            const float us[2] = {u0 < u1 ? ua : ub, u0 < u1 ? ub : ua};
            const float vs[2] = {v0 < v1 ? va : vb, v0 < v1 ? vb : va};
            for (int k = 0; k < 4; ++k) {
                // The corner's position as the GPU will get it, then the texture coordinate
                // that the whole quad has at exactly that position, so sampling inside a
                // part matches the whole quad's as closely as floats allow.
                const double fu = (us[k & 1] - double(u0)) / (double(u1) - u0);
                const double fv = (vs[k >> 1] - double(v0)) / (double(v1) - v0);
                const float x = static_cast<float>(c0[0] + fu * ex + fv * fx);
                const float y = static_cast<float>(c0[1] + fu * ey + fv * fy);
                const double dx = x - double(c0[0]), dy = y - double(c0[1]);
                // Solves (dx, dy) = gu * e + gv * f for the rounded position, both fractions over
                // the same cross product.
                const double gu = (dx * fy - dy * fx) / cross, gv = (ex * dy - ey * dx) / cross;
                out.push_back(x);
                out.push_back(y);
                out.push_back(static_cast<float>(u0 + gu * (double(u1) - u0)));
                out.push_back(static_cast<float>(v0 + gv * (double(v1) - v0)));
            }
        };
        // Runs of inked cells (of one kind, when solid ones go apart) a row, merged down while
        // the next row has the same run.
        const auto kindOf = [&](uint8_t cell) { return splitSolid || cell == kClearCell ? cell : kInkedCell; };
        std::vector<CutRun>& open = runs;
        open.clear();
        // If rows 0 and 1 have a run over cells 2 to 5 and row 2 one over 2 to 6, the first closes
        // as one part for rows 0 to 1 and the second opens with its top at 2.
        for (int y = cya; y <= cyb; ++y) {
            for (CutRun& r : open) r.kept = false;
            const uint8_t* row = e.inked.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.cellsX);
            // Runs opened in this row are stored from this index on, so only those of the row
            // above are offered for a match.
            const std::size_t before = open.size();
            for (int x = cxa; x <= cxb;) {
                const uint8_t kind = kindOf(row[x]);
                if (kind == kClearCell) { ++x; continue; }
                int xe = x;
                while (xe + 1 <= cxb && kindOf(row[xe + 1]) == kind) ++xe;
                bool joined = false;
                for (std::size_t k = 0; k < before && !joined; ++k)
                    if (open[k].a == x && open[k].b == xe && open[k].kind == kind) open[k].kept = joined = true;
                if (!joined) open.push_back({x, xe, y, kind, true});
                x = xe + 1;
            }
            // Runs the row did not continue end at y - 1 and are emitted; the others are packed to
            // the front in place.
            std::size_t w = 0;
            for (std::size_t k = 0; k < open.size(); ++k) {
                if (open[k].kept) open[w++] = open[k];
                else emit(open[k].a, open[k].b, open[k].top, y - 1, open[k].kind);
            }
            open.resize(w);
        }
        for (const CutRun& r : open) emit(r.a, r.b, r.top, cyb, r.kind);
    }
    return any ? static_cast<int>(cutVerts.size() / 16) : -1;
}

// Changes the open flat batch to the lean layout in place. Vertex count and order stay, so indices
// already added remain right; the flat batch's single alpha is written into each vertex.
void GLRenderer::Impl::widenToLean(Program& lean) {
    ownBorrowed();
    const std::size_t n = static_cast<std::size_t>(vertexCount);
    verts.grow(n * (kLeanFloats - kFlatFloats));
    float* v = verts.data();
    // With 4 floats flat and 5 lean, vertex 3 moves from floats 12 to 15 up to 15 to 19. The
    // ranges overlap, so all four values are read before any is written.
    for (std::size_t i = n; i-- > 0;) {  // back to front: each vertex moves up, never over one unread
        const float x = v[i * kFlatFloats], y = v[i * kFlatFloats + 1];
        const float u = v[i * kFlatFloats + 2], t = v[i * kFlatFloats + 3];
        float* d = v + i * kLeanFloats;
        d[0] = x;
        d[1] = y;
        d[2] = u;
        d[3] = t;
        d[4] = batchAlpha;
    }
    prog = &lean;
    shader = leanShader.get();
}

// Vertices keep the mesh's order and its indices are shifted to the batch's. With no vertices or
// no program nothing is drawn.
void GLRenderer::Impl::drawMesh(const MeshBatch& mesh, const Paint& paint, BlendMode bm) {
    const auto& d = mesh.data;
    const std::size_t nv = d.vertices.size() / 2;
    if (nv == 0) return;
    Shader* used = nullptr;
    Program* p = programOr(mesh.shader.get(), used);
    if (!p) return;
    GLuint texture = white;
    int tw = 1, th = 1;
    TextureEntry* e = nullptr;
    ColorTransform c = paint.ct;
    double a = paint.alpha;
    bool ct = paint.hasCT;
    if (mesh.texture && mesh.texture->valid()) {
        e = textureFor(*mesh.texture);
        texture = e->id;
        tw = mesh.texture->width();
        th = mesh.texture->height();
    } else {
        // Without a texture the mesh's colour replaces the paint's transform and works as a
        // multiplier on the white texel.
        c = ColorTransform();
        c.redMultiplier = ((mesh.color >> 16) & 0xFF) / 255.0;
        c.greenMultiplier = ((mesh.color >> 8) & 0xFF) / 255.0;
        c.blueMultiplier = (mesh.color & 0xFF) / 255.0;
        a *= mesh.alpha;
        ct = true;
    }
    // Four vertices with 12 values have a third value each, which is skipped; with 8 they have
    // pairs. Vertices past the end of the list keep 0.5, the middle of the texture.
    const std::size_t uvStride = d.uvtData.size() >= nv * 3 ? 3 : 2;
    float* v = begin({.program = p, .shader = used, .texture = texture, .texW = tw, .texH = th, .entry = e,
                      .smooth = mesh.smooth, .repeat = mesh.repeat, .blend = bm,
                      .vertices = static_cast<int>(nv), .colorTransform = ct});
    for (std::size_t i = 0; i < nv; ++i) {
        float u = 0.5f, t = 0.5f;
        if (d.uvtData.size() >= (i + 1) * uvStride) {
            u = static_cast<float>(d.uvtData[i * uvStride]);
            t = static_cast<float>(d.uvtData[i * uvStride + 1]);
        }
        writeVertex(v, d.vertices[i * 2], d.vertices[i * 2 + 1], paint.m, u, t, static_cast<float>(a), c);
        if (p->stride > kBaseFloats) std::fill(v + kBaseFloats, v + p->stride, 0.0f);
        v += p->stride;
    }
    beginMeshIndices();
    // Read after begin(), which may flush, and before vertexCount is raised at the end: with 8
    // vertices in the batch, the triangle 0, 1, 2 becomes 8, 9, 10.
    const uint32_t base = static_cast<uint32_t>(vertexCount);
    if (d.indices.empty()) {
        // Vertices that do not fill a triangle are left out: 7 make two triangles.
        for (std::size_t i = 0; i + 2 < nv; i += 3)
            for (int k = 0; k < 3; ++k) indices.push_back(base + static_cast<uint32_t>(i) + static_cast<uint32_t>(k));
    } else {
        for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
            bool ok = true;
            for (int k = 0; k < 3; ++k) {
                const int ix = d.indices[i + static_cast<std::size_t>(k)];
                ok = ok && ix >= 0 && static_cast<std::size_t>(ix) < nv;
            }
            if (!ok) continue;  // an index outside the mesh: skip that triangle
            for (int k = 0; k < 3; ++k) indices.push_back(base + static_cast<uint32_t>(d.indices[i + static_cast<std::size_t>(k)]));
        }
    }
    vertexCount += static_cast<int>(nv);
}

} // namespace platform
