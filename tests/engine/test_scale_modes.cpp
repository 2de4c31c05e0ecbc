/*
 * Checks how a scale mode fits the logical game size to a stage, along with the engine's version
 * text and the sprite that fills a camera's view. A measure works from the size and zoom held in
 * PxG, sets the mode's game size, scale and offset, and moves the game sprite if a game exists.
 * Tests therefore set the PxG values first and measure afterwards. Those values are static and
 * shared between tests, so they are saved and put back. Several types are also created and called
 * by name, to show that reflection follows the same rules as direct C++ calls.
 */
#include "GameLoopFixture.h"
#include "engine/PxCamera.h"
#include "engine/PxGame.h"
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/system/PxBGSprite.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/PxVersion.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/system/scaleModes/RatioScaleMode.h"
#include "runtime/Dynamic.h"
#include "platform/display/BitmapData.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using HA = PxHorizontalAlign;
using VA = PxVerticalAlign;

// Saves the PxG sizes and zoom around a test, because both the tests and onMeasure write to them.
class ScaleModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order here must match the indices used in TearDown.
        saved = {PxG::width, PxG::height, PxG::initialWidth, PxG::initialHeight};
        savedZoom = PxG::initialZoom;
    }
    void TearDown() override {
        PxG::width = saved[0];
        PxG::height = saved[1];
        PxG::initialWidth = saved[2];
        PxG::initialHeight = saved[3];
        PxG::initialZoom = savedZoom;
    }
    // Sets the starting size and zoom that a measure reads; it creates no game object.
    static void startGame(int32_t w, int32_t h, double zoom) {
        PxG::initialWidth = w;
        PxG::initialHeight = h;
        PxG::initialZoom = zoom;
    }

    std::vector<int32_t> saved;
    double savedZoom = 1;
};

// Inputs come first, then the alignment, then the expected results. The expected scale is the game
// size divided by the logical size times the zoom: 1280 / (640 * 2) = 1.
struct MeasureCase {
    const char* mode;  // "base", "fit" (ratio), "fill" (ratio with fillScreen)
    int32_t gameW, gameH;
    double zoom;
    int32_t stageW, stageH;
    HA h;
    VA v;
    double sizeX, sizeY, scaleX, scaleY, offsetX, offsetY;
};

TEST_F(ScaleModeTest, MeasureTable) {
    // At 1280 x 720, a stage of 1366 x 768 allows a width of 768 * 1280 / 720 = 1365.33, floored
    // to 1365. One pixel is spare: left gives 0, right gives 1, and centre rounds 0.5 up to 1.
    // Filling 800 x 600 gives a width of 1066, so the spare is -266 and the centred offset -133.
    // Filling 2000 x 720 gives a height of 1125 and a spare of -405; half of that, -202.5, rounds
    // up to -202, not away from zero.
    const MeasureCase cases[] = {
        // stretched over the whole stage
        {"base", 1280, 720, 1, 1600, 900, HA::CENTER, VA::CENTER, 1600, 900, 1.25, 1.25, 0, 0},
        {"base", 1280, 720, 1, 1000, 1000, HA::CENTER, VA::CENTER, 1000, 1000, 1000.0 / 1280, 1000.0 / 720, 0, 0},
        // letterboxed: the spare height goes by the vertical alignment
        {"fit", 1280, 720, 1, 1280, 800, HA::CENTER, VA::CENTER, 1280, 720, 1, 1, 0, 40},
        {"fit", 1280, 720, 1, 1280, 800, HA::CENTER, VA::TOP, 1280, 720, 1, 1, 0, 0},
        {"fit", 1280, 720, 1, 1280, 800, HA::CENTER, VA::BOTTOM, 1280, 720, 1, 1, 0, 80},
        // the width is floored; half of one spare pixel rounds up
        {"fit", 1280, 720, 1, 1366, 768, HA::CENTER, VA::CENTER, 1365, 768, 1365.0 / 1280, 768.0 / 720, 1, 0},
        {"fit", 1280, 720, 1, 1366, 768, HA::LEFT, VA::CENTER, 1365, 768, 1365.0 / 1280, 768.0 / 720, 0, 0},
        {"fit", 1280, 720, 1, 1366, 768, HA::RIGHT, VA::CENTER, 1365, 768, 1365.0 / 1280, 768.0 / 720, 1, 0},
        // equal ratios take the heightwise branch
        {"fit", 1280, 720, 1, 1920, 1080, HA::CENTER, VA::CENTER, 1920, 1080, 1.5, 1.5, 0, 0},
        {"fit", 1280, 720, 1, 800, 600, HA::CENTER, VA::CENTER, 800, 450, 0.625, 0.625, 0, 75},
        // pillarboxed
        {"fit", 1280, 720, 1, 2000, 720, HA::CENTER, VA::CENTER, 1280, 720, 1, 1, 360, 0},
        // filling: the game overflows the stage, so a centred offset is negative
        {"fill", 1280, 720, 1, 800, 600, HA::CENTER, VA::CENTER, 1066, 600, 1066.0 / 1280, 600.0 / 720, -133, 0},
        {"fill", 1280, 720, 1, 2000, 720, HA::CENTER, VA::CENTER, 2000, 1125, 2000.0 / 1280, 1125.0 / 720, 0, -202},
        // the initial zoom is taken out of the scale; cameras apply it themselves
        {"fit", 640, 360, 2, 1280, 720, HA::CENTER, VA::CENTER, 1280, 720, 1, 1, 0, 0},
        {"base", 640, 360, 2, 1280, 720, HA::CENTER, VA::CENTER, 1280, 720, 1, 1, 0, 0},
    };
    for (const MeasureCase& c : cases) {
        const std::string mode = c.mode;
        std::shared_ptr<BaseScaleMode> m;
        if (mode == "base") m = std::make_shared<BaseScaleMode>();
        else m = std::make_shared<RatioScaleMode>(mode == "fill");
        startGame(c.gameW, c.gameH, c.zoom);
        // These are plain writes that move nothing by themselves, so they have to come before the
        // measure that uses them.
        m->horizontalAlign = c.h;
        m->verticalAlign = c.v;
        m->onMeasure(c.stageW, c.stageH);
        const std::string where = mode + " " + std::to_string(c.stageW) + "x" + std::to_string(c.stageH);
        EXPECT_DOUBLE_EQ(m->gameSize->x, c.sizeX) << where;
        EXPECT_DOUBLE_EQ(m->gameSize->y, c.sizeY) << where;
        // The device size stays the stage as given, even where the game is boxed inside it or
        // overflows it.
        EXPECT_DOUBLE_EQ(m->deviceSize->x, c.stageW) << where;
        EXPECT_DOUBLE_EQ(m->deviceSize->y, c.stageH) << where;
        EXPECT_DOUBLE_EQ(m->scale->x, c.scaleX) << where;
        EXPECT_DOUBLE_EQ(m->scale->y, c.scaleY) << where;
        EXPECT_DOUBLE_EQ(m->offset->x, c.offsetX) << where;
        EXPECT_DOUBLE_EQ(m->offset->y, c.offsetY) << where;
    }
}

TEST_F(ScaleModeTest, MeasurePutsTheLogicalSizeBack) {
    startGame(1280, 720, 1);
    // A deliberately wrong 2:1 size. If the measure used it, a 1280 wide game would come out 640
    // high instead of 720.
    PxG::width = 100;
    PxG::height = 50;
    RatioScaleMode mode;
    mode.onMeasure(1280, 800);
    EXPECT_EQ(PxG::width, 1280);
    EXPECT_EQ(PxG::height, 720);
    // the ratio came from the restored size, not the changed one
    EXPECT_DOUBLE_EQ(mode.gameSize->y, 720);
}

TEST_F(ScaleModeTest, EmptySizesGiveFiniteResults) {
    struct Case {
        int32_t gameW, gameH, stageW, stageH;
        double sizeX, sizeY, scaleX, scaleY;
    };
    // When a side of the game or the stage is zero there is no usable ratio, so the game takes the
    // stage size as it is. A zero logical side cannot be divided by, and its scale becomes 1: a
    // 1280 x 0 game on 800 x 600 gets 800 / 1280 = 0.625 across and 1 down.
    const Case cases[] = {
        {1280, 720, 0, 0, 0, 0, 0, 0},         // a minimised window
        {1280, 720, 800, 0, 800, 0, 0.625, 0},
        {0, 0, 800, 600, 800, 600, 1, 1},      // measured before start-up
        {1280, 0, 800, 600, 800, 600, 0.625, 1},
    };
    for (const Case& c : cases) {
        startGame(c.gameW, c.gameH, 1);
        // Fitting and filling differ only in how they apply the ratio, so both must give the same
        // answer here.
        for (bool fill : {false, true}) {
            RatioScaleMode mode(fill);
            mode.onMeasure(c.stageW, c.stageH);
            const std::string where = std::to_string(c.gameW) + "x" + std::to_string(c.gameH) + " on " +
                                      std::to_string(c.stageW) + "x" + std::to_string(c.stageH);
            EXPECT_DOUBLE_EQ(mode.gameSize->x, c.sizeX) << where;
            EXPECT_DOUBLE_EQ(mode.gameSize->y, c.sizeY) << where;
            EXPECT_DOUBLE_EQ(mode.scale->x, c.scaleX) << where;
            EXPECT_DOUBLE_EQ(mode.scale->y, c.scaleY) << where;
            // The game size equals the stage, which leaves no spare space to share out.
            EXPECT_DOUBLE_EQ(mode.offset->x, 0) << where;
            EXPECT_DOUBLE_EQ(mode.offset->y, 0) << where;
        }
    }
}

TEST_F(ScaleModeTest, RealignMovesTheOffsetWithoutMeasuring) {
    ASSERT_EQ(PxG::game, nullptr);  // no game object to move: only the mode changes
    startGame(1280, 720, 1);
    RatioScaleMode mode;
    // The width is 800 * 1280 / 720 = 1422.2, floored to 1422. That leaves 2000 - 1422 = 578
    // spare, so centre is 289, left 0 and right 578.
    mode.onMeasure(2000, 800);  // pillarboxed: 1422 x 800
    ASSERT_DOUBLE_EQ(mode.gameSize->x, 1422);
    ASSERT_DOUBLE_EQ(mode.offset->x, 289);
    // Kept to show that realigning changes the offset and leaves the scale alone.
    const double scaleBefore = mode.scale->x;
    // The setter returns the value it was given and updates the offset at once from the sizes of
    // the last measure.
    EXPECT_EQ(mode.set_horizontalAlign(HA::LEFT), HA::LEFT);
    EXPECT_DOUBLE_EQ(mode.offset->x, 0);
    mode.set_horizontalAlign(HA::RIGHT);
    EXPECT_DOUBLE_EQ(mode.offset->x, 578);
    mode.set_verticalAlign(VA::BOTTOM);  // no spare height: stays at 0
    EXPECT_DOUBLE_EQ(mode.offset->y, 0);
    EXPECT_DOUBLE_EQ(mode.scale->x, scaleBefore);
    EXPECT_DOUBLE_EQ(mode.gameSize->x, 1422);
    EXPECT_DOUBLE_EQ(mode.deviceSize->x, 2000);
    // a plain write changes nothing until the next measure
    mode.horizontalAlign = HA::CENTER;
    EXPECT_DOUBLE_EQ(mode.offset->x, 578);
    mode.onMeasure(2000, 800);
    EXPECT_DOUBLE_EQ(mode.offset->x, 289);
}

// The game object itself follows the offset, at a measure and at a realignment.
struct ScaleModeGameTest : gameloop::GameFixture {};

TEST_F(ScaleModeGameTest, TheGameSpriteSitsAtTheOffset) {
    makeGame(1280, 720);
    // The mode is not handed a game, so the sprite it moves is the one PxG::game points to.
    ASSERT_EQ(PxG::game, game.get());
    RatioScaleMode mode;
    // The same 2000 x 800 stage as in the realignment test, so the sprite starts at the centred
    // 289.
    mode.onMeasure(2000, 800);
    EXPECT_DOUBLE_EQ(game->x(), 289);
    EXPECT_DOUBLE_EQ(game->y(), 0);
    mode.set_horizontalAlign(HA::LEFT);
    EXPECT_DOUBLE_EQ(game->x(), 0);
    // The game now fills the width, leaving 800 - 720 = 80 spare below and above: 40 when centred,
    // and 80 once aligned to the bottom.
    mode.onMeasure(1280, 800);
    EXPECT_DOUBLE_EQ(game->x(), 0);
    EXPECT_DOUBLE_EQ(game->y(), 40);
    mode.set_verticalAlign(VA::BOTTOM);
    EXPECT_DOUBLE_EQ(game->y(), 80);
}

TEST_F(ScaleModeTest, ByName) {
    startGame(1280, 720, 1);
    const rt::ClassInfo* ratio = rt::findClass("engine.system.scaleModes.RatioScaleMode");
    ASSERT_NE(ratio, nullptr);
    // Constructor arguments are passed by position; the first one is fillScreen.
    const rt::Dynamic fill[] = {rt::Dynamic(true)};
    rt::Dynamic mode(ratio->create(fill));
    EXPECT_TRUE(mode.field("fillScreen").asBool());
    // A missing argument must give a real false, not null, so the type is checked as well as the
    // value.
    EXPECT_TRUE(rt::Dynamic(ratio->create()).field("fillScreen").isBool());
    EXPECT_FALSE(rt::Dynamic(ratio->create()).field("fillScreen").asBool());
    const rt::Dynamic size[] = {rt::Dynamic(800), rt::Dynamic(600)};
    rt::callMethod(mode, "onMeasure", size);
    // Filling 800 x 600 gives 1066, where fitting would give 800, so this also shows that the
    // constructor argument took effect.
    EXPECT_DOUBLE_EQ(mode.field("gameSize").field("x").asFloat(), 1066);
    // a write by name goes through the setter, which realigns at once
    ASSERT_DOUBLE_EQ(mode.field("offset").field("x").asFloat(), -133);
    // The C++ enum has to be converted to its dynamic form before it can be written by name.
    mode.setField("horizontalAlign", rt::Convert<PxHorizontalAlign>::to(HA::LEFT));
    EXPECT_DOUBLE_EQ(mode.field("offset").field("x").asFloat(), 0);
    // Reads the C++ object behind the dynamic value, to show that the write reached the field
    // itself.
    EXPECT_EQ(mode.asObject<BaseScaleMode>()->horizontalAlign, HA::LEFT);
    // a subclass's rule runs when the base operation is called by name
    auto base = std::make_shared<RatioScaleMode>();
    const rt::Dynamic wide[] = {rt::Dynamic(2000), rt::Dynamic(720)};
    // The pointer is cast to the base type, yet the ratio rule must run: it gives 720 * 1280 / 720
    // = 1280, where stretching would give 2000. Calling this step directly skips the part of
    // onMeasure that puts the logical size back; the measure above has already left it at 1280 x
    // 720.
    rt::callMethod(rt::Dynamic(std::static_pointer_cast<BaseScaleMode>(base)), "updateGameSize", wide);
    EXPECT_DOUBLE_EQ(base->gameSize->x, 1280);
}

// ---- version record ----

TEST(PxVersionTest, Text) {
    struct Case {
        int32_t major, minor, patch;
        const char* sha;
        const char* want;
    };
    // An empty hash leaves out the @ as well. A longer one is cut to its first seven characters,
    // and one of seven or fewer is used whole, so "abc" needs no padding.
    const Case cases[] = {
        {4, 11, 0, "", "Kelvor Engine 4.11.0"},
        {4, 11, 0, "0123456789abcdef0123456789abcdef01234567", "Kelvor Engine 4.11.0@0123456"},
        {1, 2, 3, "abc", "Kelvor Engine 1.2.3@abc"},
        {10, 0, 12, "abcdefg", "Kelvor Engine 10.0.12@abcdefg"},
    };
    for (const Case& c : cases) {
        // The hash is static rather than part of a version object, so it must be set before the
        // text is built.
        PxVersion::sha = c.sha;
        EXPECT_EQ(PxVersion(c.major, c.minor, c.patch).toString(), c.want);
    }
    // A hash left behind would add an @ suffix to the plain texts expected by the next test.
    PxVersion::sha.clear();
}

TEST(PxVersionTest, ByNameMissingPartsAreZero) {
    const rt::ClassInfo* info = rt::findClass("engine.system.PxVersion");
    ASSERT_NE(info, nullptr);
    // Leaves out the patch number, which must then read as 0 rather than null.
    const rt::Dynamic two[] = {rt::Dynamic(4), rt::Dynamic(11)};
    rt::Dynamic v(info->create(two));
    EXPECT_EQ(v.field("major").asInt(), 4);
    EXPECT_EQ(v.field("minor").asInt(), 11);
    EXPECT_EQ(v.field("patch").asInt(), 0);
    EXPECT_EQ(v.toString(), "Kelvor Engine 4.11.0");
    EXPECT_EQ(rt::Dynamic(info->create()).toString(), "Kelvor Engine 0.0.0");
    // the macro helper exists only as a name
    const rt::ClassInfo* macros = rt::findClass("engine.system.macros.PxMacroUtil");
    ASSERT_NE(macros, nullptr);
    EXPECT_TRUE(macros->instanceFields().empty());
}

// ---- background sprite ----

TEST(PxBGSpriteTest, EachSpriteOwnsAWhitePixel) {
    // Two sprites are needed to show that they do not share a graphic, a key or pixels.
    auto a = std::make_shared<PxBGSprite>();
    auto b = std::make_shared<PxBGSprite>();
    ASSERT_TRUE(a->graphic && b->graphic);
    EXPECT_NE(a->graphic, b->graphic);
    // The keys are optional, so both are checked before they are dereferenced below.
    ASSERT_TRUE(a->graphic->key && b->graphic->key);
    EXPECT_NE(*a->graphic->key, *b->graphic->key);
    for (const auto& s : {a, b}) {
        // Searching from position 0 backwards can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(s->graphic->key->rfind("bg_graphic_", 0), 0u) << *s->graphic->key;
        // The bitmap cache must return this same graphic under its key, which is why the keys have
        // to differ between sprites.
        EXPECT_EQ(PxG::bitmap().get(s->graphic->key), s->graphic);
        EXPECT_EQ(s->graphic->width, 1);
        EXPECT_EQ(s->graphic->height, 1);
        EXPECT_EQ(s->graphic->bitmap->getPixel32(0, 0), 0xFFFFFFFFu);
        // A zero scroll factor keeps the background still while the camera scrolls.
        EXPECT_DOUBLE_EQ(s->scrollFactor->x, 0);
        EXPECT_DOUBLE_EQ(s->scrollFactor->y, 0);
    }
    // each holds its own colour
    a->graphic->bitmap->setPixel32(0, 0, 0xFF102030);
    // Recolouring the first sprite's pixel must leave the second one white.
    EXPECT_EQ(b->graphic->bitmap->getPixel32(0, 0), 0xFFFFFFFFu);
}

TEST(PxBGSpriteTest, CoversTheWholeViewOfEachVisibleCamera) {
    // This test uses no fixture, so it saves the render flags and sizes itself and puts them back
    // at the end.
    const bool tile = PxG::renderTile, blit = PxG::renderBlit;
    const int32_t w = PxG::width, h = PxG::height;
    // Tile rendering queues draw items on the camera, which lets the test inspect the quads
    // without looking at pixels.
    PxG::renderTile = true;
    PxG::renderBlit = false;
    PxG::width = 1280;
    PxG::height = 720;
    auto small = std::make_shared<PxCamera>(0, 0, 320, 200, 1);
    auto zoomed = std::make_shared<PxCamera>(100, 50, 640, 480, 2);
    auto hidden = std::make_shared<PxCamera>(0, 0, 100, 100, 1);
    hidden->visible = false;
    auto gone = std::make_shared<PxCamera>(0, 0, 100, 100, 1);
    gone->exists = false;
    auto sprite = std::make_shared<PxBGSprite>();
    // The hidden camera comes between the two that are drawn, so a draw that stopped at the first
    // camera it cannot use would miss the zoomed one.
    sprite->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{small, hidden, zoomed, gone}));
    // where the sprite is and how it is turned do not matter
    sprite->x = 300;
    sprite->y = -40;
    sprite->scale->set(3, 0.5);
    sprite->set_angle(30);
    sprite->draw();
    for (const auto& cam : {small, zoomed}) {
        auto* item = dynamic_cast<PxDrawQuadsItem*>(cam->_headOfDrawStack.get());
        // The cast gives null for an empty stack or another kind of item, so the test stops here
        // before using it.
        ASSERT_NE(item, nullptr);
        // Six numbers make one matrix, so exactly one quad was queued for this camera.
        ASSERT_EQ(item->transforms.size(), 6u);
        // The matrix stretches the single pixel to the camera's view size, with no rotation and no
        // shift. The position, scale and angle set above must leave no trace in it.
        EXPECT_EQ(item->transforms, (std::vector<double>{cam->viewWidth, 0, 0, cam->viewHeight, 0, 0}));
        // The source rectangle covers the whole 1 x 1 graphic.
        EXPECT_EQ(item->rects, (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(item->graphics, sprite->graphic);
    }
    // Makes sure the two checks above had different widths to meet; with equal ones, using one
    // camera's size for both could go unnoticed.
    EXPECT_NE(small->viewWidth, zoomed->viewWidth);
    for (const auto& cam : {hidden, gone}) {
        const auto* item = dynamic_cast<PxDrawQuadsItem*>(cam->_headOfDrawStack.get());
        // Having no item at all and having an item without quads both mean that nothing was drawn.
        EXPECT_TRUE(!item || item->transforms.empty());
    }
    PxG::renderTile = tile;
    PxG::renderBlit = blit;
    PxG::width = w;
    PxG::height = h;
}

}  // namespace
