// The renderer set up on its context and torn down, and its public calls (GLRendererImpl.h).
#include "platform/gl/GLRendererImpl.h"

namespace platform {

// Sets up and tears down the GL objects that every draw relies on, and passes the public calls
// through to Impl. The constructor publishes the new renderer in static pointers and a generation
// number, which let static code such as the bitmap hooks and Program's destructor find the live
// context. The destructor clears only those statics that still refer to this renderer, so one
// created later keeps its own. Both need the context current.
GLRenderer::Impl::Impl() {
    generation = ++gGeneration;
    gLiveGeneration = generation;
    BitmapData::setRendererReleaseHook(&releaseTexture);
    BitmapData::setRendererPrepareHook(&prepareTextureNow);
    gLiveRenderer = this;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glGenBuffers(1, &quadEbo);
    // The vertex array is bound before the element buffer because that buffer's binding is stored
    // in it.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint32_t px = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    makeShaders();
    gLivePacks = &packFree;
    gLiveTinted = &tintedEntries;
    indices.reserve(1 << 14);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A null name counts as hardware, so packing then stays on; a name containing "llvmpipe" turns
    // it off.
    raster.software = RasterPolicy::isSoftware(name);
    packing = raster.packsByDefault();
}

GLRenderer::Impl::~Impl() {
    if (bt.srcFbo) {
        const GLuint fbos[2] = {bt.srcFbo, bt.backFbo}, texs[2] = {bt.src, bt.back};
        glDeleteFramebuffers(2, fbos);
        glDeleteTextures(2, texs);
    }
    if (blendProg) glDeleteProgram(blendProg);
    // These two targets live outside the pool and join it here so that one loop frees them all.
    // Names still 0 are ignored by the GL delete calls.
    pool.push_back(stencilFrame);
    pool.push_back(reuse.kept);
    for (auto& t : pool) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.tex);
        glDeleteRenderbuffers(1, &t.depth);
    }
    defaultShader.reset();
    plainShader.reset();
    leanShader.reset();
    flatShader.reset();
    flatClampedShader.reset();
    copyShader.reset();
    packShader.reset();
    // Must run while gLiveGeneration still matches, since ~Program deletes its GL program only
    // then.
    programs.clear();
    for (GLuint page : packPages) glDeleteTextures(1, &page);
    if (gLivePacks == &packFree) gLivePacks = nullptr;
    // Only the tinted copies go here, not the entries themselves. TextureEntry has no destructor
    // that frees its GL name, so the name is deleted before the reset.
    for (TextureEntry* e : tintedEntries) {
        if (e->tinted && e->tinted->id) glDeleteTextures(1, &e->tinted->id);
        e->tinted.reset();
    }
    if (gLiveTinted == &tintedEntries) gLiveTinted = nullptr;
    if (gLiveRenderer == this) gLiveRenderer = nullptr;
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &quadEbo);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
    // Left until last. Generations start at 1, so after this a Program that outlives the renderer
    // makes no GL call.
    if (gLiveGeneration == generation) gLiveGeneration = 0;
}

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() = default;

void GLRenderer::render(Stage& stage, int width, int height) { impl_->render(stage, width, height); }

const RenderStats& GLRenderer::lastFrame() const { return impl_->last; }

bool GLRenderer::prepareShader(Shader& shader) { return impl_->programFor(shader) != nullptr; }

uint64_t GLRenderer::programsLinked() const { return impl_->programsLinked; }

std::size_t GLRenderer::tintedTextures() const { return impl_->tintedEntries.size(); }

std::size_t GLRenderer::programCount() const { return impl_->programs.size(); }

void GLRenderer::setTexturePacking(bool on) { impl_->packing = on; }
bool GLRenderer::texturePacking() const { return impl_->packing; }

void GLRenderer::setScanlinePath(bool on) { impl_->raster.scanline = on; }

void GLRenderer::setFrameReuse(bool on) {
    // The picture is let go before reuse is switched off, so turning it on again cannot start from
    // a stale one.
    if (!on) impl_->dropKept();
    impl_->reuse.enabled = on;
}
bool GLRenderer::frameReuse() const { return impl_->reuse.enabled; }

std::size_t GLRenderer::uploadBufferBytes() const { return impl_->scratch.capacity() * sizeof(uint32_t); }

int GLRenderer::maxTextureSize() const {
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v > 0 ? v : 0;
}

// Returns null for an empty size. Framebuffer 0 is left bound afterwards.
std::shared_ptr<BitmapData> GLRenderer::readPixels(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
    std::vector<uint32_t> out(px.size());
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first: with height 3, output row 0 comes from source row 2.
        const uint32_t* src = px.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
        uint32_t* dst = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            // Handled apart because the division below would be by zero.
            if (a == 0) {
                dst[x] = 0;
            } else if (a == 255) {
                dst[x] = p;
            } else {
                // Undoes premultiplication, rounding to nearest: c = 64 with a = 128 gives (16320
                // + 64) / 128 = 128. The cap matters when a colour exceeds its alpha, as the
                // result would otherwise spill into the next channel.
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                dst[x] = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
            }
        }
    }
    auto bd = BitmapData::create(width, height, true, 0);
    bd->adoptPixels(width, height, std::move(out));
    return bd;
}

} // namespace platform
