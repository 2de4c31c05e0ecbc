// Offscreen layers: targets for filters and layer groups, and the frame's own target when it
// clips with the stencil.
#include "platform/gl/GLRendererImpl.h"

namespace platform {

GLRenderer::Impl::Target& GLRenderer::Impl::layer(int index) {
    while (static_cast<int>(pool.size()) <= index) pool.emplace_back();
    return sized(pool[static_cast<std::size_t>(index)]);
}

// Returns at once when the size still fits. The depth buffer's name is made only together with the
// framebuffer, so a target has to be asked for with the same picture flag each time.
GLRenderer::Impl::Target& GLRenderer::Impl::sized(Target& t, bool picture) {
    if (t.fbo && t.w == W && t.h == H) return t;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.tex);
        if (!picture) glGenRenderbuffers(1, &t.depth);
    }
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // A picture is drawn back on the scanline path, which samples only unsized BGRA textures.
    glTexImage2D(GL_TEXTURE_2D, 0, picture ? GL_RGBA : GL_RGBA8, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!picture) {
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, W, H);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    if (!picture) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // Puts the current framebuffer back, so a caller in the middle of a frame does not go on
    // drawing into the new target.
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo());
    t.w = W;
    t.h = H;
    return t;
}

void GLRenderer::Impl::bindTarget(GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    flipY = fbo == baseFbo;  // the window, or the frame's stand-in for it: bottom row first
    applyScissor();
}

void GLRenderer::Impl::useStencilFrame() {
    if (!fboStack.empty()) return;
    if (reuse.capturing) endCapture(false);  // the picture has no stencil
    if (baseFbo != 0) return;
    if (windowStencil < 0) {
        GLint type = GL_NONE, bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &type);
        if (type != GL_NONE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
        while (glGetError() != GL_NO_ERROR) {}
        windowStencil = bits > 0 ? 1 : 0;
    }
    if (windowStencil) return;
    flush();
    const GLuint fbo = sized(stencilFrame).fbo;
    if (const PixelWrite write(*this, 0); write) copyFrame(0, fbo);
    baseFbo = fbo;
    bindTarget(fbo);
}

void GLRenderer::Impl::endStencilFrame() {
    if (!baseFbo) return;
    flush();
    {
        const PixelWrite write(*this, 0);
        if (write) copyFrame(baseFbo, 0);
        baseFbo = 0;  // the write ends in the window
    }
    bindTarget(0);
}

void GLRenderer::Impl::copyFrame(GLuint from, GLuint to) {
    // A blit is clipped by the scissor test, so the test is turned off to move the whole frame;
    // the callers' bindTarget() then sets both the binding and the scissor again.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GLRenderer::Impl::fullQuad(Program* p, Shader* s, GLuint texture, BlendMode bm, float alpha,
                                const ColorTransform* colour) {
    const ColorTransform none;
    const ColorTransform& ct = colour ? *colour : none;
    float* v = begin({.program = p, .shader = s, .texture = texture, .texW = W, .texH = H, .blend = bm, .vertices = 4,
                      .colorTransform = !ct.isIdentity()});
    const double xs[4] = {0, double(W), 0, double(W)}, ys[4] = {0, 0, double(H), double(H)};
    const float us[4] = {0, 1, 0, 1}, ts[4] = {0, 0, 1, 1};
    const Matrix id;
    for (int k = 0; k < 4; ++k) {
        writeVertex(v, xs[k], ys[k], id, us[k], ts[k], alpha, ct);
        liveAttributes(v, *p, s, k);
        v += p->stride;
    }
    quadIndices();
    flush();
}

} // namespace platform
