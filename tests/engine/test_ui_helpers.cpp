// The toolkit's static helpers: paths, attribute readers, numbers, colours, conditions, geometry,
// scaled images, local XML files, fonts and border definitions.
#include "engine/PxObject.h"
#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/addons/ui/FontFixer.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/U.h"
#include "engine/addons/ui/XmlAccess.h"
#include "platform/system/FileSystem.h"
#include "runtime/Reflect.h"

#include "tests/engine/GfxTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using OptS = std::optional<std::string>;

// Parsing returns the document node, so the root element has to be taken from it before attributes
// can be read.
rt::Xml el(const std::string& text) { return rt::Xml::parse(text).firstElement(); }

TEST(UPaths, ImageKeysBecomePaths) {
    struct Case {
        OptS id, f1, f2, f3;
        std::string want;
    };
    // The folders are joined until the first empty one, so "skins" after "" is dropped. File names
    // are lowered and get underscores for dashes, folders keep their case, and a raw path is
    // lowered but keeps its dashes. An extension is added only when the name has none, and ".png"
    // alone counts as a name.
    const Case cases[] = {
        {"buttons/ok", {}, {}, {}, "assets/gfx/buttons/ok.png"},
        {"photo.jpg", {}, {}, {}, "assets/gfx/photo.jpg"},
        {"raw:ui/box", {}, {}, {}, "ui/box.png"},
        {"grid.stitch.txt", {}, {}, {}, "assets/gfx/grid.stitch.txt"},
        {"RAW:photo.jpg", {}, {}, {}, "photo.jpg"},
        {"assets/gfx/a", {}, {}, {}, "assets/gfx/a.png"},
        {"a.png", {}, {}, {}, "assets/gfx/a.png"},
        {".png", {}, {}, {}, "assets/gfx/.png.png"},
        {"My-Button", "ui", "", "skins", "assets/gfx/ui/my_button.png"},
        {"x", "UI", {}, {}, "assets/gfx/UI/x.png"},
        {"raw:Some-File", {}, {}, {}, "some-file.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(U::gfx(c.id, c.f1, c.f2, c.f3), c.want) << *c.id;
    // Unlike gfx(), this call leaves the case and the dashes of the name as they are.
    EXPECT_EQ(U::get_gfx(std::string("Keep-Case")), "assets/gfx/Keep-Case.png");
}

TEST(UPaths, SoundsFontsAndThisPlatform) {
    EXPECT_EQ(U::sfx("click"), "assets/sfx/click.ogg");
    EXPECT_EQ(U::sfx("RAW:snd/x"), "snd/x.ogg");
    // For sounds the prefix is recognised in capitals only. In lower case it stays part of the
    // file name, unlike with images.
    EXPECT_EQ(U::sfx("raw:x"), "assets/sfx/raw:x.ogg");
    // The style becomes one letter at the end of the name: z for bold and italic together in
    // either order, b for bold. An unknown style adds nothing.
    EXPECT_EQ(U::fontStr("plain", std::string("italic-bold")), "assets/fonts/plainz");
    EXPECT_EQ(U::fontStr("plain", std::string("heavy")), "assets/fonts/plain");
    EXPECT_EQ(U::_font("assets/fonts/plain", std::string("B")), "assets/fonts/plainb");
    // No font assets: the ".ttf" form comes back, registered nowhere.
    EXPECT_EQ(U::font("plain", std::string("BOLD")), "assets/fonts/plainb.ttf");
    EXPECT_EQ(U::font("assets/fonts/plain.ttf"), "assets/fonts/plain.ttf");
    EXPECT_EQ(U::slash(), "/");
    EXPECT_EQ(U::endline(), "\n");
    EXPECT_EQ(U::fixSlash("a\\b\\c\\d"), "a/b/c/d");
    // The names are compared without regard to case, and the expected answers hold for a desktop
    // Linux build.
    EXPECT_TRUE(U::checkQuordef("Linux"));
    EXPECT_TRUE(U::checkQuordef("desktop"));
    EXPECT_FALSE(U::checkQuordef("windows"));
    EXPECT_FALSE(U::checkQuordef("html5"));
}

TEST(UXmlReaders, AttributesWithFallbacks) {
    const rt::Xml e = el(R"(<w a="TRUE" b="yes" one="1" i="12px" hex="0x10" px="px" f="2.5" bad="q"
        list="A,b" empty="" pt="16 x 32" blend="ADD" c="0xFF00FF00" cs="#ff0000,0x00ff00" id="MyId"/>)");
    EXPECT_TRUE(U::xml_bool(e, "a"));
    // Only "true" in any case and "1" count as true; every other text, such as "yes", is false.
    EXPECT_FALSE(U::xml_bool(e, "b"));
    EXPECT_TRUE(U::xml_bool(e, "one"));
    EXPECT_TRUE(U::xml_bool(e, "absent", true));
    EXPECT_EQ(U::xml_i(e, "i"), 12);
    EXPECT_EQ(U::xml_i(e, "hex"), 16);
    // The fallback is for a missing attribute only. A value that is present but holds no number
    // gives 0, and the 7 is ignored.
    EXPECT_EQ(U::xml_i(e, "px", 7), 0);
    EXPECT_EQ(U::xml_i(e, "absent", 7), 7);
    EXPECT_DOUBLE_EQ(U::xml_f(e, "f"), 2.5);
    // Floats follow the same rule with a different result: unreadable text gives NaN instead of
    // the fallback 3.
    EXPECT_TRUE(std::isnan(U::xml_f(e, "bad", 3)));
    EXPECT_DOUBLE_EQ(U::xml_f(e, "absent", 3), 3);
    EXPECT_EQ(U::xml_str(e, "list"), "A,b");
    EXPECT_EQ(U::xml_str(e, "list", true), "a,b");
    EXPECT_EQ(U::xml_str(e, "absent"), "");
    // Lists are lowered by default, whereas xml_str keeps the case unless asked.
    EXPECT_EQ(U::xml_strArray(e, "list"), (std::vector<std::string>{"a", "b"}));
    // An empty attribute counts as missing here, so the default list is returned and not a list
    // with one empty string.
    EXPECT_EQ(U::xml_strArray(e, "empty", true, std::vector<std::string>{"d"}), (std::vector<std::string>{"d"}));
    EXPECT_EQ(U::xml_name(e), "myid");
    auto pt = U::xml_pt(e, "pt");
    ASSERT_TRUE(pt);
    EXPECT_EQ(pt->x, 16);
    EXPECT_EQ(pt->y, 32);
    EXPECT_EQ(U::xml_pt(e, "absent"), nullptr);
    EXPECT_EQ(U::xml_blend(e, "blend"), 0);
    EXPECT_EQ(U::xml_blend(e, "absent"), 10);
    EXPECT_EQ(U::xml_color(e, "c"), static_cast<int32_t>(0xFF00FF00u));
    EXPECT_EQ(U::xml_color(e, "absent"), std::nullopt);
    // An empty colour falls back to the given default, while text that is no colour raises, as the
    // end of this test shows.
    EXPECT_EQ(U::xml_color(e, "empty", true, 5), 5);
    // Colours written with six digits get a full alpha byte, so #ff0000 becomes 0xFF followed by
    // the same digits.
    EXPECT_EQ(U::xml_colorArray(e, "cs"),
              (std::vector<int32_t>{static_cast<int32_t>(0xFFFF0000u), static_cast<int32_t>(0xFF00FF00u)}));
    EXPECT_EQ(U::xml_colorArray(e, "empty"), std::nullopt);
    // Each entry is converted by itself, and one that is not a number becomes 0 instead of being
    // left out.
    EXPECT_EQ(U::xml_iArray(e, "list"), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(U::xml_gfx(e, "list"), "assets/gfx/a,b.png");
    EXPECT_EQ(U::xml_gfx(e, "empty"), "");
    // Caught by hand because the message matters here as well: it has to name the text that could
    // not be read.
    try {
        U::xml_color(e, "bad");
        FAIL() << "an unparsable colour must raise";
    } catch (const rt::Error& err) {
        EXPECT_STREQ(err.what(), "U.parseHex() unable to parse hex String q");
    }
}

TEST(UNumbers, ParsersTable) {
    struct Pt {
        const char* text;
        bool some;
        double x, y;
    };
    // Brackets are optional, and either a comma or an x separates the values. Anything but exactly
    // two numbers gives null instead of a partly filled point.
    for (const Pt& c : {Pt{"(10, 20)", true, 10, 20}, Pt{"10,20", true, 10, 20}, Pt{"16 x 32", true, 16, 32},
                        Pt{"42", false, 0, 0}, Pt{"1,2,3", false, 0, 0}}) {
        auto p = U::pointify(std::string(c.text));
        ASSERT_EQ(p != nullptr, c.some) << c.text;
        if (p) EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(c.x, c.y)) << c.text;
    }
    EXPECT_DOUBLE_EQ(U::perc_to_float("50%"), 0.5);
    EXPECT_DOUBLE_EQ(U::perc_to_float("12.5%"), 0.125);
    EXPECT_TRUE(std::isnan(U::perc_to_float("-5%")));
    EXPECT_TRUE(std::isnan(U::perc_to_float("50")));
    // The test looks at the characters and not at the value: a lone minus or point passes,
    // although neither can be read as a number, while an exponent fails.
    for (const char* yes : {"-", ".", "-.", "12", "-1.5"}) EXPECT_TRUE(U::isStrNum(std::string(yes))) << yes;
    for (const char* no : {"", "1e5", "12a"}) EXPECT_FALSE(U::isStrNum(std::string(no))) << no;
    // The integer test takes no sign, and the float test wants a decimal point, so "3" is an
    // integer only.
    EXPECT_FALSE(U::isStrInt("-3"));
    EXPECT_FALSE(U::isStrFloat("3"));
    EXPECT_TRUE(U::isStrFloat("3.25"));
    EXPECT_EQ(U::hex2dec("FF"), 255);
    EXPECT_EQ(U::hex2dec(""), 0);
    // This helper accepts decimal text too: "10" gives ten, not the sixteen that hex2dec would
    // read.
    EXPECT_EQ(U::hexChar2dec("10"), 10);
    EXPECT_THROW(U::hex2dec("1G"), rt::Error);
    EXPECT_EQ(U::intStr_to_arr("1,3-5,9"), (std::vector<int32_t>{1, 3, 4, 5, 9}));
    EXPECT_EQ(U::intStr_to_arr("5-5"), (std::vector<int32_t>{5}));
    // A range runs upwards only, so a start above the end yields an empty list. In the next case
    // the missing start of "-5" counts as 0, which gives the six values 0 to 5.
    EXPECT_EQ(U::intStr_to_arr("7-2"), (std::vector<int32_t>{}));
    EXPECT_EQ(U::intStr_to_arr("-5").size(), 6u);
    EXPECT_EQ(U::intStr_to_arrStr("2,x"), (std::vector<std::string>{"2", "null"}));
    // A range from a mod cannot make the list unbounded.
    EXPECT_EQ(U::intStr_to_arr("0-2000000000").size(), std::size_t(1) << 16);
    struct Pad {
        int32_t n, d;
        const char* want;
    };
    // The digits are a minimum, so 1234 is not shortened. A negative number gets the full count of
    // zeros in front of its sign.
    for (const Pad& c : {Pad{7, 3, "007"}, Pad{0, 2, "00"}, Pad{1234, 2, "1234"}, Pad{-5, 3, "000-5"}})
        EXPECT_EQ(U::padDigits(c.n, c.d), c.want);
}

TEST(UText, CaseColoursAndComparisons) {
    EXPECT_EQ(U::FU("hello world"), "Hello world");
    // The double space must survive, so the words are capitalised without splitting and rejoining
    // them on single spaces.
    EXPECT_EQ(U::FU_("hello  world"), "Hello  World");
    EXPECT_EQ(U::FUL("hELLO"), "Hello");
    // The case code is itself case-sensitive: a capital U is unknown and leaves the text alone.
    EXPECT_EQ(U::strCase("abc", std::string("U")), "abc");
    EXPECT_EQ(U::strCase("abc", std::string("u")), "ABC");
    EXPECT_TRUE(U::boolify("TRUE"));
    EXPECT_FALSE(U::boolify("yes"));
    // With the last flag set, unreadable text gives the default value 0 where the call would
    // otherwise raise.
    EXPECT_EQ(U::parseHex("nope", false, true), 0);
    EXPECT_THROW(U::parseHex("nope"), rt::Error);
    // The amount is limited to 1, so 1.5 stops at the second colour. Halfway, each channel is
    // halved on its own: 0x20, 0x40 and 0x60 become 0x10, 0x20 and 0x30.
    EXPECT_EQ(U::interpolate(0x000000, 0x102030, 1.5), 0x102030);
    EXPECT_EQ(U::interpolate(0x000000, 0x204060, 0.5), 0x102030);
    EXPECT_EQ(U::hex2rgb(0x123456), (std::vector<int32_t>{0x12, 0x34, 0x56}));
    EXPECT_EQ(U::rgb2hex(1, 2, 3), 0x010203);
    EXPECT_FALSE(U::test_float(2.5, "<", 2.7));
    EXPECT_TRUE(U::test_int(3, ">=", 3));
    // An unknown operator is answered with false instead of an error.
    EXPECT_FALSE(U::test_int(3, "<>", 4));
    struct Cmp {
        const char *a, *b, *type, *op;
        bool want;
    };
    // The type decides how the texts are read: as integers 10 is above 9, which a comparison by
    // characters would deny. An unknown type gives false even for equal texts, and so does an
    // ordering operator on booleans.
    for (const Cmp& c : {Cmp{"10", "9", "int", ">", true}, Cmp{"10", "9", "string", "==", false},
                         Cmp{"true", "1", "bool", "=", true}, Cmp{"1.5", "1.5", "float", "!=", false},
                         Cmp{"a", "a", "colour", "==", false}, Cmp{"1", "2", "bool", "<", false}})
        EXPECT_EQ(U::compareStringVars(std::string(c.a), std::string(c.b), c.type, std::string(c.op)), c.want)
            << c.a << c.op << c.b << " as " << c.type;
    EXPECT_EQ(U::blendModeFromString("SCREEN"), 12);
    EXPECT_EQ(U::blendModeFromString("shader"), 10);
    // Each axis must be -1, 0 or 1, and anything outside gives "NONE" or an empty string depending
    // on the axis. Positive y points down, so (-1, 1) is south-west.
    EXPECT_EQ(U::dirStr(2, 0), "NONE");
    EXPECT_EQ(U::dirStr(0, 5), "");
    EXPECT_EQ(U::dirStr(-1, 1), "SW");
    EXPECT_EQ(U::getShortTextFromPxKeyText("space"), "SP");
    EXPECT_EQ(U::getPxKeyTextFromShortText("sp"), "SPACE");
    EXPECT_EQ(U::getShortTextFromPxKeyText("nummult"), "N*");
    // The short form of this key does not lead back to its name; it is returned unchanged. Other
    // unknown short texts come back in capitals.
    EXPECT_EQ(U::getPxKeyTextFromShortText("N*"), "N*");
    EXPECT_EQ(U::getPxKeyTextFromShortText("zzz"), "ZZZ");
    EXPECT_TRUE(U::field({}, "x", 5).isNull());
}

TEST(UGeometry, SizingBoundsAndOverlaps) {
    struct Rs {
        double ratio;
        int32_t axis;
        double w, h, ww, wh;
    };
    // The ratio is width over height. Axis 1 derives the height (100 / 2 = 50) and axis 0 the
    // width (100 * 2 = 200). A ratio of 0 leaves both sides free, a height within a small
    // tolerance of the target is kept, and neither side may fall below 1.
    for (const Rs& c : {Rs{2, 1, 100, 100, 100, 50}, Rs{2, 0, 100, 100, 200, 100}, Rs{0, 1, 0.5, 30, 1, 30},
                        Rs{2, 1, 100, 50.001, 100, 50.001}, Rs{2, 1, 0, 0, 1, 1}}) {
        auto p = U::applyResize(c.ratio, c.axis, c.w, c.h);
        EXPECT_DOUBLE_EQ(p->x, c.ww);
        EXPECT_DOUBLE_EQ(p->y, c.wh);
    }
    auto given = std::make_shared<PxPoint>();
    // A point passed in is filled and returned itself, so the caller can reuse one object instead
    // of getting a new one.
    EXPECT_EQ(U::applyResize(1, 1, 5, 5, given), given);

    platform::Point p(80, 15);
    // The minimum first lifts the height from 15 to 20, then the maximum lowers it to 10. When the
    // two contradict each other, the maximum wins.
    U::conformToBounds(p, rt::makeRecord({{"max_width", 50}, {"min_height", 20}, {"max_height", 10}}));
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 10);
    U::conformToBounds(p, {});
    EXPECT_EQ(p.x, 50);

    auto a = std::make_shared<PxObject>(0, 0, 10, 10);
    auto b = std::make_shared<PxObject>(10, 0, 10, 10);
    // The boxes share the edge at x = 10, and touching counts as overlapping. Moving one by half a
    // unit separates them.
    EXPECT_TRUE(U::aabb_test(a, b));
    b->set_x(10.5);
    EXPECT_FALSE(U::aabb_test(a, b));
    // At 1.2 times the width each box is 12 wide, which more than closes the gap of half a unit.
    EXPECT_TRUE(U::aabb_test_mult(a, b, 1.2, 1));
    EXPECT_FALSE(U::circle_test(0, 0, 3, 5, 0, 3));
    EXPECT_TRUE(U::circle_test(0, 0, 3, 4, 0, 3));
    // The distance is exactly 5 (3, 4, 5), so a point on the rim counts as inside.
    EXPECT_TRUE(U::point_circle_test(3, 4, 0, 0, 5));

    b->set_y(0);
    auto d = U::obj_direction(a, b);
    EXPECT_EQ(d->x, -1);
    EXPECT_EQ(d->y, 0);  // equal coordinates: no direction
    // The point came from the pool and is handed back once read; it must not be used after this.
    d->put();
    auto list = U::getLocList(0, 0, 1, 2);
    ASSERT_EQ(list.size(), 6u);
    // The list runs along x first, then y: index 1 is (1, 0) and the last of the 2 * 3 entries is
    // (1, 2).
    EXPECT_EQ(std::make_pair(list[1]->x, list[1]->y), std::make_pair(1.0, 0.0));
    EXPECT_EQ(std::make_pair(list[5]->x, list[5]->y), std::make_pair(1.0, 2.0));
    for (auto& q : list) q->put();
    EXPECT_TRUE(U::getLocList(0, 3, 1, 2).empty());

    auto big = std::make_shared<PxObject>(0, 0, 100, 50);
    auto small = std::make_shared<PxObject>(0, 7, 10, 10);
    U::center(big, small, true, false);
    // (100 - 10) / 2 = 45. The vertical flag is off, so y keeps its 7.
    EXPECT_EQ(small->x, 45);
    EXPECT_EQ(small->y, 7);
}

TEST(ULists, ClearDestroysNestedMembers) {
    auto inner = std::make_shared<std::vector<rt::Dynamic>>();
    // Held here as well, so that the object is still there to be examined after the lists have
    // dropped it.
    auto basic = std::make_shared<PxBasic>();
    inner->push_back(rt::Dynamic(basic));
    auto outer = std::make_shared<std::vector<rt::Dynamic>>();
    outer->push_back(rt::Dynamic(inner));
    outer->push_back(rt::Dynamic(3));
    // Goes down into the nested list and destroys the object found there, then empties both lists.
    // The plain number needs no clean-up.
    U::clearArray(outer);
    EXPECT_TRUE(outer->empty());
    EXPECT_TRUE(inner->empty());
    EXPECT_FALSE(basic->exists);
    EXPECT_EQ(U::copy_shallow_arr_i(std::nullopt), std::nullopt);
}

TEST(UBits, LayersAndBitStrings) {
    auto bmp = platform::BitmapData::create(2, 2, true, 0xFF000000u);
    bmp->setPixel32(0, 0, 0xFF102030u);
    // The colour is given without alpha and still matches the opaque pixel. In the next check the
    // alpha bits are part of the colour asked for, and no pixel matches.
    EXPECT_EQ(U::bmpToCSVLayer(0x102030, *bmp), "1, 0\n0, 0");
    EXPECT_EQ(U::bmpToArrayIntLayer(0xFF102030u, *bmp), (std::vector<int32_t>{0, 0, 0, 0}));
    // Without a line break there are no rows to measure, so the result is 0 and not a single row
    // of four.
    EXPECT_EQ(U::bitStringDimensions("0101").x, 0);
    const auto dims = U::bitStringDimensions("01\n10\n11");
    EXPECT_EQ(std::make_pair(dims.x, dims.y), std::make_pair(2.0, 3.0));
    // Every character other than 1 counts as 0, the x included.
    EXPECT_EQ(U::splitBitString("01\nx1"), (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(U::getMatrix(), U::getMatrix());
}

using UImages = gfxtest::GfxTest;

TEST_F(UImages, ScaledCopiesAreCachedByKey) {
    addImage("assets/gfx/pic.png", gfxtest::coordImage(20, 10));
    // The image already has this size, so its own key is returned and no scaled copy is stored.
    EXPECT_EQ(U::loadScaledImage(std::string("pic"), 20, 10), "assets/gfx/pic.png");
    EXPECT_EQ(PxG::bitmap().get(std::string("assets/gfx/pic.png_40x20")), nullptr);
    // A negative height keeps the original 10, and the key is built from the final size, 40x10.
    const auto key = U::loadScaledImage(std::string("pic"), 40, -1);
    EXPECT_EQ(key, "assets/gfx/pic.png_40x10");
    auto g = PxG::bitmap().get(key);
    ASSERT_TRUE(g && g->bitmap);
    EXPECT_EQ(g->bitmap->width(), 40);
    // Doubling the width without smoothing makes column 3 repeat source column 1.
    EXPECT_EQ(g->bitmap->getPixel32(3, 0), gfxtest::coordPixel(1, 0));
    EXPECT_EQ(U::loadScaledImage(std::string("pic"), 0.5, 10), std::nullopt);
    EXPECT_EQ(U::loadScaledImage(std::string("missing"), 4, 4), std::nullopt);

    // A scale this close to 1 counts as no change, which avoids a needless copy.
    EXPECT_EQ(U::loadMonoScaledImage(std::string("pic"), 1.0005), "assets/gfx/pic.png");
    EXPECT_EQ(U::loadMonoScaledImage(std::string("pic"), 1.5), "assets/gfx/pic.png_ScaleX1.5");
    try {
        U::loadMonoScaledImage(std::string("pic"), 0);
        FAIL();
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "Error! Scale must be positive & > 0! (Scale was = 0)");
    }
    // The height 20 over the original 10 gives a scale of 2, and the key has the same form as for
    // a uniform scale.
    EXPECT_EQ(U::loadImageScaleToHeight(std::string("pic"), 20), "assets/gfx/pic.png_ScaleX2");
}

TEST_F(UImages, SolidScaleKeepsAlphaOverBlack) {
    auto img = platform::BitmapData::create(2, 1, true, 0);
    img->setPixel32(0, 0, 0xFFFF0000u);
    img->setPixel32(1, 0, 0x80FFFFFFu);
    addImage("assets/gfx/half.png", img);
    const auto key = U::loadMonoScaledImage(std::string("half"), 2, false, false, true);
    auto g = PxG::bitmap().get(key);
    ASSERT_TRUE(g && g->bitmap);
    EXPECT_EQ(g->bitmap->getPixel32(0, 0), 0xFFFF0000u);
    const uint32_t half = g->bitmap->getPixel32(2, 0);
    EXPECT_EQ(half >> 24, 0x80u);
    // White at alpha 0x80 drawn over black gives about 255 * 128 / 255 = 128 per channel, while
    // the alpha itself is kept. The tolerance allows for rounding.
    EXPECT_NEAR(double((half >> 16) & 0xFF), 0x80, 2);
}

TEST_F(UImages, TileSetsScaleTileByTile) {
    // Five columns hold two whole tiles of width 2 and one column left over, which separates plain
    // scaling from scaling by tiles.
    addImage("tiles.png", gfxtest::coordImage(5, 4));
    auto same = U::scaleTileBmp("tiles.png", 1, 2, 2);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->width(), 5);
    auto scaled = U::scaleTileBmp("tiles.png", 2, 2, 2, -1, -1, false);
    ASSERT_TRUE(scaled);
    // Only whole tiles are carried over: two columns and two rows of tiles, each 4 pixels wide and
    // high, make 8 by 8. At scale 1 the leftover column stays, as the image is not rebuilt.
    EXPECT_EQ(std::make_pair(scaled->width(), scaled->height()), std::make_pair(8, 8));
    // Column 5 is the second pixel of the second scaled tile, which begins at 4, so it shows
    // source column 2.
    EXPECT_EQ(scaled->getPixel32(5, 1), gfxtest::coordPixel(2, 0));
    EXPECT_EQ(U::scaleTileBmp("tiles.png", 2, 0, 2), nullptr);
    EXPECT_EQ(U::scaleAndStoreTileset("tiles.png", 2, 2, 2), "tiles.png_x2");
    auto first = PxG::bitmap().get(std::string("tiles.png_x2"));
    EXPECT_EQ(U::scaleAndStoreTileset("tiles.png", 2, 2, 2), "tiles.png_x2");
    // The second call must find the stored graphic under its key and not replace it with a new
    // one.
    EXPECT_EQ(PxG::bitmap().get(std::string("tiles.png_x2")), first);
}

TEST_F(UImages, LayoutDocumentsAndJson) {
    // A declaration and a comment stand before the root, and the loader has to step over both to
    // return the layout element.
    addText("assets/xml/menu.xml", "<?xml version=\"1.0\"?><!-- c --><layout w=\"1\"/>");
    addText("data/layout.xml", "<a/>");
    addText("assets/xml/sub/x.xml", "<b/>");
    addText("assets/xml/broken.xml", "<a><b></a>");
    addText("assets/json/cfg.json", "{\"a\": 2}");
    addText("assets/json/empty.json", "");
    EXPECT_EQ(U::xml("menu").name(), "layout");
    EXPECT_EQ(U::xml("raw:data/layout").name(), "a");
    EXPECT_EQ(U::getXML("x", std::string("sub")).name(), "b");
    // A missing document gives an empty handle, while one that exists but cannot be parsed raises
    // an error naming its path.
    EXPECT_FALSE(U::xml("nothing"));
    try {
        U::xml("broken");
        FAIL() << "a broken document must raise";
    } catch (const rt::Error& e) {
        EXPECT_NE(std::string(e.what()).find("assets/xml/broken.xml"), std::string::npos);
    }
    EXPECT_EQ(U::json("cfg").field("a").asInt(), 2);
    EXPECT_TRUE(U::json("empty").isNull());
    EXPECT_TRUE(U::json("none").isNull());
}

struct UXmlFiles : ::testing::Test {
    // Must stay declared before dir, which is initialised from its path; members are built in the
    // order of their declaration.
    testsupport::TempDir scratch{"kelvor-uxml"};
    std::string dir = scratch.path;
    // The hook is static and would break file writes in later tests, so it is cleared here even
    // when a test stops early.
    void TearDown() override { platform::FileSystem::setBeforeRenameHook(nullptr); }
};

TEST_F(UXmlFiles, WriteReadCopyAndFormat) {
    const rt::Xml e = el("<a><b><c/></b>text</a>");
    const std::string path = dir + "/out.xml";
    U::writeXml(e, path);
    EXPECT_EQ(platform::FileSystem::getContent(path),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<data>\n" + e.toString() + "</data>");
    EXPECT_EQ(U::readXml(path).name(), "data");
    EXPECT_FALSE(U::readXml(dir + "/none.xml"));
    U::writeXml(e, path, false, false);
    EXPECT_EQ(platform::FileSystem::getContent(path), e.toString());

    rt::Xml copy = U::copyXml(e);
    copy.set("k", "v");
    // The copy is independent: setting an attribute on it must not show on the source.
    EXPECT_FALSE(e.exists("k"));
    const rt::Xml child = e.firstElement();
    // Detaches the child from its parent and returns the same node. Only text is left in the
    // parent then, so it has no first element. A node without a parent is returned as it is.
    EXPECT_EQ(U::unparentXML(child), child);
    EXPECT_FALSE(e.firstElement());
    EXPECT_EQ(U::unparentXML(e), e);
    EXPECT_EQ(U::formatXml(el("<a><b><c/></b></a>")), "<a>\n\t<b>\n\t\t<c/>\n\t</b>\n</a>\n");
}

TEST_F(UXmlFiles, FailedWriteKeepsTheOldFile) {
    const std::string path = dir + "/keep.xml";
    platform::FileSystem::saveContent(path, "<old/>");
    // Throws just before the finished file would take the old one's name, which stands for a write
    // that fails at the last moment.
    platform::FileSystem::setBeforeRenameHook([](const std::string&) { throw platform::FileError("x", "disk full"); });
    EXPECT_ANY_THROW(U::writeXml(el("<new/>"), path));
    platform::FileSystem::setBeforeRenameHook(nullptr);
    EXPECT_EQ(platform::FileSystem::getContent(path), "<old/>");
}

TEST(UFonts, FixerAndDefinitions) {
    FontFixer::name2File = nullptr;
    EXPECT_EQ(FontFixer::fix("Plain"), "Plain");
    // The map was set to null above and exists again after these calls; the next line writes
    // through the pointer and depends on that.
    EXPECT_EQ(FontFixer::add("assets/fonts/none.ttf"), "assets/fonts/none.ttf");
    (*FontFixer::name2File)["Plain"] = "assets/fonts/plain.ttf";
    EXPECT_EQ(FontFixer::fix("Plain"), "assets/fonts/plain.ttf");
    // A name that is already known keeps its first file, and the new one is ignored.
    EXPECT_EQ(FontFixer::add("other.ttf", std::string("Plain")), "assets/fonts/plain.ttf");
    EXPECT_EQ(FontFixer::fix("x.ttf"), "x.ttf");
    FontFixer::name2File = nullptr;

    FontDef def("plain", ".ttf", "plain.ttf");
    EXPECT_EQ(def.get_size(), 0);
    def.set_size(12);
    EXPECT_EQ(def.get_size(), 12);
    def.setFontStyle("Bold-Italic");
    EXPECT_EQ(def.file, "plainz.ttf");
    // A new style replaces the letter of the previous one instead of adding to it, so an empty
    // style gives the plain file name back.
    def.setFontStyle("");
    EXPECT_EQ(def.file, "plain.ttf");
    def.setFontStyle("bold");
    EXPECT_EQ(def.file, "plainb.ttf");
    // The style is read from the last letter before the extension, so a name that merely ends in i
    // is taken for italic.
    EXPECT_EQ(FontDef::getFontStyle(std::string("arabi.ttf")), "i");
    EXPECT_EQ(FontDef::getFontExtension(std::string("plain")), "");
    auto copy = def.clone();
    copy->border->size = 9;
    copy->format.italic = true;
    // The border is held by pointer, so the clone needs its own object; otherwise the 9 would show
    // up here.
    EXPECT_EQ(def.border->size, 1);
    EXPECT_FALSE(def.format.italic.value_or(false));
    def.fromStr("missing", 4);
    EXPECT_EQ(def.name, "plain");

    auto f = FontDef::fromXML(el(R"(<t align="CENTER" size="14" color="0xFF112233"/>)"));
    EXPECT_EQ(f->file, "");
    EXPECT_EQ(f->get_size(), 14);
    EXPECT_EQ(f->format.align, platform::TextFormatAlign::CENTER);
    // The text format stores colours without alpha, so the leading 0xFF is dropped.
    EXPECT_EQ(f->format.color, 0x112233u);
    EXPECT_THROW(FontDef::fromXML(el(R"(<t color="teal-ish"/>)")), rt::Error);
}

TEST(UFonts, BorderFromLayoutTable) {
    struct Case {
        const char* xml;
        PxTextBorderStyle style;
        int32_t color;
        double quality;
    };
    // Style names are matched by exact case, so "Outline" gives no border. For the shorthand
    // attributes "none" switches the border off, while "None" is ordinary text and switches it on.
    // Their value is used as the colour when it is one, and is otherwise 0.
    const Case cases[] = {
        {R"(<t border="Outline"/>)", PxTextBorderStyle::NONE, 0, 0},
        {R"(<t border="shadow" border_color="0xFF0000FF" border_quality="2"/>)", PxTextBorderStyle::SHADOW,
         static_cast<int32_t>(0xFF0000FFu), 2},
        {R"(<t shadow="0xFF000000"/>)", PxTextBorderStyle::SHADOW, static_cast<int32_t>(0xFF000000u), 0},
        {R"(<t shadow="true"/>)", PxTextBorderStyle::SHADOW, 0, 0},
        {R"(<t shadow="none" outline_fast="None"/>)", PxTextBorderStyle::OUTLINE_FAST, 0, 0},
    };
    for (const Case& c : cases) {
        auto b = BorderDef::fromXML(el(c.xml));
        EXPECT_EQ(b->style, c.style) << c.xml;
        EXPECT_EQ(b->color, c.color) << c.xml;
        EXPECT_EQ(b->quality, c.quality) << c.xml;
    }
    // A definition made directly starts with quality 1, whereas one read from a layout without the
    // attribute gets 0.
    EXPECT_EQ(BorderDef().quality, 1);
}

TEST(UByName, HelpersReachableByName) {
    const rt::ClassInfo* u = rt::findClass("engine.addons.ui.U");
    ASSERT_NE(u, nullptr);
    // Looks a static function up by name and passes loosely typed arguments, which goes through
    // the conversions and defaults that direct calls skip.
    auto call = [&](const char* name, std::vector<rt::Dynamic> args) {
        return u->findStatic(name)->function.invoke(std::span<const rt::Dynamic>(args));
    };
    EXPECT_EQ(call("gfx", {rt::Dynamic("My-Button"), rt::Dynamic("ui")}).asString(), "assets/gfx/ui/my_button.png");
    EXPECT_EQ(call("padDigits", {rt::Dynamic(7), rt::Dynamic(3)}).asString(), "007");
    EXPECT_FALSE(call("test_float", {rt::Dynamic(2.5), rt::Dynamic("<"), rt::Dynamic(2.7)}).asBool());
    // An XML element is no dynamic value by itself and has to be wrapped before it can be passed
    // as an argument.
    const rt::Dynamic doc = rt::Dynamic(XmlAccess::wrap(el(R"(<w name="Ok" n="12px" c="bad"/>)")));
    EXPECT_EQ(call("xml_name", {doc}).asString(), "ok");
    EXPECT_EQ(call("xml_i", {doc, rt::Dynamic("n")}).asInt(), 12);
    EXPECT_EQ(call("xml_i", {doc, rt::Dynamic("absent"), rt::Dynamic(4)}).asInt(), 4);
    EXPECT_THROW(call("xml_color", {doc, rt::Dynamic("c")}), rt::Error);
    // The empty element of a missing layout reaches the dynamic side as null.
    EXPECT_TRUE(call("xml", {rt::Dynamic("no-such-layout")}).isNull());
    EXPECT_EQ(call("formatXml", {doc}).asString(), "<w name=\"Ok\" n=\"12px\" c=\"bad\"/>\n");
    const auto matrix = U::getMatrix();  // made on first use
    EXPECT_EQ(u->getStatic("_matrix").asObject<PxMatrix>(), matrix);
    // A value of the wrong type is stored as null instead of raising, and the following getMatrix
    // call then creates a new matrix.
    u->setStatic("_matrix", rt::Dynamic("not a matrix"));
    EXPECT_TRUE(u->getStatic("_matrix").isNull());
    EXPECT_TRUE(call("getMatrix", {}).isObject());
    EXPECT_EQ(rt::findClass("engine.addons.ui.PxUIAssets")->getStatic("SLICE9_BUTTON_THIN").asString(),
              "2,2,15,15");
    EXPECT_NE(std::string(PxUIAssets::SLICE9_BUTTON_THIN), PxUIAssets::SLICE9_BUTTON);
}

}  // namespace
