#include "engine/graphics/tile/PxDrawQuadsItem.h"

#include "engine/PxCamera.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "engine/math/PxMatrix.h"
#include "platform/display/Graphics.h"
#include "platform/display/ShaderInput.h"
#include "platform/display/ShaderParameter.h"
#include "platform/display/Sprite.h"
#include "platform/geom/ColorTransform.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace {

// A graphic's own shader when the graphic type carries one; null otherwise.
template <class G>
std::shared_ptr<PxGraphicsShader> shaderOf(G& graphic) {
    if constexpr (requires { graphic.shader; }) return graphic.shader;
    else return nullptr;
}

} // namespace

PxDrawQuadsItem::PxDrawQuadsItem() { type = PxDrawItemType::TILES; }

std::size_t PxDrawQuadsItem::quadHighWater = 0;

void PxDrawQuadsItem::reserveQuads(std::size_t quads) {
    // Rounded up as the vectors themselves grow, so a batch a little larger than the largest
    // yet still fits.
    quads = std::bit_ceil(quads);
    rects.reserve(quads * 4);
    transforms.reserve(quads * 6);
    alphas.reserve(quads * VERTICES_PER_QUAD);
    if (colorMultipliers) colorMultipliers->reserve(quads * VERTICES_PER_QUAD * 4);
    if (colorOffsets) colorOffsets->reserve(quads * VERTICES_PER_QUAD * 4);
}

void PxDrawQuadsItem::reset() {
    quadHighWater = std::max(quadHighWater, rects.size() / 4);
    PxDrawBaseItem::reset();
    rects.clear();
    transforms.clear();
    alphas.clear();
    if (colorMultipliers) colorMultipliers->clear();
    if (colorOffsets) colorOffsets->clear();
}

void PxDrawQuadsItem::dispose() {
    PxDrawBaseItem::dispose();
    rects = {};
    transforms = {};
    alphas = {};
    colorMultipliers.reset();
    colorOffsets.reset();
}

namespace {

// Lengthens v by n and returns where the new elements start; the caller writes all n. Growth
// doubles as push_back's does, so in steady frames this is a bound move and plain stores.
[[gnu::always_inline]] inline double* pxDrawQuadsAppend(std::vector<double>& v, std::size_t n) {
    const std::size_t at = v.size();
    v.resize(at + n);
    return v.data() + at;
}

} // namespace

// Flattened: once a batch's storage has grown, a quad is a few stores with no library call.
[[gnu::flatten]] void PxDrawQuadsItem::addQuad(const PxFrame& frame, const PxMatrix& matrix,
                                               const platform::ColorTransform* transform) {
    static_assert(VERTICES_PER_QUAD == 4);
    const PxRect& r = *frame.frame;
    const double alpha = transform ? transform->alphaMultiplier : 1.0;
    // A range append checks the room once and copies the fixed-size block.
    const double rect[4] = {r.x, r.y, r.width, r.height};
    const double place[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty};
    const double quadAlphas[VERTICES_PER_QUAD] = {alpha, alpha, alpha, alpha};
    rects.insert(rects.end(), std::begin(rect), std::end(rect));
    transforms.insert(transforms.end(), std::begin(place), std::end(place));
    alphas.insert(alphas.end(), std::begin(quadAlphas), std::end(quadAlphas));
    if (colored || hasColorOffsets) [[unlikely]] addQuadColors(transform);
}

// Out of line: a tinted batch is rare, and its code would make the plain quad save registers.
[[gnu::noinline]] void PxDrawQuadsItem::addQuadColors(const platform::ColorTransform* transform) {
    if (!colorMultipliers || !colorOffsets) {
        if (!colorMultipliers) colorMultipliers.emplace();
        if (!colorOffsets) colorOffsets.emplace();
        reserveQuads(quadHighWater);
    }
    const double mul[4] = {transform ? transform->redMultiplier : 1.0, transform ? transform->greenMultiplier : 1.0,
                           transform ? transform->blueMultiplier : 1.0, 1.0};
    const double off[4] = {transform ? transform->redOffset : 0.0, transform ? transform->greenOffset : 0.0,
                           transform ? transform->blueOffset : 0.0, transform ? transform->alphaOffset : 0.0};
    double* mp = pxDrawQuadsAppend(*colorMultipliers, VERTICES_PER_QUAD * 4);
    double* op = pxDrawQuadsAppend(*colorOffsets, VERTICES_PER_QUAD * 4);
    for (int i = 0; i < VERTICES_PER_QUAD * 4; ++i) {
        mp[i] = mul[i % 4];
        op[i] = off[i % 4];
    }
}

void PxDrawQuadsItem::setParameterValue(platform::ShaderParameter* parameter, bool value) {
    if (!parameter) return;
    if (!parameter->value) parameter->value.emplace();
    if (parameter->value->empty()) parameter->value->push_back(0.0);
    (*parameter->value)[0] = value ? 1.0 : 0.0;
}

const std::shared_ptr<PxGraphicsShader>& PxDrawQuadsItem::fallbackShader() {
    static const auto s = std::make_shared<PxGraphicsShader>();
    return s;
}

void PxDrawQuadsItem::render(PxCamera& camera) {
    if (rects.empty()) return;
    std::shared_ptr<PxGraphicsShader> use = shader;
    if (!use && graphics) use = shaderOf(*graphics);
    if (!use) use = fallbackShader();
    use->bindParameters();

    if (use->bitmap) {
        use->bitmap->input = graphics ? graphics->bitmap : nullptr;
        use->bitmap->filter = (camera.antialiasing || antialiasing) ? platform::TextureFilter::LINEAR
                                                                     : platform::TextureFilter::NEAREST;
    }
    // Copy-assignment into an engaged value reuses its storage, so steady frames do not allocate.
    if (use->alpha) use->alpha->value = alphas;
    const bool colorPath = colored || hasColorOffsets;
    if (colorPath) {
        if (use->colorMultiplier && colorMultipliers) use->colorMultiplier->value = *colorMultipliers;
        if (use->colorOffset && colorOffsets) use->colorOffset->value = *colorOffsets;
    }
    setParameterValue(use->hasTransform, true);
    setParameterValue(use->hasColorTransform, colorPath);

    platform::Graphics& g = camera.canvas->graphics();
    g.overrideBlendMode(blend);
    g.beginShaderFill(use, nullptr);
    g.drawQuads(rects, nullptr, &transforms);
    ++drawCalls;
}

RT_REGISTER_CLASS(PxDrawQuadsItem)

void PxDrawQuadsItem::describe(rt::ClassBuilder<PxDrawQuadsItem>& c) {
    c.name("engine.graphics.tile.PxDrawQuadsItem").parent<PxDrawBaseItem>();
    c.constructor<>();
    c.constant("VERTICES_PER_QUAD", rt::Dynamic(VERTICES_PER_QUAD));
}
