// Child order, bounds and coordinate conversion of the display list.
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Exercises a tree of sprites, shapes and bitmaps through small hand-built scenes with known
// geometry. Each test builds its objects, joins them through addChild, changes transforms or
// order, then compares the results with numbers worked out by hand. Scenes that need global
// coordinates hang from a Stage, whose own space is the reference for bounds, points and hits. The
// helpers turn child order into a string, supply named sprites and filled boxes, and compare
// rectangles within a tolerance.
std::string names(const DisplayObjectContainer& c) {
    std::string s;
    for (int i = 0; i < c.numChildren(); ++i) s += c.getChildAt(i)->name();
    return s;
}

SpritePtr named(const char* n) {
    auto s = Sprite::create();
    s->setName(n);
    return s;
}

// The offset goes into the drawing, not into the shape's position, so x() and y() keep their
// defaults and a test can move the shape separately.
ShapePtr box(double x, double y, double w, double h) {
    auto s = Shape::create();
    s->graphics().beginFill(0xFFFFFF);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

// The tolerance absorbs rounding from sines and cosines, since the cosine of 90 degrees does not
// come out as exactly zero.
void expectRect(const Rectangle& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-9) << what;
    EXPECT_NEAR(r.y, y, 1e-9) << what;
    EXPECT_NEAR(r.width, w, 1e-9) << what;
    EXPECT_NEAR(r.height, h, 1e-9) << what;
}

} // namespace

TEST(DisplayListTest, ChildOrderOperations) {
    auto root = named("r");
    auto a = named("a"), b = named("b"), c = named("c");
    root->addChild(a);
    root->addChild(b);
    root->addChildAt(c, 0);
    EXPECT_EQ(names(*root), "cab");
    // The index counts positions after the child has been taken out: "cab" without c is "ab", and
    // inserting at 2 gives "abc".
    root->setChildIndex(c.get(), 2);
    EXPECT_EQ(names(*root), "abc");
    root->swapChildren(a.get(), c.get());
    EXPECT_EQ(names(*root), "cba");
    root->addChild(c);  // re-adding moves it to the top
    EXPECT_EQ(names(*root), "bac");
    EXPECT_EQ(root->getChildIndex(a.get()), 1);
    auto other = named("o");
    other->addChild(a);  // adding elsewhere takes it out of the old parent
    EXPECT_EQ(names(*root), "bc");
    EXPECT_EQ(a->parent(), other.get());
    EXPECT_EQ(root->removeChild(a.get()), nullptr);  // not a child here: nothing happens
    EXPECT_EQ(root->getChildIndex(a.get()), -1);
    EXPECT_EQ(root->removeChildAt(0)->name(), "b");
    EXPECT_EQ(names(*root), "c");
}

TEST(DisplayListTest, InvalidChildOperationsThrow) {
    auto root = named("r");
    auto a = named("a");
    root->addChild(a);
    EXPECT_THROW(root->addChildAt(named("x"), 5), RangeError);
    EXPECT_THROW(root->addChildAt(named("x"), -1), RangeError);
    EXPECT_THROW(a->addChild(root), ArgumentError);  // a cycle
    EXPECT_THROW(root->addChild(root), ArgumentError);
    // The temporary sprite lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_THROW(root->setChildIndex(named("x").get(), 0), ArgumentError);
    EXPECT_THROW(root->removeChildAt(3), RangeError);
    // The rejected calls must leave no partly attached child behind, so the count is still the one
    // from before them.
    EXPECT_EQ(root->numChildren(), 1);
    // A container counts as containing itself.
    EXPECT_TRUE(root->contains(root.get()));
    auto deep = named("d");
    a->addChild(deep);
    EXPECT_TRUE(root->contains(deep.get()));
    // The isContainer() test must come first, because static_cast does not check the type.
    EXPECT_FALSE(deep->isContainer() && static_cast<DisplayObjectContainer*>(deep.get())->contains(root.get()));
}

TEST(DisplayListTest, TransformPropertiesAndMatrix) {
    auto s = Sprite::create();
    // Angles are brought into the half turn either side of zero: 270 - 360 = -90, and below -190 +
    // 360 = 170.
    s->setRotation(270);
    EXPECT_DOUBLE_EQ(s->rotation(), -90);
    s->setRotation(-190);
    EXPECT_DOUBLE_EQ(s->rotation(), 170);
    s->setAlpha(-0.5);
    EXPECT_EQ(s->alpha(), 0);
    s->setAlpha(3);
    EXPECT_EQ(s->alpha(), 1);
    s->setRotation(90);
    s->setScaleX(2);
    s->setX(10);
    // With scaleX 2 and a 90 degree turn, a = 2 cos 90 = 0, b = 2 sin 90 = 2 and c = -sin 90 = -1.
    const Matrix m = s->matrix();
    EXPECT_NEAR(m.a, 0, 1e-12);
    EXPECT_NEAR(m.b, 2, 1e-12);
    EXPECT_NEAR(m.c, -1, 1e-12);
    EXPECT_NEAR(m.tx, 10, 1e-12);
    // Writing a matrix back gives the same properties.
    auto t = Sprite::create();
    t->setMatrix(m);
    EXPECT_NEAR(t->scaleX(), 2, 1e-12);
    EXPECT_NEAR(t->scaleY(), 1, 1e-12);
    EXPECT_NEAR(t->rotation(), 90, 1e-9);
    EXPECT_NEAR(t->x(), 10, 1e-12);
}

TEST(DisplayListTest, BoundsUnderScaleRotationAndNesting) {
    auto stage = std::make_shared<Stage>(800, 600);
    auto parent = Sprite::create();
    auto child = box(0, 0, 20, 10);
    parent->addChild(child);
    stage->addChild(parent);
    struct Case { double px, py, psx, psy, prot, cx, cy, crot; Rectangle expect; };
    // In the second row the child spans 5 to 25, doubled to 10 to 50 and moved by 100, which gives
    // x 110 and width 40. In the third, the turn maps (x, y) to (-y, x), so a 20 by 10 box lands
    // at x -10 to 0 and y 0 to 20.
    const Case cases[] = {
        {0, 0, 1, 1, 0, 0, 0, 0, {0, 0, 20, 10}},
        {100, 50, 2, 3, 0, 5, 0, 0, {110, 50, 40, 30}},
        {0, 0, 1, 1, 90, 0, 0, 0, {-10, 0, 10, 20}},
        {10, 10, 1, 1, 0, 0, 0, 180, {-10, 0, 20, 10}},
        {0, 0, 2, 1, 90, 0, 0, 0, {-10, 0, 10, 40}},  // scale applies before rotation
    };
    for (const auto& c : cases) {
        // Each row sets the same eight properties, so nothing carries over from the row before.
        parent->setX(c.px); parent->setY(c.py);
        parent->setScaleX(c.psx); parent->setScaleY(c.psy);
        parent->setRotation(c.prot);
        child->setX(c.cx); child->setY(c.cy);
        child->setRotation(c.crot);
        expectRect(parent->getBounds(stage.get()), c.expect.x, c.expect.y, c.expect.width, c.expect.height, "stage");
        // width() and height() are measured in the space of the object's parent. That is the
        // untransformed stage here, so they match the stage bounds.
        EXPECT_NEAR(parent->width(), c.expect.width, 1e-9);
        EXPECT_NEAR(parent->height(), c.expect.height, 1e-9);
    }
    child->setRotation(0);
    child->setX(0);
    // The parent still has the last row's scale and rotation, yet the size stays 20 by 10: bounds
    // in an object's own space ignore the transforms above it.
    expectRect(child->getBounds(child.get()), 0, 0, 20, 10, "own space");
}

TEST(DisplayListTest, WidthAndHeightSettersScale) {
    auto s = box(0, 0, 40, 20);
    // Setting a size changes the scale: 80 / 40 = 2, and 10 / 20 = 0.5 for the height.
    s->setWidth(80);
    s->setHeight(10);
    EXPECT_DOUBLE_EQ(s->scaleX(), 2);
    EXPECT_DOUBLE_EQ(s->scaleY(), 0.5);
    EXPECT_DOUBLE_EQ(s->width(), 80);
    auto empty = Sprite::create();
    empty->setWidth(50);  // nothing to scale
    EXPECT_EQ(empty->scaleX(), 1);
    // A bitmap takes its size from its pixels: 4 rows times 3 is 12.
    auto bmp = Bitmap::create(BitmapData::create(8, 4));
    bmp->setScaleY(3);
    EXPECT_DOUBLE_EQ(bmp->height(), 12);
}

TEST(DisplayListTest, GlobalToLocalRoundTripsUnderRotationAndScale) {
    auto stage = std::make_shared<Stage>(800, 600);
    auto outer = Sprite::create();
    auto inner = Sprite::create();
    // An uneven scale combined with nested rotations skews the axes, so the way back has to invert
    // the whole chain of transforms.
    outer->setX(100); outer->setY(200); outer->setRotation(30); outer->setScaleX(2);
    inner->setX(-15); inner->setScaleY(-0.5); inner->setRotation(-75);
    outer->addChild(inner);
    stage->addChild(outer);
    const Point pts[] = {{0, 0}, {10, -3}, {-250.5, 1e3}};
    for (const auto& p : pts) {
        const Point g = inner->localToGlobal(p);
        const Point back = inner->globalToLocal(g);
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    // A known case: 90 degrees and a scale of 2 about (100, 100).
    auto s = Sprite::create();
    s->setX(100); s->setY(100); s->setRotation(90); s->setScaleX(2); s->setScaleY(2);
    stage->addChild(s);
    // Relative to the origin at (100, 100) the point is (0, 20). Undoing the turn gives (20, 0),
    // and halving gives (10, 0).
    const Point l = s->globalToLocal({100, 120});
    EXPECT_NEAR(l.x, 10, 1e-9);
    EXPECT_NEAR(l.y, 0, 1e-9);
    // mouseX() and mouseY() take no point; they convert the position last given to the stage. Here
    // the offset (0, 40) becomes (20, 0).
    stage->dispatchMouseMove(100, 140, false);
    EXPECT_NEAR(s->mouseX(), 20, 1e-9);
    EXPECT_NEAR(s->mouseY(), 0, 1e-9);
}

TEST(DisplayListTest, ScrollRectClipsBoundsAndShiftsContent) {
    auto stage = std::make_shared<Stage>(800, 600);
    auto holder = Sprite::create();
    auto content = box(0, 0, 500, 500);
    holder->addChild(content);
    holder->setX(10);
    // The window's top left corner (50, 20) is drawn at the holder's origin, and the 500 by 500
    // content is cut to 100 by 40.
    holder->setScrollRect(Rectangle(50, 20, 100, 40));
    stage->addChild(holder);
    expectRect(holder->getBounds(stage.get()), 10, 0, 100, 40, "clipped");
    // Content point (50, 20) sits at the holder's origin.
    const Point g = content->localToGlobal({50, 20});
    EXPECT_NEAR(g.x, 10, 1e-9);
    EXPECT_NEAR(g.y, 0, 1e-9);
    EXPECT_TRUE(holder->hitTestPoint(20, 10, false));
    // The content reaches far below y 50, but the clip ends at 40.
    EXPECT_FALSE(holder->hitTestPoint(20, 50, false));
    // Under a rotated parent the clip follows the rotation.
    auto rot = Sprite::create();
    rot->setRotation(90);
    stage->removeChild(holder.get());
    rot->addChild(holder);
    stage->addChild(rot);
    // Before the turn the clip spans x 10 to 110 and y 0 to 40; mapping (x, y) to (-y, x) gives x
    // -40 to 0 and y 10 to 110.
    expectRect(holder->getBounds(stage.get()), -40, 10, 40, 100, "rotated");
}

TEST(DisplayListTest, HitTestPointWithShapeFlagUsesPixels) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto bd = BitmapData::create(4, 4, true, 0);
    // One opaque pixel in a clear bitmap separates a pixel test from a bounds test. With the
    // bitmap at x 10, the global point (11.5, 1.5) falls in this pixel.
    bd->setPixel32(1, 1, 0xFF00FF00);
    auto bmp = Bitmap::create(bd);
    bmp->setX(10);
    stage->addChild(bmp);
    EXPECT_TRUE(bmp->hitTestPoint(11.5, 1.5, true));
    EXPECT_FALSE(bmp->hitTestPoint(10.5, 0.5, true));
    EXPECT_TRUE(bmp->hitTestPoint(10.5, 0.5, false));
    EXPECT_FALSE(bmp->hitTestPoint(9.5, 0.5, false));
}

TEST(DisplayListTest, DrawingASpriteIntoABitmapUsesContentChildrenAndMatrix) {
    auto root = Sprite::create();
    root->setX(500);  // the object's own transform is not applied
    root->graphics().beginFill(0xFF0000);
    root->graphics().drawRect(0, 0, 4, 4);
    root->graphics().endFill();
    auto tex = BitmapData::create(2, 2, true, 0xFF00FF00);
    auto child = Bitmap::create(tex);
    child->setX(4);
    child->setColorTransform(ColorTransform(0, 0, 1, 1, 0, 0, 255, 0));  // green -> blue
    root->addChild(child);
    auto quads = Shape::create();
    quads->graphics().beginBitmapFill(tex);
    const std::vector<double> where{0, 6};
    quads->graphics().drawQuads({0, 0, 2, 2}, nullptr, &where);
    root->addChild(quads);
    auto hidden = Bitmap::create(BitmapData::create(2, 2, true, 0xFFFFFFFF));
    // This white bitmap is the topmost child and sits at the origin, so drawing it by mistake
    // would turn the sample at (1, 1) white.
    hidden->setVisible(false);
    root->addChild(hidden);

    auto target = BitmapData::create(16, 16, true, 0);
    Matrix m;
    m.scale(2, 2);
    target->draw(*root, &m);
    struct Case { int x, y; uint32_t want; };
    // The matrix doubles the scene: the red square fills 0 to 8, the recoloured child x 8 to 12,
    // and the quad y 12 to 16. The last sample lies in the gap between the red square and the
    // quad.
    const Case cases[] = {{1, 1, 0xFFFF0000}, {7, 7, 0xFFFF0000}, {9, 1, 0xFF0000FF}, {11, 3, 0xFF0000FF},
                          {13, 1, 0x00000000}, {1, 13, 0xFF00FF00}, {1, 9, 0x00000000}};
    for (const auto& c : cases) EXPECT_EQ(target->getPixel32(c.x, c.y), c.want) << c.x << "," << c.y;
}
