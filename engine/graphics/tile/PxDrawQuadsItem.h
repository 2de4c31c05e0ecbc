#pragma once
// A batch of rectangles cut from one graphic, each placed by its own affine transform and drawn
// through the sprite shader: per quad its source rectangle, transform, alpha and colour.

#include "engine/graphics/tile/PxDrawBaseItem.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace platform { class ShaderParameter; }
class PxGraphicsShader;

class PxDrawQuadsItem : public PxDrawBaseItem {
    RT_CLASS(PxDrawQuadsItem)

public:
    static constexpr int32_t VERTICES_PER_QUAD = 4;

    PxDrawQuadsItem();
    ~PxDrawQuadsItem() override = default;

    void reset() override;
    void dispose() override;
    void render(PxCamera& camera) override;
    void addQuad(const PxFrame& frame, const PxMatrix& matrix, const platform::ColorTransform* transform) override;

    // Items are pooled across cameras and taken in no fixed order, so every item is given room
    // for the largest batch seen so far: one that grows does so once, not again for each item.
    static std::size_t quadHighWater;
    void reserveQuads(std::size_t quads);

    // Gives the parameter a value of at least one element and sets its first to the flag.
    static void setParameterValue(platform::ShaderParameter* parameter, bool value);
    // Shared stand-in for graphics that carry no shader of their own.
    static const std::shared_ptr<PxGraphicsShader>& fallbackShader();

    // Null: the graphic's own shader.
    std::shared_ptr<PxGraphicsShader> shader;
    std::vector<double> rects;
    std::vector<double> transforms;
    std::vector<double> alphas;
    // Made on the first quad that carries colour; kept (emptied) across resets.
    std::optional<std::vector<double>> colorMultipliers;
    std::optional<std::vector<double>> colorOffsets;

private:
    // The per-vertex multipliers and offsets of the quad just added.
    void addQuadColors(const platform::ColorTransform* transform);
};

using PxDrawQuadsItemPtr = std::shared_ptr<PxDrawQuadsItem>;
