#pragma once
// Composites a stage with OpenGL 3.3 core: transforms, alpha, colour transforms, scroll
// rectangles (scissor, or stencil under rotation), blend modes, shaders and filters (shader
// passes through offscreen targets). Programs are linked once per translated source and shared
// by every shader of that source; a shader's uniforms and extra textures are per-draw state.
// Consecutive quads with the same texture, program, parameter values, smoothing and blend mode
// go out as one draw call, whichever shader objects they came from; quads whose shader draws
// plainly (Shader::plainForm) share a lean program; those of small textures (up to 512x256)
// draw from shared pack pages, array textures of one image a layer, so they batch across images
// with the same pixels as from the image's own texture. Opaque solid rectangles on whole pixels
// are scissored clears. Large quads over wide clear regions of their texture shade only the
// texture's inked cells. Textures follow their BitmapData's version(). A frame whose first
// operations have not changed for several frames starts from the picture kept of them.
//
// Needs a current GL context for its whole life.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class BitmapData;
class Shader;
class Stage;

struct RenderStats {
    int drawCalls = 0;
    int textureUploads = 0;
    // Texels those uploads carried: a large image's first draw shows here.
    int64_t texelsUploaded = 0;
    int quads = 0;
    // Batches whose blend mode was mixed with the backdrop by a blend program (three passes each).
    int blendComposites = 0;
    int programsLinked = 0;
    // Quads drawn as the inked parts of their texture only, its wide clear regions left out.
    int quadsCut = 0;
    // Parts of cut quads over opaque texels at full alpha, drawn without blending.
    int solidParts = 0;
    // Plain quads drawn from a pack page: small textures sharing one array texture, one image a
    // layer, so their quads batch together.
    int quadsPacked = 0;
    // Quads of one colour transform drawn plainly from a tinted copy of their texture, and the
    // copies made this frame.
    int quadsTinted = 0;
    int tintsMade = 0;
    // Operations at the frame's start that stood as they were for several frames: their pixels
    // came from the picture kept of them, not drawn again.
    int opsKept = 0;
    // 1 when the frame was drawn a second time: an operation the kept picture holds had changed.
    int redraws = 0;
    // 1 when the frame kept a new picture of its start.
    int picturesKept = 0;
};

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Draws the stage into the current framebuffer of the given pixel size.
    void render(Stage& stage, int width, int height);
    // Reads the current framebuffer back as straight-alpha pixels, top row first.
    std::shared_ptr<BitmapData> readPixels(int width, int height);
    const RenderStats& lastFrame() const;

    // Compiles the shader for this context now. False (and the log in the shader) on failure.
    bool prepareShader(Shader& shader);
    int maxTextureSize() const;
    // Whether plain quads of small textures draw from shared pack pages (on by default, off on a
    // software rasteriser, which shades textures of their own faster). Off, every texture draws
    // from its own; the pixels are the same either way.
    void setTexturePacking(bool on);
    bool texturePacking() const;
    // Whether plain quads of one alpha may take a software rasteriser's scanline path (on by
    // default). Its filtering rounds a little differently from the ordinary path's, so tests that
    // compare two ways of drawing one scene exactly turn it off.
    void setScanlinePath(bool on);
    // Whether a frame may start from the picture of its first operations kept from earlier frames,
    // where they have not changed for several frames (on by default). The pixels are the same
    // either way; off, every frame is drawn whole.
    void setFrameReuse(bool on);
    bool frameReuse() const;
    // Programs linked over the renderer's life, and those it holds now (one per source in use).
    uint64_t programsLinked() const;
    std::size_t programCount() const;
    // Textures that hold a tinted copy (dropped after a few seconds unused).
    std::size_t tintedTextures() const;
    // The texture upload buffer kept between frames: at most 8 MB (a large texture's is let go).
    std::size_t uploadBufferBytes() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
