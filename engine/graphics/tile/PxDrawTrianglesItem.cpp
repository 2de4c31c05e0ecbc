/*
 * Gathers the geometry of many shapes cut from one bitmap and draws it with a single drawTriangles
 * call. addQuad turns a frame into two triangles through a matrix, while addTriangles takes a
 * ready mesh, moves it and drops it when it misses the camera's bounds. Both append to the same
 * vectors and advance the same running positions, so vertex and index positions must stay equal to
 * the sizes of their vectors; reset takes both back to zero together.
 */
#include "engine/graphics/tile/PxDrawTrianglesItem.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/math/PxMatrix.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/geom/ColorTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// Writes at an index, growing the vector when the index is past its end.
template <class V, class T>
void writeAt(V& v, std::size_t i, T value) {
    // Elements between the old end and i are filled with zeros.
    if (i >= v.size()) v.resize(i + 1);
    v[i] = value;
}

// Rounds half up, then limits to a byte: 0.5 gives floor(128.0) = 128, and 2.0 gives 510, cut to
// 255.
int32_t channel(double multiplier) {
    return std::clamp(static_cast<int32_t>(std::floor(multiplier * 255.0 + 0.5)), 0, 255);
}

} // namespace

// One shared object, so addTriangles sets it to (0, 0) again before each use.
const PxPointPtr& PxDrawTrianglesItem::point() {
    static const PxPointPtr p = PxPoint::get(0, 0);
    return p;
}

const PxRectPtr& PxDrawTrianglesItem::rect() {
    static const PxRectPtr r = PxRect::get(0, 0, 0, 0);
    return r;
}

// Moving the left or top edge also widens the box, so the opposite edge stays put: x 2, width 3
// and a point at -1 give x -1, width 6, with the right edge still at 5.
PxRect& PxDrawTrianglesItem::inflateBounds(PxRect& bounds, double x, double y) {
    if (x < bounds.x) {
        bounds.width += bounds.x - x;
        bounds.x = x;
    }
    if (y < bounds.y) {
        bounds.height += bounds.y - y;
        bounds.y = y;
    }
    if (x > bounds.x + bounds.width) bounds.width = x - bounds.x;
    if (y > bounds.y + bounds.height) bounds.height = y - bounds.y;
    return bounds;
}

PxDrawTrianglesItem::PxDrawTrianglesItem() : bounds(PxRect::get(0, 0, 0, 0)) { type = PxDrawItemType::TRIANGLES; }

// The vectors and their positions must be emptied together, because addQuad writes at the
// positions while addTriangles appends at the vector sizes. bounds needs no reset, as the first
// vertex of a mesh sets it anew.
void PxDrawTrianglesItem::reset() {
    PxDrawBaseItem::reset();
    vertices.clear();
    indices.clear();
    uvtData.clear();
    colors.clear();
    verticesPosition = indicesPosition = colorsPosition = 0;
}

// Leaves bounds null, and addTriangles dereferences it, so a disposed item can take no more
// meshes.
void PxDrawTrianglesItem::dispose() {
    PxDrawBaseItem::dispose();
    vertices = {};
    indices = {};
    uvtData = {};
    colors = {};
    bounds = nullptr;
}

void PxDrawTrianglesItem::addQuad(const PxFrame& frame, const PxMatrix& matrix, const platform::ColorTransform* transform) {
    const std::size_t p = static_cast<std::size_t>(verticesPosition);
    const std::size_t q = static_cast<std::size_t>(indicesPosition);
    const std::size_t c = static_cast<std::size_t>(colorsPosition);
    // Read before any vertex is written, since get_numVertices counts what the vector holds now.
    const int n = get_numVertices();
    const double w = frame.frame->width, h = frame.frame->height;
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int k = 0; k < 4; ++k) {
        const double x = corners[k][0], y = corners[k][1];
        writeAt(vertices, p + 2 * k, matrix.a * x + matrix.c * y + matrix.tx);
        writeAt(vertices, p + 2 * k + 1, matrix.b * x + matrix.d * y + matrix.ty);
    }
    // uv holds left, top, right, bottom in x, y, width, height.
    const PxRect& uv = *frame.uv;
    // Same corner order as above. The texture coordinates share the vertex position p, which works
    // only while both vectors hold two numbers per vertex.
    const double uvs[8] = {uv.x, uv.y, uv.width, uv.y, uv.width, uv.height, uv.x, uv.height};
    for (int k = 0; k < 8; ++k) writeAt(uvtData, p + k, uvs[k]);
    // Two triangles sharing the diagonal from the first to the third corner. With 4 vertices
    // already stored the indices are 4, 5, 6, 6, 7, 4.
    const int quadIndices[6] = {n, n + 1, n + 2, n + 2, n + 3, n};
    for (int k = 0; k < 6; ++k) writeAt(indices, q + k, quadIndices[k]);
    if (colored) {
        const double rm = transform ? transform->redMultiplier : 1.0, gm = transform ? transform->greenMultiplier : 1.0,
                     bm = transform ? transform->blueMultiplier : 1.0, am = transform ? transform->alphaMultiplier : 1.0;
        // Packed as alpha, red, green, blue from the high byte down; multipliers of 1 with red at
        // 0.5 give 0xFF80FFFF. One colour serves all four corners.
        const uint32_t argb = uint32_t(channel(am)) << 24 | uint32_t(channel(rm)) << 16 | uint32_t(channel(gm)) << 8 |
                              uint32_t(channel(bm));
        for (int k = 0; k < 4; ++k) writeAt(colors, c + k, static_cast<int32_t>(argb));
        colorsPosition += 4;
    }
    verticesPosition += 8;
    indicesPosition += 6;
}

void PxDrawTrianglesItem::addTriangles(const std::vector<double>& verts, const std::vector<int>& idx,
                                       const std::vector<double>& uvt, const std::vector<int32_t>* cols,
                                       PxPointPtr position, PxRectPtr cameraBounds) {
    if (!position) {
        point()->set(0, 0);
        position = point();
    }
    if (!cameraBounds) {
        rect()->set(0, 0, PxG::width, PxG::height);
        cameraBounds = rect();
    }
    // Drops a trailing odd number, so 7 values count as 3 whole points.
    const std::size_t L = verts.size() & ~std::size_t(1);
    const std::size_t m = L / 2;
    const std::size_t V = vertices.size(), I = indices.size(), U = uvtData.size(), C = colors.size();
    const int N = get_numVertices();

    PxRect& b = *bounds;
    for (std::size_t i = 0; i < L; i += 2) {
        const double x = position->x + verts[i], y = position->y + verts[i + 1];
        writeAt(vertices, V + i, x);
        writeAt(vertices, V + i + 1, y);
        // The first vertex starts a box of no size; starting from the previous mesh's box would
        // make the overlap test too generous.
        if (i == 0) b.set(x, y, 0, 0);
        else inflateBounds(b, x, y);
    }
    const PxRect& k = *cameraBounds;
    // The comparisons are strict, so a mesh that only touches the camera's edge counts as outside.
    const bool overlaps = b.x + b.width > k.x && k.x + k.width > b.x && b.y + b.height > k.y && k.y + k.height > b.y;
    if (!overlaps) {
        // Only vertices have been written so far, so cutting them off undoes the whole mesh.
        vertices.resize(vertices.size() - L);
    } else {
        for (std::size_t i = 0; i < uvt.size(); ++i) writeAt(uvtData, U + i, uvt[i]);
        // Mesh indices count from the mesh's own first vertex; adding N makes them count from the
        // start of the batch.
        for (std::size_t i = 0; i < idx.size(); ++i) writeAt(indices, I + i, idx[i] + N);
        if (colored && cols) {
            // Too short a colour list is padded with opaque white rather than read past its end.
            for (std::size_t i = 0; i < m; ++i) writeAt(colors, C + i, i < cols->size() ? (*cols)[i] : int32_t(-1));
            colorsPosition += static_cast<int32_t>(m);
        }
        verticesPosition += static_cast<int32_t>(L);
        indicesPosition += static_cast<int32_t>(idx.size());
    }
    // Comes last because both objects are read above and may be reused once put back.
    position->putWeak();
    cameraBounds->putWeak();
}

void PxDrawTrianglesItem::render(PxCamera& camera) {
    // Fewer than three indices make no triangle, so an empty batch costs no draw call.
    if (!PxG::renderTile || get_numTriangles() <= 0) return;
    platform::Graphics& g = camera.canvas->graphics();
    // Smoothing is on when either the camera or the item asks for it. No culling is used below, so
    // quads mirrored by their matrix, whose winding is reversed, are drawn too.
    g.beginBitmapFill(graphics ? graphics->bitmap : nullptr, nullptr, true, camera.antialiasing || antialiasing);
    g.drawTriangles(vertices, &indices, &uvtData, platform::TriangleCulling::NONE);
    g.endFill();
    ++drawCalls;
}

RT_REGISTER_CLASS(PxDrawTrianglesItem)

void PxDrawTrianglesItem::describe(rt::ClassBuilder<PxDrawTrianglesItem>& c) {
    c.name("engine.graphics.tile.PxDrawTrianglesItem").parent<PxDrawBaseItem>();
    c.constructor<>();
    c.field("verticesPosition", &PxDrawTrianglesItem::verticesPosition);
    c.field("indicesPosition", &PxDrawTrianglesItem::indicesPosition);
    c.field("colorsPosition", &PxDrawTrianglesItem::colorsPosition);
}
