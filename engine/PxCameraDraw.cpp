// The camera's draw stack: the batches of quads and triangles that sprites add to during a draw,
// and how they reach the camera's canvas. Apart from the camera's view, follow and effects.
#include "engine/PxCamera.h"

#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/graphics/tile/PxDrawTrianglesItem.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "engine/util/PxColorTransformUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/geom/ColorTransform.h"

#include <algorithm>

// Gathers the quads and triangles drawn during a frame into batches and replays them in order onto
// the camera. In tile mode a drawing call joins the newest batch when its settings match and
// otherwise starts another, reusing an item from the free lists shared by every camera. Each item
// sits in two chains: next holds the draw order that render follows, while nextTyped links items
// of one kind, newest first, and keeps them alive. clearDrawStack gives the items back, so it must
// come after render and before the next frame's drawing. In blit mode the drawing calls bypass the
// batches and paint into buffer.
void PxCamera::pushItem(const std::shared_ptr<PxDrawBaseItem>& item) {
    if (!_headOfDrawStack) _headOfDrawStack = item;
    if (_currentDrawItem) _currentDrawItem->next = item.get();
    _currentDrawItem = item;
}

// Only the newest item can be joined, because adding to an older one would put the quad beneath
// whatever was drawn in between. Drawing with graphics A, B, A therefore makes three items, not
// two.
PxDrawQuadsItem& PxCamera::startQuadBatch(const std::shared_ptr<PxGraphic>& graphic, bool colored,
                                          bool hasColorOffsets, Blend blend, bool smooth,
                                          const std::shared_ptr<PxGraphicsShader>& shader) {
    if (PxDrawQuadsItem* head = openQuadBatch(colored, hasColorOffsets, blend, smooth, shader);
        head && head->graphics == graphic)
        return *head;
    const int32_t blending = PxDrawBaseItem::blendToInt(blend);
    std::shared_ptr<PxDrawQuadsItem> item;
    if (_storageTilesHead) {
        item = std::static_pointer_cast<PxDrawQuadsItem>(_storageTilesHead);
        // The free list must move on to the following item before nextTyped is overwritten below
        // with this camera's own chain.
        _storageTilesHead = item->nextTyped;
        item->reset();
    } else {
        // A frame with more batches than any before.
        item = std::make_shared<PxDrawQuadsItem>();
    }
    item->reserveQuads(PxDrawQuadsItem::quadHighWater);
    item->graphics = graphic;
    item->colored = colored;
    item->antialiasing = smooth;
    item->hasColorOffsets = hasColorOffsets;
    item->blending = blending;
    item->blend = blend;
    item->shader = shader;
    item->nextTyped = _headTiles;
    _headTiles = item;
    pushItem(item);
    return *item;
}

// Inline: drawPixels asks it for every quad.
[[gnu::always_inline]] inline PxDrawQuadsItem* PxCamera::openQuadBatch(bool colored, bool hasColorOffsets, Blend blend, bool smooth,
                                         const std::shared_ptr<PxGraphicsShader>& shader) const {
    // When the newest item holds quads it is also _headTiles, since startQuadBatch sets both
    // together. That makes the cast valid and the null check on _headTiles unnecessary.
    if (!_currentDrawItem || _currentDrawItem->type != PxDrawItemType::TILES) return nullptr;
    auto& head = static_cast<PxDrawQuadsItem&>(*_headTiles);
    if (head.colored == colored && head.hasColorOffsets == hasColorOffsets &&
        head.blending == PxDrawBaseItem::blendToInt(blend) && head.blend == blend && head.antialiasing == smooth &&
        head.shader == shader)
        return &head;
    return nullptr;
}

// Unlike openQuadBatch, this checks the graphic itself, and it compares the blend only in its
// integer form, the one form a triangles item is given.
PxDrawTrianglesItem& PxCamera::startTrianglesBatch(const std::shared_ptr<PxGraphic>& graphic, bool smoothing,
                                                   bool isColored, Blend blend) {
    const int32_t blending = PxDrawBaseItem::blendToInt(blend);
    if (_currentDrawItem && _currentDrawItem->type == PxDrawItemType::TRIANGLES) {
        auto& head = static_cast<PxDrawTrianglesItem&>(*_headTriangles);
        if (head.graphics == graphic && head.antialiasing == smoothing && head.colored == isColored &&
            head.blending == blending)
            return head;
    }
    return getNewDrawTrianglesItem(graphic, smoothing, isColored, blend);
}

// Starts a new item even if the open one would match; startTrianglesBatch is the way to share. It
// also closes the open quad batch, so quad, triangles, quad takes three items even with one
// graphic.
PxDrawTrianglesItem& PxCamera::getNewDrawTrianglesItem(const std::shared_ptr<PxGraphic>& graphic, bool smooth,
                                                       bool isColored, Blend blend) {
    std::shared_ptr<PxDrawTrianglesItem> item;
    if (_storageTrianglesHead) {
        item = std::static_pointer_cast<PxDrawTrianglesItem>(_storageTrianglesHead);
        _storageTrianglesHead = item->nextTyped;
        item->reset();
    } else {
        item = std::make_shared<PxDrawTrianglesItem>();
    }
    item->graphics = graphic;
    item->antialiasing = smooth;
    item->colored = isColored;
    item->blending = PxDrawBaseItem::blendToInt(blend);
    item->nextTyped = _headTriangles;
    _headTriangles = item;
    pushItem(item);
    return *item;
}

void PxCamera::clearDrawStack() {
    for (std::shared_ptr<PxDrawBaseItem> item = _headTiles; item;) {
        // The successor is saved first because nextTyped is about to point into the free list, and
        // the walk would otherwise carry on through items already given back.
        std::shared_ptr<PxDrawBaseItem> following = item->nextTyped;
        item->reset();
        item->nextTyped = _storageTilesHead;
        _storageTilesHead = item;
        item = std::move(following);
    }
    for (std::shared_ptr<PxDrawBaseItem> item = _headTriangles; item;) {
        std::shared_ptr<PxDrawBaseItem> following = item->nextTyped;
        // render stops at a null next, and pushItem doesn't clear that field on the item it
        // appends, so a reused item has to come out of reset with it null.
        item->reset();
        item->nextTyped = _storageTrianglesHead;
        _storageTrianglesHead = item;
        item = std::move(following);
    }
    _currentDrawItem = nullptr;
    _headOfDrawStack = nullptr;
    _headTiles = nullptr;
    _headTriangles = nullptr;
}

// Earlier items end up underneath later ones. The next pointers are raw and rely on the typed
// chains to own the items, and the stack stays filled until clearDrawStack.
void PxCamera::render() {
    for (PxDrawBaseItem* item = _headOfDrawStack.get(); item; item = item->next) item->render(*this);
}

// The two modes take opacity from different places. Blit mode uses the alpha within Color and
// ignores FxAlpha and graphics; tile mode masks that alpha off and uses FxAlpha, so 0x80FF0000
// with FxAlpha 1 paints solid red.
void PxCamera::fill(uint32_t Color, bool BlendAlpha, double FxAlpha, platform::Graphics* graphics) {
    if (PxG::renderBlit) {
        if (!buffer) return;
        // fillRect replaces pixels outright, so a colour that should blend is first written to
        // _fill and then copied over buffer with alpha merging.
        if (BlendAlpha && _fill) {
            _fill->fillRect(_flashRect, Color);
            buffer->copyPixels(*_fill, _flashRect, _flashPoint, nullptr, nullptr, true);
        } else {
            buffer->fillRect(_flashRect, Color);
        }
        return;
    }
    if (FxAlpha == 0) return;
    platform::Graphics* g = graphics ? graphics : (canvas ? &canvas->graphics() : nullptr);
    if (!g) return;
    // One pixel larger on every side so no light line shows at the edges.
    g->beginFill(Color & 0xFFFFFF, FxAlpha);
    // With viewOffsetX 10 and viewWidth 300 the rectangle runs from 9 to 311, one past the view's
    // edges at 10 and 310.
    g->drawRect(viewOffsetX - 1, viewOffsetY - 1, viewWidth + 2, viewHeight + 2);
    g->endFill();
}

// In blit mode pixels win over frame, and transform, blend and shader have no effect. In tile mode
// only the frame counts, and pixels and sourceRect are unused.
void PxCamera::copyPixels(PxFrame* frame, platform::BitmapData* pixels, const platform::Rectangle* sourceRect,
                          const platform::Point& destPoint, const platform::ColorTransform* transform, Blend blend,
                          bool smoothing, const std::shared_ptr<PxGraphicsShader>& shader) {
    if (PxG::renderBlit) {
        if (pixels && buffer) {
            if (_useBlitMatrix) {
                // The destination goes in first and the camera's matrix is applied after it, so
                // the position is scaled along with the image.
                _helperMatrix.identity();
                _helperMatrix.translate(destPoint.x, destPoint.y);
                _helperMatrix.concat(_blitMatrix);
                buffer->draw(*pixels, &_helperMatrix, nullptr, platform::BlendMode::NORMAL, nullptr,
                             smoothing || antialiasing);
            } else {
                // The casts drop the fraction of the view offset: a destination of 100 with
                // viewOffsetX 12.7 lands at 88.
                _helperPoint = platform::Point(destPoint.x - static_cast<int>(viewOffsetX),
                                               destPoint.y - static_cast<int>(viewOffsetY));
                const platform::Rectangle whole(0, 0, pixels->width(), pixels->height());
                buffer->copyPixels(*pixels, sourceRect ? *sourceRect : whole, _helperPoint, nullptr, nullptr, true);
            }
        } else if (frame && buffer) {
            frame->paint(buffer, &destPoint, true);
        }
        return;
    }
    // Tile mode needs a frame; without one there is nothing to batch.
    if (!frame) return;
    _helperMatrix.identity();
    // The frame's offset is added here, whereas drawPixels passes its matrix on unchanged.
    _helperMatrix.translate(destPoint.x + frame->offset->x, destPoint.y + frame->offset->y);
    bool isColored, hasOffsets;
    PxColorTransformUtil::tintFlags(transform, isColored, hasOffsets);
    startQuadBatch(frame->get_parent(), isColored, hasOffsets, blend, smoothing, shader)
        .PxDrawQuadsItem::addQuad(*frame, _helperMatrix, transform);
}

void PxCamera::drawPixels(PxFrame* frame, platform::BitmapData* pixels, const PxMatrix& matrix,
                          const platform::ColorTransform* transform, Blend blend, bool smoothing,
                          const std::shared_ptr<PxGraphicsShader>& shader) {
    if (PxG::renderBlit) [[unlikely]] {
        drawPixelsBlit(pixels, matrix, blend, smoothing);
        return;
    }
    if (!frame) return;
    bool isColored, hasOffsets;
    PxColorTransformUtil::tintFlags(transform, isColored, hasOffsets);
    // Most quads join the open batch: match its graphic without locking the frame's parent.
    PxDrawQuadsItem* head = openQuadBatch(isColored, hasOffsets, blend, smoothing, shader);
    // A missing batch and a different graphic are handled alike: startQuadBatch repeats the test,
    // fails it for the same reason and opens a new item.
    if (!head || !frame->hasParent(head->graphics))
        head = &startQuadBatch(frame->get_parent(), isColored, hasOffsets, blend, smoothing, shader);
    // The camera makes its quads items itself, all of this exact class: a direct call.
    head->PxDrawQuadsItem::addQuad(*frame, matrix, transform);
}

[[gnu::noinline]] void PxCamera::drawPixelsBlit(platform::BitmapData* pixels, const PxMatrix& matrix, Blend blend,
                                                bool smoothing) {
    if (!pixels || !buffer) return;
    // Work goes on in a copy, since the caller's matrix is const and may be used again.
    _helperMatrix.copyFrom(matrix);
    if (_useBlitMatrix) {
        _helperMatrix.concat(_blitMatrix);
        buffer->draw(*pixels, &_helperMatrix, nullptr, platform::BlendMode::NORMAL, nullptr, smoothing || antialiasing);
    } else {
        // Shifts from world to view position after the sprite's own transform: a quad at x 130
        // with viewOffsetX 30 is drawn at 100. The fraction is kept here, unlike in copyPixels.
        _helperMatrix.translate(-viewOffsetX, -viewOffsetY);
        buffer->draw(*pixels, &_helperMatrix, nullptr, blend.value_or(platform::BlendMode::NORMAL), nullptr,
                     smoothing || antialiasing);
    }
}

void PxCamera::drawTriangles(const std::shared_ptr<PxGraphic>& graphic, const std::vector<double>& vertices,
                             const std::vector<int>& indices, const std::vector<double>& uvtData,
                             const std::vector<int32_t>* colors, PxPointPtr position, Blend blend, bool repeat,
                             bool smoothing) {
    if (PxG::renderBlit) {
        PxPoint* pos = position ? position.get() : &renderPoint().set(0, 0);
        _bounds->set(0, 0, width, height);
        std::vector<double>& dv = drawVertices();
        dv.clear();
        // Vertices come as x, y pairs, so a stray last value is dropped: 7 values give L = 6.
        const std::size_t L = vertices.size() & ~std::size_t(1);
        PxRect& r = renderRect();
        for (std::size_t i = 0; i < L; i += 2) {
            const double vx = pos->x + vertices[i], vy = pos->y + vertices[i + 1];
            dv.push_back(vx);
            dv.push_back(vy);
            // The bounds begin as a point at the first vertex; growing them from a fixed origin
            // would wrongly take that origin into the shape.
            if (i == 0) r.set(vx, vy, 0, 0);
            else PxDrawTrianglesItem::inflateBounds(r, vx, vy);
        }
        // The position has been read by now, so a pooled point can be released before any of the
        // returns below. It must not be used after this; in tile mode it is handed to addTriangles
        // instead.
        if (position) position->putWeak();
        const PxRect& b = *_bounds;
        // The comparisons are strict, so a shape that only touches an edge is skipped: x -50 with
        // width 50 ends at 0, which is not greater than 0.
        const bool overlaps = r.x + r.width > b.x && b.x + b.width > r.x && r.y + r.height > b.y && b.y + b.height > r.y;
        if (!overlaps) {
            dv.resize(dv.size() - L);
            return;
        }
        if (!buffer || !graphic) return;
        platform::Graphics& g = trianglesSprite()->graphics();
        // All cameras share this sprite, so shapes left from an earlier call would be drawn again
        // without the clear.
        g.clear();
        g.beginBitmapFill(graphic->bitmap, nullptr, repeat, smoothing);
        g.drawTriangles(dv, &indices, &uvtData);
        g.endFill();
        if (_useBlitMatrix) {
            _helperMatrix.copyFrom(_blitMatrix);
        } else {
            _helperMatrix.identity();
            _helperMatrix.translate(-viewOffsetX, -viewOffsetY);
        }
        buffer->draw(*trianglesSprite(), &_helperMatrix);
        return;
    }
    _bounds->set(0, 0, width, height);
    // An empty colour list counts as none, which lets such triangles share a batch with uncoloured
    // ones.
    const bool isColored = colors && !colors->empty();
    startTrianglesBatch(graphic, smoothing, isColored, blend)
        .addTriangles(vertices, indices, uvtData, colors, std::move(position), _bounds);
}
