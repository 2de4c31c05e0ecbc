// Quad batches whose shader draws plainly go through the renderer's lean program; these frames
// must match the full shader's pixel for pixel (within rounding) and keep painter's order.
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/GraphicsShader.h"
#include "platform/display/ShaderInput.h"
#include "platform/display/ShaderParameter.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"
#include "platform/geom/ColorTransform.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

class QuadPathTest : public testsupport::WindowSuite<QuadPathTest> {
protected:
    void SetUp() override { clearStage(); }
    void TearDown() override { window_->renderer().setScanlinePath(true); }
    static Stage& stage() { return window_->stage(); }
};

// Straight-alpha texels of every shade, transparent down the first column.
BitmapDataPtr patterned() {
    auto bd = BitmapData::create(16, 16, true, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bd->setPixel32(x, y, uint32_t(x * 17) << 24 | uint32_t(255 - y * 16) << 16 | uint32_t(x * 16) << 8 | 0x40u);
    return bd;
}

// The engine's shader, or a copy whose sources differ only in a trailing newline and so never
// count as plain.
std::shared_ptr<PxGraphicsShader> engineShader(bool twin) {
    if (!twin) return std::make_shared<PxGraphicsShader>();
    return std::make_shared<PxGraphicsShader>(PxGraphicsShader::engineVertexSource() + "\n",
                                              PxGraphicsShader::engineFragmentSource() + "\n");
}

void bindEngine(PxGraphicsShader& s, const BitmapDataPtr& tex, bool smooth, std::vector<double> alphas,
                const ColorTransform* colour = nullptr) {
    s.bitmap->input = tex;
    s.bitmap->filter = smooth ? TextureFilter::LINEAR : TextureFilter::NEAREST;
    s.alpha->value = std::move(alphas);
    s.hasTransform->value = std::vector<double>{1};
    s.hasColorTransform->value = std::vector<double>{colour ? 1.0 : 0.0};
    if (colour) {
        const std::size_t n = s.alpha->value->size();
        std::vector<double> mul, off;
        for (std::size_t i = 0; i < n; ++i) {
            mul.insert(mul.end(), {colour->redMultiplier, colour->greenMultiplier, colour->blueMultiplier, 1.0});
            off.insert(off.end(), {colour->redOffset, colour->greenOffset, colour->blueOffset, colour->alphaOffset});
        }
        s.colorMultiplier->value = mul;
        s.colorOffset->value = off;
    }
}

// Rotated, scaled and flipped placements of the whole texture.
const std::vector<double> kRects{0, 0, 16, 16, 4, 2, 10, 12};
const std::vector<double> kTransforms{
    3, 1, -1, 3, 30, 4,     //
    -2, 0, 0, 2.5, 150, 10, //
    1.5, -1.5, 1.5, 1.5, 60, 70,
};
const std::vector<int> kPick{0, 1, 0};

int differing(const BitmapData& a, const BitmapData& b, uint32_t& worstGot, uint32_t& worstWant) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!testsupport::pixelNear(a.getPixel32(x, y), b.getPixel32(x, y), 1)) {
                worstGot = a.getPixel32(x, y);
                worstWant = b.getPixel32(x, y);
                ++n;
            }
    return n;
}

} // namespace

TEST_F(QuadPathTest, PlainBatchesMatchTheFullShader) {
    // The full shader draws on the rasteriser's ordinary path: the plain one too, so they compare
    // to a level (the scanline path has its own test below).
    window_->renderer().setScanlinePath(false);
    // Per vertex: uneven within quads so interpolation shows, or one value per batch.
    const std::vector<double> uneven{1, 0.5, 0.25, 0.75, 0.9, 0.9, 0.9, 0.9, 0.3, 1, 1, 0.3};
    const std::vector<double> even(12, 0.8);
    std::vector<double> stepped(12, 1.0);
    for (int i = 4; i < 12; ++i) stepped[i] = 0.5;
    struct Case {
        const char* what;
        bool engine;  // the engine's shader, else a bitmap fill with the platform's default
        bool smooth;
        double spriteAlpha;
        bool spriteColour;
        const std::vector<double>* alphas;
        int plainCalls;  // plain batches of one texture share a program and a draw call, whatever their alphas
    };
    const Case cases[] = {
        {"engine, nearest", true, false, 1.0, false, &uneven, 1},
        {"engine, smooth, translucent sprite", true, true, 0.6, false, &uneven, 1},
        {"engine ignores the sprite's colour transform", true, false, 1.0, true, &uneven, 1},
        {"engine, one alpha", true, true, 0.6, false, &even, 1},
        {"engine, a new alpha per batch", true, false, 1.0, false, &stepped, 1},
        {"platform default, nearest", false, false, 1.0, false, nullptr, 1},
        {"platform default, smooth, translucent sprite", false, true, 0.7, false, nullptr, 1},
        {"platform default with a colour transform", false, false, 1.0, true, nullptr, 1},
    };
    const auto tex = patterned();
    for (const auto& c : cases) {
        std::shared_ptr<BitmapData> frames[2];
        int calls[2] = {0, 0};
        for (int twin = 0; twin < 2; ++twin) {
            clearStage();
            auto s = Sprite::create();
            s->setAlpha(c.spriteAlpha);
            if (c.spriteColour) s->setColorTransform(ColorTransform(0.5, 1, 0.25, 1, 40, 0, 0, 0));
            auto& g = s->graphics();
            // Two batches of one texture through two shader objects.
            for (int half = 0; half < 2; ++half) {
                const std::vector<double> t(kTransforms.begin() + half * 6, kTransforms.begin() + half * 6 + 6 + (half ? 6 : 0));
                const std::vector<int> pick(kPick.begin() + half, kPick.begin() + (half ? 3 : 1));
                if (c.engine) {
                    auto sh = engineShader(twin == 1);
                    std::vector<double> a(c.alphas->begin() + half * 4, c.alphas->begin() + (half ? 12 : 4));
                    bindEngine(*sh, tex, c.smooth, a);
                    g.beginShaderFill(sh);
                } else if (twin == 0) {
                    g.beginBitmapFill(tex, nullptr, false, c.smooth);
                } else {
                    auto sh = std::make_shared<GraphicsShader>(GraphicsShader::defaultVertexSource() + "\n",
                                                               GraphicsShader::defaultFragmentSource() + "\n");
                    sh->input("bitmap")->input = tex;
                    sh->input("bitmap")->filter = c.smooth ? TextureFilter::LINEAR : TextureFilter::NEAREST;
                    g.beginShaderFill(sh);
                }
                g.drawQuads(kRects, &pick, &t);
            }
            stage().addChild(s);
            frames[twin] = window_->captureFrame();
            calls[twin] = window_->lastDrawCalls();
        }
        uint32_t got = 0, want = 0;
        EXPECT_EQ(differing(*frames[0], *frames[1], got, want), 0)
            << c.what << ": e.g. " << std::hex << got << " vs " << want;
        EXPECT_GT(testsupport::paintedPixels(*frames[0]), 1500) << c.what;
        // Batches merge on either path: separate shader objects of one source with equal uniform
        // values share a program and a draw call (alpha is per vertex on the full path).
        EXPECT_EQ(calls[0], c.plainCalls) << c.what;
        EXPECT_EQ(calls[1], 1) << c.what;
    }
}

TEST_F(QuadPathTest, PlainAndColouredBatchesKeepPaintersOrder) {
    auto tex = BitmapData::create(4, 4, true, 0xFFFF0000);
    auto s = Sprite::create();
    auto& g = s->graphics();
    const ColorTransform toGreen(0, 1, 1, 1, 0, 255, 0, 0);
    // Three overlapping 20 px squares: plain, coloured, plain.
    for (int i = 0; i < 3; ++i) {
        auto sh = std::make_shared<PxGraphicsShader>();
        bindEngine(*sh, tex, false, std::vector<double>(4, i == 2 ? 0.5 : 1.0), i == 1 ? &toGreen : nullptr);
        g.beginShaderFill(sh);
        const std::vector<double> t{5, 0, 0, 5, 10.0 * i, 10};
        g.drawQuads({0, 0, 4, 4}, nullptr, &t);
    }
    stage().addChild(s);
    auto f = window_->captureFrame();
    struct Probe { int x; uint32_t want; const char* what; };
    const Probe probes[] = {
        {5, 0xFFFF0000, "first, plain"},
        {15, 0xFF00FF00, "second, coloured over the first"},
        {25, 0xFF807F00, "third, half alpha over the second"},
        {35, 0xFF800000, "third over the background"},
        {45, 0xFF000000, "background"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(p.x, 20), p.want, 2)) << p.what;
    EXPECT_EQ(window_->lastDrawCalls(), 3);
}

TEST_F(QuadPathTest, LargeBatchesAndMeshesAmongQuads) {
    auto tex = BitmapData::create(2, 2, true, 0xFFFFFFFF);
    tex->setPixel32(1, 1, 0xFF0000FF);
    // Past any first guess at the quad index buffer's size: every quad must still show.
    auto many = Sprite::create();
    {
        auto& g = many->graphics();
        g.beginBitmapFill(tex, nullptr, false, false);
        std::vector<double> t;
        const int n = 80 * 40;
        for (int i = 0; i < n; ++i) t.insert(t.end(), {double(i % 80 * 2), double(i / 80 * 2)});
        std::vector<int> pick(n, 0);
        g.drawQuads({0, 0, 2, 2}, &pick, &t);
    }
    // A tinted sprite: quads, a mesh, quads again, all of one texture in one draw call.
    auto mixed = Sprite::create();
    mixed->setY(80);
    mixed->setColorTransform(ColorTransform(1, 0.5, 1, 1));
    {
        auto& g = mixed->graphics();
        g.beginBitmapFill(tex, nullptr, false, false);
        const std::vector<double> a{10, 0, 0, 10, 0, 0}, b{10, 0, 0, 10, 100, 0};
        g.drawQuads({0, 0, 1, 1}, nullptr, &a);
        const std::vector<int> idx{0, 1, 2, 2, 1, 3};
        const std::vector<double> uv{0.75, 0.75, 1, 0.75, 0.75, 1, 1, 1};
        g.drawTriangles({40, 0, 70, 0, 40, 30, 70, 30}, &idx, &uv);
        g.drawQuads({0, 0, 1, 1}, nullptr, &b);
    }
    stage().addChild(many);
    stage().addChild(mixed);
    auto f = window_->captureFrame();
    struct Probe { int x, y; uint32_t want; const char* what; };
    const Probe probes[] = {
        {0, 0, 0xFFFFFFFF, "first quad"},
        {1, 1, 0xFF0000FF, "first quad's blue texel"},
        {158, 78, 0xFFFFFFFF, "last quad"},
        {159, 79, 0xFF0000FF, "last quad's blue texel"},
        {5, 85, 0xFFFF80FF, "tinted quad before the mesh"},
        {55, 95, 0xFF0000FF, "mesh"},
        {105, 85, 0xFFFF80FF, "tinted quad after the mesh"},
        {80, 95, 0xFF000000, "background"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(p.x, p.y), p.want, 2)) << p.what;
    EXPECT_EQ(window_->lastDrawCalls(), 2);
}

TEST_F(QuadPathTest, OpaqueRectanglesReplaceExactlyTheirPixelsInOrder) {
    auto tex = BitmapData::create(2, 2, true, 0xFF0000FF);
    auto s = Sprite::create();
    s->setColorTransform(ColorTransform(1, 0.5, 1, 1, 0, 0, 64, 0));
    auto& g = s->graphics();
    const std::vector<double> under{10, 0, 0, 10, 0, 0}, over{10, 0, 0, 10, 25, 5};
    g.beginBitmapFill(tex, nullptr, false, false);
    g.drawQuads({0, 0, 2, 2}, nullptr, &under);  // still batched when the rectangle comes
    g.beginFill(0xFF8000);
    g.drawRect(10, 0, 20, 20);
    g.beginBitmapFill(tex, nullptr, false, false);
    g.drawQuads({0, 0, 2, 2}, nullptr, &over);
    g.beginFill(0x00FF00);
    g.drawRect(50.5, 0, 10, 10);  // half-pixel edges: shaded as before
    g.endFill();
    // Under a rotated clip whose content is turned back upright: the stencil still limits it.
    auto pivot = Sprite::create();
    pivot->setX(120);
    pivot->setY(40);
    pivot->setRotation(45);
    auto holder = Sprite::create();
    holder->setScrollRect(Rectangle(0, 0, 20, 20));
    auto upright = Sprite::create();
    upright->setRotation(-45);
    upright->graphics().beginFill(0xFFFFFF);
    upright->graphics().drawRect(-40, -40, 80, 80);
    holder->addChild(upright);
    pivot->addChild(holder);
    stage().addChild(s);
    stage().addChild(pivot);
    auto f = window_->captureFrame();
    struct Probe { int x, y; uint32_t want; const char* what; };
    const Probe probes[] = {
        {5, 5, 0xFF0000FF, "quad left of the rectangle"},
        {10, 5, 0xFFFF4040, "rectangle's first column, over the earlier quad"},
        {29, 2, 0xFFFF4040, "rectangle's last column"},
        {12, 19, 0xFFFF4040, "rectangle's last row"},
        {30, 2, 0xFF000000, "right of the rectangle"},
        {27, 10, 0xFF0000FF, "later quad over the rectangle"},
        {15, 20, 0xFF000000, "below the rectangle"},
        {55, 5, 0xFF008040, "half-pixel rectangle"},
        {120, 45, 0xFFFFFFFF, "inside the turned clip"},
        {105, 40, 0xFF000000, "outside the turned clip"},
        {135, 40, 0xFF000000, "outside the turned clip, other side"},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(p.x, p.y), p.want, 2)) << p.what;
}

TEST_F(QuadPathTest, QuadsOverClearRegionsDrawOnlyWhatShowsWithTheSamePixels) {
    // Mostly clear, as a stage's curtains are: ink in a few places, some of it at cell edges
    // (filtering reads across them) and half transparent. The border stays clear, so drawing it
    // repeated (never cut) samples exactly what clamped drawing does.
    auto tex = BitmapData::create(640, 600, true, 0);
    const auto ink = [&](int x0, int y0, int w, int h, uint32_t argb) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) tex->setPixel32(x, y, argb ^ uint32_t((x * 7 + y * 3) & 0x3F));
    };
    ink(8, 8, 624, 40, 0xFFC02030);     // a band along the top
    ink(31, 64, 90, 500, 0xFF30A040);   // left side, starting one texel before a cell edge
    ink(520, 96, 33, 470, 0x80FFFFFF);  // right side, half transparent, ending one texel past a cell edge
    ink(320, 320, 1, 1, 0xFF0000FF);    // a single texel in the middle of the clear region
    // An opaque block on cell edges, clear around it: inside, parts draw without blending; a sample
    // at its rim reads the clear texels beyond and must still blend.
    ink(192, 128, 96, 160, 0xFF2040F0);
    struct Case {
        const char* what;
        std::vector<double> transform;
        bool smooth;  // nearest sampling is never cut
        double alpha = 1;  // a translucent sprite blends everywhere
    };
    const Case cases[] = {
        {"scaled down, fractional offset, smooth", {0.37, 0, 0, 0.31, 3.25, 1.5}, true},
        {"flipped across, smooth", {-0.3, 0, 0, 0.32, 200.5, 2}, true},
        {"rotated, smooth", {0.2, 0.12, -0.12, 0.2, 80, 10}, true},
        {"scaled up, smooth", {1.7, 0, 0, 1.45, -300.5, -150.25}, true},
        {"nearest", {0.37, 0, 0, 0.31, 3.25, 1.5}, false},
        {"translucent, smooth", {0.37, 0, 0, 0.31, 3.25, 1.5}, true, 0.6},
    };
    // Repeat-wrapped quads stay off the rasteriser's scanline path: so do the cut ones here, for
    // an exact comparison.
    window_->renderer().setScanlinePath(false);
    for (const auto& c : cases) {
        std::shared_ptr<BitmapData> frames[2];
        int cut[2] = {0, 0}, solid[2] = {0, 0};
        for (int repeat = 0; repeat < 2; ++repeat) {
            clearStage().setColor(0x204060);
            auto s = Sprite::create();
            s->setAlpha(c.alpha);
            s->graphics().beginBitmapFill(tex, nullptr, repeat == 1, c.smooth);
            s->graphics().drawQuads({0, 0, 640, 600}, nullptr, &c.transform);
            stage().addChild(s);
            frames[repeat] = window_->captureFrame();
            cut[repeat] = window_->renderer().lastFrame().quadsCut;
            solid[repeat] = window_->renderer().lastFrame().solidParts;
        }
        uint32_t got = 0, want = 0;
        int inked = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) inked += frames[0]->getPixel32(x, y) != 0xFF204060u;
        EXPECT_EQ(differing(*frames[0], *frames[1], got, want), 0)
            << c.what << ": e.g. " << std::hex << got << " vs " << want;
        EXPECT_EQ(cut[0], c.smooth ? 1 : 0) << c.what << ": the clamped quad is drawn in parts";
        EXPECT_EQ(cut[1], 0) << c.what;
        EXPECT_EQ(solid[0] > 0, c.smooth && c.alpha == 1) << c.what << ": opaque parts go unblended at full alpha";
        EXPECT_EQ(solid[1], 0) << c.what;
        EXPECT_GT(inked, 1500) << c.what;
    }
}

TEST_F(QuadPathTest, AnOpaqueRectanglePastTheTargetsEdgesIsAClear) {
    // A camera's backdrop under a zoom: a little wider than the screen, its outer edges between
    // pixels; its top and bottom on whole rows.
    auto s = Sprite::create();
    s->graphics().beginFill(0x3366CC);
    s->graphics().drawRect(-2.4, 30, 160 + 5.1, 50);
    s->graphics().endFill();
    stage().addChild(s);
    auto f = window_->captureFrame();
    EXPECT_EQ(drawCalls(), 0) << "cleared, not shaded";
    for (int x : {0, 80, 159}) {
        EXPECT_EQ(f->getPixel32(x, 29), 0xFF000000u) << x;
        EXPECT_EQ(f->getPixel32(x, 30), 0xFF3366CCu) << x;
        EXPECT_EQ(f->getPixel32(x, 79), 0xFF3366CCu) << x;
        EXPECT_EQ(f->getPixel32(x, 80), 0xFF000000u) << x;
    }
}

TEST_F(QuadPathTest, TheScanlinePathDrawsWhatTheOrdinaryPathDraws) {
    // Upright quads of every kind the renderer sends: one alpha (the flat program, which may take
    // a software rasteriser's scanline path), an alpha per vertex (even across the quad, as that
    // path wants), a colour transform, and a mesh; smooth and nearest (at whole scales, so no
    // pixel centre falls on a texel edge).
    auto tex = patterned();
    const ColorTransform tint(0.5, 1, 0.25, 1, 40, 0, 0, 0);
    struct Part { bool smooth; double alpha; bool perVertex; bool colour; bool mesh = false; };
    const Part parts[] = {
        {true, 1.0, false, false}, {false, 1.0, false, false}, {true, 0.6, false, false},
        {true, 1.0, true, false},  {false, 1.0, true, false},  {true, 1.0, false, true},
        {true, 1.0, false, false, true}, {false, 0.5, false, false, true},
    };
    std::shared_ptr<BitmapData> frames[2];
    for (int on = 0; on < 2; ++on) {
        window_->renderer().setScanlinePath(on == 1);
        clearStage().setColor(0x204060);
        int i = 0;
        for (const Part& p : parts) {
            auto s = Sprite::create();
            s->setAlpha(p.alpha);
            if (p.colour) s->setColorTransform(tint);
            const double k = p.smooth ? 1.75 : 2.0, x = 4.0 + 38 * (i % 4), y = 4.0 + 40 * (i / 4);
            if (p.mesh) {
                const std::vector<int> indices{0, 1, 2, 1, 3, 2};
                const std::vector<double> uvs{0, 0, 1, 0, 0, 1, 1, 1};
                s->graphics().beginBitmapFill(tex, nullptr, false, p.smooth);
                s->graphics().drawTriangles({x, y, x + 16 * k, y, x, y + 16 * k, x + 16 * k, y + 16 * k}, &indices, &uvs);
                s->graphics().endFill();
            } else {
                auto sh = std::make_shared<PxGraphicsShader>();
                bindEngine(*sh, tex, p.smooth,
                           p.perVertex ? std::vector<double>{1, 0.5, 0.75, 0.25} : std::vector<double>(4, 1.0),
                           p.colour ? &tint : nullptr);
                s->graphics().beginShaderFill(sh);
                const std::vector<double> t{k, 0, 0, k, x, y};
                s->graphics().drawQuads({0, 0, 16, 16}, nullptr, &t);
            }
            stage().addChild(s);
            ++i;
        }
        // One batch of overlapping quads, each of its own alpha: a draw per alpha on the scanline
        // path, in the batch's order.
        auto runs = Sprite::create();
        auto sh = std::make_shared<PxGraphicsShader>();
        bindEngine(*sh, tex, true, {1, 1, 1, 1, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.8, 0.8, 0.8, 0.8});
        runs->graphics().beginShaderFill(sh);
        const std::vector<double> at{1.75, 0, 0, 1.75, 10, 86, 1.75, 0, 0, 1.75, 22, 92, 1.75, 0, 0, 1.75, 34, 86, 1.75, 0, 0, 1.75, 46, 90};
        const std::vector<int> four(4, 0);
        runs->graphics().drawQuads({0, 0, 16, 16}, &four, &at);
        stage().addChild(runs);
        frames[on] = window_->captureFrame();
    }
    int worst = 0, painted = 0;
    for (int y = 0; y < frames[0]->height(); ++y)
        for (int x = 0; x < frames[0]->width(); ++x) {
            const uint32_t a = frames[0]->getPixel32(x, y), b = frames[1]->getPixel32(x, y);
            painted += a != 0xFF204060u;
            for (int k = 0; k < 32; k += 8)
                worst = std::max(worst, std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF)));
        }
    EXPECT_GT(painted, 5000);
    // Its bilinear weights round apart by a step or two; a varying read wrongly is far more.
    EXPECT_LE(worst, 3);
}

namespace {

// A 256x256 image of every shade; opaque, or with its alpha running across it from clear.
BitmapDataPtr largeImage(bool opaque) {
    auto bd = BitmapData::create(256, 256, true, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t a = opaque ? 255u : uint32_t(x);
            bd->setPixel32(x, y, a << 24 | uint32_t(y) << 16 | uint32_t(255 - x) << 8 | uint32_t((x * 7 + y) & 0xFF));
        }
    return bd;
}

// The engine's shader with one colour transform on every vertex, alpha multiplier included.
void bindTint(PxGraphicsShader& s, const BitmapDataPtr& tex, bool smooth, const ColorTransform& c) {
    bindEngine(s, tex, smooth, std::vector<double>(4, 1.0));
    s.hasColorTransform->value = std::vector<double>{1};
    std::vector<double> mul, off;
    for (int i = 0; i < 4; ++i) {
        mul.insert(mul.end(), {c.redMultiplier, c.greenMultiplier, c.blueMultiplier, c.alphaMultiplier});
        off.insert(off.end(), {c.redOffset, c.greenOffset, c.blueOffset, c.alphaOffset});
    }
    s.colorMultiplier->value = mul;
    s.colorOffset->value = off;
}

// Channels apart by more than `tolerance` anywhere in the frame.
int apart(const BitmapData& a, const BitmapData& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += !testsupport::pixelNear(a.getPixel32(x, y), b.getPixel32(x, y), tolerance);
    return n;
}

} // namespace

TEST_F(QuadPathTest, ALargeImageUnderOneColourTransformDrawsTheSameFromATintedCopy) {
    // The copy is made on the second frame the transform lasts, where it draws what the
    // transform draws; where it would not (offsets or channels past full over clear texels,
    // which the filter mixes with inked ones), none.
    window_->renderer().setScanlinePath(false);
    struct Case {
        const char* what;
        bool opaque, smooth;
        double scale, spriteAlpha;
        ColorTransform tint;
        bool copied;
    };
    const Case cases[] = {
        {"a multiply", true, false, 1.0, 1.0, ColorTransform(0.5, 0.8, 0.25, 1), true},
        {"a multiply, smooth and scaled", true, true, 0.75, 1.0, ColorTransform(0.13, 0.13, 0.13, 1), true},
        {"a multiply of clear and inked texels, alpha too", false, true, 1.0, 0.6, ColorTransform(0.2, 0.6, 1, 0.7), true},
        {"offsets over opaque texels", true, false, 1.0, 1.0, ColorTransform(0.5, 1, 0.25, 1, 40, -20, 0, 0), true},
        {"offsets over clear texels", false, false, 1.0, 1.0, ColorTransform(0.5, 1, 0.25, 1, 40, 0, 0, 0), false},
        {"a multiply past full over opaque texels", true, false, 1.0, 1.0, ColorTransform(1.5, 1, 1, 1), true},
        {"a multiply past full over clear texels", false, false, 1.0, 1.0, ColorTransform(1.5, 1, 1, 1), false},
    };
    for (const Case& c : cases) {
        const auto tex = largeImage(c.opaque);
        const auto place = [&](const std::shared_ptr<PxGraphicsShader>& sh) {
            clearStage().setColor(0x204060);
            auto s = Sprite::create();
            s->setAlpha(c.spriteAlpha);
            bindTint(*sh, tex, c.smooth, c.tint);
            s->graphics().beginShaderFill(sh);
            const std::vector<double> t{c.scale, 0, 0, c.scale, -40, -60};
            s->graphics().drawQuads({0, 0, 256, 256}, nullptr, &t);
            stage().addChild(s);
        };
        place(engineShader(true));  // never plain: the transform in the shader, every frame
        const auto reference = window_->captureFrame();
        place(engineShader(false));
        for (int frame = 1; frame <= 3; ++frame) {
            const auto f = window_->captureFrame();
            const RenderStats& st = window_->renderer().lastFrame();
            EXPECT_EQ(st.tintsMade, c.copied && frame == 2 ? 1 : 0) << c.what << ", frame " << frame;
            EXPECT_EQ(st.quadsTinted, c.copied && frame >= 2 ? 1 : 0) << c.what << ", frame " << frame;
            EXPECT_EQ(apart(*f, *reference, 2), 0) << c.what << ", frame " << frame;
        }
        EXPECT_GT(testsupport::paintedPixels(*reference), 10000) << c.what;
    }
}

TEST_F(QuadPathTest, ATintedCopyFollowsItsImageAndTransformAndGoesWhenUnused) {
    window_->renderer().setScanlinePath(false);
    const auto tex = largeImage(true);
    auto sh = std::make_shared<PxGraphicsShader>();
    auto s = Sprite::create();
    const auto draw = [&](const ColorTransform& tint) {
        clearStage();
        s->graphics().clear();
        bindTint(*sh, tex, false, tint);
        s->graphics().beginShaderFill(sh);
        s->graphics().drawQuads({0, 0, 256, 256}, nullptr, nullptr);
        stage().addChild(s);
        return window_->captureFrame();
    };
    const ColorTransform half(0.5, 0.5, 0.5, 1);
    for (int i = 0; i < 3; ++i) draw(half);
    ASSERT_EQ(window_->renderer().lastFrame().quadsTinted, 1);
    EXPECT_EQ(window_->renderer().tintedTextures(), 1u);

    // The image changes: its next frames show the change, first through the transform, then
    // from a new copy.
    tex->setPixel32(10, 10, 0xFFFFFFFF);
    for (int i = 0; i < 2; ++i) {
        const auto f = draw(half);
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(10, 10), 0xFF808080, 1)) << std::hex << f->getPixel32(10, 10);
        EXPECT_EQ(window_->renderer().lastFrame().tintsMade, i);
    }

    // A transform that changes every frame (a fade) is never copied, and every frame shows it.
    for (int i = 0; i < 4; ++i) {
        const double k = 0.2 + 0.2 * i;
        const auto f = draw(ColorTransform(k, k, k, 1));
        const uint32_t v = static_cast<uint32_t>(std::lround(255 * k));
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(10, 10), 0xFF000000u | v << 16 | v << 8 | v, 1)) << i;
        EXPECT_EQ(window_->renderer().lastFrame().tintsMade, 0) << i;
        EXPECT_EQ(window_->renderer().lastFrame().quadsTinted, 0) << i;
    }

    // Off the stage a while, the copy is let go.
    clearStage();
    for (int i = 0; i < 200; ++i) window_->captureFrame();
    EXPECT_EQ(window_->renderer().tintedTextures(), 0u);
}
