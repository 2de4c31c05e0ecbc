// What Graphics::drawQuads captures for the renderer: each picked rectangle's four corners
// under its transform with texture coordinates over the fill, the bounds, and for a shader that
// draws plainly the alpha of every vertex drawn.
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsShader.h"
#include "platform/display/ShaderInput.h"
#include "platform/display/ShaderParameter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// A shader that draws plainly with a per-vertex "alpha" attribute.
class QuadBatchAlphaShader : public GraphicsShader {
public:
    QuadBatchAlphaShader()
        : GraphicsShader("#pragma header\nattribute float alpha;\nvoid main(void) {\n#pragma body\n}\n", "") {}
    const PlainForm* plainForm() const override {
        static const PlainForm form{"alpha", {}, false};
        return &form;
    }
};

const QuadBatch* onlyBatch(const Graphics& g) {
    const QuadBatch* found = nullptr;
    for (const auto& c : g.commands())
        if (c.op == GraphicsOp::DrawQuads && c.payload) {
            EXPECT_EQ(found, nullptr) << "one batch expected";
            found = static_cast<const QuadBatch*>(c.payload.get());
        }
    return found;
}

// Corner k of rectangle (x, y, w, h) placed by (a, b, c, d, tx, ty) on a texture tw x th.
std::vector<float> corners(const double* r, const double* t, double tw, double th) {
    std::vector<float> out;
    const double cx[4] = {0, r[2], 0, r[2]}, cy[4] = {0, 0, r[3], r[3]};
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<float>(t[0] * cx[k] + t[2] * cy[k] + t[4]));
        out.push_back(static_cast<float>(t[1] * cx[k] + t[3] * cy[k] + t[5]));
        out.push_back(static_cast<float>((r[0] + cx[k]) / tw));
        out.push_back(static_cast<float>((r[1] + cy[k]) / th));
    }
    return out;
}

void expectVertices(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " at " << i;
}

} // namespace

TEST(QuadBatchTest, CornersTextureCoordinatesAndBounds) {
    auto tex = BitmapData::create(8, 4, true, 0xFFFFFFFF);
    const std::vector<double> rects{0, 0, 4, 4, 4, 1, 4, 2};
    const double turned[6] = {0, 1, -1, 0, 20, 5};  // a quarter turn, then moved
    const double scaled[6] = {2, 0, 0, 3, -6, 7};
    const double none[6] = {1, 0, 0, 1, 0, 0};
    const double movedOnly[6] = {1, 0, 0, 1, 9, -2};
    struct Case {
        const char* what;
        std::vector<int> indices;  // empty: none given
        std::vector<double> transforms;
        std::vector<std::pair<int, const double*>> drawn;  // rectangle and its placement, in order
    };
    const std::vector<Case> cases = {
        {"full transforms", {}, {0, 1, -1, 0, 20, 5, 2, 0, 0, 3, -6, 7}, {{0, turned}, {1, scaled}}},
        {"no transforms", {}, {}, {{0, none}, {1, none}}},
        {"translations only", {}, {9, -2, 9, -2}, {{0, movedOnly}, {1, movedOnly}}},
        // Transforms go with the position in the index list; bad indices draw nothing.
        {"indices, bad ones skipped", {1, -1, 0, 7}, {0, 1, -1, 0, 20, 5, 1, 0, 0, 1, 0, 0, 2, 0, 0, 3, -6, 7, 1, 0, 0, 1, 0, 0},
         {{1, turned}, {0, scaled}}},
    };
    for (const auto& k : cases) {
        Graphics g;
        g.beginBitmapFill(tex);
        g.drawQuads(rects, k.indices.empty() ? nullptr : &k.indices, k.transforms.empty() ? nullptr : &k.transforms);
        const QuadBatch* q = onlyBatch(g);
        ASSERT_NE(q, nullptr) << k.what;
        EXPECT_EQ(q->quads, static_cast<int>(k.drawn.size())) << k.what;
        std::vector<float> want;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const auto& [r, t] : k.drawn) {
            const auto c = corners(rects.data() + r * 4, t, 8, 4);
            want.insert(want.end(), c.begin(), c.end());
            for (int i = 0; i < 4; ++i) {
                x0 = std::min<double>(x0, c[i * 4]);
                x1 = std::max<double>(x1, c[i * 4]);
                y0 = std::min<double>(y0, c[i * 4 + 1]);
                y1 = std::max<double>(y1, c[i * 4 + 1]);
            }
        }
        expectVertices(q->vertices, want, k.what);
        EXPECT_NEAR(q->bounds[0], x0, 1e-5) << k.what;
        EXPECT_NEAR(q->bounds[1], y0, 1e-5) << k.what;
        EXPECT_NEAR(q->bounds[2], x1, 1e-5) << k.what;
        EXPECT_NEAR(q->bounds[3], y1, 1e-5) << k.what;
        EXPECT_TRUE(q->alphas.empty()) << k.what;
    }
}

TEST(QuadBatchTest, AlphaOfEveryVertexDrawn) {
    auto tex = BitmapData::create(4, 4, true, 0xFFFFFFFF);
    const std::vector<double> rects{0, 0, 4, 4, 0, 0, 2, 2, 2, 2, 2, 2};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<std::vector<double>> alpha;
        std::vector<int> indices;
        std::vector<float> want;
        bool same;
    };
    const std::vector<Case> cases = {
        {"per vertex", std::vector<double>{1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 0.25}, {},
         {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1, 0.25f}, false},
        {"one value for all", std::vector<double>(12, 0.75), {}, std::vector<float>(12, 0.75f), true},
        {"short array: the first value past its end", std::vector<double>{0.5, 0.25}, {},
         {0.5f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, false},
        {"no value: zero", std::nullopt, {}, std::vector<float>(12, 0.0f), true},
        // Vertex k of the batch takes value k, whichever rectangles were picked or skipped.
        {"by vertex drawn, not by rectangle", std::vector<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.2, 0.2}, {2, 9, 0},
         {0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f}, false},
        {"NaN never counts as one alpha", std::vector<double>(12, nan), {}, {}, false},
    };
    for (const auto& k : cases) {
        auto shader = std::make_shared<QuadBatchAlphaShader>();
        shader->input("bitmap")->input = tex;
        shader->parameter("alpha")->value = k.alpha;
        Graphics g;
        g.beginShaderFill(shader);
        g.drawQuads(rects, k.indices.empty() ? nullptr : &k.indices);
        const QuadBatch* q = onlyBatch(g);
        ASSERT_NE(q, nullptr) << k.what;
        EXPECT_TRUE(q->plain) << k.what;
        EXPECT_EQ(q->sameAlpha, k.same) << k.what;
        if (k.want.empty()) {
            ASSERT_EQ(q->alphas.size(), 12u) << k.what;
            for (float a : q->alphas) EXPECT_TRUE(std::isnan(a)) << k.what;
            continue;
        }
        EXPECT_EQ(q->alphas, k.want) << k.what;
    }
    // A batch long enough to be compared in several blocks: one differing vertex, in any block
    // and any place within its group of four, makes the batch one of several alphas.
    for (const std::size_t odd : {std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{302}, std::size_t{399}}) {
        std::vector<double> manyRects;
        for (int i = 0; i < 100; ++i) manyRects.insert(manyRects.end(), {0, 0, 4, 4});
        std::vector<double> alphas(400, 0.5);
        alphas[odd] = 0.25;
        auto shader = std::make_shared<QuadBatchAlphaShader>();
        shader->input("bitmap")->input = tex;
        shader->parameter("alpha")->value = alphas;
        Graphics g;
        g.beginShaderFill(shader);
        g.drawQuads(manyRects);
        const QuadBatch* q = onlyBatch(g);
        ASSERT_NE(q, nullptr) << odd;
        EXPECT_FALSE(q->sameAlpha) << odd;
        EXPECT_EQ(q->alphas[odd], 0.25f) << odd;
        shader->parameter("alpha")->value = std::vector<double>(400, 0.5);
        Graphics same;
        same.beginShaderFill(shader);
        same.drawQuads(manyRects);
        ASSERT_NE(onlyBatch(same), nullptr);
        EXPECT_TRUE(onlyBatch(same)->sameAlpha);
    }
}

TEST(QuadBatchTest, ABatchRefilledSmallerKeepsItsStorageAndOnlyItsNewQuads) {
    auto tex = BitmapData::create(4, 4, true, 0xFFFFFFFF);
    Graphics g;
    const std::vector<double> many{0, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4};
    g.beginBitmapFill(tex);
    g.drawQuads(many);
    const QuadBatch* first = onlyBatch(g);
    ASSERT_NE(first, nullptr);
    const float* storage = first->vertices.data();
    g.clear();
    const std::vector<double> one{0, 0, 2, 2};
    const std::vector<double> moved{1, 0, 0, 1, 30, 40};
    g.beginBitmapFill(tex);
    g.drawQuads(one, nullptr, &moved);
    const QuadBatch* again = onlyBatch(g);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->vertices.data(), storage);
    EXPECT_EQ(again->quads, 1);
    expectVertices(again->vertices, {30, 40, 0, 0, 32, 40, 0.5f, 0, 30, 42, 0, 0.5f, 32, 42, 0.5f, 0.5f}, "refilled");
    Rectangle b;
    ASSERT_TRUE(g.bounds(b));
    EXPECT_EQ(b, Rectangle(30, 40, 2, 2));
}

// Every rectangle once with its own transform takes a loop of its own; it must capture what the
// picked-rectangle loop captures for the same quads, bit for bit, bounds included.
TEST(QuadBatchTest, AllRectanglesInOrderCaptureAsPickedOnes) {
    auto tex = BitmapData::create(24, 10, true, 0xFFFFFFFF);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> rects{0, 0, 4, 4, 4.5, 1, -3, 2.25, 8, 2, 0, 0, 1, 1, 7, 9, 3, 3, 1e-3, 6};
    const std::vector<double> transforms{0.7071, 0.7071, -0.7071, 0.7071, 20.25, 5.5,   // turned
                                         -1, 0, 0, 1, -0.0, 0.0,                          // mirrored, signed zeros
                                         2, 0, 0, -3, 1e12, -1e12,                        // far away, of no size
                                         1, 0, 0, 1, 3, 3,                                // equal corners
                                         nan, 0, 0, 1, 4, nan};                           // NaN in the transform
    std::vector<int> picked{0, 1, 2, 3, 4};
    const QuadBatch* got[2] = {};
    Graphics g[2];
    for (int k = 0; k < 2; ++k) {
        g[k].beginBitmapFill(tex, nullptr, false, false);
        g[k].drawQuads(rects, k ? &picked : nullptr, &transforms);
        got[k] = onlyBatch(g[k]);
        ASSERT_NE(got[k], nullptr);
    }
    ASSERT_EQ(got[0]->quads, 5);
    ASSERT_EQ(got[1]->quads, 5);
    ASSERT_EQ(got[0]->vertices.size(), got[1]->vertices.size());
    for (std::size_t i = 0; i < got[0]->vertices.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(got[0]->vertices[i]), std::bit_cast<uint32_t>(got[1]->vertices[i]))
            << "vertex value " << i;
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(std::bit_cast<uint64_t>(got[0]->bounds[b]), std::bit_cast<uint64_t>(got[1]->bounds[b])) << b;
    // And what they capture is right: the first quad's far corner, the texture coordinates.
    EXPECT_FLOAT_EQ(got[0]->vertices[12], static_cast<float>(0.7071 * 4 + -0.7071 * 4 + 20.25));
    EXPECT_FLOAT_EQ(got[0]->vertices[14], 4.0f / 24);
    EXPECT_EQ(got[0]->bounds[0], 0);  // the mirrored quad's left edge
    EXPECT_EQ(got[0]->bounds[2], 1e12);  // the far quad, of no size: all its corners in one place
}
