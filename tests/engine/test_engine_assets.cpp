/*
 * Checks how engine assets are found and made: image sources, the logo, the virtual pad frames,
 * and the engine's sounds and fonts. An image source may be a bitmap, a bitmap class or an asset
 * id, and PxAssets resolves it to pixels and, separately, to a cache key. The logo is sampled at
 * fixed points both as a drawn shape and as a ready bitmap, so the two have to agree. Sounds and
 * fonts depend on the shared asset libraries, so those tests set up the "default" library before
 * they call registerEngineAssets.
 */
#include "engine/system/PxAssets.h"

#include "GfxTestSupport.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/system/GraphicLogo.h"
#include "platform/display/Sprite.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using gfxtest::GfxTest;

struct EngineAssets : GfxTest {};

TEST_F(EngineAssets, EveryKindOfSourceGivesItsBitmapAndKey) {
    addImage("images/dot.png", gfxtest::coordImage(3, 2));
    const auto bitmap = platform::BitmapData::create(4, 4, true, 0xFF00FF00);
    const rt::ClassInfo* logoClass = GraphicLogo::bitmapClass();
    // A class that can be found by name but makes no bitmap, needed for the case where a class
    // source gives no image.
    const rt::ClassInfo* plainClass = rt::findClass("engine.system.PxAssets");
    ASSERT_NE(plainClass, nullptr);

    struct Case {
        const char* what;
        PxAssets::Source source;
        std::optional<std::string> key;
        int width;  // -1: no bitmap
        std::optional<std::string> expectedKey;
    };
    // A key passed in wins over the source's own. Without one, a class gives its full name, an
    // asset id gives itself, and a bare bitmap has none. The key does not depend on the image
    // being found: "images/none.png" gives no bitmap but is still the key.
    const Case cases[] = {
        {"bitmap", bitmap, std::nullopt, 4, std::nullopt},
        {"bitmap with key", bitmap, "mine", 4, "mine"},
        {"bitmap class", logoClass, std::nullopt, 100, "engine.system.GraphicLogo"},
        {"bitmap class with key", logoClass, "other", 100, "other"},
        {"class that makes no bitmap", plainClass, std::nullopt, -1, "engine.system.PxAssets"},
        {"asset id", "images/dot.png", std::nullopt, 3, "images/dot.png"},
        {"missing asset id", "images/none.png", std::nullopt, -1, "images/none.png"},
        {"nothing", nullptr, std::nullopt, -1, std::nullopt},
        {"nothing with key", nullptr, "k", -1, "k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto resolved = PxAssets::resolveBitmapData(c.source);
        if (c.width < 0) {
            EXPECT_EQ(resolved, nullptr);
        } else {
            ASSERT_NE(resolved, nullptr);
            EXPECT_EQ(resolved->width(), c.width);
        }
        EXPECT_EQ(PxAssets::resolveKey(c.source, c.key), c.expectedKey);
    }
    // A bitmap source is handed back as the same object, not as a copy, so changes to the result
    // change the caller's bitmap.
    EXPECT_EQ(PxAssets::resolveBitmapData(bitmap), bitmap);
    // A class gives a fresh image each time; an asset is loaded past the library's cache.
    EXPECT_NE(PxAssets::resolveBitmapData(logoClass), PxAssets::resolveBitmapData(logoClass));
    EXPECT_EQ(PxAssets::getBitmapData("images/dot.png")->getPixel32(2, 1), gfxtest::coordPixel(2, 1));
    EXPECT_FALSE(platform::Assets::cache().hasBitmapData("images/dot.png"));
    EXPECT_TRUE(traces.empty()) << "a missing asset is silent";
}

TEST_F(EngineAssets, ScriptValuesNameSourcesByTextOrClass) {
    const rt::ClassInfo* logoClass = GraphicLogo::bitmapClass();
    EXPECT_EQ(PxAssets::Source::fromDynamic(rt::Dynamic(std::string("a.png"))).assetId, "a.png");
    EXPECT_EQ(PxAssets::Source::fromDynamic(rt::Dynamic(logoClass)).bitmapClass, logoClass);
    // A number is neither text nor a class, so all three parts stay empty and the source acts like
    // the "nothing" cases above.
    const PxAssets::Source number = PxAssets::Source::fromDynamic(rt::Dynamic(5));
    EXPECT_FALSE(number.assetId || number.bitmap || number.bitmapClass);

    const rt::ClassInfo* assets = rt::findClass("engine.system.PxAssets");
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->getStatic("FONT_DEFAULT").toString(), "Nokia Cellphone FC Small");
    EXPECT_EQ(assets->getStatic("FONT_DEBUGGER").toString(), "Monsterrat");
    const rt::Dynamic fn = assets->getStatic("resolveKey");
    ASSERT_TRUE(fn.isFunction());
    // The null second argument stands for no key, so the function called by name falls back to the
    // class name.
    const rt::Dynamic args[] = {rt::Dynamic(logoClass), rt::Dynamic()};
    EXPECT_EQ(fn.asFunction().invoke(args).toString(), "engine.system.GraphicLogo");
}

TEST_F(EngineAssets, BitmapClassesReachTheGraphicCache) {
    EXPECT_TRUE(PxAssets::isBitmapClass(GraphicLogo::bitmapClass()));
    EXPECT_FALSE(PxAssets::isBitmapClass(rt::findClass("engine.system.PxAssets")));
    const PxGraphicPtr graphic = PxGraphic::fromClass(GraphicLogo::bitmapClass());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->key, std::optional<std::string>("engine.system.GraphicLogo"));
    EXPECT_EQ(graphic->width, 100);
    EXPECT_EQ(graphic->height, 100);
    // The graphic is stored under the class name, so asking again returns the same object. This
    // differs from resolveBitmapData, which makes a new image at each call.
    EXPECT_EQ(PxGraphic::fromClass(GraphicLogo::bitmapClass()), graphic);
}

// Where each of the five polygons lies, and gaps between them that stay clear.
struct LogoSample {
    // Colours are written as 0xAARRGGBB and compared whole. 0 is a fully clear pixel, used for the
    // gaps.
    int x, y;
    uint32_t argb;
};
const LogoSample kLogoSamples[] = {
    {50, 50, 0xFF00B922}, {50, 20, 0xFF00B922}, {80, 50, 0xFF00B922},  // middle diamond
    {5, 5, 0xFFFFC132},   {20, 10, 0xFFFFC132},                        // upper left
    {95, 5, 0xFFF5274E},  {80, 10, 0xFFF5274E},                        // upper right
    {5, 95, 0xFF3641FF},  {20, 90, 0xFF3641FF},                        // lower left
    {95, 95, 0xFF04CDFB}, {80, 90, 0xFF04CDFB},                        // lower right
    {50, 3, 0},           {3, 50, 0},           {97, 50, 0}, {50, 97, 0},
};

// Used for the drawn shape and for GraphicLogo, so both are held to the same samples.
void expectLogo(const platform::BitmapData& bmp) {
    for (const LogoSample& s : kLogoSamples)
        EXPECT_EQ(bmp.getPixel32(s.x, s.y), s.argb) << "at " << s.x << "," << s.y;
}

TEST_F(EngineAssets, LogoIsFivePolygonsInAHundredSquare) {
    platform::Sprite shape;
    PxAssets::drawLogo(shape.graphics());
    platform::Rectangle bounds;
    // Bounds exist only once something has been drawn. Checking them on the shape shows the logo
    // fills 0..100 by itself and is not just cut off by the bitmap below.
    ASSERT_TRUE(shape.graphics().bounds(bounds));
    EXPECT_DOUBLE_EQ(bounds.x, 0);
    EXPECT_DOUBLE_EQ(bounds.y, 0);
    EXPECT_DOUBLE_EQ(bounds.width, 100);
    EXPECT_DOUBLE_EQ(bounds.height, 100);

    // Starts out transparent, so gaps that the polygons leave open read as 0.
    auto bmp = platform::BitmapData::create(100, 100, true, 0);
    bmp->draw(shape);
    expectLogo(*bmp);

    // The arguments 7 and 9 do not set the size: the logo bitmap is 100 by 100 regardless.
    GraphicLogo asBitmap(7, 9);
    ASSERT_EQ(asBitmap.width(), 100);
    ASSERT_EQ(asBitmap.height(), 100);
    expectLogo(asBitmap);
}

TEST_F(EngineAssets, VirtualPadAtlasHasItsNineButtons) {
    const auto frames = PxAssets::getVirtualInputFrames();
    ASSERT_NE(frames, nullptr);
    // Together with the nine names below, the count shows that the atlas holds no further frames.
    EXPECT_EQ(frames->get_numFrames(), 9);
    for (const char* name : {"a", "b", "c", "down", "left", "right", "up", "x", "y"}) {
        SCOPED_TRACE(name);
        const PxFramePtr frame = frames->getByName(name);
        // Stops before the frame is used, since a name the atlas does not have would leave nothing
        // to measure or paint.
        ASSERT_NE(frame, nullptr);
        EXPECT_DOUBLE_EQ(frame->frame->width, 48);
        EXPECT_DOUBLE_EQ(frame->frame->height, 48);
        const auto pixels = frame->paint();
        ASSERT_NE(pixels, nullptr);
        // The button face is drawn, the cell's corner is clear.
        EXPECT_GT(pixels->getPixel32(24, 5) >> 24, 0x80u);
        EXPECT_EQ(pixels->getPixel32(0, 0) >> 24, 0u);
    }
    // Glyphs differ: the arrows do not paint the same pixels.
    EXPECT_NE(frames->getByName("up")->paint()->getPixel32(24, 15), frames->getByName("down")->paint()->getPixel32(24, 15));
}

TEST_F(EngineAssets, EngineSoundsAndFontsAreRegistered) {
    // The engine's files sit under the built content tree's assets folder.
    platform::Assets::registerLibrary("default", std::make_shared<platform::AssetLibrary>("default", KELVOR_CONTENT_ROOT));
    // Comes after the library is registered, since the engine's files are added to whatever
    // "default" library is in place at that time.
    PxAssets::registerEngineAssets();
    EXPECT_TRUE(platform::Assets::exists("engine/sounds/engine.ogg"));
    EXPECT_TRUE(platform::Assets::exists("engine/sounds/beep.ogg"));
    const auto jingle = PxAssets::getSound("engine/sounds/engine");
    ASSERT_NE(jingle, nullptr);
    EXPECT_GT(jingle->get_length(), 500.0);
    // The lookup appends ".ogg" to whatever it is given, so a name that already ends in it matches
    // no file. The id passed to exists above, in contrast, is complete.
    EXPECT_EQ(PxAssets::getSound("engine/sounds/engine.ogg"), nullptr) << "the extension is added once";
    EXPECT_NE(PxAssets::getSound("engine/sounds/beep"), nullptr);

    const auto font = platform::Font::find(PxAssets::FONT_DEFAULT);
    ASSERT_NE(font, nullptr);
    // The font name is only an alias: it leads to a DejaVuSansMono file, so code must look fonts
    // up by the constant and not expect the file to carry that name.
    EXPECT_NE(font->path().find("DejaVuSansMono"), std::string::npos);
    EXPECT_NE(platform::Font::find(PxAssets::FONT_DEBUGGER), nullptr);
}

TEST_F(EngineAssets, RegisteringIntoAMissingDefaultLibraryMakesOne) {
    // Registering null leaves no default library, which forces registerEngineAssets to create one.
    platform::Assets::registerLibrary("default", nullptr);
    PxAssets::registerEngineAssets("engine-files");
    const auto lib = platform::Assets::getLibrary("default");
    ASSERT_NE(lib, nullptr);
    // The folder passed in takes the place of the leading "engine" in the id, so
    // "engine/sounds/engine.ogg" maps to "engine-files/sounds/engine.ogg". The path is recorded
    // without a check that the file exists.
    EXPECT_EQ(lib->getPath("engine/sounds/engine.ogg"), std::optional<std::string>("engine-files/sounds/engine.ogg"));
    // No file there: the sound is missing, not an error.
    EXPECT_EQ(PxAssets::getSound("engine/sounds/engine"), nullptr);
}

}  // namespace
