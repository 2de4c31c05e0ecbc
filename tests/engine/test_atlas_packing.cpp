// The runtime atlas: placement in its tree, growth, refusals, batches, its frames and its export.
#include "tests/engine/GfxTestSupport.h"

#include "engine/PxState.h"
#include "engine/graphics/atlas/PxAtlas.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "runtime/Error.h"

using gfxtest::coordImage;
using gfxtest::coordPixel;
using platform::BitmapDataPtr;

namespace {

// A plain integer rectangle for comparing nodes and frames in one EXPECT_EQ instead of four.
struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};

// The test library finds this operator because it shares a namespace with Box. Without it a
// failure would print only raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

// A node's size includes the border, so a 50 by 30 bitmap shows up as 51 by 31.
Box boxOf(const PxNodePtr& n) { return {n->get_x(), n->get_y(), n->get_width(), n->get_height()}; }
// Frame rectangles hold the bitmap without its border. The casts cut off fractions, which is fine
// for the whole numbers used here.
Box boxOf(const PxRectPtr& r) { return {int(r->x), int(r->y), int(r->width), int(r->height)}; }

BitmapDataPtr image(int w, int h) { return coordImage(w, h); }

// Every pixel of the source sits at (x, y) of the atlas bitmap.
void expectPixelsAt(const platform::BitmapData& atlas, const platform::BitmapData& source, int x, int y) {
    // The ASSERT stops at the first wrong pixel, so one misplaced bitmap does not report thousands
    // of failures.
    for (int j = 0; j < source.height(); ++j)
        for (int i = 0; i < source.width(); ++i)
            ASSERT_EQ(atlas.getPixel32(x + i, y + j), source.getPixel32(i, j)) << i << "," << j;
}

// The border is fixed at 1 for every atlas made here, which is where the odd sizes such as 51 and
// 101 in the tests come from. Sizes left null take the defaults checked below.
PxAtlasPtr makeAtlas(const std::string& name = "atlas", bool powerOfTwo = false, bool rotate = false,
                     PxPointPtr minSize = nullptr, PxPointPtr maxSize = nullptr) {
    return std::make_shared<PxAtlas>(name, powerOfTwo, 1, rotate, std::move(minSize), std::move(maxSize));
}

struct AtlasPacking : gfxtest::GfxTest {};

}  // namespace

TEST_F(AtlasPacking, Defaults) {
    auto atlas = makeAtlas();
    EXPECT_EQ(atlas->get_width(), 128);
    EXPECT_EQ(atlas->get_height(), 128);
    EXPECT_EQ(atlas->border, 1);
    EXPECT_EQ(atlas->minWidth, 128);
    EXPECT_EQ(atlas->maxWidth, 1024);
    EXPECT_EQ(atlas->maxHeight, 1024);
    // The bitmap is made only once something is packed, so a new atlas has a size but no pixels.
    EXPECT_FALSE(atlas->bitmapData);
    EXPECT_EQ(atlas->get_graphic(), nullptr);   // nothing packed: no graphic to make
    EXPECT_EQ(atlas->getAtlasFrames(), nullptr);
}

TEST_F(AtlasPacking, PlacementOfSuccessiveBitmaps) {
    // The entries of placed and rotated belong to the bitmap of the same index in sizes. The width
    // and height are those of the whole atlas after the last one.
    struct Case {
        const char* name;
        bool rotate;
        std::vector<std::pair<int, int>> sizes;
        std::vector<Box> placed;   // node rectangles, border included
        std::vector<bool> rotated;
        int width, height;
    };
    // In the first case the 101 by 101 node fits no free leaf. Growing right gives 229 by 128 and
    // growing down gives 128 by 229, and the tie goes to the right. For 121 by 101 growing right
    // would need 249 by 128, so down wins. In the last case the free leaf beside the first bitmap
    // is 27 by 11, which an 11 by 26 node fits only when turned.
    const std::vector<Case> cases = {
        {"first fills the top, second grows right on equal areas", false, {{50, 30}, {100, 100}},
         {{0, 0, 51, 31}, {128, 0, 101, 101}}, {false, false}, 229, 128},
        {"second grows down when that is smaller", false, {{120, 50}, {120, 100}},
         {{0, 0, 121, 51}, {0, 128, 121, 101}}, {false, false}, 128, 229},
        {"smallest free leaf reused", false, {{50, 30}, {60, 20}}, {{0, 0, 51, 31}, {51, 0, 61, 21}}, {false, false}, 128, 128},
        {"turned into a tighter leaf", true, {{100, 10}, {10, 25}}, {{0, 0, 101, 11}, {101, 0, 26, 11}},
         {false, true}, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto atlas = makeAtlas("atlas", false, c.rotate);
        std::vector<BitmapDataPtr> images;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            images.push_back(image(c.sizes[i].first, c.sizes[i].second));
            // The image is kept in the vector because its pixels are compared again after all
            // bitmaps are in, when a growth may have moved them to a larger atlas bitmap.
            const PxNodePtr node = atlas->addNode(images.back(), "k" + std::to_string(i));
            ASSERT_TRUE(node);
            EXPECT_EQ(boxOf(node), c.placed[i]);
            EXPECT_EQ(node->rotated, c.rotated[i]);
            EXPECT_TRUE(node->filled);
            EXPECT_EQ(atlas->getNode("k" + std::to_string(i)), node);
        }
        EXPECT_EQ(atlas->get_width(), c.width);
        EXPECT_EQ(atlas->get_height(), c.height);
        ASSERT_TRUE(atlas->bitmapData);
        EXPECT_EQ(atlas->bitmapData->width(), c.width);
        EXPECT_EQ(atlas->bitmapData->height(), c.height);
        // Turned bitmaps are left out, since the helper compares pixels upright. Their layout has
        // a test of its own further down.
        for (size_t i = 0; i < images.size(); ++i)
            if (!c.rotated[i]) expectPixelsAt(*atlas->bitmapData, *images[i], c.placed[i].x, c.placed[i].y);
    }
}

TEST_F(AtlasPacking, FirstBitmapDividesTheRoot) {
    auto atlas = makeAtlas();
    ASSERT_TRUE(atlas->addNode(image(50, 30), "a"));
    const PxNodePtr& root = atlas->root;
    // The root is cut across first, at height 31, leaving 97 below. The top strip is then cut at
    // width 51, leaving 77 to the right. Both cuts add up to 128 again.
    EXPECT_EQ(boxOf(root->left), (Box{0, 0, 128, 31}));
    EXPECT_EQ(boxOf(root->right), (Box{0, 31, 128, 97}));
    EXPECT_EQ(boxOf(root->left->left), (Box{0, 0, 51, 31}));
    EXPECT_EQ(boxOf(root->left->right), (Box{51, 0, 77, 31}));
    EXPECT_TRUE(root->right->get_isEmpty());
    // The bitmap covers columns 0 to 49, so column 50 is its border.
    EXPECT_EQ(atlas->bitmapData->getPixel32(50, 0), 0u);   // the border stays transparent
    EXPECT_EQ(atlas->bitmapData->getPixel32(100, 100), 0u);
}

TEST_F(AtlasPacking, GrowingKeepsOldPixelsAndLeavesTheRestFree) {
    auto atlas = makeAtlas();
    auto first = image(50, 30);
    atlas->addNode(first, "a");
    // Needs 101 by 101, which the free leaves of the 128 by 128 atlas cannot hold, so the atlas
    // grows to the right.
    atlas->addNode(image(100, 100), "b");
    expectPixelsAt(*atlas->bitmapData, *first, 0, 0);
    // The strip below the new bitmap is a free leaf that a fitting bitmap takes.
    const PxNodePtr c = atlas->addNode(image(90, 20), "c");
    ASSERT_TRUE(c);
    // The new column is 101 wide and 128 high, and the second bitmap leaves 27 rows of it. That
    // strip is the smallest free leaf that holds 91 by 21. The large leaf at the lower left would
    // fit too, but is bigger.
    EXPECT_EQ(boxOf(c), (Box{128, 101, 91, 21}));
    EXPECT_EQ(atlas->get_width(), 229);
}

TEST_F(AtlasPacking, TurnedBitmapLiesClockwise) {
    auto atlas = makeAtlas("atlas", false, true);
    atlas->addNode(image(100, 10), "wide");
    auto tall = image(10, 25);
    // The wide bitmap takes 101 by 11 and leaves a leaf 27 wide. Lying on its side the tall one
    // needs 26 by 11, so it goes there at x 101. Source pixel (0, 0) then lands at (125, 0), and
    // the bottom row of the source becomes the left column.
    const PxNodePtr node = atlas->addNode(tall, "tall");
    ASSERT_TRUE(node && node->rotated);
    // Its top-left pixel lands at the top-right of its region.
    for (int sy = 0; sy < 25; ++sy)
        for (int sx = 0; sx < 10; ++sx)
            ASSERT_EQ(atlas->bitmapData->getPixel32(101 + 24 - sy, sx), coordPixel(sx, sy)) << sx << "," << sy;
}

TEST_F(AtlasPacking, SizesAndRefusals) {
    // The minimum is small, so the final size comes from the bitmap: 101 is rounded up to the next
    // power of two, 128.
    auto pot = makeAtlas("pot", true, false, PxPoint::get(10, 10));
    ASSERT_TRUE(pot->addNode(image(100, 100), "a"));
    EXPECT_EQ(pot->get_width(), 128);
    EXPECT_EQ(pot->get_height(), 128);

    auto atlas = makeAtlas();
    // The bitmap is wider than the maximum of 1024 and is turned away before anything changes: the
    // tree is not divided, no key is recorded and no atlas bitmap is made.
    EXPECT_EQ(atlas->addNode(image(2000, 10), "huge"), nullptr);
    EXPECT_FALSE(atlas->root->left);
    EXPECT_TRUE(atlas->nodes.empty());
    EXPECT_FALSE(atlas->bitmapData);

    // Full: 1024 x 1024 holds one 1000 x 1000 bitmap and then nothing of that size.
    ASSERT_TRUE(atlas->addNode(image(1000, 1000), "big"));
    // The first bitmap takes 1001 of the 1024, so at most 23 are left on each side. A second of
    // that size is refused without leaving its key behind, while a small one still fits into what
    // remains.
    EXPECT_EQ(atlas->addNode(image(1000, 1000), "big2"), nullptr);
    EXPECT_FALSE(atlas->hasNodeWithName("big2"));
    EXPECT_TRUE(atlas->addNode(image(10, 10), "small"));

    EXPECT_EQ(atlas->addNode(image(8, 8)), nullptr);   // a bare bitmap needs a key
    EXPECT_EQ(atlas->addNode(PxAssets::Source()), nullptr);
}

TEST_F(AtlasPacking, LimitsWithoutMaximumStayWithinABitmap) {
    auto atlas = makeAtlas("free", false, false, PxPoint::get(0, 0), PxPoint::get(0, 0));
    // The fields are set directly, past the writers that check the limits against each other.
    atlas->minWidth = atlas->minHeight = 1;
    atlas->maxWidth = atlas->maxHeight = 0;   // no limit
    ASSERT_TRUE(atlas->addNode(image(16000, 2), "a"));
    // Right or below, either way past what a bitmap can hold.
    EXPECT_EQ(atlas->addNode(platform::BitmapData::create(500, 16383, true, 0xFF00FF00u), "b"), nullptr);
    // The refusal above leaves the atlas in working order, so a small bitmap still goes in.
    ASSERT_TRUE(atlas->addNode(image(2, 2), "c"));
    EXPECT_TRUE(atlas->bitmapData->valid());
}

TEST_F(AtlasPacking, SameKeyGivesSameNodeAndCopiesNothing) {
    auto atlas = makeAtlas();
    auto first = image(20, 20);
    const PxNodePtr node = atlas->addNode(first, "k");
    auto other = platform::BitmapData::create(20, 20, true, 0xFFFF0000u);
    // The key alone decides. The red bitmap is ignored and the pixels of the first one stay in
    // place.
    EXPECT_EQ(atlas->addNode(other, "k"), node);
    expectPixelsAt(*atlas->bitmapData, *first, 0, 0);
    EXPECT_EQ(atlas->nodes.size(), 1u);
}

TEST_F(AtlasPacking, PropertyWritersRefuseBadValues) {
    auto atlas = makeAtlas();
    // The writer returns the limit that holds afterwards, so a refused value shows as the old
    // 1024.
    EXPECT_EQ(atlas->set_maxWidth(100), 1024);   // below minWidth
    auto grown = makeAtlas();
    grown->addNode(image(50, 30), "a");
    grown->addNode(image(100, 100), "b");        // now 229 wide
    // The atlas is already 229 wide, so a limit of 200 would cut into it and is refused, while 300
    // leaves room.
    EXPECT_EQ(grown->set_maxWidth(200), 1024);
    EXPECT_EQ(grown->set_maxWidth(300), 300);

    auto wide = makeAtlas("wide", false, false, PxPoint::get(600, 100), PxPoint::get(1000, 1000));
    ASSERT_EQ(wide->get_width(), 600);
    ASSERT_EQ(wide->get_height(), 100);
    // Rounding 600 up gives 1024, which is over the maximum of 1000. The switch is refused as a
    // whole and the size stays as it was.
    EXPECT_FALSE(wide->set_powerOfTwo(true));
    EXPECT_FALSE(wide->powerOfTwo);
    EXPECT_EQ(wide->get_width(), 600);

    auto square = makeAtlas("square", false, false, PxPoint::get(100, 60));
    square->addNode(image(20, 20), "a");
    EXPECT_TRUE(square->set_powerOfTwo(true));
    EXPECT_EQ(square->get_width(), 128);
    EXPECT_EQ(square->get_height(), 64);
    // The atlas grows from 100 by 60 to 128 by 64, once in each direction, and each growth puts
    // the old tree in as the left child of a new root. Two steps left reach the old root, and two
    // more reach the node.
    EXPECT_EQ(square->getNode("a"), square->root->left->left->left->left);   // old tree kept inside

    EXPECT_EQ(atlas->set_width(300), 300);
    EXPECT_EQ(atlas->get_width(), 300);
    // Unlike set_maxWidth, this writer returns the value asked for even when nothing happened, so
    // callers must read get_width() to learn the real size.
    EXPECT_EQ(atlas->set_width(2000), 2000);
    EXPECT_EQ(atlas->get_width(), 300);   // beyond the maximum: no growth
}

TEST_F(AtlasPacking, NextPowerOfTwo) {
    struct Case { double in; int out; };
    // Exact powers stay as they are, fractions count towards the next one, and anything below 1
    // gives 1.
    for (const Case& c : std::vector<Case>{{0, 1}, {-5, 1}, {1, 1}, {3, 4}, {64, 64}, {65.9, 128}, {1025, 2048}})
        EXPECT_EQ(PxAtlas::getNextPowerOfTwo(c.in), c.out) << c.in;
}

TEST_F(AtlasPacking, BatchesPackLargestFirst) {
    auto rotating = makeAtlas("r", false, true);
    auto plain = makeAtlas("p");
    // The two orders disagree on this pair: tall has the larger area, 1000 against 900, but square
    // is wider, 30 against 10.
    const PxAtlas::AtlasQueueEntry tall{image(10, 100), "tall"}, square{image(30, 30), "square"};
    // A negative result puts the first argument in front. An atlas that may turn bitmaps sorts by
    // area, and one that may not sorts by width and then height.
    EXPECT_LT(rotating->bitmapSorter(tall, square), 0);   // larger area first
    EXPECT_GT(plain->bitmapSorter(tall, square), 0);      // wider first
    const PxAtlas::AtlasQueueEntry square2{image(30, 40), "square2"};
    EXPECT_GT(plain->bitmapSorter(square, square2), 0);   // same width: taller first

    // Three bitmaps with two keys are refused before the first is packed, so no part of the batch
    // stays behind.
    EXPECT_EQ(plain->addNodes({image(4, 4), image(4, 4), image(4, 4)}, {"a", "b"}), nullptr);
    EXPECT_TRUE(plain->nodes.empty());

    ASSERT_EQ(plain->addNodes({image(10, 10), image(40, 10), image(20, 10)}, {"s", "l", "m"}), plain.get());
    // The bitmap l was given second but is the widest, so it is packed first and takes the corner.
    EXPECT_EQ(boxOf(plain->getNode("l")), (Box{0, 0, 41, 11}));
    // The temporary list of the batch is gone after packing, so the next batch cannot pick up old
    // entries.
    EXPECT_FALSE(plain->_tempStorage);

    // Nothing is packed until generateFromQueue() closes the chain.
    plain->createQueue().addToQueue(image(5, 5), "q1").addToQueue(image(6, 6), "q2").generateFromQueue();
    EXPECT_TRUE(plain->hasNodeWithName("q1"));
    EXPECT_TRUE(plain->hasNodeWithName("q2"));
}

TEST_F(AtlasPacking, ClearStartsAgainAndDestroyDropsEverything) {
    auto atlas = makeAtlas();
    atlas->addNode(image(50, 30), "a");
    atlas->addNode(image(100, 100), "b");
    ASSERT_TRUE(atlas->get_graphic());
    // Asking for the graphic registers it in the shared cache under the atlas name, which is why
    // clear() has to take it out again.
    EXPECT_EQ(PxG::bitmap().get("atlas"), atlas->_graphic);
    atlas->clear();
    EXPECT_EQ(PxG::bitmap().get("atlas"), nullptr);
    EXPECT_EQ(atlas->get_width(), 128);
    EXPECT_FALSE(atlas->hasNodeWithName("a"));
    // After clear() the same bitmap lands exactly where it would in a new atlas, and the old key
    // is free to be used again.
    const PxNodePtr again = atlas->addNode(image(50, 30), "a");
    ASSERT_TRUE(again);
    EXPECT_EQ(boxOf(again), (Box{0, 0, 51, 31}));
    EXPECT_EQ(boxOf(atlas->root->left), (Box{0, 0, 128, 31}));

    atlas->destroy();
    EXPECT_FALSE(atlas->root);
    // The test still holds the node after the tree is gone, so destroy() has to cut the node's
    // link to its atlas.
    EXPECT_EQ(again->atlas, nullptr);
    EXPECT_EQ(atlas->addNode(image(5, 5), "late"), nullptr);
}

TEST_F(AtlasPacking, StateSwitchDestroysAtlasesNotKept) {
    auto plain = makeAtlas("plain");
    auto kept = makeAtlas("kept");
    kept->set_persist(true);
    kept->addNode(image(4, 4), "a");
    ASSERT_TRUE(kept->get_graphic());
    EXPECT_TRUE(kept->_graphic->persist);
    // Together with the persist flag, a use count above zero is what carries this atlas over the
    // first switch.
    kept->_graphic->set_useCount(1);
    {
        auto dropped = makeAtlas("dropped");   // gone before the switch: its listener must not run
    }
    // Sending the signal by hand stands for a state switch, without having to build any states.
    PxG::signals->preStateCreate.dispatch(nullptr);
    EXPECT_FALSE(plain->root);
    EXPECT_TRUE(kept->root);
    // The flag alone is not enough: with nothing using the graphic, the next switch destroys the
    // atlas even though persist is still set.
    kept->_graphic->set_useCount(0);
    PxG::signals->preStateCreate.dispatch(nullptr);
    EXPECT_FALSE(kept->root);
}

TEST_F(AtlasPacking, AtlasFramesFollowThePacking) {
    auto atlas = makeAtlas("frames", false, true);
    atlas->addNode(image(100, 10), "wide");
    atlas->addNode(image(10, 25), "tall");
    const auto frames = atlas->getAtlasFrames();
    ASSERT_TRUE(frames);
    // A second request returns the same collection, so frames handed out earlier stay connected to
    // the atlas.
    EXPECT_EQ(atlas->getAtlasFrames(), frames);
    ASSERT_EQ(frames->get_numFrames(), 2);

    const PxFramePtr wide = frames->getByName("wide"), tall = frames->getByName("tall");
    ASSERT_TRUE(wide && tall);
    EXPECT_EQ(boxOf(wide->frame), (Box{0, 0, 100, 10}));
    EXPECT_EQ(wide->sourceSize->x, 100);
    EXPECT_EQ(wide->sourceSize->y, 10);
    EXPECT_EQ(wide->angle, 0);
    // The node is 26 by 11 with its border and the frame 25 by 10 without it. The source size
    // stays upright at 10 by 25, and the angle of -90 says how to turn the region back.
    EXPECT_EQ(boxOf(tall->frame), (Box{101, 0, 25, 10}));
    EXPECT_EQ(tall->sourceSize->x, 10);
    EXPECT_EQ(tall->sourceSize->y, 25);
    EXPECT_EQ(tall->angle, -90);

    atlas->addNode(image(30, 30), "late");
    // The collection fetched before this bitmap was packed gains the new frame by itself, so
    // holders need not ask again.
    EXPECT_EQ(frames->get_numFrames(), 3);
    ASSERT_TRUE(frames->getByName("late"));
    // The graphic must show the bitmap the atlas uses now, or the frames would point into outdated
    // pixels.
    EXPECT_EQ(atlas->_graphic->bitmap, atlas->bitmapData);
}

TEST_F(AtlasPacking, NodeFrames) {
    auto atlas = makeAtlas("nodes");
    const PxNodePtr node = atlas->addNode(image(50, 30), "a");
    const auto single = node->getImageFrame();
    ASSERT_TRUE(single);
    ASSERT_EQ(single->get_numFrames(), 1);
    EXPECT_EQ(boxOf(single->frames[0]->frame), (Box{0, 0, 50, 30}));
    EXPECT_EQ(atlas->root->right->getImageFrame(), nullptr);   // an empty node has no frame

    // Cutting 50 by 30 into 25 by 15 gives two columns and two rows. The count runs along the
    // rows, so the last tile, at index 3, starts at (25, 15).
    const auto tiles = node->getTileFrames(PxPoint::get(25, 15));
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->get_numFrames(), 4);
    EXPECT_EQ(boxOf(tiles->frames[3]->frame), (Box{25, 15, 25, 15}));
}

TEST_F(AtlasPacking, TileSheetWithSpacesAndBorders) {
    auto atlas = makeAtlas("tiles");
    auto sheet = image(32, 16);
    const PxPointPtr tileSize = PxPoint::get(16, 16);
    const auto tiles = atlas->addNodeWithSpacesAndBorders(sheet, std::string("sheet"), tileSize, nullptr,
                                                          PxPoint::get(2, 2));
    ASSERT_TRUE(tiles);
    // The call writes the padded size back into the caller's point: 16 plus a border of 2 on both
    // sides makes 20.
    EXPECT_EQ(tileSize->x, 20);
    EXPECT_EQ(tileSize->y, 20);
    ASSERT_EQ(tiles->get_numFrames(), 2);
    // Each frame leaves out its border, so the first starts at 2 and the second at 20 plus 2.
    EXPECT_EQ(boxOf(tiles->frames[0]->frame), (Box{2, 2, 16, 16}));
    EXPECT_EQ(boxOf(tiles->frames[1]->frame), (Box{22, 2, 16, 16}));
    // The padded sheet: tiles 4 pixels apart, edges repeated into the border.
    EXPECT_EQ(atlas->bitmapData->getPixel32(22, 2), coordPixel(16, 0));
    EXPECT_EQ(atlas->bitmapData->getPixel32(0, 0), coordPixel(0, 0));
    // The second tile covers x from 22 to 37 and y from 2 to 17. The point (21, 19) lies in the
    // border left of and below it, so it repeats the bottom-left pixel of that tile, (16, 15) in
    // the source.
    EXPECT_EQ(atlas->bitmapData->getPixel32(21, 19), coordPixel(16, 15));

    // Asked again with the same values: the packed sheet is found and cut the same way.
    const PxPointPtr again = PxPoint::get(16, 16);
    const auto repeat = atlas->addNodeWithSpacesAndBorders(sheet, std::string("sheet"), again, nullptr,
                                                           PxPoint::get(2, 2));
    ASSERT_TRUE(repeat);
    ASSERT_EQ(repeat->get_numFrames(), 2);
    EXPECT_EQ(boxOf(repeat->frames[1]->frame), (Box{22, 2, 16, 16}));
    // The repeated call found the sheet by its key and packed no second copy.
    EXPECT_EQ(atlas->nodes.size(), 1u);

    // A tile without width cannot be cut, and a bare bitmap without a key cannot be stored, so
    // both give null.
    EXPECT_EQ(atlas->addNodeWithSpacesAndBorders(sheet, std::string("bad"), PxPoint::get(0, 16), nullptr), nullptr);
    EXPECT_EQ(atlas->addNodeWithSpacesAndBorders(sheet, std::nullopt, PxPoint::get(16, 16), nullptr), nullptr);
}

TEST_F(AtlasPacking, LibGdxTextReadsBackToTheSameFrames) {
    for (bool rotate : {false, true}) {
        SCOPED_TRACE(rotate);
        auto atlas = makeAtlas("sheet", false, rotate);
        atlas->addNode(image(50, 30), "a");
        const std::string text = atlas->getLibGdxData();
        // The text is compared exactly, with its leading empty line and with size and orig not
        // indented like their neighbours.
        EXPECT_EQ(text, std::string("\nsheet\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                                    "a\n  rotate: false\n  xy: 0, 0\nsize: 50, 30\norig: 50, 30\n"
                                    "  offset: 0, 0\n  index: -1\n"));

        // In the turning round this bitmap is laid on its side beside the first, as 41 by 21 in a
        // leaf of 77 by 31. In the other round it goes below, so both layouts are read back.
        atlas->addNode(image(20, 40), "b");
        // The clone gives the reader a bitmap apart from the one the atlas itself goes on using.
        const auto read = PxAtlasFrames::fromLibGdx(atlas->bitmapData->clone(), atlas->getLibGdxData());
        ASSERT_TRUE(read);
        ASSERT_EQ(read->get_numFrames(), 2);
        const auto packed = atlas->getAtlasFrames();
        for (const char* key : {"a", "b"}) {
            const PxFramePtr want = packed->getByName(key), got = read->getByName(key);
            ASSERT_TRUE(want && got) << key;
            // Region and source size are compared, but not the angle.
            EXPECT_EQ(boxOf(got->frame), boxOf(want->frame)) << key;
            EXPECT_EQ(got->sourceSize->x, want->sourceSize->x) << key;
            EXPECT_EQ(got->sourceSize->y, want->sourceSize->y) << key;
        }
    }
}

TEST_F(AtlasPacking, SaveWritesImageAndTextInsideTheFolder) {
    auto atlas = makeAtlas("packed");
    // With no bitmap packed there is no image to write, so saving is an error and not an empty
    // file.
    EXPECT_THROW(atlas->saveTo(root + "/out"), rt::Error);   // nothing packed
    atlas->addNode(image(12, 8), "a");
    atlas->saveTo(root + "/out");
    EXPECT_EQ(gfxtest::readFile(root + "/out/packed.atlas"), atlas->getLibGdxData());
    const auto png = platform::BitmapData::fromFile(root + "/out/packed.png");
    ASSERT_TRUE(png);
    expectPixelsAt(*png, *image(12, 8), 0, 0);

    // The atlas name becomes the file name, so names with a path separator, the parent folder or
    // no text at all are refused.
    for (const char* bad : {"../escape", "a/b", "..", ""}) {
        auto named = makeAtlas(bad);
        named->addNode(image(4, 4), "a");
        EXPECT_THROW(named->saveTo(root + "/out"), rt::Error) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.png"));
    // Just the image and the text of the first atlas are in the folder, so the refused saves wrote
    // nothing there either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root + "/out"), {}), 2);
}

TEST_F(AtlasPacking, AtlasesSharingANameKeepTheirOwnGraphics) {
    auto first = makeAtlas("shared");
    first->addNode(image(10, 10), "a");
    ASSERT_TRUE(first->get_graphic());
    // The name is already taken in the graphics cache, so this atlas has to get a key of its own
    // instead of the first one's graphic.
    auto second = makeAtlas("shared");
    second->addNode(platform::BitmapData::create(20, 20, true, 0xFF00FF00u), "a");
    const auto graphic = second->get_graphic();
    ASSERT_TRUE(graphic);
    EXPECT_NE(graphic, first->_graphic);
    EXPECT_EQ(graphic->bitmap, second->bitmapData);
    EXPECT_EQ(boxOf(second->getAtlasFrames()->getByName("a")->frame), (Box{0, 0, 20, 20}));

    // The key is copied before destroy(), so the lookup afterwards does not depend on what the
    // destroyed graphic still holds.
    const auto secondKey = graphic->key;
    ASSERT_TRUE(secondKey);
    EXPECT_EQ(PxG::bitmap().get(secondKey), graphic);
    second->destroy();
    // Destroying the second atlas removes its own entry and leaves the one under the shared name
    // alone.
    EXPECT_EQ(PxG::bitmap().get("shared"), first->_graphic);
    EXPECT_EQ(PxG::bitmap().get(secondKey), nullptr);
}

TEST_F(AtlasPacking, PropertiesByNameGoThroughTheirWriters) {
    ASSERT_NE(rt::findClass("engine.graphics.atlas.PxAtlas"), nullptr);
    ASSERT_NE(rt::findClass("engine.graphics.atlas.PxNode"), nullptr);
    auto atlas = makeAtlas();
    rt::Dynamic value(atlas);
    // Setting the field by name has to run the same check as set_maxWidth(). A plain write to the
    // member would store 100.
    value.setField("maxWidth", 100);   // below the minimum: refused
    EXPECT_EQ(atlas->maxWidth, 1024);
    value.setField("width", 200);
    EXPECT_EQ(atlas->get_width(), 200);
    const PxNodePtr node = atlas->addNode(image(20, 10), "n");
    // The width read by name is the node's own, 20 plus the border of 1.
    EXPECT_EQ(rt::Dynamic(node).field("width").toNumber(), 21.0);
    EXPECT_EQ(rt::Dynamic(node).field("key").toString(), "n");
}
