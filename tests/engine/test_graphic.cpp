// PxGraphic: the factories and their cache rules, reloads, destruction and the lazy frames.
#include "tests/engine/GfxTestSupport.h"

#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxImageFrame.h"

using gfxtest::GfxTest;
using gfxtest::coordImage;
using gfxtest::coordPixel;

namespace {

using GraphicTest = GfxTest;

// A plain request is cached under the asset id, and later plain requests return the same object. A
// unique request finds that id taken and gets the id plus a counter, so two of them end in 1 and
// 2.
TEST_F(GraphicTest, AssetKeySharedUnlessUnique) {
    addImage("images/hero.png", coordImage(8, 4));
    const PxGraphicPtr a = PxGraphic::fromAssetKey("images/hero.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->key, "images/hero.png");
    EXPECT_EQ(a->assetsKey, "images/hero.png");
    EXPECT_EQ(a->width, 8);
    EXPECT_EQ(a->height, 4);
    EXPECT_EQ(a->bitmap->getPixel32(7, 3), coordPixel(7, 3));
    EXPECT_EQ(PxGraphic::fromAssetKey("images/hero.png"), a);
    EXPECT_EQ(PxG::bitmap().add(std::string("images/hero.png")), a);

    const PxGraphicPtr u1 = PxGraphic::fromAssetKey("images/hero.png", true);
    const PxGraphicPtr u2 = PxGraphic::fromAssetKey("images/hero.png", true);
    EXPECT_EQ(u1->key, "images/hero.png1");
    EXPECT_EQ(u2->key, "images/hero.png2");
    EXPECT_TRUE(u1->unique);
    // A unique graphic has its own bitmap, so drawing on it leaves the shared one untouched.
    EXPECT_NE(u1->bitmap, a->bitmap);
}

// A suffix is added just when the plain id is already taken. Here the cache starts without it, so
// the unique graphic gets the plain key, and a later plain request returns that same object.
TEST_F(GraphicTest, FirstUniqueRequestTakesThePlainIdAndIsSharedAfterwards) {
    addImage("images/hero.png", coordImage(2, 2));
    const PxGraphicPtr u = PxGraphic::fromAssetKey("images/hero.png", true);
    EXPECT_EQ(u->key, "images/hero.png");
    EXPECT_EQ(PxGraphic::fromAssetKey("images/hero.png"), u);
}

TEST_F(GraphicTest, MissingAssetGivesNullAndCachesNothing) {
    EXPECT_EQ(PxGraphic::fromAssetKey("images/none.png"), nullptr);
    EXPECT_EQ(PxGraphic::fromAssetKey("images/none.png", false, std::nullopt, false), nullptr);
    // A failed load must leave no entry behind, or the cache would hold a key without a graphic.
    EXPECT_TRUE(PxG::bitmap()._cache.empty());
    EXPECT_EQ(PxG::bitmap().add(PxGraphicAsset()), nullptr);
}

TEST_F(GraphicTest, UncachedGraphicHasNoKey) {
    addImage("images/hero.png", coordImage(2, 2));
    // The arguments after the id are unique, an optional key and whether to cache. With caching
    // off no key is given out, even though unique was asked for.
    const PxGraphicPtr g = PxGraphic::fromAssetKey("images/hero.png", true, std::nullopt, false);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->key);
    EXPECT_FALSE(g->unique) << "an uncached graphic does not record unique";
    EXPECT_TRUE(PxG::bitmap()._cache.empty());
}

TEST_F(GraphicTest, BitmapDataReusesTheGraphicHoldingIt) {
    addImage("images/hero.png", coordImage(2, 2));
    const PxGraphicPtr fromAsset = PxGraphic::fromAssetKey("images/hero.png");
    // The lookup goes by the bitmap object itself, so no key is needed to find the graphic that
    // already holds it.
    EXPECT_EQ(PxGraphic::fromBitmapData(fromAsset->bitmap), fromAsset);

    // Asking for unique copies the pixels into a new bitmap. The new key builds on the key of the
    // graphic found, which is why it ends in 1.
    const PxGraphicPtr copy = PxGraphic::fromBitmapData(fromAsset->bitmap, true);
    EXPECT_EQ(copy->key, "images/hero.png1");
    EXPECT_NE(copy->bitmap, fromAsset->bitmap);
    EXPECT_EQ(copy->assetsKey, "images/hero.png") << "the asset key of the graphic found for the bitmap";
    EXPECT_EQ(copy->bitmap->getPixel32(1, 1), coordPixel(1, 1));
    EXPECT_EQ(PxGraphic::fromBitmapData(nullptr), nullptr);
}

TEST_F(GraphicTest, FromGraphicCopiesOnlyWhenUnique) {
    addImage("images/hero.png", coordImage(3, 3));
    const PxGraphicPtr source = PxGraphic::fromAssetKey("images/hero.png");
    EXPECT_EQ(PxGraphic::fromGraphic(source), source);
    // The key passed here has no effect, because a source that is not copied keeps its own key.
    EXPECT_EQ(PxG::bitmap().add(source, false, std::string("ignored")), source);
    const PxGraphicPtr copy = PxGraphic::fromGraphic(source, true);
    ASSERT_NE(copy, source);
    EXPECT_TRUE(copy->unique);
    EXPECT_NE(copy->bitmap, source->bitmap);
    EXPECT_EQ(copy->assetsKey, source->assetsKey);
    // The copy is cached under a key of its own, so source and copy can be looked up side by side.
    EXPECT_EQ(PxG::bitmap().get(copy->key), copy);
}

TEST_F(GraphicTest, DestroyReleasesOnceAndDropsCollections) {
    const PxGraphicPtr g = PxG::bitmap().create(4, 4, -1);
    const auto image = g->get_imageFrame();
    ASSERT_TRUE(image);
    EXPECT_EQ(g->get_imageFrame(), image) << "made once";
    // The frame and the bitmap are held here so that their state can still be checked after
    // destroy lets go of them.
    const PxFramePtr frame = image->get_frame();
    const auto bitmap = g->bitmap;
    g->destroy();
    EXPECT_FALSE(g->key);
    EXPECT_EQ(g->bitmap, bitmap) << "the field keeps the disposed bitmap";
    EXPECT_TRUE(bitmap->disposed());
    EXPECT_EQ(g->width, 4);
    EXPECT_TRUE(g->frameCollections.empty());
    EXPECT_EQ(image->frames.size(), 0u);
    // A frame can outlive its graphic when someone still holds it, so its link to the parent has
    // to be gone.
    EXPECT_FALSE(frame->get_parent());
    g->destroy();  // a second destroy does nothing further
    EXPECT_TRUE(g->collectionsDropped);
}

TEST_F(GraphicTest, ReloadsFollowTheSource) {
    addImage("images/hero.png", coordImage(2, 2));
    const PxGraphicPtr g = PxGraphic::fromAssetKey("images/hero.png");
    // Registers a larger image under the same id. The graphic still shows the 2 x 2 pixels until
    // it reloads, and the size tells which image is in use.
    addImage("images/hero.png", coordImage(6, 5));
    g->onContext();
    EXPECT_EQ(g->width, 2) << "never dumped, so a lost context reloads nothing";
    g->onAssetsReload();
    EXPECT_EQ(g->width, 6);
    EXPECT_EQ(g->height, 5);
    EXPECT_EQ(g->bitmap->getPixel32(5, 4), coordPixel(5, 4));

    // A graphic made from a size and a colour has no asset to load from. undump then clears the
    // flag and leaves the bitmap in place.
    const PxGraphicPtr plain = PxG::bitmap().create(3, 3, 7);
    const auto bitmap = plain->bitmap;
    plain->isDumped = true;
    plain->undump();
    EXPECT_EQ(plain->bitmap, bitmap) << "nothing to reload from keeps the bitmap";
    EXPECT_FALSE(plain->isDumped);
}

TEST_F(GraphicTest, SetBitmapIgnoresNull) {
    const PxGraphicPtr g = PxG::bitmap().create(3, 2, 7);
    g->set_bitmap(nullptr);
    EXPECT_TRUE(g->bitmap);
    EXPECT_EQ(g->width, 3);
    // Width and height follow the new bitmap, so they never have to be set by hand alongside it.
    g->set_bitmap(platform::BitmapData::create(9, 8));
    EXPECT_EQ(g->width, 9);
    EXPECT_EQ(g->height, 8);
}

TEST_F(GraphicTest, EmptyFrameTakesSizeAndReturnsWeakPoint) {
    const PxGraphicPtr g = PxG::bitmap().create(3, 2, 7);
    const PxPointPtr size = PxPoint::weak(12, 7);
    // The call takes over a weak point and gives it back to the pool. The numbers are therefore
    // compared as literals, since size must not be read as a point afterwards.
    const PxFramePtr f = g->getEmptyFrame(size);
    EXPECT_EQ(f->type, PxFrameType::EMPTY);
    EXPECT_EQ(f->sourceSize->x, 12);
    EXPECT_EQ(f->sourceSize->y, 7);
    EXPECT_EQ(f->frame->width, 0);
    EXPECT_TRUE(size->_inPool) << "the weak point went back to its pool";
}

TEST_F(GraphicTest, FromFrameKeysByParentAndNameAndPaints) {
    const PxGraphicPtr sheet = PxG::bitmap().add(coordImage(16, 16), false, std::string("sheet"));
    const auto tiles = PxImageFrame::fromGraphic(sheet, PxRect::get(4, 2, 5, 6));
    PxFramePtr frame = tiles->get_frame();
    frame->name = "gem";
    const PxGraphicPtr g = PxGraphic::fromFrame(frame);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->key, "sheet:gem");
    EXPECT_EQ(g->width, 5);
    EXPECT_EQ(g->height, 6);
    EXPECT_EQ(g->bitmap->getPixel32(0, 0), coordPixel(4, 2));
    // The last pixel of the 5 x 6 region is (4, 5), which on the sheet is (4 + 4, 2 + 5) = (8, 7).
    // This catches a copy that takes the wrong offset or stops short.
    EXPECT_EQ(g->bitmap->getPixel32(4, 5), coordPixel(8, 7));
    EXPECT_EQ(g->get_imageFrame()->get_frame()->name, "gem");
    // The key built from parent and name is already cached, so the second call returns the first
    // graphic and paints nothing new.
    EXPECT_EQ(PxGraphic::fromFrame(frame), g);

    // Without a name the rectangle's text takes its place in the key, so unnamed regions of one
    // sheet still get different keys.
    frame->name.reset();
    EXPECT_EQ(PxGraphic::fromFrame(frame)->key, "sheet:" + frame->frame->toString());
}

TEST_F(GraphicTest, DefaultPersistAppliesToNewGraphics) {
    PxGraphic::defaultPersist = true;
    const PxGraphicPtr g = PxG::bitmap().create(2, 2, 1);
    // The default is static and shared by the whole program, so it is put back at once. The
    // graphic keeps the value it was created with.
    PxGraphic::defaultPersist = false;
    EXPECT_TRUE(g->persist);
    PxG::bitmap().clearCache();
    // The key is made of the size and the colour, "2x2:1". Finding the same object shows that
    // clearCache passed over a persistent graphic.
    EXPECT_EQ(PxG::bitmap().get(std::string("2x2:1")), g);
}

TEST_F(GraphicTest, FieldsByName) {
    const PxGraphicPtr g = PxG::bitmap().create(2, 2, 1);
    rt::Dynamic d(g);
    EXPECT_EQ(d.field("key").toString(), "2x2:1");
    d.setField("useCount", 3);
    EXPECT_EQ(g->_useCount, 3);
    // Falling from 3 to 0 uses makes the setter drop the graphic from the cache. The local g still
    // holds the object, so it stays valid to use.
    d.setField("useCount", 0);
    EXPECT_EQ(PxG::bitmap().get(std::string("2x2:1")), nullptr) << "the setter ran";
    EXPECT_TRUE(rt::findClass("engine.graphics.PxGraphic"));
}

}  // namespace
