// Sprites: loading and sharing graphics, frame geometry, hitbox helpers, flips, colour state,
// clipping, screen bounds, pixel reads, stamping and what draw() hands the camera.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFrameType.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

#include "tests/engine/GfxTestSupport.h"
#include "tests/support/CountingNew.h"
#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using gfxtest::coordImage;
using gfxtest::coordPixel;

// Gives each test a fresh camera installed as the main one, over draw globals reset to a 640 by
// 480 view. Drawing tests then read the quads that the camera collected, so no window is needed.
struct SpriteTest : gfxtest::GfxTest {
    PxCameraPtr camera;
    testsupport::MainCameraSwap mainCamera;

    void SetUp() override {
        GfxTest::SetUp();
        testsupport::resetDrawGlobals(640, 480);
        // The two heads belong to the class and not to a camera, so they outlast a test. Clearing
        // them keeps one test from starting with draw items left by another.
        PxCamera::_storageTilesHead = nullptr;
        PxCamera::_storageTrianglesHead = nullptr;
        camera = std::make_shared<PxCamera>();
        mainCamera.use(camera);
    }
    void TearDown() override {
        // The previous main camera goes back first, so the globals never point at a camera that
        // has already been destroyed.
        mainCamera.restore();
        camera->destroy();
        camera.reset();
        GfxTest::TearDown();
    }

    // Follows the camera's linked draw stack in order and skips items of other kinds. The pointers
    // are borrowed from the camera, so tests fetch them again after each clearDrawStack.
    static std::vector<PxDrawQuadsItem*> quadItems(const PxCamera& c) {
        std::vector<PxDrawQuadsItem*> out;
        for (auto* i = c._headOfDrawStack.get(); i; i = i->next)
            if (auto* q = dynamic_cast<PxDrawQuadsItem*>(i)) out.push_back(q);
        return out;
    }
    // One item can batch many sprites. Each quad takes four numbers in `rects`, so 20 numbers in
    // one item count as 5 quads.
    static size_t quadCount(const PxCamera& c) {
        size_t n = 0;
        for (auto* q : quadItems(c)) n += q->rects.size() / 4;
        return n;
    }
};

// ---------------------------------------------------------------- loading and frames

TEST_F(SpriteTest, LoadGraphicCutsFramesAsAsked) {
    addImage("wide.png", coordImage(300, 100));
    addImage("tall.png", coordImage(100, 300));
    struct Case {
        const char* image;
        bool animated;
        int fw, fh;
        int numFrames, frameWidth, frameHeight;
        const char* what;
    };
    // A size of 0 is filled in from the image when animated: 300x100 with 0, 0 takes squares of
    // side 100 and gives 3 frames, while 150, 0 takes the height 100 and gives 2.
    const Case cases[] = {
        {"wide.png", false, 0, 0, 1, 300, 100, "still image: one frame"},
        {"wide.png", false, 50, 50, 1, 300, 100, "sizes ignored when not animated"},
        {"wide.png", true, 0, 0, 3, 100, 100, "strip cut into squares as tall as the image"},
        {"tall.png", true, 0, 0, 3, 100, 100, "tall strip stacks the squares"},
        {"wide.png", true, 100, 50, 6, 100, 50, "explicit tile size"},
        {"wide.png", true, 150, 0, 2, 150, 100, "height defaults to the smaller side"},
    };
    for (const auto& k : cases) {
        auto s = std::make_shared<PxSprite>();
        s->loadGraphic(k.image, k.animated, k.fw, k.fh);
        ASSERT_TRUE(s->frames) << k.what;
        EXPECT_EQ(s->numFrames, k.numFrames) << k.what;
        EXPECT_EQ(s->frameWidth, k.frameWidth) << k.what;
        EXPECT_EQ(s->frameHeight, k.frameHeight) << k.what;
        // Loading also resets the hitbox to the frame size and the origin to the frame's centre,
        // not to those of the whole image.
        EXPECT_DOUBLE_EQ(s->width, k.frameWidth) << k.what;
        EXPECT_DOUBLE_EQ(s->height, k.frameHeight) << k.what;
        EXPECT_DOUBLE_EQ(s->origin->x, k.frameWidth / 2.0) << k.what;
        EXPECT_DOUBLE_EQ(s->origin->y, k.frameHeight / 2.0) << k.what;
        EXPECT_EQ(s->frame, s->frames->frames.front()) << k.what;
        s->destroy();
    }
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic("tall.png", true);
    // The third square of the vertical strip starts two sides down, at 2 * 100 = 200.
    EXPECT_DOUBLE_EQ(s->frames->frames[2]->frame->y, 200);
    EXPECT_DOUBLE_EQ(s->frames->frames[2]->frame->x, 0);
}

TEST_F(SpriteTest, MissingImageLeavesTheSpriteAlone) {
    auto s = std::make_shared<PxSprite>(5, 6);
    s->makeGraphic(4, 4, static_cast<int32_t>(0xFF00FF00u));
    auto before = s->graphic;
    s->loadGraphic("nope.png");
    // A failed load keeps the earlier graphic and frame size, so a missing file doesn't blank a
    // sprite that was already showing something.
    EXPECT_EQ(s->graphic, before);
    EXPECT_EQ(s->frameWidth, 4);
}

TEST_F(SpriteTest, ConstructorLoadsASimpleGraphic) {
    addImage("a.png", coordImage(12, 7));
    auto s = std::make_shared<PxSprite>(3, 4, PxGraphicAsset("a.png"));
    EXPECT_DOUBLE_EQ(s->x, 3);
    EXPECT_DOUBLE_EQ(s->y, 4);
    EXPECT_EQ(s->frameWidth, 12);
    EXPECT_EQ(s->frameHeight, 7);
    // One sprite must hold exactly one use. A second, uncounted-for use would keep the graphic in
    // the cache after the sprite is gone.
    EXPECT_EQ(s->graphic->get_useCount(), 1);
}

TEST_F(SpriteTest, UseCountsDriveEviction) {
    addImage("a.png", coordImage(8, 8));
    addImage("b.png", coordImage(8, 8));
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic("a.png");
    // A handle of the test's own, so the use count can still be read once the cache and the sprite
    // have let go of the graphic.
    auto a = s->graphic;
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_useCount(), 1);
    ASSERT_TRUE(PxG::bitmap().get(a->key));

    // The clone shares the frames collection but counts as a separate user: the count goes 1, 2
    // and back to 1 when the copy is destroyed.
    auto copy = s->clone();
    EXPECT_EQ(copy->frames, s->frames);
    EXPECT_EQ(a->get_useCount(), 2);
    copy->destroy();
    EXPECT_EQ(a->get_useCount(), 1);

    s->loadGraphic("b.png");
    EXPECT_EQ(a->get_useCount(), 0);
    EXPECT_FALSE(PxG::bitmap().get(std::string("a.png"))) << "the unused graphic leaves the cache at once";
    EXPECT_EQ(s->graphic->get_useCount(), 1);

    // Giving the same graphic again changes nothing.
    s->set_graphic(s->graphic);
    // A setter that released the old graphic before taking the new one would pass through 0 here
    // and evict the very graphic it was given, as happened to a.png above.
    EXPECT_EQ(s->graphic->get_useCount(), 1);

    auto b = s->graphic;
    s->destroy();
    EXPECT_FALSE(PxG::bitmap().get(std::string("b.png"))) << "the last user's destroy drops the graphic";
    EXPECT_EQ(b->get_useCount(), 0);
}

TEST_F(SpriteTest, PersistentGraphicSurvivesItsLastUser) {
    addImage("keep.png", coordImage(8, 8));
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic("keep.png");
    // The flag outweighs the use count: destroy takes the count to 0, which would otherwise remove
    // the graphic from the cache.
    s->graphic->persist = true;
    s->destroy();
    EXPECT_TRUE(PxG::bitmap().get(std::string("keep.png")));
}

TEST_F(SpriteTest, SameRectangleGraphicIsShared) {
    auto s1 = std::make_shared<PxSprite>();
    auto s2 = std::make_shared<PxSprite>();
    s1->makeGraphic(10, 20, static_cast<int32_t>(0xFF123456u));
    s2->makeGraphic(10, 20, static_cast<int32_t>(0xFF123456u));
    // Size and colour together decide the sharing. Two equal requests meet in one cached graphic
    // with two users, and a change of colour alone is enough to get another one.
    EXPECT_EQ(s1->graphic, s2->graphic);
    EXPECT_EQ(s1->graphic->get_useCount(), 2);
    auto s3 = std::make_shared<PxSprite>();
    s3->makeGraphic(10, 20, static_cast<int32_t>(0xFF654321u));
    EXPECT_NE(s3->graphic, s1->graphic);
}

TEST_F(SpriteTest, DroppingASpriteWithoutDestroyReleasesItsGraphic) {
    addImage("a.png", coordImage(8, 8));
    {
        auto s = std::make_shared<PxSprite>();
        s->loadGraphic("a.png");
    }
    // Leaving the scope ran the destructor without a call to destroy, and that path has to give up
    // the use too, or the cache would keep the image for good.
    EXPECT_FALSE(PxG::bitmap().get(std::string("a.png")));
}

TEST_F(SpriteTest, PixelsSetterFindsOrCachesTheBitmap) {
    auto bmp = coordImage(6, 5);
    auto s = std::make_shared<PxSprite>();
    s->set_pixels(bmp);
    ASSERT_TRUE(s->graphic);
    EXPECT_EQ(s->get_pixels(), bmp);
    // A bitmap handed in without a key gets this one in the cache. The second sprite finds the
    // graphic by the bitmap itself and not by making another entry.
    EXPECT_EQ(s->graphic->key, std::optional<std::string>("pixels"));
    EXPECT_EQ(s->frameWidth, 6);
    auto other = std::make_shared<PxSprite>();
    other->set_pixels(bmp);
    EXPECT_EQ(other->graphic, s->graphic) << "the same bitmap finds the cached graphic";
    EXPECT_EQ(s->graphic->get_useCount(), 2);
}

TEST_F(SpriteTest, RotatedGraphicPlaysTheAngleThroughFrames) {
    auto brush = platform::BitmapData::create(20, 10, true, 0xFFFFFFFF);
    auto s = std::make_shared<PxSprite>();
    s->loadRotatedGraphic(brush, 16);
    EXPECT_EQ(s->numFrames, 16);
    // A 20x10 brush is given a square frame with the longer side, 20, so that it has the same
    // frame size at each angle.
    EXPECT_EQ(s->frameWidth, 20);
    EXPECT_EQ(s->frameHeight, 20);
    // The step is 360 / 16 = 22.5 degrees, so an angle of 45 selects copy 45 / 22.5 = 2.
    EXPECT_DOUBLE_EQ(s->bakedRotationAngle, 22.5);
    ASSERT_TRUE(s->animation->_prerotated);
    s->set_angle(45);
    EXPECT_EQ(s->animation->frameIndex, 2) << "45 degrees is the third copy";

    // The sheet is cached under the brush key with the rotation settings.
    auto again = std::make_shared<PxSprite>();
    again->loadRotatedGraphic(brush, 16);
    EXPECT_EQ(again->graphic, s->graphic);

    auto buffered = std::make_shared<PxSprite>();
    // The last argument asks for room around the brush, so corners aren't cut off when it turns.
    // The frame grows to 30, one and a half times the longer side, while the hitbox stays 20x10.
    // The offset centres the hitbox: (30 - 20) / 2 = 5 and (30 - 10) / 2 = 10.
    buffered->loadRotatedGraphic(brush, 16, -1, false, true);
    EXPECT_EQ(buffered->frameWidth, 30);
    EXPECT_DOUBLE_EQ(buffered->width, 20);
    EXPECT_DOUBLE_EQ(buffered->height, 10);
    EXPECT_DOUBLE_EQ(buffered->offset->x, 5);
    EXPECT_DOUBLE_EQ(buffered->offset->y, 10);
    EXPECT_NE(buffered->graphic, s->graphic);
}

TEST_F(SpriteTest, RotatedGraphicPicksOneSquareOfAStrip) {
    auto strip = platform::BitmapData::create(30, 10, true, 0xFF000000);
    strip->fillRect(platform::Rectangle(10, 0, 10, 10), 0xFF00FF00);
    auto s = std::make_shared<PxSprite>();
    s->loadRotatedGraphic(strip, 4, 4);  // 4 wraps to the second square
    ASSERT_TRUE(s->graphic);
    ASSERT_TRUE(s->graphic->key);
    // The key holds the wrapped index, not the one passed in: the strip has 30 / 10 = 3 squares
    // and 4 mod 3 = 1. The 4 after it is the number of rotations.
    EXPECT_NE(s->graphic->key->find(":1:4:false"), std::string::npos) << *s->graphic->key;
    EXPECT_EQ(s->get_pixels()->getPixel32(5, 5), 0xFF00FF00u);

    // Squares are as tall as the image and counted along its width. Here 10 / 30 gives 0 whole
    // squares, so wrapping the index divides by zero and must surface as the runtime's own error.
    auto tall = platform::BitmapData::create(10, 30, true, 0xFF000000);
    try {
        s->loadRotatedGraphic(tall, 4, 0);
        FAIL() << "no whole square to pick";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "Mod by 0 Error.");
    }
}

TEST_F(SpriteTest, RotatedFrameIsCachedUnderItsParentKeyAndName) {
    addImage("sheet.png", coordImage(20, 10));
    auto source = std::make_shared<PxSprite>();
    source->loadGraphic("sheet.png", true, 10, 10);
    auto frame = source->frames->frames[1];
    // The name becomes part of the cache key, so it has to be set before the rotated copies are
    // made.
    frame->name = "second";
    auto s = std::make_shared<PxSprite>();
    s->loadRotatedFrame(frame, 8);
    EXPECT_TRUE(PxG::bitmap().get(std::string("sheet.png:second"))) << "the painted frame is cached";
    EXPECT_EQ(s->numFrames, 8);
    EXPECT_DOUBLE_EQ(s->bakedRotationAngle, 45);
    // Frame 1 of the sheet starts at x 10, so its first pixel is the source's (10, 0). Reading (0,
    // 0) there would mean the whole sheet had been painted.
    EXPECT_EQ(s->get_pixels()->getPixel32(0, 0), coordPixel(10, 0)) << "the unturned copy shows the frame";
}

// ---------------------------------------------------------------- geometry helpers

TEST_F(SpriteTest, SetGraphicSizeKeepsAspectForAMissingSide) {
    struct Case { int w, h; double sx, sy; };
    // On a 100x50 graphic a width of 200 gives 2, and the missing height copies that scale. With
    // both sides given they are independent: 200 / 100 = 2 and 200 / 50 = 4. When neither side is
    // above zero the scale is left alone.
    const Case cases[] = {{0, 0, 1, 1}, {200, 0, 2, 2}, {0, 100, 2, 2}, {200, 200, 2, 4}, {-5, 0, 1, 1}};
    for (const auto& k : cases) {
        auto s = std::make_shared<PxSprite>();
        s->makeGraphic(100, 50);
        s->setGraphicSize(k.w, k.h);
        EXPECT_DOUBLE_EQ(s->scale->x, k.sx) << k.w << "x" << k.h;
        EXPECT_DOUBLE_EQ(s->scale->y, k.sy) << k.w << "x" << k.h;
        EXPECT_DOUBLE_EQ(s->width, 100) << "the hitbox waits for updateHitbox";
    }
}

TEST_F(SpriteTest, UpdateHitboxCoversTheScaledFrame) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(100, 50);
    s->scale->set(2, 2);
    s->updateHitbox();
    EXPECT_DOUBLE_EQ(s->width, 200);
    EXPECT_DOUBLE_EQ(s->height, 100);
    // The offset takes up half of the growth on each axis, -(200 - 100) / 2 = -50 and -(100 - 50)
    // / 2 = -25, so the hitbox lies over the scaled picture. The origin stays at the centre of the
    // unscaled frame.
    EXPECT_DOUBLE_EQ(s->offset->x, -50);
    EXPECT_DOUBLE_EQ(s->offset->y, -25);
    EXPECT_DOUBLE_EQ(s->origin->x, 50);
    EXPECT_DOUBLE_EQ(s->origin->y, 25);

    s->scale->set(-0.5, 1);
    s->updateHitbox();
    EXPECT_DOUBLE_EQ(s->width, 50) << "a mirrored scale still gives a positive width";
}

TEST_F(SpriteTest, CenterOffsetsMovesThePositionWhenAsked) {
    auto s = std::make_shared<PxSprite>(10, 10);
    s->makeGraphic(40, 20);
    s->set_width(20);
    s->set_height(10);
    s->centerOffsets();
    // The spare room is shared equally: (40 - 20) / 2 = 10 across and (20 - 10) / 2 = 5 down.
    EXPECT_DOUBLE_EQ(s->offset->x, 10);
    EXPECT_DOUBLE_EQ(s->offset->y, 5);
    EXPECT_DOUBLE_EQ(s->x, 10);
    // Passing true also adds the offset to the position, 10 + 10 and 10 + 5, so the picture stays
    // where it was drawn before the offset was set.
    s->centerOffsets(true);
    EXPECT_DOUBLE_EQ(s->x, 20);
    EXPECT_DOUBLE_EQ(s->y, 15);
}

TEST_F(SpriteTest, GraphicMidpointUsesTheFrameSize) {
    auto s = std::make_shared<PxSprite>(10, 20);
    s->makeGraphic(30, 40);
    s->set_width(2);
    // The hitbox is now 2 wide, which would give 11. The frame gives 10 + 30 / 2 = 25 and 20 + 40
    // / 2 = 40. The returned point comes from a pool and is given back with put.
    auto p = s->getGraphicMidpoint();
    EXPECT_DOUBLE_EQ(p->x, 25);
    EXPECT_DOUBLE_EQ(p->y, 40);
    p->put();
}

// ---------------------------------------------------------------- flips and facing

TEST_F(SpriteTest, FlipsMarkDirtyOnlyOnChange) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(4, 4);
    // Cleared by hand so that the next reading can come from nothing but the flip setters. A
    // needless dirty mark would cost a rebuild of the frame pixels.
    s->dirty = false;
    s->set_flipX(false);
    EXPECT_FALSE(s->dirty);
    s->set_flipX(true);
    EXPECT_TRUE(s->dirty);
    EXPECT_EQ(s->_facingHorizontalMult, -1);
    s->dirty = false;
    s->set_flipY(true);
    EXPECT_TRUE(s->dirty);
    EXPECT_EQ(s->_facingVerticalMult, -1);
}

TEST_F(SpriteTest, FacingAppliesRegisteredFlips) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(4, 4);
    // A registered entry holds the final state of both axes and not a toggle. That is why facing
    // UP later turns off the horizontal flip that LEFT turned on.
    s->setFacingFlip(PxDirectionFlags::LEFT, true, false);
    s->setFacingFlip(PxDirectionFlags::UP, false, true);
    s->set_facing(PxDirectionFlags::LEFT);
    EXPECT_TRUE(s->flipX);
    EXPECT_FALSE(s->flipY);
    s->set_facing(PxDirectionFlags::DOWN);
    EXPECT_EQ(s->facing, PxDirectionFlags::DOWN);
    EXPECT_TRUE(s->flipX) << "an unregistered direction leaves the flips";
    s->set_facing(PxDirectionFlags::UP);
    EXPECT_FALSE(s->flipX);
    EXPECT_TRUE(s->flipY);
}

TEST_F(SpriteTest, AnimationFlipInvertsTheSpriteFlip) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(4, 4);
    EXPECT_FALSE(s->checkFlipX());
    s->set_flipX(true);
    EXPECT_TRUE(s->checkFlipX());
    // The last two arguments are the animation's own flips. Combined with the sprite's flip as an
    // exclusive or, two horizontal flips cancel out, and two unset vertical ones stay unset.
    s->animation->add("mirrored", std::vector<int32_t>{0}, 30.0, true, true, false);
    s->animation->play(std::string("mirrored"));
    EXPECT_FALSE(s->checkFlipX());
    EXPECT_FALSE(s->checkFlipY());
}

// ---------------------------------------------------------------- frames and animations

TEST_F(SpriteTest, InstallingFramesDropsAnimationsUnlessKept) {
    addImage("strip.png", coordImage(40, 10));
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic("strip.png", true);
    ASSERT_EQ(s->numFrames, 4);
    s->animation->add("walk", std::vector<int32_t>{0, 1, 2, 3}, 10.0);
    s->animation->play(std::string("walk"), false, true, 2);
    // Playing in reverse with a start frame decides both numbers. They are read back here and not
    // assumed, because the test is about keeping them, not about how they are chosen.
    const int32_t shown = s->animation->frameIndex;
    const int32_t curFrame = s->animation->get_curAnim()->curFrame;

    // Tiles of 10x5 cut the same 40x10 strip into 8 frames, so this is a different collection on
    // the same graphic, with enough frames for the old positions.
    auto other = PxTileFrames::fromGraphic(s->graphic, PxPoint::get(10, 5));
    ASSERT_NE(other, s->frames);
    // setFrames carries the running animation over with its direction and position. The plain
    // set_frames setter further down drops the animations and goes back to the first frame.
    s->setFrames(other);
    ASSERT_TRUE(s->animation->get_curAnim());
    EXPECT_EQ(s->animation->get_curAnim()->name, std::optional<std::string>("walk"));
    EXPECT_TRUE(s->animation->get_curAnim()->reversed);
    EXPECT_EQ(s->animation->get_curAnim()->curFrame, curFrame);
    EXPECT_EQ(s->frame, s->frames->frames[size_t(shown)]) << "the same frame position stays shown";

    s->set_frames(other);
    EXPECT_FALSE(s->animation->exists("walk"));
    EXPECT_EQ(s->frame, other->frames.front());
}

TEST_F(SpriteTest, FrameNullFallsBackToTheFirstFrame) {
    addImage("strip.png", coordImage(40, 10));
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic("strip.png", true);
    s->set_frame(s->frames->frames[2]);
    s->set_frame(nullptr);
    EXPECT_EQ(s->frame, s->frames->frames[0]);

    auto empty = std::make_shared<PxSprite>();
    // With no collection there is no first frame to fall back to, so the result is null and no
    // drawable frame is made up.
    EXPECT_EQ(empty->set_frame(nullptr), nullptr);
    EXPECT_FALSE(empty->_frame);
}

// ---------------------------------------------------------------- colour state

TEST_F(SpriteTest, ColourTransformFollowsColourAndAlpha) {
    struct Case {
        double rm, gm, bm, am;
        int ro;
        int32_t color;
        double alpha;
        bool used;
    };
    // The colour is built from clamped multipliers: 0.5 * 255 = 127.5 rounds to 0x80, and 2 is
    // held at 0xFF. An offset alone switches the transform on. In the last row colour and alpha
    // clamp to white and 1, so the transform counts as unused.
    const Case cases[] = {
        {0.5, 1, 1, 1, 0, 0x80FFFF, 1, true},
        {1, 1, 1, 1, 10, 0xFFFFFF, 1, true},
        {1, 1, 1, 1, 0, 0xFFFFFF, 1, false},
        {1, 0, 1, 0.25, 0, 0xFF00FF, 0.25, true},
        {2, 1, 1, 1.5, 0, 0xFFFFFF, 1, false},
    };
    for (const auto& k : cases) {
        auto s = std::make_shared<PxSprite>();
        s->dirty = false;
        s->setColorTransform(k.rm, k.gm, k.bm, k.am, k.ro);
        EXPECT_EQ(s->color, k.color) << k.rm << " " << k.ro;
        EXPECT_DOUBLE_EQ(s->alpha, k.alpha);
        EXPECT_EQ(s->useColorTransform, k.used) << k.rm << " " << k.ro;
        // The transform keeps the multiplier as given, 2 in the last case, although the colour
        // derived from it was clamped.
        EXPECT_DOUBLE_EQ(s->colorTransform->redMultiplier, k.rm);
        EXPECT_DOUBLE_EQ(s->colorTransform->redOffset, k.ro);
        EXPECT_TRUE(s->dirty);
    }
}

TEST_F(SpriteTest, ColourAndAlphaSettersKeepOffsets) {
    auto s = std::make_shared<PxSprite>();
    s->set_alpha(1.5);
    // Alpha is clamped to 0..1 by its setter, so 1.5 is stored as 1 and -1 as 0.
    EXPECT_DOUBLE_EQ(s->alpha, 1);
    s->set_alpha(-1);
    EXPECT_DOUBLE_EQ(s->alpha, 0);
    s->set_alpha(1);

    // An offset with all multipliers at 1 lets the later checks show that the colour setter
    // rewrites multipliers and leaves this part of the transform alone.
    s->setColorTransform(1, 1, 1, 1, 40, 0, 0, 0);
    s->dirty = false;
    s->set_color(0xFFFFFF);
    EXPECT_FALSE(s->dirty) << "the same colour changes nothing";
    s->set_color(0xFF0000);
    EXPECT_TRUE(s->dirty);
    EXPECT_DOUBLE_EQ(s->colorTransform->greenMultiplier, 0);
    EXPECT_DOUBLE_EQ(s->colorTransform->redOffset, 40) << "offsets stay";
    s->set_color(0xFFFFFF);
    // setColorTransform counts an offset as a reason to use the transform, but the setters decide
    // from colour and alpha alone. White at full alpha therefore switches it off even though the
    // red offset is still 40.
    EXPECT_FALSE(s->useColorTransform) << "offsets do not count for the setters";
    s->set_alpha(0.5);
    EXPECT_DOUBLE_EQ(s->colorTransform->alphaMultiplier, 0.5);
    EXPECT_TRUE(s->useColorTransform);
}

TEST_F(SpriteTest, ByNameWritesRunTheSetters) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(4, 4);
    rt::Dynamic d(std::static_pointer_cast<PxBasic>(s));
    // Writing by name has to go through set_alpha and not straight to the field, otherwise 3 would
    // be stored unclamped.
    d.setField("alpha", 3.0);
    EXPECT_DOUBLE_EQ(s->alpha, 1);
    d.setField("color", 0x00FF00);
    EXPECT_DOUBLE_EQ(s->colorTransform->redMultiplier, 0);
    d.setField("flipX", true);
    EXPECT_EQ(s->_facingHorizontalMult, -1);
    EXPECT_EQ(d.field("frameWidth").asInt(), 4);
    const rt::ClassInfo* cls = rt::findClass("engine.PxSprite");
    ASSERT_NE(cls, nullptr);

    addImage("a.png", coordImage(6, 3));
    // The arguments differ in type from the constructor's parameters: an integer goes to a
    // floating-point position, and a string has to become a graphic asset.
    const rt::Dynamic args[] = {rt::Dynamic(7), rt::Dynamic(8.5), rt::Dynamic(std::string("a.png"))};
    auto made = std::dynamic_pointer_cast<PxSprite>(rt::createInstance(cls, args));
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->x, 7);
    EXPECT_DOUBLE_EQ(made->y, 8.5);
    EXPECT_EQ(made->frameWidth, 6);
    rt::Dynamic m(std::static_pointer_cast<PxBasic>(made));
    // Called with one argument, so the height falls back to its default and copies the width's
    // scale: 12 / 6 = 2 on both axes.
    m.field("setGraphicSize").asFunction()(rt::Dynamic(12));
    EXPECT_DOUBLE_EQ(made->scale->y, 2);
}

// ---------------------------------------------------------------- clipping

TEST_F(SpriteTest, ClipRectIsRoundedInPlaceAndClipsTheDrawnFrame) {
    addImage("a.png", coordImage(40, 30));
    auto s = std::make_shared<PxSprite>();
    s->loadGraphic("a.png");
    // Every part of the rectangle rounds differently: 0.4 goes to 0, 0.6 to 1, 10.5 up to 11 and
    // 20.2 down to 20. The caller's own object is changed, so a caller who needs the exact values
    // must keep a copy.
    auto r = PxRect::get(0.4, 0.6, 10.5, 20.2);
    s->set_clipRect(r);
    EXPECT_EQ(s->clipRect, r);
    EXPECT_DOUBLE_EQ(r->x, 0);
    EXPECT_DOUBLE_EQ(r->y, 1);
    EXPECT_DOUBLE_EQ(r->width, 11);
    EXPECT_DOUBLE_EQ(r->height, 20);
    ASSERT_TRUE(s->_frame);
    // The clip is applied to the sprite's private drawable frame. Changing the frame in the
    // collection would clip the other sprites that share it.
    EXPECT_DOUBLE_EQ(s->_frame->frame->width, 11);
    EXPECT_DOUBLE_EQ(s->_frame->frame->height, 20);
    EXPECT_DOUBLE_EQ(s->frame->frame->width, 40) << "the shared frame is untouched";

    s->set_clipRect(nullptr);
    EXPECT_DOUBLE_EQ(s->_frame->frame->width, 40);

    s->set_clipRect(PxRect::get(100, 100, 5, 5));
    EXPECT_EQ(s->_frame->type, PxFrameType::EMPTY) << "a clip outside the frame leaves nothing to draw";
}

// ---------------------------------------------------------------- bounds and screen

TEST_F(SpriteTest, ScreenBoundsFollowScrollOffsetAndScale) {
    auto s = std::make_shared<PxSprite>(100, 50);
    s->makeGraphic(20, 10);
    s->pixelPerfectPosition = false;
    camera->scroll->set(30.7, 10);
    s->scrollFactor->set(0.5, 1);
    s->offset->set(2, 3);
    auto r = s->getScreenBounds();
    // The scroll is 30.7 * 0.5 = 15.35, but its fraction is dropped before it is subtracted, so
    // the result is 83 and not 82.65.
    EXPECT_DOUBLE_EQ(r->x, 100 - 15 - 2);
    EXPECT_DOUBLE_EQ(r->y, 50 - 10 - 3);
    EXPECT_DOUBLE_EQ(r->width, 20);
    EXPECT_DOUBLE_EQ(r->height, 10);

    s->offset->set(0, 0);
    s->scale->set(2, 2);
    // Passing a rectangle fills that one and takes no new one from the pool, so `r` is put back
    // once, at the end.
    s->getScreenBounds(r);
    EXPECT_DOUBLE_EQ(r->x, 100 - 15 - 10) << "scaled about the origin (10, 5)";
    EXPECT_DOUBLE_EQ(r->y, 50 - 10 - 5);
    EXPECT_DOUBLE_EQ(r->width, 40);

    s->scale->set(1, 1);
    s->set_angle(90);
    s->getScreenBounds(r);
    EXPECT_NEAR(r->width, 10, 1e-9);
    EXPECT_NEAR(r->height, 20, 1e-9);
    // A quarter turn swaps the 20x10 extent to 10x20, so the left edge moves, but the middle must
    // stay at 100 - 15 + 10 = 95.
    EXPECT_NEAR(r->x + r->width / 2, 100 - 15 + 10, 1e-9) << "turned about its centre";
    r->put();
}

TEST_F(SpriteTest, IsOnScreenTestsTheCameraView) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(20, 20);
    struct Case { double x, y; bool on; };
    // Touching an edge doesn't count as visible. With a width of 20, x = -20 ends exactly at the
    // left edge and is off, while -19 leaves one column in view. On the right, 640 is already
    // outside.
    const Case cases[] = {{0, 0, true}, {630, 470, true}, {640, 0, false}, {-20, 0, false}, {-19, -19, true},
                          {0, 480, false}, {-1000, -1000, false}};
    for (const auto& k : cases) {
        s->set_x(k.x);
        s->set_y(k.y);
        EXPECT_EQ(s->isOnScreen(), k.on) << k.x << "," << k.y;
    }
    camera->scroll->set(1000, 1000);
    s->set_x(1000);
    s->set_y(1000);
    EXPECT_TRUE(s->isOnScreen(camera));
    // With a scroll factor of 0 the position is a screen position, and (1000, 1000) lies outside
    // the 640x480 view. With a factor of 1 the same point was the view's corner.
    s->scrollFactor->set(0, 0);
    EXPECT_FALSE(s->isOnScreen(camera)) << "a fixed sprite ignores the scroll";
}

// ---------------------------------------------------------------- pixels

TEST_F(SpriteTest, PixelsOverlapPointReadsTheFramePixels) {
    auto bmp = platform::BitmapData::create(10, 10, true, 0);
    bmp->fillRect(platform::Rectangle(0, 0, 5, 10), 0xFFFF0000);
    bmp->fillRect(platform::Rectangle(5, 0, 5, 10), 0x80FF0000);
    auto s = std::make_shared<PxSprite>(100, 100);
    s->set_pixels(bmp);
    s->setColorTransform(1, 1, 1, 1);  // no tint
    bmp->setPixel32(2, 2, 0);
    // The pixel was changed directly in the bitmap, which the sprite can't notice. Without this
    // mark it would go on testing frame pixels made before the change.
    s->dirty = true;
    struct Case { double x, y; int mask; bool hit; };
    // A hit needs an alpha of at least the mask. The pixel cleared at (2, 2) has alpha 0, so it
    // passes a mask of 0 but not 0xFF, and the right half passes 0x80 exactly. Points outside the
    // 10x10 frame miss even with a mask of 0.
    const Case cases[] = {
        {101, 101, 0xFF, true},  {102.5, 102.5, 0xFF, false}, {102.5, 102.5, 0, true},
        {107, 101, 0xFF, false}, {107, 101, 0x80, true},      {99, 101, 0, false},
        {110, 101, 0, false},    {101, 110, 0, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(s->pixelsOverlapPoint(PxPoint::weak(k.x, k.y), k.mask), k.hit) << k.x << "," << k.y;
    // The alpha is in the frame pixels' colour transform and is applied to the read once more.
    s->set_alpha(0.5);
    // An opaque 255 is halved twice, to about 64. That is under 0x7F (127) but still reaches 0x3F
    // (63). If alpha were applied once, the first check would hit.
    EXPECT_FALSE(s->pixelsOverlapPoint(PxPoint::weak(101, 101), 0x7F));
    EXPECT_TRUE(s->pixelsOverlapPoint(PxPoint::weak(101, 101), 0x3F));
}

TEST_F(SpriteTest, FlippedFramePixelsAreMirrored) {
    auto s = std::make_shared<PxSprite>();
    s->set_pixels(coordImage(8, 4));
    s->set_flipX(true);
    // Frame pixels are normally made on demand. Forcing them here lets the test read the mirrored
    // result without drawing to a camera.
    s->drawFrame(true);
    ASSERT_TRUE(s->framePixels);
    // Columns are mirrored as 7 - x on a width of 8, while the rows keep their place, since the
    // sprite isn't flipped vertically.
    EXPECT_EQ(s->framePixels->getPixel32(0, 1), coordPixel(7, 1));
    EXPECT_EQ(s->framePixels->getPixel32(7, 3), coordPixel(0, 3));
}

TEST_F(SpriteTest, StampChangesTheSharedGraphic) {
    auto a = std::make_shared<PxSprite>();
    auto b = std::make_shared<PxSprite>();
    a->makeGraphic(20, 20, static_cast<int32_t>(0xFF000000u));
    b->makeGraphic(20, 20, static_cast<int32_t>(0xFF000000u));
    ASSERT_EQ(a->graphic, b->graphic);
    auto brush = std::make_shared<PxSprite>();
    brush->makeGraphic(4, 4, static_cast<int32_t>(0xFF00FF00u));
    // A 4x4 brush at (3, 5) covers x 3..6 and y 5..8. The two green samples are opposite corners,
    // and the two black ones lie just outside it.
    a->stamp(brush, 3, 5);
    EXPECT_EQ(b->get_pixels()->getPixel32(3, 5), 0xFF00FF00u);
    EXPECT_EQ(b->get_pixels()->getPixel32(6, 8), 0xFF00FF00u);
    EXPECT_EQ(b->get_pixels()->getPixel32(7, 5), 0xFF000000u);
    EXPECT_EQ(b->get_pixels()->getPixel32(2, 5), 0xFF000000u);

    brush->scale->set(2, 2);
    // At twice the size the brush is 8x8 and grows about its centre (2, 2), so it starts at 10 + 2
    // - 4 = 8 and ends at 15. A brush scaled from its corner would miss (9, 9).
    a->stamp(brush, 10, 10);
    EXPECT_EQ(a->get_pixels()->getPixel32(9, 9), 0xFF00FF00u) << "scaled about the brush origin";
    EXPECT_EQ(a->get_pixels()->getPixel32(15, 15), 0xFF00FF00u);

    auto bare = std::make_shared<PxSprite>();
    try {
        bare->stamp(brush);
        FAIL() << "stamping onto a sprite without graphics must fail";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot stamp to or from a PxSprite with no graphics.");
    }
}

TEST_F(SpriteTest, ReplaceColorMarksDirtyWhenSomethingChanged) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(4, 4, static_cast<int32_t>(0xFF112233u), true);
    s->dirty = false;
    // A colour that isn't present gives a null result and no dirty mark, so a search without
    // effect causes no rebuild.
    EXPECT_FALSE(s->replaceColor(static_cast<int32_t>(0xFF000000u), 0));
    EXPECT_FALSE(s->dirty);
    // The last argument asks for the positions: one point for each of the 4 * 4 = 16 matching
    // pixels. They are pooled, so the test returns each of them at the end.
    auto hit = s->replaceColor(static_cast<int32_t>(0xFF112233u), static_cast<int32_t>(0xFFFFFFFFu), true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->size(), 16u);
    EXPECT_TRUE(s->dirty);
    EXPECT_EQ(s->get_pixels()->getPixel32(1, 1), 0xFFFFFFFFu);
    for (auto& p : *hit) p->put();
}

// ---------------------------------------------------------------- drawing (tile mode)

TEST_F(SpriteTest, DrawAddsOneQuadPlacedByPositionScrollAndOffset) {
    auto s = std::make_shared<PxSprite>(50, 40);
    s->makeGraphic(10, 10);
    camera->scroll->set(5, 0);
    s->offset->set(2, 1);
    s->draw();
    ASSERT_EQ(quadCount(*camera), 1u);
    auto* q = quadItems(*camera).front();
    EXPECT_EQ(q->graphics, s->graphic);
    // A quad has six transform numbers, and the last two are the translation. Scroll and offset
    // are both subtracted: 50 - 5 - 2 = 43 and 40 - 1 = 39.
    EXPECT_DOUBLE_EQ(q->transforms[4], 50 - 5 - 2);
    EXPECT_DOUBLE_EQ(q->transforms[5], 40 - 1);
    EXPECT_DOUBLE_EQ(q->transforms[0], 1);
}

TEST_F(SpriteTest, PixelPerfectSettingsSnapTheQuad) {
    auto s = std::make_shared<PxSprite>(10.6, 20.4);
    s->makeGraphic(10, 10);
    camera->scroll->set(0.25, 0);
    struct Case { bool position; std::optional<bool> render; double tx, ty; };
    // The two settings round at different moments. Snapping the position happens before the scroll
    // is taken off, 10 - 0.25 = 9.75. Snapping the render happens after it, 10.6 - 0.25 = 10.35
    // down to 10.
    const Case cases[] = {
        {false, false, 10.35, 20.4},
        {true, false, 10 - 0.25, 20},
        {false, true, 10, 20},
        {false, std::nullopt, 10.35, 20.4},  // the camera's flag is off in tile rendering
    };
    for (const auto& k : cases) {
        camera->clearDrawStack();
        s->pixelPerfectPosition = k.position;
        s->set_pixelPerfectRender(k.render);
        auto screen = s->getScreenPosition(nullptr, camera);
        // getScreenPosition follows the position setting alone. The render setting takes effect
        // later, while the quad is placed.
        EXPECT_DOUBLE_EQ(screen->x, (k.position ? 10 : 10.6) - 0.25);
        screen->put();
        s->draw();
        auto* q = quadItems(*camera).front();
        EXPECT_NEAR(q->transforms[4], k.tx, 1e-9) << k.position << " " << k.render.value_or(false);
        EXPECT_NEAR(q->transforms[5], k.ty, 1e-9) << k.position << " " << k.render.value_or(false);
    }
}

TEST_F(SpriteTest, DrawSkipsWhatShowsNothing) {
    auto s = std::make_shared<PxSprite>(10, 10);
    s->makeGraphic(10, 10);

    // One obstacle is set at a time and undone before the next, so each count of 0 has a single
    // cause.
    s->set_alpha(0);
    s->draw();
    EXPECT_EQ(quadCount(*camera), 0u) << "alpha 0";
    s->set_alpha(1);

    s->set_x(2000);
    s->draw();
    EXPECT_EQ(quadCount(*camera), 0u) << "off screen";
    s->set_x(10);

    camera->visible = false;
    s->draw();
    EXPECT_EQ(quadCount(*camera), 0u) << "invisible camera";
    camera->visible = true;

    s->set_clipRect(PxRect::get(50, 50, 4, 4));
    s->draw();
    EXPECT_EQ(quadCount(*camera), 0u) << "empty frame";
    s->set_clipRect(nullptr);

    // With the obstacles removed the sprite draws again, which proves that the zeros above didn't
    // come from a sprite that could not be drawn anyway.
    s->draw();
    EXPECT_EQ(quadCount(*camera), 1u);
}

TEST_F(SpriteTest, SpriteWithoutGraphicShowsTheDefaultImage) {
    auto s = std::make_shared<PxSprite>();
    // Drawing is what loads the default image: the sprite has no graphic until this call, and
    // keeps the one it gets.
    s->draw();
    ASSERT_TRUE(s->graphic);
    EXPECT_GT(s->frameWidth, 0);
    EXPECT_EQ(quadCount(*camera), 1u);
    auto t = std::make_shared<PxSprite>();
    t->draw();
    EXPECT_EQ(t->graphic, s->graphic) << "the stand-in is cached under the default key";
}

TEST_F(SpriteTest, DrawMatrixScalesAndRotatesAboutTheOrigin) {
    auto s = std::make_shared<PxSprite>(100, 100);
    s->makeGraphic(20, 10);
    s->scale->set(2, 3);
    s->draw();
    auto* q = quadItems(*camera).front();
    // Frame corner (0, 0) lands at origin - origin * scale.
    EXPECT_DOUBLE_EQ(q->transforms[0], 2);
    EXPECT_DOUBLE_EQ(q->transforms[3], 3);
    EXPECT_DOUBLE_EQ(q->transforms[4], 100 + 10 - 20);
    EXPECT_DOUBLE_EQ(q->transforms[5], 100 + 5 - 15);
    camera->clearDrawStack();

    s->scale->set(1, 1);
    // For 90 degrees the cosine is 0 and the sine 1, giving a matrix of (0, 1, -1, 0). The frame
    // corner lies at (-10, -5) from the origin and turns to (5, -10), so it ends at (110 + 5, 105
    // - 10) = (115, 95).
    s->set_angle(90);
    s->draw();
    q = quadItems(*camera).front();
    EXPECT_NEAR(q->transforms[0], 0, 1e-12);
    EXPECT_NEAR(q->transforms[1], 1, 1e-12);
    EXPECT_NEAR(q->transforms[2], -1, 1e-12);
    EXPECT_NEAR(q->transforms[4], 100 + 10 + 5, 1e-9);
    EXPECT_NEAR(q->transforms[5], 100 + 5 - 10, 1e-9);
    camera->clearDrawStack();

    // The angle is still 90. A non-zero baked step says that the frames already hold the turned
    // picture, so turning the matrix as well would rotate it twice.
    s->bakedRotationAngle = 22.5;
    s->draw();
    q = quadItems(*camera).front();
    EXPECT_DOUBLE_EQ(q->transforms[0], 1) << "baked rotation never turns the matrix";
}

TEST_F(SpriteTest, FlipXMirrorsTheQuad) {
    auto s = std::make_shared<PxSprite>(0, 0);
    s->makeGraphic(20, 10);
    s->set_flipX(true);
    s->draw();
    auto* q = quadItems(*camera).front();
    EXPECT_DOUBLE_EQ(q->transforms[0], -1);
    // A negative x scale alone would draw to the left of the sprite. Moving it by the frame width,
    // 20, maps column x to 20 - x and keeps the quad over 0..20.
    EXPECT_DOUBLE_EQ(q->transforms[4], 20);
}

TEST_F(SpriteTest, TintAndAlphaReachTheBatch) {
    auto s = std::make_shared<PxSprite>(0, 0);
    s->makeGraphic(10, 10);
    s->set_color(0x00FF00);
    s->set_alpha(0.5);
    s->draw();
    auto* q = quadItems(*camera).front();
    EXPECT_DOUBLE_EQ(q->alphas[0], 0.5);
    ASSERT_TRUE(q->colorMultipliers);
    // Multipliers are stored red first, then green. For 0x00FF00 red is 0 and green 1, while the
    // alpha travels in its own list.
    EXPECT_DOUBLE_EQ((*q->colorMultipliers)[0], 0);
    EXPECT_DOUBLE_EQ((*q->colorMultipliers)[1], 1);
}

TEST_F(SpriteTest, SpritesOfOneGraphicShareABatch) {
    std::vector<PxSpritePtr> sprites;
    for (int i = 0; i < 5; ++i) {
        sprites.push_back(std::make_shared<PxSprite>(i * 20.0, 0));
        sprites.back()->makeGraphic(10, 10);
    }
    for (auto& s : sprites) s->draw();
    // Consecutive sprites with the same graphic and blend go into one item, so five sprites cost
    // one batch of five quads.
    EXPECT_EQ(quadItems(*camera).size(), 1u);
    EXPECT_EQ(quadCount(*camera), 5u);
    // The odd one is in the middle, so the batches hold 2, 1 and 2 sprites. The last two can't
    // join the first batch, because that would draw them before the sprite they should come after.
    sprites[2]->set_blend(platform::BlendMode::ADD);
    camera->clearDrawStack();
    for (auto& s : sprites) s->draw();
    EXPECT_EQ(quadItems(*camera).size(), 3u) << "a different blend breaks the run";

    sprites[2]->set_blend(std::nullopt);
    // Now the fourth sprite is the odd one and the batches hold 3, 1 and 1. The first and last use
    // the same graphic and are still kept apart, for the same ordering reason.
    sprites[3]->makeGraphic(10, 10, static_cast<int32_t>(0xFF00FF00u));
    camera->clearDrawStack();
    for (auto& s : sprites) s->draw();
    const auto items = quadItems(*camera);
    ASSERT_EQ(items.size(), 3u) << "another graphic breaks the run";
    EXPECT_EQ(items[1]->graphics, sprites[3]->graphic);
    EXPECT_EQ(items[0]->graphics, items[2]->graphics);
}

TEST_F(SpriteTest, UnalteredFramesAreSharedAndSurviveTheirSprites) {
    addImage("strip.png", coordImage(40, 10));
    auto a = std::make_shared<PxSprite>(0, 0);
    auto b = std::make_shared<PxSprite>(20, 0);
    a->loadGraphic("strip.png", true, 10, 10);
    b->loadGraphic("strip.png", true, 10, 10);
    a->animation->set_frameIndex(2);
    EXPECT_EQ(a->_frame, a->frame) << "drawn as it is: no copy";

    // A clip alters the frame, so the sprite makes a copy for itself. Removing the clip must go
    // back to the shared frame and not to an unclipped copy.
    a->set_clipRect(PxRect::get(0, 0, 4, 4));
    ASSERT_NE(a->_frame, a->frame);
    EXPECT_DOUBLE_EQ(a->_frame->frame->width, 4);
    EXPECT_DOUBLE_EQ(a->frame->frame->width, 10);
    a->set_clipRect(nullptr);
    EXPECT_EQ(a->_frame, a->frame);

    // Destroying a sprite must leave the frames it showed to the others.
    b->animation->set_frameIndex(2);
    // Both sprites now show the same frame object. If destroy cleaned up the frame it was showing
    // and not just its own reference, `b` would be left with an emptied frame.
    a->destroy();
    ASSERT_TRUE(b->_frame && b->_frame->frame);
    EXPECT_DOUBLE_EQ(b->_frame->frame->x, 20);
    b->draw();
    EXPECT_EQ(quadCount(*camera), 1u);

    // A graphic destroyed under a sprite leaves it nothing to draw, not a crash.
    camera->clearDrawStack();
    b->graphic->destroy();
    b->draw();
    EXPECT_EQ(quadCount(*camera), 0u);
}

TEST_F(SpriteTest, WhatIsDrawnOutlivesEveryOtherHandleOnIt) {
    // Each case leaves the sprite drawing a frame whose other owners it then drops; run under the
    // address sanitizer, a frame drawn after it was freed fails here.
    auto graphic = PxG::bitmap().add(coordImage(16, 8), false, "owned-sheet");
    // copyTo yields a frame that belongs to no collection. Once the local pointer in a case goes
    // out of scope, the sprite is its sole owner.
    auto looseFrame = [&] { return graphic->get_imageFrame()->get_frame()->copyTo(); };
    int sheets = 0;
    // Its own graphic each time: a destroyed collection stays filed with its graphic.
    auto sheetSprite = [&] {
        auto sheet = PxG::bitmap().add(coordImage(16, 8), false, "owned-sheet-" + std::to_string(sheets++));
        auto s = std::make_shared<PxSprite>();
        s->set_frames(PxTileFrames::fromGraphic(sheet, PxPoint::get(8, 8)));
        s->animation->set_frameIndex(1);
        return s;
    };
    // The sprite lets go of its collection by drop, then the graphic leaves the cache.
    auto letGoOfSheet = [&](const std::function<void(PxSprite&)>& drop) {
        auto s = sheetSprite();
        // Needed because `drop` may clear the sprite's own graphic before the cache is told to
        // remove it. This handle ends with the lambda, so it doesn't keep the graphic alive during
        // the draw.
        const PxGraphicPtr sheet = s->graphic;
        drop(*s);
        PxG::bitmap().remove(sheet);
        return s;
    };
    struct Case {
        const char* label;
        std::function<PxSpritePtr()> run;
        size_t quads;
    };
    // Cases with a loose frame expect one quad, because the graphic under it is still held by the
    // local `graphic`. Where the sheet's graphic goes away too, the frame object must survive but
    // there is nothing left to draw, hence 0.
    const std::vector<Case> cases = {
        {"a frame cleared with no collection stays on screen",
         [&] {
             auto s = std::make_shared<PxSprite>();
             auto f = looseFrame();
             s->set_frame(f);
             // There is no collection to supply a first frame, so `frame` becomes null while the
             // drawable frame is kept. That frame is then held by the sprite alone.
             s->set_frame(nullptr);
             EXPECT_FALSE(s->frame);
             return s;
         },
         1},
        {"a frame written by name is kept by the sprite",
         [&] {
             auto s = std::make_shared<PxSprite>();
             s->makeGraphic(4, 4);
             auto f = looseFrame();
             const rt::Dynamic d(std::static_pointer_cast<rt::Object>(s));
             d.setField("_frame", rt::Dynamic(rt::ObjectPtr(f)));
             EXPECT_EQ(d.field("_frame").asObject<PxFrame>(), f);
             return s;
         },
         1},
        {"a raw write of the frame shows it",
         [&] {
             auto s = std::make_shared<PxSprite>();
             // The raw write has to update the drawable frame as well as the public one. If it
             // stored just the field, the draw would use a stale frame or none.
             rt::setFieldRaw(rt::Dynamic(std::static_pointer_cast<rt::Object>(s)), "frame",
                             rt::Dynamic(rt::ObjectPtr(looseFrame())));
             EXPECT_EQ(s->_frame, s->frame);
             return s;
         },
         1},
        {"the collection and its graphic destroyed while its frame is shown",
         [&] {
             auto s = sheetSprite();
             s->frames->destroy();
             s->graphic->destroy();
             return s;
         },
         0},
        {"the collection let go of while its frame is shown",
         [&] { return letGoOfSheet([](PxSprite& s) { s.set_frames(nullptr); }); }, 0},
        {"a raw write of the collection lets go of it as set_frames does",
         [&] {
             return letGoOfSheet([](PxSprite& s) {
                 rt::setFieldRaw(rt::Dynamic(std::static_pointer_cast<rt::Object>(s.selfSprite())), "frames",
                                 rt::Dynamic());
                 EXPECT_FALSE(s.frames);
             });
         },
         0},
        {"the collection dropped under a clipped frame",
         [&] {
             auto s = sheetSprite();
             // The clip makes the drawable frame a copy belonging to the sprite, so this case
             // covers a frame that the dropped collection never held.
             s->set_clipRect(PxRect::get(0, 0, 4, 4));
             s->set_frames(nullptr);
             return s;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        camera->clearDrawStack();
        PxSpritePtr s = c.run();
        // The drawable frame must still be set at this point. If it were null, the draw would skip
        // early and the case would prove nothing about lifetimes.
        ASSERT_TRUE(s->_frame);
        s->draw();
        EXPECT_EQ(quadCount(*camera), c.quads);
        s->destroy();
        EXPECT_FALSE(s->_frame);
    }
}

TEST_F(SpriteTest, TileModeNeverTakesTheSimplePath) {
    auto s = std::make_shared<PxSprite>();
    s->makeGraphic(4, 4);
    s->set_pixelPerfectRender(true);
    EXPECT_FALSE(s->isSimpleRender(camera));
    // The blit variant ignores the render mode and looks at the sprite alone: unscaled and pixel
    // perfect passes, and a horizontal scale of 2 is enough to fail. isSimpleRender adds the mode,
    // so it stays false here.
    EXPECT_TRUE(s->isSimpleRenderBlit(camera));
    s->scale->set(2, 1);
    EXPECT_FALSE(s->isSimpleRenderBlit(camera));
}

TEST_F(SpriteTest, FramePixelsInTileModeDrawPreparedPixelsOnce) {
    auto s = std::make_shared<PxSprite>(0, 0);
    s->set_pixels(coordImage(8, 4));
    s->set_flipX(true);
    s->set_color(0x808080);
    // Switching this on prepares the frame with flip and tint already applied, and wraps the
    // pixels in a graphic of their own. The draw must then leave both effects out, or they would
    // be applied twice.
    s->set_useFramePixels(true);
    ASSERT_TRUE(s->_frameGraphic);
    s->draw();
    auto* q = quadItems(*camera).front();
    EXPECT_EQ(q->graphics, s->_frameGraphic);
    EXPECT_DOUBLE_EQ(q->transforms[0], 1) << "the flip is already in the pixels";
    EXPECT_FALSE(q->colorMultipliers && !q->colorMultipliers->empty() && (*q->colorMultipliers)[0] != 1)
        << "the tint is already in the pixels";

    // A later tint change must reach the prepared pixels.
    const uint32_t before = s->framePixels->getPixel32(0, 0);
    s->set_color(0xFFFFFF);
    s->draw();
    EXPECT_NE(s->framePixels->getPixel32(0, 0), before);
    // Column 0 shows source column 7 because the 8 wide picture is flipped, and with a white tint
    // the source colour comes back unchanged.
    EXPECT_EQ(s->framePixels->getPixel32(0, 0), coordPixel(7, 0));
    s->set_useFramePixels(false);
    EXPECT_FALSE(s->_frameGraphic);
}

TEST_F(SpriteTest, FrameChangesKeepTheFramePixelsBuffer) {
    auto s = std::make_shared<PxSprite>(0, 0);
    s->loadGraphic(coordImage(16, 4), true, 4, 4);
    s->set_useFramePixels(true);
    // Holding the bitmap lets the loop check that it is the same object each time, and lets the
    // last line ask about it after the sprite is gone.
    auto buffer = s->framePixels;
    ASSERT_TRUE(buffer);
    for (int i = 1; i < 4; ++i) {
        s->animation->set_frameIndex(i);
        s->draw();
        EXPECT_EQ(s->framePixels, buffer) << "same size: the buffer is reused";
        EXPECT_FALSE(buffer->disposed()) << "dropping the wrapper graphic must not dispose the buffer";
        // Frame i starts at x = 4 * i in the sheet, so the reused buffer must show new contents
        // each time, such as source column 8 for frame 2.
        EXPECT_EQ(buffer->getPixel32(0, 0), coordPixel(i * 4, 0));
    }
    s->destroy();
    // The buffer belongs to the sprite and not to the wrapper graphics that came and went, so the
    // sprite's destroy is where it is disposed.
    EXPECT_TRUE(buffer->disposed());
}

TEST_F(SpriteTest, SteadyFramesAllocateNothing) {
#if !COUNTING_NEW_ENABLED
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    auto sheet = coordImage(64, 16);
    std::vector<PxSpritePtr> sprites;
    // Scales, turns, tints, flips and alphas are spread over the sprites with different periods,
    // so the frames measured go through many combinations. The last position is (468, 273), which
    // keeps them in the 640x480 view.
    for (int i = 0; i < 40; ++i) {
        auto s = std::make_shared<PxSprite>(i * 12.0, i * 7.0);
        s->loadGraphic(sheet, true, 16, 16);
        s->animation->set_frameIndex(i % 4);
        if (i % 2) s->scale->set(1.5, 0.5);
        if (i % 3 == 0) s->set_angle(i * 10.0);
        if (i % 5 == 0) s->set_color(0x8080FF);
        if (i % 7 == 0) s->set_flipX(true);
        s->set_alpha(i % 4 == 0 ? 0.5 : 1);
        sprites.push_back(std::move(s));
    }
    auto frameOnce = [&] {
        camera->clearDrawStack();
        for (auto& s : sprites) {
            // A new angle in each frame forces the rotation to be worked out again, so values
            // cached from an earlier frame can't hide an allocation.
            s->set_angle(s->angle + 1);
            s->update(1.0 / 60);
            s->draw();
        }
    };
    // Creating one sprite must move the counter. Without this check, a counter that isn't hooked
    // up would also report zero and the test would pass for nothing.
    const long probeStart = testsupport::countedAllocations.load();
    { auto probe = std::make_shared<PxSprite>(); }
    ASSERT_GT(testsupport::countedAllocations.load(), probeStart) << "the counter sees allocations";
    // The first frames may allocate while pools and lists grow to their working size. Measuring
    // starts after them, when clearDrawStack has storage to hand back.
    for (int i = 0; i < 3; ++i) frameOnce();
    const long before = testsupport::countedAllocations.load();
    for (int i = 0; i < 10; ++i) frameOnce();
    EXPECT_EQ(testsupport::countedAllocations.load() - before, 0);
    // Confirms that each sprite was really drawn. Culled sprites would also allocate nothing.
    EXPECT_EQ(quadCount(*camera), sprites.size());
}

// ---------------------------------------------------------------- drawing (blit mode)

TEST_F(SpriteTest, BlitModeCopiesFramePixelsIntoTheBuffer) {
    // The mode is switched before the camera and the sprite are made, because both depend on it:
    // the camera has a buffer, and the sprite starts with frame pixels on.
    PxG::renderTile = false;
    PxG::renderBlit = true;
    auto blitCamera = std::make_shared<PxCamera>(0, 0, 64, 32);
    ASSERT_TRUE(blitCamera->buffer);
    // A known background lets the test tell a pixel that was not written from one that was, as for
    // (9, 5) just left of the sprite.
    blitCamera->buffer->fillRect(blitCamera->buffer->rect(), 0xFF000000);
    auto s = std::make_shared<PxSprite>(10, 5);
    EXPECT_TRUE(s->useFramePixels) << "blit rendering always keeps frame pixels";
    s->set_pixels(coordImage(8, 4));
    s->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, blitCamera));
    s->set_flipX(true);
    EXPECT_TRUE(s->isSimpleRender(blitCamera));
    s->draw();
    // The flipped 8x4 frame lands at (10, 5), so its corners are (10, 5), showing source column 7,
    // and (17, 8), showing source column 0 of the last row.
    EXPECT_EQ(blitCamera->buffer->getPixel32(10, 5), coordPixel(7, 0));
    EXPECT_EQ(blitCamera->buffer->getPixel32(17, 8), coordPixel(0, 3));
    EXPECT_EQ(blitCamera->buffer->getPixel32(9, 5), 0xFF000000u);

    s->scale->set(2, 2);
    s->set_x(30);
    s->set_y(10);
    // A scale rules out the plain pixel copy, so the next draw has to go through the matrix path.
    EXPECT_FALSE(s->isSimpleRender(blitCamera));
    s->draw();
    // Scaled 2x about the centre (4, 2): the frame covers x 26..42, y 8..16.
    EXPECT_EQ(blitCamera->buffer->getPixel32(26, 8), coordPixel(7, 0));
    // The last pixel covered. Each source pixel fills a 2x2 block, so (40, 14) to (41, 15) show
    // the same one.
    EXPECT_EQ(blitCamera->buffer->getPixel32(41, 15), coordPixel(0, 3));
    blitCamera->destroy();
}

// ---------------------------------------------------------------- the direct draw of tile mode

// A sprite's draw in tile mode takes a direct path unless its screen position or on-screen test
// is overridden; both paths must cull the same sprites and batch the same quads, bit for bit.

// Draws through the general path: as a subclass with its own on-screen test would.
struct GeneralPathSprite : PxSprite {
    // Clearing this flag alone sends the draw down the general path. Everything else is inherited,
    // so a difference in the result can come from nothing but the path.
    GeneralPathSprite() : PxSprite(0, 0) { _plainOnScreen = false; }
};

// Holds the sprite and camera settings for one comparison. Tests fill it by position, so the order
// of the fields matters: a field inserted in the middle would shift the values behind it.
struct SpriteDrawCase {
    double x, y, angle, scaleX, scaleY, originX, originY, offsetX, offsetY, scrollFactorX, scrollFactorY;
    bool flipX, flipY, pixelPerfectPosition;
    std::optional<bool> pixelPerfectRender;
    double scrollX, scrollY;
    bool cameraPixelPerfect;
    std::string describe() const {
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") angle " + std::to_string(angle) +
               " scale " + std::to_string(scaleX) + "x" + std::to_string(scaleY) + " origin (" +
               std::to_string(originX) + ", " + std::to_string(originY) + ") scroll (" + std::to_string(scrollX) +
               ", " + std::to_string(scrollY) + ")";
    }
};

// The numbers of the collected quads, joined end to end. The defaulted comparison has no
// tolerance, so the two paths must do their arithmetic alike and not just come close.
struct SpriteDrawBatch {
    std::vector<double> rects, transforms, alphas;
    bool operator==(const SpriteDrawBatch&) const = default;
};

// Creating the graphic comes first because it sets the origin to the frame's centre, which would
// overwrite an origin given earlier. The fixed key lets both sprites of a pair use the same cached
// graphic.
void spriteDrawApply(PxSprite& s, const SpriteDrawCase& c) {
    s.makeGraphic(20, 12, static_cast<int32_t>(0xFF00FF00u), false, std::string("draw-path-graphic"));
    s.x = c.x;
    s.y = c.y;
    s.set_angle(c.angle);
    s.scale->set(c.scaleX, c.scaleY);
    s.origin->set(c.originX, c.originY);
    s.offset->set(c.offsetX, c.offsetY);
    s.scrollFactor->set(c.scrollFactorX, c.scrollFactorY);
    s.set_flipX(c.flipX);
    s.set_flipY(c.flipY);
    s.pixelPerfectPosition = c.pixelPerfectPosition;
    s.set_pixelPerfectRender(c.pixelPerfectRender);
}

// Clears the camera before drawing, so the batch holds this sprite and no other. An empty batch
// means that the sprite was culled, which the callers count on.
SpriteDrawBatch spriteDrawnOn(PxCamera& camera, PxSprite& s) {
    camera.clearDrawStack();
    s.draw();
    SpriteDrawBatch b;
    for (auto* i = camera._headOfDrawStack.get(); i; i = i->next) {
        auto* q = dynamic_cast<PxDrawQuadsItem*>(i);
        if (!q) continue;
        b.rects.insert(b.rects.end(), q->rects.begin(), q->rects.end());
        b.transforms.insert(b.transforms.end(), q->transforms.begin(), q->transforms.end());
        b.alphas.insert(b.alphas.end(), q->alphas.begin(), q->alphas.end());
    }
    return b;
}

TEST_F(SpriteTest, DirectDrawMatchesTheGeneralPath) {
    const double xs[] = {100.25, -15.5, 630.75, 300, -200, 5000, 0.5};
    const double ys[] = {50.5, -8.25, 474, 200.75, -300, 10};
    // Includes negative angles, more than one full turn and a very large value, so that
    // differences in how the two paths wrap an angle show up. The right angles are there because
    // they are natural candidates for shortcuts.
    const double angles[] = {0, 30, 90, 180, 270, 359.5, 725.125, -45, -720.25, 1e7 + 0.3};
    const double scales[][2] = {{1, 1}, {2, 0.5}, {-1.5, 1}, {0.25, -3}};
    const double origins[][2] = {{10, 6}, {0, 0}, {3.5, -2}};
    const double offsets[][2] = {{0, 0}, {2.5, -1.25}};
    const double factors[][2] = {{1, 1}, {0.5, 0}, {0, 2.25}};
    const std::optional<bool> perfect[] = {std::nullopt, true, false};
    const double scrolls[][2] = {{0, 0}, {3.7, -12.2}, {-40.5, 25.25}};

    int culled = 0, shown = 0;
    // For i = 1 this takes x -15.5, y 10, angle 180 and scale 0.25 by -3. The on-off settings are
    // divided by different numbers first, so they change at different rates.
    for (int i = 0; i < 600; ++i) {
        // Co-prime strides walk the option lists so the cases mix every setting with the others.
        const SpriteDrawCase c{xs[i % 7], ys[(i * 5) % 6], angles[(i * 3) % 10], scales[(i * 7) % 4][0],
                         scales[(i * 7) % 4][1], origins[(i * 11) % 3][0], origins[(i * 11) % 3][1],
                         offsets[(i / 2) % 2][0], offsets[(i / 2) % 2][1], factors[(i * 13) % 3][0],
                         factors[(i * 13) % 3][1], (i / 3) % 2 == 1, (i / 5) % 2 == 1, (i / 7) % 2 == 0,
                         perfect[(i / 11) % 3], scrolls[(i * 17) % 3][0], scrolls[(i * 17) % 3][1],
                         (i / 13) % 2 == 1};
        camera->scroll->set(c.scrollX, c.scrollY);
        camera->pixelPerfectRender = c.cameraPixelPerfect;
        auto direct = std::make_shared<PxSprite>(0, 0);
        auto general = std::make_shared<GeneralPathSprite>();
        spriteDrawApply(*direct, c);
        spriteDrawApply(*general, c);
        // The general path's result is the reference and is drawn first. Drawing the direct one
        // clears the camera, which is why each batch is a copy of the numbers.
        const SpriteDrawBatch want = spriteDrawnOn(*camera, *general);
        const SpriteDrawBatch got = spriteDrawnOn(*camera, *direct);
        ASSERT_EQ(got, want) << "case " << i << ": " << c.describe();
        (want.rects.empty() ? culled : shown)++;
        direct->destroy();
        general->destroy();
    }
    // The table reaches both sides of the test.
    EXPECT_GT(culled, 50);
    // Two empty batches are equal as well, so agreement would mean little if nearly all cases were
    // culled, or none were.
    EXPECT_GT(shown, 50);
}

// Sprites walked across each edge of the view at many turns: the direct path's quick test for a
// sprite well in view must agree with the exact bounds at every step, where the bounds just
// reach the view and where they just miss it.
TEST_F(SpriteTest, DirectDrawCullsLikeTheGeneralPathAtTheViewsEdges) {
    // Tiny departures from 0, 90, 180 and 360 sit beside the exact angles, because a shortcut for
    // right angles must not be taken for a turn that is merely near one.
    const double angles[] = {0, 1e-7, 12.5, 45, 89.99999, 90, 135, 180.00001, 269.5, 300, 359.99999};
    const double w = camera->width, h = camera->height;
    // Start points and steps past each edge: left, right, top, bottom.
    const double walks[][4] = {{-45, 100, 0.61, 0}, {w - 25, 100, 0.61, 0}, {100, -45, 0, 0.61}, {100, h - 25, 0, 0.61}};
    // The 110 positions of a walk span 109 * 0.61 = 66.49. On the left x goes from -45 to 21.49,
    // and on the right from 615 to 681.49 in a view 640 wide, so each walk passes from one side of
    // its edge to the other.
    int culled = 0, shown = 0;
    for (const double angle : angles)
        for (const auto& walk : walks)
            for (int step = 0; step < 110; ++step) {
                // Unequal scales and an origin away from the centre make the bounds change with
                // the angle, so each turn crosses the edge at a different step.
                const SpriteDrawCase c{walk[0] + walk[2] * step, walk[1] + walk[3] * step, angle, 1.5, 0.75, 4, 9,
                                       0, 0, 1, 1, false, false, false, false, 0, 0, false};
                camera->scroll->set(0, 0);
                camera->pixelPerfectRender = false;
                auto direct = std::make_shared<PxSprite>(0, 0);
                auto general = std::make_shared<GeneralPathSprite>();
                spriteDrawApply(*direct, c);
                spriteDrawApply(*general, c);
                const SpriteDrawBatch want = spriteDrawnOn(*camera, *general);
                ASSERT_EQ(spriteDrawnOn(*camera, *direct), want) << c.describe();
                (want.rects.empty() ? culled : shown)++;
                direct->destroy();
                general->destroy();
            }
    EXPECT_GT(culled, 200);
    EXPECT_GT(shown, 200);
}

// The animation's flips join the sprite's; frames cut flipped or prepared pixels change what the
// frame's own matrix already holds. Both paths place every combination alike.
TEST_F(SpriteTest, DirectDrawMatchesTheGeneralPathThroughFlips) {
    for (int i = 0; i < 64; ++i) {
        // Each of the six bits of `i` is one switch, so 64 rounds cover every combination. For i =
        // 5 the sprite and the animation both flip horizontally, which cancels out.
        const bool spriteX = i & 1, spriteY = i & 2, animX = i & 4, animY = i & 8, framePixels = i & 16,
                   turned = i & 32;
        SpriteDrawBatch batches[2];
        // The index serves as both the path and the slot: 0 is the direct sprite and 1 the general
        // one. Both are set up by the same statements.
        for (int general = 0; general < 2; ++general) {
            PxSpritePtr s = general ? std::make_shared<GeneralPathSprite>() : std::make_shared<PxSprite>(0, 0);
            s->makeGraphic(20, 12, static_cast<int32_t>(0xFF00FF00u), false, std::string("flip-path-graphic"));
            s->x = 40;
            s->y = 30;
            s->origin->set(4, 3);
            s->animation->add("a", std::vector<int32_t>{0}, 0, true, animX, animY);
            s->animation->play(std::string("a"));
            s->set_flipX(spriteX);
            s->set_flipY(spriteY);
            if (turned) s->set_angle(33);
            s->set_useFramePixels(framePixels);
            batches[general] = spriteDrawnOn(*camera, *s);
            s->destroy();
        }
        ASSERT_EQ(batches[0], batches[1]) << "case " << i;
        // Six numbers are one quad. This rules out two empty batches passing as equal, and the
        // check below reads the first of them.
        ASSERT_EQ(batches[0].transforms.size(), 6u) << "case " << i;
        // A flip that is not undone mirrors the quad: its first column turns negative.
        if (!framePixels && !turned) EXPECT_EQ(batches[0].transforms[0] < 0, spriteX != animX) << "case " << i;
    }
}

// Counts the recalculations draw asks for, as a subclass with its own frame work would see them.
struct CalcFrameCountingSprite : PxSprite {
    CalcFrameCountingSprite() : PxSprite(0, 0) {}
    // Records the call and then hands on to the base, so the frame is still made and the draw goes
    // ahead as usual.
    void calcFrame(bool runOnTile) override {
        ++calls;
        lastRunOnTile = runOnTile;
        PxSprite::calcFrame(runOnTile);
    }
    int calls = 0;
    bool lastRunOnTile = false;
};

// Draw skips the frame recalculation only where it is known to do nothing: an override is
// always asked, and a plain sprite that uses frame pixels still has them made.
TEST_F(SpriteTest, DrawRecalculatesTheFrameWhereThatDoesSomething) {
    ASSERT_TRUE(PxG::renderTile);
    for (bool framePixels : {false, true}) {
        auto counted = std::make_shared<CalcFrameCountingSprite>();
        counted->makeGraphic(8, 8);
        // Written straight to the field, because set_useFramePixels would prepare the pixels at
        // once and leave nothing for the draw to ask for.
        counted->useFramePixels = framePixels;
        counted->dirty = true;
        counted->draw();
        EXPECT_EQ(counted->calls, 1) << framePixels;
        // The argument tells the recalculation whether it has to make pixels in tile mode, so it
        // has to follow the setting.
        EXPECT_EQ(counted->lastRunOnTile, framePixels);
        counted->destroy();

        auto plain = std::make_shared<PxSprite>(0, 0);
        plain->makeGraphic(8, 8);
        plain->useFramePixels = framePixels;
        plain->dirty = true;
        plain->draw();
        // Making the frame pixels is what clears the flag; without them it stays as it was.
        EXPECT_EQ(plain->dirty, !framePixels) << framePixels;
        plain->destroy();
    }
}

TEST_F(SpriteTest, BothPathsDrawOnEveryCameraThatShowsTheSprite) {
    auto second = std::make_shared<PxCamera>(0, 0, 320, 240);
    // The scroll puts the sprite at (50, 50) in this smaller view. For the third camera a scroll
    // of -1000 puts it at x 1250, far outside its 320 columns.
    second->scroll->set(200, 100);
    auto hidden = std::make_shared<PxCamera>(0, 0, 320, 240);
    hidden->scroll->set(-1000, 0);
    // Indexed by path first and camera second. A camera that gets no quad leaves its entry empty,
    // and that is how culling is recognised at the end.
    std::vector<double> placed[2][3];
    for (int general = 0; general < 2; ++general) {
        PxSpritePtr s = general ? std::make_shared<GeneralPathSprite>() : std::make_shared<PxSprite>(0, 0);
        s->makeGraphic(16, 16);
        s->x = 250;
        s->y = 150;
        s->set_angle(45);
        s->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camera, second, hidden}));
        int k = 0;
        for (const PxCameraPtr& cam : {camera, second, hidden}) cam->clearDrawStack();
        s->draw();
        for (const PxCameraPtr& cam : {camera, second, hidden}) {
            // Looking at the head alone is enough, since the cameras were just cleared and one
            // sprite was drawn.
            if (auto* q = dynamic_cast<PxDrawQuadsItem*>(cam->_headOfDrawStack.get())) placed[general][k] = q->transforms;
            ++k;
        }
        s->destroy();
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(placed[0][k], placed[1][k]) << "camera " << k;
    // The placements have to be there before their numbers are read. Otherwise the two empty lists
    // would compare equal above and the index below would run past the end.
    ASSERT_EQ(placed[0][0].size(), 6u);
    ASSERT_EQ(placed[0][1].size(), 6u);
    EXPECT_TRUE(placed[0][2].empty()) << "scrolled away from the sprite";
    // The second camera's scroll moves the quad by its amount and nothing else.
    EXPECT_DOUBLE_EQ(placed[0][1][4], placed[0][0][4] - 200);
    EXPECT_DOUBLE_EQ(placed[0][1][5], placed[0][0][5] - 100);
    second->destroy();
    hidden->destroy();
}

}  // namespace
