// A shape's vector drawing is rasterised once and kept while its commands stay the same, and the
// frame may start from a kept picture of it: a shape cleared and drawn again with one style value
// changed must show the new style, texel for texel as a new shape drawn that way.
#include "platform/app/Window.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/gl/GLRenderer.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// The backdrop and veil in the test below repeat the numbers 200 and 150 as literals, so a change
// here has to be carried over there.
class VectorRestyleTest : public testsupport::WindowSuite<VectorRestyleTest, 200, 150> {
protected:
    void SetUp() override { clearStage(); }
};

// Squares are four texels wide. (0, 0) gives 0 + 0, even, so b; (4, 0) gives 1, odd, so a; (4, 4)
// gives 2, so b again. The pattern repeats after 8 texels, and 16 is a multiple of that, so tiles
// join without a seam.
BitmapDataPtr checker(uint32_t a, uint32_t b) {
    auto bd = BitmapData::create(16, 16, true, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bd->setPixel32(x, y, ((x / 4 + y / 4) & 1) ? a : b);
    return bd;
}

// A zigzag of sharp corners, open at both ends.
void zigzag(Graphics& g) {
    // The three inner corners bring out the joint style and the miter limit, the two loose ends
    // the caps.
    g.moveTo(10, 100);
    g.lineTo(40, 20);
    g.lineTo(70, 100);
    g.lineTo(100, 30);
    g.lineTo(130, 90);
}

// The style has to be set before the path, as it applies to the segments drawn after it.
void line(Graphics& g, double thickness, uint32_t colour, double alpha, CapsStyle caps, JointStyle joints,
          double miter) {
    g.lineStyle(thickness, colour, alpha, false, LineScaleMode::NORMAL, caps, joints, miter);
    zigzag(g);
}

// The defaults let a row spell out just the value it varies. The 150 x 110 rectangle is the area
// that box(150, 110) spans, so such a gradient runs exactly from edge to edge.
void gradient(Graphics& g, GradientType type, std::vector<uint32_t> colours, std::vector<double> alphas,
              std::vector<double> ratios, const Matrix& m, SpreadMethod spread = SpreadMethod::PAD,
              InterpolationMethod interpolation = InterpolationMethod::RGB, double focal = 0) {
    g.beginGradientFill(type, colours, alphas, ratios, &m, spread, interpolation, focal);
    g.drawRect(0, 0, 150, 110);
    g.endFill();
}

Matrix box(double w, double h, double x = 0, double y = 0) {
    // The gradient square (-819.2..819.2) onto a w x h box at (x, y).
    return Matrix(w / 1638.4, 0, 0, h / 1638.4, x + w / 2, y + h / 2);
}

// With null indices the vertices are taken three points at a time, in order.
void triangles(Graphics& g, const std::vector<double>& vertices, const std::vector<int>* indices,
               TriangleCulling culling) {
    g.beginGradientFill(GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, nullptr);
    g.drawTriangles(vertices, indices, nullptr, culling);
    g.endFill();
}

// Six x, y pairs: two triangles that together cover the rectangle from (10, 10) to (140, 100).
const std::vector<double> kTriangles = {10, 10, 140, 10, 10, 100, 140, 10, 140, 100, 10, 100};

} // namespace

// Each row draws one shape in an old style until the frame is steady, clears it, redraws it in the
// new style, and compares the result with a new shape that never had the old style.
TEST_F(VectorRestyleTest, AShapeClearedAndRedrawnInAnotherStyleShowsItAsANewShapeWould) {
    using Draw = std::function<void(Graphics&, bool)>;
    // Shared by several rows and never written to. The row that edits pixels has its own bitmap,
    // so its edit can't leak into the others.
    const BitmapDataPtr tile = checker(0xFFE02020, 0xFF2020E0);
    const BitmapDataPtr changing = checker(0xFF20E020, 0xFFE0E020);
    // draw gets false for the old style and true for the new one. It runs twice with true, for the
    // redrawn and the fresh shape, so both runs must give the same picture.
    struct Row { const char* what; Draw draw; };
    const Row rows[] = {
        {"line thickness", [](Graphics& g, bool b) { line(g, b ? 7 : 3, 0xFF0000, 1, CapsStyle::ROUND, JointStyle::ROUND, 3); }},
        {"line colour", [](Graphics& g, bool b) { line(g, 4, b ? 0x0000FF : 0xFF0000, 1, CapsStyle::ROUND, JointStyle::ROUND, 3); }},
        {"line alpha", [](Graphics& g, bool b) { line(g, 4, 0xFF0000, b ? 0.4 : 1, CapsStyle::ROUND, JointStyle::ROUND, 3); }},
        {"line caps", [](Graphics& g, bool b) { line(g, 9, 0xFF0000, 1, b ? CapsStyle::SQUARE : CapsStyle::NONE, JointStyle::ROUND, 3); }},
        {"line joints", [](Graphics& g, bool b) { line(g, 9, 0xFF0000, 1, CapsStyle::ROUND, b ? JointStyle::BEVEL : JointStyle::ROUND, 3); }},
        {"line miter limit", [](Graphics& g, bool b) { line(g, 6, 0xFF0000, 1, CapsStyle::ROUND, JointStyle::MITER, b ? 20 : 1); }},
        {"bitmap fill's bitmap, a new one where the old one was let go",
         [](Graphics& g, bool b) {
             // The bitmap is made inside the call and the test keeps no handle to it. A new bitmap
             // may therefore take the place of the old one in memory, and its address alone would
             // not tell them apart.
             g.beginBitmapFill(BitmapData::create(16, 16, true, b ? 0xFF2040F0 : 0xFFF04020), nullptr, true, false);
             g.drawRect(0, 0, 150, 110);
             g.endFill();
         }},
        {"bitmap fill's pixels changed",
         [changing](Graphics& g, bool b) {
             // Both draws issue the same commands with the same bitmap object; just its contents
             // differ. The second run with true fills the same area again and changes nothing
             // more.
             if (b) changing->fillRect(Rectangle(2, 2, 9, 9), 0xFF101010);
             g.beginBitmapFill(changing, nullptr, true, false);
             g.drawRect(0, 0, 150, 110);
             g.endFill();
         }},
        {"bitmap fill's matrix",
         [tile](Graphics& g, bool b) {
             // A shift of 5 is no multiple of the pattern's period of 8, so the repeated checker
             // is sure to look different.
             const Matrix m(1, 0, 0, 1, b ? 5 : 0, 0);
             g.beginBitmapFill(tile, &m, true, false);
             g.drawRect(0, 0, 150, 110);
             g.endFill();
         }},
        {"bitmap fill's repeat",
         [tile](Graphics& g, bool b) {
             // The tile covers 20 to 36 on both axes, which leaves most of the rectangle to be
             // decided by the repeat setting.
             const Matrix m(1, 0, 0, 1, 20, 20);
             g.beginBitmapFill(tile, &m, !b, false);
             g.drawRect(0, 0, 150, 110);
             g.endFill();
         }},
        {"gradient type",
         [](Graphics& g, bool b) {
             gradient(g, b ? GradientType::RADIAL : GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, box(150, 110));
         }},
        {"gradient colours",
         [](Graphics& g, bool b) {
             gradient(g, GradientType::LINEAR, {b ? 0x0000FFu : 0xFF0000u, 0x00FF00}, {1, 1}, {0, 255}, box(150, 110));
         }},
        {"gradient alphas",
         [](Graphics& g, bool b) {
             gradient(g, GradientType::LINEAR, {0xFF0000, 0x00FF00}, {b ? 0.3 : 1, 1}, {0, 255}, box(150, 110));
         }},
        {"gradient ratios",
         [](Graphics& g, bool b) {
             // Moving the first ratio to 120 holds pure red for the first 120 / 255 of the width,
             // about 47%.
             gradient(g, GradientType::LINEAR, {0xFF0000, 0x00FF00}, {1, 1}, {b ? 120.0 : 0.0, 255}, box(150, 110));
         }},
        {"gradient matrix",
         [](Graphics& g, bool b) {
             // The moved gradient starts at 30, so the rectangle's right edge at 150 cuts it off
             // after 120 of its 150 units.
             gradient(g, GradientType::LINEAR, {0xFF0000, 0x00FF00}, {1, 1}, {0, 255}, box(150, 110, b ? 30 : 0));
         }},
        {"gradient spread",
         [](Graphics& g, bool b) {
             // The gradient box is just 40 wide, so the spread method decides the colours from 40
             // to 150. A box as wide as the rectangle would show no difference.
             gradient(g, GradientType::LINEAR, {0xFF0000, 0x00FF00}, {1, 1}, {0, 255}, box(40, 110),
                      b ? SpreadMethod::REFLECT : SpreadMethod::PAD);
         }},
        {"gradient interpolation",
         [](Graphics& g, bool b) {
             // Both modes agree at the end colours and differ in the mix between them.
             gradient(g, GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, box(150, 110), SpreadMethod::PAD,
                      b ? InterpolationMethod::LINEAR_RGB : InterpolationMethod::RGB);
         }},
        {"gradient focal point",
         [](Graphics& g, bool b) {
             // The type is radial because a focal point has no effect on a linear gradient.
             gradient(g, GradientType::RADIAL, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, box(150, 110), SpreadMethod::PAD,
                      InterpolationMethod::RGB, b ? 0.8 : 0);
         }},
        {"triangles' vertices",
         [](Graphics& g, bool b) {
             std::vector<double> v = kTriangles;
             // Index 4 is the x of the first triangle's third point, moved from 10 to 60.
             if (b) v[4] = 60;
             triangles(g, v, nullptr, TriangleCulling::NONE);
         }},
        {"triangles' indices",
         [](Graphics& g, bool b) {
             // Six indices in plain order draw both triangles; the first three alone leave out the
             // second.
             const std::vector<int> indices = b ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 2, 3, 4, 5};
             triangles(g, kTriangles, &indices, TriangleCulling::NONE);
         }},
        {"triangles' culling",
         [](Graphics& g, bool b) {
             // The first triangle turns one way on the screen, the second the other.
             const std::vector<double> v = {10, 10, 140, 10, 10, 100, 140, 100, 140, 20, 30, 100};
             // kTriangles would not do here: its two triangles turn the same way, so culling would
             // take both or neither.
             triangles(g, v, nullptr, b ? TriangleCulling::POSITIVE : TriangleCulling::NONE);
         }},
        {"triangles' uv data (bitmap fill)",
         [tile](Graphics& g, bool b) {
             // One u, v pair per vertex, in the order of kTriangles. A u of 2 at the right-hand
             // points fits the tile twice across the width instead of once.
             const std::vector<double> uv = {0, 0, b ? 2.0 : 1.0, 0, 0, 1, b ? 2.0 : 1.0, 0, b ? 2.0 : 1.0, 1, 0, 1};
             g.beginBitmapFill(tile, nullptr, true, false);
             g.drawTriangles(kTriangles, nullptr, &uv);
             g.endFill();
         }},
    };
    Stage& stage = clearStage();
    // A backdrop and a veil under the shape: with them the frame's start is worth keeping, so the
    // redrawn shape meets the kept picture too.
    auto back = Bitmap::create(BitmapData::create(200, 150, false, 0xFF304050));
    auto veil = Bitmap::create(BitmapData::create(200, 150, true, 0xFFFFFFFF));
    veil->setAlpha(0.3);
    // Frames drawn without a change before the restyle, to let the renderer settle on a kept
    // picture.
    constexpr int kSteady = 12;
    for (const Row& row : rows) {
        stage.removeChildren();
        stage.addChild(back);
        stage.addChild(veil);
        auto shape = Shape::create();
        // At (25, 20) a 150 x 110 drawing ends at (175, 130), inside the 200 x 150 backdrop. The
        // fresh shape below must use the same position for the texels to match.
        shape->setX(25);
        shape->setY(20);
        stage.addChild(shape);
        row.draw(shape->graphics(), false);
        BitmapDataPtr first;
        for (int i = 0; i < kSteady; ++i) first = captureFrame();
        // Without a kept picture the row could pass without exercising what it is meant to test.
        EXPECT_GT(window_->renderer().lastFrame().opsKept, 0) << row.what << ": the frame starts from a kept picture";
        // No frame is captured between clearing and redrawing, so the renderer goes straight from
        // the old style to the new.
        shape->graphics().clear();
        row.draw(shape->graphics(), true);
        const BitmapDataPtr redrawn = captureFrame();
        const BitmapDataPtr later = captureFrame();

        // The redrawn shape has to go first, or the fresh one would be blended on top of it and
        // translucent rows would come out wrong.
        stage.removeChild(shape.get());
        auto fresh = Shape::create();
        fresh->setX(25);
        fresh->setY(20);
        stage.addChild(fresh);
        row.draw(fresh->graphics(), true);
        const BitmapDataPtr wanted = captureFrame();
        // Guards the comparisons below: if both styles looked alike, a stale picture would pass
        // them. A failure here ends the whole test, including the rows still to come.
        ASSERT_GT(testsupport::differingPixels(*first, *wanted), 20) << row.what << ": the two styles differ on screen";
        EXPECT_EQ(testsupport::differingPixels(*redrawn, *wanted), 0) << row.what << ", the frame after the change";
        EXPECT_EQ(testsupport::differingPixels(*later, *wanted), 0) << row.what << ", the frame after that";
    }
    stage.removeChildren();
}
