// Frames and frame collections: regions, transforms, painted pixels, derived frames, image
// frames and tile grids.
#include "tests/engine/GfxTestSupport.h"

#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/PxTileFrames.h"

#include <array>
#include <cmath>

using gfxtest::GfxTest;
using gfxtest::coordImage;
using gfxtest::coordPixel;

namespace {

using FrameTest = GfxTest;

// The pixel at (x, y) of a coordImage is coordPixel(x, y), so a painted colour tells which stored
// pixel it came from. The key names the graphic in the cache; a test that needs several sheets at
// once gives each its own.
PxGraphicPtr sheet(int w, int h, const std::string& key = "sheet") {
    return PxG::bitmap().add(coordImage(w, h), false, key);
}

std::shared_ptr<PxFramesCollection> collectionOf(const PxGraphicPtr& g) {
    return PxFramesCollection::make<PxAtlasFrames>(g);
}

// r is the region as it lies on the sheet, sw by sh is the upright, untrimmed size, and ox and oy
// place the kept part within that box. For a quarter turn the sides swap: a region of 30x50 stands
// for a frame of 50x30.
PxFramePtr atlasFrame(const PxGraphicPtr& g, PxRectPtr r, double sw, double sh, double ox, double oy, int angle = 0,
                      std::optional<std::string> name = std::nullopt) {
    return collectionOf(g)->addAtlasFrame(r, PxPoint::get(sw, sh), PxPoint::get(ox, oy), name, angle);
}

// The ASSERT leaves only this helper, so on a null rectangle the caller fails but carries on. It
// also requires the function to return void.
void expectRect(const PxRectPtr& r, double x, double y, double w, double h) {
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x, x);
    EXPECT_DOUBLE_EQ(r->y, y);
    EXPECT_DOUBLE_EQ(r->width, w);
    EXPECT_DOUBLE_EQ(r->height, h);
}

TEST_F(FrameTest, UvHoldsEdgesNotSize) {
    const auto f = collectionOf(sheet(64, 32))->addSpriteSheetFrame(PxRect::get(16, 0, 16, 16));
    // On a 64x32 sheet the left edge is 16 / 64 = 0.25 and the top is 0. The width and height
    // fields hold the right and bottom edges, 32 / 64 = 0.5 and 16 / 32 = 0.5; a real width would
    // be 0.25.
    expectRect(f->uv, 0.25, 0, 0.5, 0.5);
}

TEST_F(FrameTest, QuarterTurnedFrameMapsIntoItsSourceImage) {
    const PxFramePtr f = atlasFrame(sheet(64, 80), PxRect::get(10, 20, 30, 50), 50, 30, 0, 0, 90);
    const auto& m = f->blitMatrix;
    // The matrix is stored as a, b, c, d, tx, ty, so x uses entries 0, 2 and 4, and y uses 1, 3
    // and 5.
    auto map = [&](double x, double y) { return std::pair(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]); };
    // The region's top left corner lands on the top right of the upright 50x30 frame, and below
    // its bottom right corner lands on the bottom left. These are corner points, hence 50 and 30
    // rather than the last pixels 49 and 29.
    EXPECT_EQ(map(10, 20), std::pair(50.0, 0.0));
    EXPECT_EQ(map(40, 70), std::pair(0.0, 30.0));
    const auto out = f->paint();
    ASSERT_EQ(out->width(), 50);
    ASSERT_EQ(out->height(), 30);
    // Destination (u, v) shows stored pixel (10 + v, 69 - u).
    for (auto [u, v] : {std::pair(0, 0), std::pair(49, 29), std::pair(20, 7)})
        EXPECT_EQ(out->getPixel32(u, v), coordPixel(10 + v, 69 - u)) << u << "," << v;
}

TEST_F(FrameTest, PaintUndoesStorageAndPlacesTrim) {
    struct Case {
        const char* name;
        PxRectPtr region;
        double sw, sh, ox, oy;
        int angle;
        int outW, outH;
        // destination pixel -> stored pixel (x, y), or (-1, -1) for transparent
        std::vector<std::array<int, 4>> probes;
    };
    // In the trimmed case a destination pixel reads from (x - 2 + 10, y - 3 + 20), so (31, 42)
    // reads (39, 59), the last pixel of the region, and (33, 45) lies past it. In the turned case
    // (u, v) reads (39 - v, u), so (5, 10) reads (29, 5).
    const Case cases[] = {
        {"trimmed", PxRect::get(10, 20, 30, 40), 34, 46, 2, 3, 0, 34, 46,
         {{2, 3, 10, 20}, {31, 42, 39, 59}, {0, 0, -1, -1}, {33, 45, -1, -1}}},
        {"turned back", PxRect::get(0, 0, 40, 30), 30, 40, 0, 0, -90, 30, 40,
         {{0, 0, 39, 0}, {29, 39, 0, 29}, {5, 10, 29, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the sheet's key, so the cases do not share a graphic.
        const PxFramePtr f = atlasFrame(sheet(64, 64, c.name), c.region, c.sw, c.sh, c.ox, c.oy, c.angle);
        const auto out = f->paint();
        ASSERT_EQ(out->width(), c.outW);
        ASSERT_EQ(out->height(), c.outH);
        for (const auto& p : c.probes) {
            const uint32_t want = p[2] < 0 ? 0u : coordPixel(p[2], p[3]);
            EXPECT_EQ(out->getPixel32(p[0], p[1]), want) << p[0] << "," << p[1];
        }
    }
}

// A frame that is its whole image paints the image's pixels wherever it is painted from, and what
// it paints is a bitmap of its own: writing it leaves the image as it was.
TEST_F(FrameTest, AWholeImagePaintsItsPixelsIntoABitmapOfItsOwn) {
    struct Case {
        const char* name;
        double ox, oy;       // the frame's offset in its source box
        platform::Point at;  // where it is painted
        int reuse;           // the width of a bitmap to paint into (0: none)
    };
    const Case cases[] = {
        {"in place", 0, 0, {0, 0}, 0},
        {"into a bitmap of its size", 0, 0, {0, 0}, 6},
        {"into a bitmap of another size", 0, 0, {0, 0}, 3},
        {"painted further on", 0, 0, {1, 2}, 0},
        {"offset and painted back", 1, 0, {-1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PxGraphicPtr g = sheet(6, 4, c.name);
        const PxFramePtr f = atlasFrame(g, PxRect::get(0, 0, 6, 4), 6, 4, c.ox, c.oy);
        // The bitmap to paint into starts white, so a pixel that painting failed to clear or cover
        // would show up in the comparison.
        platform::BitmapDataPtr into = c.reuse ? platform::BitmapData::create(c.reuse, 4, true, 0xFFFFFFFFu) : nullptr;
        const auto out = f->paint(into, &c.at, false, true);
        // The size is checked in each case because the bitmap of width 3 cannot hold the result;
        // what comes back is then 6 wide all the same.
        ASSERT_EQ(out->width(), 6);
        ASSERT_EQ(out->height(), 4);
        // Offset and painting point add up. In the last case 1 and -1 cancel, so the whole image
        // shows again. With (1, 2) the first column and first two rows stay transparent, and the
        // image's last column and last two rows are cut off.
        const int dx = int(c.ox + c.at.x), dy = int(c.oy + c.at.y);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x - dx >= 0 && x - dx < 6 && y - dy >= 0 && y - dy < 4;
                EXPECT_EQ(out->getPixel32(x, y), inside ? coordPixel(x - dx, y - dy) : 0u) << x << "," << y;
            }
        // Overwrites the whole result, then looks at the image's first and last pixels. If paint
        // had handed out the image's own bitmap, they would have changed.
        out->fillRect(out->rect(), 0x12345678u);
        EXPECT_EQ(g->bitmap->getPixel32(0, 0), coordPixel(0, 0));
        EXPECT_EQ(g->bitmap->getPixel32(5, 3), coordPixel(5, 3));
    }
    // An opaque image paints into a transparent bitmap, as any frame does.
    const PxGraphicPtr opaque = PxG::bitmap().add(platform::BitmapData::create(3, 2, false, 0xFF102030u), false, "opaque");
    const auto out = atlasFrame(opaque, PxRect::get(0, 0, 3, 2), 3, 2, 0, 0)->paint();
    EXPECT_TRUE(out->transparent());
    EXPECT_EQ(out->getPixel32(2, 1), 0xFF102030u);
}

TEST_F(FrameTest, PaintRotatedAndFlippedTurnsWithinTheSourceBox) {
    // The region covers x 4 to 8 and y 2 to 7 on the sheet. The rest of the sheet is filled too,
    // so a wrong turn or a missing clip would show a neighbour's colour.
    const PxFramePtr f = atlasFrame(sheet(16, 16), PxRect::get(4, 2, 5, 6), 5, 6, 0, 0);
    const auto mirrored = f->paintRotatedAndFlipped(nullptr, nullptr, 0, true, false);
    ASSERT_EQ(mirrored->width(), 5);
    // Mirrored, the first column shows the region's last one, 4 + 5 - 1 = 8, while the rows keep
    // their order.
    EXPECT_EQ(mirrored->getPixel32(0, 0), coordPixel(8, 2));
    EXPECT_EQ(mirrored->getPixel32(4, 5), coordPixel(4, 7));

    const auto turned = f->paintRotatedAndFlipped(nullptr, nullptr, 90);
    ASSERT_EQ(turned->width(), 6);
    ASSERT_EQ(turned->height(), 5);
    // A turn by 90 is clockwise: the bottom left pixel (4, 7) moves to the top left, and the top
    // right pixel (8, 2) moves to the bottom right.
    EXPECT_EQ(turned->getPixel32(0, 0), coordPixel(4, 7));
    EXPECT_EQ(turned->getPixel32(5, 4), coordPixel(8, 2));

    // Drawn into a bigger bitmap at a point, the neighbouring sheet pixels stay out.
    auto into = platform::BitmapData::create(12, 12, true, 0);
    const platform::Point at(3, 2);
    f->paintRotatedAndFlipped(into, &at, 90);
    // The turned frame is 6x5, so from (3, 2) it covers x 3 to 8 and y 2 to 6. The points (9, 2)
    // and (3, 7) are the first ones outside.
    EXPECT_EQ(into->getPixel32(3, 2), coordPixel(4, 7));
    EXPECT_EQ(into->getPixel32(9, 2), 0u);
    EXPECT_EQ(into->getPixel32(3, 7), 0u);
}

TEST_F(FrameTest, PrepareMatrixMirrorsOnlyWhereFlagsDiffer) {
    const PxFramePtr f = atlasFrame(sheet(16, 16), PxRect::get(4, 2, 5, 6), 5, 6, 1, 0);
    f->sourceSize->x = 5.7;  // mirroring uses the truncated width
    PxMatrix m;
    f->prepareMatrix(m);
    EXPECT_EQ((std::vector<double>{m.a, m.b, m.c, m.d, m.tx, m.ty}), f->tileMatrix);
    f->prepareMatrix(m, 0, true, false);
    EXPECT_EQ(m.a, -1);
    // The offset 1 is mirrored to -1 and the width 5.7 counts as 5, which gives 4; the untruncated
    // width would give 4.7.
    EXPECT_EQ(m.tx, -1 + 5);
    f->flipX = true;
    f->prepareMatrix(m, 0, true, false);
    EXPECT_EQ(m.a, 1) << "asking for the stored flip draws it as stored";
    // When blitting is on and tile rendering is off, the matrix comes back as the identity
    // although a turn and a flip are asked for.
    PxG::renderBlit = true;
    PxG::renderTile = false;
    f->prepareMatrix(m, 90, false, true);
    EXPECT_TRUE(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == 0 && m.ty == 0);
}

TEST_F(FrameTest, SubFrameOutsideIsEmptyAndEmptyStaysFrameless) {
    const auto c = collectionOf(sheet(16, 16));
    const PxFramePtr f = c->addSpriteSheetFrame(PxRect::get(0, 0, 8, 8));
    // The request starts at (20, 20), past the 8x8 frame. The result shows nothing but keeps the
    // size asked for, so layout that relies on the source size still works.
    const PxFramePtr outside = f->subFrameTo(PxRect::get(20, 20, 4, 3));
    EXPECT_EQ(outside->type, PxFrameType::EMPTY);
    expectRect(outside->frame, 0, 0, 0, 0);
    EXPECT_EQ(outside->offset->x, 0);
    EXPECT_EQ(outside->sourceSize->x, 4);
    EXPECT_EQ(outside->sourceSize->y, 3);

    const PxFramePtr empty = c->addEmptyFrame(PxRect::get(0, 0, 5, 5));
    const PxFramePtr sub = empty->subFrameTo(PxRect::get(0, 0, 2, 2));
    EXPECT_EQ(sub->type, PxFrameType::EMPTY);
    // Here the rectangle is null, while the empty frame cut from a regular one above has a
    // rectangle of zero size. Code that handles empty frames has to allow for both.
    EXPECT_EQ(sub->frame, nullptr);
}

TEST_F(FrameTest, ClipBorderAndCopy) {
    const PxGraphicPtr g = sheet(64, 32);
    const PxFramePtr trimmed = atlasFrame(g, PxRect::get(0, 0, 20, 20), 30, 30, 4, 6, 0, std::string("t"));
    const PxFramePtr clipped = trimmed->clipTo(PxRect::get(0, 0, 10, 10));
    EXPECT_EQ(clipped->name, "t");
    EXPECT_EQ(clipped->sourceSize->x, 30);
    EXPECT_EQ(clipped->offset->x, 4);
    EXPECT_EQ(clipped->offset->y, 6);
    // The clip is given in source-box coordinates. The kept part starts at (4, 6), so a 10x10 clip
    // leaves 10 - 4 = 6 columns and 10 - 6 = 4 rows of it. Box size and offset stay, so the
    // picture does not move.
    expectRect(clipped->frame, 0, 0, 6, 4);

    const PxFramePtr plain = atlasFrame(g, PxRect::get(16, 0, 32, 32), 32, 32, 0, 0, 0, std::string("p"));
    // One pixel goes from each side: the region moves from (16, 0) to (17, 1), and 32 - 2 = 30
    // remains. Unlike a clip, this shrinks the source box as well.
    const PxFramePtr inset = plain->setBorderTo(PxPoint::get(1, 1));
    EXPECT_EQ(inset->sourceSize->x, 30);
    EXPECT_EQ(inset->sourceSize->y, 30);
    EXPECT_EQ(inset->offset->x, 0);
    EXPECT_EQ(inset->name, "p");
    expectRect(inset->frame, 17, 1, 30, 30);

    const PxFramePtr copy = trimmed->copyTo();
    // The copy has a rectangle object of its own, so changing one frame's region leaves the
    // other's alone.
    EXPECT_NE(copy->frame, trimmed->frame);
    expectRect(copy->frame, 0, 0, 20, 20);
    EXPECT_EQ(copy->offset->y, 6);
    EXPECT_EQ(copy->blitMatrix, trimmed->blitMatrix);
}

TEST_F(FrameTest, SubFrameOfTurnedFrameMapsBackIntoTheSheet) {
    // Stored turned -90: the upright 30x40 image lies as 40x30 at (0, 0).
    const PxFramePtr f = atlasFrame(sheet(64, 64), PxRect::get(0, 0, 40, 30), 30, 40, 0, 0, -90);
    // Upright rows 0 to 9 are stored as columns 39 down to 30, so the requested rectangle has to
    // be turned before it is cut from the region.
    const PxFramePtr top = f->subFrameTo(PxRect::get(0, 0, 30, 10));
    const auto out = top->paint();
    const auto whole = f->paint();
    for (int v = 0; v < 10; ++v)
        for (int u : {0, 15, 29}) EXPECT_EQ(out->getPixel32(u, v), whole->getPixel32(u, v)) << u << "," << v;
}

TEST_F(FrameTest, SortByNameReadsTheMiddleNumber) {
    auto named = [](const char* n) {
        auto f = std::make_shared<PxFrame>();
        f->name = n;
        return f;
    };
    struct Case { const char* a; const char* b; int pre, post; int want; };
    // pre characters are dropped from the front and post from the back, the rest is read as a
    // whole number, and the result is the difference: 9 - 10 = -1. Text that is no number counts
    // as 0, so idlexx against idle3 gives -3. Hexadecimal and signed numbers are read too, and
    // names shorter than the cut compare as 0.
    const Case cases[] = {
        {"idle9.png", "idle10.png", 4, 4, -1},
        {"idlexx.png", "idle3.png", 4, 4, -3},
        {"run0010", "run2", 3, 0, 8},
        {"a0x1F", "a0", 1, 0, 31},
        {"x-4", "x", 1, 0, -4},
        {"ab", "cd", 9, 9, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PxFrame::sortByName(named(c.a), named(c.b), c.pre, c.post), c.want) << c.a;

    std::vector<PxFramePtr> list = {named("run0010"), named("run2"), named("runX"), named("run1"), named("runY")};
    PxFrame::sort(list, 3, 0);
    std::vector<std::string> order;
    for (const auto& f : list) order.push_back(*f->name);
    // runX and runY both count as 0, so they come first and keep the order they had in the list.
    EXPECT_EQ(order, (std::vector<std::string>{"runX", "runY", "run1", "run2", "run0010"}));
}

TEST_F(FrameTest, TextForm) {
    auto f = std::make_shared<PxFrame>();
    EXPECT_EQ(f->toString(), "(name: null)");
    f->name = "a";
    EXPECT_EQ(f->toString(), "(name: a)");
}

TEST_F(FrameTest, PaintingAnEmptyFrameOnlyClears) {
    const PxFramePtr f = collectionOf(sheet(4, 4))->addEmptyFrame(PxRect::get(0, 0, 3, 2));
    auto into = platform::BitmapData::create(10, 10, true, 0xFFFFFFFF);
    const platform::Point at(1, 1);
    // Just the 3x2 source box at (1, 1) is cleared, x 1 to 3 and y 1 to 2. The points (4, 1) and
    // (1, 3) lie directly beyond it and must stay white.
    f->paint(into, &at);
    EXPECT_EQ(into->getPixel32(1, 1), 0u);
    EXPECT_EQ(into->getPixel32(3, 2), 0u);
    EXPECT_EQ(into->getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(into->getPixel32(4, 1), 0xFFFFFFFFu);
    EXPECT_EQ(into->getPixel32(1, 3), 0xFFFFFFFFu);
}

TEST_F(FrameTest, SpriteSheetRegionsAreClampedToTheBitmap) {
    struct Case { double x, y, w, h; double ex, ey, ew, eh; };
    // The first region keeps 64 - 60 = 4 columns, and the second loses the 5 that lie left of the
    // sheet. The third lies wholly outside and shrinks to nothing at the bottom right corner. NaN
    // as x gives x 0 and width 0 but leaves the height alone.
    const Case cases[] = {
        {60, 10, 20, 20, 60, 10, 4, 20},
        {-5, 0, 10, 10, 0, 0, 5, 10},
        {70, 40, 5, 5, 64, 32, 0, 0},
        {std::nan(""), 0, 8, 8, 0, 0, 0, 8},
    };
    const auto c = collectionOf(sheet(64, 32));
    for (const Case& k : cases) {
        const PxFramePtr f = c->addSpriteSheetFrame(PxRect::get(k.x, k.y, k.w, k.h));
        expectRect(f->frame, k.ex, k.ey, k.ew, k.eh);
        EXPECT_EQ(f->sourceSize->x, k.ew);
        EXPECT_EQ(f->sourceSize->y, k.eh);
    }
}

TEST_F(FrameTest, CollectionLookups) {
    const auto c = collectionOf(sheet(16, 16));
    const PxFramePtr a = c->addAtlasFrame(PxRect::get(0, 0, 4, 4), PxPoint::get(4, 4), PxPoint::get(), std::string("a"));
    // A name already taken returns the frame that has it, and the new region is ignored; the
    // rectangle checked below is still the first one.
    EXPECT_EQ(c->addAtlasFrame(PxRect::get(8, 8, 2, 2), PxPoint::get(2, 2), PxPoint::get(), std::string("a")), a);
    EXPECT_EQ(c->get_numFrames(), 1);
    expectRect(a->frame, 0, 0, 4, 4);
    const PxFramePtr sheetFrame = c->addSpriteSheetFrame(PxRect::get(4, 4, 4, 4));
    // Looking up no name finds the first frame without one, here the sheet frame at index 1. It
    // does not mean "not found".
    EXPECT_EQ(c->getIndexByName(std::nullopt), 1);
    EXPECT_EQ(c->getIndexByName(std::string("a")), 0);
    EXPECT_EQ(c->getFrameIndex(sheetFrame), 1);
    EXPECT_EQ(c->getByIndex(-1), nullptr);
    EXPECT_EQ(c->getByIndex(c->get_numFrames()), nullptr);
    EXPECT_EQ(c->getByName("a"), a);
    const PxFramePtr empty = c->addEmptyFrame(PxRect::get(1, 1, 7, 9));
    // An empty frame drops the position it was given and keeps the size as its source size alone.
    expectRect(empty->frame, 0, 0, 0, 0);
    EXPECT_EQ(empty->sourceSize->y, 9);
    EXPECT_EQ(c->get_numFrames(), 3);

    PxFramesCollection plain(nullptr);
    // The base class has no border handling of its own and throws; the message is compared letter
    // by letter, so its spelling must stay as it is.
    try {
        plain.addBorder(PxPoint::get(1, 1));
        FAIL() << "expected an error";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "To be overriden in subclasses");
    }
}

TEST_F(FrameTest, ImageFramesAreSharedByRectangle) {
    const PxGraphicPtr g = sheet(32, 32);
    const auto whole = PxImageFrame::fromGraphic(g);
    EXPECT_EQ(PxImageFrame::fromGraphic(g), whole);
    EXPECT_EQ(PxImageFrame::fromGraphic(g, PxRect::get(0, 0, 32, 32)), whole);
    EXPECT_EQ(PxImageFrame::fromImage(g), whole);
    // Rectangles are compared with a small tolerance: a shift of 0.00000005 still finds the shared
    // collection, while 0.001 makes a new one.
    EXPECT_EQ(PxImageFrame::fromGraphic(g, PxRect::get(0.00000005, 0, 32, 32)), whole);
    EXPECT_NE(PxImageFrame::fromGraphic(g, PxRect::get(0.001, 0, 32, 32)), whole);

    const auto zero1 = PxImageFrame::fromGraphic(g, PxRect::get(0, 0, 0, 0));
    const auto zero2 = PxImageFrame::fromGraphic(g, PxRect::get(0, 0, 0, 0));
    EXPECT_NE(zero1, zero2) << "a zero-size region never matches";
    // A region of zero size is widened to the whole image, yet it is not matched with the
    // whole-image collection made above.
    expectRect(zero1->get_frame()->frame, 0, 0, 32, 32);

    const auto emptyOne = PxImageFrame::fromEmptyFrame(g, PxRect::get(0, 0, 5, 6));
    // Empty frames are shared by size alone, so the different position (9, 9) does not matter.
    EXPECT_EQ(PxImageFrame::fromEmptyFrame(g, PxRect::get(9, 9, 5, 6)), emptyOne);
    EXPECT_EQ(PxImageFrame::findEmptyFrame(g, PxRect::get(0, 0, 5, 7)), nullptr);
    EXPECT_EQ(PxImageFrame::findFrame(g, PxRect::get(0, 0, 0, 0)), nullptr) << "empty frames are not found";
    EXPECT_EQ(PxImageFrame(g).get_frame(), nullptr);
}

TEST_F(FrameTest, ImageFrameBorder) {
    const PxGraphicPtr g = sheet(32, 32);
    const auto image = PxImageFrame::fromGraphic(g);
    const auto bordered = std::dynamic_pointer_cast<PxImageFrame>(image->addBorder(PxPoint::get(1, 1)));
    ASSERT_TRUE(bordered);
    EXPECT_EQ(bordered->border->x, 1);
    EXPECT_EQ(bordered->get_frame()->sourceSize->x, 30);
    expectRect(bordered->get_frame()->frame, 1, 1, 30, 30);
    EXPECT_EQ(image->get_frame()->sourceSize->x, 32) << "the source collection is unchanged";
}

TEST_F(FrameTest, TileGridsOnAHundredByFifty) {
    struct Case { double tw, th; int cols, rows; };
    // Tiles that do not fit whole are dropped: 100 / 30 gives 3 columns and 50 / 30 gives 1 row. A
    // width of 0 means the whole width, hence one column. A tile of 101 is wider than the image
    // and gives 0 columns, a valid collection without frames.
    const Case cases[] = {{25, 25, 4, 2}, {30, 30, 3, 1}, {0, 25, 1, 2}, {100, 50, 1, 1}, {101, 50, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tw) + "x" + std::to_string(c.th));
        // The cache is emptied so that each size starts from a fresh graphic without earlier tile
        // grids.
        PxG::bitmap().reset();
        const auto tiles = PxTileFrames::fromGraphic(sheet(100, 50), PxPoint::get(c.tw, c.th));
        ASSERT_TRUE(tiles);
        EXPECT_EQ(tiles->numCols, c.cols);
        EXPECT_EQ(tiles->numRows, c.rows);
        EXPECT_EQ(tiles->get_numFrames(), c.cols * c.rows);
    }
    PxG::bitmap().reset();
    const auto tiles = PxTileFrames::fromGraphic(sheet(100, 50), PxPoint::get(25, 25));
    // Tiles are numbered row by row: index 3 ends the first row at x 75, and index 4 starts the
    // second at y 25.
    expectRect(tiles->frames[3]->frame, 75, 0, 25, 25);
    expectRect(tiles->frames[4]->frame, 0, 25, 25, 25);
    EXPECT_EQ(tiles->getByTilePosition(1, 1), tiles->frames[5]);
    // The column is not checked against the grid. The index is row * 4 + column, so column 4 of
    // row 0 runs on into the first tile of row 1. Null comes only when the index falls outside the
    // list, such as 8 or -1.
    EXPECT_EQ(tiles->getByTilePosition(4, 0), tiles->frames[4]);
    EXPECT_EQ(tiles->getByTilePosition(0, 2), nullptr);
    EXPECT_EQ(tiles->getByTilePosition(-1, 0), nullptr);
}

TEST_F(FrameTest, TileSpacingRegionsAndReuse) {
    const PxGraphicPtr g = sheet(128, 64);
    const auto spaced = PxTileFrames::fromGraphic(g, PxPoint::get(32, 32), nullptr, PxPoint::get(2, 2));
    // Spacing counts between tiles: three take 3 * 32 + 2 * 2 = 100 of 128, and a fourth would
    // need 134. Two rows would need 66 of 64, so one remains.
    EXPECT_EQ(spaced->numCols, 3);
    EXPECT_EQ(spaced->numRows, 1);
    EXPECT_EQ(spaced->frames[1]->frame->x, 34);
    EXPECT_EQ(spaced->frames[2]->frame->x, 68);
    EXPECT_EQ(PxTileFrames::fromGraphic(g, PxPoint::get(32, 32), nullptr, PxPoint::get(2, 2)), spaced);
    // The spacing is part of what identifies a grid, so the same tile size with other gaps gives a
    // new collection.
    EXPECT_NE(PxTileFrames::fromGraphic(g, PxPoint::get(32, 32), nullptr, PxPoint::get(1, 1)), spaced);

    const PxRectPtr region = PxRect::get(40.7, 0, 0, 30.2);
    const auto part = PxTileFrames::fromGraphic(g, PxPoint::get(8, 8), region);
    EXPECT_EQ(region->x, 40) << "the caller's region is floored in place";
    // A width of 0 means up to the right edge and is worked out before the flooring: 128 - 40.7 =
    // 87.3, cut to 87. That leaves 87 / 8 = 10 whole columns.
    EXPECT_EQ(region->width, 87);
    EXPECT_EQ(part->numCols, 10);
    EXPECT_EQ(part->frames[0]->frame->x, 40);
}

TEST_F(FrameTest, TilesFromATrimmedFrame) {
    const PxGraphicPtr g = sheet(64, 64);
    // The kept 32x16 part sits at (16, 8) in a 64x32 box, so it covers x 16 to 48 and y 8 to 24.
    // The grid is laid over the box, not the kept part, which makes 4 * 2 = 8 tiles.
    const PxFramePtr trimmed = atlasFrame(g, PxRect::get(0, 0, 32, 16), 64, 32, 16, 8);
    const auto tiles = PxTileFrames::fromFrame(trimmed, PxPoint::get(16, 16));
    ASSERT_EQ(tiles->get_numFrames(), 8);
    EXPECT_EQ(tiles->numCols, 4);
    EXPECT_EQ(tiles->frames[0]->type, PxFrameType::EMPTY);
    EXPECT_EQ(tiles->frames[5]->type, PxFrameType::REGULAR);
    // Tile 5 is column 1 of row 1 and spans y 16 to 32 of the box. The picture ends at 24, so 8
    // rows remain, and they start at 16 - 8 = 8 on the sheet.
    expectRect(tiles->frames[5]->frame, 0, 8, 16, 8);
    EXPECT_EQ(tiles->frames[5]->offset->y, 0);
    EXPECT_EQ(PxTileFrames::fromFrame(trimmed, PxPoint::get(16, 16)), tiles);
    // Equal in its numbers but a different frame object, and reuse goes by the frame itself.
    const PxFramePtr other = atlasFrame(g, PxRect::get(0, 0, 32, 16), 64, 32, 16, 8);
    EXPECT_NE(PxTileFrames::fromFrame(other, PxPoint::get(16, 16)), tiles);
    tiles->destroy();
    expectRect(trimmed->frame, 0, 0, 32, 16);  // the frame's own rectangle was not given away
}

TEST_F(FrameTest, FrameListsAndPrefixes) {
    const PxGraphicPtr g = sheet(64, 64);
    const auto atlas = PxFramesCollection::make<PxAtlasFrames>(g);
    for (const char* n : {"run10.png", "run2.png", "jump1.png", "run1.png"})
        atlas->addAtlasFrame(PxRect::get(0, 0, 8, 8), PxPoint::get(8, 8), PxPoint::get(), std::string(n));
    const auto run = PxTileFrames::fromAtlasByPrefix(atlas, "run");
    ASSERT_TRUE(run);
    std::vector<std::string> names;
    for (const auto& f : run->frames) names.push_back(*f->name);
    // The frames are ordered by number, not by text, which would put run10 before run2.
    EXPECT_EQ(names, (std::vector<std::string>{"run1.png", "run2.png", "run10.png"}));
    // Frames gathered from a list form a single row, so there are as many columns as frames.
    EXPECT_EQ(run->numCols, 3);
    EXPECT_EQ(PxTileFrames::fromAtlasByPrefix(atlas, "walk"), nullptr);
    EXPECT_EQ(PxTileFrames::fromFrames({}), nullptr);
    atlas->addAtlasFrame(PxRect::get(0, 0, 4, 8), PxPoint::get(4, 8), PxPoint::get(), std::string("odd"));
    // Tiles in one set must have the same size; a 4x8 frame beside an 8x8 one makes the whole
    // request fail.
    EXPECT_EQ(PxTileFrames::fromFrames({atlas->frames[0], atlas->getByName("odd")}), nullptr);

    run->destroy();
    EXPECT_TRUE(atlas->getByName("run2.png")->frame) << "borrowed frames outlive the list";
    EXPECT_EQ(atlas->get_numFrames(), 5);
}

TEST_F(FrameTest, CombinedTileSetsShareOneImage) {
    const PxGraphicPtr a = sheet(32, 32, "a"), b = sheet(32, 32, "b");
    // b gets one flat colour, so its pixels in the combined image cannot be confused with those of
    // a.
    b->bitmap->fillRect(b->bitmap->rect(), 0xFF112233);
    const auto combined = PxTileFrames::combineTileFrames(
        {PxTileFrames::fromGraphic(a, PxPoint::get(16, 16)), nullptr, PxTileFrames::fromGraphic(b, PxPoint::get(16, 16))});
    ASSERT_TRUE(combined);
    const PxGraphicPtr g = combined->get_parent();
    EXPECT_EQ(g->width, 32);
    // The null entry is skipped. Eight 16x16 tiles stand in two columns and four rows, a's four
    // first, so b's first tile is number 4 and begins at y 32.
    EXPECT_EQ(g->height, 64);
    ASSERT_EQ(combined->get_numFrames(), 8);
    expectRect(combined->frames[3]->frame, 16, 16, 16, 16);
    expectRect(combined->frames[4]->frame, 0, 32, 16, 16);
    EXPECT_EQ(g->bitmap->getPixel32(17, 1), coordPixel(17, 1));
    EXPECT_EQ(g->bitmap->getPixel32(0, 32), 0xFF112233u);

    // One tile wider than tall still gets a column.
    const auto wide = PxTileFrames::combineTileFrames({PxTileFrames::fromGraphic(sheet(32, 16, "w"), PxPoint::get(32, 16))});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->get_parent()->width, 32);
    EXPECT_EQ(wide->get_parent()->height, 16);

    const auto bordered = PxTileFrames::combineTileFrames({PxTileFrames::fromGraphic(sheet(8, 8, "s"), PxPoint::get(8, 8))},
                                                          nullptr, PxPoint::get(1, 1));
    ASSERT_TRUE(bordered);
    const auto& px = *bordered->get_parent()->bitmap;
    EXPECT_EQ(px.width(), 10);
    EXPECT_EQ(px.getPixel32(0, 0), coordPixel(0, 0)) << "edge pixels repeated into the border";
    // The source pixel is the position less the border, held inside the image: 9 - 1 = 8 is cut to
    // 7, and 5 - 1 = 4.
    EXPECT_EQ(px.getPixel32(9, 5), coordPixel(7, 4));
    expectRect(bordered->frames[0]->frame, 1, 1, 8, 8);
}

TEST_F(FrameTest, FramesByName) {
    const auto f = collectionOf(sheet(8, 8))->addSpriteSheetFrame(PxRect::get(0, 0, 4, 4));
    rt::Dynamic d(f);
    EXPECT_EQ(d.field("angle").asInt(), 0);
    EXPECT_TRUE(d.field("frame").isObject());
    EXPECT_EQ(d.field("toString").call().toString(), "(name: null)");
    EXPECT_TRUE(rt::findClass("engine.graphics.frames.PxTileFrames"));
    EXPECT_TRUE(rt::findEnum("engine.graphics.frames.PxFrameCollectionType"));
}

}  // namespace

TEST_F(FrameTest, PaddedCopiesRepeatEdgesAndAreCached) {
    const PxGraphicPtr g = sheet(32, 32);
    const auto image = PxImageFrame::fromBitmapAddSpacesAndBorders(g, PxPoint::get(2, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->border->x, 2);
    // 32 + 2 * 2 = 36: the border is added on both sides.
    EXPECT_EQ(image->get_parent()->width, 36);
    expectRect(image->get_frame()->frame, 2, 2, 32, 32);
    // The ring repeats the nearest source pixel: corner and edge samples.
    const auto& padded = *image->get_parent()->bitmap;
    EXPECT_EQ(padded.getPixel32(0, 0), coordPixel(0, 0));
    // 35 - 2 = 33 is held to the last column, 31, while 10 - 2 = 8 needs no change.
    EXPECT_EQ(padded.getPixel32(35, 10), coordPixel(31, 8));
    EXPECT_EQ(padded.getPixel32(12, 2), coordPixel(10, 0));
    const auto again = PxImageFrame::fromBitmapAddSpacesAndBorders(g, PxPoint::get(2, 2));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_parent(), image->get_parent()) << "the padded copy is made once";

    const PxGraphicPtr strip = sheet(32, 16, "strip");
    const auto tiles = PxTileFrames::fromBitmapAddSpacesAndBorders(strip, PxPoint::get(16, 16), PxPoint::get(2, 2),
                                                                   PxPoint::get(1, 1));
    ASSERT_TRUE(tiles);
    // Two tiles of 16, one gap of 2 and a border of 1 on both sides of each tile give 32 + 2 + 4 =
    // 38. The gap does not apply to a single row, so the height is 16 + 2 = 18.
    EXPECT_EQ(tiles->get_parent()->width, 38);
    EXPECT_EQ(tiles->get_parent()->height, 18);
    ASSERT_EQ(tiles->get_numFrames(), 2);
    expectRect(tiles->frames[0]->frame, 1, 1, 16, 16);
    // The second tile follows the first tile with its borders, 18, then the gap of 2 and its own
    // border of 1, which is 21.
    expectRect(tiles->frames[1]->frame, 21, 1, 16, 16);
    EXPECT_EQ(tiles->tileSize->x, 16);

    // A layout no bitmap can hold gives no frames rather than an error escaping.
    EXPECT_EQ(PxTileFrames::fromBitmapAddSpacesAndBorders(strip, PxPoint::get(0, 16), nullptr), nullptr);
    EXPECT_EQ(PxImageFrame::fromBitmapAddSpacesAndBorders(PxGraphicAsset("no such image"), PxPoint::get(1, 1)),
              nullptr);
}
