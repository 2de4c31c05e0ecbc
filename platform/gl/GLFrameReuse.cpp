// The frame's unchanged start: the picture left by the operations that stayed the same for several
// frames is kept, and later frames start from a copy of it (GLRendererImpl.h, FrameReuse).
#include "platform/gl/GLRendererImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

GLRenderer::Impl::PixelWrite::PixelWrite(Impl& impl, uint64_t hash, double pixels) : impl_(impl), op_(true) {
    ++gWritesOpen;
    FrameReuse& r = impl.reuse;
    if (!hash || !impl.atTopLevel()) {
        hash = r.unique = frameMix(r.unique + 1, 0x5eedull);
        pixels = 0;
    }
    runs_ = impl.opRuns(hash, pixels);
}

GLRenderer::Impl::PixelWrite::PixelWrite(Impl& impl, Picture) : impl_(impl), op_(false), runs_(true) {
    ++gWritesOpen;
}

GLRenderer::Impl::PixelWrite::~PixelWrite() {
    if (op_) impl_.opDone();
    --gWritesOpen;
}

void GLRenderer::Impl::checkInsideWrite(const char* call) {
    if (gWritesOpen > 0) return;
    std::fprintf(stderr, "GLRenderer: %s outside a PixelWrite: the kept picture cannot follow it\n", call);
    std::abort();
}

bool GLRenderer::Impl::opRuns(uint64_t h, double pixels) {
    FrameReuse& r = reuse;
    if (!r.enabled) return true;
    r.sum = frameMix(r.sum, h);
    const std::size_t i = r.sums.size();
    r.sums.push_back(r.sum);
    r.covered.push_back((r.covered.empty() ? 0.0 : r.covered.back()) + pixels);
    r.cut.push_back(0);
    if (r.failed) return false;
    if (r.skipping && i < r.keptOps) {
        // Its pixels are in the picture, provided everything up to it hashed as when it was kept.
        if (r.keptSums[i] != r.sum) r.failed = true;
        return false;
    }
    return true;
}

void GLRenderer::Impl::opDone() {
    FrameReuse& r = reuse;
    if (!r.enabled || r.sums.empty()) return;
    const bool top = atTopLevel();
    r.cut.back() = top ? 1 : 0;
    if (r.failed || !top || !r.capturing || r.sums.size() != r.captureAt) return;
    r.keptOps = r.captureAt;
    r.keptSums.assign(r.sums.begin(), r.sums.end());
    r.captureAt = 0;
    ++stats.picturesKept;
    endCapture(true);
}

void GLRenderer::Impl::endCapture(bool kept) {
    FrameReuse& r = reuse;
    if (!r.capturing) return;
    r.capturing = false;
    if (!kept) {
        // The frame was drawn over the picture it started from: short of that picture's
        // operations, what it skipped is gone.
        if (r.skipping && r.sums.size() < r.keptOps) r.failed = true;
        r.keptOps = 0;
        r.keptSums.clear();
    }
    baseFbo = 0;
    bindTarget(0);
    // The frame so far, from the picture into the window; a frame to be drawn again needs none.
    if (!r.failed) drawKept();
}

uint64_t GLRenderer::Impl::batchTextureSerial() const {
    if (texPage >= 0)
        return static_cast<std::size_t>(texPage) < packPageSerial.size() ? packPageSerial[static_cast<std::size_t>(texPage)]
                                                                        : 0;
    if (tex == white) return 1;
    if (texEntry && texEntry->id == tex) return texEntry->serial;
    return 0;
}

uint64_t GLRenderer::Impl::batchHash(double& pixels) {
    pixels = 0;
    if (!atTopLevel()) return 0;
    const uint64_t texture = batchTextureSerial();
    if (!texture) return 0;
    const Program& p = *prog;
    uint64_t h = frameMix(0x6261746368ull, p.serial);
    h = frameMix(h, texture);
    h = frameMix(h, static_cast<uint64_t>(blend) | (shader == defaultShader.get() ? 1ull << 8 : 0) |
                        (hasCT ? 1ull << 9 : 0) | (smooth ? 1ull << 10 : 0) | (repeat ? 1ull << 11 : 0) |
                        (batchSolid ? 1ull << 12 : 0) | (meshInBatch ? 1ull << 13 : 0));
    h = frameMix(h, floatBits(batchAlpha) | static_cast<uint64_t>(static_cast<uint32_t>(texPage)) << 32);
    h = frameMix(h, static_cast<uint64_t>(static_cast<uint32_t>(texW)) << 32 | static_cast<uint32_t>(texH));
    if (const Clip* c = scissorClip()) {
        h = frameMix(h, static_cast<uint64_t>(static_cast<uint32_t>(c->sx)) << 32 | static_cast<uint32_t>(c->sy));
        h = frameMix(h, static_cast<uint64_t>(static_cast<uint32_t>(c->sw)) << 32 | static_cast<uint32_t>(c->sh));
    }
    // The shader's own uniforms as they are uploaded, and its other textures by content. Without
    // a shader nothing uploads them, and the program keeps whatever it was last given.
    for (const auto& u : p.uniforms) {
        if (u.loc < 0) continue;
        if (!shader) return 0;
        const int n = std::min(shaderParameterSize(u.type) * u.length, 64);
        int avail = 0;
        const double* src = uniformValues(shader, uniformSource, u.slot, avail);
        const bool ints = u.type == ShaderParameterType::BOOL || u.type == ShaderParameterType::INT ||
                          u.type == ShaderParameterType::BOOL2 || u.type == ShaderParameterType::INT2 ||
                          u.type == ShaderParameterType::BOOL3 || u.type == ShaderParameterType::INT3 ||
                          u.type == ShaderParameterType::BOOL4 || u.type == ShaderParameterType::INT4;
        for (int i = 0; i < n; ++i) {
            const double v = src && i < avail ? src[i] : 0.0;
            h = frameMix(h, ints ? static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int>(v)))
                                 : floatBits(static_cast<float>(v)));
        }
    }
    for (const auto& sm : p.samplers) {
        if (sm.unit == p.bitmapUnit) continue;
        if (!shader) return 0;
        const auto* from = samplerBitmap(shader, uniformSource, sm.input);
        BitmapData* bd = from ? from->get() : nullptr;
        const ShaderInput* in = inputOf(shader, sm.input);
        // Uploaded now, as the draw would, so the serial is that of the texels it will sample.
        h = frameMix(h, bd && bd->valid() ? textureFor(*bd)->serial : 1);
        h = frameMix(h, static_cast<uint64_t>(in ? in->filter : TextureFilter::NEAREST) << 8 |
                            static_cast<uint64_t>(in ? in->wrap : TextureWrap::CLAMP));
    }
    // The vertices, and the pixels each quad's bounds cover on the target (a mesh's as a whole).
    const float* v = borrowed ? borrowed : verts.data();
    const std::size_t n = borrowed ? borrowedFloats : verts.size();
    h = frameMix(h, n);
    // A few of the vertices first: where they differ from the last frame's operation at this place
    // the operation has changed, and so has every sum from it on, so the rest need no hashing (a
    // batch of many sprites that move every frame). The next frame compares with these samples.
    uint64_t sample = h;
    for (std::size_t k = 0; k < n; k += 61) sample = frameMix(sample, floatBits(v[k]));
    const std::size_t at = reuse.sums.size();
    if (reuse.samples.size() <= at) reuse.samples.resize(at + 1);
    reuse.samples[at] = sample;
    if (at >= reuse.prevSamples.size() || reuse.prevSamples[at] != sample) return 0;
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) h = frameMix(h, floatBits(v[i]) | floatBits(v[i + 1]) << 32);
    if (i < n) h = frameMix(h, floatBits(v[i]));
    if (meshInBatch) {
        h = frameMix(h, indices.size());
        for (uint32_t ix : indices) h = frameMix(h, ix);
    }
    const std::size_t stride = static_cast<std::size_t>(p.stride);
    const std::size_t group = meshInBatch ? std::max<std::size_t>(1, static_cast<std::size_t>(vertexCount)) : 4;
    for (std::size_t first = 0; first < static_cast<std::size_t>(vertexCount); first += group) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (std::size_t k = first; k < first + group && k < static_cast<std::size_t>(vertexCount) && k * stride + 1 < n;
             ++k) {
            x0 = std::min(x0, v[k * stride]);
            x1 = std::max(x1, v[k * stride]);
            y0 = std::min(y0, v[k * stride + 1]);
            y1 = std::max(y1, v[k * stride + 1]);
        }
        const double w = std::clamp(static_cast<double>(x1), 0.0, double(W)) - std::clamp(static_cast<double>(x0), 0.0, double(W));
        const double ht = std::clamp(static_cast<double>(y1), 0.0, double(H)) - std::clamp(static_cast<double>(y0), 0.0, double(H));
        if (w > 0 && ht > 0) pixels += w * ht;
    }
    return h ? h : 1;
}

void GLRenderer::Impl::startFrame(bool mayReuse) {
    FrameReuse& r = reuse;
    r.sums.clear();
    r.covered.clear();
    r.cut.clear();
    r.prevSamples.swap(r.samples);
    r.samples.assign(r.prevSamples.size(), 0);
    r.failed = r.skipping = r.masked = r.capturing = false;
    if (!r.enabled) return;
    r.sum = frameMix(frameMix(0x6672616d65ull, static_cast<uint64_t>(W) << 32 | static_cast<uint32_t>(H)),
                     (raster.scanline ? 1u : 0u) | (packing ? 2u : 0u));
    if (r.keptOps && (r.kept.w != W || r.kept.h != H)) r.keptOps = 0;
    if (!mayReuse) return;
    if (r.captureAt > r.keptOps) {
        // Drawn straight into the picture, which stands in for the window until the cut: a copy
        // out of the window would cost as much as a blended quad over it. Rows bottom first, as
        // the window's. A picture kept already is in it, and its operations are skipped.
        baseFbo = sized(r.kept, true).fbo;
        bindTarget(baseFbo);
        r.capturing = true;
        r.skipping = r.keptOps > 0;
        r.fromPicture = r.keptOps;
        return;
    }
    if (!r.keptOps) return;
    drawKept();
    r.skipping = true;
    r.fromPicture = r.keptOps;
}

void GLRenderer::Impl::drawKept() {
    // A quad of the picture, texel for pixel, on the flat program at full alpha without blending:
    // on a software rasteriser the scanline path copies that straight through, where a blit into
    // the window converts every pixel and costs as much as a blended quad over it.
    const PixelWrite picture(*this, PixelWrite::kPicture);
    Program* flat = flatProgram();
    if (!flat) {
        copyFrame(reuse.kept.fbo, 0);
        bindTarget(0);
        return;
    }
    float* v = begin({.program = flat, .shader = flatShader.get(), .texture = reuse.kept.tex, .texW = W, .texH = H,
                      .solid = true, .vertices = 4});
    batchAlpha = 1.0f;
    // The picture holds the window's rows bottom first.
    const float xs[4] = {0, float(W), 0, float(W)}, ys[4] = {0, 0, float(H), float(H)};
    const float us[4] = {0, 1, 0, 1}, ts[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k, v += kFlatFloats) {
        v[0] = xs[k];
        v[1] = ys[k];
        v[2] = us[k];
        v[3] = ts[k];
    }
    quadIndices();
    drawBatch(BlendMode::NORMAL);
}

bool GLRenderer::Impl::finishFrame() {
    FrameReuse& r = reuse;
    if (!r.enabled) return true;
    if (r.failed || (r.skipping && r.sums.size() < r.keptOps)) {
        r.keptOps = 0;
        r.keptSums.clear();
        r.captureAt = 0;
        r.sharedCount = r.sharedNext = 0;
        ++stats.redraws;
        return false;
    }
    if (r.skipping) stats.opsKept = static_cast<int>(r.fromPicture);
    std::size_t same = 0;
    const std::size_t most = std::min(r.sums.size(), r.prevSums.size());
    while (same < most && r.sums[same] == r.prevSums[same]) ++same;
    r.shared[r.sharedNext] = static_cast<int>(same);
    r.sharedNext = (r.sharedNext + 1) % FrameReuse::kSteadyFrames;
    r.sharedCount = std::min(FrameReuse::kSteadyFrames, r.sharedCount + 1);
    r.prevSums.swap(r.sums);
    r.captureAt = 0;
    if (r.sharedCount < FrameReuse::kSteadyFrames) return true;
    std::size_t steady = static_cast<std::size_t>(*std::min_element(r.shared, r.shared + FrameReuse::kSteadyFrames));
    for (std::size_t k = steady; k > r.keptOps; --k)
        if (r.cut[k - 1]) {
            if (r.covered[k - 1] >= FrameReuse::kWorthScreens * W * H) r.captureAt = k;
            break;
        }
    return true;
}

void GLRenderer::Impl::dropKept() {
    FrameReuse& r = reuse;
    if (r.kept.fbo) {
        glDeleteFramebuffers(1, &r.kept.fbo);
        glDeleteTextures(1, &r.kept.tex);
        glDeleteRenderbuffers(1, &r.kept.depth);
    }
    r.kept = Target{};
    r.keptOps = r.captureAt = 0;
    r.keptSums.clear();
    r.sums.clear();
    r.prevSums.clear();
    r.samples.clear();
    r.prevSamples.clear();
    r.sharedCount = r.sharedNext = 0;
}

} // namespace platform
