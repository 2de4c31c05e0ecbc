// The graphic cache: key rules, unique keys, use counts, clearing and the white pixel.
#include "tests/engine/GfxTestSupport.h"

#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxImageFrame.h"

using gfxtest::GfxTest;

namespace {

// The tests below share this one front end, so cached graphics, use counts and the unique key
// counter carry over between steps of a test. A case that expects a particular number at the end
// of a key depends on where _lastUniqueKeyIndex stood before it.
BitmapFrontEnd& cache() { return PxG::bitmap(); }

using BitmapFrontEndTest = GfxTest;

// A rectangle's key is its width, an x, its height, a colon and the colour as a signed 32-bit
// decimal. 0xFF000000 is 4278190080 unsigned, less 4294967296 gives -16777216, while 0x7F00FF00
// has its top bit clear and stays positive.
TEST_F(BitmapFrontEndTest, RectangleKeysAreSizeAndSignedColour) {
    struct Case { int w, h; uint32_t colour; const char* key; };
    const Case cases[] = {
        {10, 10, 0xFFFFFFFF, "10x10:-1"},
        {1, 1, 0xFFFFFFFF, "1x1:-1"},
        {3, 2, 0xFF000000, "3x2:-16777216"},
        {4, 4, 0x00000000, "4x4:0"},
        {4, 4, 0x7F00FF00, "4x4:2130771712"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The cast keeps the bits and changes only the sign, so 0xFFFFFFFF goes in as -1, the form
        // the key prints.
        const PxGraphicPtr g = cache().create(c.w, c.h, int32_t(c.colour));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->key, c.key);
        EXPECT_EQ(cache().get(std::string(c.key)), g);
        // The bottom right pixel shows that the fill reaches the far corner, and it reads back as
        // the unsigned colour.
        EXPECT_EQ(g->bitmap->getPixel32(c.w - 1, c.h - 1), c.colour);
        EXPECT_EQ(cache().create(c.w, c.h, int32_t(c.colour)), g) << "same size and colour share one graphic";
    }
}

// The plain key "10x10:-1" is taken by the first graphic, so the unique one gets the counter
// appended with no separator: "10x10:-1" and "1" give "10x10:-11". The end is a number, not part
// of the colour. The counter is not set here, so the test relies on it starting at 0.
TEST_F(BitmapFrontEndTest, UniqueRectangleGetsNumberedKey) {
    const PxGraphicPtr first = cache().create(10, 10, -1);
    const PxGraphicPtr second = cache().create(10, 10, -1, true);
    ASSERT_NE(first, second);
    EXPECT_EQ(second->key, "10x10:-11");
    EXPECT_NE(first->bitmap, second->bitmap);
}

// A user key wins over the system key, and with neither the base is "pixels". Asking for a unique
// key changes the result only when the chosen one is already cached.
TEST_F(BitmapFrontEndTest, GenerateKeyRules) {
    struct Case { BitmapFrontEnd::Key system, user; bool unique; bool cacheUser; const char* want; };
    const Case cases[] = {
        {"sys", std::nullopt, false, false, "sys"},
        {"sys", "mine", false, false, "mine"},
        {std::nullopt, std::nullopt, false, false, "pixels"},
        {"sys", "mine", true, false, "mine"},     // nothing cached under it yet
        {"sys", "mine", true, true, "mine1"},     // taken: numbered
        {"sys", "mine", false, true, "mine"},     // not unique: the taken key itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Both resets are needed for each row: a "mine" left in the cache would number the next
        // unique request, and a counter left above 0 would change "mine1".
        cache().reset();
        cache()._lastUniqueKeyIndex = 0;
        if (c.cacheUser) cache().addGraphic(std::make_shared<PxGraphic>(c.user, platform::BitmapData::create(1, 1)));
        EXPECT_EQ(cache().generateKey(c.system, c.user, c.unique), c.want);
    }
}

// One counter serves all bases, so numbers are not consecutive for a given base: "a" clashes first
// and takes 1, then "b" clashes and takes 2 although no b1 exists.
TEST_F(BitmapFrontEndTest, UniqueKeyCounterIsSharedAcrossBases) {
    cache()._lastUniqueKeyIndex = 0;
    for (const char* k : {"a", "b", "b3"}) cache().addGraphic(std::make_shared<PxGraphic>(k, platform::BitmapData::create(1, 1)));
    EXPECT_EQ(cache().getUniqueKey(std::string("fresh")), "fresh");
    EXPECT_EQ(cache()._lastUniqueKeyIndex, 0) << "a free base leaves the counter alone";
    EXPECT_EQ(cache().getUniqueKey(std::string("a")), "a1");
    EXPECT_EQ(cache().getUniqueKey(std::string("b")), "b2");
    // b3 is taken, so the next clash on b skips it.
    cache().addGraphic(std::make_shared<PxGraphic>("b2", platform::BitmapData::create(1, 1)));
    EXPECT_EQ(cache().getUniqueKey(std::string("b")), "b4");
    // No base falls back to "pixels", which is free here and so comes back without a number.
    EXPECT_EQ(cache().getUniqueKey(std::nullopt), "pixels");
}

// Lookup goes by the bitmap object, not its pixels. b1 and b2 are made alike yet get separate
// graphics, and a third bitmap made the same way has no key at all.
TEST_F(BitmapFrontEndTest, BitmapsWithoutKeyArePixelsThenNumbered) {
    cache()._lastUniqueKeyIndex = 0;
    const auto b1 = platform::BitmapData::create(2, 2), b2 = platform::BitmapData::create(2, 2);
    const PxGraphicPtr g1 = cache().add(b1);
    const PxGraphicPtr g2 = cache().add(b2);
    EXPECT_EQ(g1->key, "pixels");
    EXPECT_EQ(g2->key, "pixels1");
    EXPECT_EQ(cache().add(b1), g1) << "a cached bitmap finds its graphic";
    EXPECT_EQ(cache().findKeyForBitmap(b2), "pixels1");
    EXPECT_EQ(cache().findKeyForBitmap(platform::BitmapData::create(2, 2)), std::nullopt);
}

// The parts come out as region, frame size, spacing, border, which is not the order of the
// arguments, and a null part leaves no trace. Whole numbers print without a decimal point, so a
// spacing of (0.5, 1) becomes "0.5_1".
TEST_F(BitmapFrontEndTest, PaddedKeysKeepTheirOrder) {
    struct Case { PxPointPtr size, spacing, border; PxRectPtr region; const char* want; };
    const Case cases[] = {
        {PxPoint::get(16, 16), nullptr, PxPoint::get(2, 2), nullptr, "tiles_FrameSize:16_16_Border:2_2"},
        {nullptr, PxPoint::get(0.5, 1), nullptr, nullptr, "tiles_Spaces:0.5_1"},
        {PxPoint::get(8, 4), PxPoint::get(1, 1), PxPoint::get(3, 0), PxRect::get(1, 2, 30, 40),
         "tiles_Region:1_2_30_40_FrameSize:8_4_Spaces:1_1_Border:3_0"},
        {nullptr, nullptr, nullptr, nullptr, "tiles"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache().getKeyWithSpacesAndBorders("tiles", c.size, c.spacing, c.border, c.region), c.want);
}

TEST_F(BitmapFrontEndTest, UseCountDropToZeroEvictsUnlessKept) {
    struct Case { const char* name; bool persist; bool destroyOnNoUse; bool evicted; };
    const Case cases[] = {
        {"default", false, true, true},
        {"persistent", true, true, false},
        {"kept on no use", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A unique key gives each row its own graphic, even when an earlier row's graphic stays
        // cached.
        const PxGraphicPtr g = cache().create(4, 4, -1, true);
        g->persist = c.persist;
        // The field is written directly because the setter may itself evict a graphic whose count
        // is still 0, as the next test shows.
        g->_destroyOnNoUse = c.destroyOnNoUse;
        // The key is copied first, since eviction clears it on the graphic.
        const std::string key = *g->key;
        // The count goes up to 1 so that the next call is a real drop to zero. The local pointer g
        // keeps the object readable after the cache lets go of it.
        g->set_useCount(1);
        EXPECT_EQ(cache().get(key), g);
        g->set_useCount(0);
        EXPECT_EQ(g->get_useCount(), 0);
        EXPECT_EQ(cache().get(key) == nullptr, c.evicted);
        EXPECT_EQ(!g->key.has_value(), c.evicted) << "an evicted graphic is destroyed";
        EXPECT_EQ(g->bitmap->disposed(), c.evicted);
    }
}

// Switching the flag on acts at once on a graphic that nobody uses, without waiting for its count
// to change. It needs a key to be found in the cache, so the keyless one keeps its bitmap.
TEST_F(BitmapFrontEndTest, DestroyOnNoUseTurnedOnEvictsIdleKeyedGraphic) {
    const PxGraphicPtr keyed = cache().create(4, 4, -1);
    keyed->_destroyOnNoUse = false;
    keyed->set_destroyOnNoUse(true);
    EXPECT_EQ(cache().get(std::string("4x4:-1")), nullptr);

    const PxGraphicPtr loose = PxGraphic::fromBitmapData(platform::BitmapData::create(2, 2), false, std::nullopt, false);
    ASSERT_FALSE(loose->key);
    loose->_destroyOnNoUse = false;
    loose->set_destroyOnNoUse(true);
    EXPECT_FALSE(loose->bitmap->disposed()) << "an uncached graphic is not removed";
}

// Both calls spare persistent graphics and those with a count above 0, and treat a negative count
// as idle. They differ in the last row only: clearUnused also respects a destroyOnNoUse of false,
// while clearCache drops that graphic anyway.
TEST_F(BitmapFrontEndTest, ClearingDropsOnlyIdleNonPersistentGraphics) {
    struct Entry { const char* key; bool persist; int useCount; bool destroyOnNoUse; bool afterClearCache; bool afterClearUnused; };
    const Entry entries[] = {
        {"idle", false, 0, true, false, false},
        {"negative", false, -1, true, false, false},
        {"used", false, 2, true, true, true},
        {"persistent", true, 0, true, true, true},
        {"keptOnNoUse", false, 0, false, false, true},
    };
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass builds its graphics anew, because clearing disposes the bitmaps of those it
        // drops.
        cache().reset();
        std::vector<PxGraphicPtr> made;
        for (const Entry& e : entries) {
            auto g = std::make_shared<PxGraphic>(e.key, platform::BitmapData::create(1, 1));
            g->persist = e.persist;
            // Setting the fields directly keeps the setters from evicting anything before the
            // clearing call under test.
            g->_useCount = e.useCount;
            g->_destroyOnNoUse = e.destroyOnNoUse;
            made.push_back(cache().addGraphic(g));
        }
        if (pass == 0) cache().clearCache();
        else cache().clearUnused();
        for (size_t i = 0; i < made.size(); ++i) {
            const Entry& e = entries[i];
            const bool kept = pass == 0 ? e.afterClearCache : e.afterClearUnused;
            SCOPED_TRACE(std::string(e.key) + (pass == 0 ? " clearCache" : " clearUnused"));
            EXPECT_EQ(cache().get(std::string(e.key)) != nullptr, kept);
            // The made list still owns the dropped graphics, so their bitmaps can be asked whether
            // they were disposed.
            EXPECT_EQ(made[i]->bitmap->disposed(), !kept);
        }
    }
}

TEST_F(BitmapFrontEndTest, RemovalEvictsTheAssetLibraryCopy) {
    const auto bitmap = platform::BitmapData::create(2, 2);
    // The same bitmap sits in the asset library under the key used for the graphic, and removal by
    // that key must clear both places and dispose the bitmap.
    platform::Assets::cache().setBitmapData("images/a.png", bitmap);
    const PxGraphicPtr g = cache().add(bitmap, false, std::string("images/a.png"));
    ASSERT_EQ(g->key, "images/a.png");
    cache().removeByKey(std::string("images/a.png"));
    EXPECT_FALSE(platform::Assets::cache().hasBitmapData("images/a.png"));
    EXPECT_EQ(cache().get(std::string("images/a.png")), nullptr);
    EXPECT_TRUE(bitmap->disposed());
    cache().removeByKey(std::string("unknown"));  // nothing to do
    cache().removeByKey(std::nullopt);
    cache().remove(nullptr);
}

// Each call changes one condition: a count of 1 blocks removal, then persist blocks it at count 0,
// and only with both out of the way does the graphic go. The count is set through the field so
// that no eviction happens on the way.
TEST_F(BitmapFrontEndTest, RemoveIfNoUseNeedsExactlyZeroAndNotPersistent) {
    const PxGraphicPtr used = cache().create(1, 1, 5);
    used->_useCount = 1;
    cache().removeIfNoUse(used);
    EXPECT_TRUE(cache().checkCache(std::string("1x1:5")));
    used->persist = true;
    used->_useCount = 0;
    cache().removeIfNoUse(used);
    EXPECT_TRUE(cache().checkCache(std::string("1x1:5")));
    used->persist = false;
    cache().removeIfNoUse(used);
    EXPECT_FALSE(cache().checkCache(std::string("1x1:5")));
}

TEST_F(BitmapFrontEndTest, ResetDropsEverythingAndWhitePixelIsRebuilt) {
    const PxFramePtr white = cache().get_whitePixel();
    ASSERT_TRUE(white);
    const PxGraphicPtr graphic = white->get_parent();
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->key, "whitePixels");
    EXPECT_TRUE(graphic->persist);
    EXPECT_EQ(graphic->width, 10);
    EXPECT_EQ(graphic->bitmap->getPixel32(9, 9), 0xFFFFFFFFu);
    EXPECT_EQ(cache().get_whitePixel(), white) << "made once";

    cache().clearCache();
    EXPECT_EQ(cache().get_whitePixel(), white) << "a persistent graphic survives a state switch";

    // reset drops persistent graphics too, so a white pixel frame held from before is stale and
    // must be fetched again.
    cache().reset();
    EXPECT_EQ(cache().get(std::string("whitePixels")), nullptr);
    const PxFramePtr again = cache().get_whitePixel();
    ASSERT_TRUE(again);
    // The old frame is still held here, so the new one cannot share its address and the comparison
    // means something.
    EXPECT_NE(again, white);
    ASSERT_TRUE(again->get_parent());
    EXPECT_EQ(again->get_parent()->bitmap->getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(cache().get(std::string("whitePixels")), again->get_parent());
}

TEST_F(BitmapFrontEndTest, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.system.frontEnds.BitmapFrontEnd");
    ASSERT_TRUE(cls);
    // This makes a separate front end through the class registry, and calls its methods with
    // dynamic arguments. A null Dynamic stands for a missing key, hence "pixels", and create is
    // given all five of its arguments.
    rt::Dynamic front = rt::Dynamic(rt::createInstance(cls));
    ASSERT_TRUE(front.isObject());
    EXPECT_EQ(front.field("getUniqueKey").call(rt::Dynamic()).toString(), "pixels");
    const rt::Dynamic made = front.field("create").call(2, 3, -1, false, rt::Dynamic());
    ASSERT_TRUE(made.isObject());
    EXPECT_EQ(made.field("key").toString(), "2x3:-1");
    EXPECT_EQ(made.field("width").asInt(), 2);
}

}  // namespace
