// Bars: the filled rectangle of each fill direction, steps, range and value rules, callbacks,
// parent polling and following, shared images under their cache keys, and degenerate sizes.
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/ui/PxBar.h"
#include "platform/display/BitmapData.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using D = PxBarFillDirection;

// The renderer flags and the bitmap cache are global, so a test here could disturb the next one.
// The member initialisers copy both flags when the fixture is built, which is before SetUp changes
// them, and TearDown writes them back. The cache is reset on both sides because the key tests
// depend on which images are stored in it.
struct BarTest : ::testing::Test {
    bool oldTile = PxG::renderTile, oldBlit = PxG::renderBlit;
    void SetUp() override {
        PxG::bitmap().reset();
        tileMode(true);
    }
    void TearDown() override {
        PxG::renderTile = oldTile;
        PxG::renderBlit = oldBlit;
        PxG::bitmap().reset();
    }
    // Keeps the two flags opposite, so exactly one drawing path is on. Bars made afterwards are
    // built for that path, which is why the tests call this before constructing one.
    static void tileMode(bool on) {
        PxG::renderTile = on;
        PxG::renderBlit = !on;
    }
};

TEST_F(BarTest, FilledRectangleOfEachDirection) {
    // One row describes a bar at 30 percent. The first four doubles are the clip taken from the
    // filled image and the last two are the point where that clip lands in the bar. The two differ
    // for the outside-in directions.
    struct Case {
        D direction;
        int w, h;
        double rx, ry, rw, rh;  // _filledBarRect at 30 of 100
        double px, py;          // _filledBarPoint
    };
    // The long side is 100 pixels, so with the default range and 100 divisions a value of 30 is 30
    // steps of one pixel. Inside-out centres the fill at (100 - 30) / 2 = 35. Outside-in leaves
    // 100 - 30 = 70 pixels, and its landing point is (100 - 70) / 2 = 15.
    const Case cases[] = {
        {D::LEFT_TO_RIGHT, 100, 10, 0, 0, 30, 10, 0, 0},
        {D::RIGHT_TO_LEFT, 100, 10, 70, 0, 30, 10, 70, 0},
        {D::HORIZONTAL_INSIDE_OUT, 100, 10, 35, 0, 30, 10, 35, 0},
        // The clip keeps its x and takes what the fill leaves; only the landing point is centred.
        {D::HORIZONTAL_OUTSIDE_IN, 100, 10, 0, 0, 70, 10, 15, 0},
        {D::TOP_TO_BOTTOM, 10, 100, 0, 0, 10, 30, 0, 0},
        {D::BOTTOM_TO_TOP, 10, 100, 0, 70, 10, 30, 0, 70},
        {D::VERTICAL_INSIDE_OUT, 10, 100, 0, 35, 10, 30, 0, 35},
        {D::VERTICAL_OUTSIDE_IN, 10, 100, 0, 0, 10, 70, 0, 15},
    };
    for (bool tile : {true, false}) {
        tileMode(tile);
        for (const Case& c : cases) {
            // The mode and direction are put in the trace because the same expectations run
            // sixteen times, and a bare failure would not tell which case broke.
            SCOPED_TRACE(std::string(tile ? "tile " : "blit ") + rt::enumText(rt::Convert<D>::to(c.direction)));
            auto bar = std::make_shared<PxBar>(0, 0, c.direction, c.w, c.h);
            bar->set_value(30);
            const auto& r = bar->_filledBarRect;
            EXPECT_EQ(r.x, c.rx);
            EXPECT_EQ(r.y, c.ry);
            EXPECT_EQ(r.width, c.rw);
            EXPECT_EQ(r.height, c.rh);
            EXPECT_EQ(bar->_filledBarPoint.x, c.px);
            EXPECT_EQ(bar->_filledBarPoint.y, c.py);
            // The front frame is checked in tile mode, where the filled part is drawn as a frame
            // of its own. The assertion comes first because the next lines dereference both
            // pointers.
            if (tile) {
                ASSERT_TRUE(bar->_frontFrame && bar->_frontFrame->frame);
                EXPECT_EQ(bar->_frontFrame->frame->width, c.rw) << "the drawn clip follows the rectangle";
                EXPECT_EQ(bar->_frontFrame->frame->height, c.rh);
            }
            bar->destroy();
        }
    }
}

TEST_F(BarTest, BlitModeComposesFilledOverEmpty) {
    tileMode(false);
    auto bar = std::make_shared<PxBar>(0, 0, D::RIGHT_TO_LEFT, 100, 10);
    // Blue is the empty colour and red the filled one. Both are opaque, so a pixel shows directly
    // which part was written last.
    bar->createFilledBar(static_cast<int32_t>(0xFF0000FFu), static_cast<int32_t>(0xFFFF0000u));
    bar->set_value(30);
    // The pointer is kept across the second set_value, so the later checks also show that the same
    // bitmap is redrawn in place.
    auto pixels = bar->get_pixels();
    ASSERT_TRUE(pixels);
    // A right-to-left fill of 30 covers x from 70 to 99. Pixel 69 is therefore the last empty one
    // and pixel 70 the first filled one.
    EXPECT_EQ(pixels->getPixel32(69, 5), 0xFF0000FFu);
    EXPECT_EQ(pixels->getPixel32(70, 5), 0xFFFF0000u);
    EXPECT_EQ(pixels->getPixel32(99, 5), 0xFFFF0000u);
    bar->set_value(10);  // the empty part is copied back first, so the old fill does not linger
    // At 10 the fill starts at x = 90, so pixel 70, red a moment ago, has to be blue again.
    EXPECT_EQ(pixels->getPixel32(70, 5), 0xFF0000FFu);
    EXPECT_EQ(pixels->getPixel32(90, 5), 0xFFFF0000u);
    bar->destroy();
}

TEST_F(BarTest, StepsDefaultsAndDivisions) {
    auto bar = std::make_shared<PxBar>();
    EXPECT_EQ(bar->min, 0);
    EXPECT_EQ(bar->max, 100);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(bar->get_percent(), 0);
    EXPECT_EQ(bar->_filledBarRect.width, 0);
    bar->set_value(50);
    EXPECT_EQ(bar->_filledBarRect.width, 50);

    // A width that is not 100 separates pixels from percent, so a mix-up of the two would show in
    // the numbers.
    auto wide = std::make_shared<PxBar>(0, 0, D::LEFT_TO_RIGHT, 600, 20);
    wide->set_numDivisions(800);  // a step of 0.75 px: trunc(300 / 0.75) = 400 steps, 300 px
    wide->set_value(50);
    EXPECT_EQ(wide->_filledBarRect.width, 300);
    // No value is set after this call, so the new width shows that changing the divisions
    // recomputes the rectangle from the stored value.
    wide->set_numDivisions(7);  // steps of 600/7: 3 whole steps at half, 257.14 rounds to 257
    EXPECT_EQ(wide->_filledBarRect.width, 257);
    // Zero or negative divisions cannot give a step size, so the count falls back to 100.
    for (int n : {0, -4}) {
        wide->set_numDivisions(n);
        EXPECT_EQ(wide->numDivisions, 100) << n;
    }
}

TEST_F(BarTest, RangeValueAndPercent) {
    auto bar = std::make_shared<PxBar>();
    // A value other than the minimum is set first, so that the checks after the refused range can
    // tell an untouched bar from a reset one.
    bar->set_value(40);
    try {
        // The refusal has to come before anything is stored. The range and the value are read
        // again below and must still be 0, 100 and 40.
        bar->setRange(5, 5);
        FAIL() << "an empty range is refused";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "PxBar: max cannot be less than or equal to min");
    }
    EXPECT_EQ(bar->min, 0);
    EXPECT_EQ(bar->max, 100);
    EXPECT_EQ(bar->value, 40);
    // The constructor applies the same rule to its own range, here a minimum of 10 with a maximum
    // of 3.
    EXPECT_THROW(std::make_shared<PxBar>(0, 0, D::LEFT_TO_RIGHT, 100, 10, rt::Dynamic(), "", 10, 3), rt::Error);

    struct Case {
        double value, percent;
    };
    // The percent is cut down to a whole number, so 99.9 gives 99 and 0.5 gives 0. Values beyond
    // the range are clamped first, so 250 gives 100 and -3 gives 0.
    for (Case c : {Case{99.9, 99}, Case{0.5, 0}, Case{100, 100}, Case{250, 100}, Case{-3, 0}}) {
        bar->set_value(c.value);
        EXPECT_EQ(bar->get_percent(), c.percent) << c.value;
    }
    // NaN compares false with both ends of a range, so it needs care when a value is clamped.
    // Setting the new range has to replace it with a real number.
    bar->set_value(NAN);
    bar->setRange(10, 20);
    EXPECT_EQ(bar->value, 10) << "a NaN value becomes the minimum";

    bar->setRange(50, 150);
    // Fifty percent of the range of 100 is stored as 50, which is the minimum here, so reading the
    // percent back gives 0 and not 50. Setting and reading agree when the minimum is 0.
    bar->set_percent(50);  // the minimum is not added
    EXPECT_EQ(bar->value, 50);
    EXPECT_EQ(bar->get_percent(), 0);
    bar->set_value(100);
    // Percents outside 0 to 100 are ignored and not clamped, so the value of 100 stays.
    for (double bad : {-1.0, 101.0}) {
        bar->set_percent(bad);
        EXPECT_EQ(bar->value, 100) << bad;
    }
    // The entry marked % is not the current percent, which would be 50 for a value of 100 between
    // 50 and 150.
    EXPECT_EQ(bar->toString(), "(min: 50 | max: 150 | range: 100 | %: 1 | px/%: 1 | value: 100)");
}

TEST_F(BarTest, CallbacksFireOnEverySetAtTheEnds) {
    auto bar = std::make_shared<PxBar>();
    int empties = 0, fills = 0;
    bar->setCallbacks(rt::func([&] { ++empties; }), rt::func([&] { ++fills; }));
    bar->set_value(100);
    // Setting an unchanged value fires the callback again, and 500 fires it too after being
    // clamped to 100. That makes three calls for three sets.
    bar->set_value(100);
    bar->set_value(500);
    EXPECT_EQ(fills, 3);
    bar->setCallbacks({}, {}, true);  // null callbacks keep the old ones
    // The value is clamped to the minimum, which runs the old empty callback and then the kill
    // asked for by the third argument above.
    bar->set_value(-5);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(empties, 1);
    EXPECT_FALSE(bar->exists) << "killed on empty";
    EXPECT_FALSE(bar->alive);
}

TEST_F(BarTest, PollsTheParentMemberAndFollowsItsPosition) {
    // The test and the bar share this record, so later writes through owner are what the bar sees
    // at its next update.
    rt::Record owner = rt::makeRecord({{"health", 30}, {"x", 100}, {"y", 50}});
    auto bar = std::make_shared<PxBar>(0, 0, D::LEFT_TO_RIGHT, 100, 10, rt::Dynamic(owner), "health");
    int fills = 0;
    bar->setCallbacks({}, rt::func([&] { ++fills; }));
    bar->update(1.0 / 60);
    EXPECT_EQ(bar->value, 30);
    EXPECT_EQ(bar->_filledBarRect.width, 30);
    owner->set("health", 75.5);
    bar->update(1.0 / 60);
    EXPECT_EQ(bar->value, 75.5);
    EXPECT_EQ(bar->_filledBarRect.width, 75) << "whole steps only";
    owner->set("health", 120);  // re-read and re-clamped each update, the callback each time
    bar->update(1.0 / 60);
    bar->update(1.0 / 60);
    EXPECT_EQ(bar->value, 100);
    EXPECT_EQ(fills, 2);
    owner->set("health", rt::Dynamic());
    bar->update(1.0 / 60);
    EXPECT_EQ(bar->value, 0) << "a null member reads as 0";

    EXPECT_EQ(bar->x, 0) << "placed bars stay put";
    // The scroll factor is added before tracking starts, because it is taken over within
    // trackParent, before the next update.
    owner->set("scrollFactor", rt::makeRecord({{"x", 0.5}, {"y", 0}}));
    bar->trackParent(-10, 20);
    EXPECT_EQ(bar->scrollFactor->x, 0.5) << "a record with a scroll factor lends it";
    // Following happens in update. The position is the parent's plus the offset: 100 - 10 = 90 and
    // 50 + 20 = 70.
    bar->update(1.0 / 60);
    EXPECT_EQ(bar->x, 90);
    EXPECT_EQ(bar->y, 70);
    // This places the bar at a fixed point, so moving the owner to 300 afterwards must leave x at
    // 5.
    bar->stopTrackingParent(5, 6);
    owner->set("x", 300);
    bar->update(1.0 / 60);
    EXPECT_EQ(bar->x, 5);
    bar->destroy();
    EXPECT_TRUE(bar->parent.isNull());
}

TEST_F(BarTest, SpriteParentIsReadByNameButLendsNoScrollFactor) {
    // The first two arguments are the position, which the last checks use: 40 + 2 = 42 and 8 + 3 =
    // 11.
    auto owner = std::make_shared<PxSprite>(40, 8);
    // The sprite gets a scroll factor of 0, unlike the bar's 1, so lending it would be visible.
    owner->scrollFactor->set(0, 0);
    owner->set_alpha(0.25);
    auto bar = std::make_shared<PxBar>(0, 0, D::LEFT_TO_RIGHT, 100, 10, rt::Dynamic(owner), "alpha", 0, 1);
    bar->setParent(rt::Dynamic(owner), "alpha", true, 2, 3);
    EXPECT_EQ(bar->value, 0.25);
    EXPECT_EQ(bar->scrollFactor->x, 1) << "class instances never pass the member test";
    // An elapsed time of 0 still moves the bar, since following does not depend on time.
    bar->update(0);
    EXPECT_EQ(bar->x, 42);
    EXPECT_EQ(bar->y, 11);
}

TEST_F(BarTest, SolidAndGradientImagesAreSharedUnderTheirKeys) {
    auto bar = std::make_shared<PxBar>(0, 0, D::LEFT_TO_RIGHT, 300, 20);
    // Construction alone stores the two default images. The size is part of the key, so bars of
    // different sizes do not share an image.
    EXPECT_TRUE(PxG::bitmap().get(std::string("empty: 300x20:0xFF005100")));
    EXPECT_TRUE(PxG::bitmap().get(std::string("filled: 300x20:0xFF00F400")));
    // The colour is printed with its eight digits, leading zeros included, and the border part is
    // added because the border flag is on.
    EXPECT_EQ(bar->solidKey("empty", 0x112233, true, static_cast<int32_t>(0xFFFFFFFFu)),
              "empty: 300x20:0x00112233,border: 0xFFFFFFFF");
    // The same pair is used for the empty and the filled gradient below. As the gradient key holds
    // no part name, both calls reach the same cache entry.
    const PxBar::Colors colors{0xFF000000u, 0xFFFF0000u};
    EXPECT_EQ(bar->gradientKey(colors, 1, 180, false, 0),
              "Gradient:300x20,colors:[0xFF000000,0xFFFF0000,],chunkSize: 1,rotation: 180");

    bar->createGradientBar(colors, colors);
    auto other = std::make_shared<PxBar>(0, 0, D::LEFT_TO_RIGHT, 300, 20);
    other->createGradientBar(colors, colors);
    EXPECT_EQ(bar->graphic, other->graphic) << "equal bars share one graphic";
    EXPECT_EQ(bar->graphic, bar->frontFrames->get_parent()) << "the key names no part";

    // Both colours are equal here, so the part name in the key is what keeps the two images apart.
    other->createFilledBar(static_cast<int32_t>(0xFF123456u), static_cast<int32_t>(0xFF123456u));
    EXPECT_NE(other->graphic, other->frontFrames->get_parent()) << "solid keys differ by part";

    // A border frames the solid part with one pixel.
    other->createColoredEmptyBar(static_cast<int32_t>(0xFF0000FFu), true, static_cast<int32_t>(0xFFFFFF00u));
    EXPECT_EQ(other->graphic->bitmap->getPixel32(0, 0), 0xFFFFFF00u);
    // (1, 1) is the first pixel inside the frame, and (299, 19) below is the last corner of the
    // 300 by 20 image.
    EXPECT_EQ(other->graphic->bitmap->getPixel32(1, 1), 0xFF0000FFu);
    EXPECT_EQ(other->graphic->bitmap->getPixel32(299, 19), 0xFFFFFF00u);
}

TEST_F(BarTest, DegenerateSizesNeitherDivideByZeroNorFault) {
    for (bool tile : {true, false}) {
        tileMode(tile);
        // A side of 0 gives a step of 0 pixels, and 0 divided by 0 would be NaN. Each pair runs
        // with one horizontal and one vertical direction, so the zero falls on the fill axis as
        // well as across it.
        for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 10}, std::pair{10, 0}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (tile ? " tile" : " blit"));
            for (D d : {D::LEFT_TO_RIGHT, D::VERTICAL_OUTSIDE_IN}) {
                auto bar = std::make_shared<PxBar>(0, 0, d, w, h);
                bar->set_value(60);
                // Changing the divisions computes the step again, so the zero side is met a second
                // time with a value already set.
                bar->set_numDivisions(3);
                EXPECT_FALSE(std::isnan(bar->_filledBarRect.width));
                EXPECT_FALSE(std::isnan(bar->_filledBarRect.height));
                EXPECT_GE(bar->_filledBarRect.width, 0);
                // There is nothing to compare after drawing an empty bar. The call only has to
                // return.
                bar->draw();
                bar->destroy();
            }
        }
    }
    // A NaN value draws nothing rather than a garbage clip.
    auto bar = std::make_shared<PxBar>();
    bar->set_value(NAN);
    EXPECT_EQ(bar->_filledBarRect.width, 0);
}

TEST_F(BarTest, CreatedAndDrivenByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.ui.PxBar");
    ASSERT_TRUE(cls);
    // The arguments are position, direction, width and height. The remaining ones are left out, so
    // their defaults must be filled in, and the null direction must become left-to-right.
    const rt::Dynamic args[] = {rt::Dynamic(1.0), rt::Dynamic(2.0), rt::Dynamic(), rt::Dynamic(200), rt::Dynamic(8)};
    rt::Dynamic bar(rt::createInstance(cls, args));
    ASSERT_TRUE(bar.isObject());
    EXPECT_EQ(rt::enumText(bar.field("fillDirection")), "PxBarFillDirection.LEFT_TO_RIGHT") << "null direction";
    int fills = 0;
    // The list stops before the kill flag, which the check below expects to be false.
    const rt::Dynamic callbacks[] = {rt::Dynamic(), rt::Dynamic(rt::func([&] { ++fills; }))};
    rt::callMethod(bar, "setCallbacks", callbacks);
    // The write by name must run the setter and not just store the number, which the callback
    // count proves.
    bar.setField("value", 100);
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(bar.field("killOnEmpty").asBool()) << "the trailing default";
    bar.setField("value", 25);
    EXPECT_EQ(bar.field("percent").toNumber(), 25);
    const rt::EnumInfo* dir = rt::findEnum("engine.ui.PxBarFillDirection");
    ASSERT_TRUE(dir);
    EXPECT_EQ(rt::enumIndex(rt::Dynamic(rt::createEnum(dir, "RIGHT_TO_LEFT"))), 1);
    // Enum names are matched with their case, and an unknown name throws.
    EXPECT_THROW(rt::createEnum(dir, "right_to_left"), rt::Error);
}

}  // namespace
