#pragma once
// The GL renderer's state and the declarations its sources in this folder share; nothing outside
// platform/gl includes it. One source a job: GLRenderer.cpp (setting up, the public calls),
// GLPrograms.cpp, GLTextures.cpp (textures, pack pages, tinted copies), GLBatching.cpp,
// GLBlending.cpp (exact blending), GLQuads.cpp (quads and meshes into the batch),
// GLVectorRuns.cpp, GLClipping.cpp, GLLayers.cpp (offscreen layers), GLFrameReuse.cpp (the
// frame's unchanged start, and PixelWrite, which every draw and clear is made in) and
// GLTraversal.cpp.
// What a quad costs is in the functions defined here in the class: they are inlined into every
// source that draws.

#include "platform/gl/GLRenderer.h"

#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsShader.h"
#include "platform/system/Sanitizer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class DisplayObject;

struct GLRenderer::Impl {
    // Bumped for every renderer (GL context): objects of another one are never deleted or used.
    static inline uint64_t gGeneration = 0;
    static inline uint64_t gLiveGeneration = 0;  // the renderer whose context is current, 0 when none

    static constexpr int kBaseFloats = 13;  // x, y, u, v, alpha, multiplier[4], offset[4]
    static constexpr int kLeanFloats = 5;   // x, y, u, v, alpha: the lean program's vertex
    static constexpr int kFlatFloats = 4;   // x, y, u, v: the flat program's, its alpha one per batch
    static constexpr int kPackFloats = 7;   // x, y, u, v, alpha, (width + kPackStride * layer, height)

    // Small textures drawn plainly share array textures of kPackW x kPackH layers, one image a layer
    // at its origin, so quads of different images join one draw call. The shader scales the quad's own
    // texture coordinate by the image's size over the layer's: a power of two apart, the sampler lands
    // on exactly the texel position and filter weights the image's own texture gives (an offset into a
    // shared page would round them). Edge texels are copied kPackGutter texels out to the right and
    // below, which is what clamp-to-edge reads there. The layers are too small for the clear-region cut.
    static constexpr int kPackW = 512, kPackH = 256;
    static constexpr int kPackGutter = 2;
    // A page starts with a few layers and grows by half (at least as many again), its images copied
    // over, so the pages' memory follows the images in them; another page when one is full.
    static constexpr int kPackFirstLayers = 4;
    static constexpr int kPackMostLayers = 64;
    static constexpr float kPackStride = 1024.0f;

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
        // Names these texels among every upload the process made (gTextureSerial): a GL name and a
        // bitmap's version can both come back for other pixels, this never does.
        uint64_t serial = 0;
    };
    static inline uint64_t gTextureSerial = 1;  // 1 is the white texel's

    // The live renderer's textures that hold a tinted copy.
    static inline std::vector<TextureEntry*>* gLiveTinted = nullptr;

    // The free layers of the live renderer's pack pages: a bitmap going away gives its layer back.
    struct PackFreeLists {
        std::vector<std::vector<int>> free;  // per page
    };
    static inline PackFreeLists* gLivePacks = nullptr;

    static constexpr int kCell = 32;
    static constexpr uint8_t kClearCell = 0, kInkedCell = 1, kSolidCell = 2;

    // Fills e.inked from premultiplied pixels (alpha in the top byte).
    static void mapClearCells(TextureEntry& e, const uint32_t* px, int w, int h);

    // The renderer whose context is current: a bitmap asking for its texture ahead of its first
    // draw gets it from this one.
    static inline Impl* gLiveRenderer = nullptr;
    // The bitmaps' hooks: a texture made ahead of its first draw, and one let go with its bitmap.
    static void prepareTextureNow(BitmapData& bd);
    static void releaseTexture(BitmapData& bd);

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

    // One stage's shader object, or 0 with why it failed added to log.
    static GLuint compileStage(GLenum kind, const std::string& src, std::string& log);

    // Colours are premultiplied. Alpha composites source-over for every mode but erase and alpha,
    // which exist to change the destination's alpha. Add, subtract, lighten, darken, difference,
    // invert, overlay and hard light (and multiply over a translucent layer) are mixed exactly by the
    // blend program; the factors here are their fallback when it cannot be built.
    static void blendFor(BlendMode m);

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

    Impl();
    ~Impl();

    // ---- programs
    // Linked programs by their translated sources (and the vertex layout the renderer gives
    // them): shaders of one source share one program, whatever their parameter values.
    std::unordered_map<std::string, std::shared_ptr<Program>> programs;
    uint64_t programsLinked = 0;
    static constexpr uint64_t kProgramIdleFrames = 600;

    Program* programFor(Shader& s, int layout = 0);

    // Compiles and links the sources of a program key (layout, vertex, NUL, fragment).
    std::shared_ptr<Program> link(const std::string& key, Shader& s);

    // Programs no shader holds and none drew with for a while are deleted, so sources made
    // and dropped at run time do not pile up.
    void sweepPrograms();

    void introspect(Program& p, Shader& s);

    // The renderer's own shaders: the default one and its plain twin, and the sources of the lean,
    // flat, copying and pack-page programs.
    void makeShaders();

    // ---- textures
    TextureEntry* entryOf(BitmapData& bd);

    TextureEntry* textureFor(BitmapData& bd);

    // The premultiplied texels in scratch into the entry's texture, bound already; it takes their size.
    void uploadScratch(TextureEntry& e, int w, int h);

    // A texture made ahead of its first draw. Small images that draw from a pack page are left to
    // that draw: their upload is small, and which of the two they draw from is known only then.
    void prepare(BitmapData& bd);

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
    std::vector<uint64_t> packPageSerial;  // per page: renewed whenever any of its layers changes
    std::vector<uint32_t> packScratch;  // a layer's upload, gutter included
    bool packing = true;  // off by default on a software rasteriser (RasterPolicy)
    static constexpr std::size_t kMaxPackPages = 16;

    // Images that fit a layer.
    static bool packable(int w, int h) {
        return w > 0 && h > 0 && w <= kPackW && h <= kPackH;
    }

    // The bitmap's pixels in its layer of a pack page, uploaded when they changed; null when no
    // layer can be had.
    TextureEntry* packedFor(BitmapData& bd);

    // A new array texture of this many layers, nearest and clamped, bound to the active unit.
    static GLuint makePage(int layers);

    // Free layers in the last page: it grows, its layers copied texel for texel into a larger
    // array, or a new page starts. False when the pages are at their limit.
    bool growPages();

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
    static const double* uniformValues(Shader* s, const QuadBatch* q, int slot, int& count);

    // The bitmap an extra sampler reads: captured by the quad batch, else the shader's input.
    static const std::shared_ptr<BitmapData>* samplerBitmap(Shader* s, const QuadBatch* q, int input);
    static const ShaderInput* inputOf(Shader* s, int input);

    // True when a draw of program p with these parameters uploads what the batch's draw does, so
    // the two share one draw call. Uploads read floats (ints for bool and int types), so values
    // are compared as they go out; a missing value uploads as zeros.
    bool sameParameters(const Program& p, Shader* s, const QuadBatch* q) const;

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
    void beginMeshIndices();

    // Binds the shared quad index buffer, grown (never shrunk) to cover this many quads.
    void bindQuadIndices(int quads);

    // Writes bytes at the start of a streaming buffer. Its storage is only reallocated to grow,
    // so batches of changing size neither allocate nor free in the driver.
    static void stream(GLenum target, GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes);

    void uploadUniforms(Program& p);

    void attrib(GLint loc, int size, int offsetFloats, int stride);

    // ---- exact blending
    // Modes that fixed-function blending cannot express on premultiplied colour: the batch is drawn
    // alone into a cleared target, the backdrop under it is copied, and a blend program mixes the
    // two per pixel as the CPU blends do.
    struct BlendTargets { GLuint srcFbo = 0, src = 0, backFbo = 0, back = 0; int w = 0, h = 0; };
    BlendTargets bt;
    GLuint blendProg = 0;
    GLint bpPos = -1, bpMatrix = -1, bpSize = -1, bpMode = -1;
    bool blendProgFailed = false;

    bool needsCompositing(BlendMode m) const;

    GLuint currentFbo() const { return fboStack.empty() ? baseFbo : fboStack.back(); }

    void stageMatrix(float* m) const {
        const float sx = 2.0f / static_cast<float>(W), sy = (flipY ? -2.0f : 2.0f) / static_cast<float>(H);
        const float v[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -1, flipY ? 1.0f : -1.0f, 0, 1};
        std::memcpy(m, v, sizeof v);
    }

    bool ensureBlendProgram();

    // Reallocates only when the target size changes.
    void ensureBlendTargets();

    void discardBatch() {
        verts.clear();
        borrowed = nullptr;
        indices.clear();
        meshInBatch = false;
        vertexCount = 0;
        hasCT = false;
    }

    void compositeBatch();

    void flush();

    // Sends the batch with the fixed-function blending of mode m, then empties it.
    void drawBatch(BlendMode m);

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

    void drawBitmap(BitmapData& bd, const Paint& paint, bool sm);

    // An opaque rectangle whose edges land on whole pixels replaces exactly the pixels it covers, so
    // a scissored clear gives the same result without shading them. False when that does not hold.
    bool clearRect(double x, double y, double w, double h, const Matrix& m, float r, float g, float b);

    void drawSolidRect(double x, double y, double w, double h, uint32_t rgb, double fillAlpha, const Paint& paint,
                       BlendMode bm);

    void drawQuadBatch(const QuadBatch& q, const Paint& paint, BlendMode bm);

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
    void drawTintedQuads(const QuadBatch& q, const Paint& paint, BlendMode bm);

    // The tinted copy of a texture for the transform `key`, or null to draw through the transform
    // this time. Only on a software rasteriser (RasterPolicy), where the fill is the frame, and only
    // for large images, whose copy is made on the main thread; only where the copy draws what the
    // transform would: a multiply within range works on any texels, offsets only on opaque ones
    // (offsets do not commute with the filter's mix of clear and inked texels).
    std::vector<TextureEntry*> tintedEntries;
    static constexpr uint64_t kTintIdleFrames = 120;
    static constexpr long kMinTintTexels = 256L * 256L, kMaxTintTexels = 4096L * 4096L;
    TextureEntry* tintedFor(BitmapData& bd, TextureEntry& e, const float* key);

    void sweepTints();

    // Plain quads of a small texture from its pack page, so they join the batch whatever image
    // the quads before them drew. False (nothing drawn) when the texture does not go in a page or
    // a texture coordinate reaches past the gutter, where clamp-to-edge would read differently.
    bool drawPackedQuads(const QuadBatch& q, const Paint& paint, BlendMode bm);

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
                       int th, TextureEntry* e);

    // Quads of several alphas as runs of one alpha each on the flat program, which the software
    // rasteriser's scanline path shades for about half the per-vertex program's cost; a quad whose
    // corners differ in alpha goes out on the lean program.
    void drawAlphaRuns(const QuadBatch& q, const Matrix& m, float baseAlpha, Program& flat, Program& lean,
                       GLuint texture, int tw, int th, TextureEntry* e, BlendMode bm);

    // The parts of a cut quad over opaque cells (in solidVerts), in a batch of their own that
    // draws without blending.
    void drawSolidParts(Program& flat, GLuint texture, int tw, int th, TextureEntry* e, const Matrix& m);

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
    int cutClearRegions(const QuadBatch& q, const Matrix& m, const TextureEntry& e, int tw, int th, bool splitSolid);

    // The flat batch so far rewritten in the lean layout, its alpha on every vertex.
    void widenToLean(Program& lean);

    void drawMesh(const MeshBatch& mesh, const Paint& paint, BlendMode bm);

    // ---- vector runs
    void drawVectorRun(Graphics& g, std::size_t runIndex, const GraphicsCommandList& run, uint64_t hash,
                       const Paint& paint, BlendMode bm);

    static uint64_t hashCommand(uint64_t h, const GraphicsCommand& c);

    void drawGraphics(Graphics& g, const Paint& paint);
    GraphicsCommandList runScratch;

    // ---- clipping
    // The innermost scissor clip, or null.
    const Clip* scissorClip() const {
        for (auto it = clips.rbegin(); it != clips.rend(); ++it)
            if (!it->stencil) return &*it;
        return nullptr;
    }
    // Cuts the pixels [x0, x1) x [y0, y1) to the innermost scissor clip.
    void cutToScissor(int& x0, int& y0, int& x1, int& y1) const {
        if (const Clip* c = scissorClip()) {
            x0 = std::max(x0, c->sx);
            y0 = std::max(y0, c->sy);
            x1 = std::min(x1, c->sx + c->sw);
            y1 = std::min(y1, c->sy + c->sh);
        }
    }
    void applyScissor();

    // Writes the quad into the stencil only, where it holds `ref`, by `op`.
    void stencilQuad(const float* quad, int ref, GLenum op);

    void pushClip(const Rectangle& r, const Matrix& m);

    void popClip();

    // ---- offscreen layers
    Target& layer(int index);

    // A target of the frame's size with a colour texture and a depth-stencil buffer; a picture
    // (a copy of the window to draw back) has no depth-stencil.
    Target& sized(Target& t, bool picture = false);

    void bindTarget(GLuint fbo);

    // The window is made without depth or stencil buffers: a software rasteriser takes its fast
    // scanline path only into a framebuffer without them. A frame that clips with the stencil goes
    // on from its first such clip in a target of its own, which starts as a copy of the window and
    // is copied back when the frame ends.
    Target stencilFrame;
    GLuint baseFbo = 0;     // where the frame draws outside offscreen layers
    int windowStencil = -1;  // whether the window has a stencil buffer after all (-1: not asked yet)

    void useStencilFrame();

    void endStencilFrame();

    void copyFrame(GLuint from, GLuint to);

    // Full-target quad sampling texture t (stored top row first) with a program.
    void fullQuad(Program* p, Shader* s, GLuint texture, BlendMode bm, float alpha = 1.0f,
                  const ColorTransform* colour = nullptr);

    // ---- the frame's unchanged start (GLFrameReuse.cpp)
    // Every operation that writes pixels (a batch's draw, a clear) is summed up in a hash of all
    // that decides its pixels: program and uniforms, texture content, blending, clip and the
    // vertices. When a frame's first operations hash as they did for several frames running and
    // cover the screen a few times over, the picture they leave is kept; later frames start from a
    // copy of it and skip those operations, checking each against its kept hash on the way. An
    // operation the hash cannot sum up (in an offscreen layer, through the stencil, from a texture
    // without a content serial) hashes differently every time, so nothing from it on is kept. Should a
    // skipped operation differ after all, or the frame end before the kept ones do, the frame is
    // drawn again from the start without the picture.
    struct FrameReuse {
        bool enabled = true;
        // This frame: the hash after each operation (each one's folded into those before), the
        // screens' worth of pixels they covered so far, and whether a picture may be kept after it.
        std::vector<uint64_t> sums, prevSums;
        std::vector<uint64_t> samples, prevSamples;  // a batch's header and a few of its vertices, by place
        std::vector<double> covered;
        std::vector<uint8_t> cut;
        uint64_t sum = 0;
        uint64_t unique = 0;   // a volatile operation's hash: never the same twice
        bool skipping = false;  // the frame started from the kept picture
        bool failed = false;    // an operation before the kept picture's end differed
        bool masked = false;    // writing only the stencil
        bool capturing = false;  // drawing into the picture until the cut at captureAt
        std::size_t captureAt = 0;
        // How many first operations each of the last frames shared with the one before.
        static constexpr int kSteadyFrames = 8;
        int shared[kSteadyFrames] = {};
        int sharedCount = 0, sharedNext = 0;
        // The kept picture: the frame after its first keptOps operations.
        Target kept;
        std::size_t keptOps = 0;
        std::size_t fromPicture = 0;  // operations this frame skipped for the picture
        std::vector<uint64_t> keptSums;
        // Kept only when the operations cover at least this many screens: copying the picture in
        // costs about one opaque screen.
        static constexpr double kWorthScreens = 2.0;
    };
    FrameReuse reuse;

    // Folds v into the hash h: the frame's operations and the vector runs' commands.
    static uint64_t frameMix(uint64_t h, uint64_t v) { return hashMix(h, v); }
    static uint64_t floatBits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }
    // Every write of pixels into the frame (a draw call, a clear, a copy between targets) is made
    // inside one of these, and only when it says so: it sums the write up into the frame's hash
    // (a hash of 0, or a write off the top level, is one the hash cannot follow, never the same
    // twice), tells whether the write is to be carried out (not when its pixels are in the kept
    // picture already, nor when the frame is to be drawn again anyway), and when it closes, marks
    // where a picture may be kept and takes the picture there. Builds with KELVOR_GL_CHECKS stop
    // at a draw or clear made outside one (the GL calls below).
    class PixelWrite {
    public:
        PixelWrite(Impl& impl, uint64_t hash, double pixels = 0);
        // The kept picture's own writes (drawn into the window), which are no operation.
        enum Picture { kPicture };
        PixelWrite(Impl& impl, Picture);
        ~PixelWrite();
        PixelWrite(const PixelWrite&) = delete;
        PixelWrite& operator=(const PixelWrite&) = delete;
        explicit operator bool() const { return runs_; }

    private:
        Impl& impl_;
        bool op_, runs_;
    };
    static inline int gWritesOpen = 0;
    static void checkInsideWrite(const char* call);
    // PixelWrite's halves: the operation's hash folded in and whether it runs; and its end.
    bool opRuns(uint64_t h, double pixels);
    void opDone();
    // The hash of the batch about to be drawn (0 when it cannot be summed up), and the pixels its
    // quads' bounds cover. Uploads the shader's other textures, as the draw would.
    uint64_t batchHash(double& pixels);
    // The texture the batch samples, as a content serial; 0 when it is not one the hash can follow.
    uint64_t batchTextureSerial() const;
    // Whether nothing draws offscreen or through the stencil now: a picture may be kept here.
    bool atTopLevel() const {
        return fboStack.empty() && baseFbo == (reuse.capturing ? reuse.kept.fbo : 0) && stencilDepth == 0 &&
               !reuse.masked;
    }
    // Starts the frame, from the kept picture when there is one of its size and mayReuse.
    void startFrame(bool mayReuse);
    // Ends it; false when it is to be drawn again without the picture (now dropped).
    bool finishFrame();
    void dropKept();
    // The picture as the window's first pixels.
    void drawKept();
    // Stops drawing into the picture and goes on in the window from a copy of it; unless `kept`,
    // the picture is let go (a stencil clip or the frame's end came before the cut). Drawing into
    // it had overwritten the picture the frame started from: when that picture's operations are
    // not all done yet, the frame is drawn again from the start.
    void endCapture(bool kept);

    // ---- traversal
    void renderObject(DisplayObject& obj, const Paint& parent);
    std::vector<int> savedStencil;

    void render(Stage& stage, int width, int height);
    void drawFrame(Stage& stage, bool mayReuse);
};

} // namespace platform

// Every draw call and clear in the renderer is made inside a PixelWrite (see there). Checked in
// debug and sanitizer builds, where these calls are routed through the check.
#if !defined(NDEBUG) || KELVOR_SANITIZED
#define KELVOR_GL_CHECKS 1
#endif
#if defined(KELVOR_GL_CHECKS)
#undef glDrawArrays
#undef glDrawElements
#undef glDrawRangeElements
#undef glClear
#undef glClearBufferfv
#undef glClearBufferiv
#undef glClearBufferuiv
#undef glClearBufferfi
#undef glBlitFramebuffer
#define KELVOR_GL_WRITE(call, ...) \
    (::platform::GLRenderer::Impl::checkInsideWrite(#call), epoxy_##call(__VA_ARGS__))
#define glDrawArrays(...) KELVOR_GL_WRITE(glDrawArrays, __VA_ARGS__)
#define glDrawElements(...) KELVOR_GL_WRITE(glDrawElements, __VA_ARGS__)
#define glDrawRangeElements(...) KELVOR_GL_WRITE(glDrawRangeElements, __VA_ARGS__)
#define glClear(...) KELVOR_GL_WRITE(glClear, __VA_ARGS__)
#define glClearBufferfv(...) KELVOR_GL_WRITE(glClearBufferfv, __VA_ARGS__)
#define glClearBufferiv(...) KELVOR_GL_WRITE(glClearBufferiv, __VA_ARGS__)
#define glClearBufferuiv(...) KELVOR_GL_WRITE(glClearBufferuiv, __VA_ARGS__)
#define glClearBufferfi(...) KELVOR_GL_WRITE(glClearBufferfi, __VA_ARGS__)
#define glBlitFramebuffer(...) KELVOR_GL_WRITE(glBlitFramebuffer, __VA_ARGS__)
#endif
