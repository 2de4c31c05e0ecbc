/*
 * Records drawing calls as a command list and answers bounds and hit tests from it. The begin
 * methods store the current fill both as a command and in members; drawTriangles() and drawQuads()
 * copy those members into a batch, so the fill has to be set before them. Batches come from pools
 * that clear() rewinds without freeing, and a batch that a command still holds is replaced instead
 * of overwritten. For quads the corners, bounds and shader values are worked out at the time of
 * the call, and a shader whose current values match its plain form yields a simpler batch.
 */
#include "platform/display/Graphics.h"

#include "platform/display/BitmapData.h"
#include "platform/display/CairoRaster.h"
#include "platform/display/Shader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

uint64_t styleMixDouble(uint64_t h, double d) { return hashMix(h, std::bit_cast<uint64_t>(d)); }

uint64_t styleMixMatrix(uint64_t h, const Matrix& m) {
    for (double d : {m.a, m.b, m.c, m.d, m.tx, m.ty}) h = styleMixDouble(h, d);
    return h;
}

template <typename T>
uint64_t styleMixAll(uint64_t h, const std::vector<T>& values) {
    // The length goes in first, so that neighbouring arrays cannot trade elements unnoticed: {1},
    // {2, 3} and {1, 2}, {3} give different sequences.
    h = hashMix(h, values.size());
    for (const T& v : values) {
        // A cast to an integer would drop the fraction and make 0.25 and 0.75 alike.
        if constexpr (std::is_floating_point_v<T>) h = styleMixDouble(h, v);
        else h = hashMix(h, static_cast<uint64_t>(v));
    }
    return h;
}

} // namespace

// The starting constant differs from those of the other three overloads, so styles of different
// kinds start apart. The small fields share one word at bits 0, 8, 16 and 24, which keeps them
// separate as long as each stays below 256.
uint64_t contentHash(const LineStyle& s) {
    uint64_t h = styleMixDouble(0x6c696e65ull, s.thickness);
    h = hashMix(h, s.color);
    h = styleMixDouble(h, s.alpha);
    h = hashMix(h, static_cast<uint64_t>(s.pixelHinting) | static_cast<uint64_t>(s.scaleMode) << 8 |
                       static_cast<uint64_t>(s.caps) << 16 | static_cast<uint64_t>(s.joints) << 24);
    return styleMixDouble(h, s.miterLimit);
}

uint64_t contentHash(const GradientStyle& g) {
    uint64_t h = hashMix(0x6772616469656e74ull, static_cast<uint64_t>(g.type) | static_cast<uint64_t>(g.spread) << 8 |
                                                    static_cast<uint64_t>(g.interpolation) << 16);
    h = styleMixAll(h, g.colors);
    h = styleMixAll(h, g.alphas);
    h = styleMixAll(h, g.ratios);
    h = styleMixMatrix(h, g.matrix);
    return styleMixDouble(h, g.focalPointRatio);
}

uint64_t contentHash(const BitmapStyle& b) {
    uint64_t h = hashMix(0x6269746d6170ull, static_cast<uint64_t>(b.repeat) | static_cast<uint64_t>(b.smooth) << 1);
    // The pixels are not read; serial() and version() stand for them, and a missing bitmap counts
    // as 0 for both.
    h = hashMix(h, b.bitmap ? b.bitmap->serial() : 0);
    h = hashMix(h, b.bitmap ? b.bitmap->version() : 0);
    return styleMixMatrix(h, b.matrix);
}

uint64_t contentHash(const TriangleData& t) {
    uint64_t h = hashMix(0x747269616e676c65ull, static_cast<uint64_t>(t.culling));
    h = styleMixAll(h, t.vertices);
    h = styleMixAll(h, t.indices);
    return styleMixAll(h, t.uvtData);
}

Graphics::Graphics() = default;
Graphics::~Graphics() = default;

// The recording methods all end here, which keeps commands_ and blends_ the same length: entry i
// of blends_ is the override in force when command i was recorded.
void Graphics::push(GraphicsCommand cmd) {
    commands_.push_back(std::move(cmd));
    blends_.push_back(override_);
    touch();
}

// The pools keep their batches and just the counts of used ones return to zero, so the next
// drawing can reuse their storage. The fill and the blend override are dropped as well and do not
// carry over.
void Graphics::clear() {
    commands_.clear();
    blends_.clear();
    quadsUsed_ = 0;
    meshesUsed_ = 0;
    fillBitmap_.reset();
    fillShader_.reset();
    hasSolidFill_ = false;
    override_.reset();
    touch();
}

// Dropping the bitmap and shader keeps later batches from picking up an earlier fill. A NaN alpha
// counts as opaque, and 1.7 becomes 1.
void Graphics::beginFill(uint32_t rgb, double alpha) {
    fillBitmap_.reset();
    fillShader_.reset();
    hasSolidFill_ = true;
    fillColor_ = rgb & 0xFFFFFF;
    fillAlpha_ = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
    push(GraphicsCommand::beginFill(rgb, fillAlpha_));
}

void Graphics::beginGradientFill(GradientType type, const std::vector<uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<double>& ratios,
                                 const Matrix* matrix, SpreadMethod spread, InterpolationMethod interpolation,
                                 double focalPointRatio) {
    fillBitmap_.reset();
    fillShader_.reset();
    hasSolidFill_ = false;
    // The caller's arrays are copied into a style shared by pointer, so copies of the command stay
    // cheap and later changes to the arrays have no effect. A null matrix leaves the style's
    // default.
    auto g = std::make_shared<GradientStyle>();
    g->type = type;
    g->colors = colors;
    g->alphas = alphas;
    g->ratios = ratios;
    if (matrix) g->matrix = *matrix;
    g->spread = spread;
    g->interpolation = interpolation;
    g->focalPointRatio = focalPointRatio;
    GraphicsCommand cmd;
    cmd.op = GraphicsOp::BeginGradientFill;
    cmd.gradient = std::move(g);
    push(std::move(cmd));
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix* matrix, bool repeat, bool smooth) {
    fillShader_.reset();
    hasSolidFill_ = false;
    // Copied before the parameter is moved into the style below; both share the bitmap, and its
    // pixels are not duplicated.
    fillBitmap_ = bitmap;
    fillMatrix_ = matrix ? *matrix : Matrix();
    fillRepeat_ = repeat;
    fillSmooth_ = smooth;
    auto b = std::make_shared<BitmapStyle>();
    b->bitmap = std::move(bitmap);
    b->matrix = fillMatrix_;
    b->repeat = repeat;
    b->smooth = smooth;
    GraphicsCommand cmd;
    cmd.op = GraphicsOp::BeginBitmapFill;
    cmd.bitmap = std::move(b);
    push(std::move(cmd));
}

void Graphics::beginShaderFill(std::shared_ptr<Shader> shader, const Matrix* matrix) {
    fillBitmap_.reset();
    hasSolidFill_ = false;
    fillShader_ = shader;
    fillMatrix_ = matrix ? *matrix : Matrix();
    GraphicsCommand cmd;
    cmd.op = GraphicsOp::BeginShaderFill;
    cmd.payload = std::move(shader);
    push(std::move(cmd));
}

void Graphics::endFill() {
    fillBitmap_.reset();
    fillShader_.reset();
    hasSolidFill_ = false;
    push(GraphicsCommand::of(GraphicsOp::EndFill));
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting, LineScaleMode scaleMode,
                         CapsStyle caps, JointStyle joints, double miterLimit) {
    LineStyle s;
    s.thickness = thickness;
    s.color = color & 0xFFFFFF;
    s.alpha = alpha;
    s.pixelHinting = pixelHinting;
    s.scaleMode = scaleMode;
    s.caps = caps;
    s.joints = joints;
    s.miterLimit = miterLimit;
    push(GraphicsCommand::lineStyle(s));
}

void Graphics::moveTo(double x, double y) { push(GraphicsCommand::of(GraphicsOp::MoveTo, x, y)); }
void Graphics::lineTo(double x, double y) { push(GraphicsCommand::of(GraphicsOp::LineTo, x, y)); }
void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    push(GraphicsCommand::of(GraphicsOp::CurveTo, cx, cy, ax, ay));
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    push(GraphicsCommand::of(GraphicsOp::CubicCurveTo, c1x, c1y, c2x, c2y, ax, ay));
}
void Graphics::drawRect(double x, double y, double w, double h) {
    push(GraphicsCommand::of(GraphicsOp::DrawRect, x, y, w, h));
}
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    push(GraphicsCommand::of(GraphicsOp::DrawRoundRect, x, y, w, h, ew, eh));
}
void Graphics::drawRoundRectComplex(double x, double y, double w, double h, double tl, double tr, double bl,
                                    double br) {
    push(GraphicsCommand::of(GraphicsOp::DrawRoundRectComplex, x, y, w, h, tl, tr, bl, br));
}
void Graphics::drawCircle(double x, double y, double r) { push(GraphicsCommand::of(GraphicsOp::DrawCircle, x, y, r)); }
void Graphics::drawEllipse(double x, double y, double w, double h) {
    push(GraphicsCommand::of(GraphicsOp::DrawEllipse, x, y, w, h));
}

void Graphics::drawTriangles(const std::vector<double>& vertices, const std::vector<int>* indices,
                             const std::vector<double>* uvtData, TriangleCulling culling) {
    if (vertices.size() < 6) return;
    if (meshesUsed_ >= meshPool_.size()) meshPool_.push_back(std::make_shared<MeshBatch>());
    std::shared_ptr<MeshBatch> mesh = meshPool_[meshesUsed_++];
    // The pool and this local pointer make two references; a third means that something else, such
    // as a recorded command, still uses the mesh, and overwriting it would change what that
    // command draws.
    if (mesh.use_count() > 2) {  // still referenced by an old command copy: do not reuse it
        mesh = std::make_shared<MeshBatch>();
        meshPool_[meshesUsed_ - 1] = mesh;
    }
    // The fill is captured now, because the next begin or end call changes these members while the
    // recorded mesh must stay as it is. The assign() calls below can reuse storage that a pooled
    // mesh already has.
    mesh->texture = fillBitmap_;
    mesh->color = fillColor_;
    mesh->alpha = hasSolidFill_ ? fillAlpha_ : 1.0;
    mesh->smooth = fillSmooth_;
    mesh->repeat = fillRepeat_;
    mesh->blend = override_;
    mesh->shader = fillShader_;
    mesh->data.vertices.assign(vertices.begin(), vertices.end());
    if (indices) mesh->data.indices.assign(indices->begin(), indices->end());
    else mesh->data.indices.clear();
    if (uvtData) mesh->data.uvtData.assign(uvtData->begin(), uvtData->end());
    else mesh->data.uvtData.clear();
    mesh->data.culling = culling;
    // Last, since it covers the vertices, indices, texture coordinates and culling set above.
    mesh->data.hash = contentHash(mesh->data);
    GraphicsCommand cmd;
    cmd.op = GraphicsOp::DrawTriangles;
    // The aliasing pointer addresses the data inside the mesh but shares ownership of the whole
    // mesh, so either pointer in the command keeps it alive.
    cmd.triangles = std::shared_ptr<const TriangleData>(mesh, &mesh->data);
    cmd.payload = mesh;
    push(std::move(cmd));
}

namespace {

// Value of attribute p for vertex v: per-vertex when the array is long enough, else the first
// set of values for every vertex, else zeros.
void attributeValues(const ShaderParameter& p, int vertex, float* out) {
    const int s = p.size();
    if (!p.value) {
        for (int i = 0; i < s; ++i) out[i] = 0;
        return;
    }
    const auto& v = *p.value;
    std::size_t base = 0;
    // With 4 values per vertex, vertex 2 needs 12 in the array and starts at 8. An array shorter
    // than one set is filled up with zeros.
    if (v.size() >= static_cast<std::size_t>((vertex + 1) * s)) base = static_cast<std::size_t>(vertex * s);
    for (int i = 0; i < s; ++i) out[i] = base + i < v.size() ? static_cast<float>(v[base + i]) : 0.0f;
}

// A parameter that is missing or empty reads as false, so a form that wants false accepts a shader
// without that flag.
bool flagValue(const Shader& shader, const std::string& name) {
    const ShaderParameter* p = shader.parameter(name);
    return p && p->value && !p->value->empty() && (*p->value)[0] != 0.0;
}

// Whether the shader's bool uniforms hold these values and the form's zero uniforms are zero.
bool formHolds(const Shader& shader, const PlainForm& form, const std::vector<std::pair<std::string, bool>>& flags) {
    for (const auto& [name, want] : flags)
        if (flagValue(shader, name) != want) return false;
    for (const auto& name : form.zeros)
        if (const ShaderParameter* p = shader.parameter(name); p && p->value)
            for (double v : *p->value)
                if (v != 0.0) return false;
    return true;
}

// The form's alpha attribute when the shader has it as a float per vertex, else null.
const ShaderParameter* alphaAttribute(const Shader& shader, const PlainForm& form) {
    // The size and length tests matter to drawQuads(), which stores one float per vertex for this
    // attribute.
    const ShaderParameter* a = shader.parameter(form.alphaAttribute);
    return a && a->attribute && a->size() == 1 && a->length == 1 ? a : nullptr;
}

// The alpha attribute when the shader draws plainly with its current values; `plain` says whether.
const ShaderParameter* plainAlpha(const Shader& shader, const PlainForm& form, bool& plain) {
    // Null alone is ambiguous, as a form without an alpha attribute is plain and returns null too,
    // so callers must look at plain.
    plain = false;
    if (!formHolds(shader, form, form.flags)) return nullptr;
    if (form.alphaAttribute.empty()) {
        plain = true;
        return nullptr;
    }
    const ShaderParameter* a = alphaAttribute(shader, form);
    plain = a != nullptr;
    return a;
}

// The one colour transform every vertex of n carries through the form's tint attributes, when
// the shader's flags ask for it; false when they do not or the vertices differ. Vertices past an
// attribute's values take its first, as the drawn batch would.
bool uniformTint(const Shader& shader, const PlainForm& form, std::size_t n, float* out) {
    if (form.tintFlags.empty() || n == 0 || !formHolds(shader, form, form.tintFlags)) return false;
    // The multiplier goes to out[0] to out[3] and the offset to out[4] to out[7].
    const ShaderParameter* parts[2] = {shader.parameter(form.tintMultiplier), shader.parameter(form.tintOffset)};
    for (int i = 0; i < 2; ++i) {
        const ShaderParameter* p = parts[i];
        if (!p || !p->attribute || p->size() != 4 || p->length != 1) return false;
        attributeValues(*p, 0, out + i * 4);
        if (!p->value) continue;
        const std::vector<double>& v = *p->value;
        // Whole sets of four inside both the array and the batch: with n = 4 and 10 values this is
        // 8, because vertex 2 would need 12 and falls back to the first set anyway.
        const std::size_t reach = std::min(v.size(), n * 4) / 4 * 4;
        for (std::size_t k = 4; k < reach; ++k)
            if (!(static_cast<float>(v[k]) == out[i * 4 + k % 4])) return false;  // NaN too
    }
    // The first set is compared with nothing when it is the only one, so NaN and infinity are
    // ruled out here.
    for (int k = 0; k < 8; ++k)
        if (!std::isfinite(out[k])) return false;
    return true;
}

bool sameAlphas(const float* a, std::size_t n) {
    bool same = true;  // false for NaN too
    for (std::size_t v = 0; v < n; ++v) same &= a[v] == a[0];
    return same;
}

// The alpha of n vertices (a multiple of four): value k while the array reaches, past its end
// the first value, no values at all zero. Whether all are one value comes in the same pass.
bool convertAlphas(const std::vector<double>* values, float* out, std::size_t n) {
    const std::size_t count = values ? values->size() : 0;
    if (n == 0) return true;
    // With n = 8 and 5 values, vertices 5 to 7 take value 0, the same fallback that
    // attributeValues() applies.
    if (count < n) {
        const double* src = count ? values->data() : nullptr;
        for (std::size_t v = 0; v < count; ++v) out[v] = static_cast<float>(src[v]);
        std::fill(out + count, out + n, count ? static_cast<float>(src[0]) : 0.0f);
        return sameAlphas(out, n);
    }
    const double* src = values->data();
    const float a0 = static_cast<float>(src[0]);
    bool same = true;
    // In blocks that stay in the first-level cache: a plain conversion loop and a plain compare
    // loop, both of which the compiler turns into vector code.
    constexpr std::size_t kBlock = 256;
    for (std::size_t at = 0; at < n; at += kBlock) {
        const std::size_t end = std::min(n, at + kBlock);
        for (std::size_t v = at; v < end; ++v) out[v] = static_cast<float>(src[v]);
#if defined(__SSE2__)
        // Four at a time (n is a multiple of four): the compiler keeps a bool loop scalar.
        const __m128 first = _mm_set1_ps(a0);
        __m128 equal = _mm_castsi128_ps(_mm_set1_epi32(-1));
        // A load of four would run past the end if n were not a multiple of four; kBlock is one
        // too, so each block divides evenly.
        for (std::size_t v = at; v < end; v += 4) equal = _mm_and_ps(equal, _mm_cmpeq_ps(_mm_loadu_ps(out + v), first));
        // A lane keeps its ones only while each value in it equals the first; 0xF means that all
        // four lanes did. NaN compares unequal to everything.
        same &= _mm_movemask_ps(equal) == 0xF;
#else
        for (std::size_t v = at; v < end; ++v) same &= out[v] == a0;
#endif
    }
    return same;
}

// One rectangle's four corners (0,0) (w,0) (0,h) (w,h) under the transform, x, y, u, v each,
// and the bounds grown to take them.
inline void placeQuad(const double* rc, double a, double b, double c, double d, double tx, double ty, double itw,
                      double ith, float* out, double& x0, double& y0, double& x1, double& y1) {
    // The rectangle's x and y choose the place in the texture and do not move the corners; the
    // position comes from tx and ty. Rectangle (32, 0, 16, 16) on a 64 by 64 texture, unscaled and
    // with tx, ty of (100, 50), covers x 100..116, y 50..66, u 0.5..0.75 and v 0..0.25.
    const double rx = rc[0], ry = rc[1], rw = rc[2], rh = rc[3];
    const double aw = a * rw, bw = b * rw, ch = c * rh, dh = d * rh;
    const double px[4] = {tx, aw + tx, ch + tx, aw + ch + tx};
    const double py[4] = {ty, bw + ty, dh + ty, bw + dh + ty};
    x0 = std::min(x0, std::min(std::min(px[0], px[1]), std::min(px[2], px[3])));
    x1 = std::max(x1, std::max(std::max(px[0], px[1]), std::max(px[2], px[3])));
    y0 = std::min(y0, std::min(std::min(py[0], py[1]), std::min(py[2], py[3])));
    y1 = std::max(y1, std::max(std::max(py[0], py[1]), std::max(py[2], py[3])));
    const float u0 = static_cast<float>(rx * itw), u1 = static_cast<float>((rx + rw) * itw);
    const float v0 = static_cast<float>(ry * ith), v1 = static_cast<float>((ry + rh) * ith);
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        out[k * 4] = static_cast<float>(px[k]);
        out[k * 4 + 1] = static_cast<float>(py[k]);
        out[k * 4 + 2] = us[k];
        out[k * 4 + 3] = vs[k];
    }
}

// Every rectangle in order, each with its own full transform: corners, texture coordinates
// and bounds as the general loop in drawQuads works them out, two coordinates at a time.
void placeQuads(const double* rects, const double* transforms, std::size_t count, double itw, double ith,
                float* out, double& x0, double& y0, double& x1, double& y1) {
#if defined(__SSE2__)
    // The operands of each min and max are in the order that keeps std::min and std::max's
    // answer where they compare equal or unordered.
    __m128d lo = _mm_set_pd(y0, x0), hi = _mm_set_pd(y1, x1);
    const __m128d inv = _mm_set_pd(ith, itw);
    // One register holds an x, y pair with x in the low half. Each round reads 4 rectangle and 6
    // transform values and writes 16 floats.
    for (std::size_t i = 0; i < count; ++i, rects += 4, transforms += 6, out += 16) {
        const __m128d at = _mm_loadu_pd(rects), size = _mm_loadu_pd(rects + 2);
        const __m128d ab = _mm_loadu_pd(transforms), cd = _mm_loadu_pd(transforms + 2);
        const __m128d t = _mm_loadu_pd(transforms + 4);
        const __m128d across = _mm_mul_pd(ab, _mm_unpacklo_pd(size, size));
        const __m128d down = _mm_mul_pd(cd, _mm_unpackhi_pd(size, size));
        const __m128d p0 = t, p1 = _mm_add_pd(across, t), p2 = _mm_add_pd(down, t);
        // The same order of addition as in placeQuad(), so that rounding agrees between the two.
        const __m128d p3 = _mm_add_pd(_mm_add_pd(across, down), t);
        lo = _mm_min_pd(_mm_min_pd(_mm_min_pd(p3, p2), _mm_min_pd(p1, p0)), lo);
        hi = _mm_max_pd(_mm_max_pd(_mm_max_pd(p3, p2), _mm_max_pd(p1, p0)), hi);
        const __m128 uv0 = _mm_cvtpd_ps(_mm_mul_pd(at, inv));
        const __m128 uv1 = _mm_cvtpd_ps(_mm_mul_pd(_mm_add_pd(at, size), inv));
        // Corner 1 needs u1 with v0 and corner 2 needs u0 with v1. These registers hold u1 u1 v0
        // v0 and u0 u0 v1 v1, from which the stores below pick lanes 0 and 2.
        const __m128 u1v0 = _mm_shuffle_ps(uv1, uv0, _MM_SHUFFLE(1, 1, 0, 0));
        const __m128 u0v1 = _mm_shuffle_ps(uv0, uv1, _MM_SHUFFLE(1, 1, 0, 0));
        _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(p0), uv0));
        _mm_storeu_ps(out + 4, _mm_shuffle_ps(_mm_cvtpd_ps(p1), u1v0, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeu_ps(out + 8, _mm_shuffle_ps(_mm_cvtpd_ps(p2), u0v1, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeu_ps(out + 12, _mm_movelh_ps(_mm_cvtpd_ps(p3), uv1));
    }
    x0 = _mm_cvtsd_f64(lo);
    y0 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
    x1 = _mm_cvtsd_f64(hi);
    y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
#else
    for (std::size_t i = 0; i < count; ++i, rects += 4, transforms += 6, out += 16) {
        const double* t = transforms;
        placeQuad(rects, t[0], t[1], t[2], t[3], t[4], t[5], itw, ith, out, x0, y0, x1, y1);
    }
#endif
}

} // namespace

// Turns rectangles, given as x, y, width, height in fours, into one pooled batch of transformed
// corners with texture coordinates. With indices each entry names a rectangle, so one may be drawn
// many times; without them each is drawn once. The shader's current values decide between a plain
// batch, which stores at most an alpha per vertex, and one that carries the custom attributes. No
// command is recorded when nothing is left to draw.
void Graphics::drawQuads(const std::vector<double>& rects, const std::vector<int>* indices,
                         const std::vector<double>* transforms) {
    const int rectCount = static_cast<int>(rects.size() / 4);
    const int quadCount = indices ? static_cast<int>(indices->size()) : rectCount;
    if (quadCount <= 0) return;
    if (quadsUsed_ >= quadPool_.size()) quadPool_.push_back(std::make_shared<QuadBatch>());
    std::shared_ptr<QuadBatch> q = quadPool_[quadsUsed_++];
    if (q.use_count() > 2) {
        q = std::make_shared<QuadBatch>();
        quadPool_[quadsUsed_ - 1] = q;
    }
    Shader* shader = fillShader_.get();
    if (shader) shader->processSources();
    q->shader = fillShader_;
    q->texture = fillBitmap_;
    q->smooth = fillSmooth_;
    q->repeat = fillBitmap_ ? fillRepeat_ : false;
    q->blend = override_;
    if (shader) {
        // The shader's own bitmap input takes precedence over the texture, smoothing and repeat of
        // a bitmap fill.
        if (ShaderInput* in = shader->input("bitmap")) {
            q->texture = in->input;
            q->smooth = in->filter == TextureFilter::LINEAR || in->filter == TextureFilter::MIPLINEAR;
            q->repeat = in->wrap == TextureWrap::REPEAT;
        }
    }
    // Without a texture, or with an empty one, the divisor is 1: this avoids a division by zero
    // and leaves the coordinates in rectangle units.
    const double tw = q->texture && q->texture->width() > 0 ? q->texture->width() : 1.0;
    const double th = q->texture && q->texture->height() > 0 ? q->texture->height() : 1.0;
    // Six values per quad are a full matrix, otherwise the array is read as x, y pairs. For 10
    // quads, 60 values mean matrices and 20 mean positions; 59 are read as pairs too.
    const int tStride = transforms ? (transforms->size() >= static_cast<std::size_t>(quadCount) * 6 ? 6 : 2) : 0;

    const ShaderParameter* alphaAttr = nullptr;
    q->plain = !shader;
    q->tinted = false;
    q->plainIgnoresPaintColorTransform = false;
    if (shader) {
        if (const PlainForm* form = shader->plainForm()) {
            // The first choice is the shader's plain form. Failing that, a tint that all vertices
            // share is stored once in q->tint and the batch still counts as plain; a tint that
            // varies leaves the batch with its custom attributes.
            alphaAttr = plainAlpha(*shader, *form, q->plain);
            if (!q->plain && !form->alphaAttribute.empty() &&
                uniformTint(*shader, *form, static_cast<std::size_t>(quadCount) * 4, q->tint))
                if (const ShaderParameter* a = alphaAttribute(*shader, *form)) {
                    alphaAttr = a;
                    q->plain = q->tinted = true;
                }
            q->plainIgnoresPaintColorTransform = q->plain && form->ignoresPaintColorTransform;
        }
    }
    q->quads = 0;
    q->attributeFloats = shader && !q->plain ? shader->customAttributeFloats() : 0;
    // Sized for every quad up front (growing only zero-fills new storage), trimmed at the end.
    const std::size_t most = static_cast<std::size_t>(quadCount);
    // Rounding up to a power of two, with a mark that only rises here, spares reallocation when
    // batch sizes waver: 100 quads reserve room for 128, so 120 fit the next time.
    quadHighWater_ = std::max(quadHighWater_, std::bit_ceil(most));
    q->vertices.reserve(quadHighWater_ * 16);
    q->vertices.resize(most * 16);
    q->attributes.reserve(quadHighWater_ * 4 * static_cast<std::size_t>(q->attributeFloats));
    q->attributes.resize(most * 4 * static_cast<std::size_t>(q->attributeFloats));
    float* out = q->vertices.data();
    float* attr = q->attributes.data();
    const std::vector<double>* alphaValues = alphaAttr && alphaAttr->value ? &*alphaAttr->value : nullptr;
    // Vertex k of the batch takes alpha value k whichever quads are drawn, so the values convert
    // up front while the copy the caller just made is still in cache.
    if (alphaAttr) q->alphas.reserve(quadHighWater_ * 4);
    q->alphas.resize(alphaAttr ? most * 4 : 0);
    q->sameAlpha = !alphaAttr || convertAlphas(alphaValues, q->alphas.data(), most * 4);
    // One division per axis; every corner's texture coordinate is then a product.
    const double itw = 1.0 / tw, ith = 1.0 / th;
    const double* tdata = transforms ? transforms->data() : nullptr;
    const std::size_t tSize = transforms ? transforms->size() : 0;
    // An inverted box, so the first corner replaces all four limits.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    if (!indices && tStride == 6 && q->attributeFloats == 0) {
        // The common batch: every rectangle once, each with its own transform.
        placeQuads(rects.data(), tdata, most, itw, ith, out, x0, y0, x1, y1);
        // Marks all quads as done, so the general loop below does not run.
        q->quads = quadCount;
    }
    for (int i = q->quads; i < quadCount; ++i) {
        const int r = indices ? (*indices)[static_cast<std::size_t>(i)] : i;
        // A bad index draws nothing but still uses up transform i, while attributes and alphas
        // count just the drawn quads: with indices 0, -1, 1 the last quad takes transform 2 and
        // the values of vertices 4 to 7.
        if (r < 0 || r >= rectCount) continue;
        const double* rc = rects.data() + static_cast<std::size_t>(r) * 4;
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        const std::size_t ti = static_cast<std::size_t>(i);
        if (tStride == 6) {
            const double* t = tdata + ti * 6;
            a = t[0]; b = t[1]; c = t[2]; d = t[3]; tx = t[4]; ty = t[5];
        } else if (tStride == 2 && tSize >= ti * 2 + 2) {
            tx = tdata[ti * 2];
            ty = tdata[ti * 2 + 1];
        }
        placeQuad(rc, a, b, c, d, tx, ty, itw, ith, out, x0, y0, x1, y1);
        out += 16;
        const int first = q->quads * 4;
        if (q->attributeFloats > 0) {
            for (int k = 0; k < 4; ++k) {
                for (ShaderParameter* p : shader->customAttributes()) {
                    const int size = p->size();
                    const std::size_t need = static_cast<std::size_t>((first + k + 1) * size);
                    if (p->value && p->value->size() >= need) {
                        const double* src = p->value->data() + need - static_cast<std::size_t>(size);
                        for (int e = 0; e < size; ++e) attr[e] = static_cast<float>(src[e]);
                    } else {
                        attributeValues(*p, first + k, attr);
                    }
                    attr += size;
                }
            }
        }
        ++q->quads;
    }
    const std::size_t used = static_cast<std::size_t>(q->quads);
    q->vertices.resize(used * 16);
    q->attributes.resize(used * 4 * static_cast<std::size_t>(q->attributeFloats));
    q->alphas.resize(alphaAttr ? used * 4 : 0);
    const float* alpha = q->alphas.data();
    if (q->quads == 0) {
        // Nothing was drawn, so the pool slot is handed back for the next call.
        --quadsUsed_;
        return;
    }
    q->bounds[0] = x0; q->bounds[1] = y0; q->bounds[2] = x1; q->bounds[3] = y1;
    // The first answer covered the vertices of all requested quads, including alphas that have
    // just been cut off.
    if (alphaAttr && used < most) q->sameAlpha = sameAlphas(alpha, used * 4);  // quads were skipped
    q->uniformValues.clear();
    q->uniformOffsets.clear();
    q->samplerInputs.clear();
    // The values are copied so that a uniform changed after this call does not alter the batch.
    // Offsets follow the order of parameters(), without attributes and builtins, and an unset one
    // gets -1: four values, unset, one value give offsets 0, -1, 4.
    if (shader) {
        for (auto& p : shader->parameters()) {
            if (p->attribute || p->builtin) continue;
            if (!p->value) {
                q->uniformOffsets.push_back(-1);
                continue;
            }
            q->uniformOffsets.push_back(static_cast<int>(q->uniformValues.size()));
            q->uniformValues.insert(q->uniformValues.end(), p->value->begin(), p->value->end());
        }
        for (auto& in : shader->inputs()) q->samplerInputs.push_back(in->input);
    }
    GraphicsCommand cmd;
    cmd.op = GraphicsOp::DrawQuads;
    cmd.payload = q;
    push(std::move(cmd));
}

// The merged result is cached behind boundsValid_. Quad batches are added from the edges that
// drawQuads() stored. The out rectangle is left alone when nothing has bounds.
bool Graphics::bounds(Rectangle& out) const {
    if (!boundsValid_) {
        boundsValid_ = true;
        boundsAny_ = graphicsBounds(commands_, bounds_);
        for (const auto& cmd : commands_) {
            // The operation must be checked before the cast, as payload also carries shaders and
            // meshes.
            if (cmd.op != GraphicsOp::DrawQuads || !cmd.payload) continue;
            const auto* q = static_cast<const QuadBatch*>(cmd.payload.get());
            const Rectangle r{q->bounds[0], q->bounds[1], q->bounds[2] - q->bounds[0], q->bounds[3] - q->bounds[1]};
            if (!boundsAny_) {
                bounds_ = r;
                boundsAny_ = true;
            } else {
                const double rx1 = std::max(bounds_.x + bounds_.width, r.x + r.width);
                const double ry1 = std::max(bounds_.y + bounds_.height, r.y + r.height);
                bounds_.x = std::min(bounds_.x, r.x);
                bounds_.y = std::min(bounds_.y, r.y);
                bounds_.width = rx1 - bounds_.x;
                bounds_.height = ry1 - bounds_.y;
            }
        }
    }
    if (boundsAny_) out = bounds_;
    return boundsAny_;
}

bool Graphics::hitTest(double x, double y) const {
    if (graphicsHitTest(commands_, x, y)) return true;
    for (const auto& cmd : commands_) {
        if (cmd.op != GraphicsOp::DrawQuads || !cmd.payload) continue;
        const auto* q = static_cast<const QuadBatch*>(cmd.payload.get());
        // The box of the whole batch counts, so a gap between two quads of one batch is a hit.
        if (x >= q->bounds[0] && y >= q->bounds[1] && x < q->bounds[2] && y < q->bounds[3]) return true;
    }
    return false;
}

} // namespace platform
