// Toolkit sprite, text, anchors, region and line widgets, label and check styles.
#include "engine/addons/ui/Anchor.h"
#include "engine/addons/ui/ButtonLabelStyle.h"
#include "engine/addons/ui/CheckStyle.h"
#include "engine/addons/ui/PxUILine.h"
#include "engine/addons/ui/PxUIRegion.h"
#include "engine/addons/ui/PxUISprite.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/Rounding.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/effects/chainable/PxWaveEffect.h"
#include "runtime/Reflect.h"

#include "tests/engine/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The arguments run x offset, y offset, x side, y side, x flush, y flush. A side picks a line on
// the destination and a flush picks the edge of the moved object that meets it, so x is 100 + 40 +
// 2 = 142 and y is the centre 60 less half the height 3, giving 57.
TEST(UIAnchor, PlacesFlipsAndRounds) {
    auto dest = std::make_shared<PxObject>(100, 50, 40, 20);
    auto thing = std::make_shared<PxObject>(0, 0, 10, 6);
    Anchor a(2, 0, "right", "center", "left", "center");
    a.anchorThing(*thing, *dest);
    EXPECT_EQ(std::make_pair(thing->x, thing->y), std::make_pair(142.0, 57.0));
    // Flipping an axis swaps its side and flush and negates its offset, which mirrors the
    // placement: 100 - 2 - 10 = 88. The y axis is not flipped, so it stays at 57.
    auto flipped = a.getFlipped(true, false);
    EXPECT_EQ(flipped->x->offset, -2);
    EXPECT_EQ(flipped->x->side, "left");
    EXPECT_EQ(flipped->x->flush, "right");
    flipped->anchorThing(*thing, *dest);
    EXPECT_EQ(std::make_pair(thing->x, thing->y), std::make_pair(88.0, 57.0));
    // "middle" is not a recognised word, unlike "center". With zero offsets the object then lands
    // on the destination's own origin.
    Anchor odd(0, 0, "middle", "middle", "middle", "middle");
    odd.anchorThing(*thing, *dest);
    EXPECT_EQ(std::make_pair(thing->x, thing->y), std::make_pair(100.0, 50.0));
    EXPECT_EQ(Anchor::flipAnchorSide("center"), "center");
    // Passing the anchor itself as the result flips it in place and returns the same object, so
    // its old values are gone.
    auto self = std::static_pointer_cast<Anchor>(std::make_shared<Anchor>(1, 3, "top", "top", "left", "bottom"));
    EXPECT_EQ(self->getFlipped(false, true, self), self);
    EXPECT_EQ(self->y->side, "bottom");
    EXPECT_EQ(self->y->flush, "top");
    EXPECT_EQ(self->y->offset, -3);
    // Halves round towards positive infinity, so -2.5 gives -2 where std::round would give -3.
    const struct {
        Rounding r;
        double in, out;
    } rounds[] = {{Rounding::Round, 2.5, 3}, {Rounding::Round, -2.5, -2}, {Rounding::Floor, -0.5, -1},
                  {Rounding::Ceil, 0.1, 1}, {Rounding::None, 2.7, 2.7}};
    for (const auto& c : rounds) EXPECT_EQ(applyRounding(c.r, c.in), c.out);
}

TEST(UIWidgets, RegionAndLine) {
    // The constructor raises a width below one pixel to 1, while a later resize to zero reports 0.
    // The bitmap must still be readable then, and its corner pixel clear.
    PxUIRegion region(0, 0, 0.5, 100);
    EXPECT_EQ(region.get_width(), 1);
    EXPECT_EQ(region.get_height(), 100);
    region.resize(0, 0);
    EXPECT_EQ(region.get_width(), 0);
    EXPECT_EQ(region.graphic->bitmap->getPixel32(0, 0), 0u);

    // The expected scales follow from a 2 by 2 graphic stretched to size: 100 / 2 = 50 and 3 / 2 =
    // 1.5.
    PxUILine line(0, 0, LineAxis::HORIZONTAL, 100, 3, static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(std::make_pair(line.scale->x, line.scale->y), std::make_pair(50.0, 1.5));
    EXPECT_EQ(std::make_pair(line.get_width(), line.get_height()), std::make_pair(100.0, 3.0));
    line.set_axis(LineAxis::VERTICAL);
    EXPECT_EQ(std::make_pair(line.get_width(), line.get_height()), std::make_pair(3.0, 100.0));
    // resize takes width and height, not length and thickness. The line is vertical by now, so the
    // width 40 becomes the thickness and the height 2 the length.
    line.resize(40, 2);
    EXPECT_EQ(std::make_pair(line.length, line.thickness), std::make_pair(2.0, 40.0));
    EXPECT_EQ(line.color & 0xFFFFFF, 0xFF0000);
}

using UISprite = gfxtest::GfxTest;

TEST_F(UISprite, ResizeReloadsFromTheSourceKeepingRatioAndAnchor) {
    addImage("assets/gfx/pic.png", gfxtest::coordImage(100, 100));
    auto s = std::make_shared<PxUISprite>(10, 10);
    s->loadGraphic(std::string("assets/gfx/pic.png"));
    EXPECT_EQ(s->_originalKey, "assets/gfx/pic.png");
    // The resize point is the fraction of the sprite that stays put. Growing from 100 to 200
    // around 0.5 moves the corner by 100 * 0.5 = 50, from 10 to -40.
    s->set_resize_point(PxPoint::get(0.5, 0.5));
    s->resize(200, 200);
    EXPECT_EQ(std::make_pair(s->x, s->y), std::make_pair(-40.0, -40.0));
    EXPECT_EQ(s->_originalKey, "assets/gfx/pic.png") << "resizes always start from the source";
    // The ratio is width over height. By default the height follows the width, 300 / 2 = 150, and
    // the requested 100 is ignored; RESIZE_RATIO_X derives the width instead, 100 * 2 = 200.
    s->set_resize_ratio(2);
    s->resize(300, 100);
    EXPECT_EQ(std::make_pair(s->get_width(), s->get_height()), std::make_pair(300.0, 150.0));
    s->resize_ratio_axis = PxUISprite::RESIZE_RATIO_X;
    s->resize(300, 100);
    EXPECT_EQ(s->get_width(), 200);
    // The setter copies the coordinates, so changing the caller's point afterwards has no effect.
    // Null is ignored and the last point stays.
    auto point = PxPoint::get(1, 1);
    s->set_resize_point(point);
    point->set(5, 5);
    EXPECT_EQ(s->resize_point->x, 1);
    s->set_resize_point(nullptr);
    EXPECT_EQ(s->resize_point->x, 1);

    auto plain = std::make_shared<PxUISprite>(3, 4);
    plain->resize(50, 50);  // no source recorded: nothing changes
    EXPECT_EQ(std::make_pair(plain->x, plain->y), std::make_pair(3.0, 4.0));
    // A bare number carries no settings, yet recycle must accept it and still mark the sprite.
    plain->recycle(rt::Dynamic(5));
    EXPECT_TRUE(plain->recycled);
}

TEST(UIText, MinimumHeightFitAndClone) {
    PxUIText t(0, 0, 200, std::string("Fit me"), 8);
    EXPECT_EQ(t.set_minimumHeight(0.5), 1);
    EXPECT_EQ(t.set_minimumHeight(12), 12);
    t.resize(200, 0);
    EXPECT_EQ(t.get_height(), 12) << "never below the minimum height";
    t.resize(200, 60);
    EXPECT_GT(t.get_size(), 8) << "a short text grows towards the box";
    const int32_t grown = t.get_size();
    t.resize(200, 14);
    EXPECT_LT(t.get_size(), grown) << "and shrinks into a smaller one";
    const int32_t fitted = t.get_size();
    // The minimum has to drop first, or the earlier 12 would hold the box above the height of 1
    // being tried.
    t.set_minimumHeight(1);
    t.resize(200, 1);
    EXPECT_EQ(t.get_size(), fitted) << "a box no font size fits leaves the size as it was";

    // The name is set only to show that clone leaves it behind, while the text, fitted size,
    // alignment and minimum height carry over.
    t.name = "label";
    t.set_alignment(std::string("center"));
    auto copy = std::static_pointer_cast<PxUIText>(t.clone());
    EXPECT_EQ(copy->text, "Fit me");
    EXPECT_EQ(copy->get_size(), t.get_size());
    EXPECT_EQ(copy->get_alignment(), "center");
    EXPECT_EQ(copy->name, std::nullopt);
    EXPECT_EQ(copy->minimumHeight, 1);
}

TEST(UIStyles, OnlyTheSetPartsApply) {
    PxText text(0, 0, 100, std::string("x"));
    text.set_alignment(std::string("right"));
    ButtonLabelStyle colourOnly(nullptr, std::nullopt, 0x123456);
    colourOnly.apply(text);
    EXPECT_EQ(text.color & 0xFFFFFF, 0x123456);
    EXPECT_EQ(text.get_alignment(), "right");
    auto font = std::make_shared<FontDef>("plain");
    // The font brings its own alignment, left, so the two settings conflict and the order in which
    // they are applied decides the result.
    font->format.align = platform::TextFormatAlign::LEFT;
    ButtonLabelStyle both(font, std::string("center"));
    both.apply(text);
    EXPECT_EQ(text.get_alignment(), "center") << "the style's alignment comes after the font's";
    CheckStyle check(std::nullopt, nullptr, std::nullopt, 0x00FF00);
    check.applyToCheck({});  // no check box: nothing to do
    EXPECT_EQ(check.color, 0x00FF00);
}

TEST(UIByName, WidgetsAreCreatedByName) {
    // Building from a class name and loosely typed arguments exercises the reflected constructors,
    // including their defaults and conversions.
    auto make = [](const char* cls, std::vector<rt::Dynamic> args) {
        return rt::createInstance(rt::findClass(cls), args);
    };
    auto p = std::dynamic_pointer_cast<AnchorPoint>(make("engine.addons.ui.AnchorPoint", {rt::Dynamic(3.0)}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->side, "center");
    // An explicit null differs from a missing argument: the side left out above became "center",
    // while the null passed here stays unset.
    auto q = std::dynamic_pointer_cast<AnchorPoint>(
        make("engine.addons.ui.AnchorPoint", {rt::Dynamic(1.0), rt::Dynamic(), rt::Dynamic("left")}));
    EXPECT_EQ(q->side, std::nullopt);
    auto region = std::dynamic_pointer_cast<PxUIRegion>(make("engine.addons.ui.PxUIRegion", {}));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->get_width(), 16);
    EXPECT_EQ(rt::enumText(rt::createEnum(rt::findEnum("engine.addons.ui.Rounding"), "Ceil")), "Rounding.Ceil");

    // Slice lines at 3 and 6 cut the 9 by 9 source into nine 3 by 3 cells. At 30 by 12 the middle
    // cell covers x 3 to 26 and y 3 to 8, which holds the sampled pixel 15, 6.
    auto source = PxGraphic::fromBitmapData(platform::BitmapData::create(9, 9, true, 0xFF00FF00u));
    auto box = std::dynamic_pointer_cast<PxUI9SliceSprite>(
        make("engine.addons.ui.PxUI9SliceSprite",
             {rt::Dynamic(1.0), rt::Dynamic(2.0), rt::Dynamic(source),
              rt::makeRecord({{"width", 30}, {"height", 12}}), rt::makeArray({3, 3, 6, 6}), rt::Dynamic(),
              rt::Dynamic(), rt::Dynamic("box")}));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->_slice9, (std::vector<int32_t>{3, 3, 6, 6}));
    EXPECT_EQ(std::make_pair(box->get_width(), box->get_height()), std::make_pair(30.0, 12.0));
    EXPECT_EQ(box->_asset_id, source->key.value_or(""));
    EXPECT_EQ(box->graphic->bitmap->getPixel32(15, 6), 0xFF00FF00u);
    box->destroy();
    auto wave = std::dynamic_pointer_cast<PxWaveEffect>(make("engine.addons.effects.chainable.PxWaveEffect", {}));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->mode, PxWaveMode::ALL);
    EXPECT_EQ(wave->strength, 10);
    EXPECT_THROW(make("engine.addons.effects.PxTrail", {}), rt::Error) << "a trail needs its target";
}

}  // namespace
