// Blending: fixed-function blend factors, and the modes they cannot express mixed exactly by
// a blend program over a copy of the backdrop.
#include "platform/gl/GLRendererImpl.h"

#include <cmath>
#include <cstdio>

namespace platform {

// Decides how a batch mixes with what is already drawn. Modes the blend unit can express get their
// factors here; those picked by needsCompositing go through compositeBatch, which copies the
// backdrop to one texture, draws the batch alone into another and has a shader mix the two within
// the touched rectangle. The program and the two targets are made on first need and kept, the
// targets being resized with W and H. If the program cannot be built, a flag sends all modes back
// to the fixed factors. Colours are premultiplied by alpha on both paths.
void GLRenderer::Impl::blendFor(BlendMode m) {
    GLenum eq = GL_FUNC_ADD, src = GL_ONE, dst = GL_ONE_MINUS_SRC_ALPHA;
    GLenum eqA = GL_FUNC_ADD, srcA = GL_ONE, dstA = GL_ONE_MINUS_SRC_ALPHA;
    switch (m) {
    case BlendMode::ADD: dst = GL_ONE; dstA = GL_ONE; break;
    // Gives s * d + d * (1 - sa). Grey 0.5 at half alpha is s = 0.25; over an opaque 0.8 that
    // makes 0.2 + 0.4 = 0.6.
    case BlendMode::MULTIPLY: src = GL_DST_COLOR; break;
    case BlendMode::SCREEN: dst = GL_ONE_MINUS_SRC_COLOR; break;
    // Colour becomes d - s, so 0.8 less 0.3 leaves 0.5. Alpha keeps its own add equation, so
    // coverage is not subtracted.
    case BlendMode::SUBTRACT: eq = GL_FUNC_REVERSE_SUBTRACT; dst = GL_ONE; break;
    case BlendMode::LIGHTEN: eq = GL_MAX; dst = GL_ONE; break;
    // GL_MIN and GL_MAX ignore the factors, so coverage plays no part: a transparent texel, being
    // 0, would turn the backdrop black. That is why these modes prefer the blend program.
    case BlendMode::DARKEN: eq = GL_MIN; dst = GL_ONE; break;
    // Gives s + d - 2sd, which matches the difference only at the extremes: 1 over 0.25 gives
    // 0.75, but 0.5 over 0.5 gives 0.5 and not 0.
    case BlendMode::DIFFERENCE: src = GL_ONE_MINUS_DST_COLOR; dst = GL_ONE_MINUS_SRC_COLOR; break;
    case BlendMode::INVERT: src = GL_ONE_MINUS_DST_COLOR; dst = GL_ONE_MINUS_SRC_ALPHA; break;
    // The source's colour is dropped and only its alpha counts: at 0.25, erase keeps 75% of the
    // backdrop's colour and alpha, and the alpha mode below keeps 25%.
    case BlendMode::ERASE: src = srcA = GL_ZERO; dst = dstA = GL_ONE_MINUS_SRC_ALPHA; break;
    case BlendMode::ALPHA: src = srcA = GL_ZERO; dst = dstA = GL_SRC_ALPHA; break;
    default: break;  // normal, layer, shader, overlay, hardlight: source over
    }
    glBlendEquationSeparate(eq, eqA);
    glBlendFuncSeparate(src, dst, srcA, dstA);
}

bool GLRenderer::Impl::needsCompositing(BlendMode m) const {
    if (blendProgFailed) return false;
    switch (m) {
    // Add and subtract are premultiplied sums on both paths: one pass, no copies.
    case BlendMode::LIGHTEN: case BlendMode::DARKEN:
    case BlendMode::DIFFERENCE: case BlendMode::OVERLAY: case BlendMode::HARDLIGHT: case BlendMode::INVERT:
        return true;
    // Fixed-function multiply is exact over an opaque backdrop, which the stage always is.
    case BlendMode::MULTIPLY: return !fboStack.empty();
    default: return false;
    }
}

// Builds the program once. A failure is remembered, so neither the compile nor the message is
// repeated for later batches.
bool GLRenderer::Impl::ensureBlendProgram() {
    if (blendProg) return true;
    if (blendProgFailed) return false;
    static const char* vs =
        "#version 330 core\n"
        "in vec2 aPos;\n"
        "uniform mat4 uMatrix;\n"
        "void main() { gl_Position = uMatrix * vec4(aPos, 0.0, 1.0); }\n";
    // Both inputs are divided by their alpha before mixing, with zero alpha handled apart to avoid
    // dividing by it. The result is (1 - sa) * d + (1 - da) * s + sa * da * mix. For difference,
    // white at half alpha over an opaque 0.25 gives 0.125 + 0 + 0.5 * 0.75 = 0.5.
    static const char* fs =
        "#version 330 core\n"
        "uniform sampler2D uSrc;\n"
        "uniform sampler2D uBack;\n"
        "uniform vec2 uSize;\n"
        "uniform int uMode;\n"
        "out vec4 fragColor;\n"
        // uMode holds BlendMode's stable numbers.
        "float mixc(float cd, float cs) {\n"
        "  if (uMode == 0) return min(1.0, cd + cs);\n"
        "  if (uMode == 14) return max(0.0, cd - cs);\n"
        "  if (uMode == 9) return cd * cs;\n"
        "  if (uMode == 8) return max(cd, cs);\n"
        "  if (uMode == 2) return min(cd, cs);\n"
        "  if (uMode == 3) return abs(cd - cs);\n"
        "  if (uMode == 11) return cd <= 0.5 ? 2.0 * cs * cd : 1.0 - 2.0 * (1.0 - cs) * (1.0 - cd);\n"
        "  if (uMode == 5) return cs <= 0.5 ? 2.0 * cs * cd : 1.0 - 2.0 * (1.0 - cs) * (1.0 - cd);\n"
        "  return cs;\n"
        "}\n"
        "void main() {\n"
        "  vec2 uv = gl_FragCoord.xy / uSize;\n"
        "  vec4 s = texture(uSrc, uv);\n"
        "  vec4 d = texture(uBack, uv);\n"
        "  if (uMode == 6) {\n"  // invert: the backdrop's colour inverted by the source's coverage
        "    if (s.a <= 0.0 || d.a <= 0.0) { fragColor = d; return; }\n"
        "    vec3 c = d.rgb / d.a;\n"
        "    fragColor = vec4((c * (1.0 - s.a) + (1.0 - c) * s.a) * d.a, d.a);\n"
        "    return;\n"
        "  }\n"
        "  float ao = s.a + d.a - s.a * d.a;\n"
        "  if (ao <= 0.0) { fragColor = vec4(0.0); return; }\n"
        "  vec3 cs = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);\n"
        "  vec3 cd = d.a > 0.0 ? d.rgb / d.a : vec3(0.0);\n"
        "  vec3 b = vec3(mixc(cd.r, cs.r), mixc(cd.g, cs.g), mixc(cd.b, cs.b));\n"
        "  vec3 co = (1.0 - s.a) * d.rgb + (1.0 - d.a) * s.rgb + s.a * d.a * b;\n"
        "  fragColor = clamp(vec4(co, ao), 0.0, 1.0);\n"
        "}\n";
    std::string log;
    GLuint v = compileStage(GL_VERTEX_SHADER, vs, log);
    GLuint f = v ? compileStage(GL_FRAGMENT_SHADER, fs, log) : 0;
    GLuint id = 0;
    if (v && f) {
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(id);
            id = 0;
        }
    }
    // The linked program no longer needs the shader objects; GL frees an attached one when its
    // program goes.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!id) {
        // Without it the modes fall back to their fixed-function approximations.
        std::fprintf(stderr, "Blend program error: %s\n", log.empty() ? "link failed" : log.c_str());
        blendProgFailed = true;
        return false;
    }
    blendProg = id;
    bpPos = glGetAttribLocation(id, "aPos");
    bpMatrix = glGetUniformLocation(id, "uMatrix");
    bpSize = glGetUniformLocation(id, "uSize");
    bpMode = glGetUniformLocation(id, "uMode");
    glUseProgram(id);
    // Sampler units are stored in the program, so setting them once is enough: source on 0,
    // backdrop on 1, as compositeBatch binds them.
    glUniform1i(glGetUniformLocation(id, "uSrc"), 0);
    glUniform1i(glGetUniformLocation(id, "uBack"), 1);
    // The program in use is no longer the one mirrored here; without the reset, drawBatch could
    // skip glUseProgram and draw with the blend program.
    glProg = nullptr;
    return true;
}

// The targets are as large as the whole surface, so a fragment's position divided by the size
// finds the same pixel in both.
void GLRenderer::Impl::ensureBlendTargets() {
    if (bt.srcFbo && bt.w == W && bt.h == H) return;
    if (!bt.srcFbo) {
        glGenFramebuffers(1, &bt.srcFbo);
        glGenFramebuffers(1, &bt.backFbo);
        glGenTextures(1, &bt.src);
        glGenTextures(1, &bt.back);
    }
    const GLuint texs[2] = {bt.src, bt.back}, fbos[2] = {bt.srcFbo, bt.backFbo};
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, texs[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, fbos[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texs[i], 0);
    }
    // The setup left a blend target bound, so the target being drawn to is put back.
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo());
    bt.w = W;
    bt.h = H;
}

void GLRenderer::Impl::compositeBatch() {
    // Kept for the last pass, since drawBatch discards the batch before the mode is used.
    const BlendMode mode = blend;
    if (!ensureBlendProgram()) {
        drawBatch(mode);
        return;
    }
    // Must come before the scan below, which reads positions from verts and not from borrowed
    // memory.
    ownBorrowed();
    // The pixels the batch can touch, within the clip rectangle: all three passes stay there.
    const int stride = prog->stride;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (std::size_t i = 0; i + 1 < verts.size(); i += static_cast<std::size_t>(stride)) {
        minX = std::min(minX, verts[i]);
        maxX = std::max(maxX, verts[i]);
        minY = std::min(minY, verts[i + 1]);
        maxY = std::max(maxY, verts[i + 1]);
    }
    // Rounded outwards so that partly covered pixels are included: 10.3 to 20.2 becomes 10 to 21.
    int x0 = std::max(0, static_cast<int>(std::floor(std::max(minX, -1e6f))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::max(minY, -1e6f))));
    int x1 = std::min(W, static_cast<int>(std::ceil(std::min(maxX, 1e6f))));
    int y1 = std::min(H, static_cast<int>(std::ceil(std::min(maxY, 1e6f))));
    cutToScissor(x0, y0, x1, y1);
    if (x1 <= x0 || y1 <= y0) {
        discardBatch();
        return;
    }
    ensureBlendTargets();
    const GLuint cur = currentFbo();
    // Under flipY, GL counts rows from the bottom: with H = 600, rows 100 to 150 start at 450.
    const int gx = x0, gw = x1 - x0, gh = y1 - y0, gy = flipY ? H - y1 : y0;
    glEnable(GL_SCISSOR_TEST);
    glScissor(gx, gy, gw, gh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cur);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bt.backFbo);
    glBlitFramebuffer(gx, gy, gx + gw, gy + gh, gx, gy, gx + gw, gy + gh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Same orientation as the target, so a fragment's coordinates address both copies.
    glBindFramebuffer(GL_FRAMEBUFFER, bt.srcFbo);
    if (stencilDepth) glDisable(GL_STENCIL_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Drawn as normal over transparent black, the batch leaves just its own colour and coverage.
    // Quads that overlap within it are merged here first and then meet the backdrop once, as a
    // single layer.
    drawBatch(BlendMode::NORMAL);
    glBindFramebuffer(GL_FRAMEBUFFER, cur);
    if (stencilDepth) glEnable(GL_STENCIL_TEST);  // the clip shape limits the result

    glUseProgram(blendProg);
    glProg = nullptr;
    float m[16];
    stageMatrix(m);
    glUniformMatrix4fv(bpMatrix, 1, GL_FALSE, m);
    glUniform2f(bpSize, static_cast<float>(W), static_cast<float>(H));
    glUniform1i(bpMode, static_cast<int>(mode));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bt.back);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bt.src);
    const float q[8] = {float(x0), float(y0), float(x1), float(y0), float(x0), float(y1), float(x1), float(y1)};
    const uint32_t qi[6] = {0, 1, 2, 2, 1, 3};
    stream(GL_ARRAY_BUFFER, vbo, vboBytes, q, sizeof q);
    stream(GL_ELEMENT_ARRAY_BUFFER, ebo, eboBytes, qi, sizeof qi);
    for (GLuint i = 0; i < 16; ++i) glDisableVertexAttribArray(i);
    attrib(bpPos, 2, 0, 2);
    // The attributes now describe this two-float quad, so the next batch must set its layout again
    // even if its program is the same as before.
    glLayout = 0;
    glDisable(GL_BLEND);  // the program writes the finished pixel
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glEnable(GL_BLEND);
    // The inner drawBatch may have turned blending off; the mirror has to follow the glEnable
    // above.
    glBlendOff = false;
    // Brings back the clip's own scissor in place of the batch's narrower rectangle.
    applyScissor();
    ++stats.blendComposites;
}

} // namespace platform
