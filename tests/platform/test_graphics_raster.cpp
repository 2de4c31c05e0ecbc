/*
 * Checks how lists of graphics commands become pixels. Most tests build a list, rasterize it into
 * a small transparent bitmap and read pixels back, with shapes placed on whole pixel edges so that
 * exact colours can be expected. State set by a command, such as a fill or line style, governs the
 * drawing commands after it, so the order within a list is part of what is tested. Bounds and hit
 * tests work from the list without a bitmap. The last tests cover what a bitmap hands to a
 * drawable and the content hashes of style and mesh records.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/display/BitmapData.h"
#include "platform/display/CairoRaster.h"
#include "platform/display/GraphicsCommands.h"
#include "platform/display/PixelOps.h"

using namespace platform;

namespace {

using Op = GraphicsOp;

// Builds a command from its numeric arguments. Arguments an operation does not use stay zero, and
// styles that need a shared record are set on the command by the tests themselves.
GraphicsCommand cmd(Op op, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0) {
    return GraphicsCommand::of(op, a, b, c, d, e, f);
}

// Flat ends by default make a stroke stop exactly at its end points, and miter joints keep corners
// square, so the painted pixels can be worked out by hand.
GraphicsCommand line(double thickness, uint32_t rgb, double alpha = 1.0, CapsStyle caps = CapsStyle::NONE) {
    LineStyle s;
    s.thickness = thickness;
    s.color = rgb;
    s.alpha = alpha;
    s.caps = caps;
    s.joints = JointStyle::MITER;
    return GraphicsCommand::lineStyle(s);
}

// Starts from a fully transparent bitmap and blends normally, so a pixel that reads 0 was not
// painted, and a painted one shows the drawing's own colour with nothing mixed in from behind.
BitmapDataPtr render(const GraphicsCommandList& cmds, int w, int h, const Matrix& m = Matrix(),
                     const ColorTransform* ct = nullptr, const Rectangle* clip = nullptr, bool smoothing = false) {
    auto bmp = BitmapData::create(w, h, true, 0);
    rasterizeGraphics(*bmp, cmds, m, ct, BlendMode::NORMAL, clip, smoothing);
    return bmp;
}

// Counts a pixel as soon as its alpha is not zero. A partly covered edge pixel therefore counts as
// a whole one, which makes exact counts meaningful only for shapes that lie on pixel edges.
int countPainted(const BitmapData& b) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += pixel::alpha(b.getPixel32(x, y)) != 0;
    return n;
}

} // namespace

TEST(GraphicsRaster, SolidRectanglesThroughMatrixAndClip) {
    const GraphicsCommandList rect = {GraphicsCommand::beginFill(0xFF0000), cmd(Op::DrawRect, 1, 1, 2, 2),
                                      cmd(Op::EndFill)};
    struct Case { const char* name; Matrix m; bool useClip; Rectangle clip; Rectangle want; };
    // The clip is given in target pixels and is not put through the matrix. In the clipped row the
    // doubled rectangle spans 2 to 6 both ways, and a clip of x 3 to 5 and y 0 to 4 leaves {3, 2,
    // 2, 2}.
    const Case cases[] = {
        {"plain", Matrix(), false, {}, {1, 1, 2, 2}},
        {"translated", Matrix(1, 0, 0, 1, 2, 1), false, {}, {3, 2, 2, 2}},
        {"scaled", Matrix(2, 0, 0, 2, 0, 0), false, {}, {2, 2, 4, 4}},
        {"clipped", Matrix(2, 0, 0, 2, 0, 0), true, {3, 0, 2, 4}, {3, 2, 2, 2}},
        {"clipped away", Matrix(), true, {5, 5, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = render(rect, 8, 8, c.m, nullptr, c.useClip ? &c.clip : nullptr);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Rectangle::contains excludes the right and bottom edges, so it picks exactly the
                // pixels the rectangle covers. An empty expected rectangle contains no pixel and
                // demands a blank bitmap.
                uint32_t want = c.want.contains(x, y) ? 0xFFFF0000u : 0u;
                EXPECT_EQ(bmp->getPixel32(x, y), want) << x << "," << y;
            }
    }
}

TEST(GraphicsRaster, FillAlphaAndColourTransform) {
    // The list has no EndFill: a fill still open when the list ends is painted as well. Half alpha
    // is 127.5 and comes out as 0x80.
    const GraphicsCommandList half = {GraphicsCommand::beginFill(0xFF0000, 0.5), cmd(Op::DrawRect, 0, 0, 2, 2)};
    EXPECT_EQ(render(half, 2, 2)->getPixel32(1, 1), 0x80FF0000u);
    // The transform acts on the fill's colour before it lands in the bitmap: red is multiplied by
    // 0, blue gets 255 added, and alpha 0.5 * 2 makes it opaque.
    ColorTransform ct(0, 1, 1, 2, 0, 0, 255, 0);  // red gone, blue full, alpha doubled
    EXPECT_EQ(render(half, 2, 2, Matrix(), &ct)->getPixel32(0, 0), 0xFF0000FFu);
}

TEST(GraphicsRaster, PolygonClosesAndEvenOddMakesHoles) {
    // The path never returns to (0, 0), so the filled area depends on the fill closing it. Pixel
    // (1, 1) lies inside the diagonal x + y = 8 and (6, 6) beyond it.
    GraphicsCommandList tri = {GraphicsCommand::beginFill(0x00FF00), cmd(Op::MoveTo, 0, 0), cmd(Op::LineTo, 8, 0),
                               cmd(Op::LineTo, 0, 8), cmd(Op::EndFill)};
    auto t = render(tri, 8, 8);
    EXPECT_EQ(t->getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_EQ(t->getPixel32(6, 6), 0u);

    // Both rectangles belong to one fill. Points in the inner one are enclosed twice, an even
    // number, and stay unpainted, which leaves 64 - 16 = 48 pixels.
    GraphicsCommandList ring = {GraphicsCommand::beginFill(0x0000FF), cmd(Op::DrawRect, 0, 0, 8, 8),
                                cmd(Op::DrawRect, 2, 2, 4, 4), cmd(Op::EndFill)};
    auto r = render(ring, 8, 8);
    EXPECT_EQ(r->getPixel32(1, 1), 0xFF0000FFu);
    EXPECT_EQ(r->getPixel32(3, 3), 0u);
    EXPECT_EQ(countPainted(*r), 64 - 16);
}

TEST(GraphicsRaster, CurvedShapes) {
    struct Case { const char* name; GraphicsCommand shape; double area; Point in, out; };
    // Areas are in pixels. The round rect's last two numbers are corner diameters, so 8 means a
    // radius of 4, and each corner loses 16 - 4 * pi. The complex form takes one radius for each
    // corner, and only the top left is rounded here: pixel (17, 2) in the top right corner must be
    // full while (2, 2) stays empty.
    const Case cases[] = {
        {"circle", cmd(Op::DrawCircle, 10, 10, 8), std::numbers::pi * 64, {10, 10}, {1, 1}},
        {"ellipse", cmd(Op::DrawEllipse, 2, 6, 16, 8), std::numbers::pi * 8 * 4, {10, 10}, {2, 6}},
        {"round rect", cmd(Op::DrawRoundRect, 2, 2, 16, 16, 8, 8), 256 - 4 * (16 - 4 * std::numbers::pi), {2, 10}, {2, 2}},
        {"complex round rect", GraphicsCommand::of(Op::DrawRoundRectComplex, 2, 2, 16, 16, 4, 0, 0, 0),
         256 - (16 - 4 * std::numbers::pi), {17, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bmp = render({GraphicsCommand::beginFill(0xFFFFFF), c.shape, cmd(Op::EndFill)}, 20, 20);
        // Summing alpha as a fraction counts a half covered edge pixel as half, so the total
        // approximates the true area even though the outline is smoothed.
        double coverage = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) coverage += pixel::alpha(bmp->getPixel32(x, y)) / 255.0;
        // Three percent of the complex round rect is about 7.6 pixels, more than the 3.4 its
        // single rounded corner removes. The in and out points below, not the area, are what pin
        // down the corners.
        EXPECT_NEAR(coverage, c.area, c.area * 0.03);
        EXPECT_EQ(bmp->getPixel32(int(c.in.x), int(c.in.y)), 0xFFFFFFFFu);
        EXPECT_EQ(bmp->getPixel32(int(c.out.x), int(c.out.y)), 0u);
    }
}

TEST(GraphicsRaster, LinesStrokeOnTopOfTheirFill) {
    // The path draws three sides of a square. The fourth, from (2, 10) back to (2, 2), comes from
    // EndFill, and it must be stroked like the others. A line of thickness 2 reaches one pixel to
    // each side of the path, so the top edge at y = 2 covers rows 1 and 2.
    GraphicsCommandList cmds = {line(2, 0x0000FF), GraphicsCommand::beginFill(0xFF0000), cmd(Op::MoveTo, 2, 2),
                                cmd(Op::LineTo, 10, 2), cmd(Op::LineTo, 10, 10), cmd(Op::LineTo, 2, 10),
                                cmd(Op::EndFill)};
    auto bmp = render(cmds, 12, 12);
    EXPECT_EQ(bmp->getPixel32(6, 6), 0xFFFF0000u);   // fill
    EXPECT_EQ(bmp->getPixel32(6, 1), 0xFF0000FFu);   // top edge, outside half of the line
    EXPECT_EQ(bmp->getPixel32(6, 2), 0xFF0000FFu);   // top edge, inside half: line over fill
    EXPECT_EQ(bmp->getPixel32(2, 6), 0xFF0000FFu);   // closing edge drawn by endFill
    // The bottom edge at y = 10 covers rows 9 and 10, so row 11 stays clear.
    EXPECT_EQ(bmp->getPixel32(6, 11), 0u);
}

TEST(GraphicsRaster, LaterFillCoversEarlierLine) {
    // The rectangle gets an outline too, but (1, 2) is clear of it.
    GraphicsCommandList cmds = {line(2, 0x0000FF), cmd(Op::MoveTo, 0, 2), cmd(Op::LineTo, 8, 2),
                                GraphicsCommand::beginFill(0xFF0000), cmd(Op::DrawRect, 0, 0, 4, 4), cmd(Op::EndFill)};
    // The first line covers rows 1 and 2 along the whole width. The rectangle's own outline
    // reaches one pixel inwards, over columns 0 and 3 and rows 0 and 3, so pixel (1, 2) shows
    // whether the fill went over the older line.
    auto bmp = render(cmds, 8, 4);
    EXPECT_EQ(bmp->getPixel32(1, 2), 0xFFFF0000u);  // the fill came later, so it is on top
    EXPECT_EQ(bmp->getPixel32(6, 2), 0xFF0000FFu);
}

TEST(GraphicsRaster, LineStyleSwitches) {
    struct Case { const char* name; GraphicsCommandList cmds; uint32_t want; };
    // Each path runs along y = 2 with a thickness of 2, so rows 1 and 2 must have the wanted
    // colour and row 0 must stay clear. The control points of the curves lie on the same line,
    // which makes the curves straight and lets them share these checks. A default LineStyle
    // switches the line off again.
    const Case cases[] = {
        {"plain line", {line(2, 0x00FF00), cmd(Op::MoveTo, 0, 2), cmd(Op::LineTo, 8, 2)}, 0xFF00FF00u},
        {"no line style: nothing", {cmd(Op::MoveTo, 0, 2), cmd(Op::LineTo, 8, 2)}, 0u},
        {"line switched off", {line(2, 0x00FF00), GraphicsCommand::lineStyle(LineStyle()), cmd(Op::MoveTo, 0, 2),
                                cmd(Op::LineTo, 8, 2)}, 0u},
        {"half alpha", {line(2, 0xFF0000, 0.5), cmd(Op::MoveTo, 0, 2), cmd(Op::LineTo, 8, 2)}, 0x80FF0000u},
        {"curve through", {line(2, 0xFFFFFF), cmd(Op::MoveTo, 0, 2), cmd(Op::CurveTo, 4, 2, 8, 2)}, 0xFFFFFFFFu},
        {"cubic through", {line(2, 0xFFFFFF), cmd(Op::MoveTo, 0, 2), cmd(Op::CubicCurveTo, 3, 2, 5, 2, 8, 2)},
         0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        auto bmp = render(c.cmds, 8, 4);
        EXPECT_EQ(bmp->getPixel32(4, 1), c.want) << c.name;
        EXPECT_EQ(bmp->getPixel32(4, 2), c.want) << c.name;
        EXPECT_EQ(bmp->getPixel32(4, 0), 0u) << c.name;
    }
}

TEST(GraphicsRaster, UnscaledLineKeepsPixelWidth) {
    LineStyle s;
    s.thickness = 2;
    s.color = 0xFFFFFF;
    s.caps = CapsStyle::NONE;
    s.scaleMode = LineScaleMode::NONE;
    // The matrix enlarges by 4, so the path becomes 16 pixels long at y = 8. With scale mode NONE
    // the thickness stays 2 and 16 * 2 pixels are painted. With NORMAL it grows to 8, covering
    // rows 4 to 11.
    GraphicsCommandList cmds = {GraphicsCommand::lineStyle(s), cmd(Op::MoveTo, 0, 2), cmd(Op::LineTo, 4, 2)};
    auto unscaled = render(cmds, 16, 16, Matrix(4, 0, 0, 4, 0, 0));
    EXPECT_EQ(countPainted(*unscaled), 16 * 2);
    // The line style is stored by value in its command, so changing it here is enough to reuse the
    // rest of the list.
    cmds[0].line.scaleMode = LineScaleMode::NORMAL;
    auto scaled = render(cmds, 16, 16, Matrix(4, 0, 0, 4, 0, 0));
    EXPECT_EQ(countPainted(*scaled), 16 * 8);
}

TEST(GraphicsRaster, LinearGradientFollowsItsBox) {
    // The gradient box has the same size as the rectangle, so the ramp from black to white runs
    // exactly from one side to the other. A rotation of a quarter turn makes it run downwards.
    auto makeGradient = [](double rotation) {
        auto g = std::make_shared<GradientStyle>();
        g->colors = {0x000000, 0xFFFFFF};
        g->alphas = {1, 1};
        g->ratios = {0, 255};
        g->matrix.createGradientBox(16, 16, rotation, 0, 0);
        GraphicsCommand begin;
        begin.op = Op::BeginGradientFill;
        begin.gradient = g;
        return GraphicsCommandList{begin, cmd(Op::DrawRect, 0, 0, 16, 16), cmd(Op::EndFill)};
    };
    auto across = render(makeGradient(0), 16, 16);
    auto down = render(makeGradient(std::numbers::pi / 2), 16, 16);
    // Starts at 1 because each pixel is compared with its predecessor. Red must rise strictly
    // along the gradient, and a column of the horizontal one must have the same colour at its top
    // and bottom.
    for (int i = 1; i < 16; ++i) {
        EXPECT_GT(pixel::red(across->getPixel32(i, 8)), pixel::red(across->getPixel32(i - 1, 8))) << i;
        EXPECT_EQ(across->getPixel32(i, 0), across->getPixel32(i, 15)) << i;
        EXPECT_GT(pixel::red(down->getPixel32(8, i)), pixel::red(down->getPixel32(8, i - 1))) << i;
    }
    // The ends are not pure black and white because the colour belongs to the pixel centre: 0.5 /
    // 16 of the way is about 8, and 15.5 / 16 about 247.
    EXPECT_LT(pixel::red(across->getPixel32(0, 0)), 20u);
    EXPECT_GT(pixel::red(across->getPixel32(15, 0)), 235u);
}

TEST(GraphicsRaster, LinearLightGradientIsBrighterInTheMiddle) {
    // Returns the pixel just past the middle. Its centre is 8.5 / 16 of the way along, which plain
    // mixing turns into about 135, or 0x87. The two methods lie more than 50 levels apart there,
    // so a margin of 30 tells them apart without depending on exact rounding.
    auto gradient = [](InterpolationMethod method) {
        auto g = std::make_shared<GradientStyle>();
        g->colors = {0x000000, 0xFFFFFF};
        g->alphas = {1, 1};
        g->ratios = {0, 255};
        g->interpolation = method;
        g->matrix.createGradientBox(16, 1, 0, 0, 0);
        GraphicsCommand begin;
        begin.op = Op::BeginGradientFill;
        begin.gradient = g;
        return render({begin, cmd(Op::DrawRect, 0, 0, 16, 1)}, 16, 1)->getPixel32(8, 0);
    };
    // Half-way in linear light is about 0xBC in sRGB; plain RGB mixing gives about 0x87.
    EXPECT_GT(pixel::red(gradient(InterpolationMethod::LINEAR_RGB)), pixel::red(gradient(InterpolationMethod::RGB)) + 30);
}

TEST(GraphicsRaster, BitmapFillRepeatsOrClamps) {
    auto tile = BitmapData::create(2, 2, true, 0);
    tile->setPixel32(0, 0, 0xFFFF0000u);
    tile->setPixel32(1, 0, 0xFF00FF00u);
    tile->setPixel32(0, 1, 0xFF0000FFu);
    tile->setPixel32(1, 1, 0xFFFFFFFFu);
    struct Case { bool repeat; uint32_t at30; };
    // at30 is the colour expected at pixel (2, 0), the first one past the two pixel tile.
    // Repeating wraps column 2 round to column 0, which is red. Clamping holds the last column,
    // which is green.
    const Case cases[] = {{true, 0xFFFF0000u}, {false, 0xFF00FF00u}};
    for (const Case& c : cases) {
        auto style = std::make_shared<BitmapStyle>();
        style->bitmap = tile;
        style->repeat = c.repeat;
        GraphicsCommand begin;
        begin.op = Op::BeginBitmapFill;
        begin.bitmap = style;
        auto bmp = render({begin, cmd(Op::DrawRect, 0, 0, 4, 4), cmd(Op::EndFill)}, 4, 4);
        // These two pixels lie on the tile itself and must not depend on the repeat flag.
        EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFFF0000u);
        EXPECT_EQ(bmp->getPixel32(1, 1), 0xFFFFFFFFu);
        EXPECT_EQ(bmp->getPixel32(2, 0), c.at30) << "repeat " << c.repeat;
    }
}

TEST(GraphicsRaster, TexturedTrianglesMapUvs) {
    const uint32_t A = 0xFFFF0000u, B = 0xFF00FF00u, C = 0xFF0000FFu, D = 0xFFFFFFFFu;
    auto tex = BitmapData::create(2, 2, true, 0);
    tex->setPixel32(0, 0, A);
    tex->setPixel32(1, 0, B);
    tex->setPixel32(0, 1, C);
    tex->setPixel32(1, 1, D);
    auto style = std::make_shared<BitmapStyle>();
    style->bitmap = tex;
    auto mesh = std::make_shared<TriangleData>();
    // Four corners of a 4 by 4 square, split into two triangles along the diagonal. The UVs run
    // from 0 to 1 across the square, two numbers for each vertex, so each texel of the 2 by 2
    // texture covers a block of 2 by 2 pixels.
    mesh->vertices = {0, 0, 4, 0, 4, 4, 0, 4};
    mesh->indices = {0, 1, 2, 0, 2, 3, 0, 1, 99};  // the last triangle is out of range and skipped
    mesh->uvtData = {0, 0, 1, 0, 1, 1, 0, 1};
    GraphicsCommand begin;
    begin.op = Op::BeginBitmapFill;
    begin.bitmap = style;
    GraphicsCommand tris;
    tris.op = Op::DrawTriangles;
    tris.triangles = mesh;
    auto bmp = render({begin, tris, cmd(Op::EndFill)}, 4, 4);
    // The diagonal between the triangles crosses the A and D blocks, so a seam or a gap there
    // would show up as a wrong colour.
    const uint32_t want[4][4] = {{A, A, B, B}, {A, A, B, B}, {C, C, D, D}, {C, C, D, D}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bmp->getPixel32(x, y), want[y][x]) << x << "," << y;

    // Smoothing mixes neighbouring texels inside the mesh.
    auto smooth = render({begin, tris, cmd(Op::EndFill)}, 4, 4, Matrix(), nullptr, nullptr, true);
    // The centre of this pixel, (1.5, 1.5), falls at (0.75, 0.75) in the texture, between the
    // texel centres at 0.5 and 1.5. Without smoothing it is plain A, which is pure red. With it,
    // green and blue come in from the neighbours.
    uint32_t mid = smooth->getPixel32(1, 1);
    EXPECT_NE(mid, A);
    EXPECT_GT(pixel::green(mid), 0u);
    EXPECT_GT(pixel::blue(mid), 0u);
}

TEST(GraphicsRaster, BlendModeAppliesToTheWholeLayer) {
    auto bmp = BitmapData::create(4, 1, true, 0xFF808080u);
    // For ERASE only the layer's alpha counts: the opaque black rectangle takes the backdrop's
    // alpha away on the two left pixels. Pixel 3 lies outside the shape, where the layer is
    // transparent, and must keep its grey.
    GraphicsCommandList cmds = {GraphicsCommand::beginFill(0x000000), cmd(Op::DrawRect, 0, 0, 2, 1)};
    rasterizeGraphics(*bmp, cmds, Matrix(), nullptr, BlendMode::ERASE);
    EXPECT_EQ(pixel::alpha(bmp->getPixel32(0, 0)), 0u);
    EXPECT_EQ(bmp->getPixel32(3, 0), 0xFF808080u);
}

TEST(GraphicsRaster, BadInputDrawsNothingAndDoesNotCrash) {
    const double nan = std::nan("");
    struct Case { const char* name; GraphicsCommandList cmds; Matrix m; };
    // Each row pairs something drawable with one unusable part: a number that is not finite, a
    // matrix that collapses the plane to a point, or a style or mesh with no content. A white
    // result in the gradient or bitmap rows would mean a missing fill had been replaced by a
    // default one.
    const Case cases[] = {
        {"NaN rect", {GraphicsCommand::beginFill(0xFFFFFF), cmd(Op::DrawRect, nan, 0, 4, 4)}, Matrix()},
        {"infinite circle", {GraphicsCommand::beginFill(0xFFFFFF), cmd(Op::DrawCircle, 1, 1, INFINITY)}, Matrix()},
        {"singular matrix", {GraphicsCommand::beginFill(0xFFFFFF), cmd(Op::DrawRect, 0, 0, 4, 4)}, Matrix(0, 0, 0, 0, 0, 0)},
        {"gradient without stops", {[] {
             GraphicsCommand c;
             c.op = Op::BeginGradientFill;
             c.gradient = std::make_shared<GradientStyle>();
             return c;
         }(), cmd(Op::DrawRect, 0, 0, 4, 4)}, Matrix()},
        {"bitmap fill of a disposed bitmap", {[] {
             auto s = std::make_shared<BitmapStyle>();
             s->bitmap = BitmapData::create(2, 2);
             // The style keeps its pointer to the bitmap, so the renderer meets a bitmap that
             // still exists but has been disposed.
             s->bitmap->dispose();
             GraphicsCommand c;
             c.op = Op::BeginBitmapFill;
             c.bitmap = s;
             return c;
         }(), cmd(Op::DrawRect, 0, 0, 4, 4)}, Matrix()},
        {"empty triangles", {GraphicsCommand::beginFill(0xFFFFFF), [] {
             GraphicsCommand c;
             c.op = Op::DrawTriangles;
             c.triangles = std::make_shared<TriangleData>();
             return c;
         }()}, Matrix()},
    };
    for (const Case& c : cases) {
        auto bmp = render(c.cmds, 4, 4, c.m);
        EXPECT_EQ(countPainted(*bmp), 0) << c.name;
    }
}

TEST(GraphicsRaster, BoundsAndHitTest) {
    // The line style is set after EndFill, so the rectangles get no outline and the two parts can
    // be tested apart. The second rectangle cuts a hole into the first.
    GraphicsCommandList cmds = {GraphicsCommand::beginFill(0xFFFFFF), cmd(Op::DrawRect, 0, 0, 10, 10),
                                cmd(Op::DrawRect, 2, 2, 6, 6), cmd(Op::EndFill), line(4, 0, 1, CapsStyle::ROUND),
                                cmd(Op::MoveTo, 20, 5),
                                cmd(Op::LineTo, 30, 5)};
    Rectangle b;
    ASSERT_TRUE(graphicsBounds(cmds, b));
    // The fill's box, widened on the right by the line and its round cap (half the thickness).
    EXPECT_NEAR(b.left(), 0, 0.01);
    EXPECT_NEAR(b.top(), 0, 0.01);
    // The line ends at x = 30 and its round cap adds half of 4, giving 32. Its vertical reach, 3
    // to 7, stays within the fill's 0 to 10 and does not change the top or bottom.
    EXPECT_NEAR(b.right(), 32, 0.01);
    EXPECT_NEAR(b.bottom(), 10, 0.01);
    struct Case { double x, y; bool hit; };
    // Hits follow the painted shape, not the bounds: (5, 5) is in the hole, (11, 5) lies between
    // the two parts, and both are misses inside the box. Point (25, 6) is 1 away from the line and
    // within its half thickness of 2, while (25, 9) is 4 away.
    const Case cases[] = {{1, 1, true}, {5, 5, false}, {9, 9, true}, {11, 5, false}, {25, 6, true}, {25, 9, false}};
    for (const Case& c : cases) EXPECT_EQ(graphicsHitTest(cmds, c.x, c.y), c.hit) << c.x << "," << c.y;
    Rectangle none;
    // A path without fill or line paints nothing, so there are no bounds to report and the result
    // is false.
    EXPECT_FALSE(graphicsBounds({cmd(Op::MoveTo, 3, 3), cmd(Op::LineTo, 9, 9)}, none));  // no line style
}

namespace {

// Draws nothing and keeps the arguments of the latest call, so a test can see what
// BitmapData::draw passes on. The colour transform and the clip are not recorded.
struct RecordingDrawable : IBitmapDrawable {
    Matrix seen;
    BlendMode mode = BlendMode::NORMAL;
    bool smoothing = false;
    int calls = 0;
    void drawInto(BitmapData&, const Matrix& m, const ColorTransform*, BlendMode b, const Rectangle*, bool s) override {
        seen = m;
        mode = b;
        smoothing = s;
        ++calls;
    }
};

} // namespace

TEST(GraphicsRaster, DrawablesGetIdentityWhenNoMatrix) {
    auto bmp = BitmapData::create(2, 2);
    RecordingDrawable d;
    // Starts from a matrix that is not the identity, so the check below can pass only if draw
    // really supplied one.
    d.seen = Matrix(9, 9, 9, 9, 9, 9);
    bmp->draw(d);
    EXPECT_TRUE(d.seen.isIdentity());
    Matrix m(2, 0, 0, 2, 5, 5);
    bmp->draw(d, &m, nullptr, BlendMode::ADD, nullptr, true);
    EXPECT_EQ(d.seen, m);
    EXPECT_EQ(d.mode, BlendMode::ADD);
    EXPECT_TRUE(d.smoothing);
    bmp->dispose();
    bmp->draw(d);
    // Two calls came from the draws before dispose. The third draw must not raise the count.
    EXPECT_EQ(d.calls, 2);  // a disposed target does not ask for drawing
}

TEST(GraphicsRaster, ContentHashesFollowEveryFieldAndNeverTheRecordsAddress) {
    // What the renderer keys its kept rasters by: each field a change of which can change the
    // pixels (or does in another renderer) changes the hash; the same contents in another record
    // hash the same.
    const auto tile = BitmapData::create(8, 8, true, 0xFF204080);
    const auto other = BitmapData::create(8, 8, true, 0xFF204080);
    struct LineRow { const char* what; void (*change)(LineStyle&); };
    // Each row changes one field of a copy, so a failure names the field missing from the hash. A
    // row works only while its new value differs from the one in the base record, which for most
    // line fields is the struct's default. A new field needs a row of its own.
    const LineRow lines[] = {
        {"thickness", [](LineStyle& s) { s.thickness = 5; }},
        {"colour", [](LineStyle& s) { s.color = 0x00FF00; }},
        {"alpha", [](LineStyle& s) { s.alpha = 0.5; }},
        {"pixel hinting", [](LineStyle& s) { s.pixelHinting = true; }},
        {"scale mode", [](LineStyle& s) { s.scaleMode = LineScaleMode::NONE; }},
        {"caps", [](LineStyle& s) { s.caps = CapsStyle::SQUARE; }},
        {"joints", [](LineStyle& s) { s.joints = JointStyle::MITER; }},
        {"miter limit", [](LineStyle& s) { s.miterLimit = 20; }},
    };
    LineStyle baseLine;
    baseLine.thickness = 2;
    for (const auto& row : lines) {
        LineStyle changed = baseLine;
        row.change(changed);
        EXPECT_NE(contentHash(changed), contentHash(baseLine)) << "line " << row.what;
    }
    // The copy lives at another address with the same contents. If the hash took in the record's
    // address, the two would differ.
    EXPECT_EQ(contentHash(LineStyle(baseLine)), contentHash(baseLine));

    GradientStyle baseGradient;
    baseGradient.colors = {0xFF0000, 0x0000FF};
    baseGradient.alphas = {1, 1};
    baseGradient.ratios = {0, 255};
    struct GradientRow { const char* what; void (*change)(GradientStyle&); };
    // Both single entries and the length of the lists must count: one row replaces a colour and
    // another appends one without touching the alphas or ratios.
    const GradientRow gradients[] = {
        {"type", [](GradientStyle& g) { g.type = GradientType::RADIAL; }},
        {"colours", [](GradientStyle& g) { g.colors[0] = 0x00FF00; }},
        {"a colour more", [](GradientStyle& g) { g.colors.push_back(0); }},
        {"alphas", [](GradientStyle& g) { g.alphas[1] = 0.5; }},
        {"ratios", [](GradientStyle& g) { g.ratios[0] = 10; }},
        {"matrix", [](GradientStyle& g) { g.matrix.tx = 3; }},
        {"spread", [](GradientStyle& g) { g.spread = SpreadMethod::REPEAT; }},
        {"interpolation", [](GradientStyle& g) { g.interpolation = InterpolationMethod::LINEAR_RGB; }},
        {"focal point", [](GradientStyle& g) { g.focalPointRatio = 0.5; }},
    };
    for (const auto& row : gradients) {
        GradientStyle changed = baseGradient;
        row.change(changed);
        EXPECT_NE(contentHash(changed), contentHash(baseGradient)) << "gradient " << row.what;
    }
    EXPECT_EQ(contentHash(*std::make_shared<GradientStyle>(baseGradient)), contentHash(baseGradient));

    BitmapStyle baseBitmap;
    baseBitmap.bitmap = tile;
    // Uses std::function because the first row captures the other bitmap. A capturing lambda does
    // not convert to the plain function pointer the other tables use.
    struct BitmapRow { const char* what; std::function<void(BitmapStyle&)> change; };
    // The first row swaps in a bitmap with equal pixels, so the hash has to tell bitmaps apart by
    // more than their pixels. It must run before the tile is edited below, or differing pixels
    // alone could explain the result.
    const BitmapRow bitmaps[] = {
        {"another bitmap of the same pixels", [&](BitmapStyle& b) { b.bitmap = other; }},
        {"matrix", [](BitmapStyle& b) { b.matrix.ty = 5; }},
        {"repeat", [](BitmapStyle& b) { b.repeat = false; }},
        {"smoothing", [](BitmapStyle& b) { b.smooth = true; }},
    };
    for (const auto& row : bitmaps) {
        BitmapStyle changed = baseBitmap;
        row.change(changed);
        EXPECT_NE(contentHash(changed), contentHash(baseBitmap)) << "bitmap " << row.what;
    }
    const uint64_t before = contentHash(baseBitmap);
    EXPECT_EQ(contentHash(BitmapStyle(baseBitmap)), before);
    // Edits the bitmap in place while the style record itself stays the same. The hash must still
    // change, or a raster kept under the old value would go on showing the old pixels.
    tile->setPixel32(1, 1, 0xFFFFFFFF);
    EXPECT_NE(contentHash(baseBitmap), before) << "bitmap pixels";
    EXPECT_NE(tile->serial(), other->serial());

    TriangleData baseMesh;
    baseMesh.vertices = {0, 0, 10, 0, 0, 10};
    baseMesh.uvtData = {0, 0, 1, 0, 0, 1};
    struct MeshRow { const char* what; void (*change)(TriangleData&); };
    // The base mesh has no indices, so the second row goes from an empty list to an explicit one.
    // The vertices row moves the second corner's y from 0 to 4, since coordinates are stored as x,
    // y pairs.
    const MeshRow meshes[] = {
        {"vertices", [](TriangleData& t) { t.vertices[3] = 4; }},
        {"indices", [](TriangleData& t) { t.indices = {0, 1, 2}; }},
        {"uv data", [](TriangleData& t) { t.uvtData[2] = 0.5; }},
        {"culling", [](TriangleData& t) { t.culling = TriangleCulling::NEGATIVE; }},
    };
    for (const auto& row : meshes) {
        TriangleData changed = baseMesh;
        row.change(changed);
        EXPECT_NE(contentHash(changed), contentHash(baseMesh)) << "triangles " << row.what;
    }
    EXPECT_EQ(contentHash(TriangleData(baseMesh)), contentHash(baseMesh));
}
