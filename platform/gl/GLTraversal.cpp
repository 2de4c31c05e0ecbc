// Traversal: the display list drawn object by object, with its transforms, alpha, colour
// transforms, clips, filters and layer groups.
#include "platform/gl/GLRendererImpl.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/filters/BitmapFilter.h"

namespace platform {

// Draws an object and then its children, depth first, with the parent's paint combined into its
// own. The clip, framebuffer and saved stencil stacks and layersInUse must leave as they came in,
// so nothing may return between the pushes and the pops at the end.
void GLRenderer::Impl::renderObject(DisplayObject& obj, const Paint& parent) {
    if (!obj.visible() || obj.alpha() <= 0) return;
    Paint paint;
    // The object's own matrix comes first, the parent's after it. Alphas multiply: 0.5 inside 0.5
    // draws at 0.25.
    paint.m = obj.contentToParent();
    paint.m.concat(parent.m);
    paint.alpha = parent.alpha * obj.alpha();
    paint.ct = parent.ct;
    if (!obj.colorTransform().isIdentity()) paint.ct.concat(obj.colorTransform());
    paint.hasCT = !paint.ct.isIdentity();
    paint.blend = obj.blendMode() == BlendMode::NORMAL ? parent.blend : obj.blendMode();
    paint.shader = obj.shader().get();

    const auto& sr = obj.scrollRect();
    // Pushed before any layer is opened and popped after it is composited, so the clip also bounds
    // the filtered result.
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
    // These stay neutral for a layer opened only for filters, where alpha and colour transform are
    // applied while drawing into it. Applying them again at the end would count them twice.
    float groupAlpha = 1.0f;
    ColorTransform groupCT;
    {
        bool any = group;
        for (auto& f : filters) any = any || (f && f->passShader());
        if (any) {
            // Quads batched so far belong to the outer target and have to be drawn before it is
            // switched.
            flush();
            layered = true;
            // Takes two neighbouring pool entries, one to read and one to write during the filter
            // passes. A nested layer takes the next pair: 0 and 1 outside, 2 and 3 inside.
            layerIndex = layersInUse;
            layersInUse += 2;
            layer(layerIndex + 1);  // first: growing the pool moves its entries
            Target& a = layer(layerIndex);
            fboStack.push_back(a.fbo);
            // The outer clip's stencil does not apply inside the layer; it is put back for the
            // composite.
            savedStencil.push_back(stencilDepth);
            if (stencilDepth) glDisable(GL_STENCIL_TEST);
            stencilDepth = 0;
            bindTarget(a.fbo);
            glClearColor(0, 0, 0, 0);
            if (const PixelWrite write(*this, 0); write) glClear(GL_COLOR_BUFFER_BIT);
            // Within the layer the content blends normally; the mode meant for the backdrop waits
            // in outerBlend.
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
    // The object's own bitmap and graphics go down before the children, so the children cover
    // them.
    if (BitmapData* bd = obj.contentBitmap(sm)) drawBitmap(*bd, paint, sm);
    if (Graphics* g = obj.contentGraphics()) drawGraphics(*g, paint);
    if (obj.isContainer()) {
        auto& c = static_cast<DisplayObjectContainer&>(obj);
        Paint childParent = paint;
        // A shader acts on the object's own content and is not inherited.
        childParent.shader = nullptr;
        const auto& kids = c.children();
        for (std::size_t i = 0; i < kids.size(); ++i) renderObject(*kids[i], childParent);
    }

    if (layered) {
        flush();
        // Each pass reads src and writes dst, then they swap, so src names the latest result, even
        // after no pass at all. A filter without a usable program is skipped without a swap.
        int src = layerIndex, dst = layerIndex + 1;
        for (auto& f : filters) {
            Shader* fs = f ? f->passShader() : nullptr;
            if (!fs) continue;
            Program* p = programFor(*fs);
            if (!p) continue;
            // Looked up by index again, because nested layers may have grown the pool and moved
            // the entries.
            Target& to = pool[static_cast<std::size_t>(dst)];
            bindTarget(to.fbo);
            glClearColor(0, 0, 0, 0);
            if (const PixelWrite write(*this, 0); write) glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            fullQuad(p, fs, pool[static_cast<std::size_t>(src)].tex, BlendMode::NORMAL);
            std::swap(src, dst);
        }
        // Popped first, so that currentFbo() names the outer target.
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

// Draws a frame, and draws it a second time without reuse if finishFrame() rejects the first
// attempt. The frame number advances once either way, so the frame counts in tintedFor() are not
// disturbed by the repeat.
void GLRenderer::Impl::render(Stage& stage, int width, int height) {
    ++frameNumber;
    stats = RenderStats{};
    W = std::max(1, width);
    H = std::max(1, height);
    drawFrame(stage, true);
    if (!finishFrame()) {
        drawFrame(stage, false);
        finishFrame();
    }
    sweepPrograms();
    sweepTints();
    last = stats;
}

// Sets the GL state and resets the renderer's record of it, as neither can be assumed from the
// previous frame or from a first attempt at this one.
void GLRenderer::Impl::drawFrame(Stage& stage, bool mayReuse) {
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
    // Blending was just enabled, so the record says so; -1 and null mark mode and program as
    // unknown, which keeps a stale match from skipping a needed change.
    glBlendOff = false;
    glBlend = -1;
    glProg = nullptr;
    startFrame(mayReuse);
    const uint32_t c = stage.color();
    glClearColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
    // The key passed along includes the background colour, so another colour gives another key.
    if (const PixelWrite write(*this, frameMix(0x7374616765ull, c)); write)
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Paint root;
    const auto& kids = stage.children();
    bool sm = false;
    if (stage.contentBitmap(sm)) drawBitmap(*stage.contentBitmap(sm), root, sm);
    for (std::size_t i = 0; i < kids.size(); ++i) renderObject(*kids[i], root);
    // Quads still batched must be drawn before the capture and the stencil frame are closed.
    flush();
    endCapture(false);  // the frame ended before the cut
    endStencilFrame();
    glDisable(GL_SCISSOR_TEST);
}

} // namespace platform
