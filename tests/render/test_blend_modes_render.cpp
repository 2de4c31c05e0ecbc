// Blend modes composited by the GL renderer against the CPU blends, layer groups, and size
// setters reached through the base class.
#include "platform/app/Window.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/PixelOps.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/gl/GLRenderer.h"
#include "platform/geom/ColorTransform.h"
#include "platform/text/TextField.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace platform;

namespace {

class BlendRenderTest : public testsupport::WindowSuite<BlendRenderTest> {
protected:
    void SetUp() override { clearStage(); }
    static Stage& stage() { return window_->stage(); }
    static std::shared_ptr<BitmapData> frame() { return captureFrame(); }
};

constexpr int kCell = 10;

// A kCell square of one straight-alpha colour; alpha below 255 comes from the object's alpha so
// the shader path (vertex alpha on premultiplied texels) is the one exercised.
std::shared_ptr<Bitmap> cell(uint32_t rgb, uint32_t a, int x, int y) {
    auto b = Bitmap::create(BitmapData::create(kCell, kCell, true, 0xFF000000u | rgb));
    b->setX(x);
    b->setY(y);
    b->setAlpha(a / 255.0);
    return b;
}

std::shared_ptr<Bitmap> backdropCell(uint32_t argb, int x, int y) {
    auto b = Bitmap::create(BitmapData::create(kCell, kCell, true, argb));
    b->setX(x);
    b->setY(y);
    return b;
}

struct Mix {
    uint32_t backdrop;  // straight ARGB
    uint32_t source;    // RGB
    uint32_t alpha;     // source alpha
};

// Mid tones, both sides of one half (overlay and hard light switch there), saturation for
// add/subtract, translucent sources and a translucent backdrop.
const Mix kMixes[] = {
    {0xFF336699, 0xCC8844, 255}, {0xFFCC8844, 0x336699, 128}, {0xFF808080, 0xF0F0F0, 200},
    {0xFF20E0A0, 0x40FF10, 64},  {0xFF102030, 0xFFFFFF, 100}, {0x80FF8040, 0x4080C0, 200},
    {0xC0204060, 0xE0E0E0, 255},
};

const BlendMode kModes[] = {
    BlendMode::ADD,      BlendMode::DARKEN,  BlendMode::DIFFERENCE, BlendMode::HARDLIGHT, BlendMode::INVERT,
    BlendMode::LIGHTEN,  BlendMode::MULTIPLY, BlendMode::OVERLAY,   BlendMode::SCREEN,    BlendMode::SUBTRACT,
    BlendMode::NORMAL,   BlendMode::LAYER,    BlendMode::ALPHA,     BlendMode::ERASE,
};

// The stage's framebuffer is opaque, so the modes that change the destination's alpha are
// checked inside a layer group only.
bool changesAlpha(BlendMode m) { return m == BlendMode::ALPHA || m == BlendMode::ERASE; }

TEST_F(BlendRenderTest, EveryModeMatchesTheCpuBlend) {
    for (BlendMode mode : kModes) {
        stage().removeChildren();
        // Row 0: drawn straight onto the stage. Row 1: inside a layer group over the stage, where
        // the backdrop can be translucent and the result is composited afterwards.
        auto group = Sprite::create();
        group->setBlendMode(BlendMode::LAYER);
        int x = 0;
        for (const Mix& m : kMixes) {
            if (!changesAlpha(mode)) {
                stage().addChild(backdropCell(m.backdrop, x, 10));
                auto s = cell(m.source, m.alpha, x, 10);
                s->setBlendMode(mode);
                stage().addChild(s);
            }
            group->addChild(backdropCell(m.backdrop, x, 40));
            auto s = cell(m.source, m.alpha, x, 40);
            s->setBlendMode(mode);
            group->addChild(s);
            x += kCell + 2;
        }
        stage().addChild(group);
        auto f = frame();
        x = 0;
        for (const Mix& m : kMixes) {
            const uint32_t src = (m.alpha << 24) | m.source;
            const uint32_t black = 0xFF000000u;
            char what[96];
            std::snprintf(what, sizeof what, "mode %s backdrop %08X source %08X",
                          std::string(blendModeName(mode)).c_str(), m.backdrop, src);
            if (!changesAlpha(mode)) {
                const uint32_t below = pixel::sourceOver(black, m.backdrop);
                EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(x + 5, 15), pixel::blend(below, src, mode), 2))
                    << what << " on the stage";
            }
            const uint32_t grouped = pixel::sourceOver(black, pixel::blend(m.backdrop, src, mode));
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(x + 5, 45), grouped, 2)) << what << " in a layer";
            x += kCell + 2;
        }
    }
}

TEST_F(BlendRenderTest, ExactModesStayInsideTheirBatchAndClip) {
    // Difference quads under scroll rectangles, one axis-aligned (scissor) and one turned a
    // quarter (stencil): pixels outside the clip or the quad keep the backdrop, even though the
    // mode is mixed through offscreen copies.
    auto back = backdropCell(0xFF336699, 0, 0);
    back->setScaleX(12);
    back->setScaleY(2);
    stage().addChild(back);
    for (double rotation : {0.0, 90.0}) {
        auto holder = Sprite::create();
        holder->setScrollRect(Rectangle(0, 0, 15, 20));
        holder->setRotation(rotation);
        if (rotation != 0) holder->setX(100);  // content (x, y) lands at (100 - y, x)
        auto d = cell(0xCC8844, 255, 10, 5);
        d->setBlendMode(BlendMode::DIFFERENCE);
        holder->addChild(d);
        stage().addChild(holder);
    }
    auto f = frame();
    struct Probe { int x, y; uint32_t want; const char* what; };
    const Probe probes[] = {
        {12, 8, 0xFF992255, "inside quad and clip"},
        {17, 8, 0xFF336699, "quad cut by the clip"},
        {2, 2, 0xFF336699, "clip, outside the quad"},
        {60, 15, 0xFF336699, "outside both"},
        {90, 12, 0xFF992255, "turned: inside quad and clip"},
        {90, 17, 0xFF336699, "turned: quad cut by the clip"},
        {82, 5, 0xFF336699, "turned: clip, outside the quad"},
    };
    for (const auto& p : probes) EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(p.x, p.y), p.want, 2)) << p.what;
}

TEST_F(BlendRenderTest, FixedFunctionModesSkipTheOffscreenMix) {
    // The common modes must stay single-pass; only the exact ones pay for the copies.
    struct Case { BlendMode mode; bool mixed; };
    const Case cases[] = {
        {BlendMode::NORMAL, false}, {BlendMode::SCREEN, false}, {BlendMode::MULTIPLY, false},
        {BlendMode::ALPHA, false},  {BlendMode::ERASE, false},  {BlendMode::ADD, false},
        {BlendMode::SUBTRACT, false}, {BlendMode::OVERLAY, true},
    };
    for (const auto& c : cases) {
        stage().removeChildren();
        stage().addChild(backdropCell(0xFF336699, 0, 0));
        for (int i = 0; i < 3; ++i) {
            auto s = cell(0xCC8844, 255, 20 + i * 12, 0);  // three textures: three batches
            s->setBlendMode(c.mode);
            stage().addChild(s);
        }
        frame();
        EXPECT_EQ(window_->renderer().lastFrame().blendComposites, c.mixed ? 3 : 0) << blendModeName(c.mode);
    }
}

TEST_F(BlendRenderTest, LayerGroupsChildrenBeforeAlpha) {
    struct Case {
        bool layer;
        bool zeroRed;  // the container's colour transform drops red
        uint32_t overlap, redOnly;
        const char* what;
    };
    const uint32_t white = 0xFFFFFFFFu;
    using pixel::sourceOver;
    const Case cases[] = {
        // Each child takes the container's half alpha: red shows through blue.
        {false, false, sourceOver(sourceOver(white, 0x80FF0000), 0x800000FF), sourceOver(white, 0x80FF0000),
         "normal container"},
        // Flattened first: blue covers red, then the group goes down at half alpha.
        {true, false, sourceOver(white, 0x800000FF), sourceOver(white, 0x80FF0000), "layer container"},
        {true, true, sourceOver(white, 0x800000FF), sourceOver(white, 0x80000000), "layer with colour transform"},
    };
    for (const auto& c : cases) {
        stage().removeChildren();
        stage().setColor(0xFFFFFF);
        auto box = Sprite::create();
        box->addChild(cell(0xFF0000, 255, 10, 10));
        auto blue = cell(0x0000FF, 255, 15, 10);
        box->addChild(blue);
        box->setAlpha(0.5);
        if (c.layer) box->setBlendMode(BlendMode::LAYER);
        if (c.zeroRed) box->setColorTransform(ColorTransform(0, 1, 1, 1));
        stage().addChild(box);
        auto f = frame();
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(17, 15), c.overlap, 2)) << c.what << " overlap";
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(12, 15), c.redOnly, 2)) << c.what << " red alone";
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(40, 40), white, 0)) << c.what << " outside";
    }
}


TEST(DisplayObjectSize, TextFieldBoxResizesThroughTheBaseClass) {
    // Through a base reference the field's own box changes; the base behaviour would rescale it.
    struct Case { double scale, width, height; };
    const Case cases[] = {{1, 50, 30}, {2, 80, 40}, {0.5, 120, 10}};
    for (const auto& c : cases) {
        auto tf = TextField::create();
        tf->setText("resize me");
        tf->setScaleX(c.scale);
        tf->setScaleY(c.scale);
        DisplayObject& d = *tf;
        d.setWidth(c.width);
        d.setHeight(c.height);
        EXPECT_DOUBLE_EQ(tf->scaleX(), c.scale) << c.width;
        EXPECT_DOUBLE_EQ(tf->scaleY(), c.scale) << c.height;
        EXPECT_NEAR(d.width(), c.width, 1e-9);
        EXPECT_NEAR(d.height(), c.height, 1e-9);
        EXPECT_NEAR(tf->width(), c.width, 1e-9);
    }
}

} // namespace
