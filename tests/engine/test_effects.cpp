// Bitmap effects: the wave effect's slices, the effect sprite's chain, the trail area's repaints,
// grid images and the tile test sprite.
#include "engine/addons/display/PxGridOverlay.h"
#include "engine/addons/effects/PxTrailArea.h"
#include "engine/addons/effects/chainable/PxEffectSprite.h"
#include "engine/addons/effects/chainable/PxWaveEffect.h"
#include "engine/addons/ui/PxUITileTest.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/math/PxMath.h"

#include <numbers>

#include "tests/engine/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The game size some effects default to; put back after each test.
struct Effects : gfxtest::GfxTest {
    // Read when the fixture is built, before a test body can change the size. PxG is shared by the
    // whole program, so a size left behind would change the defaults other tests depend on.
    int32_t oldWidth = PxG::width, oldHeight = PxG::height;
    void TearDown() override {
        PxG::width = oldWidth;
        PxG::height = oldHeight;
        gfxtest::GfxTest::TearDown();
    }
};

// Column of the first non-transparent pixel of a row.
int firstInk(const platform::BitmapData& b, int row) {
    // The top byte is the alpha, so any pixel that is not fully clear counts. An empty row gives
    // -1, which cannot be mistaken for a column.
    for (int x = 0; x < b.width(); ++x)
        if (b.getPixel32(x, row) >> 24) return x;
    return -1;
}

TEST_F(Effects, WaveShiftsSlicesAndReusesItsBitmap) {
    // With strength 0 there is nothing to shift: the output keeps the source size and needs no
    // offset.
    PxWaveEffect flat(PxWaveMode::ALL, 0);
    auto out = flat.apply(gfxtest::coordImage(10, 4));
    EXPECT_EQ(std::make_pair(out->width(), out->height()), std::make_pair(10, 4));
    EXPECT_EQ(std::make_pair(flat.offset->x, flat.offset->y), std::make_pair(0.0, 0.0));
    EXPECT_EQ(out->getPixel32(3, 2), gfxtest::coordPixel(3, 2));

    // The output has room for a shift of 10 on either side, 4 + 2 * 10 = 24 wide. The offset of
    // -10 makes up for the left margin, so column 10 is where an unmoved row begins. START waves
    // only the rows above the centre, here row 50 of 100.
    PxWaveEffect start(PxWaveMode::START, 10, 0.5);
    auto src = gfxtest::coordImage(4, 100);
    auto waved = start.apply(src);
    EXPECT_TRUE(src->disposed()) << "the input is taken over";
    EXPECT_EQ(waved->width(), 24);
    EXPECT_EQ(std::make_pair(start.offset->x, start.offset->y), std::make_pair(-10.0, 0.0));
    for (int row : {51, 70, 99}) EXPECT_EQ(firstInk(*waved, row), 10) << "rows past the centre are not moved";
    EXPECT_EQ(firstInk(*waved, 0), 10 + int(10 * PxMath::fastSin(0))) << "row 0 waves at full strength";
    auto* work = start._pixels.get();
    start.apply(gfxtest::coordImage(4, 50));
    EXPECT_EQ(start._pixels.get(), work) << "a smaller source reuses the work bitmap";
    // A source 8 wide needs 8 + 20 = 28 columns, more than the work bitmap's 24, so a new one has
    // to be made.
    start.apply(gfxtest::coordImage(8, 100));
    EXPECT_NE(start._pixels.get(), work);

    // END is the mirror case: the rows above the centre stay put and those below it wave.
    PxWaveEffect end(PxWaveMode::END, 10, 0.5);
    auto ended = end.apply(gfxtest::coordImage(4, 100));
    for (int row : {0, 25, 49}) EXPECT_EQ(firstInk(*ended, row), 10);

    PxWaveEffect interlaced(PxWaveMode::ALL, 10, 0.5, 3, 5, PxWaveDirection::HORIZONTAL, 0.5);
    // The result is the bare sine, not yet multiplied by the strength of 10. Row 1 is shifted by
    // half a turn, as the interlace offset of 0.5 stands for 0.5 * 2π = π, while row 2 gets no
    // shift.
    EXPECT_NEAR(interlaced.calculateOffset(1), PxMath::fastSin(1.0 / 5 + std::numbers::pi), 1e-12);
    EXPECT_NEAR(interlaced.calculateOffset(2), PxMath::fastSin(2.0 / 5), 1e-12);
    // The offset is a share of a full turn and is clamped to 0..1. The setter returns the clamped
    // value.
    EXPECT_EQ(interlaced.set_interlaceOffset(-1), 0);
    EXPECT_EQ(interlaced.set_interlaceOffset(2), 1);

    // Degenerate settings keep to the image: no 0 / 0 slice, no division by a zero wavelength.
    PxWaveEffect odd(PxWaveMode::START, 5, 0, 3, 0);
    auto safe = odd.apply(gfxtest::coordImage(4, 10));
    EXPECT_EQ(firstInk(*safe, 0), 5);
    EXPECT_EQ(firstInk(*safe, 9), 5);
}

// An effect that records its calls and reports a fixed offset.
class Probe : public IPxEffect {
public:
    // All probes write to the one log they are given, which is what shows the order between them.
    // They hold it by pointer, so the log must outlive them.
    Probe(std::vector<std::string>* log, std::string tag, double dx, double dy) : log_(log), tag_(std::move(tag)) {
        offset = PxPoint::get(dx, dy);
    }
    void update(double) override { log_->push_back(tag_ + ".update"); }
    BitmapDataPtr apply(BitmapDataPtr b) override {
        log_->push_back(tag_ + ".apply " + std::to_string(b->width()));
        // Each pass returns a bitmap one pixel wider, so the width tells how many effects have run
        // and whether each got the previous one's output.
        return platform::BitmapData::create(b->width() + 1, b->height(), true, 0xFF00FF00u);
    }
    void destroy() override {}

private:
    std::vector<std::string>* log_;
    std::string tag_;
};

TEST_F(Effects, EffectSpriteChainsActiveEffectsInOrder) {
    auto target = std::make_shared<PxSprite>(0, 0);
    target->makeGraphic(6, 4, static_cast<int32_t>(0xFFFF0000u));
    std::vector<std::string> log;
    auto first = std::make_shared<Probe>(&log, "a", -4, 0);
    // The large offset would be plain to see in the sum if the inactive effect were counted.
    auto off = std::make_shared<Probe>(&log, "b", 100, 100);
    off->active = false;
    auto second = std::make_shared<Probe>(&log, "c", 0, -2);
    PxEffectSprite sprite(target, std::vector<IPxEffectPtr>{first, off, second});
    // update only advances the effects. The bitmaps are made in draw, which is why both update
    // entries come before the first apply in the log.
    sprite.update(0.1);
    sprite.draw();
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "c.update", "a.apply 6", "c.apply 7"}));
    // The offsets of the active effects add up: -4 + 0 and 0 - 2.
    EXPECT_EQ(std::make_pair(sprite._effectOffset->x, sprite._effectOffset->y), std::make_pair(-4.0, -2.0));
    // The 6 pixel target went through two active effects, 6 + 1 + 1 = 8.
    EXPECT_EQ(sprite.graphic->bitmap->width(), 8);
    auto shown = sprite.graphic;
    sprite.draw();
    EXPECT_EQ(sprite.graphic, shown) << "an unchanged size keeps showing the same graphic";
    // With effects off the sprite shows the target's own pixels again, back to width 6 without the
    // probes' green.
    sprite.effectsEnabled = false;
    sprite.draw();
    EXPECT_EQ(sprite.graphic->bitmap->width(), 6);
    EXPECT_EQ(sprite.graphic->bitmap->getPixel32(1, 1), 0xFFFF0000u);
    sprite.destroy();
    EXPECT_EQ(target->graphic->bitmap->width(), 6) << "the target is not owned";
}

TEST_F(Effects, TrailAreaRepaintsEveryDelayDraws) {
    // Set before the area is built, because an area made without a size takes the game size at
    // that moment.
    PxG::width = 64;
    PxG::height = 48;
    PxTrailArea defaults;
    EXPECT_EQ(std::make_pair(defaults.get_width(), defaults.get_height()), std::make_pair(64.0, 48.0));
    PxTrailArea tiny(0, 0, 1, 1);
    ASSERT_TRUE(tiny._areaPixels) << "a 1 x 1 area still has its bitmap";
    tiny.draw();
    tiny.draw();

    // Trails keep half their strength at each repaint, and a repaint happens on every third draw.
    PxTrailArea area(0, 0, 20, 10, 0.5, 3, true);
    auto dot = std::make_shared<PxSprite>(2, 2);
    dot->makeGraphic(2, 2, static_cast<int32_t>(0xFFFFFFFFu));
    area.add(dot);
    area.draw();
    area.draw();
    EXPECT_EQ(area._areaPixels->getPixel32(2, 2), 0u) << "nothing before the 3rd draw";
    area.draw();
    EXPECT_EQ(area._areaPixels->getPixel32(2, 2), 0xFFFFFFFFu);
    // The dot is moved and hidden together: its old place can then only fade, and its new place
    // would show paint only if hidden members were still drawn.
    dot->set_x(10);
    dot->exists = false;
    for (int i = 0; i < 3; ++i) area.draw();
    // Half of 0xFF is 127.5, so the tolerance of 1 allows for rounding either way.
    EXPECT_NEAR(double(area._areaPixels->getPixel32(2, 2) >> 24), 0x80, 1) << "the old copy fades";
    EXPECT_EQ(area._areaPixels->getPixel32(10, 2), 0u) << "a hidden member paints nothing";
    auto kept = area._areaPixels;
    // Setting the same size keeps the bitmap. A new size replaces it with a clear one, so the
    // trails painted so far are lost.
    area.setSize(20, 10);
    EXPECT_EQ(area._areaPixels, kept);
    area.setSize(30, 10);
    EXPECT_NE(area._areaPixels, kept);
    EXPECT_EQ(area._areaPixels->getPixel32(2, 2), 0u);
}

TEST_F(Effects, GridImagesAndTileTests) {
    PxG::width = 100;
    PxG::height = 80;
    auto grid = PxGridOverlay::create(40, 40, 360, 640);
    ASSERT_TRUE(grid);
    auto bmp = grid->get_pixels();
    EXPECT_EQ(std::make_pair(bmp->width(), bmp->height()), std::make_pair(360, 640));
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFE7E6E6u);
    EXPECT_EQ(bmp->getPixel32(40, 0), 0xFFD9D5D5u);
    EXPECT_EQ(bmp->getPixel32(0, 40), 0xFFD9D5D5u);
    EXPECT_EQ(bmp->getPixel32(40, 40), 0xFFE7E6E6u);
    // The last argument turns off the change of colour from row to row. y 600 is in row 15, an odd
    // one, where a checkerboard would have the two colours swapped.
    auto striped = PxGridOverlay::create(40, 40, 360, 640, false);
    auto stripes = striped->get_pixels();
    EXPECT_EQ(stripes->getPixel32(0, 600), 0xFFE7E6E6u);
    EXPECT_EQ(stripes->getPixel32(40, 600), 0xFFD9D5D5u);
    // A cell of 40 does not fit into a width of 30, so there is no grid to return.
    EXPECT_EQ(PxGridOverlay::create(40, 40, 30, 640), nullptr);
    EXPECT_EQ(PxGridOverlay::create(0, 40, 100, 100), nullptr) << "cells of no width would never advance";
    auto gameSized = PxGridOverlay::create(40, 40);
    EXPECT_EQ(gameSized->get_pixels()->width(), 100);
    EXPECT_TRUE(PxGridOverlay::createGrid(0, 0, 10, 10, true, 1, 2)->valid());

    struct Tiles {
        int32_t tw, th, wide, tall;
        bool even;
        int32_t base;
        double size;
    };
    // A tile is as large as the smaller of the two sizes, min(10, 20) = 10. Asking for even sizes
    // turns 11 into 10, and a base of 4 brings 10 down to the multiple 8. A base of -1 leaves the
    // size alone.
    for (const Tiles& t : {Tiles{10, 20, 3, 2, false, -1, 10}, Tiles{11, 11, 2, 2, true, -1, 10},
                           Tiles{10, 10, 2, 2, false, 4, 8}}) {
        PxUITileTest tile(0, 0, t.tw, t.th, t.wide, t.tall, static_cast<int32_t>(0xFF808080u),
                          static_cast<int32_t>(0xFFC4C4C4u), t.even);
        tile.baseTileSize = t.base;
        // Called after the base is set so that the tile size is worked out with it.
        tile.resize(1, 1);
        EXPECT_EQ(tile.scale->x, t.size) << t.tw << "x" << t.th;
        // The bitmap has one pixel per tile, and the scale checked above enlarges each pixel to
        // the tile size.
        EXPECT_EQ(tile.get_pixels()->width(), t.wide);
    }
    // With 2 columns the colours come out as whole rows, while with 3 columns below neighbours
    // differ both across and down.
    PxUITileTest rows(0, 0, 4, 4, 2, 2, static_cast<int32_t>(0xFF808080u), static_cast<int32_t>(0xFFC4C4C4u));
    auto px = rows.get_pixels();
    EXPECT_EQ(px->getPixel32(0, 0), 0xFFC4C4C4u);
    EXPECT_EQ(px->getPixel32(1, 0), 0xFFC4C4C4u);
    EXPECT_EQ(px->getPixel32(0, 1), 0xFF808080u);
    PxUITileTest checker(0, 0, 4, 4, 3, 2, static_cast<int32_t>(0xFF808080u), static_cast<int32_t>(0xFFC4C4C4u));
    px = checker.get_pixels();
    EXPECT_NE(px->getPixel32(0, 0), px->getPixel32(1, 0));
    EXPECT_NE(px->getPixel32(0, 0), px->getPixel32(0, 1));
    PxUITileTest clear(0, 0, 4, 4, 2, 2);
    EXPECT_EQ(clear.get_pixels()->getPixel32(0, 0) >> 24, 0u) << "the default colours carry no alpha";
    // Counts of zero are raised to 1.
    PxUITileTest none(0, 0, 4, 4, 0, 0);
    EXPECT_EQ(none.get_widthInTiles(), 1) << "no tiles would divide by zero";
}

}  // namespace
