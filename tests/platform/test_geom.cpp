/*
 * Checks the value types for 2D geometry and colour: points, half-open rectangles, affine matrices
 * and per-channel colour transforms. Most tests run a table of inputs and expected results through
 * one operation, so a new edge case is usually a new row. Points feed the matrix tests, where a
 * built matrix is judged by where it sends a point rather than by its fields. Order of composition
 * matters in both matrices and colour transforms, and the two differ: a matrix's concat applies
 * its argument last, while a colour transform's applies it first.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <cmath>
#include <limits>

#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

using namespace platform;

namespace {

constexpr double kEps = 1e-9;

// Compares field by field with a tolerance, so a failure names the coefficient that is off, and
// rounding from trigonometry or products does not fail the test.
void expectMatrix(const Matrix& m, double a, double b, double c, double d, double tx, double ty) {
    EXPECT_NEAR(m.a, a, kEps);
    EXPECT_NEAR(m.b, b, kEps);
    EXPECT_NEAR(m.c, c, kEps);
    EXPECT_NEAR(m.d, d, kEps);
    EXPECT_NEAR(m.tx, tx, kEps);
    EXPECT_NEAR(m.ty, ty, kEps);
}

} // namespace

TEST(Point, ArithmeticAndDistance) {
    Point a(3, 4), b(-1, 2);
    EXPECT_EQ(a.add(b), Point(2, 6));
    EXPECT_EQ(a.subtract(b), Point(4, 2));
    EXPECT_DOUBLE_EQ(a.length(), 5.0);
    // The points differ by 4 and 2, so the distance is the root of 16 + 4.
    EXPECT_DOUBLE_EQ(Point::distance(a, b), std::sqrt(20.0));
    Point c = a;
    c.offset(1, -1);
    EXPECT_EQ(c, Point(4, 3));
}

// The factor is the weight of the first point. With the origin as second point the result is
// simply f * (10, 20), so 0.25 gives (2.5, 5). Factors outside 0 to 1 are not clamped: 2
// overshoots to (20, 40) and -1 lands on the opposite side.
TEST(Point, InterpolateWeightsFirstPointByFactor) {
    struct Case { double f; Point want; };
    const Case cases[] = {{1.0, {10, 20}}, {0.0, {0, 0}}, {0.25, {2.5, 5}}, {2.0, {20, 40}}, {-1.0, {-10, -20}}};
    for (const Case& c : cases) {
        Point p = Point::interpolate({10, 20}, {0, 0}, c.f);
        EXPECT_NEAR(p.x, c.want.x, kEps) << "f=" << c.f;
        EXPECT_NEAR(p.y, c.want.y, kEps) << "f=" << c.f;
    }
}

TEST(Point, NormalizeAndPolar) {
    Point p(3, 4);
    // The length goes from 5 to 10 with the direction kept, so both coordinates double.
    p.normalize(10);
    EXPECT_NEAR(p.x, 6, kEps);
    EXPECT_NEAR(p.y, 8, kEps);
    Point zero;
    zero.normalize(5);  // no direction: stays put instead of becoming NaN
    EXPECT_EQ(zero, Point(0, 0));

    Point q = Point::polar(2, std::numbers::pi / 2);
    // The cosine of a rounded pi / 2 is tiny but not exactly zero, hence the tolerance.
    EXPECT_NEAR(q.x, 0, kEps);
    EXPECT_NEAR(q.y, 2, kEps);
}

TEST(Rectangle, EdgesAndEdgeSetters) {
    Rectangle r(10, 20, 30, 40);
    EXPECT_EQ(r.right(), 40);
    EXPECT_EQ(r.bottom(), 60);
    EXPECT_EQ(r.topLeft(), Point(10, 20));
    EXPECT_EQ(r.bottomRight(), Point(40, 60));
    EXPECT_EQ(r.size(), Point(30, 40));
    r.setLeft(0);  // right edge stays
    EXPECT_EQ(r, Rectangle(0, 20, 40, 40));
    // Moving the bottom edge changes only the height: 100 - 20 = 80.
    r.setBottom(100);
    EXPECT_EQ(r, Rectangle(0, 20, 40, 80));
    // The bottom edge stays at 100 while the top moves from 20 to 30, so the height shrinks from
    // 80 to 70.
    r.setTop(30);
    EXPECT_EQ(r, Rectangle(0, 30, 40, 70));
}

TEST(Rectangle, ContainsIncludesTopLeftExcludesBottomRight) {
    Rectangle r(0, 0, 10, 5);
    struct Case { double x, y; bool in; };
    const Case cases[] = {{0, 0, true}, {9.999, 4.999, true}, {10, 0, false}, {0, 5, false},
                          {-0.001, 2, false}, {5, 2.5, true}};
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_TRUE(r.containsPoint({1, 1}));
}

TEST(Rectangle, ContainsRect) {
    Rectangle r(0, 0, 10, 10);
    struct Case { Rectangle other; bool in; };
    // A rectangle may share the outer one's far edges and still be contained, but {5, 5, 6, 1}
    // reaches x = 11 and is not. An empty rectangle is judged by its corner: inside at (3, 3),
    // outside at (10, 10), because the far edges are exclusive.
    const Case cases[] = {
        {{0, 0, 10, 10}, true}, {{2, 2, 3, 3}, true}, {{5, 5, 6, 1}, false},
        {{-1, 0, 2, 2}, false}, {{3, 3, 0, 0}, true}, {{10, 10, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.containsRect(c.other), c.in) << c.other.x << "," << c.other.y << " " << c.other.width;
    // An empty rectangle contains nothing, not even an identical empty one.
    EXPECT_FALSE(Rectangle().containsRect({0, 0, 0, 0}));
}

TEST(Rectangle, IntersectionAndUnion) {
    struct Case { Rectangle a, b, inter, uni; bool intersects; };
    // A rectangle with no width counts as empty even if its height is positive, so {3, 3, 0, 4}
    // intersects nothing and leaves the union unchanged. Without overlap, intersection gives the
    // default rectangle.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}, false},      // touching edges only
        {{0, 0, 10, 10}, {20, 20, 1, 1}, {}, {0, 0, 21, 21}, false},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}, true},
        {{0, 0, 0, 0}, {2, 3, 4, 5}, {}, {2, 3, 4, 5}, false},            // empty side is ignored by union
        {{-5, -5, 10, 10}, {3, 3, 0, 4}, {}, {-5, -5, 10, 10}, false},
    };
    for (const Case& c : cases) {
        // Intersection is checked in both orders because it must not depend on which rectangle is
        // asked.
        EXPECT_EQ(c.a.intersection(c.b), c.inter);
        EXPECT_EQ(c.b.intersection(c.a), c.inter);
        EXPECT_EQ(c.a.unionWith(c.b), c.uni);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
}

TEST(Rectangle, EmptyInflateOffset) {
    struct Case { Rectangle r; bool empty; };
    // NaN has to count as empty too. A plain width <= 0 test is false for NaN and would let such a
    // rectangle through as non-empty.
    const Case cases[] = {{{0, 0, 1, 1}, false}, {{0, 0, 0, 1}, true}, {{0, 0, 1, -1}, true},
                          {{0, 0, std::numeric_limits<double>::quiet_NaN(), 1}, true}};
    for (const Case& c : cases) EXPECT_EQ(c.r.isEmpty(), c.empty);

    Rectangle r(10, 10, 4, 6);
    // Inflating moves both opposite sides outwards, so the size grows by twice the amount: x goes
    // 10 - 2 = 8 and the width 4 + 2 * 2 = 8.
    r.inflate(2, 1);
    EXPECT_EQ(r, Rectangle(8, 9, 8, 8));
    r.offset(-8, 1);
    EXPECT_EQ(r, Rectangle(0, 10, 8, 8));
    r.setEmpty();
    EXPECT_EQ(r, Rectangle());
    EXPECT_TRUE(r.isEmpty());
}

TEST(Matrix, OperationsApplyAfterCurrentTransform) {
    struct Case {
        const char* name;
        void (*build)(Matrix&);
        Point in, out;
    };
    // createBox rotates before it scales: (1, 1) turns to (-1, 1), scales to (-2, 3) and moves to
    // (8, 23). Scaling first would give (7, 22). The setTo row fixes the field layout, x' = a*x +
    // c*y + tx and y' = b*x + d*y + ty, so (2, 5) gives -5 + 3 = -2 and 2 + 4 = 6.
    const Case cases[] = {
        {"translate", [](Matrix& m) { m.translate(5, -2); }, {1, 1}, {6, -1}},
        {"scale", [](Matrix& m) { m.scale(2, 3); }, {1, 1}, {2, 3}},
        {"translate then scale", [](Matrix& m) { m.translate(1, 1); m.scale(2, 2); }, {0, 0}, {2, 2}},
        {"scale then translate", [](Matrix& m) { m.scale(2, 2); m.translate(1, 1); }, {0, 0}, {1, 1}},
        {"rotate quarter", [](Matrix& m) { m.rotate(std::numbers::pi / 2); }, {1, 0}, {0, 1}},
        {"translate then rotate", [](Matrix& m) { m.translate(1, 0); m.rotate(std::numbers::pi); }, {0, 0}, {-1, 0}},
        {"createBox", [](Matrix& m) { m.createBox(2, 3, std::numbers::pi / 2, 10, 20); }, {1, 1}, {8, 23}},
        {"setTo", [](Matrix& m) { m.setTo(0, 1, -1, 0, 3, 4); }, {2, 5}, {-2, 6}},
    };
    for (const Case& c : cases) {
        Matrix m;
        c.build(m);
        Point p = m.transformPoint(c.in);
        EXPECT_NEAR(p.x, c.out.x, kEps) << c.name;
        EXPECT_NEAR(p.y, c.out.y, kEps) << c.name;
    }
}

TEST(Matrix, ConcatAppliesArgumentLast) {
    Matrix scale(2, 0, 0, 2, 0, 0), move(1, 0, 0, 1, 10, 0);
    Matrix m = scale;
    m.concat(move);
    EXPECT_EQ(m.transformPoint({1, 1}), Point(12, 2));
    Matrix n = move;
    // Moving first means the offset is scaled as well: (1, 1) goes to (11, 1) and then (22, 2),
    // and tx becomes 10 * 2 = 20.
    n.concat(scale);
    EXPECT_EQ(n.transformPoint({1, 1}), Point(22, 2));
    expectMatrix(n, 2, 0, 0, 2, 20, 0);
}

TEST(Matrix, InvertRoundTripsAndRefusesSingular) {
    Matrix m;
    m.createBox(2, 0.5, 0.3, 7, -3);
    Matrix inv = m;
    ASSERT_TRUE(inv.invert());
    Point p = inv.transformPoint(m.transformPoint({3.5, -1.25}));
    EXPECT_NEAR(p.x, 3.5, kEps);
    EXPECT_NEAR(p.y, -1.25, kEps);

    // The determinant is 1 * 4 - 2 * 2 = 0. invert must report this with false and must not leave
    // infinities or NaN from a division by zero in the fields.
    Matrix singular(1, 2, 2, 4, 5, 6);
    EXPECT_FALSE(singular.invert());
    EXPECT_TRUE(std::isfinite(singular.a) && std::isfinite(singular.tx));
}

TEST(Matrix, DeltaTransformIgnoresTranslation) {
    Matrix m(2, 0, 0, 3, 100, 200);
    EXPECT_EQ(m.deltaTransformPoint({1, 1}), Point(2, 3));
    EXPECT_EQ(m.transformPoint({1, 1}), Point(102, 203));
}

TEST(Matrix, GradientBoxMapsSquareOntoBox) {
    struct Case { double w, h, rot, tx, ty; Point left, right; };
    const Case cases[] = {
        // Unrotated: the square's left and right edge centres land on the box's side centres.
        {200, 100, 0, 10, 20, {10, 70}, {210, 70}},
        // A quarter turn runs the gradient top to bottom.
        {200, 100, std::numbers::pi / 2, 0, 0, {100, 0}, {100, 100}},
    };
    for (const Case& c : cases) {
        Matrix m;
        m.createGradientBox(c.w, c.h, c.rot, c.tx, c.ty);
        // The gradient square is centred on the origin, so its side centres lie half its size away
        // on the x axis. In the rotated row they end up 100 apart, the box's height, not its
        // width.
        Point l = m.transformPoint({-kGradientSquare / 2, 0});
        Point r = m.transformPoint({kGradientSquare / 2, 0});
        EXPECT_NEAR(l.x, c.left.x, 1e-6);
        EXPECT_NEAR(l.y, c.left.y, 1e-6);
        EXPECT_NEAR(r.x, c.right.x, 1e-6);
        EXPECT_NEAR(r.y, c.right.y, 1e-6);
    }
}

TEST(ColorTransform, ApplyClampsEachChannel) {
    struct Case { ColorTransform ct; uint32_t in, out; };
    // Pixels are packed as ARGB, while the constructor takes red, green, blue, alpha multipliers
    // and then the offsets in the same order. Results are truncated, so 255 * 0.5 gives 0x7F, and
    // clamped to 0..255, so 0x10 + 300 gives 0xFF and 0x20 - 300 gives 0. A NaN channel becomes 0.
    const Case cases[] = {
        {ColorTransform(), 0x80FF4020u, 0x80FF4020u},
        {ColorTransform(0.5, 0.5, 0.5, 1), 0xFFFF8040u, 0xFF7F4020u},
        {ColorTransform(1, 1, 1, 1, 300, -300, 10, 0), 0xFF102030u, 0xFFFF003Au},
        {ColorTransform(1, 1, 1, 0, 0, 0, 0, 128), 0x11223344u, 0x80223344u},
        {ColorTransform(2, 1, 1, 1), 0xFFC00000u, 0xFFFF0000u},
        {ColorTransform(std::numeric_limits<double>::quiet_NaN(), 1, 1, 1), 0xFFFFFFFFu, 0xFF00FFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ct.apply(c.in), c.out) << std::hex << c.in;
}

TEST(ColorTransform, ConcatEqualsApplyingArgumentFirst) {
    ColorTransform outer(0.5, 1, 2, 1, 10, 0, -20, 0);
    ColorTransform inner(1, 0.5, 1, 0.5, 20, 40, 0, 10);
    ColorTransform both = outer;
    // The merged offset is the outer offset plus the outer multiplier times the inner offset. For
    // red that is 10 + 0.5 * 20 = 20, so 0x40 becomes 32 + 20 = 52, the same as 64 + 20 = 84
    // followed by 42 + 10.
    both.concat(inner);
    // Inputs chosen so no channel clamps between the two steps.
    const uint32_t inputs[] = {0xFF000000u, 0x80406080u, 0x7E7E7E7Eu, 0x10203040u};
    for (uint32_t in : inputs) EXPECT_EQ(both.apply(in), outer.apply(inner.apply(in))) << std::hex << in;
}

TEST(ColorTransform, ColorProperty) {
    ColorTransform ct(0.3, 0.4, 0.5, 0.6, 1, 2, 3, 4);
    // The colour goes into the offsets and the colour multipliers drop to zero, so the source
    // colour no longer matters. The top byte 0x12 is discarded and does not reach the alpha
    // offset.
    ct.setColor(0x12345678u);
    EXPECT_EQ(ct.redMultiplier, 0);
    EXPECT_EQ(ct.greenMultiplier, 0);
    EXPECT_EQ(ct.blueMultiplier, 0);
    EXPECT_EQ(ct.alphaMultiplier, 0.6);  // alpha untouched
    EXPECT_EQ(ct.alphaOffset, 4);
    EXPECT_EQ(ct.color(), 0x345678u);
    EXPECT_EQ(ct.apply(0x80FFFFFFu), 0x50345678u);  // 128 * 0.6 + 4, truncated
}
