#include "platform/gl/GLRenderer.h"

#include "platform/display/BitmapData.h"
#include "platform/display/CairoRaster.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsShader.h"
#include "platform/display/Stage.h"
#include "platform/filters/BitmapFilter.h"
#include "platform/gl/GLSLTranslator.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Bumped for every renderer (GL context): objects of another one are never deleted or used.
uint64_t gGeneration = 0;
uint64_t gLiveGeneration = 0;  // the renderer whose context is current, 0 when none

constexpr int kBaseFloats = 13;  // x, y, u, v, alpha, multiplier[4], offset[4]
constexpr int kLeanFloats = 5;   // x, y, u, v, alpha: the lean program's vertex
constexpr int kFlatFloats = 4;   // x, y, u, v: the flat program's, its alpha one per batch
constexpr int kPackFloats = 7;   // x, y, u, v, alpha, (width + kPackStride * layer, height)

// Small textures drawn plainly share array textures of kPackW x kPackH layers, one image a layer
// at its origin, so quads of different images join one draw call. The shader scales the quad's own
// texture coordinate by the image's size over the layer's: a power of two apart, the sampler lands
// on exactly the texel position and filter weights the image's own texture gives (an offset into a
// shared page would round them). Edge texels are copied kPackGutter texels out to the right and
// below, which is what clamp-to-edge reads there. The layers are too small for the clear-region cut.
constexpr int kPackW = 512, kPackH = 256;
constexpr int kPackGutter = 2;
// A page starts with a few layers and grows by half (at least as many again), its images copied
// over, so the pages' memory follows the images in them; another page when one is full.
constexpr int kPackFirstLayers = 4;
constexpr int kPackMostLayers = 64;
constexpr float kPackStride = 1024.0f;

// Vertex staging that grows without zero-filling: every float handed out is written by the caller.
class FloatBuffer {
public:
    float* grow(std::size_t n) {
        if (size_ + n > cap_) {
            std::size_t cap = std::max<std::size_t>(cap_ * 2, std::max<std::size_t>(size_ + n, 1 << 16));
            auto next = std::make_unique_for_overwrite<float[]>(cap);
            if (size_) std::memcpy(next.get(), data_.get(), size_ * sizeof(float));
            data_ = std::move(next);
            cap_ = cap;
        }
        float* at = data_.get() + size_;
        size_ += n;
        return at;
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    const float* data() const { return data_.get(); }
    float* data() { return data_.get(); }
    float operator[](std::size_t i) const { return data_[i]; }

private:
    std::unique_ptr<float[]> data_;
    std::size_t size_ = 0, cap_ = 0;
};

struct TextureEntry {
    GLuint id = 0;
    uint64_t generation = 0;
    uint64_t version = ~0ull;
    int width = 0, height = 0;
    int filter = -1, wrap = -1;
    bool opaque = false;  // every texel's alpha is full
    // For large textures with wide clear or opaque regions: per cell of kCell x kCell texels,
    // kClearCell when neither the cell nor a neighbour holds any texel with alpha (nothing to draw
    // there, even filtered), kSolidCell when the cell and every neighbour are opaque (a filtered
    // sample there is opaque too), else kInkedCell. Empty when the texture is small or has few
    // such cells.
    std::vector<uint8_t> inked;
    int cellsX = 0, cellsY = 0;
    // Its layer in a pack page, when the image is drawn from one (-1: none).
    int packPage = -1, packLayer = -1;
    uint64_t packVersion = ~0ull;
    int packW = 0, packH = 0;
    // The texture put through one colour transform (QuadBatch::tint), so a large tinted image
    // draws as plainly as an untinted one; made once the same transform has drawn it two frames
    // running, and given up when unused a while.
    std::unique_ptr<TextureEntry> tinted;
    float tintKey[8] = {};
    uint64_t tintVersion = ~0ull, tintUsed = 0;
    // The transform asked for lately, and the frames it was first and last asked in.
    float askKey[8] = {};
    uint64_t askVersion = ~0ull, askFirst = 0, askLast = 0;
};

// The live renderer's textures that hold a tinted copy.
std::vector<TextureEntry*>* gLiveTinted = nullptr;

// The free layers of the live renderer's pack pages: a bitmap going away gives its layer back.
struct PackFreeLists {
    std::vector<std::vector<int>> free;  // per page
};
PackFreeLists* gLivePacks = nullptr;

constexpr int kCell = 32;
constexpr uint8_t kClearCell = 0, kInkedCell = 1, kSolidCell = 2;

// Fills e.inked from premultiplied pixels (alpha in the top byte).
void mapClearCells(TextureEntry& e, const uint32_t* px, int w, int h) {
    e.inked.clear();
    e.cellsX = e.cellsY = 0;
    if (static_cast<long>(w) * h < 512L * 512L) return;
    const int cx = (w + kCell - 1) / kCell, cy = (h + kCell - 1) / kCell;
    // Per cell: whether any texel has alpha, and whether every texel's alpha is full.
    std::vector<uint8_t> any(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    std::vector<uint8_t> full(any.size(), 1);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const std::size_t at = static_cast<std::size_t>(y / kCell) * static_cast<std::size_t>(cx);
        for (int c = 0; c < cx; ++c) {
            if (any[at + c] && !full[at + c]) continue;
            const int x1 = std::min(w, (c + 1) * kCell);
            uint32_t some = 0, all = 0xFF000000u;
            for (int x = c * kCell; x < x1; ++x) some |= row[x], all &= row[x];
            if (some >> 24) any[at + c] = 1;
            if (all >> 24 != 0xFF) full[at + c] = 0;
        }
    }
    // A filtered sample near a cell's edge reads the neighbour's texels: a cell counts as inked
    // when any cell around it is, and as solid only when every cell around it is opaque.
    std::vector<uint8_t> grown(any.size(), kClearCell);
    std::size_t plain = 0;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            bool inked = false, solid = true;
            for (int j = y - 1; j <= y + 1; ++j)
                for (int i = x - 1; i <= x + 1; ++i) {
                    if (j < 0 || j >= cy || i < 0 || i >= cx) continue;  // clamped: the edge texels again
                    const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(cx) +
                                          static_cast<std::size_t>(i);
                    inked = inked || any[k];
                    solid = solid && full[k];
                }
            const uint8_t v = solid ? kSolidCell : inked ? kInkedCell : kClearCell;
            grown[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)] = v;
            plain += v == kInkedCell ? 0 : 1;
        }
    // Under a fifth clear or opaque: not worth cutting quads for.
    if (plain * 5 < grown.size()) return;
    e.inked = std::move(grown);
    e.cellsX = cx;
    e.cellsY = cy;
}

// The renderer whose context is current: a bitmap asking for its texture ahead of its first
// draw gets it from this one.
GLRenderer::Impl* gLiveRenderer = nullptr;
void prepareTextureNow(BitmapData& bd);

void releaseTexture(BitmapData& bd) {
    std::unique_ptr<TextureEntry> e(static_cast<TextureEntry*>(bd.rendererData));
    bd.rendererData = nullptr;
    if (!e || e->generation != gLiveGeneration) return;
    if (e->id) glDeleteTextures(1, &e->id);
    if (e->tinted) {
        if (e->tinted->id) glDeleteTextures(1, &e->tinted->id);
        if (gLiveTinted) std::erase(*gLiveTinted, e.get());
    }
    if (e->packPage >= 0 && gLivePacks && static_cast<std::size_t>(e->packPage) < gLivePacks->free.size())
        gLivePacks->free[static_cast<std::size_t>(e->packPage)].push_back(e->packLayer);
}

// One linked program, shared by every shader whose translated sources are the same.
struct Program {
    GLuint id = 0;
    uint64_t generation = 0;
    uint64_t serial = 0;  // unique per program made, unlike its address or GL name
    uint64_t usedFrame = 0;
    std::string log;  // why it failed to build; empty when it linked
    GLint aPos = -1, aUV = -1, aAlpha = -1, aMul = -1, aOff = -1;
    GLint uMatrix = -1, uHasCT = -1, uTexSize = -1, uBatchAlpha = -1;
    struct Attr { GLint loc; int size; int offset; };
    std::vector<Attr> custom;  // in Shader::customAttributes order
    int stride = kBaseFloats;  // floats per vertex
    struct Uni { GLint loc; ShaderParameterType type; int length; int slot; };  // slot: index among uniforms
    std::vector<Uni> uniforms;
    struct Samp { GLint loc; int unit; int input; };
    std::vector<Samp> samplers;
    int bitmapUnit = 0;  // the unit of the "bitmap" sampler
    ~Program() {
        if (id && generation == gLiveGeneration) glDeleteProgram(id);
    }
};

GLuint compileStage(GLenum kind, const std::string& src, std::string& log) {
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

// Colours are premultiplied. Alpha composites source-over for every mode but erase and alpha,
// which exist to change the destination's alpha. Add, subtract, lighten, darken, difference,
// invert, overlay and hard light (and multiply over a translucent layer) are mixed exactly by the
// blend program; the factors here are their fallback when it cannot be built.
void blendFor(BlendMode m) {
    GLenum eq = GL_FUNC_ADD, src = GL_ONE, dst = GL_ONE_MINUS_SRC_ALPHA;
    GLenum eqA = GL_FUNC_ADD, srcA = GL_ONE, dstA = GL_ONE_MINUS_SRC_ALPHA;
    switch (m) {
    case BlendMode::ADD: dst = GL_ONE; dstA = GL_ONE; break;
    case BlendMode::MULTIPLY: src = GL_DST_COLOR; break;
    case BlendMode::SCREEN: dst = GL_ONE_MINUS_SRC_COLOR; break;
    case BlendMode::SUBTRACT: eq = GL_FUNC_REVERSE_SUBTRACT; dst = GL_ONE; break;
    case BlendMode::LIGHTEN: eq = GL_MAX; dst = GL_ONE; break;
    case BlendMode::DARKEN: eq = GL_MIN; dst = GL_ONE; break;
    case BlendMode::DIFFERENCE: src = GL_ONE_MINUS_DST_COLOR; dst = GL_ONE_MINUS_SRC_COLOR; break;
    case BlendMode::INVERT: src = GL_ONE_MINUS_DST_COLOR; dst = GL_ONE_MINUS_SRC_ALPHA; break;
    case BlendMode::ERASE: src = srcA = GL_ZERO; dst = dstA = GL_ONE_MINUS_SRC_ALPHA; break;
    case BlendMode::ALPHA: src = srcA = GL_ZERO; dst = dstA = GL_SRC_ALPHA; break;
    default: break;  // normal, layer, shader, overlay, hardlight: source over
    }
    glBlendEquationSeparate(eq, eqA);
    glBlendFuncSeparate(src, dst, srcA, dstA);
}

struct RunCache {
    uint64_t hash = 0;
    std::shared_ptr<BitmapData> bitmap;
    Rectangle bounds;
    bool empty = true;
};
struct GraphicsCache {
    std::vector<RunCache> runs;
};

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

} // namespace

// What the renderer does differently on a software rasteriser (Mesa's llvmpipe or softpipe, what
// players without a GPU draw with), in one place. There a pixel costs far more than a draw call,
// and the flat program (one texture sample times a uniform alpha) is shaded on the rasteriser's
// scanline path for about half what any other program costs a pixel. So, there:
// - small images draw from their own textures, not from shared pack pages (texture packing is
//   off by default; setTexturePacking turns it on);
// - quads of several alphas go out as runs of one alpha on the flat program, a draw per run,
//   rather than one draw with the alpha per vertex;
// - a large image drawn through one colour transform frame after frame draws plainly from a
//   tinted copy, made on the main thread.
// On any rasteriser, while the scanline path is allowed (setScanlinePath, on by default): the flat
// program's fragment stage is left unclamped, which keeps it on that path (every other program is
// clamped, which keeps it off: the path interpolates other varyings wrongly), and a flat batch at
// full alpha draws with the copying twin, which the path copies straight through. Off, the flat
// program's clamped twin draws instead: the path's filtering rounds a little differently, so tests
// that compare two ways of drawing one scene exactly turn it off.
// The path also shapes how things are made: textures are uploaded unsized in BGRA order, the only
// order it samples, and it draws only into framebuffers without depth or stencil, so the window
// has none and a frame that clips with the stencil draws into a target of its own.
struct RasterPolicy {
    bool software = false;
    bool scanline = true;

    static bool isSoftware(const char* rendererName) {
        return rendererName && (std::strstr(rendererName, "llvmpipe") || std::strstr(rendererName, "softpipe"));
    }
    bool packsByDefault() const { return !software; }
    bool flatOnScanline() const { return scanline; }
    bool copiesAtFullAlpha() const { return scanline; }
    bool alphaRuns() const { return software && scanline; }
    bool tintedCopies() const { return software; }
};

struct GLRenderer::Impl {
    uint64_t generation = 0;
    uint64_t frameNumber = 1;
    GLuint vao = 0, vbo = 0, ebo = 0, quadEbo = 0, white = 0;
    // Bytes of storage the streaming buffers have; uploads that fit reuse it.
    std::size_t vboBytes = 0, eboBytes = 0;
    // Serial of the program whose vertex layout the attribute arrays hold (0: unknown).
    uint64_t glLayout = 0;
    uint64_t programSerials = 0;
    int quadEboQuads = 0;  // quads the shared quad index buffer covers
    std::shared_ptr<GraphicsShader> defaultShader;
    std::shared_ptr<GraphicsShader> plainShader;
    std::shared_ptr<GraphicsShader> leanShader;
    std::shared_ptr<GraphicsShader> flatShader, flatClampedShader, copyShader;
    RasterPolicy raster;
    std::shared_ptr<GraphicsShader> packShader;
    float batchAlpha = 1;  // the flat program's alpha for the current batch
    RenderStats stats, last;
    int W = 0, H = 0;
    bool flipY = true;  // default framebuffer: stage y down maps to GL y up
    FloatBuffer verts;
    // A batch that is one flat quad batch at 1x streams from the QuadBatch's own vertices, which
    // live until the frame's traversal ends; anything joining the batch copies them first.
    const float* borrowed = nullptr;
    std::size_t borrowedFloats = 0;
    std::vector<uint32_t> indices;  // only for batches holding a mesh; quads use quadEbo
    bool meshInBatch = false;
    std::vector<uint32_t> scratch;  // premultiplied upload buffer
    static constexpr std::size_t kKeptScratchPixels = 2048 * 1024;

    // Batch state.
    Program* prog = nullptr;
    Shader* shader = nullptr;
    const QuadBatch* uniformSource = nullptr;  // captured uniforms; null: the live shader
    GLuint tex = 0;
    int texW = 1, texH = 1;
    TextureEntry* texEntry = nullptr;
    int texPage = -1;  // the pack page the batch samples (tex is then its array texture), or -1
    bool smooth = false, repeat = false, hasCT = false;
    BlendMode blend = BlendMode::NORMAL;
    int vertexCount = 0;
    // GL state last set.
    Program* glProg = nullptr;
    int glBlend = -1;
    bool glBlendOff = false;  // blending switched off for a batch that replaces its pixels
    // The batch holds only parts of quads over opaque texels at full alpha.
    bool batchSolid = false;
    const Program* flatProgramSeen = nullptr;

    // Clipping.
    struct Clip { bool stencil; int sx, sy, sw, sh; float quad[8]; };
    std::vector<Clip> clips;
    int stencilDepth = 0;

    // Offscreen layers for filters.
    struct Target { GLuint fbo = 0, tex = 0, depth = 0; int w = 0, h = 0; };
    std::vector<Target> pool;
    int layersInUse = 0;
    std::vector<GLuint> fboStack;

    Impl() {
        generation = ++gGeneration;
        gLiveGeneration = generation;
        BitmapData::setRendererReleaseHook(&releaseTexture);
        BitmapData::setRendererPrepareHook(&prepareTextureNow);
        gLiveRenderer = this;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glGenBuffers(1, &quadEbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const uint32_t px = 0xFFFFFFFFu;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
        gLivePacks = &packFree;
        gLiveTinted = &tintedEntries;
        indices.reserve(1 << 14);
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        raster.software = RasterPolicy::isSoftware(name);
        packing = raster.packsByDefault();
    }

    ~Impl() {
        if (bt.srcFbo) {
            const GLuint fbos[2] = {bt.srcFbo, bt.backFbo}, texs[2] = {bt.src, bt.back};
            glDeleteFramebuffers(2, fbos);
            glDeleteTextures(2, texs);
        }
        if (blendProg) glDeleteProgram(blendProg);
        pool.push_back(stencilFrame);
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
        programs.clear();
        for (GLuint page : packPages) glDeleteTextures(1, &page);
        if (gLivePacks == &packFree) gLivePacks = nullptr;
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
        if (gLiveGeneration == generation) gLiveGeneration = 0;
    }

    // ---- programs
    // Linked programs by their translated sources (and the vertex layout the renderer gives
    // them): shaders of one source share one program, whatever their parameter values.
    std::unordered_map<std::string, std::shared_ptr<Program>> programs;
    uint64_t programsLinked = 0;
    static constexpr uint64_t kProgramIdleFrames = 600;

    Program* programFor(Shader& s, int layout = 0) {
        // Sources are compared once a frame, not once a draw.
        if (s.checkedFrame != frameNumber) {
            s.checkedFrame = frameNumber;
            s.processSources();
        }
        if (s.program && s.programVersion == s.sourceVersion()) {
            auto* p = static_cast<Program*>(s.program.get());
            if (p->generation == generation) {
                p->usedFrame = frameNumber;
                return p->id ? p : nullptr;
            }
        }
        std::string key(1, static_cast<char>('0' + layout));
        key += glsl::translate(s.expandedVertexSource(), true);
        key += '\0';
        // Only the flat programs are left to the software rasteriser's scanline path (RasterPolicy).
        key += glsl::translate(s.expandedFragmentSource(), false, &s != flatShader.get() && &s != copyShader.get());
        std::shared_ptr<Program>& slot = programs[key];
        if (!slot) slot = link(key, s);
        slot->usedFrame = frameNumber;
        s.program = slot;
        s.programVersion = s.sourceVersion();
        s.setCompileResult(slot->id != 0, slot->log);
        return slot->id ? slot.get() : nullptr;
    }

    // Compiles and links the sources of a program key (layout, vertex, NUL, fragment).
    std::shared_ptr<Program> link(const std::string& key, Shader& s) {
        auto p = std::make_shared<Program>();
        p->generation = generation;
        p->serial = ++programSerials;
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
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        if (!p->id) {
            if (log.empty()) log = "shader did not compile";
            std::fprintf(stderr, "Shader error: %s\n", log.c_str());
            return p;
        }
        introspect(*p, s);
        return p;
    }

    // Programs no shader holds and none drew with for a while are deleted, so sources made
    // and dropped at run time do not pile up.
    void sweepPrograms() {
        if (frameNumber % kProgramIdleFrames != 0) return;
        for (auto it = programs.begin(); it != programs.end();) {
            if (it->second.use_count() == 1 && frameNumber - it->second->usedFrame >= kProgramIdleFrames)
                it = programs.erase(it);
            else
                ++it;
        }
    }

    void introspect(Program& p, Shader& s) {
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
        int offset = kBaseFloats;
        for (ShaderParameter* a : s.customAttributes()) {
            p.custom.push_back({glGetAttribLocation(id, glsl::glslName(a->name).c_str()), a->size(), offset});
            offset += a->size();
        }
        p.stride = offset;
        int slot = 0;
        for (auto& prm : s.parameters()) {
            if (prm->attribute || prm->builtin) continue;
            std::string n = glsl::glslName(prm->name);
            if (prm->length > 1) n += "[0]";
            p.uniforms.push_back({glGetUniformLocation(id, n.c_str()), prm->type, prm->length, slot});
            ++slot;
        }
        glUseProgram(id);
        glProg = nullptr;
        int unit = 0, index = 0;
        for (auto& in : s.inputs()) {
            GLint loc = glGetUniformLocation(id, glsl::glslName(in->name).c_str());
            if (loc >= 0) {
                glUniform1i(loc, unit);
                if (in->name == "bitmap") p.bitmapUnit = unit;
                p.samplers.push_back({loc, unit, index});
                ++unit;
            }
            ++index;
        }
    }

    // ---- textures
    TextureEntry* entryOf(BitmapData& bd) {
        auto* e = static_cast<TextureEntry*>(bd.rendererData);
        if (e && e->generation != generation) {
            // Made by a context that no longer exists: nothing of it is there any more, storage
            // included, so the next upload allocates again.
            e->id = 0;
            e->generation = generation;
            e->version = ~0ull;
            e->width = e->height = 0;
            e->packPage = e->packLayer = -1;
            e->packVersion = ~0ull;
            e->tinted.reset();
            e->tintVersion = e->askVersion = ~0ull;
        }
        if (!e) {
            auto owned = std::make_unique<TextureEntry>();
            owned->generation = generation;
            e = owned.release();  // owned by the bitmap's slot; freed by releaseTexture
            bd.rendererData = e;
        }
        return e;
    }

    TextureEntry* textureFor(BitmapData& bd) {
        TextureEntry* e = entryOf(bd);
        if (!e->id) glGenTextures(1, &e->id);
        if (e->version != bd.version() || e->width != bd.width() || e->height != bd.height()) {
            glBindTexture(GL_TEXTURE_2D, e->id);
            const std::size_t n = static_cast<std::size_t>(bd.width()) * static_cast<std::size_t>(bd.height());
            if (scratch.size() < n) scratch.resize(n);
            bd.exportPremultiplied(scratch.data());
            uint32_t alphas = 0xFF000000u;
            for (std::size_t i = 0; i < n; ++i) alphas &= scratch[i];
            e->opaque = alphas == 0xFF000000u;
            if (e->opaque) e->inked.clear(), e->cellsX = e->cellsY = 0;
            else mapClearCells(*e, scratch.data(), bd.width(), bd.height());
            uploadScratch(*e, bd.width(), bd.height());
            e->version = bd.version();
            ++stats.textureUploads;
            stats.texelsUploaded += static_cast<int64_t>(n);
            // A song's largest atlas would otherwise keep tens of megabytes here for good;
            // textures up to a screen's size, which may change every frame, keep theirs.
            if (scratch.capacity() > kKeptScratchPixels) std::vector<uint32_t>().swap(scratch);
        }
        return e;
    }

    // The premultiplied texels in scratch into the entry's texture, bound already; it takes their size.
    void uploadScratch(TextureEntry& e, int w, int h) {
        const uint32_t* texels = scratch.data();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (e.width != w || e.height != h) {
            // Unsized, so the texels keep the BGRA order they come in: a software rasteriser
            // samples only that order on its fast scanline path (sized RGBA8 is stored RGBA).
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
            e.filter = e.wrap = -1;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, texels);
        }
        e.width = w;
        e.height = h;
    }

    // A texture made ahead of its first draw. Small images that draw from a pack page are left to
    // that draw: their upload is small, and which of the two they draw from is known only then.
    void prepare(BitmapData& bd) {
        if (packing && packable(bd.width(), bd.height())) return;
        textureFor(bd);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    static void samplerState(GLuint id, TextureEntry* e, bool smoothOn, bool repeatOn) {
        const int f = smoothOn ? 1 : 0, w = repeatOn ? 1 : 0;
        if (e && e->filter == f && e->wrap == w) return;
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        if (e) {
            e->filter = f;
            e->wrap = w;
        }
    }

    // ---- pack pages
    PackFreeLists packFree;
    std::vector<GLuint> packPages;      // array textures
    std::vector<int> packPageLayers;    // per page: the layers it has
    std::vector<int> packPageFilter;    // per page: 1 linear, 0 nearest
    std::vector<uint32_t> packScratch;  // a layer's upload, gutter included
    bool packing = true;  // off by default on a software rasteriser (RasterPolicy)
    static constexpr std::size_t kMaxPackPages = 16;

    // Images that fit a layer.
    static bool packable(int w, int h) {
        return w > 0 && h > 0 && w <= kPackW && h <= kPackH;
    }

    // The bitmap's pixels in its layer of a pack page, uploaded when they changed; null when no
    // layer can be had.
    TextureEntry* packedFor(BitmapData& bd) {
        TextureEntry* e = entryOf(bd);
        if (e->packPage < 0) {
            for (std::size_t i = 0; i < packFree.free.size() && e->packPage < 0; ++i)
                if (!packFree.free[i].empty()) {
                    e->packPage = static_cast<int>(i);
                    e->packLayer = packFree.free[i].back();
                    packFree.free[i].pop_back();
                }
            if (e->packPage < 0) {
                if (!growPages()) return nullptr;
                const std::size_t last = packPages.size() - 1;
                e->packPage = static_cast<int>(last);
                e->packLayer = packFree.free[last].back();
                packFree.free[last].pop_back();
            }
            e->packVersion = ~0ull;
        }
        const int w = bd.width(), h = bd.height();
        if (e->packVersion != bd.version() || e->packW != w || e->packH != h) {
            const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            if (scratch.size() < n) scratch.resize(n);
            bd.exportPremultiplied(scratch.data());
            const int gw = std::min(kPackW, w + kPackGutter), gh = std::min(kPackH, h + kPackGutter);
            packScratch.resize(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
            for (int y = 0; y < gh; ++y) {
                const uint32_t* row = scratch.data() + static_cast<std::size_t>(std::min(y, h - 1)) * static_cast<std::size_t>(w);
                uint32_t* out = packScratch.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(gw);
                std::memcpy(out, row, static_cast<std::size_t>(w) * sizeof(uint32_t));
                std::fill(out + w, out + gw, row[w - 1]);
            }
            glBindTexture(GL_TEXTURE_2D_ARRAY, packPages[static_cast<std::size_t>(e->packPage)]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, e->packLayer, gw, gh, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                            packScratch.data());
            e->packVersion = bd.version();
            e->packW = w;
            e->packH = h;
            ++stats.textureUploads;
            stats.texelsUploaded += static_cast<int64_t>(gw) * gh;
        }
        return e;
    }

    // A new array texture of this many layers, nearest and clamped, bound to the active unit.
    static GLuint makePage(int layers) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D_ARRAY, id);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kPackW, kPackH, layers, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    }

    // Free layers in the last page: it grows, its layers copied texel for texel into a larger
    // array, or a new page starts. False when the pages are at their limit.
    bool growPages() {
        const std::size_t last = packPages.empty() ? 0 : packPages.size() - 1;
        if (!packPages.empty() && packPageLayers[last] < kPackMostLayers) {
            const int old = packPageLayers[last];
            const int layers = std::min(kPackMostLayers, old + std::max(kPackFirstLayers, old / 2));
            flush();  // the batch may sample the old texture
            const GLuint id = makePage(layers);
            GLuint fbo = 0;
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            for (int l = 0; l < old; ++l) {
                glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, packPages[last], 0, l);
                glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, l, 0, 0, kPackW, kPackH);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, currentFbo());
            glDeleteFramebuffers(1, &fbo);
            glDeleteTextures(1, &packPages[last]);
            packPages[last] = id;
            packPageFilter[last] = 0;
            packPageLayers[last] = layers;
            for (int l = layers - 1; l >= old; --l) packFree.free[last].push_back(l);
            return true;
        }
        if (packPages.size() >= kMaxPackPages) return false;
        packPages.push_back(makePage(kPackFirstLayers));
        packPageFilter.push_back(0);
        packPageLayers.push_back(kPackFirstLayers);
        std::vector<int> layers;
        for (int l = kPackFirstLayers - 1; l >= 0; --l) layers.push_back(l);
        packFree.free.push_back(std::move(layers));
        return true;
    }

    Program* packProgram() {
        Program* p = programFor(*packShader, 3);
        if (!p || p->custom.size() != 1 || p->custom[0].loc < 0) return nullptr;
        p->stride = kPackFloats;
        p->custom[0].offset = kLeanFloats;
        return p;
    }

    // ---- batching
    // One draw as it comes to the batch: the state it must share with the batch to join it, and
    // the vertices it adds.
    struct Draw {
        Program* program = nullptr;
        Shader* shader = nullptr;
        const QuadBatch* uniforms = nullptr;  // captured uniforms; null: the live shader's
        GLuint texture = 0;
        int texW = 1, texH = 1;
        TextureEntry* entry = nullptr;  // the texture's entry, when it has one
        int page = -1;                  // the pack page sampled (texture is its array texture), or -1
        bool smooth = false, repeat = false;
        BlendMode blend = BlendMode::NORMAL;
        bool solid = false;             // only parts over opaque texels at full alpha
        int vertices = 0;               // vertices the draw adds
        bool colorTransform = false;    // whether they need the colour transform
    };

    // Prepares the batch for a draw; flushes when its state differs. The draw writes its vertices
    // at the pointer returned, in its program's layout.
    float* begin(const Draw& d) {
        if (vertexCount > 0 &&
            (d.program != prog || d.texture != tex || d.smooth != smooth || d.repeat != repeat || d.blend != blend ||
             d.solid != batchSolid ||
             ((d.uniforms != uniformSource || d.shader != shader) && !sameParameters(*d.program, d.shader, d.uniforms))))
            flush();
        batchSolid = d.solid;
        prog = d.program;
        shader = d.shader;
        uniformSource = d.uniforms;
        tex = d.texture;
        texW = d.texW;
        texH = d.texH;
        texEntry = d.entry;
        texPage = d.page;
        smooth = d.smooth;
        repeat = d.repeat;
        blend = d.blend;
        hasCT = hasCT || d.colorTransform;
        if (d.vertices > 0) ownBorrowed();
        return verts.grow(static_cast<std::size_t>(d.vertices) * static_cast<std::size_t>(d.program->stride));
    }

    // The values a uniform slot uploads: captured by the quad batch, else the shader's own.
    static const double* uniformValues(Shader* s, const QuadBatch* q, int slot, int& count) {
        count = 0;
        if (q) {
            const int off = slot < static_cast<int>(q->uniformOffsets.size())
                                ? q->uniformOffsets[static_cast<std::size_t>(slot)]
                                : -1;
            if (off < 0) return nullptr;
            count = static_cast<int>(q->uniformValues.size()) - off;
            return q->uniformValues.data() + off;
        }
        if (!s) return nullptr;
        int at = 0;
        for (auto& prm : s->parameters()) {
            if (prm->attribute || prm->builtin) continue;
            if (at++ != slot) continue;
            if (!prm->value) return nullptr;
            count = static_cast<int>(prm->value->size());
            return prm->value->data();
        }
        return nullptr;
    }

    // The bitmap an extra sampler reads: captured by the quad batch, else the shader's input.
    static const std::shared_ptr<BitmapData>* samplerBitmap(Shader* s, const QuadBatch* q, int input) {
        if (q && input < static_cast<int>(q->samplerInputs.size()))
            return &q->samplerInputs[static_cast<std::size_t>(input)];
        if (s && input < static_cast<int>(s->inputs().size())) return &s->inputs()[static_cast<std::size_t>(input)]->input;
        return nullptr;
    }
    static const ShaderInput* inputOf(Shader* s, int input) {
        return s && input < static_cast<int>(s->inputs().size()) ? s->inputs()[static_cast<std::size_t>(input)].get()
                                                                 : nullptr;
    }

    // True when a draw of program p with these parameters uploads what the batch's draw does, so
    // the two share one draw call. Uploads read floats (ints for bool and int types), so values
    // are compared as they go out; a missing value uploads as zeros.
    bool sameParameters(const Program& p, Shader* s, const QuadBatch* q) const {
        for (const auto& u : p.uniforms) {
            if (u.loc < 0) continue;
            const int count = std::min(shaderParameterSize(u.type) * u.length, 64);
            int na = 0, nb = 0;
            const double* a = uniformValues(s, q, u.slot, na);
            const double* b = uniformValues(shader, uniformSource, u.slot, nb);
            for (int i = 0; i < count; ++i) {
                const double va = a && i < na ? a[i] : 0.0, vb = b && i < nb ? b[i] : 0.0;
                if (static_cast<float>(va) != static_cast<float>(vb) ||
                    static_cast<int>(va) != static_cast<int>(vb))
                    return false;
            }
        }
        for (const auto& sm : p.samplers) {
            if (sm.unit == p.bitmapUnit) continue;
            const auto* ba = samplerBitmap(s, q, sm.input);
            const auto* bb = samplerBitmap(shader, uniformSource, sm.input);
            if ((ba ? ba->get() : nullptr) != (bb ? bb->get() : nullptr)) return false;
            const ShaderInput* ia = inputOf(s, sm.input);
            const ShaderInput* ib = inputOf(shader, sm.input);
            if ((ia ? ia->filter : TextureFilter::NEAREST) != (ib ? ib->filter : TextureFilter::NEAREST) ||
                (ia ? ia->wrap : TextureWrap::CLAMP) != (ib ? ib->wrap : TextureWrap::CLAMP))
                return false;
        }
        return true;
    }

    void ownBorrowed() {
        if (!borrowed) return;
        std::memcpy(verts.grow(borrowedFloats), borrowed, borrowedFloats * sizeof(float));
        borrowed = nullptr;
    }

    static void pushQuadIndices(std::vector<uint32_t>& out, uint32_t b) {
        const uint32_t q[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        out.insert(out.end(), q, q + 6);
    }

    // Quads need no per-frame indices: a batch of only quads draws with the shared quad buffer.
    void quadIndices() {
        if (meshInBatch) pushQuadIndices(indices, static_cast<uint32_t>(vertexCount));
        vertexCount += 4;
    }

    // A mesh joins the batch: the quads before it get explicit indices.
    void beginMeshIndices() {
        if (meshInBatch) return;
        indices.clear();
        for (int b = 0; b < vertexCount; b += 4) pushQuadIndices(indices, static_cast<uint32_t>(b));
        meshInBatch = true;
    }

    // Binds the shared quad index buffer, grown (never shrunk) to cover this many quads.
    void bindQuadIndices(int quads) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
        if (quads <= quadEboQuads) return;
        int n = std::max(quadEboQuads * 2, std::max(quads, 1024));
        std::vector<uint32_t> all;
        all.reserve(static_cast<std::size_t>(n) * 6);
        for (int i = 0; i < n; ++i) pushQuadIndices(all, static_cast<uint32_t>(i) * 4);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(uint32_t)), all.data(),
                     GL_STATIC_DRAW);
        quadEboQuads = n;
    }

    // Writes bytes at the start of a streaming buffer. Its storage is only reallocated to grow,
    // so batches of changing size neither allocate nor free in the driver.
    static void stream(GLenum target, GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
        glBindBuffer(target, buffer);
        if (bytes > capacity) {
            capacity = std::max(bytes, std::max<std::size_t>(capacity * 2, 1 << 16));
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    void uploadUniforms(Program& p) {
        float m[16];
        stageMatrix(m);
        if (p.uMatrix >= 0) glUniformMatrix4fv(p.uMatrix, 1, GL_FALSE, m);
        if (p.uHasCT >= 0) glUniform1i(p.uHasCT, hasCT ? 1 : 0);
        if (p.uTexSize >= 0) glUniform2f(p.uTexSize, static_cast<float>(texW), static_cast<float>(texH));
        if (p.uBatchAlpha >= 0) glUniform1f(p.uBatchAlpha, batchAlpha);
        if (!shader) return;
        float buf[64];
        int ibuf[64];
        for (auto& u : p.uniforms) {
            if (u.loc < 0) continue;
            const int count = shaderParameterSize(u.type) * u.length;
            const int n = std::min(count, 64);
            int avail = 0;
            const double* src = uniformValues(shader, uniformSource, u.slot, avail);
            for (int i = 0; i < n; ++i) {
                const double v = src && i < avail ? src[i] : 0.0;
                buf[i] = static_cast<float>(v);
                ibuf[i] = static_cast<int>(v);
            }
            const GLsizei len = u.length;
            switch (u.type) {
            case ShaderParameterType::FLOAT: glUniform1fv(u.loc, len, buf); break;
            case ShaderParameterType::FLOAT2: glUniform2fv(u.loc, len, buf); break;
            case ShaderParameterType::FLOAT3: glUniform3fv(u.loc, len, buf); break;
            case ShaderParameterType::FLOAT4: glUniform4fv(u.loc, len, buf); break;
            case ShaderParameterType::BOOL: case ShaderParameterType::INT: glUniform1iv(u.loc, len, ibuf); break;
            case ShaderParameterType::BOOL2: case ShaderParameterType::INT2: glUniform2iv(u.loc, len, ibuf); break;
            case ShaderParameterType::BOOL3: case ShaderParameterType::INT3: glUniform3iv(u.loc, len, ibuf); break;
            case ShaderParameterType::BOOL4: case ShaderParameterType::INT4: glUniform4iv(u.loc, len, ibuf); break;
            case ShaderParameterType::MATRIX2X2: glUniformMatrix2fv(u.loc, len, GL_FALSE, buf); break;
            case ShaderParameterType::MATRIX3X3: glUniformMatrix3fv(u.loc, len, GL_FALSE, buf); break;
            case ShaderParameterType::MATRIX4X4: glUniformMatrix4fv(u.loc, len, GL_FALSE, buf); break;
            }
        }
        // Samplers other than the batch texture.
        for (auto& sm : p.samplers) {
            if (sm.unit == p.bitmapUnit) continue;
            const ShaderInput* in = inputOf(shader, sm.input);
            const TextureFilter filter = in ? in->filter : TextureFilter::NEAREST;
            const TextureWrap wrap = in ? in->wrap : TextureWrap::CLAMP;
            const auto* from = samplerBitmap(shader, uniformSource, sm.input);
            BitmapData* bd = from ? from->get() : nullptr;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sm.unit));
            if (bd && bd->valid()) {
                TextureEntry* e = textureFor(*bd);
                glBindTexture(GL_TEXTURE_2D, e->id);
                samplerState(e->id, e, filter == TextureFilter::LINEAR || filter == TextureFilter::MIPLINEAR,
                             wrap == TextureWrap::REPEAT);
            } else {
                glBindTexture(GL_TEXTURE_2D, white);
            }
            glActiveTexture(GL_TEXTURE0);
        }
    }

    void attrib(GLint loc, int size, int offsetFloats, int stride) {
        if (loc < 0) return;
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribPointer(static_cast<GLuint>(loc), size, GL_FLOAT, GL_FALSE, stride * 4,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offsetFloats) * 4));
    }

    // ---- exact blending
    // Modes that fixed-function blending cannot express on premultiplied colour: the batch is drawn
    // alone into a cleared target, the backdrop under it is copied, and a blend program mixes the
    // two per pixel as the CPU blends do.
    struct BlendTargets { GLuint srcFbo = 0, src = 0, backFbo = 0, back = 0; int w = 0, h = 0; };
    BlendTargets bt;
    GLuint blendProg = 0;
    GLint bpPos = -1, bpMatrix = -1, bpSize = -1, bpMode = -1;
    bool blendProgFailed = false;

    bool needsCompositing(BlendMode m) const {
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

    GLuint currentFbo() const { return fboStack.empty() ? baseFbo : fboStack.back(); }

    void stageMatrix(float* m) const {
        const float sx = 2.0f / static_cast<float>(W), sy = (flipY ? -2.0f : 2.0f) / static_cast<float>(H);
        const float v[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -1, flipY ? 1.0f : -1.0f, 0, 1};
        std::memcpy(m, v, sizeof v);
    }

    bool ensureBlendProgram() {
        if (blendProg) return true;
        if (blendProgFailed) return false;
        static const char* vs =
            "#version 330 core\n"
            "in vec2 aPos;\n"
            "uniform mat4 uMatrix;\n"
            "void main() { gl_Position = uMatrix * vec4(aPos, 0.0, 1.0); }\n";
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
        glUniform1i(glGetUniformLocation(id, "uSrc"), 0);
        glUniform1i(glGetUniformLocation(id, "uBack"), 1);
        glProg = nullptr;
        return true;
    }

    // Reallocates only when the target size changes.
    void ensureBlendTargets() {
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
        glBindFramebuffer(GL_FRAMEBUFFER, currentFbo());
        bt.w = W;
        bt.h = H;
    }

    void discardBatch() {
        verts.clear();
        borrowed = nullptr;
        indices.clear();
        meshInBatch = false;
        vertexCount = 0;
        hasCT = false;
    }

    void compositeBatch() {
        const BlendMode mode = blend;
        if (!ensureBlendProgram()) {
            drawBatch(mode);
            return;
        }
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
        int x0 = std::max(0, static_cast<int>(std::floor(std::max(minX, -1e6f))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::max(minY, -1e6f))));
        int x1 = std::min(W, static_cast<int>(std::ceil(std::min(maxX, 1e6f))));
        int y1 = std::min(H, static_cast<int>(std::ceil(std::min(maxY, 1e6f))));
        for (auto it = clips.rbegin(); it != clips.rend(); ++it)
            if (!it->stencil) {
                x0 = std::max(x0, it->sx);
                y0 = std::max(y0, it->sy);
                x1 = std::min(x1, it->sx + it->sw);
                y1 = std::min(y1, it->sy + it->sh);
                break;
            }
        if (x1 <= x0 || y1 <= y0) {
            discardBatch();
            return;
        }
        ensureBlendTargets();
        const GLuint cur = currentFbo();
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
        glLayout = 0;
        glDisable(GL_BLEND);  // the program writes the finished pixel
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glEnable(GL_BLEND);
        glBlendOff = false;
        applyScissor();
        ++stats.blendComposites;
    }

    void flush() {
        if (vertexCount == 0 || !prog) {
            discardBatch();
            return;
        }
        if (needsCompositing(blend)) {
            compositeBatch();
            return;
        }
        drawBatch(blend);
    }

    // Sends the batch with the fixed-function blending of mode m, then empties it.
    void drawBatch(BlendMode m) {
        // Without a colour transform the default shader's plain twin does the same work for less.
        if (!hasCT && shader == defaultShader.get())
            if (Program* plain = programFor(*plainShader)) prog = plain;
        const bool flatBatch = prog == flatProgramSeen;
        // The flat program at full alpha on the scanline path: its copying twin draws the same.
        if (flatBatch && batchAlpha == 1.0f && raster.copiesAtFullAlpha())
            if (Program* copy = programFor(*copyShader, 2)) {
                copy->stride = kFlatFloats;
                prog = copy;
            }
        Program& p = *prog;
        if (glProg != &p) {
            glUseProgram(p.id);
            glProg = &p;
        }
        // Opaque texels at full alpha replace what is under them: blending would read the
        // target for nothing (a full-screen stage layer reads the whole frame).
        const bool replaces = m == BlendMode::NORMAL && flatBatch && batchAlpha == 1.0f &&
                              (batchSolid || (texEntry && texEntry->opaque && texEntry->id == tex));
        if (replaces != glBlendOff) {
            if (replaces) glDisable(GL_BLEND);
            else glEnable(GL_BLEND);
            glBlendOff = replaces;
        }
        if (glBlend != static_cast<int>(m)) {
            blendFor(m);
            glBlend = static_cast<int>(m);
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p.bitmapUnit));
        if (texPage >= 0) {
            glBindTexture(GL_TEXTURE_2D_ARRAY, tex);
            int& f = packPageFilter[static_cast<std::size_t>(texPage)];
            if (f != (smooth ? 1 : 0)) {
                glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
                f = smooth ? 1 : 0;
            }
        } else {
            glBindTexture(GL_TEXTURE_2D, tex);
            samplerState(tex, texEntry, smooth, repeat);
        }
        glActiveTexture(GL_TEXTURE0);
        uploadUniforms(p);
        if (borrowed) stream(GL_ARRAY_BUFFER, vbo, vboBytes, borrowed, borrowedFloats * sizeof(float));
        else stream(GL_ARRAY_BUFFER, vbo, vboBytes, verts.data(), verts.size() * sizeof(float));
        GLsizei indexCount = 0;
        if (meshInBatch) {
            stream(GL_ELEMENT_ARRAY_BUFFER, ebo, eboBytes, indices.data(), indices.size() * sizeof(uint32_t));
            indexCount = static_cast<GLsizei>(indices.size());
        } else {
            bindQuadIndices(vertexCount / 4);
            indexCount = static_cast<GLsizei>(vertexCount / 4 * 6);
        }
        // The layout is the vertex array's state and every batch streams through one buffer at
        // offset 0, so it changes only with the program.
        if (glLayout != p.serial) {
            for (GLuint i = 0; i < 16; ++i) glDisableVertexAttribArray(i);
            attrib(p.aPos, 2, 0, p.stride);
            attrib(p.aUV, 2, 2, p.stride);
            attrib(p.aAlpha, 1, 4, p.stride);
            attrib(p.aMul, 4, 5, p.stride);
            attrib(p.aOff, 4, 9, p.stride);
            for (auto& a : p.custom) attrib(a.loc, a.size, a.offset, p.stride);
            glLayout = p.serial;
        }
        // openfl_Position is a vec4: z = 0, w = 1 come from the attribute defaults.
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        discardBatch();
    }

    // ---- per-vertex helpers
    struct Paint {
        Matrix m;             // content -> stage
        double alpha = 1;
        ColorTransform ct;    // alphaMultiplier folded into alpha
        bool hasCT = false;
        BlendMode blend = BlendMode::NORMAL;
        Shader* shader = nullptr;  // the object's shader, if any
    };

    static void writeVertex(float* v, double x, double y, const Matrix& m, float u, float t, float alpha,
                            const ColorTransform& ct) {
        v[0] = static_cast<float>(m.a * x + m.c * y + m.tx);
        v[1] = static_cast<float>(m.b * x + m.d * y + m.ty);
        v[2] = u;
        v[3] = t;
        v[4] = alpha;
        v[5] = static_cast<float>(ct.redMultiplier);
        v[6] = static_cast<float>(ct.greenMultiplier);
        v[7] = static_cast<float>(ct.blueMultiplier);
        v[8] = static_cast<float>(ct.alphaMultiplier);
        v[9] = static_cast<float>(ct.redOffset);
        v[10] = static_cast<float>(ct.greenOffset);
        v[11] = static_cast<float>(ct.blueOffset);
        v[12] = static_cast<float>(ct.alphaOffset);
    }

    Program* defaultProgram() { return programFor(*defaultShader); }

    Program* leanProgram() {
        Program* p = programFor(*leanShader, 1);
        if (p) p->stride = kLeanFloats;
        return p;
    }

    Program* flatProgram() {
        Program* p = programFor(raster.flatOnScanline() ? *flatShader : *flatClampedShader, 2);
        if (p) p->stride = kFlatFloats;
        flatProgramSeen = p;
        return p;
    }

    // A shader's program, or the default one when it has none or failed to compile.
    Program* programOr(Shader* s, Shader*& used) {
        if (s) {
            if (Program* p = programFor(*s)) {
                used = s;
                return p;
            }
        }
        used = defaultShader.get();
        return defaultProgram();
    }

    // Fills custom attributes of a vertex from live parameter values.
    static void liveAttributes(float* v, const Program& p, Shader* s, int vertex) {
        if (!s || p.custom.empty()) return;
        const auto& attrs = s->customAttributes();
        for (std::size_t i = 0; i < attrs.size() && i < p.custom.size(); ++i) {
            const ShaderParameter& a = *attrs[i];
            const int n = a.size();
            float* dst = v + p.custom[i].offset;
            for (int k = 0; k < n; ++k) {
                double val = 0;
                if (a.value) {
                    const auto& vals = *a.value;
                    const std::size_t base =
                        vals.size() >= static_cast<std::size_t>((vertex + 1) * n) ? static_cast<std::size_t>(vertex * n) : 0;
                    if (base + static_cast<std::size_t>(k) < vals.size()) val = vals[base + static_cast<std::size_t>(k)];
                }
                dst[k] = static_cast<float>(val);
            }
        }
    }

    void drawBitmap(BitmapData& bd, const Paint& paint, bool sm) {
        TextureEntry* e = textureFor(bd);
        Shader* used = nullptr;
        Program* p = programOr(paint.shader, used);
        if (!p) return;
        float* v = begin({.program = p, .shader = used, .texture = e->id, .texW = bd.width(), .texH = bd.height(), .entry = e,
                          .smooth = sm, .blend = paint.blend, .vertices = 4, .colorTransform = paint.hasCT});
        const double w = bd.width(), h = bd.height();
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

    // An opaque rectangle whose edges land on whole pixels replaces exactly the pixels it covers, so
    // a scissored clear gives the same result without shading them. False when that does not hold.
    bool clearRect(double x, double y, double w, double h, const Matrix& m, float r, float g, float b) {
        if (stencilDepth != 0) return false;  // clears ignore the stencil test
        // Corners exactly as the vertices would carry them; they must form an upright rectangle.
        const auto px = [&m](double u, double v) { return static_cast<float>(m.a * u + m.c * v + m.tx); };
        const auto py = [&m](double u, double v) { return static_cast<float>(m.b * u + m.d * v + m.ty); };
        float fx0 = px(x, y), fx1 = px(x + w, y), fy0 = py(x, y), fy1 = py(x, y + h);
        if (px(x, y + h) != fx0 || px(x + w, y + h) != fx1 || py(x + w, y) != fy0 || py(x + w, y + h) != fy1)
            return false;
        if (fx0 > fx1) std::swap(fx0, fx1);
        if (fy0 > fy1) std::swap(fy0, fy1);
        // An edge past the target's own edge covers whole pixels there too (a camera's backdrop a
        // little larger than the screen under a zoom).
        const auto whole = [](float v, bool beyond) { return std::isfinite(v) && (beyond || v == std::nearbyint(v)); };
        if (!whole(fx0, fx0 <= 0) || !whole(fx1, fx1 >= static_cast<float>(W)) || !whole(fy0, fy0 <= 0) ||
            !whole(fy1, fy1 >= static_cast<float>(H)))
            return false;
        const auto pixel = [](float v, int hi) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi))); };
        int x0 = pixel(fx0, W), x1 = pixel(fx1, W), y0 = pixel(fy0, H), y1 = pixel(fy1, H);
        for (auto it = clips.rbegin(); it != clips.rend(); ++it)
            if (!it->stencil) {
                x0 = std::max(x0, it->sx);
                y0 = std::max(y0, it->sy);
                x1 = std::min(x1, it->sx + it->sw);
                y1 = std::min(y1, it->sy + it->sh);
                break;
            }
        if (x1 <= x0 || y1 <= y0) return true;
        flush();
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, flipY ? H - y1 : y0, x1 - x0, y1 - y0);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        applyScissor();
        return true;
    }

    void drawSolidRect(double x, double y, double w, double h, uint32_t rgb, double fillAlpha, const Paint& paint,
                       BlendMode bm) {
        Program* p = defaultProgram();
        if (!p) return;
        // White texel times a multiplier of the transformed fill colour.
        ColorTransform c;
        const auto ch = [](uint32_t v, int sh) { return static_cast<double>((v >> sh) & 0xFF); };
        c.redMultiplier = std::clamp(ch(rgb, 16) * paint.ct.redMultiplier + paint.ct.redOffset, 0.0, 255.0) / 255.0;
        c.greenMultiplier = std::clamp(ch(rgb, 8) * paint.ct.greenMultiplier + paint.ct.greenOffset, 0.0, 255.0) / 255.0;
        c.blueMultiplier = std::clamp(ch(rgb, 0) * paint.ct.blueMultiplier + paint.ct.blueOffset, 0.0, 255.0) / 255.0;
        const double a = std::clamp(fillAlpha * paint.ct.alphaMultiplier + paint.ct.alphaOffset / 255.0, 0.0, 1.0) *
                         paint.alpha;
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

    void drawQuadBatch(const QuadBatch& q, const Paint& paint, BlendMode bm) {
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

    // The batch's texture, uploaded when it changed, with its GL name and size; null (and the
    // white texel) when it has none.
    TextureEntry* batchTexture(const QuadBatch& q, GLuint& texture, int& tw, int& th) {
        if (!q.texture || !q.texture->valid()) return nullptr;
        TextureEntry* e = textureFor(*q.texture);
        texture = e->id;
        tw = q.texture->width();
        th = q.texture->height();
        return e;
    }

    // Quads through one colour transform: from the tinted copy of their texture once there is
    // one, else with the default program's colour transform, which draws the same.
    void drawTintedQuads(const QuadBatch& q, const Paint& paint, BlendMode bm) {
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

    // The tinted copy of a texture for the transform `key`, or null to draw through the transform
    // this time. Only on a software rasteriser (RasterPolicy), where the fill is the frame, and only
    // for large images, whose copy is made on the main thread; only where the copy draws what the
    // transform would: a multiply within range works on any texels, offsets only on opaque ones
    // (offsets do not commute with the filter's mix of clear and inked texels).
    std::vector<TextureEntry*> tintedEntries;
    static constexpr uint64_t kTintIdleFrames = 120;
    static constexpr long kMinTintTexels = 256L * 256L, kMaxTintTexels = 4096L * 4096L;
    TextureEntry* tintedFor(BitmapData& bd, TextureEntry& e, const float* key) {
        const long texels = static_cast<long>(e.width) * e.height;
        if (!raster.tintedCopies() || texels < kMinTintTexels || texels > kMaxTintTexels) return nullptr;
        bool multiplies = key[4] == 0 && key[5] == 0 && key[6] == 0 && key[7] == 0;
        for (int k = 0; k < 4; ++k) multiplies = multiplies && key[k] >= 0 && key[k] <= 1;
        if (!multiplies && !e.opaque) return nullptr;
        const auto sameKey = [key](const float* other) { return std::equal(key, key + 8, other); };
        if (e.tinted && e.tinted->id && e.tintVersion == e.version && sameKey(e.tintKey)) {
            e.tintUsed = frameNumber;
            return e.tinted.get();
        }
        if (!sameKey(e.askKey) || e.askVersion != e.version || e.askLast + 1 < frameNumber) {
            std::copy(key, key + 8, e.askKey);
            e.askVersion = e.version;
            e.askFirst = e.askLast = frameNumber;
            return nullptr;
        }
        e.askLast = frameNumber;
        if (e.askFirst == frameNumber) return nullptr;  // a transform that lasts one frame is not worth a copy
        // A texel's channels map one by one: a multiply scales the premultiplied values, and on an
        // opaque texture the transform sees each channel alone.
        uint8_t lr[256], lg[256], lb[256], la[256];
        const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        const double outA = std::clamp(double(key[3]) + key[7] / 255.0, 0.0, 1.0);
        for (int x = 0; x < 256; ++x) {
            const double c = x / 255.0;
            if (multiplies) {
                lr[x] = byte(c * key[0] * key[3]);
                lg[x] = byte(c * key[1] * key[3]);
                lb[x] = byte(c * key[2] * key[3]);
                la[x] = byte(c * key[3]);
            } else {
                lr[x] = byte(std::clamp(key[4] / 255.0 + c * key[0], 0.0, 1.0) * outA);
                lg[x] = byte(std::clamp(key[5] / 255.0 + c * key[1], 0.0, 1.0) * outA);
                lb[x] = byte(std::clamp(key[6] / 255.0 + c * key[2], 0.0, 1.0) * outA);
                la[x] = byte(outA);
            }
        }
        const std::size_t n = static_cast<std::size_t>(texels);
        if (scratch.size() < n) scratch.resize(n);
        bd.exportPremultiplied(scratch.data());
        for (std::size_t i = 0; i < n; ++i) {
            const uint32_t px = scratch[i];
            scratch[i] = uint32_t(la[px >> 24]) << 24 | uint32_t(lr[(px >> 16) & 0xFF]) << 16 |
                         uint32_t(lg[(px >> 8) & 0xFF]) << 8 | lb[px & 0xFF];
        }
        if (!e.tinted) e.tinted = std::make_unique<TextureEntry>();
        TextureEntry& t = *e.tinted;
        t.generation = generation;
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        uploadScratch(t, e.width, e.height);
        t.version = e.version;
        t.opaque = e.opaque && la[255] == 255;
        // Alpha kept as it was: the clear and solid cells are where they were.
        const bool sameAlpha = multiplies && key[3] == 1;
        t.inked = sameAlpha ? e.inked : std::vector<uint8_t>();
        t.cellsX = sameAlpha ? e.cellsX : 0;
        t.cellsY = sameAlpha ? e.cellsY : 0;
        std::copy(key, key + 8, e.tintKey);
        e.tintVersion = e.version;
        e.tintUsed = frameNumber;
        if (std::find(tintedEntries.begin(), tintedEntries.end(), &e) == tintedEntries.end()) tintedEntries.push_back(&e);
        ++stats.tintsMade;
        stats.texelsUploaded += static_cast<int64_t>(n);
        if (scratch.capacity() > kKeptScratchPixels) std::vector<uint32_t>().swap(scratch);
        return &t;
    }

    void sweepTints() {
        if (frameNumber % 60 != 0) return;
        std::erase_if(tintedEntries, [this](TextureEntry* e) {
            if (e->tinted && frameNumber - e->tintUsed <= kTintIdleFrames) return false;
            if (e->tinted && e->tinted->id) glDeleteTextures(1, &e->tinted->id);
            e->tinted.reset();
            e->tintVersion = ~0ull;
            return true;
        });
    }

    // Plain quads of a small texture from its pack page, so they join the batch whatever image
    // the quads before them drew. False (nothing drawn) when the texture does not go in a page or
    // a texture coordinate reaches past the gutter, where clamp-to-edge would read differently.
    bool drawPackedQuads(const QuadBatch& q, const Paint& paint, BlendMode bm) {
        if (!packing || !q.texture || !q.texture->valid() || q.repeat) return false;
        const int w = q.texture->width(), h = q.texture->height();
        if (!packable(w, h)) return false;
        // Past the layer's own edge the sampler clamps to the copied texels as the image would.
        const float umax = w + kPackGutter >= kPackW ? 1e30f : 1.0f + 1.0f / static_cast<float>(w);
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

    // x, y, u, v and alpha of n plain vertices, stride floats apart: positions onto the stage,
    // each alpha the paint's times the vertex's (none: the paint's).
    static void writeLean(float* v, int stride, const float* src, std::size_t n, const Matrix& m, float baseAlpha,
                          const float* alphas) {
        // Content that lands on the stage unmoved (a camera at 1x zoom) streams as it is.
        const bool identity = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0;
        for (std::size_t i = 0; i < n; ++i, src += QuadBatch::kVertexFloats, v += stride) {
            const double x = src[0], y = src[1];
            v[0] = identity ? src[0] : static_cast<float>(m.a * x + m.c * y + m.tx);
            v[1] = identity ? src[1] : static_cast<float>(m.b * x + m.d * y + m.ty);
            v[2] = src[2];
            v[3] = src[3];
            v[4] = alphas ? baseAlpha * alphas[i] : baseAlpha;
        }
    }

    // x, y, u and v of n vertices in the flat layout, positions onto the stage.
    static void writeFlat(float* v, const float* src, std::size_t n, const Matrix& m) {
        for (std::size_t i = 0; i < n; ++i, src += QuadBatch::kVertexFloats, v += kFlatFloats) {
            const double x = src[0], y = src[1];
            v[0] = static_cast<float>(m.a * x + m.c * y + m.tx);
            v[1] = static_cast<float>(m.b * x + m.d * y + m.ty);
            v[2] = src[2];
            v[3] = src[3];
        }
    }

    // Quads whose vertices were just written join the batch's count (and its indices once a mesh
    // made them explicit).
    void addQuads(int quads) {
        if (meshInBatch)
            for (int i = 0; i < quads; ++i) pushQuadIndices(indices, static_cast<uint32_t>(vertexCount + i * 4));
        vertexCount += quads * 4;
    }

    // Position, texture coordinate and alpha per vertex (or per batch when all quads share one);
    // batches with any other plain quads.
    void drawLeanQuads(const QuadBatch& q, const Paint& paint, BlendMode bm, Program& lean, GLuint texture, int tw,
                       int th, TextureEntry* e) {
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
                if (!solidVerts.empty()) drawSolidParts(*flat, texture, tw, th, e, m);
                quads = kept;
                n = static_cast<std::size_t>(kept) * 4;
                src = cutVerts.data();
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
            if (vertexCount > 0 && prog == flat && !(batchAlpha == a)) flush();
            static_assert(kFlatFloats == QuadBatch::kVertexFloats, "the flat layout is the batch's own");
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

    // Quads of several alphas as runs of one alpha each on the flat program, which the software
    // rasteriser's scanline path shades for about half the per-vertex program's cost; a quad whose
    // corners differ in alpha goes out on the lean program.
    void drawAlphaRuns(const QuadBatch& q, const Matrix& m, float baseAlpha, Program& flat, Program& lean,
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

    // The parts of a cut quad over opaque cells (in solidVerts), in a batch of their own that
    // draws without blending.
    void drawSolidParts(Program& flat, GLuint texture, int tw, int th, TextureEntry* e, const Matrix& m) {
        const std::size_t n = solidVerts.size() / 4;
        // A batch of its own: begin() flushes whatever came before, solid parts of one alpha aside.
        float* v = begin({.program = &flat, .shader = flatShader.get(), .texture = texture, .texW = tw, .texH = th, .entry = e,
                          .smooth = true, .solid = true, .vertices = static_cast<int>(n)});
        batchAlpha = 1.0f;
        writeFlat(v, solidVerts.data(), n, m);
        addQuads(static_cast<int>(n / 4));
        stats.solidParts += static_cast<int>(n / 4);
    }

    // A quad that covers wide clear regions of its texture goes out as the rectangles of the
    // texture's inked cells under it: under normal blending a clear texel leaves the target as it
    // was, so the pixels are the same and the rasteriser shades only what shows (a stage's
    // curtains or a character's frame are mostly clear). Writes the quads to cutVerts in the
    // batch's layout and returns their count, or -1 when no quad of the batch is worth cutting.
    //
    // With splitSolid, the parts over opaque cells go to solidVerts instead: at full alpha they
    // replace what is under them, so they draw without blending. Only for a lone quad, whose parts
    // never overlap one another, so the two sets can go out in either order.
    std::vector<float> cutVerts, solidVerts;
    struct CutRun { int a, b, top; uint8_t kind; bool kept; };
    std::vector<CutRun> runs;
    int cutClearRegions(const QuadBatch& q, const Matrix& m, const TextureEntry& e, int tw, int th, bool splitSolid) {
        constexpr double kWorthCutting = 128.0 * 128.0;  // screen pixels of one quad
        const double det = std::abs(m.a * m.d - m.b * m.c);
        splitSolid = splitSolid && q.quads == 1;
        cutVerts.clear();
        solidVerts.clear();
        bool any = false;
        const float* c = q.vertices.data();
        for (int i = 0; i < q.quads; ++i, c += 16) {
            const float *c0 = c, *c1 = c + 4, *c2 = c + 8, *c3 = c + 12;
            const double area = std::abs((c1[0] - c0[0]) * (c2[1] - c0[1]) - (c1[1] - c0[1]) * (c2[0] - c0[0])) * det;
            const float u0 = c0[2], v0 = c0[3], u1 = c1[2], v1 = c2[3];
            const bool upright = c1[3] == v0 && c2[2] == u0 && c3[2] == u1 && c3[3] == v1 && u0 != u1 && v0 != v1 &&
                                 std::min(u0, u1) >= 0 && std::max(u0, u1) <= 1 && std::min(v0, v1) >= 0 &&
                                 std::max(v0, v1) <= 1;
            const bool parallelogram = std::abs(c3[0] - (c1[0] + c2[0] - c0[0])) < 1e-3f &&
                                       std::abs(c3[1] - (c1[1] + c2[1] - c0[1])) < 1e-3f;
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
            const int cxa = std::clamp(static_cast<int>(std::floor(ta / kCell)), 0, e.cellsX - 1);
            const int cxb = std::clamp(static_cast<int>(std::ceil(tb / kCell)) - 1, cxa, e.cellsX - 1);
            const int cya = std::clamp(static_cast<int>(std::floor(sa / kCell)), 0, e.cellsY - 1);
            const int cyb = std::clamp(static_cast<int>(std::ceil(sb / kCell)) - 1, cya, e.cellsY - 1);
            // One rectangle in texture space: corners in the quad's own orientation, positions on
            // the quad's plane.
            const auto emit = [&](int xa, int xb, int ya, int yb, uint8_t kind) {
                std::vector<float>& out = kind == kSolidCell ? solidVerts : cutVerts;
                const double xl = xa * kCell, xr = (xb + 1) * kCell, yt = ya * kCell, yb2 = (yb + 1) * kCell;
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
            for (int y = cya; y <= cyb; ++y) {
                for (CutRun& r : open) r.kept = false;
                const uint8_t* row = e.inked.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(e.cellsX);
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

    // The flat batch so far rewritten in the lean layout, its alpha on every vertex.
    void widenToLean(Program& lean) {
        ownBorrowed();
        const std::size_t n = static_cast<std::size_t>(vertexCount);
        verts.grow(n * (kLeanFloats - kFlatFloats));
        float* v = verts.data();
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

    void drawMesh(const MeshBatch& mesh, const Paint& paint, BlendMode bm) {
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
            c = ColorTransform();
            c.redMultiplier = ((mesh.color >> 16) & 0xFF) / 255.0;
            c.greenMultiplier = ((mesh.color >> 8) & 0xFF) / 255.0;
            c.blueMultiplier = (mesh.color & 0xFF) / 255.0;
            a *= mesh.alpha;
            ct = true;
        }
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
        const uint32_t base = static_cast<uint32_t>(vertexCount);
        if (d.indices.empty()) {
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

    // ---- vector runs
    void drawVectorRun(Graphics& g, std::size_t runIndex, const GraphicsCommandList& run, uint64_t hash,
                       const Paint& paint, BlendMode bm) {
        if (!g.renderCache) g.renderCache = std::make_shared<GraphicsCache>();
        auto& cache = *static_cast<GraphicsCache*>(g.renderCache.get());
        if (cache.runs.size() <= runIndex) cache.runs.resize(runIndex + 1);
        RunCache& rc = cache.runs[runIndex];
        if (rc.hash != hash || (!rc.bitmap && !rc.empty)) {
            rc.hash = hash;
            rc.empty = true;
            Rectangle b;
            if (graphicsBounds(run, b) && b.width > 0 && b.height > 0) {
                const double x0 = std::floor(b.x), y0 = std::floor(b.y);
                const int w = std::min(4096, static_cast<int>(std::ceil(b.x + b.width - x0)) + 1);
                const int h = std::min(4096, static_cast<int>(std::ceil(b.y + b.height - y0)) + 1);
                if (!rc.bitmap || rc.bitmap->width() != w || rc.bitmap->height() != h)
                    rc.bitmap = BitmapData::create(w, h, true, 0);
                else
                    rc.bitmap->fillRect(rc.bitmap->rect(), 0);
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

    static uint64_t hashCommand(uint64_t h, const GraphicsCommand& c) {
        h = mix(h, static_cast<uint64_t>(c.op));
        for (double d : c.v) h = mix(h, bitsOf(d));
        h = mix(h, c.color);
        h = mix(h, bitsOf(c.alpha));
        if (c.op == GraphicsOp::LineStyle) {
            h = mix(h, bitsOf(c.line.thickness));
            h = mix(h, c.line.color);
            h = mix(h, bitsOf(c.line.alpha));
            h = mix(h, static_cast<uint64_t>(c.line.caps) * 7 + static_cast<uint64_t>(c.line.joints));
        }
        h = mix(h, reinterpret_cast<std::uintptr_t>(c.gradient.get()));
        if (c.bitmap) {
            h = mix(h, reinterpret_cast<std::uintptr_t>(c.bitmap->bitmap.get()));
            if (c.bitmap->bitmap) h = mix(h, c.bitmap->bitmap->version());
        }
        return h;
    }

    void drawGraphics(Graphics& g, const Paint& paint) {
        const auto& cmds = g.commands();
        const auto& blends = g.commandBlends();
        const GraphicsCommand* fill = nullptr;
        const GraphicsCommand* line = nullptr;
        bool solid = false, lineOn = false;
        uint32_t solidColor = 0;
        double solidAlpha = 1;
        GraphicsCommandList& run = runScratch;
        run.clear();
        uint64_t runHash = 1469598103934665603ull;
        std::size_t runIndex = 0;
        BlendMode runBlend = paint.blend;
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
            const bool fastRect = c.op == GraphicsOp::DrawRect && solid && !lineOn && run.empty();
            if (fastRect) {
                if (solidAlpha > 0)
                    drawSolidRect(c.v[0], c.v[1], c.v[2], c.v[3], solidColor, solidAlpha, paint, bm);
                continue;
            }
            if (c.op == GraphicsOp::DrawQuads && c.payload) {
                flushRun();
                drawQuadBatch(*static_cast<const QuadBatch*>(c.payload.get()), paint,
                              static_cast<const QuadBatch*>(c.payload.get())->blend.value_or(bm));
                continue;
            }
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
        flushRun();
        if (g.renderCache) {
            auto& cache = *static_cast<GraphicsCache*>(g.renderCache.get());
            if (cache.runs.size() > runIndex) cache.runs.resize(runIndex);
        }
    }
    GraphicsCommandList runScratch;

    // ---- clipping
    void applyScissor() {
        const Clip* top = nullptr;
        for (auto it = clips.rbegin(); it != clips.rend(); ++it)
            if (!it->stencil) {
                top = &*it;
                break;
            }
        if (!top) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        const int y = flipY ? H - (top->sy + top->sh) : top->sy;
        glScissor(top->sx, y, std::max(0, top->sw), std::max(0, top->sh));
    }

    void stencilQuad(const float* quad, GLenum op) {
        flush();
        Program* p = defaultProgram();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_EQUAL, stencilDepth, 0xFF);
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
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    void pushClip(const Rectangle& r, const Matrix& m) {
        flush();
        Clip c{};
        const bool axis = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9;
        if (axis) {
            double x0 = m.a * r.x + m.tx, x1 = m.a * (r.x + r.width) + m.tx;
            double y0 = m.d * r.y + m.ty, y1 = m.d * (r.y + r.height) + m.ty;
            if (x0 > x1) std::swap(x0, x1);
            if (y0 > y1) std::swap(y0, y1);
            int sx = static_cast<int>(std::lround(x0)), sy = static_cast<int>(std::lround(y0));
            int ex = static_cast<int>(std::lround(x1)), ey = static_cast<int>(std::lround(y1));
            for (auto it = clips.rbegin(); it != clips.rend(); ++it)
                if (!it->stencil) {
                    sx = std::max(sx, it->sx);
                    sy = std::max(sy, it->sy);
                    ex = std::min(ex, it->sx + it->sw);
                    ey = std::min(ey, it->sy + it->sh);
                    break;
                }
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
            glClear(GL_STENCIL_BUFFER_BIT);
        }
        stencilQuad(c.quad, GL_INCR);
        ++stencilDepth;
        glStencilFunc(GL_EQUAL, stencilDepth, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        clips.push_back(c);
    }

    void popClip() {
        flush();
        Clip c = clips.back();
        clips.pop_back();
        if (!c.stencil) {
            applyScissor();
            return;
        }
        --stencilDepth;
        glStencilFunc(GL_EQUAL, stencilDepth + 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        {
            Program* p = defaultProgram();
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            float* v = begin({.program = p, .shader = defaultShader.get(), .texture = white, .vertices = 4});
            const Matrix id;
            const ColorTransform ct;
            for (int k = 0; k < 4; ++k) {
                writeVertex(v, c.quad[k * 2], c.quad[k * 2 + 1], id, 0.5f, 0.5f, 1.0f, ct);
                v += p->stride;
            }
            quadIndices();
            flush();
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        if (stencilDepth == 0) {
            glDisable(GL_STENCIL_TEST);
        } else {
            glStencilFunc(GL_EQUAL, stencilDepth, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
    }

    // ---- offscreen layers
    Target& layer(int index) {
        while (static_cast<int>(pool.size()) <= index) pool.emplace_back();
        return sized(pool[static_cast<std::size_t>(index)]);
    }

    // A target of the frame's size with a colour texture and a depth-stencil buffer.
    Target& sized(Target& t) {
        if (t.fbo && t.w == W && t.h == H) return t;
        if (!t.fbo) {
            glGenFramebuffers(1, &t.fbo);
            glGenTextures(1, &t.tex);
            glGenRenderbuffers(1, &t.depth);
        }
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, W, H);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        glBindFramebuffer(GL_FRAMEBUFFER, currentFbo());
        t.w = W;
        t.h = H;
        return t;
    }

    void bindTarget(GLuint fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        flipY = fbo == baseFbo;  // the window, or the frame's stand-in for it: bottom row first
        applyScissor();
    }

    // The window is made without depth or stencil buffers: a software rasteriser takes its fast
    // scanline path only into a framebuffer without them. A frame that clips with the stencil goes
    // on from its first such clip in a target of its own, which starts as a copy of the window and
    // is copied back when the frame ends.
    Target stencilFrame;
    GLuint baseFbo = 0;     // where the frame draws outside offscreen layers
    int windowStencil = -1;  // whether the window has a stencil buffer after all (-1: not asked yet)

    void useStencilFrame() {
        if (baseFbo != 0 || !fboStack.empty()) return;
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
        copyFrame(0, fbo);
        baseFbo = fbo;
        bindTarget(fbo);
    }

    void endStencilFrame() {
        if (!baseFbo) return;
        flush();
        copyFrame(baseFbo, 0);
        baseFbo = 0;
        bindTarget(0);
    }

    void copyFrame(GLuint from, GLuint to) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    // Full-target quad sampling texture t (stored top row first) with a program.
    void fullQuad(Program* p, Shader* s, GLuint texture, BlendMode bm, float alpha = 1.0f,
                  const ColorTransform* colour = nullptr) {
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

    // ---- traversal
    void renderObject(DisplayObject& obj, const Paint& parent) {
        if (!obj.visible() || obj.alpha() <= 0) return;
        Paint paint;
        paint.m = obj.contentToParent();
        paint.m.concat(parent.m);
        paint.alpha = parent.alpha * obj.alpha();
        paint.ct = parent.ct;
        if (!obj.colorTransform().isIdentity()) paint.ct.concat(obj.colorTransform());
        paint.hasCT = !paint.ct.isIdentity();
        paint.blend = obj.blendMode() == BlendMode::NORMAL ? parent.blend : obj.blendMode();
        paint.shader = obj.shader().get();

        const auto& sr = obj.scrollRect();
        if (sr) pushClip(*sr, paint.m);

        // Filters: draw the branch into a layer, run each pass, then composite it.
        const auto& filters = obj.filters();
        bool layered = false;
        int layerIndex = 0;
        // A layer is a grouping, not a mix: the group goes down with the mode it inherits.
        const BlendMode outerBlend =
            obj.blendMode() == BlendMode::LAYER && obj.isContainer() ? parent.blend : paint.blend;
        // A layer container is flattened first and then takes its alpha and colour transform as a
        // whole, so overlapping children cover each other instead of showing through.
        const bool group = obj.isContainer() && obj.blendMode() == BlendMode::LAYER &&
                           !static_cast<DisplayObjectContainer&>(obj).children().empty();
        float groupAlpha = 1.0f;
        ColorTransform groupCT;
        {
            bool any = group;
            for (auto& f : filters) any = any || (f && f->passShader());
            if (any) {
                flush();
                layered = true;
                layerIndex = layersInUse;
                layersInUse += 2;
                layer(layerIndex + 1);  // first: growing the pool moves its entries
                Target& a = layer(layerIndex);
                fboStack.push_back(a.fbo);
                savedStencil.push_back(stencilDepth);
                if (stencilDepth) glDisable(GL_STENCIL_TEST);
                stencilDepth = 0;
                bindTarget(a.fbo);
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                paint.blend = BlendMode::NORMAL;
                if (group) {
                    groupAlpha = static_cast<float>(paint.alpha);
                    groupCT = paint.ct;
                    paint.alpha = 1;
                    paint.ct = ColorTransform();
                    paint.hasCT = false;
                }
            }
        }

        bool sm = false;
        if (BitmapData* bd = obj.contentBitmap(sm)) drawBitmap(*bd, paint, sm);
        if (Graphics* g = obj.contentGraphics()) drawGraphics(*g, paint);
        if (obj.isContainer()) {
            auto& c = static_cast<DisplayObjectContainer&>(obj);
            Paint childParent = paint;
            childParent.shader = nullptr;
            const auto& kids = c.children();
            for (std::size_t i = 0; i < kids.size(); ++i) renderObject(*kids[i], childParent);
        }

        if (layered) {
            flush();
            int src = layerIndex, dst = layerIndex + 1;
            for (auto& f : filters) {
                Shader* fs = f ? f->passShader() : nullptr;
                if (!fs) continue;
                Program* p = programFor(*fs);
                if (!p) continue;
                Target& to = pool[static_cast<std::size_t>(dst)];
                bindTarget(to.fbo);
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
                fullQuad(p, fs, pool[static_cast<std::size_t>(src)].tex, BlendMode::NORMAL);
                std::swap(src, dst);
            }
            fboStack.pop_back();
            bindTarget(currentFbo());
            stencilDepth = savedStencil.back();
            savedStencil.pop_back();
            if (stencilDepth) {
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_EQUAL, stencilDepth, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            }
            fullQuad(defaultProgram(), defaultShader.get(), pool[static_cast<std::size_t>(src)].tex, outerBlend,
                     groupAlpha, &groupCT);
            layersInUse -= 2;
        }
        if (sr) popClip();
    }
    std::vector<int> savedStencil;

    void render(Stage& stage, int width, int height) {
        ++frameNumber;
        stats = RenderStats{};
        W = std::max(1, width);
        H = std::max(1, height);
        glBindVertexArray(vao);
        glLayout = 0;  // other code may have used the context since the last frame
        fboStack.clear();
        clips.clear();
        stencilDepth = 0;
        layersInUse = 0;
        baseFbo = 0;
        bindTarget(0);
        glViewport(0, 0, W, H);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendOff = false;
        glBlend = -1;
        glProg = nullptr;
        const uint32_t c = stage.color();
        glClearColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        Paint root;
        const auto& kids = stage.children();
        bool sm = false;
        if (stage.contentBitmap(sm)) drawBitmap(*stage.contentBitmap(sm), root, sm);
        for (std::size_t i = 0; i < kids.size(); ++i) renderObject(*kids[i], root);
        flush();
        endStencilFrame();
        glDisable(GL_SCISSOR_TEST);
        sweepPrograms();
        sweepTints();
        last = stats;
    }
};

namespace {
void prepareTextureNow(BitmapData& bd) {
    if (gLiveRenderer) gLiveRenderer->prepare(bd);
}
}  // namespace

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

std::size_t GLRenderer::uploadBufferBytes() const { return impl_->scratch.capacity() * sizeof(uint32_t); }

int GLRenderer::maxTextureSize() const {
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v > 0 ? v : 0;
}

std::shared_ptr<BitmapData> GLRenderer::readPixels(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
    std::vector<uint32_t> out(px.size());
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = px.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
        uint32_t* dst = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = p >> 24;
            if (a == 0) {
                dst[x] = 0;
            } else if (a == 255) {
                dst[x] = p;
            } else {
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
