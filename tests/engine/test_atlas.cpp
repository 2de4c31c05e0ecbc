// The atlas readers on small fixture files, their reuse rule, bordered copies and broken input.
#include "tests/engine/GfxTestSupport.h"

#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "runtime/Json.h"

using gfxtest::GfxTest;
using gfxtest::coordImage;
using gfxtest::coordPixel;

namespace {

// One expected frame. The flips default to false so that most rows can leave them out.
struct Want {
    std::string name;
    double x, y, w, h;   // region
    double sw, sh;       // source size
    double ox, oy;       // offset
    int angle;
    bool flipX = false, flipY = false;
};

// Frames are compared by position, so the rows must stand in the order in which the reader
// produces them.
void expectFrames(const PxAtlasFramesPtr& atlas, const std::vector<Want>& want) {
    ASSERT_TRUE(atlas);
    // A wrong count ends the helper here, because the loop indexes atlas->frames by the length of
    // want. An ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(atlas->get_numFrames(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const Want& w = want[i];
        const PxFramePtr f = atlas->frames[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(f->name.value_or("<none>"), w.name);
        EXPECT_EQ(f->frame->x, w.x);
        EXPECT_EQ(f->frame->y, w.y);
        EXPECT_EQ(f->frame->width, w.w);
        EXPECT_EQ(f->frame->height, w.h);
        EXPECT_EQ(f->sourceSize->x, w.sw);
        EXPECT_EQ(f->sourceSize->y, w.sh);
        EXPECT_EQ(f->offset->x, w.ox);
        EXPECT_EQ(f->offset->y, w.oy);
        EXPECT_EQ(f->angle, w.angle);
        EXPECT_EQ(f->flipX, w.flipX);
        EXPECT_EQ(f->flipY, w.flipY);
    }
}

// Each test starts with a 64 by 64 sheet whose pixels follow from their position, so coordPixel(x,
// y) tells which spot of the sheet a painted pixel came from.
struct AtlasTest : GfxTest {
    void SetUp() override {
        GfxTest::SetUp();
        addImage("images/sheet.png", coordImage(64, 64));
    }
};

TEST_F(AtlasTest, SparrowWorkedExamples) {
    addFixture("sparrow.xml");
    const auto atlas = PxAtlasFrames::fromSparrow(std::string("images/sheet.png"), std::string("sparrow.xml"));
    // For a turned frame the region has the sides as they lie in the sheet, while the source size
    // has them upright. So turned is 40 by 30 in the sheet but 30 by 40 as a source. In turnedTrim
    // the source grows to 32 by 44 because of the margin.
    expectFrames(atlas, {
        {"idle0001", 10, 20, 30, 40, 34, 46, 2, 3, 0},
        {"turned", 0, 0, 40, 30, 30, 40, 0, 0, -90},
        {"turnedTrim", 0, 0, 40, 30, 32, 44, 1, 2, -90},
        {"shout", 1.5, 2, 8, 9, 8, 9, 0, 0, 0, true, false},
        {"loose", 4, 4, 4, 4, 4, 4, 0, 0, 0},
    });
    // The trimmed frame paints upright with its margin.
    const auto out = atlas->getByName("idle0001")->paint();
    // The painted bitmap has the source width 34, not the region width 30. The region is drawn at
    // offset (2, 3), so sheet pixel (10, 20) appears there and (0, 0) stays transparent.
    EXPECT_EQ(out->width(), 34);
    EXPECT_EQ(out->getPixel32(2, 3), coordPixel(10, 20));
    EXPECT_EQ(out->getPixel32(0, 0), 0u);
    // The atlas is attached to the cached graphic of the image, which is how later reads find it.
    EXPECT_EQ(PxG::bitmap().get(std::string("images/sheet.png"))->get_atlasFrames(), atlas);
}

TEST_F(AtlasTest, PackerLines) {
    addFixture("packer.txt");
    const auto atlas = PxAtlasFrames::fromSpriteSheetPacker(std::string("images/sheet.png"), std::string("packer.txt"));
    // Lines with little in them still become frames instead of errors: half ends up with height 0,
    // and noequals has zeros throughout.
    expectFrames(atlas, {
        {"idle_0", 10, 20, 30, 40, 30, 40, 0, 0, 0},
        {"run", 1, 0, 2, 3, 2, 3, 0, 0, 0},  // the doubled space shifts the values
        {"half", 5, 6, 7, 0, 7, 0, 0, 0, 0},
        {"noequals", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    });
}

TEST_F(AtlasTest, LibGdxHeadersOfFourAndFiveLinesReadAlike) {
    // The name walk_3 is made of the region name, an underscore and its index. A turned region is
    // given angle 90 here, where the Sparrow reader gives -90, and its source size keeps the sides
    // of the region.
    const std::vector<Want> want = {
        {"hero", 2, 4, 10, 20, 12, 24, 1, 1, 0},
        {"walk_3", 30, 0, 8, 6, 8, 6, 0, 0, 90},
    };
    for (const char* file : {"libgdx5.atlas", "libgdx4.atlas"}) {
        SCOPED_TRACE(file);
        // Without the reset the second file would never be read, since the sheet would still carry
        // the atlas from the first.
        PxG::bitmap().reset();
        addFixture(file);
        expectFrames(PxAtlasFrames::fromLibGdx(std::string("images/sheet.png"), std::string(file)), want);
    }
}

TEST_F(AtlasTest, LibGdxKeepsCarriageReturnsInNamesAndMarksMissingIndex) {
    // Lines end at the line feed, so the carriage return stays on the name. The index x is not a
    // number and is written as null, which makes the name a, carriage return, _null. The numeric
    // values still read correctly with the carriage return behind them.
    const std::string text =
        "sheet.png\r\nformat: RGBA8888\r\nfilter: Linear,Linear\r\nrepeat: none\r\n"
        "a\r\n  rotate: false\r\n  xy: 1, 2\r\n  size: 3, 4\r\n  orig: 3, 4\r\n  offset: 0, 0\r\n  index: x\r\n";
    const auto atlas = PxAtlasFrames::fromLibGdx(std::string("images/sheet.png"), text);
    expectFrames(atlas, {{"a\r_null", 1, 2, 3, 4, 3, 4, 0, 0, 0}});
}

TEST_F(AtlasTest, TexturePackerXmlAttributes) {
    addFixture("texturepacker.xml");
    const auto atlas = PxAtlasFrames::fromTexturePackerXml(std::string("images/sheet.png"), std::string("texturepacker.xml"));
    // This reader leaves the source size of a turned sprite at the region's 12 by 8, unlike the
    // Sparrow reader, which swaps the sides. For trimX, a region of 6 by 7 sits at offset 2 in a
    // source 10 wide and 11 high.
    expectFrames(atlas, {
        {"plain", 1, 2, 10, 12, 10, 12, 0, 0, 0},
        {"turned", 20, 0, 12, 8, 12, 8, 0, 0, -90},
        {"notTurned", 20, 10, 12, 8, 12, 8, 0, 0, 0},
        {"trimX", 0, 30, 6, 7, 10, 11, 2, 0, 0},
        {"<none>", 40, 40, 3, 3, 3, 3, 0, 0, 0},
    });
}

TEST_F(AtlasTest, TexturePackerJsonArrayAndHashAgree) {
    const Want a{"a", 5, 6, 40, 30, 40, 50, 2, 3, -90};
    const Want b{"b", 40, 0, 10, 12, 10, 12, 0, 0, 0};
    addFixture("texturepacker-array.json");
    expectFrames(PxAtlasFrames::fromTexturePackerJson(std::string("images/sheet.png"), "texturepacker-array.json"), {a, b});

    PxG::bitmap().reset();
    addFixture("texturepacker-hash.json");
    // The hash form gives the same two frames with b first, so code must look frames up by name
    // and not by index across the two forms.
    expectFrames(PxAtlasFrames::fromTexturePackerJson(std::string("images/sheet.png"), "texturepacker-hash.json"), {b, a});

    PxG::bitmap().reset();
    // The description may also be an already parsed value, so the file is read straight from the
    // test data folder, not through the assets.
    const rt::Dynamic parsed = rt::json::parse(gfxtest::readFile(std::string(KELVOR_TEST_DATA) + "/atlas/texturepacker-array.json"));
    expectFrames(PxAtlasFrames::fromTexturePackerJson(std::string("images/sheet.png"), parsed), {a, b});

    PxG::bitmap().reset();
    // An object without any frames entry gives an empty atlas. A frames entry of the wrong kind is
    // an error, as the broken cases further down show.
    expectFrames(PxAtlasFrames::fromTexturePackerJson(std::string("images/sheet.png"), "{\"meta\": {}}"), {});
}

TEST_F(AtlasTest, FirstReadFixesTheAtlas) {
    const auto first = PxAtlasFrames::fromSpriteSheetPacker(std::string("images/sheet.png"), std::string("a = 0 0 4 4"));
    ASSERT_TRUE(first);
    // The sheet already has an atlas, so it is returned before the description is looked at. That
    // is why invalid text, or none at all, does no harm in these two calls.
    EXPECT_EQ(PxAtlasFrames::fromSparrow(std::string("images/sheet.png"), std::string("not even xml")), first);
    EXPECT_EQ(PxAtlasFrames::fromLibGdx(std::string("images/sheet.png"), std::nullopt), first);
    EXPECT_EQ(first->get_numFrames(), 1);
    // Borders are compared with a small tolerance, so 0.00000005 still finds the atlas that has no
    // border.
    EXPECT_EQ(PxAtlasFrames::findFrame(first->get_parent(), PxPoint::get(0.00000005, 0)), first);

    // A new image has no atlas to fall back on, so a missing description gives null instead of an
    // error. A missing image does the same.
    EXPECT_EQ(PxAtlasFrames::fromSparrow(PxGraphicAsset(coordImage(4, 4)), std::nullopt), nullptr);
    EXPECT_EQ(PxAtlasFrames::fromSparrow(std::string("images/missing.png"), std::string("<a/>")), nullptr);
}

TEST_F(AtlasTest, AddBorderInsetsEveryFrameOnce) {
    const auto atlas = PxAtlasFrames::fromSpriteSheetPacker(std::string("images/sheet.png"),
                                                           std::string("a = 0 0 16 16\nb = 16 0 8 12"));
    const auto bordered = std::dynamic_pointer_cast<PxAtlasFrames>(atlas->addBorder(PxPoint::get(2, 2)));
    ASSERT_TRUE(bordered);
    EXPECT_NE(bordered, atlas);
    EXPECT_EQ(bordered->border->x, 2);
    // Each side loses the border, so the position moves by 2 and the size shrinks by 4. Frame b
    // goes from (16, 0) with 8 by 12 to (18, 2) with 4 by 8.
    expectFrames(bordered, {{"a", 2, 2, 12, 12, 12, 12, 0, 0, 0}, {"b", 18, 2, 4, 8, 4, 8, 0, 0, 0}});
    // The same border asked for twice returns the first copy. The original keeps its place as the
    // atlas found when no border is given.
    EXPECT_EQ(atlas->addBorder(PxPoint::get(2, 2)), bordered);
    EXPECT_EQ(PxAtlasFrames::findFrame(atlas->get_parent()), atlas);
}

// Broken descriptions: an error, a trace line naming the file, and no atlas left behind, so the
// next read with a good description works.
TEST_F(AtlasTest, BrokenInputIsRefusedAndNotCached) {
    using Reader = std::function<PxAtlasFramesPtr(const PxGraphicAsset&, const std::string&)>;
    // The readers do not all take the same description type, so each is wrapped to the one Reader
    // signature that the table can hold.
    const Reader sparrow = [](const PxGraphicAsset& s, const std::string& d) { return PxAtlasFrames::fromSparrow(s, d); };
    const Reader libgdx = [](const PxGraphicAsset& s, const std::string& d) { return PxAtlasFrames::fromLibGdx(s, d); };
    const Reader tpXml = [](const PxGraphicAsset& s, const std::string& d) { return PxAtlasFrames::fromTexturePackerXml(s, d); };
    const Reader tpJson = [](const PxGraphicAsset& s, const std::string& d) { return PxAtlasFrames::fromTexturePackerJson(s, d); };
    // The message must occur somewhere in the error text, and an empty one matches any error. When
    // isFile is set, description is an asset name that must also show up in the traces.
    struct Case { const char* what; Reader read; std::string description; const char* message; bool isFile; };
    const Case cases[] = {
        {"sparrow missing attribute", sparrow, "sparrow-missing.xml", "SubTexture is missing attribute height", true},
        {"sparrow truncated", sparrow, "sparrow-truncated.xml", "", true},
        {"sparrow frameX alone", sparrow, "<A><SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" frameX=\"1\"/></A>",
         "SubTexture is missing attribute frameY", false},
        {"sparrow no element", sparrow, "   ", "", false},
        {"libgdx too short", libgdx, "a\nb\nc", "", false},
        {"texturepacker xml empty", tpXml, "<?xml version=\"1.0\"?>", "", false},
        {"json bad text", tpJson, "{\"frames\": [", "", false},
        {"json not an object", tpJson, "[1, 2]", "", false},
        {"json frame lacks parts", tpJson, "{\"frames\": {\"a\": {\"frame\": {\"x\": 1}}}}", "missing", false},
        {"json frames of wrong kind", tpJson, "{\"frames\": 3}", "", false},
    };
    addFixture("sparrow-missing.xml");
    addFixture("sparrow-truncated.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round left a good atlas on the sheet, which would be returned without
        // reading the broken description. Clearing the traces likewise keeps older lines from
        // satisfying the checks.
        PxG::bitmap().reset();
        traces.clear();
        try {
            c.read(std::string("images/sheet.png"), c.description);
            ADD_FAILURE() << "no error";
        } catch (const rt::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        if (c.isFile) {
            EXPECT_TRUE(traced(c.description)) << "the trace names the file";
        }
        EXPECT_TRUE(traced("images/sheet.png"));
        const PxGraphicPtr g = PxG::bitmap().get(std::string("images/sheet.png"));
        // The image itself stays in the cache after the failure. Only the unfinished atlas is
        // taken away, both from the lookup and from the list kept by type.
        ASSERT_TRUE(g);
        EXPECT_EQ(PxAtlasFrames::findFrame(g), nullptr) << "the half-read atlas is gone";
        EXPECT_TRUE(g->getFramesCollections(PxFrameCollectionType::ATLAS).empty());
        // A leftover atlas would be returned here in place of this one-frame description.
        const auto good = PxAtlasFrames::fromSpriteSheetPacker(std::string("images/sheet.png"), std::string("ok = 0 0 1 1"));
        ASSERT_TRUE(good);
        EXPECT_EQ(good->get_numFrames(), 1);
    }
}

TEST_F(AtlasTest, RegionsFromFilesStayInsideTheImage) {
    // The frame called huge starts left of the sheet and has an endless width and a height that is
    // not a number. The frame called far lies wholly outside. The loop asks only that each region
    // ends up within 64 by 64, not where exactly.
    const auto atlas = PxAtlasFrames::fromSparrow(
        std::string("images/sheet.png"),
        std::string("<A><SubTexture name=\"huge\" x=\"-10\" y=\"50\" width=\"1e9\" height=\"nan\"/>"
                    "<SubTexture name=\"far\" x=\"900\" y=\"900\" width=\"5\" height=\"5\" frameX=\"0x10\" frameY=\"-2\""
                    " frameWidth=\"99999999\" frameHeight=\"3\"/></A>"));
    ASSERT_TRUE(atlas);
    for (const PxFramePtr& f : atlas->frames) {
        SCOPED_TRACE(*f->name);
        EXPECT_GE(f->frame->x, 0);
        EXPECT_GE(f->frame->y, 0);
        EXPECT_LE(f->frame->x + f->frame->width, 64);
        EXPECT_LE(f->frame->y + f->frame->height, 64);
        EXPECT_GE(f->frame->width, 0);
        EXPECT_GE(f->frame->height, 0);
    }
    // The offset is the negated frameX, and 0x10 is 16, so -16 is expected.
    EXPECT_EQ(atlas->getByName("far")->offset->x, -16) << "hexadecimal frameX";
    // Painting a frame whose stated size is absurd gives an empty bitmap rather than a crash.
    EXPECT_FALSE(atlas->getByName("far")->paint()->valid());
}

TEST_F(AtlasTest, GetDimensionsReadsAroundColonAndComma) {
    struct Case { const char* line; std::optional<int> x, y; };
    // A part that is not a number comes back as an empty optional, which keeps it apart from a
    // real 0. Hexadecimal and negative numbers are read too, and the space after the colon may be
    // left out.
    const Case cases[] = {
        {"xy: 2, 4", 2, 4},
        {"size:10,20", 10, 20},
        {"orig: a, b", std::nullopt, std::nullopt},
        {"offset: 0x10, -3", 16, -3},
    };
    for (const Case& c : cases) {
        const auto d = PxAtlasFrames::getDimensions(c.line);
        EXPECT_EQ(d.x, c.x) << c.line;
        EXPECT_EQ(d.y, c.y) << c.line;
    }
}

TEST_F(AtlasTest, ReadersByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.graphics.frames.PxAtlasFrames");
    ASSERT_TRUE(cls);
    // The call goes through the class's reflected field with plain strings, so both arguments must
    // be converted to what the typed reader takes.
    const rt::Dynamic atlas = rt::Dynamic(cls).field("fromSpriteSheetPacker").call("images/sheet.png", "a = 1 2 3 4");
    ASSERT_TRUE(atlas.isObject());
    EXPECT_EQ(atlas.field("numFrames").asInt(), 1);
    EXPECT_EQ(atlas.field("getByName").call("a").field("frame").field("x").toNumber(), 1);
}

}  // namespace
