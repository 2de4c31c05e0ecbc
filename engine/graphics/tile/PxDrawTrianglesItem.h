#pragma once
// A batch of free triangle meshes of one graphic, in camera coordinates, drawn as a bitmap fill.
// Geometry is written at running positions so the vectors keep their storage between frames.

#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"

#include <vector>

class PxDrawTrianglesItem : public PxDrawBaseItem {
    RT_CLASS(PxDrawTrianglesItem)

public:
    // Default draw position (0, 0) and default camera bounds of addTriangles.
    static const PxPointPtr& point();
    static const PxRectPtr& rect();
    // Grows bounds to include (x, y); returns bounds.
    static PxRect& inflateBounds(PxRect& bounds, double x, double y);

    PxDrawTrianglesItem();
    ~PxDrawTrianglesItem() override = default;

    void reset() override;
    void dispose() override;
    void render(PxCamera& camera) override;
    void addQuad(const PxFrame& frame, const PxMatrix& matrix, const platform::ColorTransform* transform) override;
    // vertices relative to position; colours must cover every vertex when the item is coloured.
    // Geometry that does not overlap cameraBounds is dropped. Weak position/bounds are put back.
    void addTriangles(const std::vector<double>& vertices, const std::vector<int>& indices,
                      const std::vector<double>& uvtData, const std::vector<int32_t>* colors = nullptr,
                      PxPointPtr position = nullptr, PxRectPtr cameraBounds = nullptr);
    int32_t get_numVertices() const override { return static_cast<int32_t>(vertices.size() / 2); }
    int32_t get_numTriangles() const override { return static_cast<int32_t>(indices.size() / 3); }

    std::vector<double> vertices;
    std::vector<int> indices;
    std::vector<double> uvtData;
    std::vector<int32_t> colors;
    int32_t verticesPosition = 0;
    int32_t indicesPosition = 0;
    int32_t colorsPosition = 0;
    PxRectPtr bounds;
};

using PxDrawTrianglesItemPtr = std::shared_ptr<PxDrawTrianglesItem>;
