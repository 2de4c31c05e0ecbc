// Programs: the renderer's own shaders, linking a shader's translated sources once for every
// shader of those sources, and what a program's attributes, uniforms and samplers are.
#include "platform/gl/GLRendererImpl.h"

#include "platform/gl/GLSLTranslator.h"
#include "runtime/Trace.h"

#include <cstdio>

namespace platform {

// Turns shader sources into linked GL programs and records where their inputs live. programFor()
// is the way in: it answers from the shader itself when nothing has changed, else from the map
// keyed by translated source, and calls link() when that has no entry. link() compiles both stages
// and has introspect() read the locations. A failure is kept as a Program with id 0, so a broken
// shader is not compiled again at each draw. sweepPrograms() drops idle records that no shader
// holds any more.
GLuint GLRenderer::Impl::compileStage(GLenum kind, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::string l(static_cast<std::size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, l.data());
        log += (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ");
        log += l.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Sets up sources; programFor() links each one when it is asked for. The flat variants move alpha
// from a vertex attribute to a uniform, which is why a flat batch can hold just one alpha and the
// quad code flushes or widens the batch when it changes.
void GLRenderer::Impl::makeShaders() {
    defaultShader = std::make_shared<GraphicsShader>();
    plainShader = std::make_shared<GraphicsShader>(
        "", "#pragma header\nvoid main(void) {\n"
            "  gl_FragColor = texture2D(bitmap, openfl_TextureCoordv) * openfl_Alphav;\n}\n");
    // Position, texture coordinate and alpha only: quads whose shader draws plainly.
    leanShader = std::make_shared<GraphicsShader>(
        "attribute vec4 openfl_Position;\n"
        "attribute vec2 openfl_TextureCoord;\n"
        "attribute float openfl_Alpha;\n"
        "varying float openfl_Alphav;\n"
        "varying vec2 openfl_TextureCoordv;\n"
        "uniform mat4 openfl_Matrix;\n"
        "void main(void) {\n"
        "  openfl_Alphav = openfl_Alpha;\n"
        "  openfl_TextureCoordv = openfl_TextureCoord;\n"
        "  gl_Position = openfl_Matrix * openfl_Position;\n}\n",
        "varying float openfl_Alphav;\n"
        "varying vec2 openfl_TextureCoordv;\n"
        "uniform sampler2D bitmap;\n"
        "void main(void) {\n"
        "  gl_FragColor = texture2D(bitmap, openfl_TextureCoordv) * openfl_Alphav;\n}\n");
    // The lean program for quads of one alpha: one interpolated value fewer per fragment.
    const std::string flatVertex = "attribute vec4 openfl_Position;\n"
                                   "attribute vec2 openfl_TextureCoord;\n"
                                   "varying vec2 openfl_TextureCoordv;\n"
                                   "uniform mat4 openfl_Matrix;\n"
                                   "void main(void) {\n"
                                   "  openfl_TextureCoordv = openfl_TextureCoord;\n"
                                   "  gl_Position = openfl_Matrix * openfl_Position;\n}\n";
    const std::string flatFragment =
        "varying vec2 openfl_TextureCoordv;\n"
        "uniform float openfl_BatchAlpha;\n"
        "uniform sampler2D bitmap;\n"
        "void main(void) {\n"
        "  gl_FragColor = texture2D(bitmap, openfl_TextureCoordv) * openfl_BatchAlpha;\n}\n";
    flatShader = std::make_shared<GraphicsShader>(flatVertex, flatFragment);
    // The same, kept off the scanline path (see RasterPolicy).
    flatClampedShader = std::make_shared<GraphicsShader>(flatVertex, flatFragment);
    // The flat program at full alpha: the texel as it is. The scanline path copies such a
    // sample straight through instead of scaling every channel by one.
    copyShader = std::make_shared<GraphicsShader>(flatVertex,
                                                  "varying vec2 openfl_TextureCoordv;\n"
                                                  "uniform sampler2D bitmap;\n"
                                                  "void main(void) {\n"
                                                  "  gl_FragColor = texture2D(bitmap, openfl_TextureCoordv);\n}\n");
    // The lean program over a pack page: the image's layer and size ride with each vertex.
    packShader = std::make_shared<GraphicsShader>(
        "attribute vec4 openfl_Position;\n"
        "attribute vec2 openfl_TextureCoord;\n"
        "attribute float openfl_Alpha;\n"
        "attribute vec2 kv_Layer;\n"
        "varying float openfl_Alphav;\n"
        "varying vec2 openfl_TextureCoordv;\n"
        "varying vec2 kv_Layerv;\n"
        "uniform mat4 openfl_Matrix;\n"
        "void main(void) {\n"
        "  openfl_Alphav = openfl_Alpha;\n"
        "  openfl_TextureCoordv = openfl_TextureCoord;\n"
        "  kv_Layerv = kv_Layer;\n"
        "  gl_Position = openfl_Matrix * openfl_Position;\n}\n",
        "varying float openfl_Alphav;\n"
        "varying vec2 openfl_TextureCoordv;\n"
        "varying vec2 kv_Layerv;\n"
        "uniform sampler2DArray kv_Pages;\n"
        "void main(void) {\n"
        // Whole numbers, rounded so interpolation cannot nudge them.
        "  vec2 k = floor(kv_Layerv + 0.5);\n"
        "  float layer = floor(k.x / " + std::to_string(static_cast<int>(kPackStride)) + ".0);\n"
        "  vec2 size = vec2(k.x - layer * " + std::to_string(static_cast<int>(kPackStride)) + ".0, k.y);\n"
        "  vec2 uv = openfl_TextureCoordv * (size / vec2(" + std::to_string(kPackW) + ".0, " +
        std::to_string(kPackH) + ".0));\n"
        "  gl_FragColor = texture2D(kv_Pages, vec3(uv, layer)) * openfl_Alphav;\n}\n");
}

// Returns null when the sources do not compile or link, so callers have to test the result.
GLRenderer::Impl::Program* GLRenderer::Impl::programFor(Shader& s, int layout) {
    // Sources are compared once a frame, not once a draw.
    if (s.checkedFrame != frameNumber) {
        s.checkedFrame = frameNumber;
        // Goes before the version test below, which has to see any change of source made here.
        s.processSources();
    }
    if (s.program && s.programVersion == s.sourceVersion()) {
        auto* p = static_cast<Program*>(s.program.get());
        if (p->generation == generation) {
            p->usedFrame = frameNumber;
            return p->id ? p : nullptr;
        }
    }
    // The key is one character for the layout, the vertex text, a zero byte and the fragment text.
    // Shaders with equal keys share one Program, with the attribute offsets and uniform slots read
    // from the first of them.
    std::string key(1, static_cast<char>('0' + layout));
    key += glsl::translate(s.expandedVertexSource(), true);
    key += '\0';
    // Only the flat programs are left to the software rasteriser's scanline path (RasterPolicy).
    key += glsl::translate(s.expandedFragmentSource(), false, &s != flatShader.get() && &s != copyShader.get());
    std::shared_ptr<Program>& slot = programs[key];
    // link() returns a record even on failure, so the slot is filled either way and its log can be
    // passed to each shader that shares the key.
    if (!slot) slot = link(key, s);
    slot->usedFrame = frameNumber;
    s.program = slot;
    s.programVersion = s.sourceVersion();
    s.setCompileResult(slot->id != 0, slot->log);
    return slot->id ? slot.get() : nullptr;
}

std::shared_ptr<GLRenderer::Impl::Program> GLRenderer::Impl::link(const std::string& key, Shader& s) {
    auto p = std::make_shared<Program>();
    p->generation = generation;
    p->serial = ++programSerials;
    // For a key of 0, abc, a zero byte and xy, split is 4: vs takes the 3 characters from position
    // 1 and fs starts at 5. The vertex text must hold no zero byte of its own.
    const std::size_t split = key.find('\0');
    const std::string vs = key.substr(1, split - 1), fs = key.substr(split + 1);
    std::string& log = p->log;
    GLuint v = compileStage(GL_VERTEX_SHADER, vs, log);
    GLuint f = v ? compileStage(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (v && f) {
        p->id = glCreateProgram();
        glAttachShader(p->id, v);
        glAttachShader(p->id, f);
        glLinkProgram(p->id);
        ++programsLinked;
        ++stats.programsLinked;
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(p->id, GL_INFO_LOG_LENGTH, &len);
            std::string l(static_cast<std::size_t>(std::max(len, 1)), '\0');
            glGetProgramInfoLog(p->id, len, nullptr, l.data());
            log += "link: ";
            log += l.c_str();
            glDeleteProgram(p->id);
            p->id = 0;
        }
    }
    // An attached shader is only marked for deletion and lives as long as the program, so both can
    // be let go right after linking.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!p->id) {
        if (log.empty()) log = "shader did not compile";
        rt::writeLogLine(stderr, "Shader error: " + log);
        return p;
    }
    introspect(*p, s);
    return p;
}

void GLRenderer::Impl::sweepPrograms() {
    // The sweep runs on multiples of kProgramIdleFrames. If that were 600, a program last used at
    // frame 601 would be 599 frames idle at 1200 and stay, then go at 1800.
    if (frameNumber % kProgramIdleFrames != 0) return;
    for (auto it = programs.begin(); it != programs.end();) {
        // A count of 1 means that the map is the sole owner; a live shader that holds the program
        // keeps it, however long it is idle.
        if (it->second.use_count() == 1 && frameNumber - it->second->usedFrame >= kProgramIdleFrames)
            it = programs.erase(it);
        else
            ++it;
    }
}

// A location of -1 stands for a name the linked program does not use; the flat programs, for one,
// have no openfl_Alpha.
void GLRenderer::Impl::introspect(Program& p, Shader& s) {
    const GLuint id = p.id;
    p.aPos = glGetAttribLocation(id, "openfl_Position");
    p.aUV = glGetAttribLocation(id, "openfl_TextureCoord");
    p.aAlpha = glGetAttribLocation(id, "openfl_Alpha");
    p.aMul = glGetAttribLocation(id, "openfl_ColorMultiplier");
    p.aOff = glGetAttribLocation(id, "openfl_ColorOffset");
    p.uMatrix = glGetUniformLocation(id, "openfl_Matrix");
    p.uHasCT = glGetUniformLocation(id, "openfl_HasColorTransform");
    p.uTexSize = glGetUniformLocation(id, "openfl_TextureSize");
    p.uBatchAlpha = glGetUniformLocation(id, "openfl_BatchAlpha");
    // Custom attributes follow the base floats in list order. Sizes 2 and 1 get offsets
    // kBaseFloats and kBaseFloats + 2, and a stride of kBaseFloats + 3. One without a location
    // still takes its room, so the layout follows the shader's list.
    int offset = kBaseFloats;
    for (ShaderParameter* a : s.customAttributes()) {
        p.custom.push_back({glGetAttribLocation(id, glsl::glslName(a->name).c_str()), a->size(), offset});
        offset += a->size();
    }
    p.stride = offset;
    // slot numbers the parameters that pass the filter below, and one with no location still uses
    // up its number, so it stays an index into that filtered list.
    int slot = 0;
    for (auto& prm : s.parameters()) {
        if (prm->attribute || prm->builtin) continue;
        std::string n = glsl::glslName(prm->name);
        if (prm->length > 1) n += "[0]";
        p.uniforms.push_back({glGetUniformLocation(id, n.c_str()), prm->type, prm->length, slot});
        ++slot;
    }
    // glUniform1i() acts on the program in use, so this one is bound here; glProg is cleared
    // because it no longer tells which program is bound.
    glUseProgram(id);
    glProg = nullptr;
    int unit = 0, index = 0;
    for (auto& in : s.inputs()) {
        GLint loc = glGetUniformLocation(id, glsl::glslName(in->name).c_str());
        // Units go just to live samplers, while index counts every input. With the second of three
        // dropped, the others get units 0 and 1 and indices 0 and 2.
        if (loc >= 0) {
            glUniform1i(loc, unit);
            if (in->name == "bitmap") p.bitmapUnit = unit;
            p.samplers.push_back({loc, unit, index});
            ++unit;
        }
        ++index;
    }
}

} // namespace platform
